#pragma once
// The base of the tests that run battles through the manager: the real engine headless, with no game assembly
// loaded and no battle left open by the test before; whatever battle a test opens is closed after it. Most of
// them also make the battle's scene object with its controller and step the scene state machine as the driver
// does.

#include "battle/core/battle_scene_control.h"
#include "battle/core/battle_system_manager.h"
#include "battle/core/fsm.h"
#include "battle/units/role_control.h"
#include "engine/scene_object.h"
#include "scripthost/script_host_manager.h"
#include "world_fixture.h"

namespace garrison::testing {

class BattleManagerTest : public WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        ScriptHostManager::Reset();
        CloseBattle();
    }
    void TearDown() override {
        CloseBattle();
        ScriptHostManager::Reset();
        WorldTest::TearDown();
    }

    static BattleSystemManager& Manager() { return BattleSystemManager::Instance(); }
    static void CloseBattle() {
        if (BattleSystemManager* current = BattleSystemManager::Current()) current->OnClose();
    }

    // The battle's scene object, named `name`, with its scene controller.
    void MakeBattleObject(const char* name = "Battle") {
        battleObject = SceneObject::Create(name);
        control = battleObject->AddComponent<BattleSceneControl>();
    }

    // Runs `n` frames and, like the battle's driver, updates the scene state machine on every second one. The
    // units are not stepped. (The driver itself would start the stand-alone test battle, as no game is loaded.)
    void Drive(int n) {
        for (int i = 0; i < n; ++i) {
            Frames(1);
            if (i % 2 == 1 && control && control->isActiveAndEnabled())
                if (auto machine = control->GetFSMMachine()) machine->FSMStateUpdate();
        }
    }
    // The scene state machine's current state; Null without a controller, a machine or a state.
    FSMStateID SceneState() const {
        auto machine = control ? control->GetFSMMachine() : nullptr;
        auto state = machine ? machine->GetCurrentState() : nullptr;
        return state ? state->ID() : FSMStateID::Null;
    }
    // A unit's current state; Null without a state machine or a state.
    static FSMStateID StateOf(const RoleHandle& unit) {
        auto state = unit->stateMachine ? unit->stateMachine->GetCurrentState() : nullptr;
        return state ? state->ID() : FSMStateID::Null;
    }

    Handle<SceneObject> battleObject;
    Handle<BattleSceneControl> control;
};

} // namespace garrison::testing
