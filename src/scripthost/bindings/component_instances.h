#pragma once
// Component look-up and adding for classes of the game assembly.
//
// The engine knows a hot behaviour only as its HotBehaviourAdapter. A look-up by a native type is the engine's
// own; a look-up by a hot class walks the adapters of the search range in the engine's order and answers with
// their hot objects. A bound adapter matches when its hot object's class is the asked class or derives from
// it; an unbound one (its creation step has not run, for instance on an object that was never active) matches
// by its stored class name, and is bound on the way (NewHotInstance). A singular look-up binds at most the
// first match, a plural one every match. Interfaces never match: only base classes count.
//
// Results are Values: a component's handle, or a hot object's value (the adapter's ILInstance), so that a
// list of matches keeps its objects while more are bound. Nothing is cached between calls. Main thread only.

#include "engine/value.h"
#include "scripthost/mono_types.h"

#include <vector>

namespace garrison {

class HotBehaviourAdapter;
class HotType;
class SceneObject;
class ScriptDomain;

namespace redirect {

// `candidate` is `base` or has it among its base classes (identity, not name); false when either is null.
bool IsSubclassOf(const HotType* base, const HotType* candidate);

// Binds an unbound adapter to a new object of `hotClass` (fields at their defaults, no constructor), links
// both ways and restores the stored field records. Runs neither the creation nor the enable step.
MonoObject* NewHotInstance(ScriptDomain& domain, HotBehaviourAdapter& adapter, HotType& hotClass);

// A null or destroyed scene object gives none, for native and hot types alike.
Value GetComponentInstance(SceneObject* sceneObject, HotType* type, ScriptDomain& domain);
std::vector<Value> GetComponentsInstance(SceneObject& sceneObject, HotType* type, ScriptDomain& domain);
// Inactive objects' adapters are visited only with `includeInactive`.
Value GetComponentInChildrenInstance(SceneObject& sceneObject, HotType* type, ScriptDomain& domain,
                                     bool includeInactive);
std::vector<Value> GetComponentsInChildrenInstance(SceneObject& sceneObject, HotType* type, ScriptDomain& domain,
                                                   bool includeInactive);
// Active objects only.
Value GetComponentInParentInstance(SceneObject& sceneObject, HotType* type, ScriptDomain& domain);
std::vector<Value> GetComponentsInParentInstance(SceneObject& sceneObject, HotType* type, ScriptDomain& domain,
                                                 bool includeInactive);

// A native type: the engine's new component. A hot behaviour class: a new adapter bound to a new object of the
// class, whose creation and enable steps have run; answers the hot object. No type, or a hot class that is no
// behaviour: a NullReference failure.
Value AddComponentInstance(ScriptDomain& domain, SceneObject& sceneObject, HotType* type);

// The adapter test for one adapter: the hot object's value when it matches `type` (binding it when unbound),
// void otherwise.
Value MatchAdapter(ScriptDomain& domain, HotBehaviourAdapter& adapter, HotType* type);

} // namespace redirect
} // namespace garrison
