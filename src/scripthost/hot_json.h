#pragma once
// JSON views of managed types, for the engine's JSON object mapper.
//
// The mapper reads and writes hot classes by member name as it does reflected records. The host reads a hot class
// once through the runtime and hands it over as a HotJsonClass (its public fields and properties with the
// runtime's names of their types, or its constants for an enumeration), and makes and walks managed lists, arrays
// and dictionaries through HotJsonCollections. HotJsonTypes turns a runtime type name into the JsonType view the
// mapper walks: the runtime's scalars map onto the engine's scalar views, List`1 and arrays onto lists,
// Dictionary`2 onto maps, wrapped native types onto their reflected views, and every other name onto the hot
// class the domain has of that name.
//
// Nothing here touches the runtime: the host implements HotJsonClass and HotJsonCollections over it.

#include "engine/json_mapping.h"
#include "scripthost/hot_message_codec.h"

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace garrison {

// A public field or property of a hot class.
struct HotJsonMember {
    std::string name;
    std::string typeName; // the runtime's name of its type
    bool readable = true;
    bool writable = true;
};

// A hot class or enumeration as the host reads it. Members are addressed by their index in Members(), which
// lists them in declaration order, base classes first.
class HotJsonClass {
public:
    virtual ~HotJsonClass() = default;
    virtual const std::string& FullName() const = 0;
    virtual bool IsEnum() const = 0;
    // Enumerations: the value of the constant of that name; false when there is none.
    virtual bool FindConstant(std::string_view name, int64_t& value) const = 0;
    virtual const std::vector<HotJsonMember>& Members() const = 0;
    virtual Value New() const = 0; // the public parameterless constructor's object
    virtual Value Get(const Value& object, size_t member) const = 0;
    virtual void Set(const Value& object, size_t member, const Value& value) const = 0;
};

// Managed collections, by the runtime's name of their type: List`1[T] and T[] (an array is filled as a list and
// then finished into an array), Dictionary`2[K,V].
class HotJsonCollections {
public:
    virtual ~HotJsonCollections() = default;
    virtual Value NewList(const RuntimeTypeName& type) = 0;
    virtual Value FinishList(const RuntimeTypeName& type, const Value& filled) = 0;
    virtual size_t Count(const Value& list) = 0;
    virtual Value At(const Value& list, size_t index) = 0;
    virtual void Append(const Value& list, const Value& item) = 0;
    virtual Value NewMap(const RuntimeTypeName& type) = 0;
    virtual std::vector<Value> Keys(const Value& map) = 0; // in the dictionary's own order
    virtual Value Lookup(const Value& map, const Value& key) = 0;
    virtual void Put(const Value& map, const Value& key, const Value& item) = 0;
};

// The engine's view of a runtime scalar name ("System.Int32", "System.String", "System.Object" for any scalar),
// or null when the name is no scalar.
const JsonType* RuntimeScalarJsonType(std::string_view fullName);

// One domain's JSON views of managed types, built on first use and dropped with the domain.
class HotJsonTypes {
public:
    struct Finders {
        // The hot class or enumeration of a full name, or null; answers live as long as this object.
        std::function<HotJsonClass*(std::string_view fullName)> hotClass;
        // The reflected type of a wrapped native type's full name, or null.
        std::function<const TypeInfo*(std::string_view fullName)> nativeType;
    };
    HotJsonTypes(Finders finders, HotJsonCollections& collections);
    ~HotJsonTypes();

    // Throws JsonMappingError for a name that names no type JSON can hold.
    const JsonType& Of(std::string_view runtimeTypeName);

private:
    class ClassView;
    class ListView;
    class MapView;
    const JsonType& Resolve(const RuntimeTypeName& name);

    Finders finders_;
    HotJsonCollections& collections_;
    std::recursive_mutex mutex_;
    std::map<std::string, std::unique_ptr<JsonType>, std::less<>> views_;
};

} // namespace garrison
