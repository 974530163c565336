// Hot classes and the calls the redirection tests make from C#: component look-ups and adds, resource loads,
// routines and delayed calls, object search, destroy, the serializer, list search and the enumeration test.
// Each check answers one text that the native test compares.
using System;
using System.Collections;
using System.Collections.Generic;

public interface IMark {}

public class Base : Behaviour {
    public static int awakes;
    public int hp = 5;
    void Awake() { awakes++; }
}
public class B1 : Base, IMark {}
public class B2 : Base {}
public class NotABehaviour {}

namespace Deep {
    public class Nested : Behaviour {}
}

public enum Tint { Red, Green }

// A hot class whose equality is its id: the runtime's list search must use it.
public class Key {
    public int id;
    public Key(int id) { this.id = id; }
    public override bool Equals(object other) { Key k = other as Key; return k != null && k.id == id; }
    public override int GetHashCode() { return id; }
}

public class Runner : Behaviour {
    public static int steps;
    public static int ticks;
    public static string note = "";

    public IEnumerator Loop() {
        for (;;) { steps++; yield return null; }
    }
    public IEnumerator Named(object value) {
        note = value == null ? "null" : value.ToString();
        yield return null;
    }
    public void Tick() { ticks++; }
    public void Tock() { ticks += 100; }

    public RoutineHandle StartLoop() { return StartCoroutine("Loop"); }
    public RoutineHandle StartNamed(object value) { return StartCoroutine("Named", value); }
    public RoutineHandle StartMissing() { return StartCoroutine("NoSuchRoutine"); }
    public RoutineHandle StartEnumerator() { return StartCoroutine(Loop()); }
    public void StopHandle(RoutineHandle h) { StopCoroutine(h); }
    IEnumerator kept;
    public RoutineHandle StartKept() { kept = Loop(); return StartCoroutine(kept); }
    public void StopKept() { StopCoroutine(kept); }
    // On a native behaviour the routine runs there and nothing is recorded.
    public static RoutineHandle StartOn(Behaviour native) { return native.StartCoroutine(new Runner().Loop()); }
    public void StopAll() { StopAllCoroutines(); }

    public void Later(string name, float delay) { Invoke(name, delay); }
    public void Every(string name, float delay, float rate) { InvokeRepeating(name, delay, rate); }
    public bool Pending(string name) { return IsInvoking(name); }
    public bool AnyPending() { return IsInvoking(); }
    public void Cancel(string name) { CancelInvoke(name); }
    public void CancelAll() { CancelInvoke(); }
}

public static class Checks {
    static string Name(object o) { return o == null ? "null" : o.GetType().Name; }
    static string Names<T>(IEnumerable<T> items) {
        List<string> all = new List<string>();
        foreach (T item in items) all.Add(Name(item));
        return string.Join(",", all.ToArray());
    }
    static string Failure(Action a) {
        try { a(); return "ok"; } catch (Exception e) { return e.GetType().Name; }
    }

    // ---- Component look-ups ----------------------------------------------------------------------------------
    public static string First(SceneObject go) { return Name(go.GetComponent<Base>()); }
    public static string FirstB2(SceneObject go) { return Name(go.GetComponent<B2>()); }
    public static string All(SceneObject go) { return Names(go.GetComponents<Base>()); }
    public static string ByType(SceneObject go) { return Name(go.GetComponent(typeof(B2))); }
    public static string AllByType(SceneObject go) { return Names(go.GetComponents(typeof(Base))); }
    public static string ByName(SceneObject go, string name) {
        string result = "";
        string failure = Failure(() => { result = Name(go.GetComponent(name)); });
        return failure == "ok" ? result : failure;
    }
    public static string ByInterface(SceneObject go) { return Name(go.GetComponent<IMark>()); }
    public static string Native(SceneObject go) { return go.GetComponent<Transform>() == go.transform ? "same" : "other"; }
    public static string InChildren(SceneObject go, bool includeInactive) {
        return Names(go.GetComponentsInChildren<B1>(includeInactive));
    }
    public static string FirstInChildren(SceneObject go, bool includeInactive) {
        Base found = go.GetComponentInChildren<B1>(includeInactive);
        return found == null ? "null" : found.gameObject.name + ":" + found.hp;
    }
    public static string InParent(SceneObject go) { return Name(go.GetComponentInParent<B2>()); }
    // The list forms fill the caller's list and leave its locals as they were.
    public static string IntoList(SceneObject go) {
        int before = 7;
        string word = "kept";
        List<Base> list = new List<Base> { null, null, null };
        go.GetComponents<Base>(list);
        double after = 2.5;
        List<B1> kids = new List<B1> { null };
        go.GetComponentsInChildren<B1>(true, kids);
        List<IMark> none = new List<IMark> { null };
        go.GetComponents<IMark>(none);
        return before + word + after + "|" + Names(list) + "|" + Names(kids) + "|" + none.Count;
    }
    public static string NativeList(SceneObject go) {
        List<Transform> found = new List<Transform> { null, null, null, null };
        go.GetComponentsInChildren<Transform>(found);
        return found.Count + ":" + (found[0] == go.transform);
    }
    // From a hot behaviour: its scene object's components.
    public static string FromHot(SceneObject go) {
        Base b = go.GetComponent<B1>();
        return Name(b.GetComponent<B2>()) + "|" + Names(b.GetComponents(typeof(Base))) + "|" +
               Name(b.GetComponent<Transform>());
    }
    public static string OnDestroyed(SceneObject go) {
        Object.DestroyImmediate(go);
        return Name(go.GetComponent<Base>()) + "|" + Failure(() => go.GetComponent(typeof(Base)));
    }
    public static string Add(SceneObject go) {
        B2 added = go.AddComponent<B2>();
        return Name(added) + ":" + ((object)go.GetComponent<B2>() == (object)added) + ":" + added.hp;
    }
    public static string AddWrong(SceneObject go) {
        return Failure(() => go.AddComponent<NotABehaviour>()) + "|" + Failure(() => go.AddComponent((Type)null));
    }
    public static string Unloaded(SceneObject go) { return Failure(() => go.GetComponent(typeof(System.Uri))); }

    // ---- Object search, destroy, list search, enumeration test ----------------------------------------------
    public static string FindFirst() { return Name(Object.FindObjectOfType<B2>()); }
    public static string FindAll() { return Names(Resources.FindObjectsOfTypeAll<B1>()); }
    public static string Child(SceneObject go, string path) { return Name(TransformHelper.FindChild<B2>(go, path)); }
    public static string Parent(Transform t, string name) { return Name(TransformHelper.FindParent<B1>(t, name)); }
    public static string ParentAny(Transform t) { return Name(TransformHelper.FindParent<B1>(t)); }
    public static string NullChild() { return Failure(() => TransformHelper.FindChild<B2>((SceneObject)null, "x")); }
    public static void DestroyHot(SceneObject go) { Object.Destroy(go.GetComponent<B2>()); }
    // Each form on the B1 of one object; a none object reaches the engine as none.
    public static void DestroyForms(SceneObject later, SceneObject now, SceneObject noAssets, SceneObject kept) {
        Object.Destroy(later.GetComponent<B1>(), 0.5f);
        Object.DestroyImmediate(now.GetComponent<B1>());
        Object.DestroyImmediate(noAssets.GetComponent<B1>(), false);
        Object.DontDestroyOnLoad(kept.GetComponent<B1>());
        Object.Destroy(null);
        Object.DestroyImmediate(null, true);
    }
    public static string FindByTypeObject() {
        return Name(Object.FindObjectOfType(typeof(B2))) + "|" + Names(Object.FindObjectsOfTypeAll(typeof(B1))) + "|" +
               Names(Resources.FindObjectsOfTypeAll(typeof(B2))) + "|" + Name(Object.FindObjectOfType<Transform>()) + "|" +
               Failure(() => Object.FindObjectOfType(typeof(System.Uri)));
    }
    public static string FindSceneObjects() {
        List<string> names = new List<string>();
        foreach (SceneObject o in Resources.FindObjectsOfTypeAll<SceneObject>()) names.Add(o.name);
        return Object.FindObjectOfType<SceneObject>().name + "|" + string.Join(",", names.ToArray()) + "|" +
               Object.FindObjectsOfTypeAll(typeof(SceneObject)).Length;
    }
    public static string IndexOfHot(SceneObject go) {
        B2 hot = go.GetComponent<B2>();
        ArrayList list = new ArrayList { 1, "two", hot, 4, 5 };
        ArrayList keys = new ArrayList { new Key(1), new Key(2), new Key(1) };
        return list.IndexOf(hot) + "," + list.IndexOf(5, 2) + "," + list.LastIndexOf(1, 2) + "," +
               keys.IndexOf(new Key(2)) + "," + keys.LastIndexOf(new Key(1)) + "," + new ArrayList().LastIndexOf(hot);
    }
    // A wrapper of an adapter made before its hot object was bound stands for the same component as the hot
    // object: the runtime's list searches and the equality operators say so both ways.
    public static string IndexOfAdapter(SceneObject go) {
        HotBehaviourAdapter adapter = go.GetComponent<HotBehaviourAdapter>();
        B1 hot = go.GetComponent<B1>();
        ArrayList adapters = new ArrayList { 1, adapter, "x" };
        ArrayList hots = new ArrayList { hot, 2 };
        return ((object)adapter == (object)hot) + "," + adapters.IndexOf(hot) + "," + adapters.LastIndexOf(hot) + "," +
               hots.IndexOf(adapter) + "," + adapters.Contains(hot) + "," + (adapter == hot) + "," + hot.Equals(adapter) +
               "," + (adapter.GetHashCode() == hot.GetHashCode());
    }
    public static string Defined() {
        return Enum.IsDefined(typeof(Tint), "Green") + "," + Enum.IsDefined(typeof(Tint), "Blue");
    }
    // ---- Resource loads ---------------------------------------------------------------------------------------
    // Two loads of one template answer the same object; its fields keep what was set in between.
    public static string Load(string path) {
        B1 first = Resources.Load<B1>(path);
        if (first == null) return "null";
        first.hp = 9;
        B1 again = (B1)Resources.Load(path, typeof(B1));
        return Name(first) + ":" + ((object)first == (object)again) + ":" + again.hp;
    }
    // A loaded template's hot object is an asset: destroyed only with the allow-assets flag.
    public static string DestroyAsset(string path) {
        B1 asset = Resources.Load<B1>(path);
        Object.Destroy(asset);
        Object.Destroy(asset, 0f);
        Object.DestroyImmediate(asset);
        Object.DestroyImmediate(asset, false);
        string kept = (asset != null) + ":" + ((object)Resources.Load<B1>(path) == (object)asset);
        Object.DestroyImmediate(asset, true);
        return kept + "|" + (asset == null);
    }
    public static string LoadBase(string path) { return Name(Resources.Load<Base>(path)); }
    public static string LoadAll(string path) { return Names(Resources.LoadAll<B1>(path)); }
    public static string LoadAsync(string path) { return Name(Resources.LoadAsync<B1>(path)); }
    public static string NativeLoad(string path) { return Name(Resources.Load<TextAsset>(path)); }
    public static string HotLoad(string path) {
        B1 first = HotResources.Load<B1>(path);
        return Name(first) + ":" + ((object)first == (object)HotResources.Load<B1>(path)) + ":" +
               HotResources.LoadAll<B1>(path.Substring(0, path.LastIndexOf('/'))).Length;
    }
    static string arrived = "";
    public static void LoadLater(string path) { HotResources.LoadAsync<B1>(path, o => arrived += Name(o) + ";"); }
    public static string Arrived() { return arrived; }
    public static string MissingHotLoad(string path) { return Failure(() => HotResources.Load<B1>(path)); }

    public static string Json() {
        return Name(JsonUtility.FromJson<B1>("{}")) + "|" + Name(JsonUtility.FromJson("{}", typeof(Key))) + "|" +
               Name(JsonUtility.ToJson(new Key(1))) + "|" + Name(JsonUtility.ToJson(new Key(1), true));
    }
}
