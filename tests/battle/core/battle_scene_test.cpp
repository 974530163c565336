// The battle scene base: enemy groups by rows and columns, target rules, removal with the troop counters and
// their notification, the start routine, the end of battle and the tear-down of scenes that lack parts.

#include "scene_fixture.h"

#include "battle/core/battle_scene_control.h"
#include "battle/core/hud.h"
#include "battle/core/switch_layer.h"
#include "battle/skills/skill_manager.h"
#include "battle/units/steering.h"
#include "common/object_pool.h"
#include "engine/platform/application.h"
#include "engine/random.h"
#include "engine/reflect.h"
#include "engine/time.h"
#include "log_capture.h"

#include <gtest/gtest.h>

#include <set>

namespace garrison::testing {
namespace {

using EnemyGroups = BattleSceneTest;

// For each set of enemy groups, the group a unit of each attacker group 0..8 fights.
TEST_F(EnemyGroups, FollowTheFirstRowThatStandsAndTheColumnFallbacks) {
    // The index into fought is the attacker's own group, 0 to 8; the entry is the enemy group
    // expected to face it.
    struct Case {
        std::vector<int> enemyGroups;
        int fought[9];
    };
    // Groups lie three to a row: row = group / 3, column = group % 3. The first enemy row with a
    // group in it is fought, and an attacker faces its own column there or a fallback in the same
    // row. In {1, 6}, group 1 makes row 0 stand, so 6 is not fought; attacker 5 has column 2,
    // finds key 2 absent and ends at 1.
    const Case cases[] = {
        {{0, 1, 2, 3, 4, 5, 6, 7, 8}, {0, 1, 2, 0, 1, 2, 0, 1, 2}},
        {{4, 5}, {4, 4, 5, 4, 4, 5, 4, 4, 5}}, // column 0: key 3 absent, key 4 present
        {{3, 8}, {3, 3, 3, 3, 3, 3, 3, 3, 3}}, // row 1 stands; column 2 tries 5, 4, then 3
        {{2}, {2, 2, 2, 2, 2, 2, 2, 2, 2}},
        {{0, 2}, {0, 0, 2, 0, 0, 2, 0, 0, 2}},
        {{1, 6}, {1, 1, 1, 1, 1, 1, 1, 1, 1}},
        {{7, 8}, {7, 7, 8, 7, 7, 8, 7, 7, 8}},
        {{6}, {6, 6, 6, 6, 6, 6, 6, 6, 6}},
    };
    for (const Case& c : cases) {
        // Drops the groups of the previous case; left in the map, an earlier row would still stand
        // and decide the answer.
        scene->SetenemyRoleMap(nullptr);
        // Keeps the list made for each group so that the result can be compared by pointer. The
        // expected number must be one of the case's enemyGroups, because operator[] would
        // otherwise add a null list and compare against that.
        std::map<int, RoleList> lists;
        for (int g : c.enemyGroups)
            lists[g] = Group(false, g, 1);
        for (int attacker = 0; attacker < 9; ++attacker) {
            SCOPED_TRACE(::testing::Message() << "enemy groups " << ::testing::PrintToString(c.enemyGroups)
                                              << ", attacker group " << attacker);
            // The live list of the chosen group, not a copy.
            EXPECT_EQ(scene->GetBattleActorList(attacker, false), lists[c.fought[attacker]]);
        }
    }
}

// Attacker 2 has column 2. While group 3 stands, row 1 is fought and the column falls back to 3.
// With key 3 gone, row 2 is the first that stands and its column 2 is group 8. After that there is
// no group left, and the answer is null rather than an empty list.
TEST_F(EnemyGroups, MoveOnOnceTheLastUnitOfTheFoughtGroupIsRemoved) {
    // The last argument of Group is the number of soldiers; a hero comes on top, at index 0, so
    // this list holds two units and the next one only a hero.
    RoleList front = Group(false, 3, 1);
    RoleList back = Group(false, 8, 0);
    ASSERT_EQ(scene->GetBattleActorList(2, false), front);
    // Loops over a copy, since RemoveBattleActor erases from the live group list and would
    // invalidate the iterators of a loop over it.
    for (const RoleHandle& unit : std::vector(*front))
        scene->RemoveBattleActor(unit);
    EXPECT_FALSE(scene->enemyRoleMap()->contains(3));
    EXPECT_EQ(scene->GetBattleActorList(2, false), back);
    scene->RemoveBattleActor(back->front());
    EXPECT_EQ(scene->GetBattleActorList(2, false), nullptr);
}

// Towers take precedence over the row and column rule: all nine attacker groups get the same tower
// list although enemy group 0 stands. In the other direction the attacker's group does not matter,
// and the towers' side gets the whole player list.
TEST_F(EnemyGroups, AreTheTowersWhileOneStandsAndTowersFightEveryPlayerUnit) {
    Group(true, 0, 2);
    Group(false, 0, 2);
    RoleList towers = Towers(2);
    // The second argument is the side whose units are wanted: a player unit asks for the enemy's.
    for (int group = 0; group < 9; ++group)
        EXPECT_EQ(scene->GetBattleActorList(group, false), towers);
    EXPECT_EQ(scene->GetBattleActorList(4, true), scene->playerRoles());
    // The tower list stays registered but is now empty, which must count as no tower standing: the
    // choice goes back to the enemy groups.
    towers->clear();
    EXPECT_EQ(scene->GetBattleActorList(0, false), scene->enemyRoleMap()->at(0));
}

// GetBattleGroupList and GetBattleActorList differ when nothing is found. The first hands out a
// fresh empty list, so a caller can loop without a null check, but units added to that list do not
// reach the scene. The second gives null, which its callers must check.
TEST_F(EnemyGroups, AbsentGroupIsANewEmptyListAndNotStored) {
    Group(true, 1, 0);
    RoleList absent = scene->GetBattleGroupList(5, true);
    ASSERT_NE(absent, nullptr);
    EXPECT_TRUE(absent->empty());
    EXPECT_FALSE(scene->playerRoleMap()->contains(5));
    EXPECT_EQ(scene->GetBattleGroupList(1, true), scene->playerRoleMap()->at(1));
    EXPECT_EQ(scene->GetBattleActorList(0, false), nullptr); // no enemy map at all
}

using Targets = BattleSceneTest;

TEST_F(Targets, TowerFightsPickTheNearestByDistanceLessSize) {
    RoleList player = Group(true, 0, 0, {2, 0, 0});
    RoleList towers = std::make_shared<std::vector<RoleHandle>>();
    // From x = 2: the first tower is 2 away, the second 1 away but 2.5 wide, the third 1 away and 3.5 wide,
    // the last ties with the third.
    const float xs[] = {0, 3, 1, 1};
    const float sizes[] = {0, 2.5f, 3.5f, 3.5f};
    for (int i = 0; i < 4; ++i) {
        towers->push_back(Unit(ActorType::TD, false, 0, i, {xs[i], 0, 0}));
        towers->back()->roleSize = sizes[i];
    }
    scene->SetTDRoleCtrls(towers);
    // On a tie the later entry must not replace the earlier one, so index 2 wins over index 3. The
    // search also leaves the list it used in the unit's enemyList, as the same object and not a
    // copy.
    EXPECT_EQ(scene->SelectTarget(player->front()), (*towers)[2]); // equal values: the earlier one
    EXPECT_EQ(player->front()->enemyList, towers);

    // A tower picks among the player's units the same way.
    RoleHandle far = Unit(ActorType::Soldier, true, 0, 0, {9, 0, 0});
    // Gives the tower two candidates. The tower at x = 3 is 1 away from the hero at x = 2 and 6
    // away from this soldier at x = 9, so the hero is chosen.
    scene->playerRoles()->push_back(far);
    EXPECT_EQ(scene->SelectTarget((*towers)[1]), player->front());

    // The nearest entry is not filtered: when it is gone, there is no target this time.
    Destroy(&(*towers)[2]->sceneObject());
    // The frame completes the destruction, so the handle is now empty while its entry still sits
    // in the tower list. The fourth tower has the same value and is alive, yet it is not taken as
    // a substitute.
    Frames(1);
    EXPECT_EQ(scene->SelectTarget(player->front()), RoleHandle());
}

// A group of three soldiers is laid out as hero, soldier 0, soldier 1, soldier 2, so index 2 is
// soldier number 1. The added hero lands at index 4, behind the soldiers, which shows that the
// search for heroes goes through the whole list.
TEST_F(Targets, HeroesTakeTheLastHeroAndSoldiersTheirNumber) {
    RoleList mine = Group(true, 0, 3);
    RoleList theirs = Group(false, 0, 3);
    RoleHandle secondHero = Unit(ActorType::Hero, false, 0);
    theirs->push_back(secondHero);

    EXPECT_EQ(scene->SelectTarget((*mine)[0]), secondHero);   // the later hero in list order
    EXPECT_EQ(scene->SelectTarget((*mine)[2]), (*theirs)[2]); // soldier 1 fights soldier 1
    EXPECT_EQ((*mine)[2]->enemyList, theirs);

    // Destroyed without RemoveBattleActor, so the group list keeps a dead last entry. Unlike the
    // tower search, the hero search must pass over it and settle on the living hero at index 0.
    Destroy(&secondHero->sceneObject());
    Frames(1);
    EXPECT_EQ(scene->SelectTarget((*mine)[0]), (*theirs)[0]); // gone entries are skipped
}

// A soldier whose number has no counterpart gets no target from SelectTarget; instead its
// attackTarget is set to the transform of some enemy soldier, which gives it somewhere to go. The
// caller must therefore not read an empty result as having nothing to do.
TEST_F(Targets, SoldierWithoutItsNumberHeadsForARandomEnemySoldier) {
    RoleList mine = Group(true, 0, 4);
    RoleList theirs = Group(false, 0, 2);
    RoleHandle soldier = (*mine)[4]; // number 3: the enemy has 0 and 1
    std::set<const Transform*> seen;
    for (int i = 0; i < 40; ++i) {
        // Cleared before each draw, so that the check below proves this call set it and does not
        // pass on the value left by the one before.
        soldier->attackTarget = nullptr;
        EXPECT_EQ(scene->SelectTarget(soldier), RoleHandle());
        ASSERT_TRUE(soldier->attackTarget);
        seen.insert(soldier->attackTarget.Get());
    }
    // Both soldiers must have been drawn and the hero at index 0 must not. If the draws are even,
    // 40 of them miss one of two soldiers with a chance of about 2 in 2^40.
    EXPECT_EQ(seen,
              (std::set<const Transform*>{(*theirs)[1]->cacheTransform.Get(), (*theirs)[2]->cacheTransform.Get()}));
}

// With no soldiers on the other side, even a soldier is given a hero, and again the last one in
// the list. The second half empties the group, after which the next search must also reset
// enemyList to null, so that the unit does not hold on to a list from an earlier search.
TEST_F(Targets, HeroesOnlyListGivesEveryoneTheLastHeroAndNoEnemiesNone) {
    RoleList mine = Group(true, 0, 1);
    RoleList theirs = Group(false, 0, 0);
    RoleHandle last = Unit(ActorType::Hero, false, 0);
    theirs->push_back(last);
    EXPECT_EQ(scene->SelectTarget((*mine)[0]), last);
    EXPECT_EQ(scene->SelectTarget((*mine)[1]), last);

    scene->RemoveBattleActor((*theirs)[0]);
    scene->RemoveBattleActor(last);
    EXPECT_EQ(scene->SelectTarget((*mine)[0]), RoleHandle());
    EXPECT_EQ((*mine)[0]->enemyList, nullptr);
}

// Before any group exists the draw yields an empty handle. The group then has a hero and two
// soldiers, so three different slots must turn up; with even draws, 60 of them leave one out with
// a chance below one in a billion.
TEST_F(Targets, RandomRoleDrawsFromTheSideOrIsNone) {
    EXPECT_EQ(scene->GetRandomRole(true), RoleHandle());
    RoleList mine = Group(true, 0, 2);
    std::set<uint32_t> seen;
    for (int i = 0; i < 60; ++i)
        seen.insert(scene->GetRandomRole(true).Slot());
    EXPECT_EQ(seen.size(), 3u);
}

using Removal = BattleSceneTest;

// Every removed hero, soldier and tower lowers its side's living count once and sends one notification; a
// building lowers nothing and sends none.
TEST_F(Removal, CountsAndNotifiesOncePerHeroSoldierAndTower) {
    // The first two fields choose the unit to remove; the rest is what must be seen afterwards:
    // the notifications sent and the living count of either side.
    struct Case {
        ActorType kind;
        bool isPlayer;
        int notifications;
        int curPlayer;
        float curEnemy;
    };
    // Both living counts start at 5, so a lowered one reads 4. A tower lowers the enemy's count,
    // as it is counted with the enemy from the start.
    const Case cases[] = {
        {ActorType::Hero, true, 1, 4, 5},      {ActorType::Soldier, true, 1, 4, 5},
        {ActorType::Hero, false, 1, 5, 4},     {ActorType::Soldier, false, 1, 5, 4},
        {ActorType::TD, false, 1, 5, 4},       {ActorType::Building, true, 0, 5, 5},
        {ActorType::Building, false, 0, 5, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "kind " << static_cast<int>(c.kind) << " player " << c.isPlayer);
        // The maps are dropped so that Group builds fresh ones and no unit of the previous case
        // remains in them.
        scene->SetplayerRoleMap(nullptr);
        scene->SetenemyRoleMap(nullptr);
        RoleList mine = Group(true, 0, 1);
        RoleList theirs = Group(false, 0, 1);
        RoleList towers = Towers(1);
        // Both building lists must exist even in cases that remove no building, because the final
        // loop dereferences all nine lists.
        scene->SetplayerBuildingCtrls(std::make_shared<std::vector<RoleHandle>>());
        scene->SetenemyBuildingCtrls(std::make_shared<std::vector<RoleHandle>>());
        // Set by hand after the units are made, so the expected numbers do not depend on how many
        // units stand. The totals must stay at 5; only the living counts may drop.
        data->TotalActorCount = {5, 5, 5, 5};

        RoleHandle unit;
        if (c.kind == ActorType::TD) {
            unit = towers->front();
        } else if (c.kind == ActorType::Building) {
            unit = Unit(ActorType::Building, c.isPlayer, 0);
            (c.isPlayer ? scene->playerBuildingCtrls() : scene->enemyBuildingCtrls())->push_back(unit);
        } else {
            unit = (*(c.isPlayer ? mine : theirs))[c.kind == ActorType::Hero ? 0 : 1];
        }
        // The counter runs on across cases and tests, so only the difference around the call means
        // anything.
        const int before = BattleNotify::SkippedCount();
        scene->RemoveBattleActor(unit);
        EXPECT_EQ(BattleNotify::SkippedCount() - before, c.notifications);
        EXPECT_EQ(data->TotalActorCount.CurPlayerCount, c.curPlayer);
        EXPECT_EQ(data->TotalActorCount.CurEnemyCount, c.curEnemy);
        EXPECT_EQ(data->TotalActorCount.PlayerCount, 5);
        EXPECT_EQ(data->TotalActorCount.EnemyCount, 5);
        // A unit is held in several lists at once, for example a hero in the side's list and in
        // its hero list. Checking them all catches a removal that leaves an entry behind in one of
        // them.
        for (const RoleList& list : {scene->playerRoles(), scene->enemyRoles(), scene->playerHeroRoles(),
                                     scene->enemyHeroRoles(), scene->playerSoldierRoles(), scene->enemySoldierRoles(),
                                     scene->TDRoleCtrls(), scene->playerBuildingCtrls(), scene->enemyBuildingCtrls()})
            EXPECT_EQ(std::count(list->begin(), list->end(), unit), 0);
    }
}

// The counters are zeroed while units still stand, so the removal would take the enemy's count to
// -1 if it were not held at zero.
TEST_F(Removal, KeepsCountsAtZeroAndIgnoresGoneUnits) {
    RoleList theirs = Group(false, 2, 1);
    data->TotalActorCount = {};
    scene->RemoveBattleActor((*theirs)[1]);
    EXPECT_EQ(data->TotalActorCount.CurEnemyCount, 0);
    EXPECT_EQ(data->TotalActorCount.CurPlayerCount, 0);

    // A destroyed unit is not removed again (its death step already did) and sends nothing.
    Destroy(&(*theirs)[0]->sceneObject());
    Frames(1);
    const int before = BattleNotify::SkippedCount();
    scene->RemoveBattleActor((*theirs)[0]);
    scene->RemoveBattleActor(RoleHandle());
    EXPECT_EQ(BattleNotify::SkippedCount(), before);
    // Two units were made and one was removed. The remaining entry is the destroyed hero's: the
    // call returned without touching the lists.
    EXPECT_EQ(scene->enemyRoles()->size(), 1u);
}

// After the soldier is removed the hero still stands, so key 4 must stay and hold the same list
// object, not a rebuilt one. Only the removal of the hero as well takes the key out.
TEST_F(Removal, TakesTheGroupKeyOutWithItsLastUnitOnly) {
    RoleList group = Group(true, 4, 1);
    Group(true, 1, 0);
    scene->RemoveBattleActor((*group)[1]);
    ASSERT_TRUE(scene->playerRoleMap()->contains(4));
    EXPECT_EQ(scene->playerRoleMap()->at(4), group);
    scene->RemoveBattleActor((*group)[0]);
    EXPECT_FALSE(scene->playerRoleMap()->contains(4));
    // Insertion order of the other groups is kept.
    EXPECT_EQ(scene->playerRoleMap()->begin()->first, 1);
}

using Counters = BattleSceneTest;

TEST_F(Counters, StartWithoutAnEnemyMapLeaveTheEnemyAtZeroAndLogNothing) {
    Group(true, 0, 9);
    // Nonzero start values prove that the enemy's counts are written as 0 and not merely left
    // alone. The nine soldiers and their hero give the player 10.
    data->TotalActorCount = {3, 3, 3, 3};
    LogCapture log;
    scene->InitTotalActorNum();
    EXPECT_EQ(data->TotalActorCount.PlayerCount, 10);
    EXPECT_EQ(data->TotalActorCount.CurPlayerCount, 10);
    EXPECT_EQ(data->TotalActorCount.EnemyCount, 0);
    EXPECT_EQ(data->TotalActorCount.CurEnemyCount, 0);
    EXPECT_FALSE(log.Contains("总兵力"));
}

// The enemy's number is (1 + 3) + (1 + 1) + 4 towers = 10 and the player's is 1 + 2 = 3; the log
// line names the player's first.
TEST_F(Counters, CountTheTowersWithTheEnemy) {
    Group(true, 0, 2);
    Group(false, 0, 3);
    Group(false, 5, 1);
    Towers(4);
    LogCapture log;
    scene->InitTotalActorNum();
    EXPECT_EQ(data->TotalActorCount.PlayerCount, 3);
    EXPECT_EQ(data->TotalActorCount.EnemyCount, 10);
    EXPECT_EQ(data->TotalActorCount.CurEnemyCount, 10);
    EXPECT_TRUE(log.Contains("总兵力:3,10"));
}

// Both setters add to what is stored: 40 + 2000000000 = 2000000040, and 5 + 6 = 11 for the
// soldier. Key 101 coming before 7 shows that the map keeps insertion order and does not sort. The
// tower's damage is dropped without an entry.
TEST_F(Counters, DamageTotalsAddUpAndOnlyHeroesAndSoldiersAreKept) {
    scene->SetHeroBattleDamage(101, 40);
    scene->SetHeroBattleDamage(101, 2000000000);
    scene->SetHeroBattleDamage(7, 1);
    EXPECT_EQ(scene->HeroBattleDamageMap->at(101), 2000000040LL);
    EXPECT_EQ(scene->HeroBattleDamageMap->begin()->first, 101);
    RoleHandle tower = Unit(ActorType::TD, false, 0);
    RoleHandle soldier = Unit(ActorType::Soldier, true, 0);
    scene->SetRoleDamage(tower->HeroInfo, 5);
    scene->SetRoleDamage(soldier->HeroInfo, 5);
    scene->SetRoleDamage(soldier->HeroInfo, 6);
    EXPECT_EQ(scene->roleDamageMap->size(), 1u);
    EXPECT_EQ(scene->roleDamageMap->at(soldier->HeroInfo), 11);
}

using Activation = BattleSceneTest;

// A unit in ReadyState is normally left out of the active list. While OnStart runs, ActivateActor
// is true and such units are let in, so the same group gives 2, then 3, then 2 again.
TEST_F(Activation, ReadyUnitsJoinOnlyWhileTheStartRoutineRuns) {
    EXPECT_EQ(scene->GetBattleActivateActorAllList(true), nullptr);
    RoleList mine = Group(true, 0, 2);
    (*mine)[1]->curFsmStateId = FSMStateID::ReadyState;
    // The filtered result is a new list. Handing out or trimming playerRoles itself would take the
    // ready unit out of the battle.
    RoleList active = scene->GetBattleActivateActorAllList(true);
    ASSERT_NE(active, scene->playerRoles());
    EXPECT_EQ(*active, (std::vector<RoleHandle>{(*mine)[0], (*mine)[2]}));

    // Holds the routine in its wait: it looks at onStart at intervals and ends only after seeing
    // it true, so setting the flag later does not end it at once.
    scene->onStart = false;
    EnumCoroutine::Instance().StartRoutine(scene->OnStart());
    EXPECT_TRUE(scene->ActivateActor);
    EXPECT_EQ(scene->GetBattleActivateActorAllList(true)->size(), 3u);
    Frames(20);
    EXPECT_TRUE(scene->ActivateActor); // still waiting for the carry-skill show
    scene->onStart = true;
    Frames(6); // the next 0.1 s look
    EXPECT_FALSE(scene->ActivateActor);
    EXPECT_EQ(scene->GetBattleActivateActorAllList(true)->size(), 2u);
}

// No frame is run between the start and the checks, so StartRoutine must carry out the first step
// itself and the routine must not wait even once when onStart is already true.
TEST_F(Activation, StartRoutineEndsInItsFirstStepWhenTheShowIsOver) {
    RoutineHandle routine = EnumCoroutine::Instance().StartRoutine(scene->OnStart());
    EXPECT_FALSE(scene->ActivateActor);
    EXPECT_TRUE(routine->finished);
}

TEST_F(Activation, StartRoutineStopsQuietlyWhenTheSceneIsDroppedUnderIt) {
    scene->onStart = false;
    RoutineHandle routine = EnumCoroutine::Instance().StartRoutine(scene->OnStart());
    // The manager and the fixture both hold the scene, so both references must go before it is
    // destroyed. As onStart stays false, only noticing the loss can end the routine.
    manager->battleScene = nullptr;
    scene.reset();
    Frames(10);
    EXPECT_TRUE(routine->finished);
}

using EndOfBattle = BattleSceneTest;

TEST_F(EndOfBattle, TruncatesTheTimeStopsSchedulersAndTakesTheMoversAway) {
    Frames(3);
    // Puts the start 12.9 s back: cutting off the fraction gives 12, while rounding would give 13.
    data->BattleTime->StartTime = static_cast<float>(Time::time()) - 12.9f;
    // Only the player's skill manager is started below, so the end of battle also has to cope with
    // stopping one that was never started.
    manager->playerSkillManager = std::make_shared<SkillManager>(true);
    manager->enemySkillManager = std::make_shared<SkillManager>(false);
    manager->playerSkillManager->Start();
    RoleList mine = Group(true, 0, 1);
    RoleList theirs = Group(false, 0, 0);
    for (const RoleHandle& unit : {(*mine)[0], (*mine)[1], (*theirs)[0]})
        unit->locomotion = unit->sceneObject().AddComponent<LocomotionController>();
    (*mine)[1]->sceneObject().SetActive(false); // an inactive unit keeps its mover
    // Only the unit's own flag counts: a unit standing under a hidden object still loses its mover.
    Handle<SceneObject> hidden = SceneObject::Create("HiddenGroup");
    hidden->SetActive(false);
    (*theirs)[0]->transform().SetParent(&hidden->transform(), true);
    // The end of battle must bring the speed back to 1 from whatever the fight was running at.
    Time::SetTimeScale(3);

    scene->OnFinish();
    // Lets the removal of the movers take effect before the handles are checked.
    Frames(1);
    EXPECT_EQ(data->BattleTime->TotalTime, 12);
    EXPECT_EQ(Time::timeScale(), 1);
    EXPECT_FALSE((*mine)[0]->locomotion);
    EXPECT_FALSE((*theirs)[0]->locomotion);
    EXPECT_TRUE((*mine)[1]->locomotion);
}

// On the desktop editor the end of battle writes one damage text per side, the enemy's first; on a device none.
TEST_F(EndOfBattle, EditorDamageReportSumsEachSideByHeroGroupAndArm) {
    // Makes a bare record with no unit behind it. The heroId ties soldiers to their hero: both
    // pikes share 11 with Guan and form one troop, while the archer's hero 12 has no record here.
    auto record = [](ActorType kind, bool isPlayer, int heroId, const char* heroName, const char* soldierName) {
        auto r = std::make_shared<PersonProperty>();
        r->AcotrType = kind;
        r->IsPlayer = isPlayer;
        r->HeroProperty = std::make_shared<HeroProperty>();
        r->HeroProperty->ID = heroId;
        r->HeroProperty->Name = heroName;
        r->SoliderProperty = std::make_shared<SoliderProperty>();
        r->SoliderProperty->Name = soldierName;
        return r;
    };
    const PersonRecord hero = record(ActorType::Hero, true, 11, "Guan", "");
    const PersonRecord pike1 = record(ActorType::Soldier, true, 11, "", "pike");
    const PersonRecord pike2 = record(ActorType::Soldier, true, 11, "", "pike");
    const PersonRecord archer = record(ActorType::Soldier, true, 12, "", "bow");
    const PersonRecord foe = record(ActorType::Hero, false, 30, "Lu", "");
    scene->SetRoleDamage(hero, 30);
    scene->SetRoleDamage(pike1, 7);
    scene->SetRoleDamage(pike2, 5);
    scene->SetRoleDamage(archer, 4);
    scene->SetRoleDamage(foe, 9);

    // The platform is global state, so it is put back below, ahead of the first ASSERT; a failing
    // ASSERT leaves the test at once and would otherwise pass the editor platform on to later
    // tests.
    const RuntimePlatform previous = Application::platform();
    // The capture is made anew in each call, so the second result holds no text from the first.
    // OnFinish runs twice here, which works only because it leaves roleDamageMap filled.
    auto reports = [this](RuntimePlatform platform) {
        Application::SetPlatform(platform);
        LogCapture log(Log::Level::Error);
        scene->OnFinish();
        return LogCapture::Captured();
    };
    EXPECT_TRUE(reports(RuntimePlatform::Android).empty());
    const std::vector<std::string> texts = reports(RuntimePlatform::WindowsEditor);
    Application::SetPlatform(previous);

    ASSERT_EQ(texts.size(), 2u);
    const std::string rule = "-----------------------------------------------------\n";
    // The enemy has one hero and no soldiers: 9 in all, an empty arm name with 0, and nothing
    // between the last two rules.
    EXPECT_EQ(texts[0], "敌方伤害\n伤害总和:9\n武将伤害总和:9\n兵种伤害总和:0\n"
                        "----------------------部队伤害-----------------------\n"
                        "武将->Lu:9   兵种->:0   部队伤害总和:9\n" +
                            rule + "----------------------兵种类型伤害总和---------------\n" + rule);
    // Soldiers add 7 + 5 + 4 = 16 and the hero 30, making 46. The troop line is 30 + 12 = 42. The
    // archer has no hero record and so gets no troop line, but its 4 still counts in the soldiers'
    // sum and in the totals by arm.
    EXPECT_EQ(texts[1], "我方伤害\n伤害总和:46\n武将伤害总和:30\n兵种伤害总和:16\n"
                        "----------------------部队伤害-----------------------\n"
                        "武将->Guan:30   兵种->pike:12   部队伤害总和:42\n" +
                            rule + "----------------------兵种类型伤害总和---------------\n" + "pike:12\nbow:4\n" +
                            rule);
}

TEST_F(EndOfBattle, BattleBuffsCompoundPerEventAndSide) {
    RoleList mine = Group(true, 0, 1);
    RoleList theirs = Group(false, 0, 1);
    // A hero fights with its HeroProperty and a soldier with its SoliderProperty, so the values go
    // where the events are expected to change them.
    auto set = [](const RoleHandle& unit, float attack, float def) {
        auto& record = *unit->HeroInfo;
        if (record.AcotrType == ActorType::Hero) {
            record.HeroProperty->Attack = attack;
            record.HeroProperty->Def = def;
        } else {
            record.SoliderProperty->Attack = attack;
            record.SoliderProperty->Def = def;
        }
    };
    for (const RoleHandle& unit : {(*mine)[0], (*mine)[1], (*theirs)[0], (*theirs)[1]})
        set(unit, 100, 40);

    // A win multiplies the player's values by 1.8 (100 to 180, 40 to 72) and the enemy's attack by
    // 0.2 (100 to 20).
    scene->BattleWinAttributeEvent();
    EXPECT_EQ((*theirs)[1]->HeroInfo->SoliderProperty->Attack, 20);
    EXPECT_EQ((*mine)[0]->HeroInfo->HeroProperty->Attack, 180);
    EXPECT_EQ((*mine)[1]->HeroInfo->SoliderProperty->Def, 72);
    // The hero's own record changes, not the one its soldiers were made from.
    EXPECT_EQ((*mine)[1]->HeroInfo->HeroProperty->Attack, 0);

    // Back to the base values, since the events change the records in place and the next ones
    // would build on the result of the win.
    for (const RoleHandle& unit : {(*mine)[0], (*mine)[1], (*theirs)[0], (*theirs)[1]})
        set(unit, 100, 40);
    // Called twice to show compounding: the player's attack is halved to 50 and then 25, while the
    // enemy's grows by half to 150 and then 225.
    scene->BattleFailAttributeEvent();
    scene->BattleFailAttributeEvent();
    EXPECT_EQ((*mine)[0]->HeroInfo->HeroProperty->Attack, 25);
    EXPECT_EQ((*mine)[1]->HeroInfo->SoliderProperty->Def, 10);
    EXPECT_EQ((*theirs)[0]->HeroInfo->HeroProperty->Attack, 225);

    // The enemy units still stand in enemyRoleMap, yet their attack stays at 225: the events go by
    // the side's list, not by the groups.
    scene->SetenemyRoles(nullptr); // a side without its list is skipped
    scene->BattleWinAttributeEvent();
    EXPECT_EQ((*theirs)[0]->HeroInfo->HeroProperty->Attack, 225);
}

// A unit state that records its entry and, like a death step, can take its unit out of the side's list.
class EnteredState : public FSMState<RoleControl> {
public:
    // leaveFrom is the live list to leave on entry, or null for a state whose unit stays listed.
    EnteredState(FSMStateID id, RoleHandle unit, RoleList leaveFrom)
        : FSMState(id, std::move(unit)), leaveFrom_(std::move(leaveFrom)) {}
    // The unit must still be in the list, since erasing the end iterator is undefined; so a unit
    // may enter such a state only once.
    void Enter(RoleHandle unit) override {
        unit->curFsmStateId = ID();
        if (leaveFrom_) leaveFrom_->erase(std::find(leaveFrom_->begin(), leaveFrom_->end(), unit));
    }
    void Excutor(RoleHandle) override {}
    void Exit(RoleHandle) override {}

private:
    RoleList leaveFrom_;
};

// All four units take themselves out of playerRoles during their own transition. A plain index
// loop over that list would skip every second unit, and an iterator loop would use invalidated
// iterators. The group list mine is a separate object and stays whole, so it can be used for the
// check.
TEST_F(Activation, IdleTransitionReachesEveryUnitWhileUnitsLeaveTheList) {
    RoleList mine = Group(true, 0, 3);
    for (RoleHandle unit : *mine) {
        unit->stateMachine = std::make_shared<FSMStateManager<RoleControl>>(unit); // this test's states only
        auto& machine = unit->GetFSMMachine();
        auto ready = std::make_shared<EnteredState>(FSMStateID::ReadyState, unit, nullptr);
        // On a state, AddFSMState maps a transition to the state it leads to; on the machine,
        // below, it registers the state itself. The transition needs both.
        ready->AddFSMState(FSMStateTranstion::WaitAnimation, FSMStateID::WaitAnimationState);
        machine.AddFSMState(FSMStateID::ReadyState, ready);
        machine.AddFSMState(FSMStateID::WaitAnimationState,
                            std::make_shared<EnteredState>(FSMStateID::WaitAnimationState, unit, scene->playerRoles()));
        machine.SetCurrentFSMState(FSMStateID::ReadyState);
    }
    scene->SetPlayerIdleState(FSMStateTranstion::WaitAnimation);
    for (const RoleHandle& unit : *mine)
        EXPECT_EQ(unit->curFsmStateId, FSMStateID::WaitAnimationState);
    EXPECT_TRUE(scene->playerRoles()->empty());
    // Only the player has a group here, so the enemy and tower lists are null and both calls must
    // simply do nothing.
    EXPECT_NO_THROW(scene->SetEnemyIdleState(FSMStateTranstion::WaitAnimation)); // no enemy lists at all
    EXPECT_NO_THROW(scene->SetTDIdleState(FSMStateTranstion::WaitAnimation));
}

using Contract = BattleSceneTest;

// The game reads the registry by name: properties of the scene interface, the live lists themselves.
TEST_F(Contract, GameReadsAndReplacesTheListsByName) {
    RoleList heroes = Group(true, 0, 1);
    const TypeInfo* type = TypeInfo::Find("BattleSystemMachine.BattleScene");
    ASSERT_NE(type, nullptr);
    // The value is made from the interface pointer, not from the concrete scene, as the properties
    // belong to the interface.
    const Value self = ToValue(std::static_pointer_cast<IBattleScene>(scene));
    const FieldInfo* field = type->FindField("playerHeroRoles");
    ASSERT_NE(field, nullptr);
    EXPECT_TRUE(field->isProperty);
    // Compares pointers: the game must get the scene's own list, so that what it adds or removes
    // is seen by the battle.
    EXPECT_EQ(FromValue<RoleList>(field->Get(self)), scene->playerHeroRoles());
    auto replaced = std::make_shared<std::vector<RoleHandle>>();
    field->Set(self, ToValue(replaced));
    EXPECT_EQ(scene->playerHeroRoles(), replaced);
    // The registry tells properties from plain fields, and onStart has to stay a field.
    EXPECT_FALSE(type->FindField("onStart")->isProperty);

    // The method is looked up by name and number of parameters; the arguments are the group and
    // whether the player's side is meant.
    std::vector<Value> args{Value(0), Value(true)};
    Value group = type->FindMethod("GetBattleGroupList", 2)->Invoke(self, args);
    EXPECT_EQ(FromValue<RoleList>(group), scene->playerRoleMap()->at(0));
}

using Close = BattleSceneTest;

// Some modes never make backgrounds, skill managers, towers or an enemy: the close treats them as empty.
TEST_F(Close, TearsDownASceneThatLacksItsOptionalParts) {
    // The skill lists are filled and the battle flag is set beforehand, so that the checks after
    // the close show a real change.
    data->PlayerSkillData->MountSkillList = Skills({Skill(1, 0)});
    data->EnemySkillData->HaremSkillList = Skills({Skill(2, 0)});
    data->IsBattling = true;
    Handle<SceneObject> pooled = SceneObject::Create("pooled sound");
    // An object in the pool list belongs to the scene's clean-up: closing destroys the object
    // itself and does not just forget the entry.
    scene->poolListObj()->push_back(pooled);
    EXPECT_NO_THROW(scene->OnClose());
    Frames(1);
    EXPECT_FALSE(data->IsBattling);
    EXPECT_TRUE(data->PlayerSkillData->MountSkillList->empty());
    EXPECT_TRUE(data->EnemySkillData->HaremSkillList->empty());
    EXPECT_FALSE(pooled);
    EXPECT_EQ(scene->battleSystemMgr, nullptr);
    EXPECT_EQ(scene->battleSystemData, nullptr);
}

// The scene is given its controller and object but not the bars or the spotlight. Those two carry
// only their HUDSort and SwitchLayer components, by which the close has to find them.
TEST_F(Close, TakesTheControllerAtOnceAndTheBarsAndSpotlightWithTheFrame) {
    Handle<SceneObject> controllerObject = SceneObject::Create("Battle");
    scene->battleSceneCtrl = controllerObject->AddComponent<BattleSceneControl>();
    scene->battleSceneObj = controllerObject;
    Handle<SceneObject> bars = SceneObject::Create("bars");
    bars->AddComponent<HUDSort>();
    Handle<SceneObject> spotlight = SceneObject::Create("spotlight");
    spotlight->AddComponent<SwitchLayer>();
    scene->OnClose();
    EXPECT_FALSE(controllerObject); // at once, not at the end of the frame
    EXPECT_EQ(scene->battleSceneCtrl, Handle<BattleSceneControl>());
    Frames(1);
    EXPECT_FALSE(bars);
    EXPECT_FALSE(spotlight);
}

TEST_F(Close, DropsTheRegistryButKeepsTheBuildingsAndTheSkillManagersGo) {
    RoleList mine = Group(true, 0, 2);
    Group(false, 1, 1);
    Towers(1);
    auto buildings = std::make_shared<std::vector<RoleHandle>>();
    scene->SetplayerBuildingCtrls(buildings);
    // A second reference to the map, kept because the scene lets go of its own. It shows that the
    // map is emptied as well as dropped, so other holders are not left with units of a finished
    // battle.
    RoleMap map = scene->playerRoleMap();
    manager->playerSkillManager = std::make_shared<SkillManager>(true);
    data->EnemyActorProperty->emplace(0, std::make_shared<std::vector<std::shared_ptr<ActorProperty>>>());

    scene->BattleSceneOver();
    EXPECT_TRUE(map->empty()); // the manager's cached map sees the clear
    for (const RoleList& list :
         {scene->playerHeroRoles(), scene->enemyHeroRoles(), scene->playerSoldierRoles(), scene->enemySoldierRoles(),
          scene->playerRoles(), scene->enemyRoles(), scene->TDRoleCtrls()})
        EXPECT_EQ(list, nullptr);
    EXPECT_EQ(scene->playerRoleMap(), nullptr);
    EXPECT_EQ(scene->enemyRoleMap(), nullptr);
    // The building list is the exception: it outlives the end of the scene as the same object.
    EXPECT_EQ(scene->playerBuildingCtrls(), buildings);
    EXPECT_EQ(manager->playerSkillManager, nullptr);
    EXPECT_EQ(manager->enemySkillManager, nullptr);
    EXPECT_TRUE(data->EnemyActorProperty->empty());
    EXPECT_EQ(scene->battleSystemMgr, nullptr);
    // The first call has already cleared the links to the manager and the lists, so a repeated
    // call must check for null before using them.
    EXPECT_NO_THROW(scene->BattleSceneOver()); // and once more, with nothing left
}

} // namespace
} // namespace garrison::testing
