/*
 * Turns a tree of parsed nodes into live scene objects in two passes while the world holds
 * activation back. The first pass walks the nodes depth first, makes objects and components, and
 * records them in one flat list; the second goes through that list, converts the JSON values by
 * the reflected type of their fields and sets them. References are looked up in the same list,
 * which is why the first pass has to finish for the whole document before the second begins. A
 * failure in either pass destroys the roots made so far and leaves as a ContentError.
 */
#include "engine/content/builder.h"

#include "engine/content.h"
#include "engine/content/template.h"
#include "engine/math.h"
#include "engine/platform/asset_bundle.h"
#include "engine/platform/resources.h"
#include "engine/reflect.h"
#include "engine/world.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace garrison::content {

namespace {

// One object made from a node, with its components in the node's order.
struct Built {
    const ObjectNode* node = nullptr;
    Handle<SceneObject> object;
    std::vector<Handle<Component>> components;
    // Index of the parent's entry in the builder's list, or -1 for a root. Indices are used
    // because the list reallocates as it grows, which would leave pointers to its entries
    // dangling.
    int parent = -1;
    std::vector<int> children;
};

// Holds the state of one build. Run appends to the lists and doesn't reset them at its start, so a
// builder serves for one call.
class Builder {
public:
    Builder(const Document& document, const BuildOptions& options) : document_(document), options_(options) {}

    std::vector<Handle<SceneObject>> Run() {
        // Checked before activation is held, so this throw has nothing to undo.
        if (options_.parent != nullptr && !options_.parent->IsAlive())
            throw ContentError(FileName() + ": the parent " + options_.parent->Path() + " is destroyed");
        World& world = World::Get();
        world.HoldActivation();
        try {
            // Every root gets its whole tree here before a field is set, so a field of the first
            // root can refer to an object under the last one.
            for (const ObjectNode& root : document_.roots)
                rootIndices_.push_back(Create(root, options_.parent, -1));
            for (size_t i = 0; i < built_.size(); ++i)
                SetFields(static_cast<int>(i));
            // A check ends here, after the values have been read and set, so it finds the same
            // value errors as a real build. The hook below isn't called and the result is empty.
            if (!options_.activate) {
                // In each exit that undoes the build, the objects are destroyed before activation
                // is released; the other way round they would still be there to be activated.
                Rollback();
                world.ReleaseActivation();
                return {};
            }
            // The hook sees the roots with their fields set but not yet active. What it throws is
            // caught below and undoes the build like a bad value.
            if (options_.beforeActivation) options_.beforeActivation(roots_);
        } catch (const ContentError&) {
            // A ContentError already names its place and is rethrown unchanged; other exceptions
            // get the file name put in front.
            Rollback();
            world.ReleaseActivation();
            throw;
        } catch (const std::exception& e) {
            Rollback();
            world.ReleaseActivation();
            throw ContentError(FileName() + ": " + e.what());
        }
        // This stands outside the try block, so an exception raised from here on doesn't roll the
        // objects back.
        world.ReleaseActivation();
        return roots_;
    }

private:
    // Names the document in errors that belong to no single value. The name is taken from the
    // first root, so an empty document needs the fixed text.
    std::string FileName() const {
        return document_.roots.empty() ? std::string("(empty document)") : *document_.roots.front().where.file;
    }

    // Makes one object with its components, then its children, and returns its index. An entry is
    // appended before its children are made, so a parent's index is lower than theirs: a root with
    // children B and C, where B has one child, gives root 0, B 1, B's child 2 and C 3.
    int Create(const ObjectNode& node, Transform* parent, int parentIndex) {
        // The transform comes into being with the object, so its kind has to be chosen here.
        // Anything but a plain Transform asks for the rect kind.
        bool rect = node.transform.type != &ClassType<Transform>();
        // The suffix goes on the object's name and leaves the node's alone. References compare
        // node names, so "@Door" still finds a root whose object is called "Door(Clone)".
        std::string name = parentIndex < 0 ? node.name + options_.rootSuffix : node.name;
        Handle<SceneObject> object = SceneObject::Create(std::move(name), parent, rect);
        if (parentIndex < 0) {
            // Recorded before components and children are added, so that Rollback can reach a tree
            // whose construction stops halfway.
            roots_.push_back(object);
            // The scene option counts only for roots without a parent; with a parent given, no
            // move is made.
            if (parent == nullptr && options_.scene != nullptr && object->scene() != options_.scene)
                World::Get().MoveToScene(*object, *options_.scene);
        }
        object->tag = node.tag;
        object->layer = node.layer;
        if (!node.active) object->SetActive(false);
        int index = static_cast<int>(built_.size());
        built_.push_back({&node, object, {}, parentIndex, {}});
        // One handle is stored per component node, in the same order, and SetFields relies on this
        // to pair the two lists by position.
        for (const ComponentNode& component : node.components)
            built_[index].components.push_back(object->AddComponent(*component.type));
        for (const ObjectNode& child : node.children) {
            // The call needs a statement of its own. It appends to the list and may move its
            // entries, so a reference to this entry's children taken before the call would no
            // longer be valid.
            int childIndex = Create(child, &object->transform(), index);
            built_[index].children.push_back(childIndex);
        }
        return index;
    }

    void Rollback() {
        // Roots are enough, as their subtrees go with them. The handle is tested because a root
        // may already be gone.
        for (const Handle<SceneObject>& root : roots_)
            if (root) DestroyImmediate(root.Get());
        roots_.clear();
    }

    void SetFields(int index) {
        // Holding a reference is fine in this pass, because the list no longer grows once the
        // roots are created.
        const Built& b = built_[index];
        // The transform is set before the object's other components, so their setters find it
        // already placed.
        Apply(b.node->transform, b.object->transform(), index);
        for (size_t k = 0; k < b.components.size(); ++k) {
            if (!b.components[k]) continue; // removed by an earlier component's set-up
            Apply(b.node->components[k], *b.components[k], index);
        }
    }

    // Fields are set in the order the class declares them (a base's before its own), whatever order the
    // document writes them in: a setter may depend on another field, as a slider's value on its maximum.
    void Apply(const ComponentNode& node, Component& component, int owner) {
        Value self = Value::OfObject(&component);
        // Sorts pointers, which leaves the document's own entries in the order they were written.
        std::vector<const FieldEntry*> ordered;
        for (const FieldEntry& entry : node.fields) ordered.push_back(&entry);
        std::stable_sort(ordered.begin(), ordered.end(), [](const FieldEntry* a, const FieldEntry* b) {
            return DeclarationRank(*a->field) < DeclarationRank(*b->field);
        });
        for (const FieldEntry* entry : ordered) Set(*entry->field, self, entry->value, entry->where, entry->scope, owner);
    }

    // Gives a sort key of the owner's distance from the top of its class chain, then the field's
    // position in its class. With two classes above the owner, its third field ranks (2, 2), after
    // (1, 7) from the base. The field must be the element stored in its owner's list and not a
    // copy, since the position comes from pointer subtraction.
    static std::pair<int, size_t> DeclarationRank(const FieldInfo& field) {
        int depth = 0;
        for (const TypeInfo* t = field.owner->base; t != nullptr; t = t->base) ++depth;
        return {depth, static_cast<size_t>(&field - field.owner->fields.data())};
    }

    // Sets one field of a component or a record. The present value is fetched first because a
    // struct may be written in part and keeps the rest from it.
    void Set(const FieldInfo& field, const Value& self, const Json& json, const Where& where, int scope, int owner) {
        Value current;
        try {
            current = field.Get(self);
        } catch (const std::exception&) {
            // A getter that cannot answer yet; the value is read without a starting point.
        }
        Value value = Read(json, *field.type, where, current, scope, owner);
        try {
            field.Set(self, value);
        } catch (const ContentError&) {
            // A setter may throw an error that already names its place, which a second prefix
            // would only blur.
            throw;
        } catch (const std::exception& e) {
            Fail(where, e.what());
        }
    }

    // ---- Values by the reflected type ----

    Value Read(const Json& j, const TypeInfo& type, const Where& where, const Value& current, int scope, int owner) {
        // Fail always throws, so a case that ends in it never runs on into the next one.
        switch (type.kind) {
        case Kind::Bool:
            if (!j.is_boolean()) Fail(where, "expected true or false");
            return Value::Boolean(j.get<bool>());
        case Kind::Int8:
        case Kind::UInt8:
        case Kind::Int16:
        case Kind::UInt16:
        case Kind::Int32:
        case Kind::UInt32:
        case Kind::Int64:
        case Kind::UInt64:
            return ReadInteger(j, type, where);
        case Kind::Float:
        case Kind::Double: {
            if (!j.is_number()) Fail(where, "expected a number");
            double d = j.get<double>();
            // JSON numbers arrive as doubles. 1e39 is fine as a double but above the largest
            // float, about 3.4e38, and converting it would be undefined behaviour.
            if (type.kind == Kind::Float && std::fabs(d) > std::numeric_limits<float>::max())
                Fail(where, "out of range for " + type.name);
            return Value::Real(type, d);
        }
        case Kind::String:
            if (!j.is_string()) Fail(where, "expected a string");
            return Value::Text(j.get<std::string>());
        case Kind::Enum:
            return ReadEnum(j, type, where);
        case Kind::Struct:
            return ReadStruct(j, type, where, current, scope, owner);
        case Kind::Object: {
            if (j.is_null()) return Value::Null(type);
            // Decides how a string is understood. Types that live in scenes, and the common base
            // Object, accept just the "@" form; for other object types a string without "@" is a
            // resource path.
            bool inScene =
                type.IsA(ClassType<SceneObject>()) || type.IsA(ClassType<Component>()) || &type == &ClassType<Object>();
            if (j.is_string() && j.get_ref<const std::string&>().starts_with('@'))
                return Reference(j.get<std::string>(), type, where, scope, owner);
            // An engine object that lives outside scenes is an asset, named by its resource path.
            if (j.is_string() && !inScene) return Asset(j.get<std::string>(), type, where);
            Fail(where, "expected a reference \"@Path/From/Root\"");
        }
        case Kind::Record:
            return ReadRecord(j, type, where, scope, owner);
        case Kind::List:
            return ReadList(j, type, where, scope, owner);
        case Kind::Map:
            return ReadMap(j, type, where, scope, owner);
        case Kind::Any:
            // With no declared type, the JSON value picks it. The integer test must come before
            // the general number test, which is true for integers too: 5 becomes a 64-bit integer
            // and 5.0 a double.
            if (j.is_boolean()) return Value::Boolean(j.get<bool>());
            if (j.is_number_integer()) return Value(j.get<int64_t>());
            if (j.is_number()) return Value(j.get<double>());
            if (j.is_string()) return Value::Text(j.get<std::string>());
            if (j.is_null()) return Value();
            Fail(where, "expected a number, boolean or string");
        case Kind::Function:
            Fail(where, "a callback cannot be set from content");
        default:
            Fail(where, "a " + type.name + " cannot be set from content");
        }
    }

    static Value ReadInteger(const Json& j, const TypeInfo& type, const Where& where) {
        if (!j.is_number_integer()) Fail(where, "expected a whole number");
        IntegerRange range = IntegerRangeOf(type.kind);
        // The JSON library keeps unsigned numbers apart from signed ones. Reading them as uint64_t
        // first lets the upper half of the UInt64 range through, which would not fit an int64_t.
        if (j.is_number_unsigned()) {
            uint64_t u = j.get<uint64_t>();
            if (u > range.hi) Fail(where, "out of range for " + type.name);
            return type.kind == Kind::UInt64 ? Value::Unsigned(type, u) : Value::Number(type, static_cast<int64_t>(u));
        }
        int64_t v = j.get<int64_t>();
        // The cast to unsigned is guarded by v > 0, because a negative number would turn into a
        // huge one and wrongly exceed the upper bound. -5 for an Int8 passes both tests; -200
        // fails the first.
        if (v < range.lo || (v > 0 && static_cast<uint64_t>(v) > range.hi))
            Fail(where, "out of range for " + type.name);
        return type.kind == Kind::UInt64 ? Value::Unsigned(type, static_cast<uint64_t>(v)) : Value::Number(type, v);
    }

    static Value ReadEnum(const Json& j, const TypeInfo& type, const Where& where) {
        // A name must be one of the type's constants. A number is taken as it is, without looking
        // for a constant of that value.
        if (j.is_string()) {
            const EnumConstant* c = type.FindConstant(j.get_ref<const std::string&>());
            if (c == nullptr) Fail(where, "\"" + j.get<std::string>() + "\" is not a constant of " + type.name);
            return Value::Number(type, c->value);
        }
        if (j.is_number_integer()) return Value::Number(type, j.get<int64_t>());
        Fail(where, "expected a constant of " + type.name);
    }

    Value ReadStruct(const Json& j, const TypeInfo& type, const Where& where, const Value& current, int scope,
                     int owner) {
        bool isColor = &type == &TypeOf<Color>();
        // The special spellings of colours and rotations are tried first; what they don't take
        // goes on to the general array and object forms.
        if (isColor && j.is_string()) {
            Color c;
            if (!Color::Parse(j.get<std::string>(), c)) Fail(where, "expected a colour \"#RRGGBB\" or \"#RRGGBBAA\"");
            return ToValue(c);
        }
        // The length tells the two array forms apart: three numbers are angles, and another length
        // is read field by field below.
        if (&type == &TypeOf<Quaternion>() && j.is_array() && j.size() == 3) {
            // Three numbers are Euler angles in degrees, as the transform's euler angles take them.
            Vector3 degrees;
            for (int i = 0; i < 3; ++i)
                degrees[i] = FromValue<float>(Read(j[i], TypeOf<float>(), At(where, i), {}, scope, owner));
            return ToValue(math::Euler(degrees));
        }
        // Starts from the field's present value, so an object may name just some members: {"x": 5}
        // over (1, 2, 3) gives (5, 2, 3). Without a present value of exactly this type, as for
        // list elements, the start is all zeros.
        Value out = current.Type() == &type ? current : Zero(type, where);
        const std::vector<FieldInfo>& fields = type.fields;
        if (j.is_array()) {
            bool colorWithoutAlpha = isColor && j.size() == 3;
            // Except for the colour case, an array must give every field, in declaration order.
            if (j.size() != fields.size() && !colorWithoutAlpha)
                Fail(where, "expected an array of " + std::to_string(fields.size()) + " values");
            for (size_t i = 0; i < j.size(); ++i)
                fields[i].Set(out, Read(j[i], *fields[i].type, At(where, i), fields[i].Get(out), scope, owner));
            // [1, 0.5, 0] sets the first three fields, and the fourth, alpha, becomes 1. Otherwise
            // it would keep the alpha of the starting value.
            if (colorWithoutAlpha) fields[3].Set(out, Value(1.0f));
            return out;
        }
        if (j.is_object()) {
            for (const auto& [key, value] : j.items()) {
                // Unlike a record, a struct doesn't need its members to be marked as stored; a
                // non-static field with a setter is enough.
                const FieldInfo* field = type.FindField(key);
                if (field == nullptr || field->isStatic || field->setter == nullptr)
                    Fail(At(where, key), "unknown field \"" + key + "\" of " + type.name);
                field->Set(out, Read(value, *field->type, At(where, key), field->Get(out), scope, owner));
            }
            return out;
        }
        Fail(where, std::string("expected an array of ") + std::to_string(fields.size()) + " values" +
                        (isColor ? " or \"#RRGGBBAA\"" : ""));
    }

    static Value Zero(const TypeInfo& type, const Where& where) {
        // The buffer sets the limit for structs that start from zero: sixteen floats take 64 bytes
        // and fit, sixteen doubles take 128 and are refused.
        alignas(16) unsigned char zero[64]{};
        if (type.size > sizeof(zero) || type.copyStruct == nullptr) Fail(where, "a " + type.name + " cannot be read");
        return Value::Struct(type, zero);
    }

    // An object makes a new record, which replaces the old one whole; members that aren't written
    // have the values createRecord gives them. A string names an asset instead.
    Value ReadRecord(const Json& j, const TypeInfo& type, const Where& where, int scope, int owner) {
        if (j.is_null()) return Value::Null(type);
        if (j.is_string()) return Asset(j.get<std::string>(), type, where);
        if (!j.is_object()) Fail(where, "expected an object or a resource path");
        if (type.createRecord == nullptr) Fail(where, "a " + type.name + " cannot be made from content");
        std::shared_ptr<void> holder = type.createRecord();
        // The holder goes into the value along with the raw pointer, so that the record stays
        // alive after this function returns.
        Value record = Value::Reference(type, holder.get(), holder);
        for (const auto& [key, value] : j.items()) {
            Where at = At(where, key);
            const FieldInfo* field = type.FindField(key);
            if (field == nullptr || field->isStatic) Fail(at, "unknown field \"" + key + "\" of " + type.name);
            if (!field->stored || field->setter == nullptr)
                Fail(at, "\"" + key + "\" of " + type.name + " is not a stored field");
            // Fields are set in the order the JSON yields them, without the sorting that Apply
            // does for components.
            Set(*field, record, value, at, scope, owner);
        }
        return record;
    }

    static Value Asset(const std::string& path, const TypeInfo& type, const Where& where) {
        if (&type == &ClassType<Template>()) return ToValue(FindTemplate(path, where));
        // Loaded bundles are asked before Resources, so a bundle's asset hides a resource with the
        // same path and type.
        Value asset = AssetBundle::LoadFromLoadedBundles(path, type);
        if (asset.IsNull()) asset = Resources::Load(path, type);
        if (asset.IsVoid() || asset.IsNull()) Fail(where, "no " + type.name + " \"" + path + "\" in Resources");
        return asset;
    }

    Value ReadList(const Json& j, const TypeInfo& type, const Where& where, int scope, int owner) {
        if (j.is_null()) return Value::Null(type);
        if (!j.is_array()) Fail(where, "expected an array");
        std::shared_ptr<void> holder = type.createRecord();
        Value list = Value::Reference(type, holder.get(), holder);
        // Elements are read with no present value, so a struct written in part has its other
        // members at zero, whatever the old list held.
        for (size_t i = 0; i < j.size(); ++i)
            type.list->insert(holder.get(), i, Read(j[i], *type.args[0], At(where, i), {}, scope, owner));
        return list;
    }

    Value ReadMap(const Json& j, const TypeInfo& type, const Where& where, int scope, int owner) {
        if (j.is_null()) return Value::Null(type);
        if (!j.is_object()) Fail(where, "expected an object");
        std::shared_ptr<void> holder = type.createRecord();
        Value map = Value::Reference(type, holder.get(), holder);
        for (const auto& [key, value] : j.items()) {
            Where at = At(where, key);
            // JSON keys are strings, so the key is converted to the map's key type. Errors in the
            // key and in its value name the same place.
            type.map->set(holder.get(), MapKey(key, *type.args[0], at),
                          Read(value, *type.args[1], at, {}, scope, owner));
        }
        return map;
    }

    static Value MapKey(const std::string& key, const TypeInfo& type, const Where& where) {
        if (type.kind == Kind::String) return Value::Text(key);
        if (type.kind == Kind::Enum) {
            // An enum key is tried as a constant's name first; if that finds nothing, it goes on
            // to the number form below.
            if (const EnumConstant* c = type.FindConstant(key)) return Value::Number(type, c->value);
        }
        if (IsIntegerKind(type.kind) || type.kind == Kind::Enum) {
            int64_t v = 0;
            auto [end, error] = std::from_chars(key.data(), key.data() + key.size(), v);
            // The whole key must be used up: "12" passes, "12x" stops early, and "+12" fails
            // because from_chars takes no plus sign.
            if (error != std::errc() || end != key.data() + key.size()) Fail(where, "expected a whole-number key");
            // The number goes back through ReadInteger for its range check, so 300 is refused as a
            // UInt8 key just as it is as a value.
            return ReadInteger(Json(v), type.kind == Kind::Enum ? TypeOf<int64_t>() : type, where);
        }
        Fail(where, "maps keyed by " + type.name + " cannot be read from content");
    }

    // ---- References ----

    Value Reference(const std::string& path, const TypeInfo& type, const Where& where, int scope, int owner) {
        std::vector<std::string> segments;
        // Starts at 1 to skip the "@". "@Door/Hinge" gives "Door" and then "Hinge". The test is <=
        // so that a bare "@" or a trailing slash yields an empty segment, which is refused below;
        // it also means the list is never empty when front() is called.
        for (size_t start = 1; start <= path.size();) {
            size_t slash = path.find('/', start);
            if (slash == std::string::npos) slash = path.size();
            segments.push_back(path.substr(start, slash - start));
            start = slash + 1;
        }
        for (const std::string& s : segments)
            if (s.empty()) Fail(where, "a reference is written \"@Path/From/Root\"");
        int at = Root(segments.front(), scope, owner);
        // Walks down by node name, and the first of several children with the same name wins. A
        // missing name makes the index -1, which ends the loop.
        for (size_t i = 1; i < segments.size() && at >= 0; ++i) {
            int next = -1;
            for (int child : built_[at].children)
                if (built_[child].node->name == segments[i]) {
                    next = child;
                    break;
                }
            at = next;
        }
        if (at < 0) Fail(where, "unresolved reference \"" + path + "\"");
        SceneObject& target = *built_[at].object;
        // An object field takes the object itself; a component field takes a component of that
        // type found on it.
        if (&type == &ClassType<SceneObject>() || &type == &ClassType<Object>()) return Value::OfObject(&target);
        if (type.IsA(ClassType<Component>())) {
            Handle<Component> component = target.GetComponent(type);
            if (!component) Fail(where, "\"" + path + "\" has no " + type.name);
            return Value::OfObject(component.Get());
        }
        Fail(where, "a " + type.name + " cannot be referred to");
    }

    // The object a reference's first name stands for in its scope, or -1.
    int Root(const std::string& name, int scope, int owner) const {
        // Names written directly in the document are looked up among its roots, however deep the
        // referring object lies.
        if (scope == kDocumentScope) {
            for (int root : rootIndices_)
                if (built_[root].node->name == name) return root;
            return -1;
        }
        // A template's references start at the nearest enclosing copy of that template.
        for (int i = owner; i >= 0; i = built_[i].parent)
            for (const Scope& s : built_[i].node->scopes)
                if (s.id == scope) return s.rootName == name ? i : -1;
        // The climb went past the topmost object without meeting the scope. A node can carry
        // several scopes, and the name is compared with the one kept in the scope, so renaming a
        // copy doesn't break the references inside its template.
        return -1;
    }

    // The document and options are held by reference, and the entries point at the document's
    // nodes, so both must outlive the build.
    const Document& document_;
    const BuildOptions& options_;
    std::vector<Built> built_;
    // Positions of the roots in the flat list, which aren't consecutive: a first root with two
    // descendants puts the second root at 3.
    std::vector<int> rootIndices_;
    std::vector<Handle<SceneObject>> roots_;
};

} // namespace

std::vector<Handle<SceneObject>> Build(const Document& document, const BuildOptions& options) {
    return Builder(document, options).Run();
}

} // namespace garrison::content
