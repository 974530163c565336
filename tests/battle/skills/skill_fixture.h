#pragma once
// The skill tests' world: the real engine headless on simulated frames of 1/45 s, units made in code, and skill
// records built field by field.

#include "../core/skill_records.h"
#include "battle/core/battle_system_manager.h"
#include "battle/core/game_data.h"
#include "battle/core/unit_records.h"
#include "battle/skills/skill_behavior.h"
#include "battle/skills/skill_manager.h"
#include "battle/units/role_control.h"
#include "engine/scene_object.h"
#include "engine/time.h"
#include "engine/transform.h"
#include "world_fixture.h"

#include <cmath>
#include <memory>

namespace garrison::testing {

class SkillTest : public WorldTest {
protected:
    static constexpr float kFrame = 1.0f / 45;

    void TearDown() override {
        if (BattleSystemManager::Current()) BattleSystemManager::Instance().OnClose();
        WorldTest::TearDown();
    }

    // Runs the frames that make up `seconds` of game time (rounded up).
    static void Seconds(float seconds) { Frames(static_cast<int>(std::ceil(seconds / kFrame - 1e-3f))); }

    // The battle interface's country-skill bar, "Canvas/BattleUI/CountrySkill", for the skill buttons to go under.
    static Handle<SceneObject> CountrySkillBar() {
        Handle<SceneObject> canvas = SceneObject::Create("Canvas", nullptr, true);
        Handle<SceneObject> ui = SceneObject::Create("BattleUI", &canvas->transform(), true);
        return SceneObject::Create("CountrySkill", &ui->transform(), true);
    }
    // Both sides' cooldown schedulers, new, on the manager.
    static void NewSchedulers() {
        BattleSystemManager& manager = BattleSystemManager::Instance();
        manager.playerSkillManager = std::make_shared<SkillManager>(true);
        manager.enemySkillManager = std::make_shared<SkillManager>(false);
    }
    static SkillManager& Player() { return *BattleSystemManager::Instance().playerSkillManager; }
    static SkillManager& Enemy() { return *BattleSystemManager::Instance().enemySkillManager; }

    // A job skill that opens at level `open`, with its own cooldown, releasing one beat of one harm in the area
    // type `area`.
    static SkillRecord Job(int id, int open, float aloneCD, int area) {
        SkillRecord skill = Skill(id);
        skill->Open = open;
        skill->AloneCD = aloneCD;
        skill->SelectAreaType = area;
        skill->BeatCount = 1;
        skill->HarmRepeat = 1;
        return skill;
    }
    // A side's skill input: its job skills and its mount skills.
    static std::shared_ptr<ActorSkillData> Side(std::vector<SkillRecord> jobs, std::vector<SkillRecord> mounts = {}) {
        auto data = std::make_shared<ActorSkillData>();
        *data->JobSkillList = std::move(jobs);
        *data->MountSkillList = std::move(mounts);
        return data;
    }

public:
    static SkillRecord Skill(int id) { return testing::Skill(id); }

protected:
    // A unit at a point, its centre on its own transform, with a record of the kind and side.
    static RoleHandle Unit(const char* name, Vector3 at, bool isPlayer, ActorType kind = ActorType::Hero) {
        Handle<SceneObject> object = SceneObject::Create(name);
        object->transform().SetPosition(at);
        RoleHandle role = object->AddComponent<RoleControl>();
        role->centerObject = Handle<Transform>(&object->transform());
        auto record = std::make_shared<PersonProperty>();
        record->AcotrType = kind;
        record->IsPlayer = isPlayer;
        record->HeroProperty = std::make_shared<HeroProperty>();
        record->SoliderProperty = std::make_shared<SoliderProperty>();
        role->HeroInfo = record;
        return role;
    }
};

// A behaviour that only counts its releases; the test says when it is over.
class CountingBehavior : public ISkillBehavior {
public:
    CountingBehavior(SkillRecord skill, bool isPlayer) : skill_(std::move(skill)), isPlayer_(isPlayer) {}
    void SetPlayTime(float) override {}
    float PlayTime() const override { return 0; }
    void SetskillProperty(SkillRecord value) override { skill_ = std::move(value); }
    SkillRecord skillProperty() const override { return skill_; }
    void SetIsPlayer(bool value) override { isPlayer_ = value; }
    bool IsPlayer() const override { return isPlayer_; }
    void SetIsOver(bool value) override { over = value; }
    bool IsOver() const override { return over; }
    void SetEffects(std::string) override {}
    std::string Effects() const override { return {}; }
    void SetchildSkillBehavior(std::shared_ptr<ISkillBehavior> value) override { child = std::move(value); }
    std::shared_ptr<ISkillBehavior> childSkillBehavior() const override { return child; }
    void SetEffectPlayCallback(EffectCallback value) override { callback = std::move(value); }
    EffectCallback EffectPlayCallback() const override { return callback; }
    void SetSkillOverCallback(std::function<void()>) override {}
    std::function<void()> SkillOverCallback() const override { return {}; }
    bool Execute() override {
        ++executed;
        return true;
    }

    int executed = 0;
    bool over = false;
    std::shared_ptr<ISkillBehavior> child;
    EffectCallback callback;

private:
    SkillRecord skill_;
    bool isPlayer_;
};

} // namespace garrison::testing
