// Every redirected component look-up and typed load, one form a case, for the tables of the native tests.
// Answers name each hit with its scene object ("B1@Host"), so that a wrong range or flag shows.
using System;
using System.Collections.Generic;

// Counts its creation and enable steps.
public class Counted : Behaviour {
    public static int awakes, enables;
    void Awake() { awakes++; }
    void OnEnable() { enables++; }
}

public static class LookupChecks {
    static string Name(object o) {
        if (o == null) return "null";
        Component c = o as Component;
        return c == null ? o.GetType().Name : o.GetType().Name + "@" + c.gameObject.name;
    }
    static string Names<T>(IEnumerable<T> items) {
        List<string> all = new List<string>();
        foreach (T item in items) all.Add(Name(item));
        return string.Join(",", all.ToArray());
    }
    static string Failure(Func<string> f) {
        try { return f(); } catch (Exception e) { return e.GetType().Name; }
    }

    // The scene-object forms, looking for Base (generic, by type object or by full name); a flag argument is true.
    public static string OnObject(string form, SceneObject go) {
        return Failure(() => {
            List<Base> bases = new List<Base> { null, null };
            List<Component> components = new List<Component> { null };
            switch (form) {
            case "GetComponent_Generic": return Name(go.GetComponent<Base>());
            case "GetComponent_Type": return Name(go.GetComponent(typeof(Base)));
            case "GetComponent_TypeName": return Name(go.GetComponent("Base"));
            case "GetComponents_Generic": return Names(go.GetComponents<Base>());
            case "GetComponents_Type": return Names(go.GetComponents(typeof(Base)));
            case "GetComponents_GenericAndResult": go.GetComponents<Base>(bases); return Names(bases);
            case "GetComponents_TypeAndResult": go.GetComponents(typeof(Base), components); return Names(components);
            case "GetComponentInChildren_Generic": return Name(go.GetComponentInChildren<Base>());
            case "GetComponentInChildren_GenericAndActive": return Name(go.GetComponentInChildren<Base>(true));
            case "GetComponentInChildren_Type": return Name(go.GetComponentInChildren(typeof(Base)));
            case "GetComponentInChildren_TypeAndActive": return Name(go.GetComponentInChildren(typeof(Base), true));
            case "GetComponentsInChildren_Generic": return Names(go.GetComponentsInChildren<Base>());
            case "GetComponentsInChildren_GenericAndActive": return Names(go.GetComponentsInChildren<Base>(true));
            case "GetComponentsInChildren_GResult": go.GetComponentsInChildren<Base>(bases); return Names(bases);
            case "GetComponentsInChildren_GAResult": go.GetComponentsInChildren<Base>(true, bases); return Names(bases);
            case "GetComponentsInChildren_Type": return Names(go.GetComponentsInChildren(typeof(Base)));
            case "GetComponentsInChildren_TypeAndActive": return Names(go.GetComponentsInChildren(typeof(Base), true));
            case "GetComponentInParent_Generic": return Name(go.GetComponentInParent<Base>());
            case "GetComponentInParent_Type": return Name(go.GetComponentInParent(typeof(Base)));
            case "GetComponentsInParent_Generic": return Names(go.GetComponentsInParent<Base>());
            case "GetComponentsInParent_GenericAndActive": return Names(go.GetComponentsInParent<Base>(true));
            case "GetComponentsInParent_GAResult": go.GetComponentsInParent<Base>(true, bases); return Names(bases);
            case "GetComponentsInParent_Type": return Names(go.GetComponentsInParent(typeof(Base)));
            case "GetComponentsInParent_TypeAndActive": return Names(go.GetComponentsInParent(typeof(Base), true));
            }
            return "no form " + form;
        });
    }

    // The component forms, on a hot behaviour or a native component.
    public static string OnComponent(string form, Component c) {
        return Failure(() => {
            List<Base> bases = new List<Base> { null, null };
            List<Component> components = new List<Component> { null };
            switch (form) {
            case "Component_GetComponent_Generic": return Name(c.GetComponent<Base>());
            case "Component_GetComponent_Type": return Name(c.GetComponent(typeof(Base)));
            case "Component_GetComponent_TypeName": return Name(c.GetComponent("Base"));
            case "Component_GetComponents_Generic": return Names(c.GetComponents<Base>());
            case "Component_GetComponents_Type": return Names(c.GetComponents(typeof(Base)));
            case "Component_GetComponents_GenericAndResult": c.GetComponents<Base>(bases); return Names(bases);
            case "Component_GetComponents_TypeAndResult": c.GetComponents(typeof(Base), components); return Names(components);
            case "Component_GetComponentInChildren_Generic": return Name(c.GetComponentInChildren<Base>());
            case "Component_GetComponentInChildren_GenericAndActive": return Name(c.GetComponentInChildren<Base>(true));
            case "Component_GetComponentInChildren_Type": return Name(c.GetComponentInChildren(typeof(Base)));
            case "Component_GetComponentInChildren_TypeAndActive": return Name(c.GetComponentInChildren(typeof(Base), true));
            case "Component_GetComponentsInChildren_Generic": return Names(c.GetComponentsInChildren<Base>());
            case "Component_GetComponentsInChildren_GenericAndActive": return Names(c.GetComponentsInChildren<Base>(true));
            case "Component_GetComponentsInChildren_GResult": c.GetComponentsInChildren<Base>(bases); return Names(bases);
            case "Component_GetComponentsInChildren_GAResult": c.GetComponentsInChildren<Base>(true, bases); return Names(bases);
            case "Component_GetComponentsInChildren_Type": return Names(c.GetComponentsInChildren(typeof(Base)));
            case "Component_GetComponentsInChildren_TypeAndActive": return Names(c.GetComponentsInChildren(typeof(Base), true));
            case "Component_GetComponentInParent_Generic": return Name(c.GetComponentInParent<Base>());
            case "Component_GetComponentInParent_Type": return Name(c.GetComponentInParent(typeof(Base)));
            case "Component_GetComponentsInParent_Generic": return Names(c.GetComponentsInParent<Base>());
            case "Component_GetComponentsInParent_GenericAndActive": return Names(c.GetComponentsInParent<Base>(true));
            case "Component_GetComponentsInParent_GAResult": c.GetComponentsInParent<Base>(true, bases); return Names(bases);
            case "Component_GetComponentsInParent_Type": return Names(c.GetComponentsInParent(typeof(Base)));
            case "Component_GetComponentsInParent_TypeAndActive": return Names(c.GetComponentsInParent(typeof(Base), true));
            }
            return "no form " + form;
        });
    }

    // A singular look-up binds the first match only; a plural one or a list form binds every match.
    public static string FirstOfTwo(SceneObject go) { return Name(go.GetComponentInChildren<B1>(true)); }
    public static string AllOfTwo(SceneObject go) { return Names(go.GetComponentsInChildren<B1>(true)); }
    public static string ListOfTwo(SceneObject go) {
        List<B1> found = new List<B1>();
        go.GetComponentsInParent<B1>(true, found);
        return Names(found);
    }

    // A native type asked for by the generic forms: the engine's answer, arrays and lists of its type.
    public static string NativeForms(SceneObject go) {
        List<Transform> list = new List<Transform>();
        go.GetComponentsInParent<Transform>(true, list);
        return Name(go.GetComponentInChildren<Transform>()) + "|" + go.GetComponentsInChildren<Transform>(true).Length +
               "|" + Names(list) + "|" + go.GetComponents(typeof(Transform)).Length;
    }
    // The engine's adapter class asked for as a native type: the behaviour as C# knows it, never a wrong cast.
    public static string AdapterAsked(SceneObject go) {
        return Failure(() => Name(go.GetComponent<HotBehaviourAdapter>())) + "|" +
               Failure(() => Names(go.GetComponents<HotBehaviourAdapter>()));
    }

    // Misuse: a missing type, a destroyed hot receiver.
    public static string MissingType(SceneObject go) {
        return Failure(() => Name(go.GetComponent((Type)null))) + "|" +
               Failure(() => Names(go.GetComponentsInChildren((Type)null, true)));
    }
    public static string DestroyedReceiver(SceneObject go) {
        Base b = go.GetComponent<B2>();
        Object.DestroyImmediate(b);
        return Failure(() => Name(b.GetComponent(typeof(Base)))) + "|" + Failure(() => Name(b.GetComponentInParent<Base>()));
    }
    // Adding by type object: a hot class answers its woken object, a native type the engine's component.
    public static string AddByType(SceneObject go) {
        Base.awakes = 0;
        Base added = (Base)go.AddComponent(typeof(B1));
        Component native = go.AddComponent(typeof(BoxCollider));
        return Name(added) + ":" + Base.awakes + ":" + added.hp + "|" + Name(native) + "|" +
               Name(go.AddComponent<BoxCollider>()) + "|" + Failure(() => Name(go.AddComponent(typeof(NotABehaviour))));
    }

    public static string AddCounted(SceneObject go) {
        Counted.awakes = Counted.enables = 0;
        go.AddComponent<Counted>();
        return Counts();
    }
    public static string Counts() { return Counted.awakes + ":" + Counted.enables; }

    // ---- Typed loads --------------------------------------------------------------------------------------------
    static string answered = "";
    static void Answer(global::Object o) { answered += Name(o) + ";"; }
    public static string Answered() { string a = answered; answered = ""; return a; }

    // Every load form with a native type, a file and its folder: the engine's or HotResources' answer.
    public static string NativeLoads(string file, string folder) {
        HotResources.LoadAsync<TextAsset>(file, Answer);
        HotResources.LoadAsync(file, typeof(TextAsset), Answer);
        return Name(Resources.Load<TextAsset>(file)) + "," + Name(Resources.Load(file, typeof(TextAsset))) + "," +
               Resources.LoadAll<TextAsset>(folder).Length + "," + Resources.LoadAll(folder, typeof(TextAsset)).Length + "," +
               (Resources.LoadAsync<TextAsset>(file) != null) + "," + (Resources.LoadAsync(file, typeof(TextAsset)) != null) +
               "|" + Name(HotResources.Load<TextAsset>(file)) + "," + Name(HotResources.Load(file, typeof(TextAsset))) + "," +
               HotResources.LoadAll<TextAsset>(folder).Length + "," + HotResources.LoadAll(folder, typeof(TextAsset)).Length;
    }
    // The type-object forms with a hot class.
    public static string HotLoadsByType(string file, string folder) {
        HotResources.LoadAsync(file, typeof(B1), Answer);
        return Name(Resources.Load(file, typeof(B1))) + "," + Names(Resources.LoadAll(folder, typeof(B1))) + "," +
               Name(Resources.LoadAsync(file, typeof(B1))) + "|" + Name(HotResources.Load(file, typeof(B1))) + "," +
               Names(HotResources.LoadAll(folder, typeof(B1)));
    }
    // Two never-woken adapters of B1 on one template. The engine's load binds both and answers the second, so the
    // next load answers the first; HotResources binds and answers the first only. No constructor runs (hp 0).
    public static string PairBinding(string path, string hotUpdatePath) {
        B1 last = Resources.Load<B1>(path);
        B1 first = Resources.Load<B1>(path);
        B1 hot = HotResources.Load<B1>(path);
        string folder = path.Substring(0, path.LastIndexOf('/'));
        B1[] hotAll = HotResources.LoadAll<B1>(folder);
        return ((object)last != (object)first) + "," + ((object)first == (object)Resources.Load<B1>(path)) + "," +
               last.hp + "," + first.hp + "|" + ((object)hot == (object)HotResources.Load<B1>(path)) + "," +
               hotAll.Length + "," + ((object)hotAll[0] == (object)hot) + "," +
               ((object)Resources.Load<B1>(hotUpdatePath) == (object)hot);
    }
    static B1 kept;
    public static string Keep(string path) { kept = Resources.Load<B1>(path); return Name(kept); }
    public static string Kept() { return (kept == null) + "," + ((object)kept == (object)Resources.Load<B1>("Units/Solo")); }
    public static string LoadOther(string path) { return Name(Resources.Load<B1>(path)); }
    public static string LoadMisuse(string path) {
        return Failure(() => Name(Resources.Load(path, (Type)null))) + "," +
               Failure(() => Name(Resources.Load(path, typeof(System.Uri)))) + "," +
               Failure(() => { HotResources.LoadAsync<B1>(path, null); return "ok"; }) + "," +
               Failure(() => Name(Resources.Load<B1>(path)));
    }
}
