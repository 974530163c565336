/*
 * Loads templates as resources and turns parsed documents into live objects. Template::Load and
 * FindTemplate both go through LoadThroughResources, and Resources calls back into
 * LoadTemplateAsset, so a nested template travels the same path while its outer one is still being
 * parsed. Two thread-local variables link those nested loads: a stack of paths that exposes
 * cycles, and an error text that outlives the null Resources gives for a failed decode. Template
 * instancing, scene building and both checks end in content::Build with different options, while
 * the reflected Instantiate overloads lead to InstantiateAny.
 */
#include "engine/content/template.h"

#include "engine/content/builder.h"
#include "engine/content/document.h"
#include "engine/platform/resources.h"
#include "engine/reflect.h"
#include "engine/scene.h"
#include "engine/world.h"

#include <algorithm>

namespace garrison {

namespace {

constexpr std::string_view kExtension = ".template.json";

// Templates being loaded, innermost last: a template met again while its own load runs closes a cycle.
thread_local std::vector<std::string> loading;
// The error of the innermost template that failed to parse. Resources reports a failed decode as a null asset;
// this carries the precise message out to the document that asked for it.
thread_local std::string innermostError;

// "Units/Hero" from the loader's file name ("Units/Hero.template.json", possibly with folders before Resources/).
std::string ResourcePathOf(std::string file) {
    // Must come first: the prefix below is built with generic_string(), which uses forward
    // slashes.
    std::replace(file.begin(), file.end(), '\\', '/');
    std::string folder = (Content::Root() / "Resources").generic_string() + "/";
    // A path that does not start with the content folder is cut after its last "Resources/". In
    // "build/data/Resources/Units/Hero.template.json" the match is at 11, and skipping its 10
    // characters leaves "Units/Hero.template.json".
    if (file.starts_with(folder))
        file = file.substr(folder.size());
    else if (size_t at = file.rfind("Resources/"); at != std::string::npos)
        file = file.substr(at + 10);
    // The size test keeps the subtraction below from wrapping around on a short name. The
    // extension matches in any letter case, and a name with another ending is returned as it is.
    if (file.size() > kExtension.size()) {
        std::string tail = file.substr(file.size() - kExtension.size());
        // The unsigned char parameter matters: std::tolower is undefined for the negative values a
        // plain char can hold.
        std::transform(tail.begin(), tail.end(), tail.begin(), [](unsigned char c) { return std::tolower(c); });
        if (tail == kExtension) file.resize(file.size() - kExtension.size());
    }
    return file;
}

Value LoadTemplateAsset(std::span<const uint8_t> bytes, const std::string& file) {
    std::string path = ResourcePathOf(file);
    try {
        std::string json(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        // The origin is rebuilt from the resource path, so errors name
        // "Resources/Units/Hero.template.json" whatever folders the loader's file name carried.
        return ToValue(Template::Parse(json, path, "Resources/" + path + std::string(kExtension)));
    } catch (const ContentError& e) {
        // When a nested failure unwinds through several loads, each one stores the error that
        // reached it. The rethrow is still needed to tell Resources that the decode failed.
        innermostError = e.what();
        throw;
    }
}

// Exists for its side effect: the loader is registered during static initialisation, and the bool
// itself carries no information.
[[maybe_unused]] const bool registered = [] {
    Resources::RegisterLoader(ClassType<Template>(), {"template.json"}, LoadTemplateAsset);
    return true;
}();

// Null when Resources has no such template; throws the template's own error when it is malformed.
std::shared_ptr<Template> LoadThroughResources(const std::string& path) {
    loading.push_back(path);
    // Drops text left by an earlier load, which would otherwise be reported for a template that is
    // simply missing.
    innermostError.clear();
    Value asset;
    try {
        asset = Resources::Load(path, ClassType<Template>());
    } catch (...) {
        // The path must leave the stack on failure too, or the next reference to it on this thread
        // would look like a cycle.
        loading.pop_back();
        throw;
    }
    loading.pop_back();
    if (asset.IsVoid() || asset.IsNull()) {
        // A null asset with a stored message means the template failed to parse; without one it
        // means there is no such template. The exchange also empties the message once it is used.
        if (!innermostError.empty()) throw ContentError(std::exchange(innermostError, {}));
        return nullptr;
    }
    return FromValue<std::shared_ptr<Template>>(asset);
}

} // namespace

namespace content {

std::shared_ptr<Template> FindTemplate(const std::string& path, const Where& where) {
    // Checked before loading, since a cycle would otherwise recurse without end. With A, B and C
    // loading and C referring to B, the chain starts at the first B and reads "B -> C -> B".
    if (auto again = std::find(loading.begin(), loading.end(), path); again != loading.end()) {
        std::string chain;
        for (auto it = again; it != loading.end(); ++it)
            chain += *it + " -> ";
        Fail(where, "templates refer to each other in a cycle: " + chain + path);
    }
    std::shared_ptr<Template> found = LoadThroughResources(path);
    // A missing template is blamed on the place that refers to it, while a malformed one has
    // already thrown its own error above.
    if (!found) Fail(where, "no template \"" + path + "\" in Resources");
    return found;
}

} // namespace content

Template::Template(std::shared_ptr<const content::Document> document, std::string path)
    : document_(std::move(document)), path_(std::move(path)) {}

std::shared_ptr<Template> Template::Parse(const std::string& json, const std::string& path, const std::string& origin) {
    // The tree is held as const, so every instance is built from the same parsed document without
    // altering it.
    auto document = std::make_shared<content::Document>(content::ParseTemplate(json, path, origin));
    return std::make_shared<Template>(std::move(document), path);
}

std::shared_ptr<Template> Template::Load(const std::string& path) {
    std::shared_ptr<Template> found = LoadThroughResources(path);
    if (!found) throw ContentError("Resources/" + path + std::string(kExtension) + ": no such template");
    return found;
}

const std::string& Template::name() const {
    // Relies on a template document holding its one root; front() on an empty list is undefined.
    return document_->roots.front().name;
}

void Template::Check() const {
    content::Build(*document_, {.activate = false});
}

Handle<SceneObject> Instantiate(const Template& original, Transform* parent) {
    return content::Build(original.document(), {.parent = parent, .rootSuffix = "(Clone)"}).front();
}

Handle<SceneObject> Instantiate(const Template& original, Transform* parent, Vector3 position, Quaternion rotation) {
    content::BuildOptions options{.parent = parent, .rootSuffix = "(Clone)"};
    // Sets the place once the tree is built but before activation, so creation steps already see
    // it. The lambda captures the parameters by reference and must not outlive this call.
    options.beforeActivation = [&](const std::vector<Handle<SceneObject>>& roots) {
        roots.front()->transform().SetPosition(position);
        roots.front()->transform().SetRotation(rotation);
    };
    return content::Build(original.document(), options).front();
}

void Content::BuildScene(const std::string& json, const std::string& origin, Scene& scene,
                         const std::function<void()>& beforeActivation) {
    content::Document document = content::ParseScene(json, origin);
    content::BuildOptions options{.scene = &scene};
    // The wrapper is installed only for a non-empty callback, because calling an empty
    // std::function throws.
    if (beforeActivation)
        options.beforeActivation = [&](const std::vector<Handle<SceneObject>>&) { beforeActivation(); };
    content::Build(document, options);
}

void Content::CheckScene(const std::string& json, const std::string& origin) {
    content::Document document = content::ParseScene(json, origin);
    // Parsing finds structural errors only; this build without activation also converts values and
    // resolves references.
    content::Build(document, {.activate = false});
}

namespace {

// Instantiate as the game calls it: the original is a template, a scene object or a component.
Value InstantiateAny(const Value& original, Transform* parent, const Vector3* position, const Quaternion* rotation) {
    if (original.IsVoid() || original.IsNull()) throw ReflectionError("Instantiate: the original is null");
    // Templates are tested first because Template does not derive from Object and is recognised by
    // its record type instead.
    if (original.GetKind() == Kind::Record && original.Type()->IsA(ClassType<Template>())) {
        auto source = FromValue<std::shared_ptr<Template>>(original);
        // Position and rotation come as a pair: only `position` is tested, so a caller that passes
        // it must pass `rotation` too.
        Handle<SceneObject> copy =
            position ? Instantiate(*source, parent, *position, *rotation) : Instantiate(*source, parent);
        return Value::OfObject(copy.Get());
    }
    Object* object = original.AsObject();
    if (auto* sceneObject = dynamic_cast<SceneObject*>(object)) {
        Handle<SceneObject> copy =
            position ? Instantiate(*sceneObject, parent, *position, *rotation) : Instantiate(*sceneObject, parent);
        return Value::OfObject(copy.Get());
    }
    if (auto* component = dynamic_cast<Component*>(object)) {
        Handle<Component> copy = Instantiate(*component, parent);
        if (position) {
            copy->transform().SetPosition(*position);
            copy->transform().SetRotation(*rotation);
        }
        return Value::OfObject(copy.Get());
    }
    throw ReflectionError("Instantiate: cannot copy " + original.Describe());
}

// With `worldPositionStays`, the copy keeps the original's world place instead of its local one.
Value InstantiateUnder(const Value& original, Transform* parent, bool worldPositionStays) {
    if (!worldPositionStays || parent == nullptr) return InstantiateAny(original, parent, nullptr, nullptr);
    // These defaults never place a copy: an original that matches no case below makes
    // InstantiateAny throw.
    Vector3 position{0};
    Quaternion rotation{1, 0, 0, 0};
    if (original.GetKind() == Kind::Record && original.Type()->IsA(ClassType<Template>())) {
        // A template's root stands at the scene root: its local values are its world ones.
        if (!parent->IsAlive()) throw ContentError("Instantiate: the parent " + parent->Path() + " is destroyed");
        // The parent was checked before this build, so a destroyed one leaves no stray copy at the
        // scene root. SetParent with true then keeps the world place.
        Value copy = InstantiateAny(original, nullptr, nullptr, nullptr);
        FromValue<SceneObject*>(copy)->transform().SetParent(parent, true);
        return copy;
    }
    // Reads the original's world place to give it to the copy: an original at (4, 2, 0) is copied
    // to (4, 2, 0) even under a parent at (10, 0, 0).
    if (auto* component = dynamic_cast<Component*>(original.AsObject())) {
        position = component->transform().position();
        rotation = component->transform().rotation();
    } else if (auto* sceneObject = dynamic_cast<SceneObject*>(original.AsObject())) {
        position = sceneObject->transform().position();
        rotation = sceneObject->transform().rotation();
    }
    return InstantiateAny(original, parent, &position, &rotation);
}

} // namespace

GARRISON_REFLECT(Template) {
    r.Property("name", &Template::name);
}

// The engine-object base's copying statics, where the game looks for them.
GARRISON_REFLECT(Object) {
    r.Static("Instantiate", [](Value original) { return InstantiateAny(original, nullptr, nullptr, nullptr); });
    r.Static("Instantiate",
             [](Value original, Transform* parent) { return InstantiateAny(original, parent, nullptr, nullptr); });
    r.Static("Instantiate", [](Value original, Transform* parent, bool worldPositionStays) {
        return InstantiateUnder(original, parent, worldPositionStays);
    });
    r.Static("Instantiate", [](Value original, Vector3 position, Quaternion rotation) {
        return InstantiateAny(original, nullptr, &position, &rotation);
    });
    // The parent comes last here, unlike in the C++ overload, where it precedes the position.
    r.Static("Instantiate", [](Value original, Vector3 position, Quaternion rotation, Transform* parent) {
        return InstantiateAny(original, parent, &position, &rotation);
    });
}

} // namespace garrison
