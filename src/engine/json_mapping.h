#pragma once
// The JSON object mapper: JSON text to records and back, members matched by name.
//
// The mapper sees a type through a JsonType view. Reflected types get theirs from reflection (`JsonTypeOf`); the
// script host gives managed classes a view of their own, and the mapper treats both alike. The rules:
//   - a record is a JSON object; each JSON member sets the record's public member of the same name (a field or a
//     property with a setter); a get-only list member is filled where it stands, emptied and then given the
//     array's elements (JSON null leaves it empty); JSON members the record does not have are ignored, members
//     the JSON leaves out keep what the constructor gave them; JSON null gives a null record;
//   - a list is a JSON array, a map a JSON object whose member names are the keys (whole numbers for integer
//     keys, constant names or numbers for enumeration keys);
//   - whole-number members take JSON integers that fit their type exactly (no rounding, no wrapping), float and
//     double members any JSON number in range, text members JSON strings, boolean members true and false, and
//     enumeration members a constant's name or its number;
//   - writing gives every readable member in declaration order (base class first), floats in their shortest
//     round-trip form, enumerations as numbers; members of types JSON cannot hold (engine objects, callbacks,
//     value types) are left out, and a JSON member that names one is an error.
// Malformed JSON, a value that does not fit its member, or nesting deeper than kMaxJsonDepth is a
// JsonMappingError that names the member path ("data[2].uid: expected a whole number, got \"x\"").

#include "engine/reflect.h"

#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace garrison {

class JsonMappingError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

constexpr int kMaxJsonDepth = 128;

class JsonType;

struct JsonMember {
    std::string name;
    const JsonType* type = nullptr; // null: a member JSON cannot hold
    bool readable = true;
    bool writable = true;
    const void* member = nullptr; // the view's own handle of the member
};

// A view of one type. Scalars need only Name and GetKind; records, lists and maps answer the rest for their kind.
class JsonType {
public:
    virtual ~JsonType() = default;

    virtual const std::string& Name() const = 0;
    // Bool, the number kinds, String, Enum, Any (a scalar of any kind), Record, List or Map.
    virtual Kind GetKind() const = 0;
    // Enumerations: the value of the constant of that name; false when there is none.
    virtual bool FindConstant(std::string_view name, int64_t& value) const;

    // Records, lists and maps: a new empty instance, and the value it becomes once filled (a managed array is
    // filled as a list and finished into an array; for most types it is the instance itself).
    virtual Value New() const;
    virtual Value Finish(const Value& filled) const { return filled; }
    // Records.
    virtual std::span<const JsonMember> Members() const;
    virtual Value Get(const Value& record, const JsonMember& member) const;
    virtual void Set(const Value& record, const JsonMember& member, const Value& value) const;
    // Lists: element type; maps: value type and key type.
    virtual const JsonType* Element() const;
    virtual const JsonType* Key() const;
    virtual size_t Count(const Value& list) const;
    virtual Value At(const Value& list, size_t index) const;
    virtual void Append(const Value& list, const Value& item) const;
    virtual void Clear(const Value& list) const;
    // Maps, in the map's own order.
    virtual std::vector<Value> Keys(const Value& map) const;
    virtual Value Lookup(const Value& map, const Value& key) const;
    virtual void Put(const Value& map, const Value& key, const Value& item) const;

    const JsonMember* FindMember(std::string_view name) const;
};

// The view of a reflected type (records, lists, maps, scalars and enumerations), built on first use and kept for
// the process. Throws JsonMappingError for a type that JSON cannot hold.
const JsonType& JsonTypeOf(const TypeInfo& type);

// Maps JSON text onto a new value of `type`.
Value JsonToObject(const JsonType& type, std::string_view text);
// Writes `value` (of `type`) as JSON text; indented by two spaces when `pretty`.
std::string JsonFromObject(const JsonType& type, const Value& value, bool pretty = false);

// Reflected types: `FromJson<std::vector<std::shared_ptr<CfgInfo>>>(text)`, `ToJson(record)`.
template <class T>
T FromJson(std::string_view text) {
    return FromValue<T>(JsonToObject(JsonTypeOf(TypeOf<T>()), text));
}
template <class T>
std::string ToJson(const T& value, bool pretty = false) {
    return JsonFromObject(JsonTypeOf(TypeOf<T>()), ToValue(value), pretty);
}

} // namespace garrison
