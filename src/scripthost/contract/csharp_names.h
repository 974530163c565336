#pragma once
// CSharpNames: how reflected types and names are spelled in the contract's C#.

#include <optional>
#include <string>
#include <string_view>

namespace garrison {

struct TypeInfo;

// Where a registered type sits in C#: a dotted full name whose prefix is another registered type is nested in
// it ("ObjectPool.PoolData"); any other dotted prefix is a namespace.
//
// A registered name of the form `Base<Arg>` (one argument, a registered type or a number, boolean or text)
// is one instantiation of the generic family `Base<T>`: all instantiations of one base share one generic C#
// class, whose runtime name is "Base`1".
struct CSharpPlace {
    std::string nameSpace;                     // empty: the global namespace
    std::string name;                          // the simple name as the runtime knows it ("PoolData", "BetterList`1")
    const TypeInfo* outer = nullptr;           // the enclosing type of a nested type
    std::string fullName;                      // "ObjectPool.PoolData", "BetterList<SceneObject>"
    std::string genericBase;                   // a family instantiation: the family's C# name ("BetterList")
    const TypeInfo* genericArgument = nullptr; // ... and its argument (SceneObject)
    std::string error;                         // why the type cannot be placed; empty when it can
};

struct CSharpNames {
    static CSharpPlace PlaceOf(const TypeInfo& type);
    // The C# text of a type where a member uses it ("int", "global::Vector3", "global::Garrison.LiveList<int>",
    // "global::System.Action<string>"); empty, with the reason in `why` ("which is not reflected"), when the type
    // cannot appear in the contract.
    static std::string TypeText(const TypeInfo& type, std::string* why = nullptr);
    // The spelling, inside a generic family's class, of a member type that is `a` in the instantiation with
    // argument `argA` and `b` in the one with `argB`: the positions where each is its own argument are "T".
    // Nullopt when the two cannot be one generic type. `mentionsT` is set when the spelling uses T.
    static std::optional<std::string> Unify(const TypeInfo& a, const TypeInfo& argA, const TypeInfo& b,
                                            const TypeInfo& argB, bool* mentionsT);
    // The type as a bind error names it: the reflected full name, or the C++ name of an unregistered class
    // ("Handle<Widget>" for an engine object).
    static std::string DisplayName(const TypeInfo& type);
    static std::string Escape(std::string_view name); // "@event" for a keyword
    // The field that holds a value type's property in C#: the struct keeps its native layout in these, and the
    // property of the member's own name reads and writes it.
    static std::string BackingField(std::string_view property) { return "__" + std::string(property); }
    static bool IsKeyword(std::string_view name);
    // The reflected name, with list, map and callback names built from their parts ("List<Vector2>").
    // The full name a parameter type is tested by: "System.Int32", "System.String", "Vector3".
    static std::string ParameterTypeName(const TypeInfo& type);
};

} // namespace garrison
