// Game-style code that reaches each kind of contract member: it must compile against the built contract.
using System;
using System.Collections;
using System.Collections.Generic;
using Garrison;

public class EveryKind : Behaviour {
    public int hp = 10;                                      // a hot class's own stored field

    void Start() {
        // Engine objects: properties, methods, statics, overloads.
        Transform t = transform;
        Vector3 p = t.position;                              // a value type by Ref
        t.position = p + Vector3.up * 2f;                    // value-type operators in C#
        t.SetParent(null);
        t.SetParent(t.parent, false);                        // an overload
        int children = t.childCount;                         // a Word result
        SceneObject found = SceneObject.Find("Canvas");      // a static
        if (found == null) return;                           // destroyed or absent compare equal to null
        Component c = found.AddComponent("Image");
        bool tagged = found.CompareTag("Player");

        // Records: constructors, statics, fields.
        TransformHelper helper = new TransformHelper();
        Material material = new Material("Sprites/Default");
        float dt = Time.deltaTime;                           // a static float property
        Debug.Log("frame " + dt + " " + children + " " + tagged + " " + c + " " + helper + " " + material);

        // Enumerations.
        CameraClearFlags flags = CameraClearFlags.SolidColor;
        Debug.Log(flags);

        // Live lists and maps.
        LiveList<SceneObject> players = SceneObject.FindGameObjectsWithTag("Player");
        players.Add(found);
        foreach (SceneObject o in players) Debug.Log(o.tag);
        players.Sort((a, b) => a.layer.CompareTo(b.layer));
        SceneObject first = players.Find(o => o.activeSelf);
        List<SceneObject> copy = players.FindAll(o => o != first);
        AnimatorController controller = new AnimatorController();
        LiveMap<string, bool> parameters = controller.parameters;
        bool running;
        if (parameters.TryGetValue("run", out running)) parameters["run"] = !running;
        foreach (KeyValuePair<string, bool> entry in parameters) Debug.Log(entry.Key);
        controller.parameters = new Dictionary<string, bool> { { "idle", true } }; // a managed map is copied in
        Debug.Log(copy.Count);

        // A generic family: one C# class for every instantiation native code registers.
        BetterList<Transform> chain = new BetterList<Transform>();
        chain.Add(t);
        chain[0] = chain[0].parent;
        foreach (Transform link in chain) Debug.Log(link);
        BetterList<Vector3> path = new BetterList<Vector3>();
        path.Add(p);
        Vector3 last = path.Pop();
        Debug.Log(last + " " + chain.size);

        // Callbacks both ways: a C# delegate handed to native code.
        AssetBundleManager.Instance.Load("ui", bundle => Debug.Log(bundle));

        // By-reference parameters.
        VertexHelper mesh = null;
        BaseMeshEffect effect = GetComponent("Shadow") as BaseMeshEffect;
        if (effect != null) effect.ModifyMesh(ref mesh);

        // Colours and rectangles.
        Color tint = Color.Lerp(Color.white, Color.red, 0.5f);
        Color32 packed = tint;
        Rect r = new Rect(0, 0, 10, 10);
        Debug.Log(r.Contains(new Vector2(5, 5)) + " " + packed);
    }

    // Iterator routines and their yield values.
    IEnumerator Walk() {
        yield return null;
        yield return new WaitSeconds(0.5f);
        yield return new WaitRealSeconds(0.1f);
        yield return new EndOfFrame();
        yield return new Patience();
    }

    class Patience : Waitable {
        public override bool keepWaiting { get { return false; } }
    }

    // A native callable handed to C# arrives as a delegate.
    static void Call(NativeAction<int> carrier, NativeFunc<int, int> square) {
        Action<int> action = carrier.ToDelegate();
        Func<int, int> f = square.ToDelegate();
        action(f(3));
    }
}
