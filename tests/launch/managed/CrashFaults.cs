// Faults that the runtime turns into managed exceptions; the crash reporter must leave them to it.
public static class CrashFaults
{
    static string missing;
    static int zero;

    public static int NullLength()
    {
        return missing.Length;
    }

    public static int DivideByZero()
    {
        return 1 / zero;
    }

    public static int CaughtBoth()
    {
        int caught = 0;
        try { NullLength(); } catch (System.NullReferenceException) { caught++; }
        try { DivideByZero(); } catch (System.DivideByZeroException) { caught++; }
        return caught;
    }
}
