#include "scripthost/contract/csharp_names.h"

#include "engine/reflect.h"
#include "scripthost/contract/shape.h"

#include <algorithm>
#include <cctype>
#include <iterator>
#include <map>
#include <vector>

namespace garrison {

namespace {

constexpr std::string_view kKeywords[] = {
    "abstract", "as",      "base",    "bool",       "break",    "byte",     "case",      "catch",     "char",
    "checked",  "class",   "const",   "continue",   "decimal",  "default",  "delegate",  "do",        "double",
    "else",     "enum",    "event",   "explicit",   "extern",   "false",    "finally",   "fixed",     "float",
    "for",      "foreach", "goto",    "if",         "implicit", "in",       "int",       "interface", "internal",
    "is",       "lock",    "long",    "namespace",  "new",      "null",     "object",    "operator",  "out",
    "override", "params",  "private", "protected",  "public",   "readonly", "ref",       "return",    "sbyte",
    "sealed",   "short",   "sizeof",  "stackalloc", "static",   "string",   "struct",    "switch",    "this",
    "throw",    "true",    "try",     "typeof",     "uint",     "ulong",    "unchecked", "unsafe",    "ushort",
    "using",    "virtual", "void",    "volatile",   "while"};

// Splits "A.B<C.D>.E" at the dots outside angle brackets.
std::vector<std::string> SplitDotted(std::string_view name) {
    std::vector<std::string> parts(1);
    int depth = 0;
    for (char c : name) {
        if (c == '<') ++depth;
        if (c == '>') --depth;
        if (c == '.' && depth == 0)
            parts.emplace_back();
        else
            parts.back() += c;
    }
    return parts;
}

// The argument of a family instantiation's name "Base<Arg>": a registered type or a scalar.
const TypeInfo* ScalarNamed(std::string_view name) {
    static const std::map<std::string_view, const TypeInfo*> scalars = {
        {"Boolean", &BoolType()},          {"String", &StringType()},
        {"SByte", &NumberType<int8_t>()},  {"Byte", &NumberType<uint8_t>()},
        {"Int16", &NumberType<int16_t>()}, {"UInt16", &NumberType<uint16_t>()},
        {"Int32", &NumberType<int32_t>()}, {"UInt32", &NumberType<uint32_t>()},
        {"Int64", &NumberType<int64_t>()}, {"UInt64", &NumberType<uint64_t>()},
        {"Single", &NumberType<float>()},  {"Double", &NumberType<double>()}};
    auto it = scalars.find(name);
    return it == scalars.end() ? nullptr : it->second;
}

// Splits "BetterList<SceneObject>" into its base and argument; false for any other name.
bool SplitGeneric(std::string_view name, std::string* base, const TypeInfo** argument, std::string* error) {
    size_t open = name.find('<');
    if (open == std::string_view::npos) return false;
    if (name.back() != '>' || open == 0) {
        *error = "its name " + std::string(name) + " is not a C# name";
        return true;
    }
    std::string_view inner = name.substr(open + 1, name.size() - open - 2);
    *base = std::string(name.substr(0, open));
    *argument = nullptr;
    if (inner.find_first_of("<>,") != std::string_view::npos) {
        *error = "a generic family takes one argument that is not generic itself";
        return true;
    }
    if (const TypeInfo* t = TypeInfo::Find(inner); t != nullptr && t->FullName() == inner)
        *argument = t;
    else
        *argument = ScalarNamed(inner);
    if (*argument == nullptr) *error = "its argument " + std::string(inner) + " is not a reflected type";
    return true;
}

bool IsIdentifier(std::string_view name) {
    if (name.empty() || std::isdigit(static_cast<unsigned char>(name[0]))) return false;
    return std::all_of(name.begin(), name.end(),
                       [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; });
}

std::string StripOurNamespace(std::string name) {
    for (size_t at; (at = name.find("garrison::")) != std::string::npos;)
        name.erase(at, 10);
    return name;
}

const char* ScalarText(Kind kind) {
    switch (kind) {
    case Kind::Bool:
        return "bool";
    case Kind::Int8:
        return "sbyte";
    case Kind::UInt8:
        return "byte";
    case Kind::Int16:
        return "short";
    case Kind::UInt16:
        return "ushort";
    case Kind::Int32:
        return "int";
    case Kind::UInt32:
        return "uint";
    case Kind::Int64:
        return "long";
    case Kind::UInt64:
        return "ulong";
    case Kind::Float:
        return "float";
    case Kind::Double:
        return "double";
    case Kind::String:
        return "string";
    case Kind::Any:
        return "object";
    case Kind::Void:
        return "void";
    default:
        return nullptr;
    }
}

constexpr size_t kMaxCallbackParams = 4;

} // namespace

bool CSharpNames::IsKeyword(std::string_view name) {
    return std::find(std::begin(kKeywords), std::end(kKeywords), name) != std::end(kKeywords);
}

std::string CSharpNames::Escape(std::string_view name) {
    return IsKeyword(name) ? "@" + std::string(name) : std::string(name);
}

CSharpPlace CSharpNames::PlaceOf(const TypeInfo& type) {
    CSharpPlace place;
    const std::string full = type.FullName();
    std::vector<std::string> parts = SplitDotted(full);
    // The longest proper prefix that is a registered type encloses this one.
    size_t outerParts = 0;
    for (size_t n = parts.size() - 1; n > 0 && place.outer == nullptr; --n) {
        std::string prefix;
        for (size_t i = 0; i < n; ++i)
            prefix += (i ? "." : "") + parts[i];
        if (const TypeInfo* t = TypeInfo::Find(prefix); t != nullptr && t->FullName() == prefix) {
            place.outer = t;
            outerParts = n;
        }
    }
    std::string simple = parts.back();
    if (SplitGeneric(simple, &place.genericBase, &place.genericArgument, &place.error)) {
        if (place.outer != nullptr && place.error.empty()) place.error = "a generic family cannot be nested";
        if (!place.error.empty()) return place;
        simple = place.genericBase;
    }
    if (place.outer != nullptr) {
        if (parts.size() - outerParts != 1) {
            place.error = "it would be nested in " + place.outer->FullName() + " through " + parts[outerParts] +
                          ", which is not a reflected type";
        }
        place.name = simple;
        place.fullName = PlaceOf(*place.outer).fullName + "." + place.name;
    } else {
        for (size_t i = 0; i + 1 < parts.size(); ++i)
            place.nameSpace += (i ? "." : "") + parts[i];
        place.name = simple;
        place.fullName = place.nameSpace.empty() ? place.name : place.nameSpace + "." + place.name;
    }
    if (place.genericArgument != nullptr) {
        // The argument is spelled as C# spells it inside the family's name.
        std::string argument = TypeText(*place.genericArgument);
        if (argument.rfind("global::", 0) == 0) argument.erase(0, 8);
        place.fullName += "<" + argument + ">";
        place.name += "`1";
        if (!IsIdentifier(place.genericBase)) place.error = "its name " + type.name + " is not a C# name";
        return place;
    }
    if (place.error.empty() && !IsIdentifier(place.name))
        place.error = "its name " + type.name + " is not a C# name";
    else if (place.error.empty() && IsKeyword(place.name))
        place.error = "its name " + place.name + " is a C# keyword";
    for (const std::string& part : SplitDotted(place.nameSpace))
        if (place.error.empty() && !place.nameSpace.empty() && (!IsIdentifier(part) || IsKeyword(part)))
            place.error = "its namespace " + place.nameSpace + " is not a C# name";
    return place;
}

// The reflected name of a type, built from its parts for lists, maps and callbacks: their own names were made
// when first used, which may be before their element types were registered, so they depend on start-up order.
std::string CanonicalName(const TypeInfo& type) {
    auto joined = [](std::string head, const std::vector<const TypeInfo*>& args, const TypeInfo* result) {
        std::vector<const TypeInfo*> all = args;
        if (result != nullptr) all.push_back(result);
        if (all.empty()) return head;
        head += '<';
        for (size_t i = 0; i < all.size(); ++i)
            head += (i ? "," : "") + CanonicalName(*all[i]);
        return head + '>';
    };
    switch (type.kind) {
    case Kind::List:
        return joined("List", type.args, nullptr);
    case Kind::Map:
        return joined("Dictionary", type.args, nullptr);
    case Kind::Function:
        return joined(type.result ? "Func" : "Action", type.args, type.result);
    default:
        return type.registered ? type.FullName() : StripOurNamespace(type.name);
    }
}

std::string CSharpNames::DisplayName(const TypeInfo& type) {
    if (!type.registered && type.kind == Kind::Object) return "Handle<" + StripOurNamespace(type.name) + ">";
    return CanonicalName(type);
}

std::string CSharpNames::TypeText(const TypeInfo& type, std::string* why) {
    auto refuse = [&](std::string reason) {
        if (why != nullptr) *why = std::move(reason);
        return std::string();
    };
    if (const char* scalar = ScalarText(type.kind)) return scalar;
    switch (type.kind) {
    case Kind::Enum:
    case Kind::Struct:
    case Kind::Object:
    case Kind::Record: {
        if (!type.registered) return refuse("which is not reflected");
        CSharpPlace place = PlaceOf(type);
        if (!place.error.empty()) return refuse("which cannot be placed: " + place.error);
        if (place.genericArgument != nullptr) {
            std::string base = place.nameSpace.empty() ? place.genericBase : place.nameSpace + "." + place.genericBase;
            return "global::" + base + "<" + TypeText(*place.genericArgument) + ">";
        }
        return "global::" + place.fullName;
    }
    case Kind::List: {
        if (IsByteArray(type)) return "byte[]";
        std::string inner;
        std::string element = TypeText(*type.args.at(0), &inner);
        if (element.empty())
            return refuse("whose element type " + DisplayName(*type.args[0]) + " " + inner.substr(inner.find(' ') + 1));
        return "global::Garrison.LiveList<" + element + ">";
    }
    case Kind::Map: {
        const TypeInfo& key = *type.args.at(0);
        std::string inner;
        std::string keyText = TypeText(key, &inner);
        if (keyText.empty())
            return refuse("whose key type " + DisplayName(key) + " " + inner.substr(inner.find(' ') + 1));
        std::string valueText = TypeText(*type.args.at(1), &inner);
        if (valueText.empty())
            return refuse("whose value type " + DisplayName(*type.args[1]) + " " + inner.substr(inner.find(' ') + 1));
        return "global::Garrison.LiveMap<" + keyText + ", " + valueText + ">";
    }
    case Kind::Function: {
        if (type.args.size() > kMaxCallbackParams)
            return refuse("which has more than " + std::to_string(kMaxCallbackParams) + " parameters");
        std::vector<std::string> texts;
        std::string inner;
        for (size_t i = 0; i < type.args.size(); ++i) {
            std::string t = TypeText(*type.args[i], &inner);
            if (t.empty())
                return refuse("whose parameter " + std::to_string(i + 1) + " has type " + DisplayName(*type.args[i]) +
                              ", " + inner);
            texts.push_back(std::move(t));
        }
        if (type.result != nullptr) {
            std::string t = TypeText(*type.result, &inner);
            if (t.empty()) return refuse("whose result has type " + DisplayName(*type.result) + ", " + inner);
            texts.push_back(std::move(t));
        }
        std::string text = type.result != nullptr ? "global::System.Func" : "global::System.Action";
        if (!texts.empty()) {
            text += '<';
            for (size_t i = 0; i < texts.size(); ++i)
                text += (i ? ", " : "") + texts[i];
            text += '>';
        }
        return text;
    }
    default:
        return refuse("whose kind " + std::string(KindName(type.kind)) + " has no C# form");
    }
}

std::optional<std::string> CSharpNames::Unify(const TypeInfo& a, const TypeInfo& argA, const TypeInfo& b,
                                              const TypeInfo& argB, bool* mentionsT) {
    if (&a == &argA && &b == &argB) {
        *mentionsT = true;
        return "T";
    }
    if (a.kind != b.kind) return std::nullopt;
    // A byte array is no LiveList<byte>: it unifies only with itself.
    if (IsByteArray(a) || IsByteArray(b)) return &a == &b ? std::optional<std::string>("byte[]") : std::nullopt;
    auto unifyAll = [&](std::string head, std::vector<const TypeInfo*> as,
                        std::vector<const TypeInfo*> bs) -> std::optional<std::string> {
        if (as.size() != bs.size()) return std::nullopt;
        head += '<';
        for (size_t i = 0; i < as.size(); ++i) {
            std::optional<std::string> one = Unify(*as[i], argA, *bs[i], argB, mentionsT);
            if (!one) return std::nullopt;
            head += (i ? ", " : "") + *one;
        }
        return head + '>';
    };
    auto withResult = [](const TypeInfo& t) {
        std::vector<const TypeInfo*> all = t.args;
        if (t.result != nullptr) all.push_back(t.result);
        return all;
    };
    switch (a.kind) {
    case Kind::List:
        return unifyAll("global::Garrison.LiveList", a.args, b.args);
    case Kind::Map:
        return unifyAll("global::Garrison.LiveMap", a.args, b.args);
    case Kind::Function:
        if ((a.result == nullptr) != (b.result == nullptr)) return std::nullopt;
        return unifyAll(a.result ? "global::System.Func" : "global::System.Action", withResult(a), withResult(b));
    case Kind::Object:
    case Kind::Record:
    case Kind::Struct: {
        if (!a.registered || !b.registered) return std::nullopt;
        CSharpPlace pa = PlaceOf(a), pb = PlaceOf(b);
        if (pa.genericArgument == nullptr || pb.genericArgument == nullptr || pa.genericBase != pb.genericBase ||
            pa.nameSpace != pb.nameSpace)
            return &a == &b ? std::optional<std::string>(TypeText(a)) : std::nullopt;
        std::string base = pa.nameSpace.empty() ? pa.genericBase : pa.nameSpace + "." + pa.genericBase;
        return unifyAll("global::" + base, {pa.genericArgument}, {pb.genericArgument});
    }
    default:
        return &a == &b ? std::optional<std::string>(TypeText(a)) : std::nullopt;
    }
}

std::string CSharpNames::ParameterTypeName(const TypeInfo& type) {
    if (IsNumberKind(type.kind) || type.kind == Kind::Bool || type.kind == Kind::String || type.kind == Kind::Void)
        return "System." + type.name;
    if (type.kind == Kind::Any) return "System.Object";
    return CanonicalName(type);
}

} // namespace garrison
