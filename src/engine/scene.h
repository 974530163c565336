#pragma once
// Scene: a named set of root objects. Scenes are loaded from JSON files of the content folder, at once,
// asynchronously or additively; objects marked to survive loads live in the persistent scene.

#include "engine/handle.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace garrison {

class SceneObject;
class Transform;

class Scene {
public:
    explicit Scene(std::string name) : name_(std::move(name)) {}
    const std::string& name() const { return name_; }
    bool isLoaded() const { return loaded_; }
    // Root objects in their order.
    std::vector<Handle<SceneObject>> GetRootGameObjects() const;
    const std::vector<Transform*>& Roots() const { return roots_; }
    std::vector<Transform*>& Roots() { return roots_; }
    int rootCount() const { return static_cast<int>(roots_.size()); }

private:
    friend class World;
    friend class SceneLoader;
    std::string name_;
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
    // A loaded scene's JSON text for a name, or nullopt-like empty text when there is none. The content loader
    // and the hot-file index install their own finders in front of the default one.
    using Finder = std::function<bool(const std::string& name, std::string& json, std::string& origin)>;
    static void AddFinder(Finder finder);

    // Loads at the end of the current frame step (or at once outside a frame). Returns false when the scene
    // does not exist.
    static bool LoadScene(const std::string& name, LoadSceneMode mode = LoadSceneMode::Single);
    // Loads over a few frames; the operation reports progress and completes once the scene is active.
    static std::shared_ptr<AsyncOperation> LoadSceneAsync(const std::string& name,
                                                          LoadSceneMode mode = LoadSceneMode::Single);
    static bool Exists(const std::string& name);
    // Called by the engine once a frame: carries out requested loads.
    static void ProcessPending();
    // Loads immediately, whatever the frame is doing. Throws ContentError on a malformed scene.
    static Scene& LoadNow(const std::string& name, LoadSceneMode mode);
    static std::string ActiveSceneName();
};

} // namespace garrison
