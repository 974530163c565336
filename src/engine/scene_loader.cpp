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

LoaderState& L() {
    static LoaderState* state = new LoaderState();
    return *state;
}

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
    for (auto it = L().finders.rbegin(); it != L().finders.rend(); ++it)
        if ((*it)(name, json, origin)) return true;
    return FindInContent(name, json, origin);
}

} // namespace

void SceneLoader::AddFinder(Finder finder) { L().finders.push_back(std::move(finder)); }

bool SceneLoader::Exists(const std::string& name) {
    std::string json, origin;
    return Find(name, json, origin);
}

Scene& SceneLoader::LoadNow(const std::string& name, LoadSceneMode mode) {
    std::string json, origin;
    if (!Find(name, json, origin)) throw ContentError("scene " + name + " does not exist");
    World& world = World::Get();
    Scene& scene = world.NewScene(name);
    try {
        Content::BuildScene(json, origin, scene);
    } catch (...) {
        world.UnloadScene(scene);
        throw;
    }
    if (mode == LoadSceneMode::Single) {
        std::vector<Scene*> old;
        for (const auto& s : world.Scenes())
            if (s.get() != &scene && s.get() != &world.PersistentScene()) old.push_back(s.get());
        world.SetActiveScene(scene);
        for (Scene* s : old) world.UnloadScene(*s);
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
        operation->Finish();
        return operation;
    }
    // Loading takes a few frames, so that progress can be seen and a routine can wait for it.
    L().pending.push_back({name, mode, operation, 2});
    return operation;
}

void SceneLoader::ProcessPending() {
    std::vector<Pending> pending;
    pending.swap(L().pending);
    for (Pending& p : pending) {
        if (p.operation) {
            if (p.framesLeft > 0) {
                --p.framesLeft;
                p.operation->SetProgress(0.9f * (1.0f - p.framesLeft / 2.0f));
                L().pending.push_back(std::move(p));
                continue;
            }
            if (!p.operation->allowSceneActivation) {
                p.operation->SetProgress(0.9f);
                L().pending.push_back(std::move(p));
                continue;
            }
        }
        try {
            LoadNow(p.name, p.mode);
        } catch (const std::exception& e) {
            Log::Error("Scene '{}' failed to load: {}", p.name, e.what());
        }
        if (p.operation) p.operation->Finish();
    }
}

std::string SceneLoader::ActiveSceneName() { return World::Get().ActiveScene().name(); }

} // namespace garrison
