#pragma once
// The interpreter's terms over the runtime's classes, objects and methods.
//
// A HotType is a type of a script domain's loaded-type map: a hot class of the game assembly, or the contract
// class of a wrapped native type (or, reached through TypeOf, a class of the runtime's own library). Its views
// are built once and cached; they belong to the domain and die with it.

#include "scripthost/mono_types.h"

#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace garrison {

struct TypeInfo;
class Object;
class ScriptDomain;
class HotType;
class HotMethod;

// An instance field of a hot class. Its index in HotType::Fields() is its id.
struct HotField {
    std::string name;
    MonoClassField* field = nullptr;
    HotType* declaredType = nullptr;
    bool isPublic = false;
    // The full names of the field's custom attributes in declaration order; the not-serialized marker, which
    // the runtime keeps as a field flag, comes last as "System.NonSerializedAttribute".
    std::vector<std::string> attributeNames;
};

class HotType {
public:
    HotType(ScriptDomain& domain, MonoClass* klass);

    const std::string& FullName() const { return fullName_; } // "Outer+Inner", "List`1[[...]]"
    bool IsNative() const { return isNative_; }               // a wrapped native type (a contract class)
    bool IsHot() const { return isHot_; }                     // a class of the game assembly
    // The reflected type of a wrapped native type; for a hot behaviour the adapter's type; else null.
    const TypeInfo* Native() const { return native_; }
    // A hot behaviour: a class of the game assembly whose nearest native base is the behaviour base, so that it
    // stands on an adapter.
    bool IsBehaviour() const { return isHot_ && native_ != nullptr; }
    HotType* Base() const; // null at the root
    bool IsEnum() const;
    bool IsValueType() const;
    bool IsInterface() const;
    bool IsGeneric() const;
    // Identity walk up the bases; interfaces never match.
    bool DerivesFrom(const HotType& base) const;
    MonoClass* Class() const { return class_; }
    ScriptDomain& Domain() const { return *domain_; }

    // Methods up the base chain: by name and parameter count (-1: any), or by exact parameter types. Null when
    // none. Static and instance methods alike.
    HotMethod* FindMethod(std::string_view name, int parameterCount) const;
    HotMethod* FindMethod(std::string_view name, std::span<HotType* const> parameterTypes) const;
    // The methods this class itself declares, in declaration order.
    std::span<HotMethod* const> DeclaredMethods() const;

    // Instance fields of the hot classes of the chain in declaration order, bases first; the index is the
    // field's id. Wrapped native types and the runtime's own classes contribute none.
    std::span<const HotField> Fields() const;
    const HotField* FindField(std::string_view name) const;

    // A new object with its fields at their defaults and no constructor run.
    MonoObject* NewUninitialised() const;
    // A new object made by its public parameterless constructor; ManagedError when it has none or it throws.
    MonoObject* NewConstructed() const;
    MonoReflectionType* ReflectionType() const;

private:
    friend class ScriptDomain;
    HotMethod* Remember(MonoMethod* method) const;
    void BuildFields() const;

    ScriptDomain* domain_;
    MonoClass* class_;
    std::string fullName_;
    bool isNative_ = false;
    bool isHot_ = false;
    const TypeInfo* native_ = nullptr;
    mutable std::once_flag methodsOnce_, fieldsOnce_;
    mutable std::vector<HotMethod*> declared_;
    mutable std::vector<std::unique_ptr<HotMethod>> methods_;
    mutable std::mutex methodsLock_;
    mutable std::vector<HotField> fields_;
};

class HotMethod {
public:
    HotMethod(HotType& owner, MonoMethod* method);

    const std::string& Name() const { return name_; }
    int ParameterCount() const { return parameterCount_; }
    bool IsStatic() const { return isStatic_; }
    HotType& Owner() const { return *owner_; }
    MonoMethod* Method() const { return method_; }
    // The parameter types in order.
    std::span<HotType* const> ParameterTypes() const;
    // The generic arguments of an instantiated generic method; empty otherwise.
    std::span<HotType* const> GenericArguments() const;

private:
    HotType* owner_;
    MonoMethod* method_;
    std::string name_;
    int parameterCount_ = 0;
    bool isStatic_ = false;
    mutable std::once_flag typesOnce_;
    mutable std::vector<HotType*> parameters_, generics_;
};

// A hot object: any managed object of a domain. Its native counterpart is the native object named by its
// wrapper cell (the contract's engine-object base keeps the cell).
struct HotObject {
    static HotType& TypeOf(MonoObject* object);
    // Null when it has none (not an engine-object wrapper, or no cell yet).
    static Object* NativeCounterpart(MonoObject* object);
    // Links `object` (a hot object deriving from the contract's engine-object base) and `native` both ways:
    // the object's cell names `native`, and `native` crosses to managed code as `object` from now on.
    static void SetNativeCounterpart(MonoObject* object, Object* native);
};

} // namespace garrison
