/*
 * Maps runtime type names to the views through which JSON code reads and writes values of hot
 * classes, lists and maps. Of takes the lock and parses the name; Resolve then finds a view or
 * makes one, and the view's Build calls Resolve again for its members, elements or keys. Views
 * made here stay in views_ under the text of their type name, so they are reused and can point at
 * each other. They hold no values themselves: calls on a value go to the class or to the shared
 * collections object.
 */
#include "scripthost/hot_json.h"

#include <cstdint>
#include <stdexcept>

namespace garrison {

namespace {

constexpr std::string_view kDictionaryName = "System.Collections.Generic.Dictionary`2";

struct ScalarName {
    std::string_view name;
    // A function, so that the type description is asked for at look-up and not while static
    // objects are being set up.
    const TypeInfo& (*type)();
};

const ScalarName kScalars[] = {
    {"System.Boolean", []() -> const TypeInfo& { return TypeOf<bool>(); }},
    {"System.SByte", []() -> const TypeInfo& { return TypeOf<int8_t>(); }},
    {"System.Byte", []() -> const TypeInfo& { return TypeOf<uint8_t>(); }},
    {"System.Int16", []() -> const TypeInfo& { return TypeOf<int16_t>(); }},
    {"System.UInt16", []() -> const TypeInfo& { return TypeOf<uint16_t>(); }},
    {"System.Int32", []() -> const TypeInfo& { return TypeOf<int32_t>(); }},
    {"System.UInt32", []() -> const TypeInfo& { return TypeOf<uint32_t>(); }},
    {"System.Int64", []() -> const TypeInfo& { return TypeOf<int64_t>(); }},
    {"System.UInt64", []() -> const TypeInfo& { return TypeOf<uint64_t>(); }},
    {"System.Single", []() -> const TypeInfo& { return TypeOf<float>(); }},
    {"System.Double", []() -> const TypeInfo& { return TypeOf<double>(); }},
    {"System.String", []() -> const TypeInfo& { return TypeOf<std::string>(); }},
    {"System.Object", []() -> const TypeInfo& { return TypeOf<Value>(); }},
};

} // namespace

// Null means only that the name is no scalar; Resolve then goes on to native types and hot
// classes.
const JsonType* RuntimeScalarJsonType(std::string_view fullName) {
    for (const ScalarName& s : kScalars)
        if (s.name == fullName) return &JsonTypeOf(s.type());
    return nullptr;
}

// ---- Views ----

class HotJsonTypes::ClassView final : public JsonType {
public:
    explicit ClassView(HotJsonClass& cls) : class_(cls) {}

    // Runs once the view is in views_, so a member of the class's own type finds it there. A
    // member whose type has no view still keeps its place, so members_ and class_.Members() match
    // index for index.
    void Build(HotJsonTypes& types) {
        const std::vector<HotJsonMember>& members = class_.Members();
        for (size_t i = 0; i < members.size(); ++i) {
            JsonMember m;
            m.name = members[i].name;
            m.readable = members[i].readable;
            m.writable = members[i].writable;
            // The index itself travels in the pointer field: member 2 is stored as the address 2.
            // It must not be dereferenced; Index turns it back into a number.
            m.member = reinterpret_cast<const void*>(static_cast<uintptr_t>(i));
            try {
                m.type = &types.Resolve(ParseRuntimeTypeName(members[i].typeName));
            } catch (const std::exception&) {
                m.type = nullptr; // engine objects, delegates: not data
            }
            members_.push_back(std::move(m));
        }
    }

    const std::string& Name() const override { return class_.FullName(); }
    Kind GetKind() const override { return class_.IsEnum() ? Kind::Enum : Kind::Record; }
    // Only an enum has constants of its own to search; a record gets the base class's answer.
    bool FindConstant(std::string_view name, int64_t& value) const override {
        if (!class_.IsEnum()) return JsonType::FindConstant(name, value);
        return class_.FindConstant(name, value);
    }
    Value New() const override { return class_.New(); }
    std::span<const JsonMember> Members() const override { return members_; }
    Value Get(const Value& object, const JsonMember& m) const override { return class_.Get(object, Index(m)); }
    void Set(const Value& object, const JsonMember& m, const Value& v) const override {
        class_.Set(object, Index(m), v);
    }

private:
    static size_t Index(const JsonMember& m) { return reinterpret_cast<uintptr_t>(m.member); }

    HotJsonClass& class_;
    std::vector<JsonMember> members_;
};

class HotJsonTypes::ListView final : public JsonType {
public:
    // text_ is made from name_ because the parameter has been moved from by then. This relies on
    // name_ being declared before text_.
    ListView(RuntimeTypeName name, HotJsonCollections& collections)
        : name_(std::move(name)), text_(name_.Text()), collections_(collections) {}

    void Build(HotJsonTypes& types) {
        // An array drops its rank and a list takes its type argument: System.Int32[] and a list of
        // System.Int32 both have the element type System.Int32.
        RuntimeTypeName element = name_.arrayRank == 1 ? RuntimeTypeName{name_.name, name_.arguments, 0}
                                                        : name_.arguments[0];
        element_ = &types.Resolve(element);
    }

    const std::string& Name() const override { return text_; }
    Kind GetKind() const override { return Kind::List; }
    Value New() const override { return collections_.NewList(name_); }
    // The type name goes along with the filled list, so the result can depend on whether an array
    // or a list is wanted.
    Value Finish(const Value& filled) const override { return collections_.FinishList(name_, filled); }
    const JsonType* Element() const override { return element_; }
    size_t Count(const Value& list) const override { return collections_.Count(list); }
    Value At(const Value& list, size_t index) const override { return collections_.At(list, index); }
    void Append(const Value& list, const Value& item) const override { collections_.Append(list, item); }

private:
    RuntimeTypeName name_;
    std::string text_;
    HotJsonCollections& collections_;
    // Null until Build has run. Not owned: it points at a view held in views_ or at one of the
    // engine's.
    const JsonType* element_ = nullptr;
};

class HotJsonTypes::MapView final : public JsonType {
public:
    MapView(RuntimeTypeName name, HotJsonCollections& collections)
        : name_(std::move(name)), text_(name_.Text()), collections_(collections) {}

    // The key is checked by name before anything is built, so that a failed map leaves no view behind that
    // refers to it.
    void Build(HotJsonTypes& types) {
        const RuntimeTypeName& key = name_.arguments[0];
        bool plain = key.arguments.empty() && key.arrayRank == 0;
        const JsonType* scalar = plain ? RuntimeScalarJsonType(key.name) : nullptr;
        // hotClass is asked only for a plain name that is no scalar, and an enum is the one kind
        // of hot class accepted as a key. System.Int32 and System.String pass, System.Double
        // throws, and so does an array or generic type.
        HotJsonClass* hot = plain && !scalar && types.finders_.hotClass ? types.finders_.hotClass(key.name) : nullptr;
        bool scalarKey = scalar && (IsIntegerKind(scalar->GetKind()) || scalar->GetKind() == Kind::String);
        if (!scalarKey && !(hot && hot->IsEnum())) throw JsonMappingError(text_ + " has keys of type " + key.Text());
        key_ = &types.Resolve(key);
        element_ = &types.Resolve(name_.arguments[1]);
    }

    const std::string& Name() const override { return text_; }
    Kind GetKind() const override { return Kind::Map; }
    Value New() const override { return collections_.NewMap(name_); }
    const JsonType* Element() const override { return element_; }
    const JsonType* Key() const override { return key_; }
    std::vector<Value> Keys(const Value& map) const override { return collections_.Keys(map); }
    Value Lookup(const Value& map, const Value& key) const override { return collections_.Lookup(map, key); }
    void Put(const Value& map, const Value& key, const Value& item) const override {
        collections_.Put(map, key, item);
    }

private:
    RuntimeTypeName name_;
    std::string text_;
    HotJsonCollections& collections_;
    const JsonType* key_ = nullptr;
    const JsonType* element_ = nullptr;
};

// The nativeType and hotClass finders may be empty: each is tested before it is called, and an
// empty one simply finds nothing.
HotJsonTypes::HotJsonTypes(Finders finders, HotJsonCollections& collections)
    : finders_(std::move(finders)), collections_(collections) {}
HotJsonTypes::~HotJsonTypes() = default;

const JsonType& HotJsonTypes::Of(std::string_view runtimeTypeName) {
    // Held for the whole call. Resolve takes no lock and calls itself through the views' Build, so
    // it must be entered with this one held.
    std::lock_guard lock(mutex_);
    RuntimeTypeName name;
    try {
        name = ParseRuntimeTypeName(runtimeTypeName);
    } catch (const std::invalid_argument& e) {
        // Callers thus get the same error type for a name that does not parse as for one that has
        // no JSON form.
        throw JsonMappingError(e.what());
    }
    return Resolve(name);
}

// Scalars and wrapped native types have the engine's views; lists, maps and hot classes get views of their own,
// inserted before they are built so that a class that refers to itself finds its own view.
const JsonType& HotJsonTypes::Resolve(const RuntimeTypeName& name) {
    std::string key = name.Text();
    if (auto it = views_.find(key); it != views_.end()) return *it->second;
    if (name.arguments.empty() && name.arrayRank == 0) {
        if (const JsonType* scalar = RuntimeScalarJsonType(name.name)) return *scalar;
        if (finders_.nativeType)
            if (const TypeInfo* native = finders_.nativeType(name.name)) return JsonTypeOf(*native);
    }
    std::unique_ptr<JsonType> view;
    // Building waits until the view is in views_. The raw pointer each lambda captures survives
    // the move of the unique_ptr, since the view itself stays where it is.
    std::function<void()> build;
    if (name.IsList()) {
        auto list = std::make_unique<ListView>(name, collections_);
        build = [this, v = list.get()] { v->Build(*this); };
        view = std::move(list);
    } else if (name.arrayRank == 0 && name.name == kDictionaryName && name.arguments.size() == 2) {
        auto map = std::make_unique<MapView>(name, collections_);
        build = [this, v = map.get()] { v->Build(*this); };
        view = std::move(map);
    } else if (name.arrayRank == 0 && name.arguments.empty()) {
        HotJsonClass* cls = finders_.hotClass ? finders_.hotClass(name.name) : nullptr;
        if (cls == nullptr) throw JsonMappingError("no type " + key + " is loaded");
        auto record = std::make_unique<ClassView>(*cls);
        build = [this, v = record.get()] { v->Build(*this); };
        view = std::move(record);
    } else {
        throw JsonMappingError(key + " cannot be held in JSON");
    }
    // Taken before the move, which empties view. The reference stays valid as the map grows,
    // because views_ holds pointers to the views.
    const JsonType& built = *view;
    // Take a class Node with a list of Node: Node's view goes in, its Build resolves the list, and
    // the list's Build finds Node in views_ instead of starting over without end.
    views_.emplace(key, std::move(view));
    try {
        build();
    } catch (...) {
        // Only lists and maps fail, on their own element or key types, before any other view can refer to them.
        views_.erase(key);
        // Within ClassView::Build the error ends there and leaves one member without a type;
        // otherwise it travels up to the caller of Of.
        throw;
    }
    return built;
}

} // namespace garrison
