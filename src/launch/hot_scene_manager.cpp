/*
 * Puts a bundle lookup in front of the engine's scene loader: the overloads without a mode pass
 * Single on, and the others call LoadSceneBundle and then hand the name to SceneLoader.
 */
#include "launch/hot_scene_manager.h"

#include "common/resources/asset_bundle_manager.h"
#include "common/resources/hot_data_context.h"
#include "engine/reflect.h"

namespace garrison {

// With hot update off the index is not consulted at all. A scene without an entry is no error; it
// just skips the bundle.
void HotSceneManager::LoadSceneBundle(const std::string& sceneName) {
    if (!HotDataContext::IsHotUpdate) return;
    VersionEntry entry = HotDataContext::Instance()->GetSceneVerData(sceneName);
    // A bundle that fails to load is logged by the manager; the scene then comes from the application.
    if (entry) AssetBundleManager::Instance()->Load(entry->name);
}

void HotSceneManager::LoadScene(const std::string& sceneName) {
    LoadScene(sceneName, LoadSceneMode::Single);
}

void HotSceneManager::LoadScene(const std::string& sceneName, LoadSceneMode mode) {
    LoadSceneBundle(sceneName);
    SceneLoader::LoadScene(sceneName, mode);
}

std::shared_ptr<AsyncOperation> HotSceneManager::LoadSceneAsync(const std::string& sceneName) {
    return LoadSceneAsync(sceneName, LoadSceneMode::Single);
}

// The bundle is requested before the operation exists, so the returned operation stands for the
// scene load only.
std::shared_ptr<AsyncOperation> HotSceneManager::LoadSceneAsync(const std::string& sceneName, LoadSceneMode mode) {
    LoadSceneBundle(sceneName);
    return SceneLoader::LoadSceneAsync(sceneName, mode);
}

// Both overloads go under one name; the casts are needed because the bare method name is
// ambiguous.
GARRISON_REFLECT(HotSceneManager) {
    r.Static("LoadScene", static_cast<void (*)(const std::string&)>(&HotSceneManager::LoadScene));
    r.Static("LoadScene", static_cast<void (*)(const std::string&, LoadSceneMode)>(&HotSceneManager::LoadScene));
    r.Static("LoadSceneAsync",
             static_cast<std::shared_ptr<AsyncOperation> (*)(const std::string&)>(&HotSceneManager::LoadSceneAsync));
    r.Static("LoadSceneAsync", static_cast<std::shared_ptr<AsyncOperation> (*)(const std::string&, LoadSceneMode)>(
                                   &HotSceneManager::LoadSceneAsync));
}

} // namespace garrison
