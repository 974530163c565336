// What the tests of member calls run: every kind of contract member reached from C# (engine objects, value
// types, statics, overloads, constructors, live lists and maps, callbacks both ways, destroyed objects).
using System;
using System.Collections.Generic;
using Garrison;

public static class Calls {
    // ---- engine objects: texts, integers, value types, one wrapper per object ----

    public static string NameOf(SceneObject go) { return go.name; }

    public static void Rename(SceneObject go, string name) { go.name = name; }

    public static int NextLayer(SceneObject go) {
        go.layer = go.layer + 1;
        return go.layer;
    }

    public static Vector3 Move(SceneObject go, Vector3 by) {
        Transform t = go.transform;
        t.position = t.position + by;
        return t.position;
    }

    public static bool SameWrappers(SceneObject a, SceneObject b) {
        return ReferenceEquals(a, b) && ReferenceEquals(a.transform, b.transform) && ReferenceEquals(a.transform.gameObject, a);
    }

    public static bool Toggle(SceneObject go) {
        go.SetActive(!go.activeSelf);
        return go.activeSelf;
    }

    // ---- destroyed objects ----

    public static bool IsGone(SceneObject go) { return go == null; }

    public static string CallOnDestroyed(SceneObject go) {
        try {
            go.SetActive(true);
            return "no error";
        } catch (NullReferenceException e) {
            return "NullReferenceException: " + e.Message;
        }
    }

    // ---- enumerations ----

    public static RenderMode ToWorldSpace(Canvas canvas) {
        RenderMode before = canvas.renderMode;
        canvas.renderMode = RenderMode.WorldSpace;
        return before == RenderMode.WorldSpace ? RenderMode.ScreenSpaceOverlay : canvas.renderMode;
    }

    // ---- statics and a live map ----

    public static string SetLanguage(string language) {
        LanguageMgr.language = language;
        return LanguageMgr.language;
    }

    public static string Lookup(string key) { return LanguageMgr.Get(key); }

    public static string EditMap() {
        LiveMap<string, string> map = LanguageMgr.dicLanguage;
        map["added"] = "from C#";
        map.Remove("removed");
        string kept;
        bool found = map.TryGetValue("kept", out kept);
        string missing;
        bool foundMissing = map.TryGetValue("missing", out missing);
        return map.Count + "|" + found + "|" + kept + "|" + foundMissing + "|" + (missing == null);
    }

    public static string MapKeys() {
        string keys = "";
        foreach (KeyValuePair<string, string> e in LanguageMgr.dicLanguage) keys += e.Key + "=" + e.Value + ";";
        return keys;
    }

    // A map made in C# is copied into the native one it is assigned to.
    public static void ReplaceMap() {
        LanguageMgr.dicLanguage = new Dictionary<string, string> { { "b", "2" }, { "a", "1" } };
    }

    // ---- constructors, live lists, floats by reference ----

    public static AnimationCurve MakeCurve() {
        AnimationCurve curve = new AnimationCurve();
        CurveKey a = new CurveKey();
        a.time = 0; a.value = 0;
        CurveKey b = new CurveKey();
        b.time = 1; b.value = 10;
        curve.keys.Add(a);
        curve.keys.Add(b);
        return curve;
    }

    public static AnimationCurve CurveFromList() {
        CurveKey a = new CurveKey();
        a.time = 0; a.value = 4;
        CurveKey b = new CurveKey();
        b.time = 2; b.value = 8;
        return new AnimationCurve(new List<CurveKey> { a, b });
    }

    public static float Evaluate(AnimationCurve curve, float t) { return curve.Evaluate(t); }

    public static bool SameCurve(AnimationCurve a, AnimationCurve b) { return ReferenceEquals(a, b); }

    // Adds a key while walking: the walk neither throws nor misses the key added ahead of it.
    public static string WalkAndAdd(AnimationCurve curve) {
        string seen = "";
        foreach (CurveKey k in curve.keys) {
            if (seen.Length == 0) {
                CurveKey added = new CurveKey();
                added.time = 9; added.value = 99;
                curve.keys.Add(added);
            }
            seen += k.value + ";";
        }
        return seen + curve.keys.Count;
    }

    // A native list or map is one view however often it is read.
    public static bool SameViews(AnimationCurve curve) {
        return ReferenceEquals(curve.keys, curve.keys) && ReferenceEquals(LanguageMgr.dicLanguage, LanguageMgr.dicLanguage);
    }

    public static string ListErrors(AnimationCurve curve) {
        try {
            CurveKey k = curve.keys[curve.keys.Count];
            return "no error " + k.time;
        } catch (ArgumentOutOfRangeException) {
            return "out of range";
        }
    }

    // ---- overloads ----

    public static string Materials() {
        Material plain = new Material();
        Material named = new Material("Named");
        return "[" + plain.name + "][" + named.name + "]";
    }

    // ---- callbacks, managed to native ----

    static string heard;

    public static EventOfString Listen() {
        heard = null;
        EventOfString e = new EventOfString();
        e.AddListener(s => heard = "heard " + s);
        return e;
    }

    public static string Heard() { return heard; }

    static SceneObject clicked;

    public static void ListenForClicks(EnergySpriteBtnListen listen) { listen.onClickAction = go => clicked = go; }

    public static bool ClickedWas(SceneObject go) { return clicked != null && ReferenceEquals(clicked, go); }

    public static string RefusedListener() {
        try {
            new EventOfFloat().AddListener(f => heard = "float " + f);
            return "accepted";
        } catch (InvalidCastException e) {
            return "InvalidCastException: " + e.Message;
        }
    }

    public static void SetValidator(InputField field) {
        field.onValidateInput = (text, index, added) => added + (uint)text.Length + (uint)index;
    }

    // ---- callbacks, native to managed ----

    public static uint Validate(InputField field, string text, int index, uint added) {
        return field.onValidateInput(text, index, added);
    }

    // ---- by-reference parameters, many arguments, a value type's own members ----

    public static string ParseDate(string text) {
        DateTime d = new DateTime();
        d.Ticks = 42;
        bool ok = DateTime.TryParse(text, ref d);
        return ok ? ok + "|" + d.Year + "-" + d.Month + "-" + d.Day + " " + d.Hour + ":" + d.Minute : ok + "|" + d.Ticks;
    }

    public static string DateArithmetic() {
        DateTime d = DateTime.Local(2020, 2, 28, 23, 30, 0); // six arguments, boxed
        DateTime later = d.AddSeconds(3600.0);               // the receiver and a double by reference
        return d.Day + "|" + later.Month + "-" + later.Day + " " + later.Hour + ":" + later.Minute;
    }
}
