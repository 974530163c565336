/*
 * Ties an engine behaviour to one object of a game assembly class and carries calls across to it.
 * The creation step binds the hot object, fills its fields, runs its Awake once, then registers
 * its per-frame methods and adds a forwarder component for each pointer method the class has.
 * Messages then go through cached look-ups to CallHot, which boxes the arguments; the per-frame
 * path skips the boxing. The shared state is instance_: while it is void there is nothing to call,
 * so the steps either try to bind or return.
 */
#include "scripthost/hot_behaviour_adapter.h"

#include "engine/log.h"
#include "engine/reflect.h"
#include "engine/scene_object.h"
#include "scripthost/deserialize_handler.h"
#include "scripthost/hot_type.h"
#include "scripthost/managed_error.h"
#include "scripthost/managed_routine.h"
#include "scripthost/marshal.h"
#include "scripthost/pointer_forwarders.h"
#include "scripthost/script_domain.h"
#include "scripthost/script_host_manager.h"
#include "scripthost/serialize_field_tool.h"
#include "scripthost/update_method_event.h"

#include <mono/metadata/object.h>

#include <fmt/format.h>

#include <stdexcept>
#include <vector>

namespace garrison {
namespace {

// The pointer events in registration order: hot method name and the forwarder that receives the event.
struct PointerRow {
    const char* method;
    Handle<Component> (*add)(SceneObject&);
};
// Gives the different forwarder types one common signature, so that a single table column can hold
// them.
template <class F>
Handle<Component> AddForwarder(SceneObject& object) {
    return Handle<Component>(object.AddComponent<F>().Raw());
}
// The rows stand in the order of the Pointer enum, whose value indexes both this table and
// pointers_. Row 3, OnBeginDrag, is Pointer::BeginDrag; a row moved on one side alone would send
// events to the wrong hot method.
constexpr PointerRow kPointerRows[] = {
    {"OnPointerUp", AddForwarder<PointerUpEvent>},
    {"OnPointerDown", AddForwarder<PointerDownEvent>},
    {"OnPointerClick", AddForwarder<PointerClickEvent>},
    {"OnBeginDrag", AddForwarder<BeginDragEvent>},
    {"OnDrag", AddForwarder<DragEvent>},
    {"OnEndDrag", AddForwarder<EndDragEvent>},
    {"OnDrop", AddForwarder<DropEvent>},
};

// A one-character text passed where a hot method takes a character: its UTF-16 unit.
Value CharAsUnit(const Value& v, const HotType& parameter) {
    if (v.GetKind() != Kind::String || v.IsNull() || parameter.FullName() != "System.Char") return v;
    MonoString* text = ManagedText(v.AsString());
    // The length counts UTF-16 units, so "A" passes as 65, while an empty text or a character that
    // needs a surrogate pair (length 2) throws.
    if (mono_string_length(text) != 1) throw std::invalid_argument("\"" + v.AsString() + "\" is not one character");
    return ToValue<uint16_t>(*mono_string_chars(text));
}

} // namespace

// With a hot object handed in, EnsureBound skips Bind and fills the fields from a freshly
// constructed object instead of from stored records.
HotBehaviourAdapter::HotBehaviourAdapter(ScriptDomain* domain, const Value& hotObject)
    : instance_(hotObject), appdomain_(domain) {}

HotBehaviourAdapter::~HotBehaviourAdapter() = default;

// The class comes from the live object and not from dllBehaviourTypeName, which is empty on an
// adapter made by HotComponenetHelper::AddComponent.
HotType* HotBehaviourAdapter::BoundType() const {
    MonoObject* object = HotObjectOf(instance_);
    return object ? &HotObject::TypeOf(object) : nullptr;
}

MonoObject* HotBehaviourAdapter::CallHot(HotMethod& method, std::span<const Value> args) {
    MonoObject* self = HotObjectOf(instance_);
    if (self == nullptr) return nullptr;
    ScriptDomain& domain = HotObject::TypeOf(self).Domain();
    // Arguments of their own for every call: a hot method may send another message before this one returns.
    std::span<HotType* const> parameters = method.ParameterTypes();
    // Too few arguments would make the loop below read past args, and extra ones would be dropped
    // silently, so a wrong count is refused before anything is converted.
    if (args.size() != parameters.size())
        throw std::invalid_argument(
            fmt::format("{} takes {} arguments, not {}", method.Name(), parameters.size(), args.size()));
    // The extra slot keeps data() pointing at real storage when the method takes no parameters.
    std::vector<void*> argv(parameters.size() + 1, nullptr);
    for (size_t i = 0; i < parameters.size(); ++i) {
        MonoObject* boxed = ToManaged(CharAsUnit(args[i], *parameters[i]), *parameters[i]);
        // The runtime expects a pointer to the raw data for a value type and the object reference
        // itself for a class type.
        argv[i] = boxed != nullptr && parameters[i]->IsValueType() ? mono_object_unbox(boxed) : boxed;
    }
    return domain.Invoke(method.Method(), method.IsStatic() ? nullptr : self, argv.data());
}

// A miss is cached too, as a null method with lookedUp set, so a class without the method is
// searched once. An unbound adapter leaves the cache untouched, and the search can still succeed
// after binding.
HotMethod* HotBehaviourAdapter::Lookup(CachedMethod& cache, std::string_view name, int parameterCount) {
    if (!cache.lookedUp) {
        HotType* type = BoundType();
        if (type == nullptr) return nullptr;
        cache.method = type->FindMethod(name, parameterCount);
        cache.lookedUp = true;
    }
    return cache.method;
}

// The number of arguments picks the overload, and a class without such a method is no error. The
// hot method's result is dropped, which is why Start uses CallHot itself.
void HotBehaviourAdapter::Forward(CachedMethod& cache, std::string_view name, std::span<const Value> args) {
    if (instance_.IsVoid()) return;
    if (HotMethod* method = Lookup(cache, name, static_cast<int>(args.size()))) CallHot(*method, args);
}

// ---- The creation step ----

void HotBehaviourAdapter::Awake() {
    CreationStep();
}

// Entered from Awake, from OnEnable while awakeDone_ is false, and from an animation event on an
// unbound adapter. Binding happens even when the adapter is disabled; the rest waits until it is
// active and enabled.
void HotBehaviourAdapter::CreationStep() {
    if (!EnsureBound()) return;
    if (awakeDone_ || !isActiveAndEnabled() || instance_.IsVoid()) return;
    // Set before the call, because hot Awake may switch the adapter off and on, and OnEnable would
    // enter this step again while the flag is false.
    awakeDone_ = true;
    Forward(awake_, "Awake", {});
    // Hot Awake may have destroyed this adapter, which must then not join the frame lists or gain
    // forwarders.
    if (!IsAlive()) return;
    RegisterUpdateMethod();
    RegisterIPointerHandler();
}

// Finds the stored class in the current domain and binds a new hot object of it; false when there is none. A
// stored name of a wrapped native type puts that native component in this adapter's place.
bool HotBehaviourAdapter::Bind() {
    appdomain_ = ScriptHostManager::appdomain();
    if (dllBehaviourTypeName.empty() || appdomain_ == nullptr) return false;
    HotType* type = appdomain_->FindType(dllBehaviourTypeName);
    if (type == nullptr) {
        Log::Error("无法找到类型脚本:{}   ->Name:{}", dllBehaviourTypeName, sceneObject().name);
        return false;
    }
    if (type->IsNative()) {
        if (type->Native() != nullptr) sceneObject().AddComponent(*type->Native());
        Destroy(this);
        // instance_ stays void, so CreationStep stops and the departing adapter calls no hot code.
        return false;
    }
    // A hot class that does not derive from the behaviour base (a plain class, or one deriving from another
    // native class) cannot be this adapter's C# object.
    if (!type->IsBehaviour())
        Fail(FailureKind::InvalidCast, dllBehaviourTypeName + " is no behaviour class of the game assembly");
    // The constructor does not run on this object; ValueToHotInstance makes up for it with values
    // from a second, constructed one.
    MonoObject* object = type->NewUninitialised();
    HotObject::SetNativeCounterpart(object, this);
    instance_ = HotObjectValue(object);
    return true;
}

bool HotBehaviourAdapter::EnsureBound() {
    // The flag is set only after success, so a failed bind, such as one with no domain yet, is
    // tried again on the next call.
    if (!isInitValue_) {
        // An object is already here when AddComponent set it, or when restoring the fields leads
        // back through a stored reference to this adapter. In the second case IsInitValue is
        // already true, so the call below returns at once and leaves the half-filled object alone.
        if (!instance_.IsVoid()) {
            ValueToHotInstanceNoserialize();
        } else if (!Bind()) {
            return false;
        } else {
            ValueToHotInstance();
        }
        isInitValue_ = true;
    }
    return !instance_.IsVoid();
}

// ---- Restoring field values ----

void HotBehaviourAdapter::ValueToHotInstance() {
    if (IsInitValue) return;
    // Raised before any field is read, which ends a cycle of adapters whose stored fields refer to
    // each other.
    IsInitValue = true;
    MonoObject* object = HotObjectOf(instance_);
    if (object == nullptr) return;
    HotType& type = HotObject::TypeOf(object);
    // Holds the initial values the class gives its fields. It serves as the source for fields that
    // are not serialised and for records that cannot be read.
    MonoObject* fresh = type.NewConstructed();
    fieldDatas = SerializeFieldTool::CompareNewSerialzeFieldInfo(&type, fieldDatas, fresh);
    for (const auto& record : fieldDatas) {
        // GetFieldId would answer 0 for an unknown name, and the value would land in the first
        // field.
        std::optional<int32_t> id = FindFieldId(record->name);
        if (!id) {
            Log::Error("{} has no field {}: its stored value is skipped", type.FullName(), record->name);
            continue;
        }
        const HotField& field = type.Fields()[static_cast<size_t>(*id)];
        // A record that cannot be read costs only its own field, which keeps the value the class gives it.
        try {
            DeserializeHandler::Parsed value = DeserializeHandler::Parse(*record, field.declaredType);
            if (value.skip) continue;
            DeserializeHandler::WriteField(object, field, value.object);
        } catch (const std::exception& e) {
            Log::Error("{}.{}: its stored value cannot be read ({}); the field keeps its initial value",
                       type.FullName(), record->name, e.what());
            DeserializeHandler::CopyField(fresh, object, field);
        }
    }
    for (const HotField* field : SerializeFieldTool::MatchingNotSerializeField(type))
        DeserializeHandler::CopyField(fresh, object, *field);
}

// For a hot object that was handed in: fieldDatas is not consulted, and both groups of fields,
// serialised or not, take the values of a constructed object.
void HotBehaviourAdapter::ValueToHotInstanceNoserialize() {
    if (IsInitValue) return;
    IsInitValue = true;
    MonoObject* object = HotObjectOf(instance_);
    if (object == nullptr) return;
    HotType& type = HotObject::TypeOf(object);
    MonoObject* fresh = type.NewConstructed();
    for (const HotField* field : SerializeFieldTool::MatchingSerializeField(type))
        DeserializeHandler::CopyField(fresh, object, *field);
    for (const HotField* field : SerializeFieldTool::MatchingNotSerializeField(type))
        DeserializeHandler::CopyField(fresh, object, *field);
}

std::optional<int32_t> HotBehaviourAdapter::FindFieldId(std::string_view fieldName) const {
    HotType* type = BoundType();
    if (type == nullptr) return std::nullopt;
    // Fields() lists the derived class's fields after its bases'; the search starts at the class itself.
    std::span<const HotField> fields = type->Fields();
    // Counting down meets the most derived field first: with hp and speed in a base and another
    // speed in the class, "speed" gives 2, not 1.
    for (size_t i = fields.size(); i-- > 0;)
        if (fields[i].name == fieldName) return static_cast<int32_t>(i);
    return std::nullopt;
}

// 0 is also the index of the first field, so a caller that must notice an absent name needs
// FindFieldId.
int32_t HotBehaviourAdapter::GetFieldId(std::string_view fieldName) const {
    return FindFieldId(fieldName).value_or(0);
}

// ---- Registration ----

void HotBehaviourAdapter::RegisterUpdateMethod() {
    HotType* type = BoundType();
    if (type == nullptr) return;
    // Each slot is filled whether or not the method exists, because CallFrameStep reads it
    // directly and does no look-up of its own.
    for (int i = 0; i < kFrameListCount; ++i) {
        FrameList list = static_cast<FrameList>(i);
        CachedMethod& cache = frameSteps_[i];
        cache.method = type->FindMethod(FrameMethodName(list), 0);
        cache.lookedUp = true;
        // A class without the method stays off the list and costs nothing per frame.
        if (cache.method != nullptr) UpdateMethodEvent::Instance().Append(list, *this);
    }
}

void HotBehaviourAdapter::RegisterIPointerHandler() {
    iPointerEventList.clear();
    HotType* type = BoundType();
    if (type == nullptr) return;
    Handle<HotBehaviourAdapter> self(this);
    for (int i = 0; i < static_cast<int>(Pointer::Count); ++i) {
        CachedMethod& cache = pointers_[i];
        if (!cache.lookedUp) {
            cache.method = type->FindMethod(kPointerRows[i].method, 1);
            cache.lookedUp = true;
        }
        if (cache.method == nullptr) continue;
        Handle<Component> forwarder = kPointerRows[i].add(sceneObject());
        Pointer which = static_cast<Pointer>(i);
        // The cross-cast needs a forwarder that is also an IEventHandler; any other throws
        // std::bad_cast. The handler holds a Handle instead of this, so an event that arrives
        // after the adapter is gone is dropped.
        dynamic_cast<IEventHandler&>(*forwarder).SetHandler([self, which](PointerEventData& data) {
            if (self) self->CallPointer(which, data);
        });
        // OnEnable and OnDisable switch the forwarders in this list along with the adapter, and
        // OnDestroy destroys them.
        iPointerEventList.push_back(Handle<Behaviour>(dynamic_cast<Behaviour*>(forwarder.Raw())));
    }
}

// Reads the cached method without a look-up, so events do nothing until RegisterIPointerHandler
// has filled pointers_.
void HotBehaviourAdapter::CallPointer(Pointer which, PointerEventData& data) {
    HotMethod* method = pointers_[static_cast<int>(which)].method;
    if (method == nullptr || instance_.IsVoid()) return;
    const Value args[] = {ToValue(data)};
    CallHot(*method, args);
}

// The seven named entries end in the same CallPointer as the forwarders, so calling one for a
// method the class lacks does nothing.
void HotBehaviourAdapter::OnPointerUp(PointerEventData& data) {
    CallPointer(Pointer::Up, data);
}
void HotBehaviourAdapter::OnPointerDown(PointerEventData& data) {
    CallPointer(Pointer::Down, data);
}
void HotBehaviourAdapter::OnPointerClick(PointerEventData& data) {
    CallPointer(Pointer::Click, data);
}
void HotBehaviourAdapter::OnBeginDrag(PointerEventData& data) {
    CallPointer(Pointer::BeginDrag, data);
}
void HotBehaviourAdapter::OnDrag(PointerEventData& data) {
    CallPointer(Pointer::Drag, data);
}
void HotBehaviourAdapter::OnEndDrag(PointerEventData& data) {
    CallPointer(Pointer::EndDrag, data);
}
void HotBehaviourAdapter::OnDrop(PointerEventData& data) {
    CallPointer(Pointer::Drop, data);
}

void HotBehaviourAdapter::CallFrameStep(FrameList list) {
    // The hottest path of the adapter: no arguments to box, so straight to the domain.
    HotMethod* method = frameSteps_[static_cast<int>(list)].method;
    if (method == nullptr || appdomain_ == nullptr) return;
    // A live hot object means a live domain: the adapter's own is the object's (set when it was bound).
    if (MonoObject* self = HotObjectOf(instance_)) appdomain_->Invoke(method->Method(), self, nullptr);
}

// ---- Animation events and the text form ----

void HotBehaviourAdapter::AnimationEvent(std::string_view text) {
    // An event may arrive before the adapter is bound, so binding is tried first; if it fails, the
    // event is dropped.
    if (instance_.IsVoid()) CreationStep();
    if (instance_.IsVoid()) return;
    // Every closing parenthesis at the end is cut before the name is split off. "Fire(int=3)"
    // becomes "Fire(int=3", which gives the name Fire and the arguments int=3; "Fire()" gives no
    // arguments.
    while (!text.empty() && text.back() == ')')
        text.remove_suffix(1);
    size_t open = text.find('(');
    if (open == std::string_view::npos)
        throw std::invalid_argument("animation event \"" + std::string(text) + "\" names no method: it lacks \"(\"");
    std::string_view name = text.substr(0, open);
    std::string_view arguments = text.substr(open + 1);
    std::vector<Value> args = arguments.empty() ? std::vector<Value>() : ParseParamValue(arguments);
    HotType* type = BoundType();
    // Not cached, since name and argument count both come from the text. An unknown method is
    // ignored, unlike a text without "(", which throws.
    HotMethod* method = type ? type->FindMethod(name, static_cast<int>(args.size())) : nullptr;
    if (method != nullptr) CallHot(*method, args);
}

std::string HotBehaviourAdapter::ToString() const {
    MonoObject* object = HotObjectOf(instance_);
    if (object == nullptr) return "null";
    // The runtime's own text form is the class's full name unless the hot class overrides it.
    MonoObject* raised = nullptr;
    MonoString* text = mono_object_to_string(object, &raised);
    // An exception raised by a hot ToString goes on to the native caller as a ManagedError.
    if (raised != nullptr) throw ManagedError(raised);
    return NativeText(text);
}

GARRISON_REFLECT(HotBehaviourAdapter) {
    r.Base<Behaviour>();
    r.Field("dllBehaviourTypeName", &HotBehaviourAdapter::dllBehaviourTypeName);
    r.Field("fieldDatas", &HotBehaviourAdapter::fieldDatas);
    // Run-time state stays out of storage: a stored true would make both restore operations return
    // at once after loading.
    r.Property("IsInitValue", &HotBehaviourAdapter::IsInitValue).NotStored();
    r.Field("iPointerEventList", &HotBehaviourAdapter::iPointerEventList).NotStored();
    r.Property("ILInstance", &HotBehaviourAdapter::ILInstance,
               [](HotBehaviourAdapter& a, Value hotObject) { a.SetILInstance(hotObject); });
    r.Method("ValueToHotInstance", &HotBehaviourAdapter::ValueToHotInstance);
    r.Method("ValueToHotInstanceNoserialize", &HotBehaviourAdapter::ValueToHotInstanceNoserialize);
    // The lambda owns the text for the length of the call, as GetFieldId itself takes only a view.
    r.Method("GetFieldId", [](HotBehaviourAdapter& a, std::string name) { return a.GetFieldId(name); });
    r.Method("RegisterUpdateMethod", &HotBehaviourAdapter::RegisterUpdateMethod);
    r.Method("RegisterIPointerHandler", &HotBehaviourAdapter::RegisterIPointerHandler);
    r.Method("ResetLoadHotInstance", &HotBehaviourAdapter::ResetLoadHotInstance);
    r.Method("OnPointerUp", &HotBehaviourAdapter::OnPointerUp);
    r.Method("OnPointerDown", &HotBehaviourAdapter::OnPointerDown);
    r.Method("OnPointerClick", &HotBehaviourAdapter::OnPointerClick);
    r.Method("OnBeginDrag", &HotBehaviourAdapter::OnBeginDrag);
    r.Method("OnDrag", &HotBehaviourAdapter::OnDrag);
    r.Method("OnEndDrag", &HotBehaviourAdapter::OnEndDrag);
    r.Method("OnDrop", &HotBehaviourAdapter::OnDrop);
    r.Method("AnimationEvent", [](HotBehaviourAdapter& a, std::string text) { a.AnimationEvent(text); });
    r.Static("ParseParamValue", [](std::string text) { return HotBehaviourAdapter::ParseParamValue(text); });
}

} // namespace garrison
