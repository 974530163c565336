#pragma once
// ContractModel: what the managed contract holds, computed from the registered reflection alone, so that the
// tool that writes the contract and the client that loads it agree on every slot number without exchanging
// anything but the contract's version stamp.
//
// One ContractType per registered class, record, value type and enumeration; one MemberSlot per reflected
// field read, field write, method, constructor and hand-written method. Types are ordered by full name and
// the members of a type by name, kind and parameter types, never by registration order, which differs between
// programs that link their libraries in another order. A member that cannot be expressed in C# is left out
// and named in Errors(); the tool refuses to write a contract while there are any.

#include "scripthost/contract/managed_extras.h"
#include "scripthost/contract/shape.h"

#include <array>
#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace garrison {

struct TypeInfo;
struct FieldInfo;
struct MethodInfo;

struct MemberSlot {
    uint32_t id = 0; // dense, canonical order; the C# body passes it
    const TypeInfo* owner = nullptr;
    enum class What : uint8_t { FieldGet, FieldSet, Method, Constructor, Extra } what = What::Method;
    const FieldInfo* field = nullptr;    // FieldGet, FieldSet
    const MethodInfo* method = nullptr;  // Method, Constructor (null: the record's default constructor)
    const ManagedExtra* extra = nullptr; // Extra
    std::string name;                    // the C# name (escaped where it is a keyword)
    int genericArity = 0;
    bool isStatic = false;
    // Full names of the parameter types ("System.Int32", "Vector3", "List<SceneObject>"), as the redirection
    // rows and by-name calls test them. A setter has the field's type as its one parameter.
    std::vector<std::string> parameterTypeNames;
    Shape shape;
    // A value type's instance member: the receiver is passed as the first argument of a static shape (by Ref
    // when it is plain data, so the member may change it) instead of as `self`. See shape.h.
    bool receiverAsArgument = false;
    // A member of a generic family's instantiation: its index among the family class's members, and the C#
    // spelling of its types there (the field's type; or the parameters' types, then the result's), with the
    // family's argument as T.
    int familyEntry = -1;
    std::vector<std::string> genericTypes;
};

struct ContractType {
    const TypeInfo* type = nullptr;
    enum class Form : uint8_t { Class, Struct, Enum, Interface } form = Form::Class;
    std::string nameSpace;           // C# namespace; empty for the global one
    std::string name;                // C# simple name (the inner name of a nested type)
    std::string fullName;            // C# full name without "global::" ("ObjectPool.PoolData", "UI.Image")
    const TypeInfo* outer = nullptr; // the enclosing type of a nested type
    const TypeInfo* base = nullptr;  // the reflected base, in the contract; null at the root
    // One instantiation of a generic family ("BetterList<SceneObject>"): the family's name ("BetterList") and
    // the argument. The C# class is the generic "BetterList`1" of `nameSpace`, bound to the argument's class;
    // members that mention the argument go through CallBoxed, so that every instantiation has one shape.
    std::string genericBase;
    const TypeInfo* genericArgument = nullptr;
    bool blittable = false;      // value types: crosses as bytes
    std::vector<uint32_t> slots; // its member slots, ascending
};

struct BindError {
    std::string member; // "Class.member", or "Class" for the type itself
    std::string reason;
    std::string Describe() const { return "cannot bind " + member + ": " + reason; }
};

class ContractModel {
public:
    // Every registered type, and the hand-written methods of `extras`.
    static ContractModel FromReflection(std::span<const ManagedExtra> extras = AllManagedExtras());
    // The given types only (members naming other registered types still bind). For tests.
    static ContractModel FromTypes(std::span<const TypeInfo* const> types, std::span<const ManagedExtra> extras);

    std::span<const ContractType> Types() const { return types_; }
    std::span<const MemberSlot> Slots() const { return slots_; }
    const ContractType* TypeOf(const TypeInfo& type) const;
    const ContractType* FindType(std::string_view fullName) const; // by C# full name
    const MemberSlot* FindExtra(std::string_view owner, std::string_view name, int genericArity,
                                std::span<const std::string> parameterTypeNames) const;
    std::span<const BindError> Errors() const { return errors_; }

    // The canonical description: one line a type and one a slot, in canonical order. Tests diff it.
    std::string Describe() const;
    // 64-bit FNV-1a over Describe(), which covers the hand-written methods' rows too, so that the client can
    // compute it from its own reflection.
    uint64_t Hash() const;
    // The contract's assembly version 1.h1.h2.h3 from Hash(): three 16-bit pieces of it, each mod 65535.
    std::array<uint16_t, 4> VersionStamp() const;
    static std::string StampText(const std::array<uint16_t, 4>& stamp); // "1.4660.13398.771"

    struct Parts {
        std::vector<ContractType> types;
        std::vector<MemberSlot> slots;
        std::vector<BindError> errors;
    };

private:
    std::vector<ContractType> types_;
    std::vector<MemberSlot> slots_;
    std::vector<BindError> errors_;
    std::map<const TypeInfo*, size_t> byType_;
    std::map<std::string, size_t, std::less<>> byName_;
};

} // namespace garrison
