#pragma once
// The battle's caches and spawner over the real engine headless: a content folder of their own (templates as
// the packer ships them under Resources/HotUpdate), a preference file of their own, a battle manager with a
// fresh battle record and, when a test asks for it, a battle scene whose pooled-object list the caches use.

#include "battle/core/battle_scene.h"
#include "battle/core/battle_system_data.h"
#include "battle/core/battle_system_manager.h"
#include "common/object_pool.h"
#include "engine/platform/preferences.h"
#include "engine/scene_object.h"

#include "log_capture.h"
#include "scratch_content.h"
#include "world_fixture.h"

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>

namespace garrison::testing {

class CacheTest : public WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        previousPrefs_ = PlayerPrefs::File();
        std::filesystem::remove_all(Root());
        content_.Install(Root() / "content");
        PlayerPrefs::SetFile((Root() / "prefs.json").string());
        PlayerPrefs::DeleteAll();
        manager = &BattleSystemManager::Instance();
        data = std::make_shared<BattleSystemData>();
        manager->battleSystemData = data;
    }
    void TearDown() override {
        if (BattleSystemManager* current = BattleSystemManager::Current()) current->OnClose();
        scene.reset();
        content_.Restore();
        PlayerPrefs::SetFile(previousPrefs_);
        std::filesystem::remove_all(Root());
        WorldTest::TearDown();
    }

    static std::filesystem::path Root() { return ScratchFolder("garrison_battle_caches"); }
    // A template at a resource path below HotUpdate, e.g. "SkillPrefabs/101".
    static void WriteTemplate(const std::string& path, const std::string& json = R"({"components": []})") {
        testing::WriteTemplate(Root() / "content", path, json);
    }

    // A battle scene for the pooled objects that timed effects and sounds are lent to.
    void OpenScene() {
        scene = std::make_shared<BattleScene>();
        scene->battleSystemMgr = manager;
        scene->battleSystemData = data;
        manager->battleScene = scene;
    }
    // What the scene's close does to them: every listed object is destroyed.
    void CloseSceneObjects() {
        for (const Handle<SceneObject>& object : *scene->poolListObj())
            if (SceneObject* alive = object.Alive()) DestroyImmediate(alive);
    }
    bool Lent(const Handle<SceneObject>& object) const {
        const auto& lent = *scene->poolListObj();
        return std::find(lent.begin(), lent.end(), object) != lent.end();
    }

    static ObjectPool& Pool() { return ObjectPool::Instance(); }
    // Objects of `name` waiting in the pool, alive.
    static int Free(const std::string& name) {
        auto entry = Pool().dicPoolData.find(name);
        if (entry == Pool().dicPoolData.end()) return 0;
        return static_cast<int>(std::count_if(entry->second.listGameObject.begin(), entry->second.listGameObject.end(),
                                              [](const Handle<SceneObject>& o) { return static_cast<bool>(o); }));
    }
    static int Out() { return static_cast<int>(Pool().dicAffiliation.size()); }
    static int Limit(const std::string& name) {
        auto entry = Pool().dicPoolData.find(name);
        return entry == Pool().dicPoolData.end() ? -1 : entry->second.limitCount;
    }

    // Runs frames until `done` or `limit` frames passed; the number of frames run.
    static int FramesUntil(const std::function<bool()>& done, int limit = 100) {
        int frames = 0;
        while (!done() && frames < limit) {
            Frames(1);
            ++frames;
        }
        return frames;
    }

    BattleSystemManager* manager = nullptr;
    BattleData data;
    std::shared_ptr<BattleScene> scene;

private:
    ScratchContent content_;
    std::string previousPrefs_;
};

} // namespace garrison::testing
