/*
 * Parses scene and template JSON into trees of nodes, without making any scene objects. Reading is
 * merging: an object begins as a default node or as a copy of a template's root, and the keys
 * written in the JSON are then laid over it, recursively through components and children.
 * Component types and field names are checked here against reflection, while field values are kept
 * as raw JSON for the builder. Each field also keeps its place in the file for error messages, and
 * the scope in which its references are to be resolved.
 */
#include "engine/content/document.h"

#include "engine/content.h"
#include "engine/content/template.h"
#include "engine/layers.h"
#include "engine/reflect.h"
#include "engine/transform.h"

#include <algorithm>
#include <atomic>

namespace garrison::content {

// Declared ahead because merging is mutually recursive: an object merges its children, and each
// child is merged as an object.
void MergeObject(ObjectNode& node, const Json& j, const Where& where, int scope);

// Never returns, so callers use it to end a branch without a return after it.
void Fail(const Where& where, const std::string& message) {
    throw ContentError(where.Describe() + ": " + message);
}

// Extends the path shown in errors: "name" under "objects[0]" gives "objects[0].name", and at the
// top level, where the key is empty, just "name".
Where At(const Where& where, const std::string& member) {
    return {where.file, where.key.empty() ? member : where.key + "." + member};
}

Where At(const Where& where, size_t index) {
    return {where.file, where.key + "[" + std::to_string(index) + "]"};
}

namespace {

// Every parsed template takes its own number from here. It is atomic so that templates parsed on
// different threads can't get the same one.
std::atomic<int> nextScope{1};

// Objects deeper than this are refused before they can exhaust the stack of the parser or the builder.
constexpr int kMaxDepth = 200;
// One count per thread, so parses running side by side don't add to each other's depth.
thread_local int depth = 0;

class DepthGuard {
public:
    explicit DepthGuard(const Where& where) {
        // Throws before counting. A constructor that throws has no matching destructor call, so
        // the count stays balanced. Depths 0 to 199 pass, and the 201st nested object is refused.
        if (depth >= kMaxDepth) Fail(where, "objects are nested more than " + std::to_string(kMaxDepth) + " deep");
        ++depth;
    }
    ~DepthGuard() { --depth; }
    DepthGuard(const DepthGuard&) = delete;
    DepthGuard& operator=(const DepthGuard&) = delete;
};

Json ParseJson(const std::string& text, const std::shared_ptr<const std::string>& file) {
    try {
        return Json::parse(text);
    } catch (const Json::exception& e) {
        // nlohmann's message starts with "[json.exception.parse_error.101] parse error at line 3, column 7: ...";
        // a number too large for any number type is an out_of_range error of the parser, not a parse_error.
        std::string what = e.what();
        size_t at = what.find("] ");
        // Keeps the text after the bracketed code, or the whole message if there is no such
        // prefix.
        throw ContentError(*file + ": invalid JSON: " + (at == std::string::npos ? what : what.substr(at + 2)));
    }
}

// Returns a reference into the JSON value, so it is valid only as long as that value is.
const std::string& ReadString(const Json& j, const Where& where) {
    if (!j.is_string()) Fail(where, "expected a string");
    return j.get_ref<const std::string&>();
}

int ReadLayer(const Json& j, const Where& where) {
    if (j.is_string()) {
        int layer = Layers::NameToLayer(j.get<std::string>());
        if (layer < 0) Fail(where, "no layer is named \"" + j.get<std::string>() + "\"");
        return layer;
    }
    if (j.is_number_integer()) {
        // Read as 64 bits so that the range check sees the real number; 4294967296 cut down to 32
        // bits would be 0 and pass as a layer.
        int64_t layer = j.get<int64_t>();
        if (layer < 0 || layer >= Layers::kCount) Fail(where, "a layer number is 0 to 31");
        return static_cast<int>(layer);
    }
    Fail(where, "expected a layer name or number");
}

bool IsTransformType(const TypeInfo& type) {
    return type.IsA(ClassType<Transform>());
}

const TypeInfo& ReadComponentType(const Json& entry, const Where& where) {
    if (!entry.is_object()) Fail(where, "expected a component object");
    auto type = entry.find("type");
    if (type == entry.end()) Fail(where, "a component needs a \"type\"");
    const std::string& name = ReadString(*type, At(where, "type"));
    const TypeInfo* info = TypeInfo::Find(name);
    // A type must be both registered and a component, so naming some other reflected class gives
    // the same error as a misspelt name.
    if (info == nullptr || !info->registered || !info->IsA(ClassType<Component>()))
        Fail(At(where, "type"), "unknown component type \"" + name + "\"");
    // Transforms are exempt from the createObject test because they are made with their object and
    // not added to it.
    if (IsTransformType(*info)) {
        if (info != &ClassType<Transform>() && info->name != "RectTransform")
            Fail(At(where, "type"), "a transform entry is a Transform or a RectTransform");
    } else if (info->createObject == nullptr) {
        Fail(At(where, "type"), "component type \"" + name + "\" cannot be added");
    }
    return *info;
}

// Sets (or replaces) the fields written in `entry` on `node`.
void MergeFields(ComponentNode& node, const Json& entry, const Where& where, int scope) {
    for (const auto& [key, value] : entry.items()) {
        if (key == "type") continue;
        Where at = At(where, key);
        const FieldInfo* field = node.type->FindField(key);
        if (field == nullptr) Fail(at, "unknown field \"" + key + "\" of " + node.type->name);
        if (!field->stored || field->isStatic || field->setter == nullptr)
            Fail(at, "\"" + key + "\" of " + node.type->name + " is not a stored field");
        // A written field replaces the earlier entry whole, value, place and scope together. {"x":
        // 5} over a template's {"y": 2} leaves only x, and a reference is resolved in the scope of
        // the file that wrote it last.
        FieldEntry fresh{field, value, at, scope};
        auto same =
            std::find_if(node.fields.begin(), node.fields.end(), [&](const FieldEntry& f) { return f.field == field; });
        if (same != node.fields.end())
            *same = std::move(fresh);
        else
            node.fields.push_back(std::move(fresh));
    }
}

void MergeComponents(ObjectNode& node, const Json& list, const Where& where, int scope) {
    if (!list.is_array()) Fail(where, "expected an array of components");
    // Counts within this one list only, so an entry here may still override the transform that
    // came from a template.
    bool transformSeen = false;
    std::vector<const TypeInfo*> written;
    for (size_t i = 0; i < list.size(); ++i) {
        Where at = At(where, i);
        const TypeInfo& type = ReadComponentType(list[i], at);
        // The current entry is added before the count, which is why the count stops one short of
        // the end.
        written.push_back(&type);
        if (IsTransformType(type)) {
            if (transformSeen) Fail(at, "an object has one transform");
            transformSeen = true;
            node.transform.type = &type; // the written kind wins over an extended one
            node.transform.where = at;
            MergeFields(node.transform, list[i], at, scope);
            continue;
        }
        // The k-th entry of a type in this list overrides the k-th component of that type so far.
        size_t k = std::count(written.begin(), written.end() - 1, &type);
        ComponentNode* target = nullptr;
        // For entries of types A, B, A, the third has k = 1 and takes the second A, or is appended
        // if there is only one. k goes down only on a matching type, because && skips the
        // decrement otherwise.
        for (ComponentNode& existing : node.components)
            if (existing.type == &type && k-- == 0) {
                target = &existing;
                break;
            }
        if (target == nullptr) {
            target = &node.components.emplace_back();
            target->type = &type;
            target->where = at;
        }
        MergeFields(*target, list[i], at, scope);
    }
}

ObjectNode ReadObject(const Json& j, const Where& where, int scope);

void MergeChildren(ObjectNode& node, const Json& list, const Where& where, int scope) {
    if (!list.is_array()) Fail(where, "expected an array of objects");
    for (size_t i = 0; i < list.size(); ++i) {
        Where at = At(where, i);
        const Json& entry = list[i];
        if (!entry.is_object()) Fail(at, "expected an object");
        // An entry that names a template, or has no name, never overrides; it becomes a new child.
        ObjectNode* match = nullptr;
        auto written = entry.find("name");
        if (!entry.contains("template") && written != entry.end() && written->is_string()) {
            const std::string& name = written->get_ref<const std::string&>();
            // The k-th child of a name written here overrides the k-th child of that name so far.
            size_t k = 0;
            // The entries before this one have been read already, so a name among them is known to
            // be a string and value() can't fail on its type.
            for (size_t before = 0; before < i; ++before)
                if (list[before].is_object() && !list[before].contains("template") &&
                    list[before].value("name", "") == name)
                    ++k;
            for (ObjectNode& child : node.children)
                if (child.name == name && k-- == 0) {
                    match = &child;
                    break;
                }
        }
        if (match != nullptr)
            MergeObject(*match, entry, at, scope);
        else
            node.children.push_back(ReadObject(entry, at, scope));
    }
}

ObjectNode ReadObject(const Json& j, const Where& where, int scope) {
    if (!j.is_object()) Fail(where, "expected an object");
    ObjectNode node;
    auto templatePath = j.find("template");
    if (templatePath != j.end()) {
        Where at = At(where, "template");
        std::shared_ptr<Template> found = FindTemplate(ReadString(*templatePath, at), at);
        // Copies the template's root, so the merge below changes this node and leaves the shared
        // template as it was.
        node = found->document().roots.front();
    } else {
        // Defaults for a plain object; a "name" in the JSON replaces this one during the merge.
        node.name = "GameObject";
        node.transform.type = &ClassType<Transform>();
        node.where = where;
    }
    MergeObject(node, j, where, scope);
    return node;
}

} // namespace

void MergeObject(ObjectNode& node, const Json& j, const Where& where, int scope) {
    DepthGuard guard(where);
    // Only keys that are written change the node, and the rest keeps what the template or the
    // defaults gave. "extends" is accepted just at the top of a file, where the path is still
    // empty; deeper down it is an unknown key.
    for (const auto& [key, value] : j.items()) {
        Where at = At(where, key);
        if (key == "name")
            node.name = ReadString(value, at);
        else if (key == "tag")
            node.tag = ReadString(value, at);
        else if (key == "layer")
            node.layer = ReadLayer(value, at);
        else if (key == "active") {
            if (!value.is_boolean()) Fail(at, "expected true or false");
            node.active = value.get<bool>();
        } else if (key == "components")
            MergeComponents(node, value, at, scope);
        else if (key == "children")
            MergeChildren(node, value, at, scope);
        else if (key == "template" || (key == "extends" && where.key.empty()))
            continue; // read by the caller
        else
            Fail(at, "unknown key \"" + key + "\"");
    }
}

Document ParseScene(const std::string& json, const std::string& origin) {
    auto file = std::make_shared<const std::string>(origin);
    Json j = ParseJson(json, file);
    Where where{file, ""};
    if (!j.is_object()) Fail(where, "a scene is an object with \"objects\"");
    Document doc;
    // A scene without "objects" passes and gives a document with no roots.
    for (const auto& [key, value] : j.items()) {
        Where at = At(where, key);
        if (key != "objects") Fail(at, "unknown key \"" + key + "\"");
        if (!value.is_array()) Fail(at, "expected an array of objects");
        for (size_t i = 0; i < value.size(); ++i)
            doc.roots.push_back(ReadObject(value[i], At(at, i), kDocumentScope));
    }
    return doc;
}

Document ParseTemplate(const std::string& json, const std::string& path, const std::string& origin) {
    auto file = std::make_shared<const std::string>(origin);
    Json j = ParseJson(json, file);
    Where where{file, ""};
    if (!j.is_object()) Fail(where, "a template is an object");
    // Refused here because MergeObject skips a "template" key on the assumption that its caller
    // has dealt with it.
    if (j.contains("template")) Fail(At(where, "template"), "a template extends another with \"extends\"");
    Document doc;
    ObjectNode root;
    auto base = j.find("extends");
    if (base != j.end()) {
        Where at = At(where, "extends");
        std::shared_ptr<Template> found = FindTemplate(ReadString(*base, at), at);
        root = found->document().roots.front();
    } else {
        root.transform.type = &ClassType<Transform>();
    }
    root.where = where;
    size_t slash = path.rfind('/');
    // The name defaults to the last part of the path, so "Enemies/Bat" gives "Bat". It is set
    // before the merge to let a written "name" win, and after the copy of the base so that the
    // base's name isn't inherited.
    root.name = slash == std::string::npos ? path : path.substr(slash + 1);
    int scope = nextScope++;
    MergeObject(root, j, where, scope);
    // Added after the merge, when the root's name is final. A base's scopes came along with its
    // copied root and stay, so references written in the base and those written here each find
    // their own root name on this one object.
    root.scopes.push_back({scope, root.name});
    doc.roots.push_back(std::move(root));
    return doc;
}

} // namespace garrison::content
