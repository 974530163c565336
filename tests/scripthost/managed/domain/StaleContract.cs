// A contract assembly of another version: what an old build leaves behind.
[assembly: System.Reflection.AssemblyVersion("1.1.1.1")]

namespace Garrison.Interop {
public static class Stale {
    public static int Version() { return 1; }
}
}
