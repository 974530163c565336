#pragma once
// A headless battle for the standard modes, with no game assembly loaded: the battle's scene object with its
// controller, the battle data, the game's battle hooks as a recording double, and units built in code whose state
// machines hold only the ready state and the state it leads on to.

#include "../core/battle_manager_fixture.h"
#include "battle/core/battle_system_control.h"
#include "battle/core/battle_system_data.h"
#include "mode_test_units.h"
#include "recording_hooks.h"

#include <gtest/gtest.h>

#include <memory>

namespace garrison::testing {

class StandardModeTest : public BattleManagerTest {
protected:
    void SetUp() override {
        BattleManagerTest::SetUp();
        MakeBattleObject();
        data = std::make_shared<BattleSystemData>();
        data->BattleTime = std::make_shared<BattleTimeData>();
        Manager().battleSystemData = data;
        Manager().hotBattleScene = nullptr;
    }
    void TearDown() override {
        CloseBattle();
        Manager().hotBattleScene = nullptr;
        BattleManagerTest::TearDown();
    }

    std::shared_ptr<RecordingHooks> InstallHooks() {
        auto hooks = std::make_shared<RecordingHooks>();
        Manager().hotBattleScene = hooks;
        return hooks;
    }

    // A unit of `kind` on a side, with a hero record carrying `id` and the HP given, standing in the ready state.
    static RoleHandle Unit(ActorType kind, bool isPlayer, int group = 0, int id = 0, float hp = 0, float maxHp = 0) {
        RoleHandle unit = SideUnit(kind, isPlayer);
        PersonProperty& record = *unit->HeroInfo;
        record.Group = group;
        record.HeroProperty = std::make_shared<HeroProperty>();
        record.HeroProperty->ID = id;
        record.HeroProperty->Hp = hp;
        record.HeroProperty->MaxHP = maxHp;
        if (kind == ActorType::TD) record.TDProperty = std::make_shared<TDData>();
        GiveReadyAndWaitStates(unit);
        unit->stateMachine->SetCurrentFSMState(FSMStateID::ReadyState);
        return unit;
    }

    std::shared_ptr<BattleSystemData> data;
};

} // namespace garrison::testing
