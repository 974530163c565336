#pragma once
// The bodies of the redirected contract methods, one function per body, all of the RedirectBody form. The
// start-up (ScriptHostLaunch::SetupCLRRedirection) registers them through the rows of redirection_tables.h;
// nothing else calls them. A body reads the receiver and the arguments of the call from the RedirectCall and
// returns its result as a managed object (null for none); misuse by the game is raised as a ManagedFailure.
//
// `bound` is the ScriptHostLaunch that registered the row for the behaviour rows (delayed calls and routines),
// and null for every other row.
//
// Where a row takes a type argument it is a System.Type: the engine's own overloads that name the type by its
// full name keep their reflected member (redirection_tables.h, SelectionRule::typeAt).
//
// Rows (see redirection_tables.h) → bodies:
//   behaviour, delayed calls and routines (rows 1-12)        routine_redirections.cpp
//   scene object and component searches and adds (13-62)     component_redirections.cpp
//   engine and hot resource loading (73-78, 83-88)           resource_redirections.cpp
//   object search and destroy, JSON utility, transform helper, serializer (63-72, 79-82, 89-97)
//                                                            object_redirections.cpp

#include "scripthost/call_registry.h"

namespace garrison {
class Object;
}

namespace garrison::redirect {

#define GARRISON_REDIRECT_BODY(name) MonoObject* name(const RedirectCall& call, void* bound)

// --- Behaviour: delayed calls and routines (bound to the ScriptHostLaunch) -----------------------------------
GARRISON_REDIRECT_BODY(Invoke);                // row 1  (method name, delay)
GARRISON_REDIRECT_BODY(InvokeRepeating);       // row 2  (method name, delay, repeat interval)
GARRISON_REDIRECT_BODY(IsInvokingName);        // row 3  (method name) → bool
GARRISON_REDIRECT_BODY(IsInvoking);            // row 4  () → bool
GARRISON_REDIRECT_BODY(CancelInvokeName);      // row 5  (method name)
GARRISON_REDIRECT_BODY(CancelInvoke);          // row 6  ()
GARRISON_REDIRECT_BODY(StartRoutineMethod_1);  // row 7  (method name) → routine handle
GARRISON_REDIRECT_BODY(StartRoutineMethod_2);  // row 8  (method name, value) → routine handle
GARRISON_REDIRECT_BODY(StartRoutineMethod_3);  // row 9  (enumerator) → routine handle
GARRISON_REDIRECT_BODY(StopRoutineMethod_1);   // row 10 (enumerator)
GARRISON_REDIRECT_BODY(StopRoutineMethod_2);   // row 11 (routine handle)
GARRISON_REDIRECT_BODY(StopAllRoutinesMethod); // row 12 ()
// Stopping a routine by method name is not redirected; this body exists but no row registers it.
GARRISON_REDIRECT_BODY(StopRoutineMethod_3);

// --- Scene object (rows 13-38) ---------------------------------------------------------------------------------
GARRISON_REDIRECT_BODY(AddComponent_Generic);                     // 13
GARRISON_REDIRECT_BODY(AddComponent_Type);                        // 14
GARRISON_REDIRECT_BODY(GetComponent_Generic);                     // 15
GARRISON_REDIRECT_BODY(GetComponent_Type);                        // 16
GARRISON_REDIRECT_BODY(GetComponent_TypeName);                    // 17
GARRISON_REDIRECT_BODY(GetComponents_GenericAndResult);           // 18
GARRISON_REDIRECT_BODY(GetComponents_Generic);                    // 19
GARRISON_REDIRECT_BODY(GetComponents_TypeAndResult);              // 20
GARRISON_REDIRECT_BODY(GetComponents_Type);                       // 21
GARRISON_REDIRECT_BODY(GetComponentInChildren_GenericAndActive);  // 22
GARRISON_REDIRECT_BODY(GetComponentInChildren_Generic);           // 23
GARRISON_REDIRECT_BODY(GetComponentInChildren_TypeAndActive);     // 24
GARRISON_REDIRECT_BODY(GetComponentInChildren_Type);              // 25
GARRISON_REDIRECT_BODY(GetComponentInParent_Generic);             // 26
GARRISON_REDIRECT_BODY(GetComponentInParent_Type);                // 27
GARRISON_REDIRECT_BODY(GetComponentsInChildren_GenericAndActive); // 28
GARRISON_REDIRECT_BODY(GetComponentsInChildren_GAResult);         // 29
GARRISON_REDIRECT_BODY(GetComponentsInChildren_GResult);          // 30
GARRISON_REDIRECT_BODY(GetComponentsInChildren_Generic);          // 31
GARRISON_REDIRECT_BODY(GetComponentsInChildren_TypeAndActive);    // 32
GARRISON_REDIRECT_BODY(GetComponentsInChildren_Type);             // 33
GARRISON_REDIRECT_BODY(GetComponentsInParent_GenericAndActive);   // 34
GARRISON_REDIRECT_BODY(GetComponentsInParent_GAResult);           // 35
GARRISON_REDIRECT_BODY(GetComponentsInParent_Generic);            // 36
GARRISON_REDIRECT_BODY(GetComponentsInParent_TypeAndActive);      // 37
GARRISON_REDIRECT_BODY(GetComponentsInParent_Type);               // 38

// --- Component (rows 39-62) ------------------------------------------------------------------------------------
GARRISON_REDIRECT_BODY(Component_GetComponent_Generic);                     // 39
GARRISON_REDIRECT_BODY(Component_GetComponent_Type);                        // 40
GARRISON_REDIRECT_BODY(Component_GetComponent_TypeName);                    // 41
GARRISON_REDIRECT_BODY(Component_GetComponents_GenericAndResult);           // 42
GARRISON_REDIRECT_BODY(Component_GetComponents_Generic);                    // 43
GARRISON_REDIRECT_BODY(Component_GetComponents_TypeAndResult);              // 44
GARRISON_REDIRECT_BODY(Component_GetComponents_Type);                       // 45
GARRISON_REDIRECT_BODY(Component_GetComponentInChildren_GenericAndActive);  // 46
GARRISON_REDIRECT_BODY(Component_GetComponentInChildren_Generic);           // 47
GARRISON_REDIRECT_BODY(Component_GetComponentInChildren_TypeAndActive);     // 48
GARRISON_REDIRECT_BODY(Component_GetComponentInChildren_Type);              // 49
GARRISON_REDIRECT_BODY(Component_GetComponentInParent_Generic);             // 50
GARRISON_REDIRECT_BODY(Component_GetComponentInParent_Type);                // 51
GARRISON_REDIRECT_BODY(Component_GetComponentsInChildren_GenericAndActive); // 52
GARRISON_REDIRECT_BODY(Component_GetComponentsInChildren_GAResult);         // 53
GARRISON_REDIRECT_BODY(Component_GetComponentsInChildren_GResult);          // 54
GARRISON_REDIRECT_BODY(Component_GetComponentsInChildren_Generic);          // 55
GARRISON_REDIRECT_BODY(Component_GetComponentsInChildren_TypeAndActive);    // 56
GARRISON_REDIRECT_BODY(Component_GetComponentsInChildren_Type);             // 57
GARRISON_REDIRECT_BODY(Component_GetComponentsInParent_GenericAndActive);   // 58
GARRISON_REDIRECT_BODY(Component_GetComponentsInParent_GAResult);           // 59
GARRISON_REDIRECT_BODY(Component_GetComponentsInParent_Generic);            // 60
GARRISON_REDIRECT_BODY(Component_GetComponentsInParent_TypeAndActive);      // 61
GARRISON_REDIRECT_BODY(Component_GetComponentsInParent_Type);               // 62

// --- Engine-object base (rows 63-70) ---------------------------------------------------------------------------
GARRISON_REDIRECT_BODY(FindObjectOfType_Generic);  // 63
GARRISON_REDIRECT_BODY(FindObjectOfType_Type);     // 64
GARRISON_REDIRECT_BODY(FindObjectsOfTypeAll_Type); // 65 and 72
GARRISON_REDIRECT_BODY(Destroy_2);                 // 66 (object, delay)
GARRISON_REDIRECT_BODY(Destroy_1);                 // 67 (object)
GARRISON_REDIRECT_BODY(DestroyImmediate_2);        // 68 (object, allow destroying assets)
GARRISON_REDIRECT_BODY(DestroyImmediate_1);        // 69 (object)
GARRISON_REDIRECT_BODY(DontDestroyOnLoad);         // 70

// --- Resource loader (rows 71-78) ------------------------------------------------------------------------------
GARRISON_REDIRECT_BODY(FindObjectsOfTypeAll_Generic); // 71
GARRISON_REDIRECT_BODY(Resources_LoadGeneric);        // 73 (path)
GARRISON_REDIRECT_BODY(Resources_LoadType);           // 74 (path, type)
GARRISON_REDIRECT_BODY(Resources_LoadAllGeneric);     // 75 (path)
GARRISON_REDIRECT_BODY(Resources_LoadAllType);        // 76 (path, type)
GARRISON_REDIRECT_BODY(Resources_LoadAsyncGeneric);   // 77 (path)
GARRISON_REDIRECT_BODY(Resources_LoadAsyncType);      // 78 (path, type)

// --- JSON utility (rows 79-82) ---------------------------------------------------------------------------------
GARRISON_REDIRECT_BODY(EngineJson_FromJson); // 79 (generic) and 80 (text, type)
GARRISON_REDIRECT_BODY(EngineJson_ToJson);   // 81 (object, pretty print) and 82 (object)

// --- HotResources (rows 83-88) ---------------------------------------------------------------------------------
GARRISON_REDIRECT_BODY(HotResources_LoadGeneric);      // 83 (path)
GARRISON_REDIRECT_BODY(HotResources_LoadType);         // 84 (path, type)
GARRISON_REDIRECT_BODY(HotResources_LoadAllGeneric);   // 85 (path)
GARRISON_REDIRECT_BODY(HotResources_LoadAllType);      // 86 (path, type)
GARRISON_REDIRECT_BODY(HotResources_LoadAsyncGeneric); // 87 (path, finish callback)
GARRISON_REDIRECT_BODY(HotResources_LoadAsyncType);    // 88 (path, type, finish callback)

// --- TransformHelper (rows 89-92) ------------------------------------------------------------------------------
GARRISON_REDIRECT_BODY(TransformHelperFindChild_1);  // 89 (scene object, child name)
GARRISON_REDIRECT_BODY(TransformHelperFindChild_2);  // 90 (transform, child name)
GARRISON_REDIRECT_BODY(TransformHelperFindParent_2); // 91 (transform, name)
GARRISON_REDIRECT_BODY(TransformHelperFindParent_1); // 92 (transform)

// --- Message serializer (rows 93-97) ---------------------------------------------------------------------------
GARRISON_REDIRECT_BODY(Serialize);           // 93 (stream, object)
GARRISON_REDIRECT_BODY(Serialize_Type);      // 94 (stream, type, object)
GARRISON_REDIRECT_BODY(Serialize_Generic);   // 95 (stream, value)
GARRISON_REDIRECT_BODY(Deserialize_Generic); // 96 (stream)
GARRISON_REDIRECT_BODY(Deserialize_Type2);   // 97 (type, stream)

// Rows 98-104 (the untyped list's index searches and the enumeration test) are methods of the runtime's own
// library, which runs its own code for them and cannot have them replaced: the start-up records them as served
// by the runtime, and they have no body here.

#undef GARRISON_REDIRECT_BODY

// Whether an engine object belongs to the stand-in of a loaded template asset, from which the resource loads
// answer hot objects (resource_redirections.cpp); the destroy bodies spare it unless assets may be destroyed.
bool IsTemplateAsset(Object* object);

} // namespace garrison::redirect
