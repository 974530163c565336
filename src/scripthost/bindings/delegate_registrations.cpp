// Steps 5 and 6 of the start-up: which delegates game code may hand to native code.
//
// Native callbacks are std::functions; their contract type is the generic System.Action or System.Func over the
// same types. A convertor row names such a native type and the managed delegate that stands for it, so that the
// delegate crosses by its own class; a signature row lets any generic action or function of those types cross,
// where a native member takes that callback type or any value.
//
// Rows over the classes of libraries above this one (the battle's records and units, the master server's
// records) find those classes by their reflected names: this library includes none of their headers. A program
// that leaves such a library out keeps the row with the reason and registers nothing for it. Delegates over the
// runtime's own types (its asynchronous-operation result and thread entry, its key-value pair) are taken and
// called by the runtime's own library alone, so their rows register nothing.

#include "engine/math.h"
#include "engine/reflect.h"
#include "engine/render/sprite_animator.h"
#include "engine/render/texture.h"
#include "engine/scene_object.h"
#include "engine/transform.h"
#include "engine/tween/tween.h"
#include "engine/ui/input_field.h"
#include "scripthost/bindings/script_host_launch.h"
#include "scripthost/contract/contract_model.h"
#include "scripthost/extensible_message_adapter.h"
#include "scripthost/hot_behaviour_adapter.h"
#include "scripthost/marshal.h"
#include "scripthost/script_domain.h"

#include <deque>
#include <functional>
#include <mutex>

namespace garrison {

namespace {

// A function type over types that have no C++ counterpart (hot objects), one per shape, kept for the process.
const TypeInfo& MadeFunctionType(std::vector<const TypeInfo*> params, const TypeInfo* result) {
    static std::mutex lock;
    static std::deque<TypeInfo> types;
    std::lock_guard guard(lock);
    for (const TypeInfo& t : types)
        if (t.args == params && t.result == result) return t;
    TypeInfo& t = types.emplace_back();
    t.name = result != nullptr ? "Func<" : "Action<";
    for (size_t i = 0; i < params.size(); ++i)
        t.name += (i ? "," : "") + params[i]->FullName();
    if (result != nullptr) t.name += std::string(params.empty() ? "" : ",") + result->FullName();
    t.name += ">";
    t.kind = Kind::Function;
    t.args = std::move(params);
    t.result = result;
    t.size = sizeof(Callable);
    return t;
}

// The type words of the tables.
const TypeInfo* TObj() {
    return &AnyType();
}
const TypeInfo* THot() {
    return &HotObjectType();
}
const TypeInfo* TBool() {
    return &BoolType();
}
const TypeInfo* TInt() {
    return &TypeOf<int32_t>();
}
const TypeInfo* TFloat() {
    return &TypeOf<float>();
}
const TypeInfo* TText() {
    return &StringType();
}
const TypeInfo* TChar() {
    return &TypeOf<uint16_t>();
}
const TypeInfo* TEngineObject() {
    return &ClassType<Object>();
}
const TypeInfo* TGo() {
    return &ClassType<SceneObject>();
}
const TypeInfo* TTrans() {
    return &ClassType<Transform>();
}
const TypeInfo* TTexture() {
    return &ClassType<Texture2D>();
}
const TypeInfo* TVec2() {
    return &TypeOf<Vector2>();
}
const TypeInfo* TVec3() {
    return &TypeOf<Vector3>();
}
const TypeInfo* TColour() {
    return &TypeOf<Color>();
}
const TypeInfo* TIntArray() {
    return &TypeOf<std::vector<int32_t>>();
}
const TypeInfo* TAnimator() {
    return &ClassType<SpriteAnimator>();
}
const TypeInfo* TClip() {
    return &ClassType<SpriteAnimationClip>();
}
// The message wrapper: a game's message class as native code holds it, through its adaptor.
const TypeInfo* TMessage() {
    return &ClassType<IExtensibleMessage>();
}
const TypeInfo* TAdapter() {
    return &ClassType<HotBehaviourAdapter>();
}
const TypeInfo* TAction0() {
    return &TypeOf<std::function<void()>>();
}

// Classes of the libraries above this one, by their reflected full names; null in a program without them.
const TypeInfo* Later(std::string_view name) {
    const TypeInfo* t = TypeInfo::Find(name);
    return t != nullptr && t->FullName() == name ? t : nullptr;
}
// A class's name as the tables word it: its name without its namespace.
std::string_view ShortName(std::string_view name) {
    size_t dot = name.rfind('.');
    return dot == std::string_view::npos ? name : name.substr(dot + 1);
}

// Rows of the runtime's own types: only the runtime's own library takes such delegates, and it calls them itself.
constexpr const char* kRuntimeAsync =
    "the runtime's own asynchronous-operation result: the runtime's library takes and calls the callback itself";
constexpr const char* kRuntimeThread = "the runtime's own thread entry: the runtime's library calls it itself";
constexpr const char* kRuntimePair =
    "the runtime's own key-value pair: the runtime's library takes and calls the function itself";
std::string LaterClass(const char* name) {
    return std::string(name) + " is a class this program does not register";
}

DelegateRow Convertor(int order, std::string describe, const TypeInfo& nativeType, std::vector<const TypeInfo*> params,
                      const TypeInfo* result = nullptr) {
    return {"C" + std::to_string(order), std::move(describe), &nativeType, std::move(params), result, {}};
}
DelegateRow DeferredConvertor(int order, std::string describe, std::string why) {
    return {"C" + std::to_string(order), std::move(describe), nullptr, {}, nullptr, std::move(why)};
}
DelegateRow Action(int order, std::vector<const TypeInfo*> params) {
    return {"A" + std::to_string(order), {}, nullptr, std::move(params), nullptr, {}};
}
DelegateRow Function(int order, std::vector<const TypeInfo*> params, const TypeInfo* result) {
    return {"F" + std::to_string(order), {}, nullptr, std::move(params), result, {}};
}
DelegateRow Deferred(std::string label, std::string why) {
    return {std::move(label), {}, nullptr, {}, nullptr, std::move(why)};
}

// A predicate (boolean) or comparison (integer) over a class of a library above this one: the convertor when
// the class is registered, else deferred.
DelegateRow LaterPredicate(int order, const char* name) {
    std::string describe = "predicate of " + std::string(ShortName(name));
    const TypeInfo* t = Later(name);
    if (t == nullptr) return DeferredConvertor(order, std::move(describe), LaterClass(name));
    return Convertor(order, std::move(describe), MadeFunctionType({t}, TBool()), {t}, TBool());
}
DelegateRow LaterComparison(int order, const char* name) {
    std::string describe = "comparison of " + std::string(ShortName(name));
    const TypeInfo* t = Later(name);
    if (t == nullptr) return DeferredConvertor(order, std::move(describe), LaterClass(name));
    return Convertor(order, std::move(describe), MadeFunctionType({t, t}, TInt()), {t, t}, TInt());
}

// A signature naming classes of the libraries above this one: the row when they are registered, else deferred.
DelegateRow LaterFunction(int order, std::vector<const char*> params, const char* result) {
    std::vector<const TypeInfo*> types;
    for (const char* p : params) {
        const TypeInfo* t = Later(p);
        if (t == nullptr) return Deferred("F" + std::to_string(order), LaterClass(p));
        types.push_back(t);
    }
    const TypeInfo* r = std::string_view(result) == "Boolean" ? TBool() : TInt();
    return Function(order, std::move(types), r);
}

} // namespace

const std::vector<DelegateRow>& DelegateConvertorRows() {
    static const std::vector<DelegateRow> rows = [] {
        using Message = std::shared_ptr<IExtensibleMessage>;
        using Hook = std::function<bool(Message)>;
        using MessageOrder = std::function<int32_t(Message, Message)>;
        using AdapterOrder = std::function<int32_t(Handle<HotBehaviourAdapter>, Handle<HotBehaviourAdapter>)>;
        std::vector<DelegateRow> r;
        r.push_back(Convertor(1, "engine event action", *TAction0(), {}));
        r.push_back(Convertor(2, "engine event action of a scene object",
                              TypeOf<std::function<void(Handle<SceneObject>)>>(), {TGo()}));
        r.push_back(DeferredConvertor(3, "asynchronous-operation callback", kRuntimeAsync));
        r.push_back(Convertor(4, "predicate of a message", TypeOf<Hook>(), {TMessage()}, TBool()));
        r.push_back(LaterPredicate(5, "OneServerData"));
        r.push_back(Convertor(6, "predicate of Int32", TypeOf<std::function<bool(int32_t)>>(), {TInt()}, TBool()));
        r.push_back(Convertor(7, "predicate of a hot object", MadeFunctionType({THot()}, TBool()), {THot()}, TBool()));
        r.push_back(Convertor(8, "comparison of messages", TypeOf<MessageOrder>(), {TMessage(), TMessage()}, TInt()));
        r.push_back(Convertor(9, "tween callback", TypeOf<Tween::Callback>(), {}));
        r.push_back(
            Convertor(10, "engine event action of a Vector2", TypeOf<std::function<void(Vector2)>>(), {TVec2()}));
        r.push_back(Convertor(11, "engine event action of a Boolean", TypeOf<std::function<void(bool)>>(), {TBool()}));
        r.push_back(Convertor(12, "comparison of hot objects", MadeFunctionType({THot(), THot()}, TInt()),
                              {THot(), THot()}, TInt()));
        r.push_back(Convertor(13, "comparison of behaviour adapters", TypeOf<AdapterOrder>(), {TAdapter(), TAdapter()},
                              TInt()));
        r.push_back(Convertor(14, "tween getter of a Vector3", TypeOf<std::function<Vector3()>>(), {}, TVec3()));
        r.push_back(Convertor(15, "tween setter of a Vector3", TypeOf<std::function<void(Vector3)>>(), {TVec3()}));
        r.push_back(Convertor(16, "predicate of an Int32 array", TypeOf<std::function<bool(std::vector<int32_t>)>>(),
                              {TIntArray()}, TBool()));
        r.push_back(Convertor(17, "predicate of a behaviour adapter",
                              TypeOf<std::function<bool(Handle<HotBehaviourAdapter>)>>(), {TAdapter()}, TBool()));
        r.push_back(
            Convertor(18, "engine event action of a String", TypeOf<std::function<void(std::string)>>(), {TText()}));
        r.push_back(Convertor(19, "tween getter of a Single", TypeOf<std::function<float()>>(), {}, TFloat()));
        r.push_back(Convertor(20, "tween setter of a Single", TypeOf<std::function<void(float)>>(), {TFloat()}));
        r.push_back(Convertor(21, "comparison of Int32", TypeOf<std::function<int32_t(int32_t, int32_t)>>(),
                              {TInt(), TInt()}, TInt()));
        r.push_back(Convertor(22, "predicate of a scene object", TypeOf<std::function<bool(Handle<SceneObject>)>>(),
                              {TGo()}, TBool()));
        r.push_back(LaterPredicate(23, "GameData.PBPlunderSceneInfoProperty"));
        r.push_back(LaterPredicate(24, "GameData.CityAndMarchData"));
        r.push_back(Convertor(25, "tween callback of an Int32", TypeOf<std::function<void(int32_t)>>(), {TInt()}));
        r.push_back(Convertor(26, "engine event action of a Single", TypeOf<std::function<void(float)>>(), {TFloat()}));
        // The input field's own callback passes and answers the character as a 32-bit code, so that is the
        // delegate its contract property declares.
        r.push_back(Convertor(27, "input-field validation", TypeOf<decltype(InputField::onValidateInput)>(),
                              {TText(), TInt(), &TypeOf<uint32_t>()}, &TypeOf<uint32_t>()));
        r.push_back(LaterComparison(28, "GameData.PBSkillProperty"));
        r.push_back(LaterPredicate(29, "GameData.PBSkillProperty"));
        r.push_back(LaterPredicate(30, "PassData"));
        r.push_back(LaterPredicate(31, "BattleSystemMachine.ActorProperty"));
        r.push_back(LaterPredicate(32, "BattleSystemMachine.RoleControl"));
        r.push_back(LaterComparison(33, "BattleSystemMachine.ActorProperty"));
        r.push_back(LaterPredicate(34, "GameData.PBtowerPassProperty"));
        r.push_back(LaterPredicate(35, "GameData.PBclearanceProperty"));
        r.push_back(DeferredConvertor(36, "thread entry", kRuntimeThread));
        r.push_back(LaterPredicate(37, "AcountRegData"));
        return r;
    }();
    return rows;
}

const std::vector<DelegateRow>& DelegateSignatureRows() {
    static const std::vector<DelegateRow> rows = [] {
        std::vector<DelegateRow> r;
        r.push_back(Action(1, {TObj()}));
        r.push_back(Action(2, {TObj(), TObj()}));
        r.push_back(Action(3, {TObj(), TObj(), TObj()}));
        r.push_back(Action(4, {TObj(), TObj(), TObj(), TObj()}));
        r.push_back(Action(5, {TEngineObject()}));
        r.push_back(Action(6, {THot()}));
        r.push_back(Action(7, {THot(), THot()}));
        r.push_back(Deferred("A8", kRuntimeAsync));
        if (const TypeInfo* packet = Later("ClientNetwork.NetPacket"))
            r.push_back(Action(9, {packet}));
        else
            r.push_back(Deferred("A9", LaterClass("ClientNetwork.NetPacket")));
        r.push_back(Action(10, {TTexture()}));
        r.push_back(Action(11, {TVec2()}));
        r.push_back(Action(12, {TFloat()}));
        r.push_back(Action(13, {TGo()}));
        r.push_back(Action(14, {TInt()}));
        r.push_back(Action(15, {TObj(), TTrans()}));
        r.push_back(Action(16, {TBool()}));
        r.push_back(Action(17, {TAnimator(), TClip()}));
        r.push_back(Action(18, {TVec3()}));
        r.push_back(Action(19, {TText()}));
        r.push_back(Action(20, {TFloat(), TObj()}));
        r.push_back(Action(21, {TColour()}));
        r.push_back(Action(22, {TGo(), TObj(), TAction0()}));

        r.push_back(Function(1, {TObj()}, TBool()));
        r.push_back(Function(2, {TObj()}, TObj()));
        r.push_back(Function(3, {TObj(), TObj()}, TObj()));
        r.push_back(Function(4, {TObj(), TObj(), TObj()}, TObj()));
        r.push_back(Function(5, {TObj(), TObj(), TObj(), TObj()}, TObj()));
        r.push_back(Function(6, {THot(), THot()}, TBool()));
        r.push_back(Function(7, {TMessage()}, TBool()));
        r.push_back(LaterFunction(8, {"OneServerData"}, "Boolean"));
        r.push_back(Function(9, {TMessage()}, TInt()));
        r.push_back(Function(10, {THot()}, TInt()));
        r.push_back(Function(11, {TInt()}, TBool()));
        r.push_back(Function(12, {THot()}, TBool()));
        r.push_back(Function(13, {TMessage(), TMessage()}, TInt()));
        r.push_back(Deferred("F14", kRuntimePair));
        r.push_back(Function(15, {THot(), THot()}, TInt()));
        r.push_back(Function(16, {TAdapter(), TAdapter()}, TInt()));
        r.push_back(Function(17, {}, TVec3()));
        r.push_back(Function(18, {TIntArray()}, TBool()));
        r.push_back(Function(19, {TAdapter()}, TBool()));
        r.push_back(Function(20, {TMessage(), TMessage()}, TBool()));
        r.push_back(Function(21, {TInt(), TInt()}, TBool()));
        r.push_back(Function(22, {TText(), TText()}, TBool()));
        r.push_back(Function(23, {}, TFloat()));
        r.push_back(Function(24, {TInt(), TInt()}, TInt()));
        r.push_back(Function(25, {TGo()}, TBool()));
        r.push_back(LaterFunction(26, {"GameData.PBPlunderSceneInfoProperty"}, "Boolean"));
        r.push_back(LaterFunction(27, {"GameData.CityAndMarchData"}, "Boolean"));
        r.push_back(Function(28, {TText(), TInt(), TChar()}, TChar()));
        r.push_back(LaterFunction(29, {"GameData.PBSkillProperty", "GameData.PBSkillProperty"}, "Int32"));
        r.push_back(LaterFunction(30, {"GameData.PBSkillProperty"}, "Boolean"));
        r.push_back(LaterFunction(31, {"PassData"}, "Boolean"));
        r.push_back(LaterFunction(32, {"BattleSystemMachine.ActorProperty"}, "Boolean"));
        r.push_back(LaterFunction(33, {"BattleSystemMachine.RoleControl"}, "Boolean"));
        r.push_back(
            LaterFunction(34, {"BattleSystemMachine.ActorProperty", "BattleSystemMachine.ActorProperty"}, "Int32"));
        r.push_back(LaterFunction(35, {"GameData.PBtowerPassProperty"}, "Boolean"));
        r.push_back(LaterFunction(36, {"GameData.PBclearanceProperty"}, "Boolean"));
        r.push_back(LaterFunction(37, {"OneHeroIdData"}, "Int32"));
        r.push_back(LaterFunction(38, {"AcountRegData", "AcountRegData"}, "Boolean"));
        r.push_back(LaterFunction(39, {"AcountRegData"}, "Boolean"));
        return r;
    }();
    return rows;
}

namespace {

std::string RuntimeName(const TypeInfo* type, const ContractModel& contract) {
    if (type == &AnyType() || type == &HotObjectType()) return "System.Object";
    if (type == &TypeOf<uint16_t>()) return "System.Char"; // the tables' 16-bit character
    if (type->kind == Kind::Bool || type->kind == Kind::String || IsNumberKind(type->kind))
        return "System." + type->name;
    if (type->kind == Kind::List && !type->args.empty()) return RuntimeName(type->args[0], contract) + "[]";
    if (const ContractType* ct = contract.TypeOf(*type)) return ct->fullName;
    return type->FullName();
}

} // namespace

std::string ManagedDelegateName(const DelegateRow& row, const ContractModel& contract) {
    std::vector<std::string> args;
    for (const TypeInfo* p : row.params)
        args.push_back(RuntimeName(p, contract));
    if (row.result != nullptr) args.push_back(RuntimeName(row.result, contract));
    if (args.empty()) return "System.Action";
    std::string text = row.result != nullptr ? "System.Func<" : "System.Action<";
    for (size_t i = 0; i < args.size(); ++i)
        text += (i ? "," : "") + args[i];
    return text + ">";
}

void ScriptHostLaunch::RegisterDelegateConvertors() {
    DelegateRegistry& delegates = appdomain->Delegates();
    for (const DelegateRow& row : DelegateConvertorRows())
        if (row.deferred.empty())
            delegates.RegisterConvertor(*row.nativeType, ManagedDelegateName(row, appdomain->Contract()));
}

void ScriptHostLaunch::RegisterDelegate() {
    DelegateRegistry& delegates = appdomain->Delegates();
    for (const DelegateRow& row : DelegateSignatureRows()) {
        if (!row.deferred.empty()) continue;
        if (row.label[0] == 'A')
            delegates.RegisterAction(row.params);
        else
            delegates.RegisterFunction(row.params, *row.result);
    }
}

} // namespace garrison
