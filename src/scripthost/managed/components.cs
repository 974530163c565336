// The generic and type-object forms of the engine's look-ups, loads and routine starts. Each is served by a
// native body that knows the game's classes: a look-up of a hot behaviour class answers its hot object, not its
// native adapter. Bodies read `typeof(T)` as their first argument.
using Garrison.Interop;

// Component look-ups in the object, its descendants or its ancestors; the list forms clear and refill the
// caller's list.
public partial class SceneObject {
    public T AddComponent<T>() {
        return (T)Native.Call_O_O(Slots.SceneObject_AddComponent_T, this, typeof(T));
    }
    public Component AddComponent(System.Type type) {
        return (Component)Native.Call_O_O(Slots.SceneObject_AddComponent_Type, this, type);
    }
    public T GetComponent<T>() {
        return (T)Native.Call_O_O(Slots.SceneObject_GetComponent_T, this, typeof(T));
    }
    public Component GetComponent(System.Type type) {
        return (Component)Native.Call_O_O(Slots.SceneObject_GetComponent_Type, this, type);
    }
    public void GetComponents<T>(System.Collections.Generic.List<T> results) {
        Native.Call_V_OO(Slots.SceneObject_GetComponents_T_List, this, typeof(T), results);
    }
    public T[] GetComponents<T>() {
        return (T[])Native.Call_O_O(Slots.SceneObject_GetComponents_T, this, typeof(T));
    }
    public void GetComponents(System.Type type, System.Collections.Generic.List<Component> results) {
        Native.Call_V_OO(Slots.SceneObject_GetComponents_Type_List, this, type, results);
    }
    public Component[] GetComponents(System.Type type) {
        return (Component[])Native.Call_O_O(Slots.SceneObject_GetComponents_Type, this, type);
    }
    public T GetComponentInChildren<T>(bool includeInactive) {
        return (T)Native.Call_O_OW(Slots.SceneObject_GetComponentInChildren_T_Bool, this, typeof(T), includeInactive ? 1L : 0L);
    }
    public T GetComponentInChildren<T>() {
        return (T)Native.Call_O_O(Slots.SceneObject_GetComponentInChildren_T, this, typeof(T));
    }
    public Component GetComponentInChildren(System.Type type, bool includeInactive) {
        return (Component)Native.Call_O_OW(Slots.SceneObject_GetComponentInChildren_Type_Bool, this, type, includeInactive ? 1L : 0L);
    }
    public Component GetComponentInChildren(System.Type type) {
        return (Component)Native.Call_O_O(Slots.SceneObject_GetComponentInChildren_Type, this, type);
    }
    public T GetComponentInParent<T>() {
        return (T)Native.Call_O_O(Slots.SceneObject_GetComponentInParent_T, this, typeof(T));
    }
    public Component GetComponentInParent(System.Type type) {
        return (Component)Native.Call_O_O(Slots.SceneObject_GetComponentInParent_Type, this, type);
    }
    public T[] GetComponentsInChildren<T>(bool includeInactive) {
        return (T[])Native.Call_O_OW(Slots.SceneObject_GetComponentsInChildren_T_Bool, this, typeof(T), includeInactive ? 1L : 0L);
    }
    public void GetComponentsInChildren<T>(bool includeInactive, System.Collections.Generic.List<T> results) {
        Native.CallBoxed(Slots.SceneObject_GetComponentsInChildren_T_Bool_List, this, new object[] { typeof(T), includeInactive, results });
    }
    public void GetComponentsInChildren<T>(System.Collections.Generic.List<T> results) {
        Native.Call_V_OO(Slots.SceneObject_GetComponentsInChildren_T_List, this, typeof(T), results);
    }
    public T[] GetComponentsInChildren<T>() {
        return (T[])Native.Call_O_O(Slots.SceneObject_GetComponentsInChildren_T, this, typeof(T));
    }
    public Component[] GetComponentsInChildren(System.Type type, bool includeInactive) {
        return (Component[])Native.Call_O_OW(Slots.SceneObject_GetComponentsInChildren_Type_Bool, this, type, includeInactive ? 1L : 0L);
    }
    public Component[] GetComponentsInChildren(System.Type type) {
        return (Component[])Native.Call_O_O(Slots.SceneObject_GetComponentsInChildren_Type, this, type);
    }
    public T[] GetComponentsInParent<T>(bool includeInactive) {
        return (T[])Native.Call_O_OW(Slots.SceneObject_GetComponentsInParent_T_Bool, this, typeof(T), includeInactive ? 1L : 0L);
    }
    public void GetComponentsInParent<T>(bool includeInactive, System.Collections.Generic.List<T> results) {
        Native.CallBoxed(Slots.SceneObject_GetComponentsInParent_T_Bool_List, this, new object[] { typeof(T), includeInactive, results });
    }
    public T[] GetComponentsInParent<T>() {
        return (T[])Native.Call_O_O(Slots.SceneObject_GetComponentsInParent_T, this, typeof(T));
    }
    public Component[] GetComponentsInParent(System.Type type, bool includeInactive) {
        return (Component[])Native.Call_O_OW(Slots.SceneObject_GetComponentsInParent_Type_Bool, this, type, includeInactive ? 1L : 0L);
    }
    public Component[] GetComponentsInParent(System.Type type) {
        return (Component[])Native.Call_O_O(Slots.SceneObject_GetComponentsInParent_Type, this, type);
    }
}

// The same look-ups on the component's scene object.
public partial class Component {
    public T GetComponent<T>() {
        return (T)Native.Call_O_O(Slots.Component_GetComponent_T, this, typeof(T));
    }
    public Component GetComponent(System.Type type) {
        return (Component)Native.Call_O_O(Slots.Component_GetComponent_Type, this, type);
    }
    public void GetComponents<T>(System.Collections.Generic.List<T> results) {
        Native.Call_V_OO(Slots.Component_GetComponents_T_List, this, typeof(T), results);
    }
    public T[] GetComponents<T>() {
        return (T[])Native.Call_O_O(Slots.Component_GetComponents_T, this, typeof(T));
    }
    public void GetComponents(System.Type type, System.Collections.Generic.List<Component> results) {
        Native.Call_V_OO(Slots.Component_GetComponents_Type_List, this, type, results);
    }
    public Component[] GetComponents(System.Type type) {
        return (Component[])Native.Call_O_O(Slots.Component_GetComponents_Type, this, type);
    }
    public T GetComponentInChildren<T>(bool includeInactive) {
        return (T)Native.Call_O_OW(Slots.Component_GetComponentInChildren_T_Bool, this, typeof(T), includeInactive ? 1L : 0L);
    }
    public T GetComponentInChildren<T>() {
        return (T)Native.Call_O_O(Slots.Component_GetComponentInChildren_T, this, typeof(T));
    }
    public Component GetComponentInChildren(System.Type type, bool includeInactive) {
        return (Component)Native.Call_O_OW(Slots.Component_GetComponentInChildren_Type_Bool, this, type, includeInactive ? 1L : 0L);
    }
    public Component GetComponentInChildren(System.Type type) {
        return (Component)Native.Call_O_O(Slots.Component_GetComponentInChildren_Type, this, type);
    }
    public T GetComponentInParent<T>() {
        return (T)Native.Call_O_O(Slots.Component_GetComponentInParent_T, this, typeof(T));
    }
    public Component GetComponentInParent(System.Type type) {
        return (Component)Native.Call_O_O(Slots.Component_GetComponentInParent_Type, this, type);
    }
    public T[] GetComponentsInChildren<T>(bool includeInactive) {
        return (T[])Native.Call_O_OW(Slots.Component_GetComponentsInChildren_T_Bool, this, typeof(T), includeInactive ? 1L : 0L);
    }
    public void GetComponentsInChildren<T>(bool includeInactive, System.Collections.Generic.List<T> results) {
        Native.CallBoxed(Slots.Component_GetComponentsInChildren_T_Bool_List, this, new object[] { typeof(T), includeInactive, results });
    }
    public void GetComponentsInChildren<T>(System.Collections.Generic.List<T> results) {
        Native.Call_V_OO(Slots.Component_GetComponentsInChildren_T_List, this, typeof(T), results);
    }
    public T[] GetComponentsInChildren<T>() {
        return (T[])Native.Call_O_O(Slots.Component_GetComponentsInChildren_T, this, typeof(T));
    }
    public Component[] GetComponentsInChildren(System.Type type, bool includeInactive) {
        return (Component[])Native.Call_O_OW(Slots.Component_GetComponentsInChildren_Type_Bool, this, type, includeInactive ? 1L : 0L);
    }
    public Component[] GetComponentsInChildren(System.Type type) {
        return (Component[])Native.Call_O_O(Slots.Component_GetComponentsInChildren_Type, this, type);
    }
    public T[] GetComponentsInParent<T>(bool includeInactive) {
        return (T[])Native.Call_O_OW(Slots.Component_GetComponentsInParent_T_Bool, this, typeof(T), includeInactive ? 1L : 0L);
    }
    public void GetComponentsInParent<T>(bool includeInactive, System.Collections.Generic.List<T> results) {
        Native.CallBoxed(Slots.Component_GetComponentsInParent_T_Bool_List, this, new object[] { typeof(T), includeInactive, results });
    }
    public T[] GetComponentsInParent<T>() {
        return (T[])Native.Call_O_O(Slots.Component_GetComponentsInParent_T, this, typeof(T));
    }
    public Component[] GetComponentsInParent(System.Type type, bool includeInactive) {
        return (Component[])Native.Call_O_OW(Slots.Component_GetComponentsInParent_Type_Bool, this, type, includeInactive ? 1L : 0L);
    }
    public Component[] GetComponentsInParent(System.Type type) {
        return (Component[])Native.Call_O_O(Slots.Component_GetComponentsInParent_Type, this, type);
    }
}

// Routines started on this behaviour; those of a hot behaviour run on its adapter until stopped by handle or
// all together.
public partial class Behaviour {
    public RoutineHandle StartCoroutine(string methodName) {
        return (RoutineHandle)Native.Call_O_O(Slots.Behaviour_StartCoroutine_Name, this, methodName);
    }
    public RoutineHandle StartCoroutine(string methodName, object value) {
        return (RoutineHandle)Native.Call_O_OO(Slots.Behaviour_StartCoroutine_Name_Value, this, methodName, value);
    }
    public RoutineHandle StartCoroutine(System.Collections.IEnumerator routine) {
        return (RoutineHandle)Native.Call_O_O(Slots.Behaviour_StartCoroutine_Enumerator, this, routine);
    }
    public void StopCoroutine(System.Collections.IEnumerator routine) {
        Native.Call_V_O(Slots.Behaviour_StopCoroutine_Enumerator, this, routine);
    }
    public void StopCoroutine(RoutineHandle routine) {
        Native.Call_V_O(Slots.Behaviour_StopCoroutine_Handle, this, routine);
    }
}

// Search by type, and destroy at once with the allow-assets flag.
public partial class Object {
    public static T FindObjectOfType<T>() {
        return (T)Native.Static_O_O(Slots.Object_FindObjectOfType_T, typeof(T));
    }
    public static global::Object FindObjectOfType(System.Type type) {
        return (global::Object)Native.Static_O_O(Slots.Object_FindObjectOfType_Type, type);
    }
    public static global::Object[] FindObjectsOfTypeAll(System.Type type) {
        return (global::Object[])Native.Static_O_O(Slots.Object_FindObjectsOfTypeAll_Type, type);
    }
    public static void DestroyImmediate(global::Object obj, bool allowDestroyingAssets) {
        Native.Static_V_OW(Slots.Object_DestroyImmediate_Object_Bool, obj, allowDestroyingAssets ? 1L : 0L);
    }
}

// Typed loads of the resource folder.
public partial class Resources {
    public static T[] FindObjectsOfTypeAll<T>() {
        return (T[])Native.Static_O_O(Slots.Resources_FindObjectsOfTypeAll_T, typeof(T));
    }
    public static global::Object[] FindObjectsOfTypeAll(System.Type type) {
        return (global::Object[])Native.Static_O_O(Slots.Resources_FindObjectsOfTypeAll_Type, type);
    }
    public static T Load<T>(string path) {
        return (T)Native.Static_O_OO(Slots.Resources_Load_T, typeof(T), path);
    }
    public static object Load(string path, System.Type type) {
        return (object)Native.Static_O_OO(Slots.Resources_Load_Type, path, type);
    }
    public static T[] LoadAll<T>(string path) {
        return (T[])Native.Static_O_OO(Slots.Resources_LoadAll_T, typeof(T), path);
    }
    public static object[] LoadAll(string path, System.Type type) {
        return (object[])Native.Static_O_OO(Slots.Resources_LoadAll_Type, path, type);
    }
    public static ResourceRequest LoadAsync<T>(string path) {
        return (ResourceRequest)Native.Static_O_OO(Slots.Resources_LoadAsync_T, typeof(T), path);
    }
    public static ResourceRequest LoadAsync(string path, System.Type type) {
        return (ResourceRequest)Native.Static_O_OO(Slots.Resources_LoadAsync_Type, path, type);
    }
}

// Refused: each logs an error and answers null; the JSON object mapper reads and writes the game's classes.
public partial class JsonUtility {
    public static T FromJson<T>(string json) {
        return (T)Native.Static_O_OO(Slots.JsonUtility_FromJson_T, typeof(T), json);
    }
    public static object FromJson(string json, System.Type type) {
        return (object)Native.Static_O_OO(Slots.JsonUtility_FromJson_Type, json, type);
    }
    public static string ToJson(object obj, bool prettyPrint) {
        return (string)Native.Static_O_OW(Slots.JsonUtility_ToJson_Pretty, obj, prettyPrint ? 1L : 0L);
    }
    public static string ToJson(object obj) {
        return (string)Native.Static_O_O(Slots.JsonUtility_ToJson, obj);
    }
}

// Typed loads through the hot-update files.
public partial class HotResources {
    public static T Load<T>(string path) {
        return (T)Native.Static_O_OO(Slots.HotResources_Load_T, typeof(T), path);
    }
    public static object Load(string path, System.Type type) {
        return (object)Native.Static_O_OO(Slots.HotResources_Load_Type, path, type);
    }
    public static T[] LoadAll<T>(string path) {
        return (T[])Native.Static_O_OO(Slots.HotResources_LoadAll_T, typeof(T), path);
    }
    public static object[] LoadAll(string path, System.Type type) {
        return (object[])Native.Static_O_OO(Slots.HotResources_LoadAll_Type, path, type);
    }
    public static void LoadAsync<T>(string path, System.Action<global::Object> finish) {
        Native.CallBoxed(Slots.HotResources_LoadAsync_T, null, new object[] { typeof(T), path, finish });
    }
    public static void LoadAsync(string path, System.Type type, System.Action<global::Object> finish) {
        Native.CallBoxed(Slots.HotResources_LoadAsync_Type, null, new object[] { path, type, finish });
    }
}

// Descendant and ancestor search answering a component or a hot behaviour.
public partial class TransformHelper {
    public static T FindChild<T>(SceneObject go, string childName) {
        return (T)Native.CallBoxed(Slots.TransformHelper_FindChild_T_SceneObject, null, new object[] { typeof(T), go, childName });
    }
    public static T FindChild<T>(Transform trans, string childName) {
        return (T)Native.CallBoxed(Slots.TransformHelper_FindChild_T_Transform, null, new object[] { typeof(T), trans, childName });
    }
    public static T FindParent<T>(Transform trans, string name) {
        return (T)Native.CallBoxed(Slots.TransformHelper_FindParent_T_Name, null, new object[] { typeof(T), trans, name });
    }
    public static T FindParent<T>(Transform trans) {
        return (T)Native.Static_O_OO(Slots.TransformHelper_FindParent_T, typeof(T), trans);
    }
}

// Protocol Buffers messages to and from streams.
public partial class MessageSerializer {
    public static void Serialize(System.IO.Stream destination, object instance) {
        Native.Static_V_OO(Slots.MessageSerializer_Serialize, destination, instance);
    }
    public static void Serialize(System.IO.Stream destination, System.Type type, object instance) {
        Native.CallBoxed(Slots.MessageSerializer_Serialize_Type, null, new object[] { destination, type, instance });
    }
    public static void Serialize<T>(System.IO.Stream destination, T instance) {
        Native.CallBoxed(Slots.MessageSerializer_Serialize_T, null, new object[] { typeof(T), destination, instance });
    }
    public static T Deserialize<T>(System.IO.Stream source) {
        return (T)Native.Static_O_OO(Slots.MessageSerializer_Deserialize_T, typeof(T), source);
    }
    public static object Deserialize(System.Type type, System.IO.Stream source) {
        return (object)Native.Static_O_OO(Slots.MessageSerializer_Deserialize_Type, type, source);
    }
}
