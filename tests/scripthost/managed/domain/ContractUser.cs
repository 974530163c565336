// A game assembly built against the client's contract: a hot behaviour, and what the wrapper tests call.
using System;

public class Mover : Behaviour {
    public int speed = 3;
}

public static class Wrappers {
    public static bool Same(object a, object b) { return ReferenceEquals(a, b); }
    public static void Collect() {
        GC.Collect();
        GC.WaitForPendingFinalizers();
    }
}
