#pragma once
// ResourcesManager: instancing of templates loaded by path, sprites by icon name, and the loading indicator
// shown while built-in asynchronous loads are pending.
//
// Instanced objects lose the "(Clone)" ending of their names. `loadingAnimal` is set from outside; this class
// only shows and hides it.

#include "engine/component.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace garrison {

class SceneObject;
class Sprite;
class Template;
class Transform;

class ResourcesManager : public Behaviour {
public:
    static constexpr const char* spritePrefabPrefix = "SpritePrefabs/";
    // Sprite sub-folders, for callers.
    struct SpritePrefabPath {
        static constexpr const char* ARMYGROUP = "ArmyGroup/";
        static constexpr const char* ARMYGROUP_ARMYICON = "ArmyGroup/ArmyIcon/";
        static constexpr const char* BUFFICON = "BuffIcon/";
        static constexpr const char* Copy = "Copy/";
        static constexpr const char* MainCityBuild = "MainCityBuild/";
        static constexpr const char* CityDefendModel = "CityDefendModel/";
        static constexpr const char* Formation = "Formation/";
        static constexpr const char* Battle = "Battle/";
        static constexpr const char* ItemSource = "ItemSource/";
    };
    using ObjectCallback = std::function<void(Handle<SceneObject>)>;

    Handle<SceneObject> loadingAnimal;

    // Created on first use on the object "ResourcesManager", which survives scene loads.
    static Handle<ResourcesManager> instance();

    void PlayLoadAnimal(int loadCount);
    // The loading indicator's parent goes, and assets nobody holds are unloaded, with the prototypes that
    // serve the components of templates.
    void Destroy();

    static void LoadAsync(const std::string& path, std::function<void(Value)> callback);
    static void LoadPrefabAsync(const std::string& resPath, Handle<Transform> parent, ObjectCallback callback);
    static void LoadUiPrefabAsync(const std::string& resPath, ObjectCallback callback);
    static Handle<SceneObject> LoadUiPrefab(const std::string& resPath);
    static Handle<SceneObject> LoadPrefab(const std::string& resPath, Transform* parent);
    static Handle<SceneObject> AddChild(Transform* parent, const std::shared_ptr<Template>& itemPrefab);
    static Handle<SceneObject> AddChild(SceneObject* parent, const std::shared_ptr<Template>& itemPrefab);
    static std::shared_ptr<Sprite> LoadSprite(const std::string& iconName);
    static std::shared_ptr<Sprite> LoadSprite(int iconID);
    static std::vector<std::shared_ptr<Sprite>> LoadSprites(const std::string& iconsPath);

    void Awake() override;
    void OnDestroy() override;

private:
    static Handle<ResourcesManager> m_instance;
};

} // namespace garrison
