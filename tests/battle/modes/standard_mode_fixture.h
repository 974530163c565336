#pragma once
// A headless battle for the standard modes, with no game assembly loaded: the battle's scene object with its
// controller, the battle data, the game's battle hooks as a recording double, and units built in code whose state
// machines hold only the ready state and the state it leads on to.

#include "battle/core/battle_scene_control.h"
#include "battle/core/battle_system_control.h"
#include "battle/core/battle_system_data.h"
#include "battle/core/battle_system_manager.h"
#include "battle/units/role_control.h"
#include "engine/scene_object.h"
#include "engine/transform.h"
#include "scripthost/adaptors.h"
#include "scripthost/script_host_manager.h"
#include "world_fixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace garrison::testing {

// The game's battle hooks: records the calls and keeps the start callback and the finish's data.
class RecordingHooks : public IHotBattleScene {
public:
    std::vector<std::string> calls;
    Value startCallback, finishScene, finishData;
    std::function<void()> onFinish; // runs inside the finish hook

    void OnActorDie(const Value&, const Value&, const Value&) override { calls.push_back("OnActorDie"); }
    void OnInit(const Value&, const Value&) override { calls.push_back("OnInit"); }
    void OnStart(const Value&, const Value& callback) override {
        calls.push_back("OnStart");
        startCallback = callback;
    }
    void OnPlay(const Value&, const Value&) override { calls.push_back("OnPlay"); }
    void OnFinish(const Value& scene, const Value& data) override {
        calls.push_back("OnFinish");
        finishScene = scene;
        finishData = data;
        if (onFinish) onFinish();
    }
};

// A unit state that does nothing; the ready state leads on to WaitAnimationState.
class StillState : public FSMState<RoleControl> {
public:
    StillState(FSMStateID id, Handle<RoleControl> target) : FSMState(id, std::move(target)) {}
    void Enter(Handle<RoleControl>) override {}
    void Excutor(Handle<RoleControl>) override {}
    void Exit(Handle<RoleControl>) override {}
};

inline RoleList List(std::vector<RoleHandle> units = {}) {
    return std::make_shared<std::vector<RoleHandle>>(std::move(units));
}

inline RoleMap Groups(std::vector<std::pair<int, RoleList>> groups) {
    auto map = std::make_shared<OrderedMap<int, RoleList>>();
    for (auto& [key, list] : groups)
        map->emplace(key, list);
    return map;
}

class StandardModeTest : public WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        ScriptHostManager::Reset();
        if (BattleSystemManager* old = BattleSystemManager::Current()) old->OnClose();
        battleObject = SceneObject::Create("Battle");
        control = battleObject->AddComponent<BattleSceneControl>();
        data = std::make_shared<BattleSystemData>();
        data->BattleTime = std::make_shared<BattleTimeData>();
        Manager().battleSystemData = data;
        Manager().hotBattleScene = nullptr;
    }
    void TearDown() override {
        if (BattleSystemManager* current = BattleSystemManager::Current()) current->OnClose();
        Manager().hotBattleScene = nullptr;
        ScriptHostManager::Reset();
        WorldTest::TearDown();
    }

    static BattleSystemManager& Manager() { return BattleSystemManager::Instance(); }

    std::shared_ptr<RecordingHooks> InstallHooks() {
        auto hooks = std::make_shared<RecordingHooks>();
        Manager().hotBattleScene = hooks;
        return hooks;
    }

    // A unit of `kind` on a side, with a hero record carrying `id` and the HP given.
    static RoleHandle Unit(ActorType kind, bool isPlayer, int group = 0, int id = 0, float hp = 0, float maxHp = 0) {
        RoleHandle unit = SceneObject::Create(isPlayer ? "player" : "enemy")->AddComponent<RoleControl>();
        auto record = std::make_shared<PersonProperty>();
        record->AcotrType = kind;
        record->IsPlayer = isPlayer;
        record->Group = group;
        record->HeroProperty = std::make_shared<HeroProperty>();
        record->HeroProperty->ID = id;
        record->HeroProperty->Hp = hp;
        record->HeroProperty->MaxHP = maxHp;
        if (kind == ActorType::TD) record->TDProperty = std::make_shared<TDData>();
        unit->HeroInfo = record;
        unit->stateMachine = std::make_shared<FSMStateManager<RoleControl>>(unit);
        auto ready = std::make_shared<StillState>(FSMStateID::ReadyState, unit);
        ready->AddFSMState(FSMStateTranstion::WaitAnimation, FSMStateID::WaitAnimationState);
        unit->stateMachine->AddFSMState(FSMStateID::ReadyState, ready);
        unit->stateMachine->AddFSMState(FSMStateID::WaitAnimationState,
                                        std::make_shared<StillState>(FSMStateID::WaitAnimationState, unit));
        unit->stateMachine->SetCurrentFSMState(FSMStateID::ReadyState);
        return unit;
    }
    static FSMStateID StateOf(const RoleHandle& unit) {
        auto state = unit->stateMachine->GetCurrentState();
        return state ? state->ID() : FSMStateID::Null;
    }
    // Runs `n` frames and, like the battle's driver, updates the scene state machine on every second one. (The
    // driver itself starts the stand-alone test battle when no game is loaded.)
    void Drive(int n) {
        for (int i = 0; i < n; ++i) {
            Frames(1);
            if (i % 2 == 1 && control && control->isActiveAndEnabled())
                if (auto machine = control->GetFSMMachine()) machine->FSMStateUpdate();
        }
    }
    FSMStateID SceneState() const {
        auto state = control->GetFSMMachine()->GetCurrentState();
        return state ? state->ID() : FSMStateID::Null;
    }

    Handle<SceneObject> battleObject;
    Handle<BattleSceneControl> control;
    std::shared_ptr<BattleSystemData> data;
};

} // namespace garrison::testing
