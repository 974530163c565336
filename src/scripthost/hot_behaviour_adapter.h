#pragma once
// HotBehaviourAdapter: the engine behaviour that stands for one behaviour class of the game assembly on a
// scene object or template. It stores the class's full name and the stored records of its fields, binds a hot
// object of that class to itself when it wakes (the hot object's native side is the adapter, so the link goes
// both ways), restores the field values into it, and forwards the engine's messages to the hot methods of the
// same names, each looked up once. Animation events name a hot method and its arguments in one text.

#include "engine/component.h"
#include "engine/value.h"
#include "scripthost/mono_types.h"
#include "scripthost/serialize_field_info.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace garrison {

class ScriptDomain;
class HotMethod;
class HotType;
class PointerEventData;
enum class FrameList : uint8_t;

class HotBehaviourAdapter : public Behaviour {
public:
    std::string dllBehaviourTypeName;                            // stored: the hot class's full name
    std::vector<std::shared_ptr<SerializeFieldInfo>> fieldDatas; // stored: replaced by the reconciled list
    std::shared_ptr<std::vector<RoutineHandle>> listCoroutine;   // routines hot code started here; made on first use
    bool IsInitValue = false;                                    // field values were written into the hot object
    std::vector<Handle<Behaviour>> iPointerEventList;            // the pointer forwarders added for this adapter

    HotBehaviourAdapter() = default;
    HotBehaviourAdapter(ScriptDomain* domain, const Value& hotObject);
    ~HotBehaviourAdapter() override;

    // The bound hot object, as a hot-object value; void when unbound. Setting it has no other effect.
    Value ILInstance() const { return instance_; }
    void SetILInstance(const Value& hotObject) { instance_ = hotObject; }
    ScriptDomain* AppDomain() const { return appdomain_; }
    void SetAppDomain(ScriptDomain* domain) { appdomain_ = domain; }

    // Engine steps.
    void Awake() override;
    void OnEnable() override;
    void Start() override;
    void OnDisable() override;
    void OnDestroy() override;
    void OnTriggerEnter2D(Collider2D& other) override;
    void OnTriggerStay2D(Collider2D& other) override;
    void OnTriggerExit2D(Collider2D& other) override;
    void OnTriggerEnter(Collider& other) override;
    void OnTriggerStay(Collider& other) override;
    void OnTriggerExit(Collider& other) override;
    // Messages by name (visibility, cameras, controller hits, animation events).
    bool ReceiveMessage(std::string_view method, const Value& argument) override;

    // The two restore operations: once per adapter.
    void ValueToHotInstance();
    void ValueToHotInstanceNoserialize();
    // The index of the hot field of that name, searched from the hot class up its bases; 0 when absent.
    int32_t GetFieldId(std::string_view fieldName) const;
    // The same, with absence told apart: what the restore uses, so that an unknown name is skipped.
    std::optional<int32_t> FindFieldId(std::string_view fieldName) const;

    // The binding part of the creation step alone (no hot creation method, no registration): for a stored
    // reference to this adapter that is read before the adapter woke. False when it cannot be bound.
    bool EnsureBound();

    void RegisterUpdateMethod();
    void RegisterIPointerHandler();
    // Kept for the game code that calls it: a bound adapter has nothing to reset.
    void ResetLoadHotInstance() {}

    // The pointer entries, the handlers of the forwarders.
    void OnPointerUp(PointerEventData& data);
    void OnPointerDown(PointerEventData& data);
    void OnPointerClick(PointerEventData& data);
    void OnBeginDrag(PointerEventData& data);
    void OnDrag(PointerEventData& data);
    void OnEndDrag(PointerEventData& data);
    void OnDrop(PointerEventData& data);

    // One per-frame call; UpdateMethodEvent's walks are the only callers.
    void CallFrameStep(FrameList list);

    // The arguments of an animation-event text: "int=3,string=\"abc\",bool=true".
    static std::vector<Value> ParseParamValue(std::string_view text);
    // "Fire(int=3)": calls the hot method Fire that takes that many arguments.
    void AnimationEvent(std::string_view text);

    std::string ToString() const;

private:
    struct CachedMethod {
        HotMethod* method = nullptr;
        bool lookedUp = false;
    };
    enum class Pointer : uint8_t { Up, Down, Click, BeginDrag, Drag, EndDrag, Drop, Count };

    void CreationStep();
    bool Bind();
    HotMethod* Lookup(CachedMethod& cache, std::string_view name, int parameterCount);
    // Calls `method` on the bound hot object; the arguments are boxed into its parameter types.
    MonoObject* CallHot(HotMethod& method, std::span<const Value> args);
    void Forward(CachedMethod& cache, std::string_view name, std::span<const Value> args);
    CachedMethod& MessageCache(std::string_view name);
    void CallPointer(Pointer which, PointerEventData& data);
    void SetForwardersEnabled(bool enabled);
    HotType* BoundType() const;

    Value instance_;
    ScriptDomain* appdomain_ = nullptr;
    bool isInitValue_ = false; // the binding part of the creation step is done
    bool awakeDone_ = false;   // the one-time part of the creation step ran
    CachedMethod awake_, enable_, disable_, destroy_, start_;
    CachedMethod frameSteps_[4];
    CachedMethod pointers_[static_cast<int>(Pointer::Count)];
    std::vector<std::pair<std::string, CachedMethod>> messages_; // the other forwarded messages, by name
};

} // namespace garrison
