#include "scripthost/script_host_manager.h"

#include "engine/log.h"
#include "engine/object.h"
#include "engine/platform/application.h"
#include "engine/reflect.h"
#include "engine/scene_object.h"
#include "scripthost/hot_behaviour_adapter.h"
#include "scripthost/hot_component_helper.h"
#include "scripthost/hot_type.h"
#include "scripthost/managed_error.h"
#include "scripthost/managed_ref.h"
#include "scripthost/marshal.h"
#include "scripthost/script_domain.h"

#include <mono/metadata/appdomain.h>
#include <mono/metadata/class.h>
#include <mono/metadata/object.h>

#include <fmt/format.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <unordered_map>

namespace garrison {

std::shared_ptr<std::vector<Value>> Params(std::initializer_list<Value> values) {
    return std::make_shared<std::vector<Value>>(values);
}

std::shared_ptr<std::vector<std::string>> TypeNames(std::initializer_list<const char*> names) {
    auto list = std::make_shared<std::vector<std::string>>();
    for (const char* name : names)
        list->emplace_back(name);
    return list;
}

namespace {

// Texts kept per domain: notification names repeat, and making a managed text costs a third of a by-name call.
constexpr size_t kMaxCachedTexts = 256;

struct TextHash {
    using is_transparent = void;
    size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
};

// A member look-up: (class, kind, name, parameter type names). The hash is computed over the step's own texts,
// so that finding a cached member builds no string.
struct MemberKey {
    MonoClass* klass;
    InvokeType kind;
    uint64_t hash;
    bool operator==(const MemberKey&) const = default;
};
struct MemberKeyHash {
    size_t operator()(const MemberKey& k) const {
        return static_cast<size_t>(k.hash ^ (reinterpret_cast<uintptr_t>(k.klass) * 0x9E3779B97F4A7C15ull));
    }
};

uint64_t HashStep(const InvokeStack& step) {
    std::hash<std::string_view> hash;
    uint64_t h = hash(step.Name);
    auto mix = [&h](uint64_t part) { h ^= part + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2); };
    if (step.paramFullName) {
        mix(step.paramFullName->size() + 1);
        for (const std::string& name : *step.paramFullName)
            mix(hash(name));
    }
    return h;
}

// A resolved member of one class. The step's texts are kept to tell a hash collision from a hit.
struct Member {
    std::string name;
    bool byTypes = false;
    std::vector<std::string> typeNames;
    MonoMethod* method = nullptr; // Method; Property: the getter
    MonoMethod* setter = nullptr; // Property
    MonoClassField* field = nullptr;
    bool isStatic = false;
    std::vector<HotType*> parameterTypes;
    std::vector<bool> byValue;   // parameters the runtime takes as unboxed bytes
    std::vector<bool> takesText; // parameters a managed text may be passed to as it is (string, object)

    bool Names(const InvokeStack& step) const {
        if (name != step.Name || byTypes != (step.paramFullName != nullptr)) return false;
        return !byTypes || typeNames == *step.paramFullName;
    }
};

struct HostState {
    std::shared_ptr<ScriptDomain> domain;
    bool isLoading = false;
    bool registered = false; // the start-up registrations ran on `domain`
    std::function<void(ScriptDomain&)> registrations;

    Value gameManager, networkManager, networkOwner, userInfo, userOwner, appFacade, appFacadeOwner;

    // Caches of the current domain; emptied whenever the domain changes.
    uint32_t cacheGeneration = 0;
    MonoClass* lastClass = nullptr; // the class of the last step's object and its view: chains repeat
    HotType* lastType = nullptr;
    std::unordered_map<std::string, ManagedRef, TextHash, std::equal_to<>> texts;
    std::unordered_multimap<MemberKey, Member, MemberKeyHash> members;
};

// Never destroyed: it holds managed refs, which must not outlive the runtime's own book-keeping at exit.
HostState& S() {
    static HostState& state = *new HostState;
    return state;
}

void ClearCaches(HostState& s) {
    s.texts.clear();
    s.members.clear();
    s.lastClass = nullptr;
    s.lastType = nullptr;
}

HotType& TypeOfObject(MonoObject* object) {
    HostState& s = S();
    MonoClass* klass = mono_object_get_class(object);
    if (klass != s.lastClass) {
        s.lastType = &HotObject::TypeOf(object);
        s.lastClass = klass;
    }
    return *s.lastType;
}

ScriptDomain& CachedDomain() {
    ScriptDomain* domain = ScriptHostManager::appdomain();
    HostState& s = S();
    if (s.cacheGeneration != domain->Generation()) {
        ClearCaches(s);
        s.cacheGeneration = domain->Generation();
    }
    return *domain;
}

std::vector<uint8_t> ReadFileBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path.string());
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

void RunRegistrations(HostState& s) {
    if (s.registered) return;
    s.registered = true;
    if (s.registrations)
        s.registrations(*s.domain);
    else
        Log::Warning("script host: no start-up registrations are set; the game assembly runs without bindings");
}

// ---- values and managed objects ----

MonoObject* CachedText(ScriptDomain& domain, const std::string& text) {
    HostState& s = S();
    if (auto it = s.texts.find(std::string_view(text)); it != s.texts.end())
        if (MonoObject* cached = it->second.Target()) return cached;
    MonoObject* made = reinterpret_cast<MonoObject*>(
        mono_string_new_len(domain.RuntimeDomain(), text.data(), static_cast<unsigned>(text.size())));
    if (s.texts.size() < kMaxCachedTexts)
        s.texts.insert_or_assign(text, ManagedRef(made, ManagedRef::Strength::Strong));
    return made;
}

// A managed result as a Value: void for null (and for methods without a result).
Value ResultValue(MonoObject* object) {
    return object == nullptr ? Value() : ToValue(object);
}

// What a step runs on: the managed object (null for statics) and the view its members are looked up on.
struct Target {
    MonoObject* object = nullptr;
    HotType* type = nullptr;
};

// The type a step acts on, from the previous result: a cross-binding adaptor, a behaviour adapter or a hot
// object gives its hot class (the first two cross to managed code as their hot object), a native object the
// contract class of its type, which must be in the loaded-type map.
Target TargetOf(ScriptDomain& domain, const Value& cur) {
    MonoObject* object = ToManaged(cur);
    if (object == nullptr) Fail(FailureKind::NullReference, "the object of a by-name step is null");
    HotType& type = TypeOfObject(object);
    if (!type.IsHot() && !type.IsNative()) {
        const TypeInfo* native = cur.Type();
        Fail(FailureKind::KeyNotFound,
             fmt::format("the type {} is not in the loaded-type map", native ? native->FullName() : type.FullName()));
    }
    (void)domain;
    return {object, &type};
}

// ---- member look-up ----

bool IsStaticMethod(MonoMethod* method) {
    uint32_t implFlags = 0;
    return (mono_method_get_flags(method, &implFlags) & 0x0010) != 0; // METHOD_ATTRIBUTE_STATIC
}

// A parameter type name: an entry of the loaded-type map, else a native type name (the contract class of a
// reflected type), else a class of the runtime's own library ("System.String"). Null when nothing has it.
HotType* ResolveTypeName(ScriptDomain& domain, const std::string& name) {
    if (HotType* listed = domain.FindType(name)) return listed;
    if (const TypeInfo* native = TypeInfo::Find(name))
        if (HotType* contract = domain.NativeType(*native)) return contract;
    return domain.RuntimeType(name);
}

void DescribeParameters(Member& member, std::span<HotType* const> types) {
    member.parameterTypes.assign(types.begin(), types.end());
    member.byValue.clear();
    member.takesText.clear();
    for (HotType* t : types) {
        member.byValue.push_back(t != nullptr && t->IsValueType());
        member.takesText.push_back(t != nullptr &&
                                   (t->FullName() == "System.String" || t->FullName() == "System.Object"));
    }
}

// The first hot method of that name up the chain; on a wrapped native type an overloaded name is ambiguous.
HotMethod* MethodByName(const HotType& type, std::string_view name) {
    for (const HotType* t = &type; t != nullptr; t = t->Base()) {
        HotMethod* first = nullptr;
        for (HotMethod* m : t->DeclaredMethods()) {
            if (m->Name() != name) continue;
            if (first == nullptr) {
                first = m;
                if (!t->IsNative()) break;
            } else {
                throw std::invalid_argument(
                    fmt::format("ambiguous match: {}.{} has several overloads; give the parameter type names",
                                t->FullName(), name));
            }
        }
        if (first != nullptr) return first;
    }
    return nullptr;
}

Member ResolveMethod(ScriptDomain& domain, const HotType& type, const InvokeStack& step, bool loadedOnly) {
    Member member;
    member.name = step.Name;
    HotMethod* method = nullptr;
    if (step.paramFullName && !step.paramFullName->empty()) {
        member.byTypes = true;
        member.typeNames = *step.paramFullName;
        std::vector<HotType*> types;
        for (const std::string& name : *step.paramFullName) {
            HotType* t = ResolveTypeName(domain, name);
            // A chain by object asks the loaded types for each name; a chain by class leaves the name's slot
            // empty, which fails the look-up.
            if (t == nullptr)
                Fail(loadedOnly ? FailureKind::KeyNotFound : FailureKind::NullReference,
                     fmt::format("{}.{}: the parameter type {} is not loaded", type.FullName(), step.Name, name));
            types.push_back(t);
        }
        method = type.FindMethod(step.Name, std::span<HotType* const>(types));
    } else {
        member.byTypes = step.paramFullName != nullptr;
        if (member.byTypes) member.typeNames = {};
        method = MethodByName(type, step.Name);
    }
    if (method == nullptr)
        Fail(FailureKind::NullReference, fmt::format("{} has no method {}", type.FullName(), step.Name));
    member.method = method->Method();
    member.isStatic = method->IsStatic();
    DescribeParameters(member, method->ParameterTypes());
    return member;
}

// A property or field step's member: its name, and the parameter type names the caller gave, if any.
Member NamedMember(const InvokeStack& step) {
    Member member;
    member.name = step.Name;
    member.byTypes = step.paramFullName != nullptr;
    if (member.byTypes) member.typeNames = *step.paramFullName;
    return member;
}

Member ResolveProperty(ScriptDomain& domain, const HotType& type, const InvokeStack& step) {
    Member member = NamedMember(step);
    MonoProperty* property = ScriptHostManager::GetProperty(type, step.Name);
    if (property == nullptr)
        Fail(FailureKind::NullReference, fmt::format("{} has no property {}", type.FullName(), step.Name));
    member.method = mono_property_get_get_method(property);
    member.setter = mono_property_get_set_method(property);
    MonoMethod* any = member.method ? member.method : member.setter;
    member.isStatic = any != nullptr && IsStaticMethod(any);
    if (member.setter != nullptr) {
        MonoMethodSignature* signature = mono_method_signature(member.setter);
        void* iter = nullptr;
        MonoType* valueType = mono_signature_get_params(signature, &iter);
        HotType* t = &domain.TypeOf(mono_class_from_mono_type(valueType));
        DescribeParameters(member, std::span<HotType* const>(&t, 1));
    }
    return member;
}

Member ResolveField(ScriptDomain& domain, const HotType& type, const InvokeStack& step) {
    Member member = NamedMember(step);
    member.field = ScriptHostManager::GetField(type, step.Name);
    if (member.field == nullptr) {
        // A native class's plain field is a property of its contract class (every native member is a call).
        const TypeInfo* native = type.IsNative() ? type.Native() : nullptr;
        const FieldInfo* reflected = native ? native->FindField(step.Name) : nullptr;
        if (reflected != nullptr && !reflected->isProperty && ScriptHostManager::GetProperty(type, step.Name))
            return ResolveProperty(domain, type, step);
        Fail(FailureKind::NullReference, fmt::format("{} has no field {}", type.FullName(), step.Name));
    }
    member.isStatic = (mono_field_get_flags(member.field) & 0x0010) != 0; // FIELD_ATTRIBUTE_STATIC
    HotType* t = &domain.TypeOf(mono_class_from_mono_type(mono_field_get_type(member.field)));
    DescribeParameters(member, std::span<HotType* const>(&t, 1));
    return member;
}

const Member& Resolve(ScriptDomain& domain, const HotType& type, const InvokeStack& step, bool loadedOnly) {
    HostState& s = S();
    MemberKey key{type.Class(), step.invokeType, HashStep(step)};
    auto [first, last] = s.members.equal_range(key);
    for (auto it = first; it != last; ++it)
        if (it->second.Names(step)) return it->second;
    Member member = step.invokeType == InvokeType::Method     ? ResolveMethod(domain, type, step, loadedOnly)
                    : step.invokeType == InvokeType::Property ? ResolveProperty(domain, type, step)
                                                              : ResolveField(domain, type, step);
    return s.members.emplace(key, std::move(member))->second;
}

// ---- running a step ----

// The runtime takes value-typed arguments as pointers to their bytes and everything else as the object.
void* Argument(ScriptDomain& domain, const Member& member, size_t index, const Value& v) {
    HotType* type = index < member.parameterTypes.size() ? member.parameterTypes[index] : nullptr;
    bool byValue = index < member.byValue.size() && member.byValue[index];
    bool takesText = index < member.takesText.size() && member.takesText[index];
    MonoObject* object = nullptr;
    if (takesText && v.GetKind() == Kind::String)
        object = CachedText(domain, v.AsString());
    else if (v.IsNothing())
        object = nullptr;
    else
        object = type ? ToManaged(v, *type) : ToManaged(v);
    if (!byValue) return object;
    if (object == nullptr)
        Fail(FailureKind::Argument,
             fmt::format("{}: argument {} is null, but the parameter is a value type", member.name, index + 1));
    return mono_object_unbox(object);
}

Value CallMethod(ScriptDomain& domain, const Member& member, MonoObject* self, std::vector<Value>* args) {
    size_t given = args ? args->size() : 0;
    if (given != member.parameterTypes.size())
        Fail(FailureKind::Argument,
             fmt::format("{} takes {} arguments, {} given", member.name, member.parameterTypes.size(), given));
    // Each call builds its own argument array: calls can nest (the called code may run another chain).
    constexpr size_t kInline = 4;
    void* inlineArgs[kInline];
    std::vector<void*> heapArgs;
    void** raw = inlineArgs;
    if (given > kInline) {
        heapArgs.resize(given);
        raw = heapArgs.data();
    }
    for (size_t i = 0; i < given; ++i)
        raw[i] = Argument(domain, member, i, (*args)[i]);
    return ResultValue(domain.Invoke(member.method, member.isStatic ? nullptr : self, given ? raw : nullptr));
}

void RequireInstance(const Member& member, MonoObject* self, const HotType& type) {
    if (!member.isStatic && self == nullptr)
        Fail(FailureKind::NullReference,
             fmt::format("{}.{} is an instance member, and the chain has no object", type.FullName(), member.name));
}

Value FirstElement(const InvokeStack& step) {
    if (step.param->empty())
        throw std::out_of_range(fmt::format("{}: the list of the value to set is empty", step.Name));
    return (*step.param)[0];
}

// The storage of a static field, after the static initialiser of the class that declares it has run (the runtime
// runs it once). It is run through the runtime's own library, so that an initialiser that throws reaches the
// caller as its error; the runtime's field access would end the process. A write must come after it, or the
// initialiser would run at the next read and overwrite what was written.
MonoVTable* InitializedStorageOf(ScriptDomain& domain, MonoClassField* field) {
    static MonoMethod* runClassConstructor = mono_class_get_method_from_name(
        mono_class_from_name(mono_get_corlib(), "System.Runtime.CompilerServices", "RuntimeHelpers"),
        "RunClassConstructor", 1);
    MonoClass* owner = mono_field_get_parent(field); // a static found up the base chain is not the derived class's
    MonoType* handle = mono_class_get_type(owner);   // a RuntimeTypeHandle holds the type pointer and nothing else
    void* args[1] = {&handle};
    domain.Invoke(runClassConstructor, nullptr, args);
    // An initialiser that reloads the game took this domain, and the field, with it.
    if (domain.IsDropped()) throw DomainDropped("the script domain was dropped by a static initialiser");
    MonoVTable* vtable = mono_class_vtable(domain.RuntimeDomain(), owner);
    if (vtable == nullptr)
        Fail(FailureKind::General, fmt::format("the class of the static field {} cannot be loaded",
                                               mono_field_get_name(field)));
    return vtable;
}

// Reads the property, or writes the step's first element and passes `cur` on.
Value RunProperty(ScriptDomain& domain, const InvokeStack& step, const Member& member, const Target& target,
                  const Value& cur) {
    if (!step.param) {
        if (member.method == nullptr) Fail(FailureKind::Argument, fmt::format("{} cannot be read", step.Name));
        return ResultValue(domain.Invoke(member.method, member.isStatic ? nullptr : target.object, nullptr));
    }
    if (member.setter == nullptr) Fail(FailureKind::Argument, fmt::format("{} cannot be set", step.Name));
    void* raw[1] = {Argument(domain, member, 0, FirstElement(step))};
    domain.Invoke(member.setter, member.isStatic ? nullptr : target.object, raw);
    return cur;
}

// Returns the new current value; `unchanged` when the step leaves it as it was.
Value RunStep(ScriptDomain& domain, InvokeStack& step, const Target& target, const Value& cur, bool loadedOnly) {
    if (step.invokeType != InvokeType::Method && step.invokeType != InvokeType::Property &&
        step.invokeType != InvokeType::Field)
        return cur;
    const Member& member = Resolve(domain, *target.type, step, loadedOnly);
    RequireInstance(member, target.object, *target.type);
    switch (step.invokeType) {
    case InvokeType::Method: {
        std::vector<Value>* args = step.param.get();
        std::vector<Value> local;
        if (step.paramFullName) {
            // The caller's own list grows to the number of parameter type names; a missing list is a new one
            // for this call only.
            if (args == nullptr) args = &local;
            while (args->size() < step.paramFullName->size())
                args->emplace_back(Value::Null(AnyType()));
        }
        return CallMethod(domain, member, target.object, args);
    }
    case InvokeType::Property:
        return RunProperty(domain, step, member, target, cur);
    case InvokeType::Field: {
        // A native field is reached through its contract property.
        if (member.field == nullptr) return RunProperty(domain, step, member, target, cur);
        MonoClassField* field = member.field;
        MonoVTable* storage = member.isStatic ? InitializedStorageOf(domain, field) : nullptr;
        if (!step.param)
            return ResultValue(mono_field_get_value_object(domain.RuntimeDomain(), field,
                                                           member.isStatic ? nullptr : target.object));
        void* raw = Argument(domain, member, 0, FirstElement(step));
        if (storage != nullptr)
            mono_field_static_set_value(storage, field, raw);
        else
            mono_field_set_value(target.object, field, raw);
        return cur;
    }
    }
    return cur;
}

// A chain. `start` is the class for a chain by class name (cur starts null), else null.
Value RunChain(ScriptDomain& domain, HotType* start, Value cur, std::span<InvokeStack> steps) {
    bool byClass = start != nullptr;
    Target target{nullptr, start};
    for (InvokeStack& step : steps) {
        // A chain by class keeps the type of the last non-null result across a null one (and so reaches
        // statics); a chain by object needs an object at every step.
        if (!cur.IsNothing() || !byClass)
            target = TargetOf(domain, cur);
        else
            target.object = nullptr;
        cur = RunStep(domain, step, target, cur, !byClass);
    }
    return cur;
}

// The object is a live behaviour adapter (directly, or as the hot object bound to one). An adapter that outlived
// the domain of its hot object (its scene object survives scene loads) stands for nothing any more.
bool IsLiveAdapter(const Value& v) {
    if (v.IsNothing()) return false;
    Object* native = nullptr;
    if (v.GetKind() == Kind::Object)
        native = v.AsObject();
    else if (IsHotObject(v))
        native = HotObject::NativeCounterpart(ToManaged(v));
    auto* adapter = dynamic_cast<HotBehaviourAdapter*>(native);
    return adapter != nullptr && adapter->IsAlive() && HotObjectOf(adapter->ILInstance()) != nullptr;
}

// Two values name the same object (both nothing counts as the same).
bool SameObject(const Value& a, const Value& b) {
    if (a.IsNothing() || b.IsNothing()) return a.IsNothing() && b.IsNothing();
    if (a.GetKind() == Kind::Object && b.GetKind() == Kind::Object) return a.AsObject() == b.AsObject();
    if (IsHotObject(a) || IsHotObject(b)) return ToManaged(a) == ToManaged(b);
    return a.Holder() == b.Holder() && a.Type() == b.Type();
}

// A dependent entry cache: fetched again when its owner is no longer the current game manager, or when empty.
Value Dependent(Value& cache, Value& owner, const std::function<Value(const Value&)>& fetch) {
    Value gameManager = ScriptHostManager::GameManagerObj();
    if (!SameObject(owner, gameManager)) cache = Value();
    if (cache.IsNothing()) {
        owner = gameManager;
        cache = fetch(gameManager);
    }
    return cache;
}

std::array<InvokeStack, 1> Read(InvokeType kind, const char* name) {
    return {InvokeStack{name, kind, nullptr, nullptr}};
}

void CallOnGameManager(const char* method) {
    auto steps = std::array{InvokeStack{method, InvokeType::Method, nullptr, nullptr}};
    ScriptHostManager::Invoke(ScriptHostManager::GameManagerObj(), steps);
}

} // namespace

// ---- the domain ----

ScriptDomain* ScriptHostManager::appdomain() {
    HostState& s = S();
    if (!s.domain || s.domain->IsDropped()) {
        s.domain = ScriptDomain::Create();
        s.registered = false;
    }
    // A domain that holds a game already (its registrations failed) is not loaded again: a second game is refused.
    if (!s.isLoading && !s.domain->HasGame()) {
        std::filesystem::path folder = std::filesystem::path(Application::streamingAssetsPath()) / "HotUpdate";
        std::filesystem::path dllFile = folder / dllPath, pdbFile = folder / pdbPath;
        if (std::filesystem::exists(dllFile)) {
            std::vector<uint8_t> dll = ReadFileBytes(dllFile);
            std::vector<uint8_t> pdb;
            if (std::filesystem::exists(pdbFile)) pdb = ReadFileBytes(pdbFile);
            s.domain->LoadGame(dll, pdb, dllPath);
            s.isLoading = true;
            RunRegistrations(s);
        }
    }
    return s.domain.get();
}

void ScriptHostManager::set_appdomain(std::nullptr_t) {
    HostState& s = S();
    std::shared_ptr<ScriptDomain> old = std::move(s.domain);
    s.domain.reset();
    s.isLoading = false;
    s.registered = false;
    ClearCaches(s);
    s.cacheGeneration = 0;
    if (old) old->Drop();
}

bool ScriptHostManager::isLoading() {
    return S().isLoading;
}

void ScriptHostManager::InstanceAppDomain(std::span<const uint8_t> dll, std::span<const uint8_t> pdb) {
    HostState& s = S();
    if (s.domain && !s.domain->IsDropped()) return;
    s.domain = ScriptDomain::Create();
    s.registered = false;
    if (dll.empty()) return;
    s.domain->LoadGame(dll, pdb, dllPath);
    RunRegistrations(s);
    s.isLoading = true;
}

void ScriptHostManager::SetStartupRegistrations(std::function<void(ScriptDomain&)> registrations) {
    S().registrations = std::move(registrations);
}

void ScriptHostManager::Reset() {
    set_appdomain(nullptr);
    HostState& s = S();
    s.gameManager = s.networkManager = s.networkOwner = s.userInfo = s.userOwner = s.appFacade = s.appFacadeOwner =
        Value();
}

// ---- chains ----

Value ScriptHostManager::Invoke(std::string_view className, std::span<InvokeStack> invokeStacks) {
    ScriptDomain& domain = CachedDomain();
    // Called code may drop the domain (a reload); it must outlive this chain's frames.
    std::shared_ptr<ScriptDomain> keep = domain.shared_from_this();
    HotType* type = domain.FindType(className);
    if (type == nullptr) return Value();
    return RunChain(domain, type, Value(), invokeStacks);
}

Value ScriptHostManager::Invoke(const Value& instance, std::span<InvokeStack> invokeStacks) {
    if (instance.IsNothing()) Fail(FailureKind::NullReference, "a by-name chain was started on a null object");
    ScriptDomain& domain = CachedDomain();
    std::shared_ptr<ScriptDomain> keep = domain.shared_from_this();
    return RunChain(domain, nullptr, instance, invokeStacks);
}

MonoMethod* ScriptHostManager::GetMethod(const HotType& type, std::string_view name,
                                         std::span<HotType* const> parameterTypes) {
    HotMethod* method = parameterTypes.empty() ? MethodByName(type, name) : type.FindMethod(name, parameterTypes);
    return method ? method->Method() : nullptr;
}

// The runtime's look-ups by name walk the base chain themselves.
MonoProperty* ScriptHostManager::GetProperty(const HotType& type, std::string_view name) {
    return mono_class_get_property_from_name(type.Class(), std::string(name).c_str());
}

MonoClassField* ScriptHostManager::GetField(const HotType& type, std::string_view name) {
    return mono_class_get_field_from_name(type.Class(), std::string(name).c_str());
}

// ---- entry objects ----

Value ScriptHostManager::GameManagerObj() {
    HostState& s = S();
    if (!s.gameManager.IsNothing() && !IsLiveAdapter(s.gameManager)) s.gameManager = Value();
    if (s.gameManager.IsNothing()) {
        auto steps = Read(InvokeType::Property, "Instance");
        s.gameManager = Invoke(std::string_view("GameManager"), steps);
    }
    return s.gameManager;
}

bool ScriptHostManager::HasGameManager() {
    return isLoading() && !GameManagerObj().IsNothing();
}

Value ScriptHostManager::NetworkManagerObj() {
    HostState& s = S();
    return Dependent(s.networkManager, s.networkOwner, [](const Value& gameManager) {
        auto steps = Read(InvokeType::Property, "NetworkManager");
        return Invoke(gameManager, steps);
    });
}

Value ScriptHostManager::UserInfoObj() {
    HostState& s = S();
    return Dependent(s.userInfo, s.userOwner, [](const Value& gameManager) {
        auto steps = Read(InvokeType::Field, "UserInfo");
        return Invoke(gameManager, steps);
    });
}

Value ScriptHostManager::AppFacadeObj() {
    HostState& s = S();
    return Dependent(s.appFacade, s.appFacadeOwner, [](const Value&) {
        auto steps = Read(InvokeType::Property, "Instance");
        return Invoke(std::string_view("AppFacade"), steps);
    });
}

// ---- the start-up's one-call operations ----

void ScriptHostManager::ReloadGame() {
    CallOnGameManager("reloadGame");
}

void ScriptHostManager::InitGameData() {
    CallOnGameManager("InitGameData");
}

void ScriptHostManager::ReLoadingComponent() {
    if (Handle<SceneObject> old = SceneObject::Find("GameManager")) Destroy(old.Get());
    Handle<SceneObject> gameManager = SceneObject::Create("GameManager");
    DontDestroyOnLoad(*gameManager);
    HotComponenetHelper::AddComponent(*gameManager, "GameManager");
    if (Handle<SceneObject> guard = SceneObject::Find("NetGuard")) Destroy(guard.Get());
    S().gameManager = Value();
}

Value ScriptHostManager::GetLoginNotice() {
    auto steps = std::array{InvokeStack{"Instance", InvokeType::Property, nullptr, nullptr},
                            InvokeStack{"GetLoginNotice_Enumer", InvokeType::Method, nullptr, nullptr}};
    Value result = Invoke(std::string_view("DataManager"), steps);
    if (result.IsNothing()) return Value();
    MonoObject* object = ToManaged(result);
    MonoClass* enumerator = mono_class_from_name(mono_get_corlib(), "System.Collections", "IEnumerator");
    if (object == nullptr || !mono_class_is_assignable_from(enumerator, mono_object_get_class(object))) return Value();
    return result;
}

void ScriptHostManager::ShowServerSelect() {
    auto steps = std::array{InvokeStack{"ShowSerSelectUI", InvokeType::Method, nullptr, nullptr}};
    Invoke(std::string_view("ChangeAreaPageControl"), steps);
}

void ScriptHostManager::ChangeBGVolume() {
    // Checked first: reading the game manager would create a domain and load the shipped assembly.
    if (!isLoading()) return;
    Value gameManager = GameManagerObj();
    if (gameManager.IsNothing()) return;
    auto steps = std::array{InvokeStack{"AudioManager", InvokeType::Property, nullptr, nullptr},
                            InvokeStack{"ChangeBGVolume", InvokeType::Method, nullptr, nullptr}};
    Invoke(gameManager, steps);
}

} // namespace garrison
