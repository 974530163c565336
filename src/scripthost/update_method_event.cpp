/*
 * Steps the adapters of hot behaviours by walking one list per per-frame message. The engine's
 * overrides start three of the walks; a draw-phase hook, installed once by the first Instance()
 * call, starts the fourth. The lists belong to the dispatcher object, so a replacement dispatcher
 * starts with empty ones.
 */
#include "scripthost/update_method_event.h"

#include "engine/engine.h"
#include "engine/reflect.h"
#include "engine/scene_object.h"
#include "engine/world.h"
#include "scripthost/hot_behaviour_adapter.h"

namespace garrison {

Handle<UpdateMethodEvent> UpdateMethodEvent::m_Instance;

const char* FrameMethodName(FrameList list) {
    switch (list) {
    case FrameList::FixedUpdate:
        return "FixedUpdate";
    case FrameList::Update:
        return "Update";
    case FrameList::LateUpdate:
        return "LateUpdate";
    case FrameList::AfterRender:
        return "OnRenderObject";
    }
    return "";
}

UpdateMethodEvent& UpdateMethodEvent::Instance() {
    static bool hooked = [] {
        // The engine has no per-behaviour message after drawing: one walk a frame from the draw phase.
        Engine::AddHook(FramePhase::Draw, [] {
            // Tests m_Instance directly, because Instance() would create a dispatcher from the
            // draw phase when there is none.
            if (m_Instance) World::Get().Guard(m_Instance.Raw(), "OnRenderObject", [] { m_Instance->AfterRender(); });
        });
        return true;
    }();
    (void)hooked;
    if (!m_Instance) {
        Handle<SceneObject> holder = SceneObject::Create("UpdateMethodEvent");
        DontDestroyOnLoad(*holder);
        m_Instance = holder->AddComponent<UpdateMethodEvent>();
    }
    return *m_Instance;
}

UpdateMethodEvent::Adapters& UpdateMethodEvent::ListOf(FrameList list) {
    switch (list) {
    case FrameList::FixedUpdate:
        return PhysicsStepMethodLinked;
    case FrameList::Update:
        return FrameMethodLinked;
    case FrameList::LateUpdate:
        return LateFrameMethodLinked;
    case FrameList::AfterRender:
        return AfterRenderMethodLinked;
    }
    return FrameMethodLinked;
}

void UpdateMethodEvent::Append(FrameList list, HotBehaviourAdapter& adapter) {
    // Duplicates are not checked: an adapter appended twice to one list is stepped twice per walk.
    ListOf(list).push_back(Handle<HotBehaviourAdapter>(&adapter));
}

void UpdateMethodEvent::FixedUpdate() {
    Walk(FrameList::FixedUpdate);
}
void UpdateMethodEvent::Update() {
    Walk(FrameList::Update);
}
void UpdateMethodEvent::LateUpdate() {
    Walk(FrameList::LateUpdate);
}
void UpdateMethodEvent::AfterRender() {
    Walk(FrameList::AfterRender);
}

void UpdateMethodEvent::Walk(FrameList which) {
    Adapters& list = ListOf(which);
    Handle<UpdateMethodEvent> self(this);
    for (auto node = list.begin(); node != list.end();) {
        // Erasing a list node invalidates only that node's iterators. With nodes A, B, C and A
        // destroyed, next is B, A is erased and the walk continues at B.
        auto next = std::next(node);
        if (!*node) {
            list.erase(node);
        } else if ((*node)->isActiveAndEnabled()) {
            // A local copy, so the guarded call does not depend on the node, which goes away with
            // the dispatcher.
            Handle<HotBehaviourAdapter> adapter = *node;
            // One failing behaviour must not starve the ones after it: its error is reported with its own
            // object's path and the walk goes on.
            World::Get().Guard(adapter.Raw(), FrameMethodName(which), [&] { adapter->CallFrameStep(which); });
            // Both list and next belong to the dispatcher, so neither may be touched after its
            // destruction; self is a local handle and can still be tested.
            if (!self) return; // the dispatcher itself went away
        }
        node = next;
    }
}

GARRISON_REFLECT(UpdateMethodEvent) {
    r.Base<Behaviour>();
    r.StaticProperty(
        "Instance", [] { return Handle<UpdateMethodEvent>(&UpdateMethodEvent::Instance()); },
        [](Handle<UpdateMethodEvent> instance) { UpdateMethodEvent::SetInstance(instance); });
}

} // namespace garrison
