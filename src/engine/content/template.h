#pragma once
// Template: a stored object tree that can be instanced any number of times (a unit, a HUD bar, a panel).
//
// A template is a shared record holding its merged document: the tree of objects with their components and
// fields, after every "extends" and every nested template instance has been folded in. It is parsed and
// checked for structure when loaded; values and references are converted on each instance. Templates live in
// Resources/ as NAME.template.json and load by path like other resources:
//
//     auto hero = Resources::Load<Template>("Units/Hero");
//     Handle<SceneObject> unit = Instantiate(*hero, &battlefield->transform(), {4, 2, 0}, Quaternion{1, 0, 0, 0});
//
// Instancing builds every object with its fields set and references resolved before any creation step runs,
// then activates them in document order. The root is named "NAME(Clone)".

#include "engine/content.h"
#include "engine/math.h"
#include "engine/scene_object.h"

#include <memory>
#include <string>

namespace garrison {

namespace content {
struct Document;
}

class Template {
public:
    // Parses a template document. `path` is its resource path ("Units/Hero"), `origin` the file named in errors.
    // Throws ContentError naming the file and key.
    static std::shared_ptr<Template> Parse(const std::string& json, const std::string& path, const std::string& origin);
    // The template at a resource path, through Resources and its cache; throws ContentError naming the file and
    // key when it is missing or malformed.
    static std::shared_ptr<Template> Load(const std::string& path);

    // The root object's name.
    const std::string& name() const;
    // The resource path it was loaded from.
    const std::string& path() const { return path_; }
    const content::Document& document() const { return *document_; }

    // Builds an instance and destroys it again without running a creation step, converting every value and
    // resolving every reference: what the packer checks. Throws ContentError.
    void Check() const;

    explicit Template(std::shared_ptr<const content::Document> document, std::string path);

private:
    std::shared_ptr<const content::Document> document_;
    std::string path_;
};

// A new instance of `original` under `parent` (at the root of the active scene when null), keeping the
// template's local position, rotation and scale. Throws ContentError on a value or reference that does not fit;
// nothing is left behind then.
Handle<SceneObject> Instantiate(const Template& original, Transform* parent = nullptr);
// The same, placed at a world position and rotation.
Handle<SceneObject> Instantiate(const Template& original, Transform* parent, Vector3 position, Quaternion rotation);

// A copy of a scene object and everything below it through reflection: every stored field of every component
// is copied, and references to objects and components inside the copied tree point to their copies. The copy
// is named "NAME(Clone)" and keeps the original's local values under `parent`.
Handle<SceneObject> Instantiate(const SceneObject& original, Transform* parent = nullptr);
Handle<SceneObject> Instantiate(const SceneObject& original, Transform* parent, Vector3 position, Quaternion rotation);
// Copies the component's object and returns the copy's matching component.
Handle<Component> Instantiate(const Component& original, Transform* parent = nullptr);
template <class T>
requires(std::is_base_of_v<Component, T>) Handle<T> Instantiate(const T& original, Transform* parent = nullptr) {
    return Instantiate(static_cast<const Component&>(original), parent).template As<T>();
}

} // namespace garrison
