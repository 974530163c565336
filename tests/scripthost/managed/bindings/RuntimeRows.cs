// The untyped list's index searches and the enumeration test, which the runtime's own library runs: each of the
// six search forms with hot objects and their ranges, and the enumeration test on hot and native enumerations.
using System;
using System.Collections;

public static class RuntimeRows {
    static string Failure(Func<object> f) {
        try { return f().ToString(); } catch (Exception e) { return e.GetType().Name; }
    }

    // Two hot behaviours of one object and hot objects equal by their id, at known places.
    public static string Searches(SceneObject go) {
        B1 one = go.GetComponent<B1>();
        B2 two = go.GetComponent<B2>();
        //                             0    1    2    3    4
        ArrayList list = new ArrayList { two, one, "x", two, one };
        ArrayList keys = new ArrayList { new Key(1), 7, new Key(2), new Key(1) };
        return string.Join(",", new string[] {
            // IndexOf (value)
            list.IndexOf(one).ToString(), keys.IndexOf(new Key(2)).ToString(), list.IndexOf(new Key(1)).ToString(),
            // IndexOf (value, start): from start to the end
            list.IndexOf(one, 2).ToString(), list.IndexOf(two, 4).ToString(), keys.IndexOf(new Key(1), 1).ToString(),
            // IndexOf (value, start, count)
            list.IndexOf(one, 2, 2).ToString(), list.IndexOf(one, 2, 3).ToString(), keys.IndexOf(new Key(1), 0, 3).ToString(),
            // LastIndexOf (value)
            list.LastIndexOf(two).ToString(), keys.LastIndexOf(new Key(1)).ToString(),
            // LastIndexOf (value, start): from start down to 0
            list.LastIndexOf(one, 3).ToString(), list.LastIndexOf(one, 0).ToString(),
            keys.LastIndexOf(new Key(1), 2).ToString(),
            // LastIndexOf (value, start, count)
            list.LastIndexOf(two, 2, 2).ToString(), list.LastIndexOf(two, 2, 3).ToString(),
            keys.LastIndexOf(new Key(2), 3, 1).ToString(),
        });
    }

    // A range outside the list fails there, whatever the value is.
    public static string OutOfRange(SceneObject go) {
        B1 one = go.GetComponent<B1>();
        ArrayList list = new ArrayList { one, 2 };
        return Failure(() => list.IndexOf(one, 1, 5)) + "," + Failure(() => list.LastIndexOf(one, 5)) + "," +
               Failure(() => list.IndexOf(one, -1));
    }

    public static string Defined() {
        return string.Join(",", new string[] {
            Enum.IsDefined(typeof(Tint), "Red").ToString(), Enum.IsDefined(typeof(Tint), "red").ToString(),
            Enum.IsDefined(typeof(Tint), 1).ToString(), Enum.IsDefined(typeof(Tint), 2).ToString(),
            Enum.IsDefined(typeof(LoopType), "Yoyo").ToString(), Enum.IsDefined(typeof(LoopType), "Pingpong").ToString(),
            Failure(() => Enum.IsDefined(typeof(Key), "id")), Failure(() => Enum.IsDefined(null, "Red")),
            Failure(() => Enum.IsDefined(typeof(Tint), null)),
        });
    }
}
