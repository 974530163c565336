#include "scripthost/call_registry.h"

#include "engine/reflect.h"
#include "scripthost/hot_type.h"
#include "scripthost/managed_error.h"
#include "scripthost/marshal.h"
#include "scripthost/native_callbacks.h"
#include "scripthost/script_domain.h"

#include <mono/metadata/class.h>
#include <mono/metadata/loader.h>
#include <mono/metadata/metadata.h>
#include <mono/metadata/object.h>

#include <deque>

namespace garrison {

// ---- CallRegistry ----

bool CallRegistry::Register(uint32_t slot, RedirectHandler handler) {
    if (handler.body == nullptr) throw std::invalid_argument("a redirection needs a body");
    if (slot >= entries_.size()) entries_.resize(slot + 1);
    Entry& e = entries_[slot];
    if (e.state != State::None) return false;
    e.state = State::Body;
    e.handler = handler;
    ++count_;
    ++bodies_;
    return true;
}

bool CallRegistry::RegisterMember(uint32_t slot) {
    if (slot >= entries_.size()) entries_.resize(slot + 1);
    Entry& e = entries_[slot];
    if (e.state != State::None) return false;
    e.state = State::Member;
    ++count_;
    return true;
}

const RedirectHandler* CallRegistry::Find(uint32_t slot) const {
    if (slot >= entries_.size() || entries_[slot].state != State::Body) return nullptr;
    return &entries_[slot].handler;
}

bool CallRegistry::IsRegistered(uint32_t slot) const {
    return slot < entries_.size() && entries_[slot].state != State::None;
}

void CallRegistry::MarkServedByRuntime(int row, std::string what) {
    for (RuntimeServed& r : runtimeServed_)
        if (r.row == row) {
            r.what = std::move(what);
            return;
        }
    runtimeServed_.push_back({row, std::move(what)});
}

// ---- AdaptorRegistry ----

void AdaptorRegistry::Register(Adaptor adaptor) {
    if (adaptor.baseType == nullptr) throw std::invalid_argument("an adaptor needs a native base type");
    for (const Adaptor& a : adaptors_)
        if (a.baseType == adaptor.baseType)
            Fail(FailureKind::General,
                 "Crossbinding Adapter for " + adaptor.baseType->FullName() + " is already added.");
    adaptors_.push_back(std::move(adaptor));
}

const AdaptorRegistry::Adaptor* AdaptorRegistry::ForBase(const TypeInfo& baseType) const {
    for (const Adaptor& a : adaptors_)
        if (a.baseType == &baseType) return &a;
    return nullptr;
}

const AdaptorRegistry::Adaptor* AdaptorRegistry::ForClass(const HotType& hotClass) const {
    if (adaptors_.empty()) return nullptr;
    // The nearest base class first, then the interfaces the class implements.
    for (const HotType* t = &hotClass; t != nullptr; t = t->Base()) {
        if (!t->IsNative() || t->Native() == nullptr) continue;
        if (const Adaptor* a = ForBase(*t->Native())) return a;
    }
    for (const Adaptor& a : adaptors_) {
        if (!a.baseType->isInterface) continue;
        HotType* native = hotClass.Domain().NativeType(*a.baseType);
        if (native != nullptr && mono_class_is_assignable_from(native->Class(), hotClass.Class())) return &a;
    }
    return nullptr;
}

// ---- DelegateRegistry ----

namespace {

std::string NameOf(const TypeInfo* t) {
    return t ? t->FullName() : std::string("void");
}

std::string ClassName(MonoClass* klass) {
    char* name = mono_type_get_name(mono_class_get_type(klass));
    std::string out = name ? name : "";
    mono_free(name);
    return out;
}

bool IsGenericActionOrFunc(MonoClass* klass) {
    std::string_view ns = mono_class_get_namespace(klass), name = mono_class_get_name(klass);
    return ns == "System" && (name == "Action" || name.starts_with("Action`") || name.starts_with("Func`"));
}

// Function types made for delegates that cross where native code takes any value, one per signature.
const TypeInfo& SignatureType(const DelegateSignature& s) {
    static std::mutex lock;
    static std::deque<std::pair<DelegateSignature, TypeInfo>> types;
    std::lock_guard guard(lock);
    for (const auto& [sig, type] : types)
        if (sig == s) return type;
    auto& [sig, type] = types.emplace_back(s, TypeInfo{});
    type.name = s.Describe();
    type.kind = Kind::Function;
    type.args = s.params;
    type.result = s.isFunction ? s.result : nullptr;
    type.size = sizeof(Callable);
    return type;
}

} // namespace

std::string DelegateSignature::Describe() const {
    std::string out = isFunction ? "Func<" : "Action";
    if (!isFunction && !params.empty()) out += "<";
    for (size_t i = 0; i < params.size(); ++i)
        out += (i ? "," : "") + NameOf(params[i]);
    if (isFunction)
        out += std::string(params.empty() ? "" : ",") + NameOf(result) + ">";
    else if (!params.empty())
        out += ">";
    return out;
}

void DelegateRegistry::RegisterConvertor(const TypeInfo& nativeFunctionType, std::string managedDelegateName) {
    std::lock_guard guard(lock_);
    for (Convertor& c : convertors_)
        if (c.type == &nativeFunctionType) {
            c.managedName = std::move(managedDelegateName);
            return;
        }
    convertors_.push_back({&nativeFunctionType, std::move(managedDelegateName)});
}

void DelegateRegistry::RegisterAction(std::vector<const TypeInfo*> params) {
    std::lock_guard guard(lock_);
    signatures_.push_back({std::move(params), nullptr, false});
}

void DelegateRegistry::RegisterFunction(std::vector<const TypeInfo*> params, const TypeInfo& result) {
    std::lock_guard guard(lock_);
    signatures_.push_back({std::move(params), &result, true});
}

bool DelegateRegistry::HasSignature(const DelegateSignature& signature) const {
    if (!signature.isFunction && signature.params.empty()) return true; // the parameterless action is built in
    std::lock_guard guard(lock_);
    for (const DelegateSignature& s : signatures_)
        if (s == signature) return true;
    return false;
}

std::string DelegateRegistry::ConvertorFor(const TypeInfo& nativeFunctionType) const {
    std::lock_guard guard(lock_);
    for (const Convertor& c : convertors_)
        if (c.type == &nativeFunctionType) return c.managedName;
    return {};
}

size_t DelegateRegistry::ConvertorCount() const {
    std::lock_guard guard(lock_);
    return convertors_.size();
}

size_t DelegateRegistry::SignatureCount() const {
    std::lock_guard guard(lock_);
    return signatures_.size();
}

DelegateSignature DelegateRegistry::SignatureOf(MonoObject* managedDelegate) {
    MonoClass* klass = mono_object_get_class(managedDelegate);
    MonoMethod* invoke = mono_get_delegate_invoke(klass);
    if (invoke == nullptr) Fail(FailureKind::InvalidCast, ClassName(klass) + " is no delegate");
    MonoMethodSignature* sig = mono_method_signature(invoke);
    DelegateSignature out;
    void* iter = nullptr;
    while (MonoType* t = mono_signature_get_params(sig, &iter)) {
        MonoClass* p = mono_class_from_mono_type(t);
        const TypeInfo* r = ReflectedTypeOf(p);
        if (r == nullptr)
            Fail(FailureKind::InvalidCast,
                 ClassName(klass) + ": parameter type " + ClassName(p) + " has no native counterpart");
        out.params.push_back(r);
    }
    MonoType* ret = mono_signature_get_return_type(sig);
    if (ret != nullptr && mono_type_get_type(ret) != MONO_TYPE_VOID) {
        MonoClass* r = mono_class_from_mono_type(ret);
        out.result = ReflectedTypeOf(r);
        if (out.result == nullptr)
            Fail(FailureKind::InvalidCast,
                 ClassName(klass) + ": result type " + ClassName(r) + " has no native counterpart");
        out.isFunction = true;
    }
    return out;
}

Value DelegateRegistry::Convert(MonoObject* managedDelegate, const TypeInfo& nativeFunctionType) const {
    if (managedDelegate == nullptr) return Value::Null(nativeFunctionType);
    if (nativeFunctionType.kind != Kind::Function)
        throw std::invalid_argument(nativeFunctionType.FullName() + " is no function type");
    MonoClass* klass = mono_object_get_class(managedDelegate);
    std::string name = ClassName(klass);
    std::string convertor = ConvertorFor(nativeFunctionType);
    bool accepted = !convertor.empty() && convertor == name;
    if (!accepted && IsGenericActionOrFunc(klass)) {
        DelegateSignature sig = SignatureOf(managedDelegate);
        // The carrier must take what the native type passes and give what it wants.
        DelegateSignature wanted{nativeFunctionType.args, nativeFunctionType.result,
                                 nativeFunctionType.result != nullptr};
        bool fits = sig.params.size() == wanted.params.size() && sig.isFunction == wanted.isFunction;
        accepted = fits && HasSignature(sig);
    }
    if (!accepted)
        Fail(FailureKind::InvalidCast, "cannot pass a " + name + " where " + nativeFunctionType.FullName() +
                                           " is wanted: no delegate convertor or registered signature allows it");
    return CallableValue(managedDelegate, nativeFunctionType);
}

Value DelegateRegistry::ConvertAny(MonoObject* managedDelegate) const {
    if (managedDelegate == nullptr) return Value();
    DelegateSignature sig = SignatureOf(managedDelegate);
    if (!HasSignature(sig))
        Fail(FailureKind::InvalidCast, "cannot pass a " + ClassName(mono_object_get_class(managedDelegate)) +
                                           " to native code: the signature " + sig.Describe() + " is not registered");
    return CallableValue(managedDelegate, SignatureType(sig));
}

} // namespace garrison
