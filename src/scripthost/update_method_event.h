#pragma once
// UpdateMethodEvent: the one dispatcher of the per-frame calls of hot behaviours. It keeps a list of adapters
// per per-frame message, and an adapter is in a list only when its hot class has the method for it, so
// adapters without per-frame work cost nothing a frame. The dispatcher lives on a scene object of its own that
// survives scene loads; it is made on first use.
//
// A walk takes each node's successor before calling its adapter, so a hot method may destroy its own adapter;
// destroyed adapters leave the list at the next walk, disabled and inactive ones are skipped but keep their
// place. An adapter appended during a walk is reached in that walk unless it was appended while the last node
// was being handled. An error of a hot method is reported with its adapter's object, and the walk goes on.

#include "engine/component.h"

#include <cstdint>
#include <list>

namespace garrison {

class HotBehaviourAdapter;

// The per-frame messages, in the engine's order within a frame: physics steps, the each-frame step, the
// after-updates step, then the one after the scene has been drawn. The engine has no immediate-mode interface
// pass, so a hot OnGUI method is never called and has no list.
enum class FrameList : uint8_t { FixedUpdate, Update, LateUpdate, AfterRender };
inline constexpr int kFrameListCount = 4;
// The hot method each list calls, with no parameters.
const char* FrameMethodName(FrameList list);

class UpdateMethodEvent : public Behaviour {
public:
    using Adapters = std::list<Handle<HotBehaviourAdapter>>;

    Adapters FrameMethodLinked;
    Adapters LateFrameMethodLinked;
    Adapters PhysicsStepMethodLinked;
    Adapters AfterRenderMethodLinked;

    // The single dispatcher: made with its persistent scene object "UpdateMethodEvent" when there is none.
    static UpdateMethodEvent& Instance();
    static void SetInstance(const Handle<UpdateMethodEvent>& instance) { m_Instance = instance; }

    Adapters& ListOf(FrameList list);
    void Append(FrameList list, HotBehaviourAdapter& adapter);

    void FixedUpdate() override;
    void Update() override;
    void LateUpdate() override;
    // Once a frame after drawing (the engine's draw phase).
    void AfterRender();

private:
    void Walk(FrameList list);

    static Handle<UpdateMethodEvent> m_Instance;
};

} // namespace garrison
