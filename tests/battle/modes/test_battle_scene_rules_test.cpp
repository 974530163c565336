// The skill-test battle's registry and rules on units built in code: the enemy lists by group, target choice,
// the nearest tower, active units, removal with the troop counters, the enemy top bar, help soldiers and the
// end rule.

#include "../core/battle_manager_fixture.h"
#include "battle/core/battle_notify.h"
#include "battle/core/battle_system_data.h"
#include "battle/core/battle_system_manager.h"
#include "battle/modes/test_battle_scene.h"
#include "battle/units/role_control.h"
#include "engine/scene_object.h"
#include "engine/transform.h"
#include "log_capture.h"
#include "mode_test_units.h"
#include "scripthost/script_host_manager.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace garrison {
namespace {

using testing::Groups;
using testing::List;
using testing::MarkState;

using testing::LogCapture;

// Builds the scene's registry by hand instead of loading a battle, so each rule can be called on a
// few chosen units. Tests file units first and then ask the scene, often changing its lists
// directly in between.
class TestBattleRulesTest : public testing::BattleManagerTest {
protected:
    void SetUp() override {
        BattleManagerTest::SetUp();
        scene = SceneObject::Create("Battle")->AddComponent<TestBattleScene>();
        scene->battleSystemData = std::make_shared<BattleSystemData>();
        // Every list gets an empty list object of its own. The tower list is left out on purpose
        // of this loop and stays as the scene made it until Tower needs it.
        for (RoleList* list : {&scene->playerHeroRoles_, &scene->enemyHeroRoles_, &scene->playerSoldierRoles_,
                               &scene->enemySoldierRoles_, &scene->playerRoles_, &scene->enemyRoles_,
                               &scene->playerBuildingCtrls_, &scene->enemyBuildingCtrls_})
            *list = List();
        // The maps exist but hold no groups. A null map is a separate case, which the enemy list
        // test sets up itself.
        scene->playerRoleMap_ = Groups({});
        scene->enemyRoleMap_ = Groups({});
    }
    // Makes a unit without filing it anywhere. The default index -1 matches no soldier's number,
    // so such a unit never finds a partner by number.
    static RoleHandle Unit(ActorType kind, bool isPlayer, int group = 0, int index = -1, Vector3 at = {}) {
        RoleHandle unit = testing::SideUnit(kind, isPlayer, at);
        // Target choice hands out this cached transform as attackTarget, and the tests compare
        // against it, so it has to be set before a unit is filed.
        unit->cacheTransform = &unit->transform();
        unit->HeroInfo->Group = group;
        unit->HeroInfo->HeroProperty = std::make_shared<HeroProperty>();
        unit->Index = index;
        unit->stateMachine = std::make_shared<FSMStateManager<RoleControl>>(unit);
        for (FSMStateID id : {FSMStateID::IdleState, FSMStateID::WaitAnimationState, FSMStateID::ReadyState})
            unit->stateMachine->AddFSMState(id, std::make_shared<MarkState>(id, unit));
        return unit;
    }
    // A unit filed as the set-up files it: its group list, its kind's list and its side's list.
    RoleHandle File(ActorType kind, bool isPlayer, int group, int index = -1, Vector3 at = {}) {
        RoleHandle unit = Unit(kind, isPlayer, group, index, at);
        testing::FileUnit(*scene, unit);
        return unit;
    }
    // A tower belongs to the enemy side but goes into the tower list alone, not into the enemy's
    // unit lists or group map. Its size counts in target choice, where it is taken off the
    // distance.
    RoleHandle Tower(Vector3 at, float size = 0) {
        RoleHandle tower = Unit(ActorType::TD, false, 0, -1, at);
        tower->roleSize = size;
        // Made with the first tower, so later towers join the same list in call order, which
        // decides ties.
        if (!scene->TDRoleCtrls_) scene->TDRoleCtrls_ = List();
        scene->TDRoleCtrls_->push_back(tower);
        return tower;
    }

    Handle<TestBattleScene> scene;
};

TEST_F(TestBattleRulesTest, EnemyListsComeFromTheTowersWhileOneStandsElseFromTheGroupGrid) {
    RoleHandle tower = Tower({1, 0, 0});
    // The flag names the side whose units are wanted. While a tower stands the group number does
    // not matter: the player side gives its whole list and the enemy side gives the towers.
    EXPECT_EQ(scene->GetBattleActorList(6, true), scene->playerRoles_);
    EXPECT_EQ(scene->GetBattleActorList(6, false), scene->TDRoleCtrls_);

    // The list object stays and is merely empty, which already counts as no tower standing.
    scene->TDRoleCtrls_->clear();
    File(ActorType::Hero, false, 1);
    File(ActorType::Hero, true, 6);
    // Group 6 is column 0; only key 1 is in the first row: column 0 is missing, key 1 is taken.
    EXPECT_EQ(scene->GetBattleActorList(6, false), scene->enemyRoleMap_->at(1));
    // The same search in the other direction: 6 is the only player group filed, so group 1 ends up
    // there although it lies in another column.
    EXPECT_EQ(scene->GetBattleActorList(1, true), scene->playerRoleMap_->at(6));

    LogCapture log;
    // An empty map and a null map both give a null list, so a caller has to test the result before
    // using it.
    scene->enemyRoleMap_->clear();
    EXPECT_FALSE(scene->GetBattleActorList(6, false));
    EXPECT_TRUE(log.Contains("Error: GetBattleActorList is null"));
    scene->enemyRoleMap_ = nullptr;
    EXPECT_FALSE(scene->GetBattleActorList(6, false));
}

TEST_F(TestBattleRulesTest, APlayerUnitTakesTheNearestTowerAndTheEarlierOneOnATie) {
    RoleHandle attacker = File(ActorType::Soldier, true, 6, 0, {0, 0, 0});
    RoleHandle far = Tower({5, 0, 0});
    RoleHandle tieA = Tower({2, 0, 0});
    RoleHandle tieB = Tower({-2, 0, 0});
    // With size 0 the score is the plain distance: 5, 2 and 2. The first of the two equal towers
    // is kept, so a later one has to be strictly nearer to replace it.
    EXPECT_EQ(scene->SelectTarget(attacker), tieA);
    // Choosing a target also stores the searched list on the attacker, as the very same list
    // object and not a copy.
    EXPECT_EQ(attacker->enemyList, scene->TDRoleCtrls_);
    // The score becomes 1 against 2 for the others, so a large tower can win over nearer ones.
    far->roleSize = 4; // its score, 5 - 4, now beats both
    EXPECT_EQ(scene->SelectTarget(attacker), far);
    (void)tieB;

    // A tower attacker faces the player's units and picks by the ordinary rule: the player hero.
    RoleHandle hero = File(ActorType::Hero, true, 6);
    (void)hero;
    scene->TDRoleCtrls_->clear();
    scene->TDRoleCtrls_->push_back(far);
    RoleHandle soldier = scene->SelectTarget(far);
    // The tower's Index is -1 and the only soldier's is 0, so there is no pair and no unit is
    // returned.
    EXPECT_TRUE(soldier.IsNull()) << "a tower's Index matches no soldier: it heads for a random one";
    // The random choice is among soldiers, and just one is filed, which makes the result exact.
    // The player hero in the same group is not taken.
    EXPECT_EQ(far->attackTarget, attacker->cacheTransform);
}

TEST_F(TestBattleRulesTest, HeroesPreferTheLastEnemyHeroAndSoldiersPairUpByNumber) {
    // The filing order matters: the group list becomes heroA, soldier0, heroB, soldier1, and both
    // the choice of the last hero and the erasing further down rely on these positions.
    RoleHandle heroA = File(ActorType::Hero, false, 1);
    RoleHandle soldier0 = File(ActorType::Soldier, false, 1, 0, {3, 0, 0});
    RoleHandle heroB = File(ActorType::Hero, false, 1);
    RoleHandle soldier1 = File(ActorType::Soldier, false, 1, 1, {4, 0, 0});
    (void)heroA;
    (void)soldier0;
    RoleHandle myHero = File(ActorType::Hero, true, 6);
    RoleHandle mySoldier = File(ActorType::Soldier, true, 6, 1);
    RoleHandle lonely = File(ActorType::Soldier, true, 6, 7);

    EXPECT_EQ(scene->SelectTarget(myHero), heroB);
    // The number decides and not the distance: soldier1 stands at 4 and soldier0 at 3, yet the
    // unit with Index 1 gets soldier1.
    EXPECT_EQ(scene->SelectTarget(mySoldier), soldier1);
    // No enemy soldier has number 7, so the result is null. The unit still gets a place to go,
    // since attackTarget is set to one of the soldiers; a null result alone does not mean there is
    // nothing to attack.
    EXPECT_TRUE(scene->SelectTarget(lonely).IsNull());
    ASSERT_TRUE(lonely->attackTarget);
    EXPECT_TRUE(lonely->attackTarget == soldier0->cacheTransform || lonely->attackTarget == soldier1->cacheTransform);

    // Only heroes left: a soldier gets the last hero too.
    scene->enemyRoleMap_->at(1)->erase(scene->enemyRoleMap_->at(1)->begin() + 3);
    // Erased from back to front: with position 3 gone, position 1 is still soldier0. In the other
    // order three units would remain and position 3 would be the end of the list, which must not
    // be erased.
    scene->enemyRoleMap_->at(1)->erase(scene->enemyRoleMap_->at(1)->begin() + 1);
    EXPECT_EQ(scene->SelectTarget(lonely), heroB);
}

TEST_F(TestBattleRulesTest, ActiveUnitsLeaveOutTheOpeningAnimationInTheOneSharedList) {
    RoleHandle waiting = File(ActorType::Hero, true, 6);
    RoleHandle ready = File(ActorType::Soldier, true, 6, 0);
    RoleHandle enemy = File(ActorType::Hero, false, 1);
    // The state ids are written straight into the units, without their state machines, because the
    // filter reads just this field.
    waiting->curFsmStateId = FSMStateID::WaitAnimationState;
    ready->curFsmStateId = FSMStateID::ReadyState;
    enemy->curFsmStateId = FSMStateID::IdleState;

    RoleList players = scene->GetBattleActivateActorAllList(true);
    EXPECT_EQ(players, scene->tempList);
    EXPECT_EQ(*players, (std::vector<RoleHandle>{ready}));
    // The second call refills the list that players already points to. A caller that needs both
    // sides at once has to copy the first result.
    RoleList enemies = scene->GetBattleActivateActorAllList(false);
    EXPECT_EQ(enemies, players) << "each call replaces what the previous one returned";
    EXPECT_EQ(*players, (std::vector<RoleHandle>{enemy}));
    scene->enemyRoles_->clear();
    // A side without units gives null and not an empty list, unlike the group query below, which
    // gives an empty list for a group that was never filed.
    EXPECT_FALSE(scene->GetBattleActivateActorAllList(false));

    EXPECT_TRUE(scene->GetBattleGroupList(4, true)->empty());
    EXPECT_NE(scene->GetBattleGroupList(4, true), scene->GetBattleGroupList(4, true)) << "not stored";
    EXPECT_EQ(scene->GetBattleHeroList(true), scene->playerHeroRoles_);
    // The random pick does not look at the state: the hero still in its opening animation may be
    // returned as well.
    const RoleHandle any = scene->GetRandomRole(true);
    EXPECT_TRUE(any == waiting || any == ready);
    // The enemy's group map still holds its hero, so the pick goes by the side's list, which was
    // emptied above.
    EXPECT_TRUE(scene->GetRandomRole(false).IsNull());
}

TEST_F(TestBattleRulesTest, RemovalCountsEveryLossAndDropsAGroupWithItsLastUnit) {
    TotalActorCount& count = scene->battleSystemData->TotalActorCount;
    // The player's pair comes first and the enemy's second. The enemy's three stand for the tower,
    // the hero and the soldier filed below, so their removals count 3, 2, 1, 0.
    count = {2, 2, 3, 3};
    RoleHandle tower = Tower({0, 0, 0});
    RoleHandle hero = File(ActorType::Hero, false, 1);
    RoleHandle soldier = File(ActorType::Soldier, false, 1, 0);
    RoleHandle mine = File(ActorType::Hero, true, 6);

    // Compared as a difference, since notifications skipped earlier in the process may already
    // have raised the count.
    const int skippedBefore = BattleNotify::SkippedCount();
    scene->RemoveBattleActor(tower);
    EXPECT_FLOAT_EQ(count.CurEnemyCount, 2);
    EXPECT_TRUE(scene->TDRoleCtrls_->empty());
    EXPECT_EQ(scene->enemyRoles_->size(), 2u) << "a tower leaves the unit lists and groups alone";
    EXPECT_EQ(BattleNotify::SkippedCount(), skippedBefore + 1) << "UPDATE_TOP_UI";

    scene->RemoveBattleActor(soldier);
    EXPECT_TRUE(scene->enemySoldierRoles_->empty());
    // The group stays while the hero is in it; its key goes only when the hero is removed too.
    EXPECT_EQ(scene->enemyRoleMap_->at(1)->size(), 1u);
    scene->RemoveBattleActor(hero);
    EXPECT_FALSE(scene->enemyRoleMap_->contains(1));
    EXPECT_TRUE(scene->enemyRoles_->empty());
    EXPECT_TRUE(scene->enemyHeroRoles_->empty());
    EXPECT_FLOAT_EQ(count.CurEnemyCount, 0);
    scene->RemoveBattleActor(hero); // twice: the counter stays at its floor
    EXPECT_FLOAT_EQ(count.CurEnemyCount, 0);

    LogCapture log;
    scene->RemoveBattleActor(RoleHandle());
    EXPECT_TRUE(log.Contains("Error: RemoveActorLiveFlag ctl is null"));
    // Without a group map the unit stays in its side's list.
    scene->playerRoleMap_->clear();
    scene->RemoveBattleActor(mine);
    EXPECT_TRUE(log.Contains("Error: RemoveActorLiveFlag is null"));
    // The loss is counted, from 2 to 1, and the hero list is updated even though the group is
    // missing; only the side's list keeps the unit.
    EXPECT_EQ(count.CurPlayerCount, 1);
    EXPECT_EQ(scene->playerRoles_->size(), 1u);
    EXPECT_TRUE(scene->playerHeroRoles_->empty());
}

TEST_F(TestBattleRulesTest, TheEnemyTopBarShowsTheHeroRecordsHpAndHelpNeedsAGroupMap) {
    RoleHandle enemy = File(ActorType::Soldier, false, 1, 0);
    enemy->HeroInfo->HeroProperty->Hp = 1234;
    RoleHandle mine = File(ActorType::Hero, true, 6);
    mine->HeroInfo->HeroProperty->Hp = 99;
    // A player unit leaves the enemy bar alone, so its 99 never shows up there.
    scene->UpdateTotalHP(mine);
    EXPECT_FLOAT_EQ(scene->battleSystemData->TotalActorCount.CurEnemyCount, 0);
    // The value comes from the hero record even though this unit is a soldier, and it is written
    // into CurEnemyCount, the same field that removals count down.
    scene->UpdateTotalHP(enemy);
    EXPECT_FLOAT_EQ(scene->battleSystemData->TotalActorCount.CurEnemyCount, 1234);

    auto summon = std::make_shared<ActorProperty>();
    summon->Group = 2;
    summon->IsPlayer = false;
    // Only the ID is filled in. Group, side and ID are carried over into the result, while its
    // model, health, battle count and shot types are supplied by InitHelpSoliderData.
    summon->SoliderProperty = std::make_shared<SoliderProperty>();
    summon->SoliderProperty->ID = 151555;
    std::shared_ptr<ActorProperty> help = scene->InitHelpSoliderData(summon);
    EXPECT_EQ(help->Group, 2);
    EXPECT_FALSE(help->IsPlayer);
    EXPECT_EQ(help->BattleCount, 100);
    EXPECT_EQ(help->SoliderProperty->ID, 151555);
    EXPECT_EQ(help->SoliderProperty->ModelID, 151001);
    EXPECT_FLOAT_EQ(help->SoliderProperty->Hp, 1000);
    EXPECT_FALSE(help->SoliderProperty->Release);
    EXPECT_EQ(*help->SoliderProperty->TrueShotTypeList, (std::vector<int>{1, 2}));

    // Without any enemy group there is nowhere to file the helper: the call returns null and the
    // side's list keeps its length.
    scene->enemyRoleMap_->clear();
    const size_t before = scene->enemyRoles_->size();
    EXPECT_FALSE(scene->InitHelpSolider(summon, 0, nullptr, {}));
    EXPECT_EQ(scene->enemyRoles_->size(), before);
}

TEST_F(TestBattleRulesTest, TheBattleEndsWithThePlayerOrOnceTowersAndEnemyHeroesAreGone) {
    // An empty player side ends the battle at once, so a player unit has to be filed before the
    // enemy's part of the rule can be seen.
    EXPECT_TRUE(scene->WaitBattleEnd()) << "no player unit";
    File(ActorType::Hero, true, 6);
    RoleHandle hero = File(ActorType::Hero, false, 1);
    File(ActorType::Soldier, false, 1, 0);
    RoleHandle tower = Tower({});
    EXPECT_FALSE(scene->WaitBattleEnd());
    // Hero first, then tower: each removal takes away one of the two conditions, which shows that
    // both have to be gone.
    scene->RemoveBattleActor(hero);
    EXPECT_FALSE(scene->WaitBattleEnd()) << "a tower stands";
    scene->RemoveBattleActor(tower);
    EXPECT_TRUE(scene->WaitBattleEnd()) << "no enemy hero, although a soldier lives";

    LogCapture log;
    // The result line depends on whether a player unit is left: one still stands here, and
    // clearing the list below turns the same call into a defeat.
    scene->OnFinish();
    EXPECT_TRUE(log.Contains("Player is Win !!!"));
    scene->playerRoles_->clear();
    scene->OnFinish();
    EXPECT_TRUE(log.Contains("Player is Fail !!!"));
}

} // namespace
} // namespace garrison
