// The engine messages a hot behaviour receives through its adapter: each forwarded to the hot method of the
// engine's own name for it, looked up once per adapter.

#include "scripthost/hot_behaviour_adapter.h"

#include "engine/component.h"
#include "engine/physics/collider.h"
#include "engine/physics/collider2d.h"
#include "engine/reflect.h"
#include "engine/scene_object.h"
#include "scripthost/hot_type.h"
#include "scripthost/managed_error.h"
#include "scripthost/managed_ref.h"
#include "scripthost/managed_routine.h"
#include "scripthost/marshal.h"

namespace garrison {
namespace {

// Messages the engine sends by name (SceneObject::SendMessage), with the hot method's parameter count.
struct NamedMessage {
    std::string_view name;
    int parameters;
};
constexpr NamedMessage kNamedMessages[] = {
    {"OnBecameVisible", 0}, {"OnBecameInvisible", 0}, {"OnPreCull", 0},
    {"OnPreRender", 0},     {"OnPostRender", 0},      {"OnControllerColliderHit", 1},
};

// Where animation events arrive: the animator sends the event's function name with its text.
constexpr std::string_view kAnimationEventMessage = "AnimationEvent";

} // namespace

HotBehaviourAdapter::CachedMethod& HotBehaviourAdapter::MessageCache(std::string_view name) {
    for (auto& [known, cache] : messages_)
        if (known == name) return cache;
    return messages_.emplace_back(std::string(name), CachedMethod{}).second;
}

void HotBehaviourAdapter::OnEnable() {
    if (instance_.IsVoid()) return;
    if (!awakeDone_) {
        // Woken while disabled (the engine wakes a disabled behaviour of an active object): the hot creation
        // method and the registration wait for the first enable, or the behaviour would never run.
        CreationStep();
        if (!IsAlive()) return;
    }
    Forward(enable_, "OnEnable", {});
    SetForwardersEnabled(true);
}

void HotBehaviourAdapter::OnDisable() {
    if (instance_.IsVoid()) return;
    Forward(disable_, "OnDisable", {});
    SetForwardersEnabled(false);
}

void HotBehaviourAdapter::OnDestroy() {
    std::vector<Handle<Behaviour>> forwarders = std::move(iPointerEventList);
    iPointerEventList.clear();
    for (Handle<Behaviour>& forwarder : forwarders)
        if (forwarder) Destroy(forwarder.Raw());
    Forward(destroy_, "OnDestroy", {});
}

void HotBehaviourAdapter::SetForwardersEnabled(bool enabled) {
    std::vector<Handle<Behaviour>> forwarders = iPointerEventList;
    for (Handle<Behaviour>& forwarder : forwarders)
        if (forwarder) forwarder->SetEnabled(enabled);
}

void HotBehaviourAdapter::Start() {
    if (instance_.IsVoid()) return;
    HotMethod* method = Lookup(start_, "Start", 0);
    if (method == nullptr) return;
    MonoObject* result = CallHot(*method, {});
    if (result == nullptr) return;
    if (!ManagedRoutine::IsEnumerator(result))
        Fail(FailureKind::InvalidCast,
             "Start of " + dllBehaviourTypeName + " returned something that is no enumerator");
    StartRoutine(ManagedRoutine::Run(ManagedRef(result, ManagedRef::Strength::Strong)));
}

void HotBehaviourAdapter::OnTriggerEnter2D(Collider2D& other) {
    const Value args[] = {Value::OfObject(&other)};
    Forward(MessageCache("OnTriggerEnter2D"), "OnTriggerEnter2D", args);
}
void HotBehaviourAdapter::OnTriggerStay2D(Collider2D& other) {
    const Value args[] = {Value::OfObject(&other)};
    Forward(MessageCache("OnTriggerStay2D"), "OnTriggerStay2D", args);
}
void HotBehaviourAdapter::OnTriggerExit2D(Collider2D& other) {
    const Value args[] = {Value::OfObject(&other)};
    Forward(MessageCache("OnTriggerExit2D"), "OnTriggerExit2D", args);
}
void HotBehaviourAdapter::OnTriggerEnter(Collider& other) {
    const Value args[] = {Value::OfObject(&other)};
    Forward(MessageCache("OnTriggerEnter"), "OnTriggerEnter", args);
}
void HotBehaviourAdapter::OnTriggerStay(Collider& other) {
    const Value args[] = {Value::OfObject(&other)};
    Forward(MessageCache("OnTriggerStay"), "OnTriggerStay", args);
}
void HotBehaviourAdapter::OnTriggerExit(Collider& other) {
    const Value args[] = {Value::OfObject(&other)};
    Forward(MessageCache("OnTriggerExit"), "OnTriggerExit", args);
}

bool HotBehaviourAdapter::ReceiveMessage(std::string_view method, const Value& argument) {
    if (method == kAnimationEventMessage) {
        AnimationEvent(argument.IsVoid() || argument.IsNull() ? std::string_view() : argument.AsString());
        return true;
    }
    for (const NamedMessage& message : kNamedMessages) {
        if (message.name != method) continue;
        if (instance_.IsVoid()) return false;
        std::span<const Value> args(&argument, message.parameters == 1 ? 1 : 0);
        CachedMethod& cache = MessageCache(method);
        Forward(cache, method, args);
        return cache.method != nullptr;
    }
    return Behaviour::ReceiveMessage(method, argument);
}

} // namespace garrison
