#pragma once
// The parsed form of a scene or template document, shared by the parser and the builder.
//
// Parsing checks structure (keys, component types, stored fields, templates and their extends) and folds every
// "extends" and template instance into one tree of nodes. Field values stay JSON until an instance is built,
// because references and assets only make sense then. Each value remembers the file and key path it came from
// and the scope its references are resolved in: the document that wrote it, rooted at the node where that
// document's tree begins (a template's root, or the scene itself).

#include <nlohmann/json.hpp>

#include <memory>
#include <string>
#include <vector>

namespace garrison {

struct TypeInfo;
struct FieldInfo;
class Template;

namespace content {

using Json = nlohmann::ordered_json;

// Where a value was written: the file and the key path inside it, e.g. "objects[2].components[1].fillAmount".
struct Where {
    std::shared_ptr<const std::string> file;
    std::string key;
    std::string Describe() const { return *file + (key.empty() ? "" : ": " + key); }
};

[[noreturn]] void Fail(const Where& where, const std::string& message);
// The key path of a member or an element below `where`.
Where At(const Where& where, const std::string& member);
Where At(const Where& where, size_t index);

// A template's scope: references written in that template start with its root's name as written there.
struct Scope {
    int id = 0;
    std::string rootName;
};
constexpr int kDocumentScope = 0; // a scene document: references start with a root object's name

struct FieldEntry {
    const FieldInfo* field = nullptr;
    Json value;
    Where where;
    int scope = kDocumentScope;
};

struct ComponentNode {
    const TypeInfo* type = nullptr;
    std::vector<FieldEntry> fields; // in written order, later files' values after (and replacing) earlier ones
    Where where;
};

struct ObjectNode {
    std::string name;
    std::string tag = "Untagged";
    int layer = 0;
    bool active = true;
    ComponentNode transform; // type is Transform or RectTransform
    std::vector<ComponentNode> components;
    std::vector<ObjectNode> children;
    std::vector<Scope> scopes; // scopes of the templates whose tree starts here
    Where where;
};

struct Document {
    std::vector<ObjectNode> roots; // a scene's root objects, or a template's single root
};

// A template that a document extends or instances, through Resources. Throws ContentError: at `where` when
// there is none or the templates refer to each other in a cycle, or the nested template's own error.
std::shared_ptr<Template> FindTemplate(const std::string& path, const Where& where);

// Parses a scene document ({"objects": [...]}); throws ContentError.
Document ParseScene(const std::string& json, const std::string& origin);
// Parses a template document (a root object with an optional "extends"); throws ContentError.
Document ParseTemplate(const std::string& json, const std::string& path, const std::string& origin);

} // namespace content
} // namespace garrison
