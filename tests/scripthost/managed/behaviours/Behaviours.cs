// Hot behaviours for the adapter's tests: stored fields of every kind, every engine message, per-frame lists,
// animation events and the look-ups by class.
using System;
using System.Collections;
using System.Collections.Generic;

// What the hot code saw, in order, as one text.
public static class Seen {
    static List<string> calls = new List<string>();
    public static void Add(string call) { calls.Add(call); }
    public static string Take() {
        string all = string.Join(",", calls.ToArray());
        calls.Clear();
        return all;
    }
}

public enum Kind { Alpha = 1, Beta = 5 }

[Serializable]
public class Stats {
    public int hp = 10;
    public float speed = 1.5f;
}

[Serializable]
public struct Range {
    public int min;
    public float max;
}

public class Mover : Behaviour {
    public string label = "mover";
}

public class FastMover : Mover {}

// One stored field of each kind a field can declare, and two that are not stored.
public class AllKinds : Behaviour {
    public float f = -1;
    public bool b;
    public int i = -1;
    public uint ui;
    public short s;
    public ushort us;
    public byte by;
    public double d;
    public long l;
    public ulong ul;
    public string str = "fresh";
    public char c = 'q';
    public Kind kind = Kind.Alpha;
    public Image.FillMethod fill = Image.FillMethod.Vertical;
    public SceneObject target;
    public Mover buddy;
    public Color color;
    public Vector2 v2;
    public Vector3 v3;
    public Vector4 v4;
    public Rect rect;
    public LayerMask mask;
    public Transform spot;
    public Stats stats = new Stats();
    public Range range;
    public List<int> ids = new List<int>();
    public List<Mover> crew = new List<Mover>();
    public string[] names = new string[0];
    [NonSerialized] public int transient = 42;
    int hidden = 3;

    public int Hidden() { return hidden; }
    public int KindNumber() { return (int)kind; }
    public int MaskValue() { return mask; }
    public string RangeText() { return range.min + ".." + range.max.ToString(System.Globalization.CultureInfo.InvariantCulture); }
    public void SetMask(int value) { mask = value; }
    public int FillNumber() { return (int)fill; }
    public void AddId(int id) { ids.Add(id); }
    public void ForgetText() { str = null; }
    // The collections and the class member as one text: "5 6 7|1:True|a b|33 4.5".
    public string Collections() {
        string[] texts = ids.ConvertAll(x => x.ToString()).ToArray();
        bool sameBuddy = crew.Count > 0 && (object)crew[0] == (object)buddy;
        return string.Join(" ", texts) + "|" + crew.Count + ":" + sameBuddy + "|" + string.Join(" ", names) + "|" +
               stats.hp + " " + stats.speed.ToString(System.Globalization.CultureInfo.InvariantCulture);
    }
}

// A class member whose constructor gives it an engine object.
[Serializable]
public class Anchor {
    public SceneObject where = SceneObject.Find("Default Anchor");
    public int weight = 1;
}

public class Anchored : Behaviour {
    public Anchor anchor = new Anchor();
}

// The record rules as hot code reaches them: the kind tests, and a basic value read from a record it makes.
public static class RecordRules {
    public static string KindTests() {
        string numbers = "", vectors = "";
        for (int k = 0; k <= (int)FieldTypeEnum.Array; ++k) {
            if (SerializeFieldTool.IsNumber((FieldTypeEnum)k)) numbers += k + " ";
            if (SerializeFieldTool.IsVector((FieldTypeEnum)k)) vectors += k + " ";
        }
        return numbers.Trim() + "|" + vectors.Trim();
    }
    public static long ParseLong(string text) {
        SerializeFieldInfo record = new SerializeFieldInfo();
        record.fieldType = FieldTypeEnum.Long;
        record.value = text;
        return (long)SerializeFieldTool.ParseBasicUnit(record);
    }
}

// Retyped, renamed and reordered against the records the tests store for it.
public class Reshaped : Behaviour {
    public string renamed = "fresh";
    public float count = -1;
    public Vector3 aim;
    public int[] ids = new int[0];
    public string Ids() { return string.Join(" ", Array.ConvertAll(ids, x => x.ToString())); }
}

// Every engine message this engine sends, each noted when it arrives.
public class Messages : Behaviour {
    public bool destroyInUpdate;
    public string label = "m";
    void Awake() { Seen.Add(label + ".Awake"); }
    void OnEnable() { Seen.Add(label + ".OnEnable"); }
    IEnumerator Start() {
        Seen.Add(label + ".Start");
        yield return null;
        Seen.Add(label + ".StartResumed");
    }
    void FixedUpdate() { Seen.Add(label + ".FixedUpdate"); }
    void Update() {
        Seen.Add(label + ".Update");
        if (destroyInUpdate) Destroy(gameObject);
    }
    void LateUpdate() { Seen.Add(label + ".LateUpdate"); }
    void OnRenderObject() { Seen.Add(label + ".OnRenderObject"); }
    void OnDisable() { Seen.Add(label + ".OnDisable"); }
    void OnDestroy() { Seen.Add(label + ".OnDestroy"); }
    void OnBecameVisible() { Seen.Add(label + ".OnBecameVisible"); }
    void OnBecameInvisible() { Seen.Add(label + ".OnBecameInvisible"); }
    void OnPreCull() { Seen.Add(label + ".OnPreCull"); }
    void OnPreRender() { Seen.Add(label + ".OnPreRender"); }
    void OnPostRender() { Seen.Add(label + ".OnPostRender"); }
    void OnControllerColliderHit(ControllerColliderHit hit) { Seen.Add(label + ".OnControllerColliderHit"); }
    void OnTriggerEnter2D(Collider2D other) { Seen.Add(label + ".OnTriggerEnter2D:" + other.gameObject.name); }
    void OnTriggerStay2D(Collider2D other) { Seen.Add(label + ".OnTriggerStay2D"); }
    void OnTriggerExit2D(Collider2D other) { Seen.Add(label + ".OnTriggerExit2D"); }
    void OnTriggerEnter(Collider other) { Seen.Add(label + ".OnTriggerEnter"); }
    void OnTriggerStay(Collider other) { Seen.Add(label + ".OnTriggerStay"); }
    void OnTriggerExit(Collider other) { Seen.Add(label + ".OnTriggerExit"); }
    void OnPointerUp(PointerEventData e) { Seen.Add(label + ".OnPointerUp"); }
    void OnPointerDown(PointerEventData e) { Seen.Add(label + ".OnPointerDown"); }
    void OnPointerClick(PointerEventData e) { Seen.Add(label + ".OnPointerClick:" + e.clickCount); }
    void OnBeginDrag(PointerEventData e) { Seen.Add(label + ".OnBeginDrag"); }
    void OnDrag(PointerEventData e) { Seen.Add(label + ".OnDrag"); }
    void OnEndDrag(PointerEventData e) { Seen.Add(label + ".OnEndDrag"); }
    void OnDrop(PointerEventData e) { Seen.Add(label + ".OnDrop"); }
}

// Per-frame work only.
public class Stepper : Behaviour {
    public string label = "s";
    void Update() { Seen.Add(label); }
}

// An each-frame method that does nothing: what the per-frame call itself costs.
public class Idle : Behaviour {
    void Update() {}
}

// An each-frame method that fails.
public class Failing : Behaviour {
    void Update() { Seen.Add("fail"); throw new InvalidOperationException("update failed"); }
}

// A start method whose result is no enumerator.
public class BadStart : Behaviour {
    int Start() { Seen.Add("BadStart"); return 3; }
}

public class Clicker : Behaviour {
    void OnPointerClick(PointerEventData e) { Seen.Add("click"); }
}

// Animation events: overloads by parameter count.
public class Animated : Behaviour {
    public void Fire() { Seen.Add("Fire()"); }
    public void Fire(int a, int b) { Seen.Add("Fire(" + a + "," + b + ")"); }
    public void Fire(int n, string text, bool flag) { Seen.Add("Fire(" + n + "," + text + "," + flag + ")"); }
    public void Aim(float x, char c) { Seen.Add("Aim(" + x + "," + c + ")"); }
}

public class Named : Behaviour {
    public override string ToString() { return "named!"; }
}

// A marker of no meaning to the storage rule (SerializeField and HideInEditor come from the contract).
public class TooltipAttribute : Attribute {
    public TooltipAttribute(string text) {}
}
public class Plain {
    public int x;
}

// Which fields are stored is decided by the first attribute only.
public class Marked : Behaviour {
    [SerializeField] int secret = 1;
    [SerializeField] Plain hotClass;
    [HideInEditor] public int hidden;
    [Tooltip("shown")] [NonSerialized] public int tipped;
    [NonSerialized] public int skipped;
    public Version platformClass;
    [SerializeField] Version markedPlatformClass;
    public List<List<int>> nested;
    public int[][] jagged;
    public Stats stats;
    public Plain notSerializable;
    int unmarkedPrivate;
}

// A hot class that derives from a native component other than the behaviour base.
public class OwnText : Text {}

public class NotConstructible : Behaviour {
    public NotConstructible(int x) {}
}

// An adapter as C# sees it before its hot object was bound, and its members once the object woke.
public static class AdapterView {
    public static HotBehaviourAdapter kept;
    public static string Before(HotBehaviourAdapter adapter) {
        kept = adapter;
        return (adapter.ILInstance == null) + ":" + adapter.dllBehaviourTypeName + ":" + adapter.iPointerEventList.Count;
    }
    public static string After() {
        object hot = kept.ILInstance;
        return (hot is Clicker) + ":" + kept.iPointerEventList.Count + ":" + (kept.iPointerEventList[0] is PointerClickEvent);
    }
}

// Hands every pointer press on to the click entry of the adapter AdapterView keeps.
public class Relay : Behaviour {
    void OnPointerDown(PointerEventData e) { AdapterView.kept.OnPointerClick(ref e); }
}
