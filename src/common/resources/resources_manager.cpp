/*
 * Turns resource paths into scene objects and sprites on top of HotResources. A loaded asset
 * arrives as an untyped Value, is converted to a template and is then instanced; when no template
 * comes out, the error is logged and the caller gets a null handle, or in the asynchronous forms
 * no callback. The static loaders share no state, except that LoadAsync may create the singleton
 * so that the count of pending loads can drive the loading indicator. The reflection blocks at the
 * end publish the functions by name.
 */
#include "common/resources/resources_manager.h"

#include "common/resources/asset_bundle_manager.h"
#include "common/resources/hot_resources.h"
#include "common/resources/reflected_constant.h"
#include "engine/content/template.h"
#include "engine/log.h"
#include "engine/platform/resources.h"
#include "engine/reflect.h"
#include "engine/render/sprite.h"
#include "engine/render/sprite_renderer.h"
#include "engine/scene_object.h"
#include "engine/ui/rect_transform.h"

namespace garrison {

// Set by Awake and emptied by OnDestroy; instance() only reads it and triggers the creation.
Handle<ResourcesManager> ResourcesManager::m_instance;

namespace {

constexpr std::string_view kClone = "(Clone)";

// Either stage can come back empty: the load may give void or null, and so may the conversion to a
// template. Both end as a null pointer, so callers need a single test.
std::shared_ptr<Template> AsTemplate(const Value& asset) {
    if (asset.IsVoid() || asset.IsNull()) return nullptr;
    Value converted = Resources::Convert(asset, TypeOf<std::shared_ptr<Template>>());
    if (converted.IsVoid() || converted.IsNull()) return nullptr;
    return FromValue<std::shared_ptr<Template>>(converted);
}

// Cuts one trailing "(Clone)": "Tower(Clone)" becomes "Tower", while a name without that ending
// stays as it is.
Handle<SceneObject> InstanceWithoutClone(const Template& original, Transform* parent) {
    Handle<SceneObject> object = Instantiate(original, parent);
    // A reference into the object, so the erase below renames the object itself.
    std::string& name = object->name;
    // The size test must come first: for a name shorter than the ending, the unsigned subtraction
    // would wrap round and compare would throw.
    if (name.size() >= kClone.size() && name.compare(name.size() - kClone.size(), kClone.size(), kClone) == 0)
        name.erase(name.size() - kClone.size());
    return object;
}

// Looked up again on every call, so no pointer to a canvas is kept across scene changes. Without a
// canvas the instance is created with a null parent.
Transform* CanvasTransform() {
    Handle<SceneObject> canvas = SceneObject::Find("Canvas");
    return canvas ? &canvas->transform() : nullptr;
}

} // namespace

Handle<ResourcesManager> ResourcesManager::instance() {
    // The component that AddComponent returns is not used: Awake stores the handle, so it has to
    // have run before the return below.
    if (!m_instance) SceneObject::Create("ResourcesManager")->AddComponent<ResourcesManager>();
    return m_instance;
}

void ResourcesManager::Awake() {
    m_instance = HandleOf(this);
    DontDestroyOnLoad(sceneObject());
}

void ResourcesManager::OnDestroy() {
    // A later manager's Awake takes over m_instance, so an older one must not clear a handle that
    // no longer refers to it.
    if (m_instance && m_instance.Get() == this) m_instance = {};
}

void ResourcesManager::PlayLoadAnimal(int loadCount) {
    // Any count other than 0 shows the indicator; a null handle is skipped.
    if (loadingAnimal) loadingAnimal->SetActive(loadCount != 0);
}

void ResourcesManager::Destroy() {
    if (loadingAnimal) {
        // The qualified name is needed because this member function hides the free Destroy. An
        // indicator without a parent is left in place.
        if (Transform* parent = loadingAnimal->transform().parent()) garrison::Destroy(&parent->sceneObject());
    }
    // Templates held only by the cache go first; their prototypes then go with them.
    Resources::UnloadUnusedAssets();
    ReleaseUnusedTemplatePrototypes();
}

void ResourcesManager::LoadAsync(const std::string& path, std::function<void(Value)> callback) {
    // The hook is installed only while none is set, so an existing one is kept and later calls go
    // straight to the load.
    if (!HotResources::asyncLoadUpdate) {
        Handle<ResourcesManager> manager = instance();
        // The hook stays in HotResources beyond this call, so it holds a handle and tests it at
        // each count instead of keeping a raw pointer.
        HotResources::asyncLoadUpdate = [manager](int count) {
            if (manager) manager->PlayLoadAnimal(count);
        };
    }
    HotResources::LoadAsync(path, std::move(callback));
}

void ResourcesManager::LoadPrefabAsync(const std::string& resPath, Handle<Transform> parent, ObjectCallback callback) {
    // Everything is captured by value, as the load may finish after the caller's arguments are
    // gone. The parent is a handle for the same reason: if it is null by then, the object is
    // created without a parent.
    LoadAsync(resPath, [resPath, parent, callback](Value asset) {
        auto original = AsTemplate(asset);
        if (!original) {
            Log::Error("The Prefab is Null,Please Check the resPath is it right ?{}", resPath);
            return;
        }
        Handle<SceneObject> object = InstanceWithoutClone(*original, parent ? parent.Get() : nullptr);
        // Only a RectTransform has a size delta to reset; objects with a plain transform keep the
        // template's placement.
        if (auto* rect = dynamic_cast<RectTransform*>(&object->transform())) rect->SetSizeDelta({0, 0});
        if (callback) callback(object);
    });
}

void ResourcesManager::LoadUiPrefabAsync(const std::string& resPath, ObjectCallback callback) {
    LoadAsync(resPath, [resPath, callback](Value asset) {
        auto original = AsTemplate(asset);
        if (!original) {
            Log::Error("The Prefab is Null,Please Check the resPath is it right ?{}", resPath);
            return;
        }
        // The canvas is sought when the load has finished, not when it was asked for, so one
        // created in the meantime is found. The size is left as the template has it, unlike in
        // LoadPrefabAsync.
        Handle<SceneObject> object = InstanceWithoutClone(*original, CanvasTransform());
        if (callback) callback(object);
    });
}

Handle<SceneObject> ResourcesManager::LoadUiPrefab(const std::string& resPath) {
    auto original = AsTemplate(HotResources::Load(resPath));
    if (!original) {
        Log::Error("The Prefab is Null,Please Check the resPath is it right ?{}", resPath);
        return {};
    }
    return InstanceWithoutClone(*original, CanvasTransform());
}

// Unlike the UI loaders, this resets the root's local position, scale and rotation, so an offset
// stored in the template is dropped and the object sits at its parent's origin.
Handle<SceneObject> ResourcesManager::LoadPrefab(const std::string& resPath, Transform* parent) {
    auto original = AsTemplate(HotResources::Load(resPath));
    if (!original) {
        Log::Error("The Prefab is Null,Please Check the resPath is it right ?{}", resPath);
        return {};
    }
    Handle<SceneObject> object = InstanceWithoutClone(*original, parent);
    Transform& t = object->transform();
    t.SetLocalPosition({0, 0, 0});
    t.SetLocalScale({1, 1, 1});
    t.SetLocalEulerAngles({0, 0, 0});
    return object;
}

// Instances directly, without InstanceWithoutClone, so the name is left as Instantiate gives it.
// Scale and position are reset, while the template's rotation is kept.
Handle<SceneObject> ResourcesManager::AddChild(Transform* parent, const std::shared_ptr<Template>& itemPrefab) {
    if (!itemPrefab) {
        Log::Error("ItemPrefab is Null");
        return {};
    }
    Handle<SceneObject> object = Instantiate(*itemPrefab, parent);
    object->transform().SetLocalScale({1, 1, 1});
    object->transform().SetLocalPosition({0, 0, 0});
    // The layer is set on the new object itself; nothing here walks its children.
    if (parent) object->layer = parent->sceneObject().layer;
    return object;
}

Handle<SceneObject> ResourcesManager::AddChild(SceneObject* parent, const std::shared_ptr<Template>& itemPrefab) {
    return AddChild(parent ? &parent->transform() : nullptr, itemPrefab);
}

// Reads the sprite from the SpriteRenderer of a template without instancing it: "Copy/12" loads
// "SpritePrefabs/Copy/12". A missing asset, a missing renderer and a renderer without a sprite all
// end in the same warning and a null result.
std::shared_ptr<Sprite> ResourcesManager::LoadSprite(const std::string& iconName) {
    if (iconName.empty()) {
        Log::Warning("iconName is Null or Empty");
        return nullptr;
    }
    Value asset = HotResources::Load(std::string(spritePrefabPrefix) + iconName);
    std::shared_ptr<Sprite> sprite;
    if (!asset.IsVoid() && !asset.IsNull()) {
        Value renderer = TemplateComponent(asset, TypeOf<Handle<SpriteRenderer>>());
        if (!renderer.IsVoid() && !renderer.IsNull())
            if (auto handle = FromValue<Handle<SpriteRenderer>>(renderer)) sprite = handle->sprite;
    }
    if (!sprite) Log::Warning("the iconName Prefab is not exist:{}", iconName);
    return sprite;
}

std::shared_ptr<Sprite> ResourcesManager::LoadSprite(int iconID) {
    return LoadSprite(std::to_string(iconID));
}

std::vector<std::shared_ptr<Sprite>> ResourcesManager::LoadSprites(const std::string& iconsPath) {
    std::vector<std::shared_ptr<Sprite>> sprites;
    // Null renderers are skipped, but a renderer's sprite is added unchecked, so an element of the
    // result can be null.
    for (const auto& renderer : HotResources::LoadAll<SpriteRenderer>(std::string(spritePrefabPrefix) + iconsPath))
        if (renderer) sprites.push_back(renderer->sprite);
    return sprites;
}

GARRISON_REFLECT(ResourcesManager::SpritePrefabPath) {
    using P = ResourcesManager::SpritePrefabPath;
    ReflectConstant(r, "ARMYGROUP", [] { return std::string(P::ARMYGROUP); });
    ReflectConstant(r, "ARMYGROUP_ARMYICON", [] { return std::string(P::ARMYGROUP_ARMYICON); });
    ReflectConstant(r, "BUFFICON", [] { return std::string(P::BUFFICON); });
    ReflectConstant(r, "Copy", [] { return std::string(P::Copy); });
    ReflectConstant(r, "MainCityBuild", [] { return std::string(P::MainCityBuild); });
    ReflectConstant(r, "CityDefendModel", [] { return std::string(P::CityDefendModel); });
    ReflectConstant(r, "Formation", [] { return std::string(P::Formation); });
    ReflectConstant(r, "Battle", [] { return std::string(P::Battle); });
    ReflectConstant(r, "ItemSource", [] { return std::string(P::ItemSource); });
}

GARRISON_REFLECT(ResourcesManager) {
    r.Base<Behaviour>();
    ReflectConstant(r, "spritePrefabPrefix", [] { return std::string(ResourcesManager::spritePrefabPrefix); });
    r.Field("loadingAnimal", &ResourcesManager::loadingAnimal);
    // Read through a function, so reading it by name also creates the manager when there is none.
    r.StaticProperty("instance", [] { return ResourcesManager::instance(); });
    r.Method("PlayLoadAnimal", &ResourcesManager::PlayLoadAnimal);
    r.Method("Destroy", &ResourcesManager::Destroy);
    // The lambda's parameter types pick the overload; the bare address of AddChild would be
    // ambiguous.
    r.Static("AddChild", [](Transform* parent, std::shared_ptr<Template> prefab) {
        return ResourcesManager::AddChild(parent, prefab);
    });
    r.Static("AddChild", [](Handle<SceneObject> parent, std::shared_ptr<Template> prefab) {
        return ResourcesManager::AddChild(parent ? parent.Get() : nullptr, prefab);
    });
    r.Static("LoadSprite", [](std::string name) { return ResourcesManager::LoadSprite(name); });
    r.Static("LoadSprite", [](int id) { return ResourcesManager::LoadSprite(id); });
    r.Static("LoadAsync", &ResourcesManager::LoadAsync);
    r.Static("LoadPrefabAsync", &ResourcesManager::LoadPrefabAsync);
    r.Static("LoadUiPrefabAsync", &ResourcesManager::LoadUiPrefabAsync);
    r.Static("LoadUiPrefab", &ResourcesManager::LoadUiPrefab);
    r.Static("LoadPrefab", &ResourcesManager::LoadPrefab);
    r.Static("LoadSprites", &ResourcesManager::LoadSprites);
}

} // namespace garrison
