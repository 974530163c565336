// A game assembly that references no contract: statics, errors both ways, calls that drop their own domain,
// work for other threads, and a small class hierarchy for the type views.
using System;
using System.Collections.Generic;
using System.Runtime.CompilerServices;

namespace DomainFixture {

// Internal calls that the tests register.
public static class Native {
    [MethodImpl(MethodImplOptions.InternalCall)] public static extern void Raise(int kind, string message);
    [MethodImpl(MethodImplOptions.InternalCall)] public static extern void CallInner();
    [MethodImpl(MethodImplOptions.InternalCall)] public static extern void DropDomain(bool createAnother);
    [MethodImpl(MethodImplOptions.InternalCall)] public static extern void Report(int value);
}

public static class Counter {
    public static int count;
    public static int Touch() { return ++count; }
}

public static class Errors {
    public static void Throw() {
        throw new InvalidOperationException("thrown by the game"); // line: Throw
    }
    public static string CatchNative(int kind) {
        try {
            Native.Raise(kind, "raised natively");
            return "nothing raised";
        } catch (Exception e) {
            return e.GetType().FullName + ": " + e.Message;
        }
    }
    public static void Inner() {
        throw new ArgumentException("inner failure"); // line: Inner
    }
    public static string Outer() {
        try {
            Native.CallInner();
            return "nothing raised";
        } catch (ArgumentException e) {
            return e.ToString();
        }
    }
}

public static class Lifetime {
    // Drops the domain from inside one of its own calls and goes on running in it.
    public static int DropInside(bool createAnother) {
        Native.DropDomain(createAnother);
        var numbers = new List<int> { 1, 2, 3 };
        GC.Collect();
        Native.Report(numbers.Count + 39);
        return 42;
    }
}

public static class Work {
    public static int Add(int a, int b) { return a * 10 + b; }
    public static Func<int, int, int> Adder() { return (a, b) => a * 10 + b; }
    public static int Allocate(int n) {
        int total = 0;
        for (int i = 0; i < n; ++i) total += new int[8].Length;
        return total;
    }
    public static void Collect() {
        GC.Collect();
        GC.WaitForPendingFinalizers();
    }
    public static int Loop(int n) {
        int total = 0;
        for (int i = 0; i < n; ++i) total += i & 3;
        return total;
    }
    public static int Sleep(int milliseconds) {
        System.Threading.Thread.Sleep(milliseconds);
        return milliseconds;
    }
}

public class Thing {
    public int value = 7;
}

public class Shape {
    public int corners;
    private string label;
    [Obsolete("old")] public float area;
    public static int made;
    public Shape() { label = "shape"; }
    public virtual int Size() { return 1; }
    public int Scale(int by) { return by; }
    public string Scale(string by) { return by + label; }
    public int Scale(int by, int times) { return by * times; }
}

public class Square : Shape {
    public int side = 4;
    [NonSerialized, Obsolete] public int cached;
    public override int Size() { return 2; }
    public class Corner {
        public int index;
    }
}

public enum Kind { Alpha, Beta }

public struct Pair {
    public int x, y;
}

public class NoDefault {
    public NoDefault(int x) {}
}

public class Refuses {
    public Refuses() { throw new InvalidOperationException("refused"); }
}

public static class Generic {
    public static T First<T>(List<T> items) { return items[0]; }
    public static List<int> Numbers() { return new List<int> { 5 }; }
}

}
