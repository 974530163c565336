/*
 * Converts JSON text to engine values and back, steered by JsonType views that say what a type is
 * and how to build or read it. JsonTypeOf builds the views of reflected types under one lock,
 * resolving member, element and key types recursively. JsonToObject parses the text, then Reader
 * walks document and view side by side: New makes a container, its parts are read and stored, and
 * Finish gives the result. JsonFromObject has Writer walk value and view the other way and dumps
 * the document. Both walks pass along a member path for error texts and a depth held to
 * kMaxJsonDepth.
 */
#include "engine/json_mapping.h"

#include "engine/numbers.h"
#include "engine/reflected_views.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <limits>
#include <map>
#include <mutex>

namespace garrison {

using Json = nlohmann::ordered_json;

namespace {

// The base class's defaults end here, so a view overrides just what its kind supports and a call
// for the wrong kind throws with the type's name.
[[noreturn]] void NotA(const JsonType& type, const char* what) {
    throw JsonMappingError(type.Name() + " is not " + what);
}

} // namespace

bool JsonType::FindConstant(std::string_view, int64_t&) const { NotA(*this, "an enumeration"); }
Value JsonType::New() const { NotA(*this, "a record, list or map"); }
// Unlike its neighbours this default does not throw: a type that is no record has no members, so
// FindMember returns null for it.
std::span<const JsonMember> JsonType::Members() const { return {}; }
Value JsonType::Get(const Value&, const JsonMember&) const { NotA(*this, "a record"); }
void JsonType::Set(const Value&, const JsonMember&, const Value&) const { NotA(*this, "a record"); }
const JsonType* JsonType::Element() const { NotA(*this, "a list or map"); }
const JsonType* JsonType::Key() const { NotA(*this, "a map"); }
size_t JsonType::Count(const Value&) const { NotA(*this, "a list"); }
Value JsonType::At(const Value&, size_t) const { NotA(*this, "a list"); }
void JsonType::Append(const Value&, const Value&) const { NotA(*this, "a list"); }
void JsonType::Clear(const Value&) const { NotA(*this, "a list that can be emptied"); }
std::vector<Value> JsonType::Keys(const Value&) const { NotA(*this, "a map"); }
Value JsonType::Lookup(const Value&, const Value&) const { NotA(*this, "a map"); }
void JsonType::Put(const Value&, const Value&, const Value&) const { NotA(*this, "a map"); }

// Exact, case-sensitive search in which the first match wins. The pointer leads into the view's
// own member storage and lives no longer than that. Null means the name is unknown, which Reader
// takes as a member to ignore.
const JsonMember* JsonType::FindMember(std::string_view name) const {
    for (const JsonMember& m : Members())
        if (m.name == name) return &m;
    return nullptr;
}

namespace {

// JSON member names are text, so a map key must be of a kind that MapKey can rebuild from a
// string. Booleans and floating-point keys are refused.
bool IsKeyKind(Kind kind) { return IsIntegerKind(kind) || kind == Kind::String || kind == Kind::Enum; }

// ---- The view of a reflected type ----

class ReflectedJsonType final : public JsonType {
public:
    // Keeps a reference, so the TypeInfo must outlive the view. Members, element and key stay
    // empty until Build has run.
    explicit ReflectedJsonType(const TypeInfo& type) : type_(type), name_(type.FullName()) {}

    // Fills in the parts that depend on other types, getting their views through `resolve`. It
    // throws for a type that JSON cannot hold.
    void Build(const JsonType& (*resolve)(const TypeInfo&)) {
        switch (type_.kind) {
        case Kind::Record: {
            // New needs createRecord, so a record that cannot be constructed is refused here and
            // not at the first read.
            if (type_.createRecord == nullptr) Fail("has no public default constructor");
            std::vector<const TypeInfo*> chain;
            // The walk goes from derived to base, and inserting at the front reverses it: for C
            // derived from B derived from A the chain ends as A, B, C. Members are collected, and
            // later written, in that order.
            for (const TypeInfo* t = &type_; t != nullptr; t = t->base) chain.insert(chain.begin(), t);
            for (const TypeInfo* t : chain)
                for (const FieldInfo& f : t->fields) {
                    if (f.isStatic) continue;
                    JsonMember m;
                    m.name = f.name;
                    // Stored untyped and cast back in Info, so the FieldInfo must stay at this
                    // address for as long as the view is used.
                    m.member = &f;
                    m.readable = f.getter != nullptr;
                    m.writable = f.setter != nullptr && !f.readOnly;
                    // One unsupported member does not spoil the record. It stays in the list with
                    // a null type, so that Writer can skip it and Reader can report it by name
                    // instead of ignoring it as unknown.
                    try {
                        m.type = &resolve(*f.type);
                    } catch (const JsonMappingError&) {
                        m.type = nullptr; // an engine object or callback: not data
                    }
                    members_.push_back(std::move(m));
                }
            break;
        }
        case Kind::List:
            element_ = &resolve(*type_.args[0]);
            break;
        case Kind::Map:
            // Checked before either type is resolved, so the error names the map and its key type.
            if (!IsKeyKind(type_.args[0]->kind)) Fail("has keys of type " + type_.args[0]->FullName());
            key_ = &resolve(*type_.args[0]);
            element_ = &resolve(*type_.args[1]);
            break;
        // For a record's member the catch above absorbs this error. Lists and maps have no such
        // catch, so an unsupported element type rules out the whole container.
        case Kind::Struct:
        case Kind::Object:
        case Kind::Function:
        case Kind::Void:
            Fail("cannot be held in JSON");
        default:
            break;
        }
    }

    const std::string& Name() const override { return name_; }
    Kind GetKind() const override { return type_.kind; }
    // An unknown name returns false and leaves `value` untouched; asking a type that is no
    // enumeration throws through the base class.
    bool FindConstant(std::string_view name, int64_t& value) const override {
        if (type_.kind != Kind::Enum) return JsonType::FindConstant(name, value);
        const EnumConstant* c = type_.FindConstant(name);
        if (c == nullptr) return false;
        value = c->value;
        return true;
    }
    // Lists and maps are made through createRecord as well. The shared pointer is handed over
    // beside the raw one, because `made` itself ends with this call.
    Value New() const override {
        if (type_.createRecord == nullptr) return JsonType::New();
        std::shared_ptr<void> made = type_.createRecord();
        return Value::Reference(type_, made.get(), made);
    }
    std::span<const JsonMember> Members() const override { return members_; }
    Value Get(const Value& record, const JsonMember& member) const override { return Info(member).Get(record); }
    void Set(const Value& record, const JsonMember& member, const Value& value) const override {
        Info(member).Set(record, value);
    }
    const JsonType* Element() const override { return element_ ? element_ : JsonType::Element(); }
    const JsonType* Key() const override { return key_ ? key_ : JsonType::Key(); }
    size_t Count(const Value& list) const override { return Ops().size(list.Ptr()); }
    Value At(const Value& list, size_t index) const override { return Ops().get(list.Ptr(), index, list); }
    void Append(const Value& list, const Value& item) const override {
        // Inserting at the index equal to the size puts the item last: a list of three gets it at
        // index 3.
        Ops().insert(list.Ptr(), Ops().size(list.Ptr()), item);
    }
    void Clear(const Value& list) const override { Ops().clear(list.Ptr()); }
    std::vector<Value> Keys(const Value& map) const override { return MapOf().keys(map.Ptr()); }
    Value Lookup(const Value& map, const Value& key) const override { return MapOf().get(map.Ptr(), key, map); }
    void Put(const Value& map, const Value& key, const Value& item) const override {
        MapOf().set(map.Ptr(), key, item);
    }

private:
    // Valid only for members that Build made, since those carry a FieldInfo here. A member of
    // another kind of view must never be passed in.
    static const FieldInfo& Info(const JsonMember& m) { return *static_cast<const FieldInfo*>(m.member); }
    const ListOps& Ops() const {
        // Called only for its exception: the base Count ignores its argument and throws with the
        // type's name, so the dereference below is reached only when there are list operations.
        // MapOf does the same through Keys.
        if (type_.list == nullptr) JsonType::Count(Value());
        return *type_.list;
    }
    const MapOps& MapOf() const {
        if (type_.map == nullptr) JsonType::Keys(Value());
        return *type_.map;
    }
    [[noreturn]] void Fail(const std::string& what) const { throw JsonMappingError(name_ + " " + what); }

    const TypeInfo& type_;
    std::string name_;
    std::vector<JsonMember> members_;
    const JsonType* element_ = nullptr;
    const JsonType* key_ = nullptr;
};

ReflectedViews<ReflectedJsonType, JsonType>& Views() {
    // Allocated once and never deleted, so references to views stay usable even while other static
    // objects are being destroyed at exit.
    static auto* views = new ReflectedViews<ReflectedJsonType, JsonType>();
    return *views;
}

// Passes itself on as the resolver for nested types. It takes no lock, so the caller must hold
// Views().mutex, as JsonTypeOf does.
const JsonType& ResolveView(const TypeInfo& type) {
    return Views().Resolve(type, &ResolveView);
}

// ---- Reading ----

std::string Path(const std::string& path, std::string_view member) {
    // An empty path is the document root and gets no dot: "data", then index 2, then "uid" grow
    // into "data[2].uid".
    return path.empty() ? std::string(member) : path + "." + std::string(member);
}
std::string Path(const std::string& path, size_t index) { return path + "[" + std::to_string(index) + "]"; }

[[noreturn]] void Fail(const std::string& path, const std::string& what) {
    throw JsonMappingError((path.empty() ? std::string() : path + ": ") + what);
}

std::string Shown(const Json& j) {
    // The replace handler keeps dump from throwing on invalid UTF-8, which would hide the error
    // being reported. Long values are cut to 40 bytes plus dots.
    std::string text = j.dump(-1, ' ', false, Json::error_handler_t::replace);
    return text.size() > 40 ? text.substr(0, 40) + "..." : text;
}

const TypeInfo& IntegerType(Kind kind) {
    switch (kind) {
    case Kind::Int8:
        return TypeOf<int8_t>();
    case Kind::UInt8:
        return TypeOf<uint8_t>();
    case Kind::Int16:
        return TypeOf<int16_t>();
    case Kind::UInt16:
        return TypeOf<uint16_t>();
    case Kind::Int32:
        return TypeOf<int32_t>();
    case Kind::UInt32:
        return TypeOf<uint32_t>();
    case Kind::Int64:
        return TypeOf<int64_t>();
    // Also the answer for UInt64, so callers must pass nothing but integer kinds.
    default:
        return TypeOf<uint64_t>();
    }
}


// A whole number of `kind` from JSON, exactly or not at all.
Value Integer(const Json& j, Kind kind, const std::string& path, const std::string& typeName) {
    // True for signed and unsigned integers alike, but not for 1.0, which the parser stores as
    // floating point.
    if (!j.is_number_integer()) Fail(path, "expected a whole number, got " + Shown(j));
    IntegerRange limits = IntegerRangeOf(kind);
    // Enumeration values travel as int32, the same form Read and MapKey give to a constant found
    // by name.
    const TypeInfo& type = kind == Kind::Enum ? TypeOf<int32_t>() : IntegerType(kind);
    // The parser stores whole numbers without a minus sign as unsigned, so 300 for a UInt8 is
    // caught here, being above 255. Comparing unsigned also covers values that int64 cannot hold.
    if (j.is_number_unsigned()) {
        uint64_t u = j.get<uint64_t>();
        if (u > limits.hi) Fail(path, Shown(j) + " is out of range for " + typeName);
        // Other kinds have an upper limit within int64, so once the check has passed the cast
        // cannot overflow.
        return kind == Kind::UInt64 ? Value::Unsigned(type, u) : Value::Number(type, static_cast<int64_t>(u));
    }
    int64_t i = j.get<int64_t>();
    // Negative numbers arrive here: -1 for a UInt8 is below the lower limit 0. The test for i > 0
    // keeps a negative from being cast to a huge unsigned value and refused by mistake.
    if (i < limits.lo || (i > 0 && static_cast<uint64_t>(i) > limits.hi))
        Fail(path, Shown(j) + " is out of range for " + typeName);
    return Value::Number(type, i);
}

Value MapKey(const std::string& text, const JsonType& keyType, const std::string& path) {
    Kind kind = keyType.GetKind();
    if (kind == Kind::String) return Value::Text(text);
    if (kind == Kind::Enum) {
        int64_t value = 0;
        // A name that is no constant falls through to the number parser, so enumeration keys
        // written as numbers are accepted too.
        if (keyType.FindConstant(text, value)) return Value::Number(TypeOf<int32_t>(), value);
    }
    // A whole number written as a member name: parsed exactly, the whole text.
    Json number;
    try {
        // JSON syntax applies: "12abc" and "007" fail to parse, while "1.5" parses and is refused
        // by the check after it.
        number = Json::parse(text);
    } catch (const Json::exception&) {
        Fail(path, "key \"" + text + "\" is not a whole number");
    }
    if (!number.is_number_integer()) Fail(path, "key \"" + text + "\" is not a whole number");
    return Integer(number, kind, path, keyType.Name());
}

// Holds no state: path and depth travel as arguments. Read picks the case by the view's kind, and
// the container methods call back into Read one level deeper.
class Reader {
public:
    Value Read(const Json& j, const JsonType& type, const std::string& path, int depth) {
        // The root is depth 0, so a value at depth 128 still passes and one at 129 fails.
        if (depth > kMaxJsonDepth) Fail(path, "nested deeper than " + std::to_string(kMaxJsonDepth));
        Kind kind = type.GetKind();
        switch (kind) {
        case Kind::Bool:
            if (!j.is_boolean()) Fail(path, "expected true or false, got " + Shown(j));
            return Value::Boolean(j.get<bool>());
        case Kind::Float:
        case Kind::Double: {
            if (!j.is_number()) Fail(path, "expected a number, got " + Shown(j));
            double d = j.get<double>();
            // Tested as a double before narrowing, since 1e39 does not fit a float. Lost precision
            // is accepted: 0.1 becomes the nearest float.
            if (kind == Kind::Float && std::fabs(d) > std::numeric_limits<float>::max())
                Fail(path, Shown(j) + " is out of range for " + type.Name());
            return kind == Kind::Float ? ToValue(static_cast<float>(d)) : ToValue(d);
        }
        case Kind::String:
            if (j.is_null()) return Value::Null(StringType());
            if (!j.is_string()) Fail(path, "expected a string, got " + Shown(j));
            return Value::Text(j.get<std::string>());
        case Kind::Enum: {
            if (j.is_string()) {
                int64_t value = 0;
                if (!type.FindConstant(j.get_ref<const std::string&>(), value))
                    Fail(path, Shown(j) + " is not a constant of " + type.Name());
                return Value::Number(TypeOf<int32_t>(), value);
            }
            // Only the range is checked, so a number that matches no constant is accepted.
            return Integer(j, kind, path, type.Name());
        }
        case Kind::Any:
            if (j.is_null()) return Value();
            if (j.is_boolean()) return Value::Boolean(j.get<bool>());
            // Must come before the general integer test, which is also true for unsigned numbers.
            // 9223372036854775808 stays a UInt64; whole numbers up to one less become int64.
            if (j.is_number_unsigned() && j.get<uint64_t>() > static_cast<uint64_t>(INT64_MAX))
                return Value::Unsigned(TypeOf<uint64_t>(), j.get<uint64_t>());
            if (j.is_number_integer()) return Value(j.get<int64_t>());
            if (j.is_number()) return Value(j.get<double>());
            if (j.is_string()) return Value::Text(j.get<std::string>());
            Fail(path, "expected a number, boolean or string, got " + Shown(j));
        case Kind::Record:
            return Record(j, type, path, depth);
        case Kind::List:
            return List(j, type, path, depth);
        case Kind::Map:
            return Map(j, type, path, depth);
        default:
            if (IsIntegerKind(kind)) return Integer(j, kind, path, type.Name());
            Fail(path, type.Name() + " cannot be read from JSON");
        }
    }

private:
    Value Record(const Json& j, const JsonType& type, const std::string& path, int depth) {
        if (j.is_null()) return Value();
        if (!j.is_object()) Fail(path, "expected an object for " + type.Name() + ", got " + Shown(j));
        Value record = type.New();
        for (const auto& [name, value] : j.items()) {
            const JsonMember* member = type.FindMember(name);
            if (member == nullptr) continue; // a member this record does not have
            std::string at = Path(path, name);
            if (member->type == nullptr) Fail(at, "a member of " + type.Name() + " that JSON cannot set");
            // Only lists can be filled without a setter; a get-only map or record is an error
            // below.
            const bool inPlace = !member->writable && member->readable && member->type->GetKind() == Kind::List;
            if (!member->writable && !inPlace) Fail(at, "a read-only member of " + type.Name());
            // Errors from deeper reads already carry their full path and pass unchanged. Other
            // exceptions, such as one from a property's setter, get this member's path added.
            try {
                if (inPlace)
                    Refill(value, type.Get(record, *member), *member->type, at, depth + 1);
                else
                    type.Set(record, *member, Read(value, *member->type, at, depth + 1));
            } catch (const JsonMappingError&) {
                throw;
            } catch (const std::exception& e) {
                Fail(at, e.what());
            }
        }
        return type.Finish(record);
    }

    // A get-only list gets the array's elements in place of its own; they are all read before it is emptied.
    void Refill(const Json& j, const Value& list, const JsonType& type, const std::string& path, int depth) {
        // Refill is entered without going through Read, so it checks the depth of the list itself.
        if (depth > kMaxJsonDepth) Fail(path, "nested deeper than " + std::to_string(kMaxJsonDepth));
        if (!j.is_null() && !j.is_array()) Fail(path, "expected an array, got " + Shown(j));
        if (list.IsVoid() || list.IsNull()) Fail(path, "a get-only list that is absent");
        // A bad element throws while the list still has its old contents, because clearing waits
        // until all items are read.
        std::vector<Value> items;
        if (j.is_array()) {
            items.reserve(j.size());
            for (size_t i = 0; i < j.size(); ++i) items.push_back(Read(j[i], *type.Element(), Path(path, i), depth + 1));
        }
        type.Clear(list);
        for (const Value& item : items) type.Append(list, item);
    }

    Value List(const Json& j, const JsonType& type, const std::string& path, int depth) {
        if (j.is_null()) return Value();
        if (!j.is_array()) Fail(path, "expected an array, got " + Shown(j));
        Value list = type.New();
        // Element returns a view or throws, so the dereference needs no null check. Map relies on
        // the same for Key.
        const JsonType& element = *type.Element();
        for (size_t i = 0; i < j.size(); ++i) type.Append(list, Read(j[i], element, Path(path, i), depth + 1));
        return type.Finish(list);
    }

    Value Map(const Json& j, const JsonType& type, const std::string& path, int depth) {
        if (j.is_null()) return Value();
        if (!j.is_object()) Fail(path, "expected an object, got " + Shown(j));
        Value map = type.New();
        const JsonType& key = *type.Key();
        const JsonType& element = *type.Element();
        for (const auto& [name, value] : j.items()) {
            std::string at = Path(path, name);
            // Key and value are both converted before Put runs, but C++ does not fix which comes
            // first, so a pair with two errors may report either.
            type.Put(map, MapKey(name, key, at), Read(value, element, at, depth + 1));
        }
        return type.Finish(map);
    }
};

// ---- Writing ----

class Writer {
public:
    Json Write(const Value& v, const JsonType& type, const std::string& path, int depth) {
        // This also ends the walk through a record that refers back to itself, which would
        // otherwise recurse without end.
        if (depth > kMaxJsonDepth) Fail(path, "nested deeper than " + std::to_string(kMaxJsonDepth));
        Kind kind = type.GetKind();
        // The declared type says nothing about the content here, so the value's own kind decides
        // how it is written.
        if (kind == Kind::Any) return Scalar(v, v.GetKind(), path);
        // An absent list or map is written as null, not as an empty array or object, so the two
        // stay distinct.
        if (v.IsVoid() || v.IsNull()) return nullptr;
        switch (kind) {
        case Kind::Record: {
            Json out = Json::object();
            for (const JsonMember& m : type.Members()) {
                if (m.type == nullptr || !m.readable) continue;
                // The ordered document keeps insertion order, so the output follows the order of
                // Members.
                out[m.name] = Write(type.Get(v, m), *m.type, Path(path, m.name), depth + 1);
            }
            return out;
        }
        case Kind::List: {
            Json out = Json::array();
            const JsonType& element = *type.Element();
            // The count is taken once, so the list must not shrink while its elements are written.
            for (size_t i = 0, n = type.Count(v); i < n; ++i)
                out.push_back(Write(type.At(v, i), element, Path(path, i), depth + 1));
            return out;
        }
        case Kind::Map: {
            Json out = Json::object();
            const JsonType& element = *type.Element();
            for (const Value& key : type.Keys(v)) {
                std::string name = KeyText(key);
                out[name] = Write(type.Lookup(v, key), element, Path(path, name), depth + 1);
            }
            return out;
        }
        default:
            return Scalar(v, kind, path);
        }
    }

private:
    static Json Scalar(const Value& v, Kind kind, const std::string& path) {
        // Needed again because Write sends Any values here before its own null check.
        if (v.IsVoid() || v.IsNull()) return nullptr;
        switch (kind) {
        case Kind::Bool:
            return v.AsBool();
        case Kind::Float:
        case Kind::Double: {
            double d = v.AsDouble();
            // JSON has no NaN or infinity, and the library would silently write null for them.
            if (!std::isfinite(d)) Fail(path, FormatNumber(d) + " cannot be written as JSON");
            // A float goes out as the shortest text that reads back to the same float.
            if (kind == Kind::Float) d = std::stod(FormatNumber(static_cast<float>(d)));
            // For a float, d is by now the double closest to its short text, so 0.1f goes out as
            // 0.1 and not as 0.10000000149011612.
            return d;
        }
        case Kind::String:
            return v.AsString();
        // Kept apart from the other integers because the upper half of its range does not fit the
        // signed result of AsInt.
        case Kind::UInt64:
            return v.AsUInt();
        default:
            if (IsIntegerKind(kind) || kind == Kind::Enum) return v.AsInt();
            Fail(path, "a " + std::string(KindName(kind)) + " value cannot be written as JSON");
        }
    }

    static std::string KeyText(const Value& key) {
        if (key.GetKind() == Kind::String) return key.AsString();
        if (key.GetKind() == Kind::UInt64) return std::to_string(key.AsUInt());
        // Enumeration keys become numbers too, which MapKey accepts when the text is read back.
        return std::to_string(key.AsInt());
    }
};

} // namespace

const JsonType& JsonTypeOf(const TypeInfo& type) {
    // Held for the whole recursive build, and released before the caller uses the view.
    std::lock_guard lock(Views().mutex);
    return ResolveView(type);
}

Value JsonToObject(const JsonType& type, std::string_view text) {
    Json j;
    try {
        // Deeper documents are refused while parsing, before they are built.
        Json::parser_callback_t limit = [](int depth, Json::parse_event_t, Json&) {
            // This exception is not a Json::exception, so the catch below does not relabel it as
            // malformed JSON.
            if (depth > kMaxJsonDepth)
                throw JsonMappingError("JSON nested deeper than " + std::to_string(kMaxJsonDepth));
            return true;
        };
        j = Json::parse(text.begin(), text.end(), limit);
    } catch (const Json::exception& e) { // a parse error, or a number too large for any number type
        throw JsonMappingError(std::string("malformed JSON: ") + e.what());
    }
    return Reader().Read(j, type, "", 0);
}

std::string JsonFromObject(const JsonType& type, const Value& value, bool pretty) {
    Json j = Writer().Write(value, type, "", 0);
    try {
        // An indent of -1 gives a single line. dump throws type_error when a string is not valid
        // UTF-8.
        return j.dump(pretty ? 2 : -1);
    } catch (const Json::type_error& e) {
        throw JsonMappingError(std::string("cannot write JSON: ") + e.what());
    }
}

} // namespace garrison
