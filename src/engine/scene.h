#pragma once
// Scene: a named set of root objects. Scenes are loaded from JSON files of the content folder, at once,
// asynchronously or additively; objects marked to survive loads live in the persistent scene.

#include "engine/handle.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace garrison {

class SceneObject;
class Transform;

// A copy of a scene (as the game holds one, e.g. the active scene) names the same scene: its look-ups go to
// the loaded scene of the same identity, and find nothing once that scene is unloaded.
class Scene {
public:
    explicit Scene(std::string name);
    const std::string& name() const { return name_; }
    bool isLoaded() const { return loaded_; }
    // Unique within the run, shared by copies.
    uint64_t id() const { return id_; }
    // The loaded scene this one is or copies; null once it is unloaded.
    Scene* Live() const;
    // Root objects in their order.
    std::vector<Handle<SceneObject>> GetRootGameObjects() const;
    const std::vector<Transform*>& Roots() const { return roots_; }
    std::vector<Transform*>& Roots() { return roots_; }
    int rootCount() const { return static_cast<int>(roots_.size()); }

private:
    friend class World;
    friend class SceneLoader;
    std::string name_;
    uint64_t id_;
    std::vector<Transform*> roots_;
    bool loaded_ = true;
};

// A loading operation that a routine can wait for.
class AsyncOperation {
public:
    virtual ~AsyncOperation() = default;
    bool isDone() const { return done_; }
    float progress() const { return progress_; }
    // While false, an asynchronous scene load stops at 0.9 and does not switch scenes.
    bool allowSceneActivation = true;
    bool keepWaiting() const { return !done_; }
    std::function<void(AsyncOperation&)> completed;

    void SetProgress(float p) { progress_ = p; }
    void Finish();

private:
    bool done_ = false;
    float progress_ = 0;
};

enum class LoadSceneMode { Single, Additive };

// Loads scenes by name from the content folder's "Scenes/NAME.scene.json" or from a registered source.
class SceneLoader {
public:
    // Finds a scene's JSON text and the file name to report it by; false when it has none of that name. The
    // hot-file index installs its own finders; the last added is asked first, the content folder last.
    using Finder = std::function<bool(const std::string& name, std::string& json, std::string& origin)>;
    static void AddFinder(Finder finder);

    // Loads at the frame's scene-load step, after the after-update steps; a load asked for during that step
    // (by a creation step of the scene being loaded) waits for the next frame. Returns false when the scene
    // does not exist. A single load replaces every open scene but the persistent one: the new scene's objects
    // are all built first, then the old scenes are unloaded, then the new objects are activated. A scene that
    // fails to build is logged and leaves the open scenes as they were.
    static bool LoadScene(const std::string& name, LoadSceneMode mode = LoadSceneMode::Single);
    // Loads over a few frames; the operation reports progress and completes once the scene is active.
    static std::shared_ptr<AsyncOperation> LoadSceneAsync(const std::string& name,
                                                          LoadSceneMode mode = LoadSceneMode::Single);
    static bool Exists(const std::string& name);
    // Called by the engine once a frame: carries out requested loads.
    static void ProcessPending();
    // Loads immediately, whatever the frame is doing. Throws ContentError on a missing or malformed scene; the
    // open scenes stay as they were then. `beforeActivation` runs once the scene's objects exist with their
    // fields set (and the old scenes are gone), before any creation step: the place for start-up overrides.
    static Scene& LoadNow(const std::string& name, LoadSceneMode mode,
                          const std::function<void(Scene&)>& beforeActivation = {});
    static std::string ActiveSceneName();
};

} // namespace garrison
