#pragma once
// HotSceneManager: loads a scene by name, its downloaded scene bundle first.
//
// With hot update on and a scene entry for the name in the hot-file index (the name lower-cased), that bundle
// and its dependencies are loaded before the engine loads the scene, so the bundle's copy of the scene is the
// one built. Otherwise the scene comes from the application's own scenes. Main thread only.

#include "engine/scene.h"

#include <memory>
#include <string>

namespace garrison {

class HotSceneManager {
public:
    static void LoadScene(const std::string& sceneName);
    static void LoadScene(const std::string& sceneName, LoadSceneMode mode);
    static std::shared_ptr<AsyncOperation> LoadSceneAsync(const std::string& sceneName);
    static std::shared_ptr<AsyncOperation> LoadSceneAsync(const std::string& sceneName, LoadSceneMode mode);

private:
    static void LoadSceneBundle(const std::string& sceneName);
};

} // namespace garrison
