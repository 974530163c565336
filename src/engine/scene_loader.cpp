/*
 * Finds scenes by name, builds them into the world and queues requested loads. LoadScene and
 * LoadSceneAsync only check that the name can be found and append to one shared queue;
 * ProcessPending takes that queue and hands each load that is due to LoadNow, which switches
 * scenes at once. The reflection blocks at the end offer these requests by name and give out the
 * active scene as a copy, which finds the real one again by its id.
 */
#include "engine/content.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "engine/reflect.h"
#include "engine/world.h"

#include <fstream>
#include <sstream>

namespace garrison {

namespace {

struct Pending {
    std::string name;
    LoadSceneMode mode;
    std::shared_ptr<AsyncOperation> operation; // null for a plain load
    int framesLeft = 0;
};

struct LoaderState {
    std::vector<SceneLoader::Finder> finders;
    std::vector<Pending> pending;
};

// The state is made on first use and never deleted, so it stays usable while other static objects
// are built or destroyed.
LoaderState& L() {
    static LoaderState* state = new LoaderState();
    return *state;
}

// Frames an asynchronous load takes before it may switch scenes, so that progress can be seen and waited for.
constexpr int kAsyncFrames = 2;
constexpr float kProgressBeforeActivation = 0.9f;

uint64_t nextSceneId = 1;

bool FindInContent(const std::string& name, std::string& json, std::string& origin) {
    std::filesystem::path path = Content::Root() / "Scenes" / (name + ".scene.json");
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream text;
    text << in.rdbuf();
    json = text.str();
    origin = path.string();
    return true;
}

bool Find(const std::string& name, std::string& json, std::string& origin) {
    // A name is a file name, never a path out of the scene folder.
    if (name.empty() || name.find_first_of("/\\") != std::string::npos || name == "." || name == "..") return false;
    // Finders are asked from the last added to the first, so a later one can override a scene of
    // the same name. The content folder is the fallback.
    for (auto it = L().finders.rbegin(); it != L().finders.rend(); ++it)
        if ((*it)(name, json, origin)) return true;
    return FindInContent(name, json, origin);
}

} // namespace

Scene::Scene(std::string name) : name_(std::move(name)), id_(nextSceneId++) {}

// Compares ids, not names or addresses: a copy whose scene was unloaded gets null, even if a scene
// of the same name has been loaded since.
Scene* Scene::Live() const {
    for (const auto& scene : World::Get().Scenes())
        if (scene->id_ == id_) return scene.get();
    return nullptr;
}

void SceneLoader::AddFinder(Finder finder) {
    L().finders.push_back(std::move(finder));
}

bool SceneLoader::Exists(const std::string& name) {
    std::string json, origin;
    return Find(name, json, origin);
}

Scene& SceneLoader::LoadNow(const std::string& name, LoadSceneMode mode,
                            const std::function<void(Scene&)>& beforeActivation) {
    std::string json, origin;
    if (!Find(name, json, origin)) throw ContentError("scene " + name + " does not exist");
    World& world = World::Get();
    Scene& scene = world.NewScene(name);
    scene.loaded_ = false;
    try {
        Content::BuildScene(json, origin, scene, [&] {
            // Every object of the new scene exists and none has woken: the old scenes go now, so the new
            // scene's creation steps neither find their objects nor make objects in them.
            if (mode == LoadSceneMode::Single) {
                // Gathered first, so that unloading does not run inside a walk over the world's
                // scene list. The persistent scene is spared.
                std::vector<Scene*> old;
                for (const auto& s : world.Scenes())
                    if (s.get() != &scene && s.get() != &world.PersistentScene()) old.push_back(s.get());
                // Switched before the unloading, so the active scene is not among those that go.
                world.SetActiveScene(scene);
                for (Scene* s : old)
                    world.UnloadScene(*s);
            }
            scene.loaded_ = true;
            if (beforeActivation) beforeActivation(scene);
        });
    } catch (...) {
        // Removes the partly built scene, then passes the same exception on to the caller.
        world.UnloadScene(scene);
        throw;
    }
    Log::Info("scene loaded: {}", name);
    return scene;
}

bool SceneLoader::LoadScene(const std::string& name, LoadSceneMode mode) {
    if (!Exists(name)) {
        Log::Error("Scene '{}' couldn't be loaded: it is not in the content", name);
        return false;
    }
    L().pending.push_back({name, mode, nullptr, 0});
    return true;
}

std::shared_ptr<AsyncOperation> SceneLoader::LoadSceneAsync(const std::string& name, LoadSceneMode mode) {
    auto operation = std::make_shared<AsyncOperation>();
    if (!Exists(name)) {
        Log::Error("Scene '{}' couldn't be loaded: it is not in the content", name);
        // The caller gets an operation that is already finished rather than null, so waiting for
        // it ends.
        operation->Finish();
        return operation;
    }
    L().pending.push_back({name, mode, operation, kAsyncFrames});
    return operation;
}

void SceneLoader::ProcessPending() {
    std::vector<Pending> pending;
    // Takes the whole queue, so a load requested while a scene wakes lands in the now empty one
    // and runs in the next call, not in this loop.
    pending.swap(L().pending);
    std::vector<Pending> waiting;
    for (Pending& p : pending) {
        if (p.operation) {
            if (p.framesLeft > 0) {
                --p.framesLeft;
                // With two frames, the first call leaves framesLeft at 1 and progress at 0.9 * (1
                // - 1/2) = 0.45, the second gives 0 and 0.9, and the third may load.
                p.operation->SetProgress(kProgressBeforeActivation * (1.0f - float(p.framesLeft) / kAsyncFrames));
                waiting.push_back(std::move(p));
                continue;
            }
            // Held at 0.9 and asked again in each call until activation is allowed.
            if (!p.operation->allowSceneActivation) {
                p.operation->SetProgress(kProgressBeforeActivation);
                waiting.push_back(std::move(p));
                continue;
            }
        }
        try {
            LoadNow(p.name, p.mode);
        } catch (const std::exception& e) {
            Log::Error("Scene '{}' failed to load: {}", p.name, e.what());
        }
        // Reached after a failed load too, so whoever waits for the operation is not left hanging.
        if (p.operation) World::Get().Guard(nullptr, "scene load completion", [&] { p.operation->Finish(); });
    }
    // Loads still waiting keep their place before the ones asked for during this step.
    L().pending.insert(L().pending.begin(), std::make_move_iterator(waiting.begin()),
                       std::make_move_iterator(waiting.end()));
}

std::string SceneLoader::ActiveSceneName() {
    return World::Get().ActiveScene().name();
}

GARRISON_ENUM(LoadSceneMode, Single, Additive)

GARRISON_REFLECT(Scene) {
    r.Property("name", &Scene::name);
    // Asks the live scene, as the flag in a copy would not follow later changes; an unloaded scene
    // reads as not loaded.
    r.Property("isLoaded", [](Scene& s) {
        Scene* live = s.Live();
        return live != nullptr && live->isLoaded();
    });
    r.Property("rootCount", [](Scene& s) {
        Scene* live = s.Live();
        return live ? live->rootCount() : 0;
    });
    r.Method("GetRootGameObjects", [](Scene& s) {
        Scene* live = s.Live();
        return live ? live->GetRootGameObjects() : std::vector<Handle<SceneObject>>();
    });
}

GARRISON_REFLECT(AsyncOperation) {
    r.Property("isDone", &AsyncOperation::isDone);
    r.Property("progress", &AsyncOperation::progress);
    r.Property("allowSceneActivation", &AsyncOperation::allowSceneActivation);
}

GARRISON_REFLECT_NAMED(SceneLoader, "SceneManager") {
    r.Static("LoadScene", [](std::string name) { SceneLoader::LoadScene(name); });
    r.Static("LoadScene", [](std::string name, LoadSceneMode mode) { SceneLoader::LoadScene(name, mode); });
    r.Static("LoadSceneAsync", [](std::string name) { return SceneLoader::LoadSceneAsync(name); });
    r.Static("LoadSceneAsync",
             [](std::string name, LoadSceneMode mode) { return SceneLoader::LoadSceneAsync(name, mode); });
    r.Static("GetActiveScene", [] { return std::make_shared<Scene>(World::Get().ActiveScene()); });
}

} // namespace garrison
