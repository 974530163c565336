// Loops the benchmarks time inside managed code, each beside its reference.
using System;
using System.Runtime.CompilerServices;

public static class CallsBench {
    // The reference: the cheapest internal call there is, one pointer in and an integer out.
    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern int Bare(IntPtr p);

    public static int BareLoop(int n) {
        int sum = 0;
        for (int i = 0; i < n; i++) sum += Bare(IntPtr.Zero);
        return sum;
    }

    // A native float property through the contract.
    public static float PropertyLoop(Camera camera, int n) {
        float sum = 0;
        for (int i = 0; i < n; i++) sum += camera.fieldOfView;
        return sum;
    }

    // Native records made and touched from C#, then dropped: each gets its wrapper, which the collector
    // finalises later.
    public static int TouchRecords(int n) {
        int sum = 0;
        for (int i = 0; i < n; i++) {
            Material m = new Material("m");
            sum += m.name.Length;
        }
        return sum;
    }

    public static void Collect() {
        GC.Collect();
        GC.WaitForPendingFinalizers();
    }
}
