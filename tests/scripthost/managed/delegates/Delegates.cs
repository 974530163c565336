// Delegates of every shape the client accepts from game code, one factory a row. Each delegate notes what it was
// called with in Seen, and answers a fixed result of its type.
using System;
using System.Collections.Generic;

public static class Seen {
    static List<string> calls = new List<string>();
    public static string Note(object o) {
        if (o == null) return "null";
        if (o is int || o is uint || o is bool || o is string || o is char) return o.GetType().Name + ":" + o;
        if (o is float) return "Single:" + ((float)o).ToString(System.Globalization.CultureInfo.InvariantCulture);
        if (o is Vector3) { Vector3 v = (Vector3)o; return "Vector3:" + v.x + "/" + v.y + "/" + v.z; }
        if (o is Vector2) { Vector2 v = (Vector2)o; return "Vector2:" + v.x + "/" + v.y; }
        if (o is Delegate) { ((Delegate)o).DynamicInvoke(); return "Delegate"; }
        if (o is HotPost) return "HotPost:" + ((HotPost)o).id;
        return o.GetType().Name;
    }
    public static void Add(string row, params object[] args) {
        string text = row + "(";
        for (int i = 0; i < args.Length; ++i) text += (i > 0 ? "," : "") + Note(args[i]);
        calls.Add(text + ")");
    }
    public static string Take() {
        string all = string.Join(";", calls.ToArray());
        calls.Clear();
        return all;
    }
}

public class HotThing {
    public int id;
    public HotThing(int id) { this.id = id; }
}

// Messages of this assembly: one on the contract's message base, as game code writes them, and one on the
// engine's message base. Both cross to native code as extensible messages.
public class HotPost : ExtensibleHotMessage {
    public int id;
    public HotPost(int id) { this.id = id; }
}
public class HotNote : ExtensibleMessage {
    public int id;
    public HotNote(int id) { this.id = id; }
}

public static class DelegateRows {
    public static object Hot(int id) { return new HotThing(id); }
    public static object Post(int id) { return new HotPost(id); }
    public static object Note(int id) { return new HotNote(id); }
    // Predicate and comparison over messages (rows C4 and C8) that read the fields of this assembly's classes.
    static int Id(IExtensibleMessage m) { return m is HotPost ? ((HotPost)m).id : ((HotNote)m).id; }
    public static object MessageIsEven() {
        return new Func<IExtensibleMessage, bool>(m => { Seen.Add("even", Id(m)); return Id(m) % 2 == 0; });
    }
    public static object MessageOrder() {
        return new Func<IExtensibleMessage, IExtensibleMessage, int>((a, b) => Id(a) - Id(b));
    }
    static string Join(int[] a) {
        if (a == null) return "null";
        string text = "";
        for (int i = 0; i < a.Length; ++i) text += (i > 0 ? "," : "") + a[i];
        return text;
    }

    // Convertors: the delegate of the contract type the native callback type stands for.
    public static object C1() { return new Action(() => Seen.Add("C1")); }
    public static object C2() { return new Action<SceneObject>(a => Seen.Add("C2", a)); }
    public static object C4() { return new Func<IExtensibleMessage, bool>(a => { Seen.Add("C4", a); return true; }); }
    public static object C6() { return new Func<int, bool>(a => { Seen.Add("C6", a); return a == 7; }); }
    public static object C7() { return new Func<object, bool>(a => { Seen.Add("C7", a); return true; }); }
    public static object C5() { return new Func<OneServerData, bool>(a => { Seen.Add("C5", a.svrid); return true; }); }
    public static object C8() {
        return new Func<IExtensibleMessage, IExtensibleMessage, int>((a, b) => { Seen.Add("C8", a, b); return -1; });
    }
    public static object C9() { return new Action(() => Seen.Add("C9")); }
    public static object C10() { return new Action<Vector2>(a => Seen.Add("C10", a)); }
    public static object C11() { return new Action<bool>(a => Seen.Add("C11", a)); }
    public static object C12() { return new Func<object, object, int>((a, b) => { Seen.Add("C12", a, b); return 3; }); }
    public static object C13() {
        return new Func<HotBehaviourAdapter, HotBehaviourAdapter, int>((a, b) => { Seen.Add("C13", a, b); return 2; });
    }
    public static object C14() { return new Func<Vector3>(() => { Seen.Add("C14"); return new Vector3(1, 2, 3); }); }
    public static object C15() { return new Action<Vector3>(a => Seen.Add("C15", a)); }
    public static object C16() { return new Func<int[], bool>(a => { Seen.Add("C16", Join(a)); return a.Length == 3; }); }
    public static object C17() { return new Func<HotBehaviourAdapter, bool>(a => { Seen.Add("C17", a); return true; }); }
    public static object C18() { return new Action<string>(a => Seen.Add("C18", a)); }
    public static object C19() { return new Func<float>(() => { Seen.Add("C19"); return 0.5f; }); }
    public static object C20() { return new Action<float>(a => Seen.Add("C20", a)); }
    public static object C21() { return new Func<int, int, int>((a, b) => { Seen.Add("C21", a, b); return a - b; }); }
    public static object C22() { return new Func<SceneObject, bool>(a => { Seen.Add("C22", a); return a != null; }); }
    public static object C25() { return new Action<int>(a => Seen.Add("C25", a)); }
    public static object C26() { return new Action<float>(a => Seen.Add("C26", a)); }
    public static object C27() {
        return new Func<string, int, uint, uint>((text, at, added) => { Seen.Add("C27", text, at, added); return '*'; });
    }
    // The battle's records and units, each noted by its key.
    public static object C23() {
        return new Func<GameData.PBPlunderSceneInfoProperty, bool>(a => { Seen.Add("C23", a.id); return true; });
    }
    public static object C24() {
        return new Func<GameData.CityAndMarchData, bool>(a => { Seen.Add("C24", a.mapid); return true; });
    }
    public static object C28() {
        return new Func<GameData.PBSkillProperty, GameData.PBSkillProperty, int>((a, b) => {
            Seen.Add("C28", a.Id, b.Id);
            return a.Id - b.Id;
        });
    }
    public static object C29() {
        return new Func<GameData.PBSkillProperty, bool>(a => { Seen.Add("C29", a.Id); return a.Id == 1; });
    }
    public static object C30() { return new Func<PassData, bool>(a => { Seen.Add("C30", a.id); return true; }); }
    public static object C31() {
        return new Func<BattleSystemMachine.ActorProperty, bool>(a => { Seen.Add("C31", a.Index); return true; });
    }
    public static object C32() {
        return new Func<BattleSystemMachine.RoleControl, bool>(a => { Seen.Add("C32", a); return a != null; });
    }
    public static object C33() {
        return new Func<BattleSystemMachine.ActorProperty, BattleSystemMachine.ActorProperty, int>((a, b) => {
            Seen.Add("C33", a.Index, b.Index);
            return b.Index - a.Index;
        });
    }
    public static object C34() {
        return new Func<GameData.PBtowerPassProperty, bool>(a => { Seen.Add("C34", a.id); return true; });
    }
    public static object C35() {
        return new Func<GameData.PBclearanceProperty, bool>(a => { Seen.Add("C35", a.id); return true; });
    }
    public static object C37() { return new Func<AcountRegData, bool>(a => { Seen.Add("C37", a.name); return true; }); }

    // Signatures: a generic action or function of exactly those types; hot objects come as a class of this
    // assembly.
    public static object A1() { return new Action<object>(a => Seen.Add("A1", a)); }
    public static object A2() { return new Action<object, object>((a, b) => Seen.Add("A2", a, b)); }
    public static object A3() { return new Action<object, object, object>((a, b, c) => Seen.Add("A3", a, b, c)); }
    public static object A4() {
        return new Action<object, object, object, object>((a, b, c, d) => Seen.Add("A4", a, b, c, d));
    }
    public static object A5() { return new Action<Object>(a => Seen.Add("A5", a)); }
    public static object A6() { return new Action<HotThing>(a => Seen.Add("A6", a.id)); }
    public static object A7() { return new Action<HotThing, HotThing>((a, b) => Seen.Add("A7", a.id, b.id)); }
    public static object A9() { return new Action<ClientNetwork.NetPacket>(p => Seen.Add("A9", p.mark)); }
    public static object A10() { return new Action<Texture2D>(a => Seen.Add("A10", a)); }
    public static object A11() { return new Action<Vector2>(a => Seen.Add("A11", a)); }
    public static object A12() { return new Action<float>(a => Seen.Add("A12", a)); }
    public static object A13() { return new Action<SceneObject>(a => Seen.Add("A13", a)); }
    public static object A14() { return new Action<int>(a => Seen.Add("A14", a)); }
    public static object A15() { return new Action<object, Transform>((a, b) => Seen.Add("A15", a, b)); }
    public static object A16() { return new Action<bool>(a => Seen.Add("A16", a)); }
    public static object A17() {
        return new Action<SpriteAnimator, SpriteAnimationClip>((a, b) => Seen.Add("A17", a, b));
    }
    public static object A18() { return new Action<Vector3>(a => Seen.Add("A18", a)); }
    public static object A19() { return new Action<string>(a => Seen.Add("A19", a)); }
    public static object A20() { return new Action<float, object>((a, b) => Seen.Add("A20", a, b)); }
    public static object A21() { return new Action<Color>(a => Seen.Add("A21", a)); }
    public static object A22() { return new Action<SceneObject, object, Action>((a, b, c) => Seen.Add("A22", a, b, c)); }

    public static object F1() { return new Func<object, bool>(a => { Seen.Add("F1", a); return true; }); }
    public static object F2() { return new Func<object, object>(a => { Seen.Add("F2", a); return "r"; }); }
    public static object F3() { return new Func<object, object, object>((a, b) => { Seen.Add("F3", a, b); return "r"; }); }
    public static object F4() {
        return new Func<object, object, object, object>((a, b, c) => { Seen.Add("F4", a, b, c); return "r"; });
    }
    public static object F5() {
        return new Func<object, object, object, object, object>((a, b, c, d) => { Seen.Add("F5", a, b, c, d); return "r"; });
    }
    public static object F6() { return new Func<HotThing, HotThing, bool>((a, b) => { Seen.Add("F6", a.id, b.id); return true; }); }
    public static object F7() { return new Func<IExtensibleMessage, bool>(a => { Seen.Add("F7", a); return true; }); }
    public static object F8() { return new Func<OneServerData, bool>(a => { Seen.Add("F8", a.svrid); return true; }); }
    public static object F9() { return new Func<IExtensibleMessage, int>(a => { Seen.Add("F9", a); return 42; }); }
    public static object F10() { return new Func<HotThing, int>(a => { Seen.Add("F10", a.id); return 42; }); }
    public static object F11() { return new Func<int, bool>(a => { Seen.Add("F11", a); return true; }); }
    public static object F12() { return new Func<HotThing, bool>(a => { Seen.Add("F12", a.id); return true; }); }
    public static object F13() {
        return new Func<IExtensibleMessage, IExtensibleMessage, int>((a, b) => { Seen.Add("F13", a, b); return 42; });
    }
    public static object F15() { return new Func<HotThing, HotThing, int>((a, b) => { Seen.Add("F15", a.id, b.id); return 42; }); }
    public static object F16() {
        return new Func<HotBehaviourAdapter, HotBehaviourAdapter, int>((a, b) => { Seen.Add("F16", a, b); return 42; });
    }
    public static object F17() { return new Func<Vector3>(() => { Seen.Add("F17"); return new Vector3(1, 2, 3); }); }
    public static object F18() { return new Func<int[], bool>(a => { Seen.Add("F18", Join(a)); return a[0] == 1; }); }
    public static object F19() { return new Func<HotBehaviourAdapter, bool>(a => { Seen.Add("F19", a); return true; }); }
    public static object F20() {
        return new Func<IExtensibleMessage, IExtensibleMessage, bool>((a, b) => { Seen.Add("F20", a, b); return true; });
    }
    public static object F21() { return new Func<int, int, bool>((a, b) => { Seen.Add("F21", a, b); return true; }); }
    public static object F22() { return new Func<string, string, bool>((a, b) => { Seen.Add("F22", a, b); return true; }); }
    public static object F23() { return new Func<float>(() => { Seen.Add("F23"); return 0.5f; }); }
    public static object F24() { return new Func<int, int, int>((a, b) => { Seen.Add("F24", a, b); return 42; }); }
    public static object F25() { return new Func<SceneObject, bool>(a => { Seen.Add("F25", a); return true; }); }
    public static object F28() {
        return new Func<string, int, char, char>((a, b, c) => { Seen.Add("F28", a, b, c); return '*'; });
    }
    public static object F26() {
        return new Func<GameData.PBPlunderSceneInfoProperty, bool>(a => { Seen.Add("F26", a.id); return true; });
    }
    public static object F27() {
        return new Func<GameData.CityAndMarchData, bool>(a => { Seen.Add("F27", a.mapid); return true; });
    }
    public static object F29() {
        return new Func<GameData.PBSkillProperty, GameData.PBSkillProperty, int>((a, b) => {
            Seen.Add("F29", a.Id, b.Id);
            return 42;
        });
    }
    public static object F30() {
        return new Func<GameData.PBSkillProperty, bool>(a => { Seen.Add("F30", a.Id); return true; });
    }
    public static object F31() { return new Func<PassData, bool>(a => { Seen.Add("F31", a.id); return true; }); }
    public static object F32() {
        return new Func<BattleSystemMachine.ActorProperty, bool>(a => { Seen.Add("F32", a.Index); return true; });
    }
    public static object F33() {
        return new Func<BattleSystemMachine.RoleControl, bool>(a => { Seen.Add("F33", a); return true; });
    }
    public static object F34() {
        return new Func<BattleSystemMachine.ActorProperty, BattleSystemMachine.ActorProperty, int>((a, b) => {
            Seen.Add("F34", a.Index, b.Index);
            return 42;
        });
    }
    public static object F35() {
        return new Func<GameData.PBtowerPassProperty, bool>(a => { Seen.Add("F35", a.id); return true; });
    }
    public static object F36() {
        return new Func<GameData.PBclearanceProperty, bool>(a => { Seen.Add("F36", a.id); return true; });
    }
    public static object F37() { return new Func<OneHeroIdData, int>(a => { Seen.Add("F37", a.id); return 42; }); }
    public static object F38() {
        return new Func<AcountRegData, AcountRegData, bool>((a, b) => { Seen.Add("F38", a.name, b.name); return true; });
    }
    public static object F39() { return new Func<AcountRegData, bool>(a => { Seen.Add("F39", a.name); return true; }); }

    // Native members that take callbacks: a button's click action (row C1) and an input field's validation
    // (row C27).
    public static void WireClick(Button button) { button.onClick.AddListener(() => Seen.Add("click")); }
    public static void SetValidation(InputField field) {
        field.onValidateInput = (text, at, added) => { Seen.Add("validate", text, at, (char)added); return '*'; };
    }

    // A comparison and a predicate over skill records (rows C28 and C29) that a native sort and search call, and
    // a predicate over units (row C32) that reads the unit's own object.
    public static object SkillOrder() {
        return new Func<GameData.PBSkillProperty, GameData.PBSkillProperty, int>((a, b) => a.Id - b.Id);
    }
    public static object SkillIsEven() {
        return new Func<GameData.PBSkillProperty, bool>(a => { Seen.Add("even", a.Id); return a.Id % 2 == 0; });
    }
    public static object RoleIsNamed(string name) {
        return new Func<BattleSystemMachine.RoleControl, bool>(a => a.gameObject.name == name);
    }

    // A native predicate over an integer array, called with an array of this assembly.
    public static bool AskWithArray(Func<int[], bool> native) { return native(new int[] { 4, 5, 6 }); }

    // A native callback whose last parameter is an action, called with an action of this assembly.
    public static void AskWithAction(Action<SceneObject, object, Action> native, SceneObject go) {
        native(go, "with", () => Seen.Add("inner"));
    }

    // The runtime's own delegates, which game code hands to the runtime's own library: an asynchronous-operation
    // callback (and the action over its result) given the completed operation, a thread entry run on its thread,
    // and a key selector over key-value pairs of messages.
    public static string AsyncCallbackGetsTheResult() {
        var stream = new System.IO.MemoryStream(new byte[] { 1, 2, 3 });
        var buffer = new byte[3];
        var done = new System.Threading.ManualResetEvent(false);
        string seen = "not called";
        Action<IAsyncResult> onDone = r => { seen = "read " + stream.EndRead(r) + " of " + r.AsyncState; done.Set(); };
        stream.BeginRead(buffer, 0, 3, new AsyncCallback(onDone), "s");
        done.WaitOne(5000);
        return seen;
    }
    public static string ThreadEntryRuns() {
        int caller = System.Threading.Thread.CurrentThread.ManagedThreadId;
        string seen = "not run";
        var thread = new System.Threading.Thread(new System.Threading.ThreadStart(() => {
            seen = System.Threading.Thread.CurrentThread.ManagedThreadId != caller ? "own thread" : "caller's thread";
        }));
        thread.Start();
        thread.Join(5000);
        return seen;
    }
    public static string PairKeyOrders() {
        var byId = new Dictionary<int, IExtensibleMessage> { { 3, null }, { 1, null }, { 2, null } };
        Func<KeyValuePair<int, IExtensibleMessage>, int> key = p => p.Key;
        string text = "";
        foreach (var p in System.Linq.Enumerable.OrderBy(byId, key)) text += p.Key;
        return text;
    }

    // Not registered: a shape no row names.
    public static object Unregistered() { return new Func<string, int>(a => 0); }
}

// The engine's own look-up by type name, beside the redirected searches of the same name.
public static class Lookups {
    public static string ChildByName(SceneObject go) {
        Component found = go.GetComponentInChildren("Transform");
        return found == null ? "null" : found.GetType().Name;
    }
}

// The JSON object mapper's to-object forms with a class of this assembly.
public class JsonPoint {
    public int x;
    public string name;
}

public static class JsonForms {
    public static string FromText() {
        JsonPoint p = JsonObjectMapper.ToObject<JsonPoint>("{\"x\":3,\"name\":\"a\"}");
        return p.name + p.x;
    }
    public static string FromReader() {
        JsonPoint p = JsonObjectMapper.ToObject<JsonPoint>(new System.IO.StringReader("{\"x\":4,\"name\":\"b\"}"));
        return p.name + p.x;
    }
}
