// The hedging battle with its game side loaded: the camps made from the game's camp HP, the HP report, the units
// the game sends in, targeting, the end rule, the start through the plot, the finish, and the whole battle run by
// the manager and the driver, closed in each of its states and from inside the finish hook.

#include "battle/core/battle_system_control.h"
#include "battle/modes/mode_catalog.h"
#include "battle/skills/skill_control.h"
#include "battle/skills/skill_manager.h"
#include "battle/units/steering.h"
#include "engine/reflect.h"
#include "engine/time.h"
#include "hedging_fixture.h"

#include <cmath>

namespace garrison::testing {
namespace {

using DamageMap = std::shared_ptr<OrderedMap<int, int64_t>>;

// 0.1 s of game time at 45 frames a second, with a frame to spare.
constexpr int kReportFrames = 6;

// Drops z, so that a unit and its spawn point can be compared in the battle plane whatever their
// depths are.
Vector2 Flat(const Transform& t) {
    return {t.position().x, t.position().y};
}

// Nothing but OnInit runs here, with no frame in between, so all that is checked must be in place
// when that call returns.
TEST_F(HedgingTest, TheSetUpMakesBothCampsFromTheGamesCampHpAndNoUnits) {
    auto scene = MakeScene();
    scene->OnInit();

    EXPECT_TRUE(data->IsBattling);
    EXPECT_EQ(scene->battleSceneObj, battleObject);
    ASSERT_EQ(scene->playerBuildingCtrls()->size(), 1u);
    ASSERT_EQ(scene->enemyBuildingCtrls()->size(), 1u);
    for (bool isPlayer : {true, false}) {
        SCOPED_TRACE(isPlayer ? "player camp" : "enemy camp");
        RoleHandle camp = Front(isPlayer ? scene->playerBuildingCtrls() : scene->enemyBuildingCtrls());
        ASSERT_TRUE(camp);
        // The camp's control sits on the object that already stood in the battle, so the set-up
        // equips that object and does not spawn another.
        EXPECT_EQ(&camp->sceneObject(), (isPlayer ? playerCampObject : enemyCampObject).Get());
        EXPECT_TRUE(dynamic_cast<HedgingBuildingControl*>(camp.Get()));
        EXPECT_EQ(camp->HeroInfo->AcotrType, ActorType::Building);
        EXPECT_EQ(camp->HeroInfo->IsPlayer, isPlayer);
        EXPECT_EQ(camp->HeroInfo->Hp(), kCampHp);
        EXPECT_EQ(camp->HeroInfo->MaxHP(), kCampHp);
        EXPECT_EQ(camp->HeroInfo->Def(), 0);
        EXPECT_FLOAT_EQ(camp->transform().position().z, kCentreY / 10) << "depth from its Centre";
        EXPECT_TRUE(camp->GetComponent<Vehicle>());
    }
    EXPECT_EQ(scene->playerTotalMaxHp, kCampHp);
    EXPECT_EQ(scene->enemyTotalMaxHp, kCampHp);
    for (const RoleMap& map : {scene->playerRoleMap(), scene->enemyRoleMap()}) {
        ASSERT_TRUE(map);
        EXPECT_TRUE(map->empty());
    }
    // The lists must exist although they are empty. The two camps are in none of them; they are
    // kept in the building lists alone.
    for (const RoleList& list : {scene->playerRoles(), scene->enemyRoles(), scene->playerHeroRoles(),
                                 scene->enemyHeroRoles(), scene->playerSoldierRoles(), scene->enemySoldierRoles()}) {
        ASSERT_TRUE(list);
        EXPECT_TRUE(list->empty());
    }
    EXPECT_TRUE(std::dynamic_pointer_cast<FBSkillControl>(Manager().skillControl));
    ASSERT_TRUE(Manager().playerSkillManager && Manager().enemySkillManager);
    // Reading the notes also empties them, so a later reading shows just what was sent since this
    // one.
    EXPECT_EQ(TakeNotes(), "START_BATTLE_HEDGING");
    EXPECT_FALSE(scene->WaitBattleEnd()) << "units do not count, the camps do";
    EXPECT_FLOAT_EQ(BattleSystemManager::YRate(), 0.6f);
}

// The parameter is true when the player's camp is the missing one and false when it is the
// enemy's.
class HedgingMissingCamp : public HedgingTest, public ::testing::WithParamInterface<bool> {};

TEST_P(HedgingMissingCamp, LeavesItsSideWithoutACampAndTheBattleEndsAtOnce) {
    const bool playerMissing = GetParam();
    (playerMissing ? playerCampObject : enemyCampObject)->transform().SetParent(nullptr, true); // out of the camps
    auto scene = MakeScene();
    scene->OnInit();
    EXPECT_EQ(scene->playerBuildingCtrls()->size(), playerMissing ? 0u : 1u);
    EXPECT_EQ(scene->enemyBuildingCtrls()->size(), playerMissing ? 1u : 0u);
    // One empty building list is enough to end the battle, though the other side's camp still
    // stands at full HP.
    EXPECT_TRUE(scene->WaitBattleEnd());
    // The argument names the side to ask about, here the one without a camp. Its total maximum is
    // 0, so a plain division would be 0 / 0.
    EXPECT_EQ(scene->CampRatio(playerMissing), 0) << "a side without a maximum is told 0";
}

INSTANTIATE_TEST_SUITE_P(EitherSide, HedgingMissingCamp, ::testing::Bool());

TEST_F(HedgingTest, TheReportTellsTheGameBothRatiosEveryTenthOfASecondUntilTheClose) {
    auto scene = MakeScene();
    scene->OnInit();
    EXPECT_EQ(Reports(), 0) << "the first report waits 0.1 s";
    // Six frames at 45 a second are 0.133 s, so at least one report falls into the wait. The exact
    // number depends on the frame it lands on, hence the check for "at least".
    Frames(kReportFrames);
    ASSERT_GE(Reports(), 1);
    EXPECT_EQ(LastPlayerRatio(), 1);
    EXPECT_EQ(LastEnemyRatio(), 1);

    RoleHandle enemyCamp = Front(scene->enemyBuildingCtrls());
    // Hp is changed directly and no event is raised: the next report has to read it afresh. A
    // quarter has an exact float form, so the ratio can be compared with plain equality.
    enemyCamp->HeroInfo->SetHp(kCampHp / 4.0f);
    Frames(kReportFrames);
    EXPECT_EQ(LastPlayerRatio(), 1);
    EXPECT_EQ(LastEnemyRatio(), 0.25f);

    // The camp falls: it leaves its list, the next report counts 0 for it, and the battle is over.
    enemyCamp->HeroInfo->SetHp(0);
    // No unit strikes here, so the death is made by hand: first the HP, then the Die transition.
    // The camp has left its list when this call returns, before another frame runs.
    enemyCamp->GetFSMMachine().SetCurrentStateTransition(FSMStateTranstion::Die);
    EXPECT_TRUE(scene->enemyBuildingCtrls()->empty());
    EXPECT_TRUE(scene->WaitBattleEnd());
    // Counted after the battle is over by its rule, to show that the reports go on until the close
    // and not just until the camp falls.
    const int before = Reports();
    Frames(kReportFrames);
    EXPECT_GT(Reports(), before);
    EXPECT_EQ(LastEnemyRatio(), 0);
    // With the maximum kept, the fallen side is 0 / kCampHp = 0. Recomputing it from the emptied
    // list would turn that into 0 / 0.
    EXPECT_EQ(scene->enemyTotalMaxHp, kCampHp) << "the maxima are never recomputed";

    Manager().OnClose();
    EXPECT_FALSE(data->IsBattling);
    const int atClose = Reports();
    // Twelve frames are 0.267 s, time for two more reports if the routine were still running.
    Frames(kReportFrames * 2);
    EXPECT_EQ(Reports(), atClose) << "the close stops the report";
}

TEST_F(HedgingTest, ACampWithoutAMaximumIsReportedAsZeroNotNaN) {
    // Must come before OnInit, which reads the camp HP and takes the maxima from it once.
    SetCampMaxHp(0);
    auto scene = MakeScene();
    scene->OnInit();
    Frames(kReportFrames);
    ASSERT_GE(Reports(), 1);
    // Zero HP over a zero maximum is NaN in float arithmetic. The check for 0 would fail on NaN
    // too, but this one names the cause.
    EXPECT_FALSE(std::isnan(LastPlayerRatio()));
    EXPECT_EQ(LastPlayerRatio(), 0);
    EXPECT_EQ(LastEnemyRatio(), 0);
}

TEST_F(HedgingTest, WithoutTheHedgingMediatorTheBattleRunsUnreported) {
    CallGame("AppFacade", "Reset");
    SetGameMember("AppFacade", "noMediators", InvokeType::Field, true);
    auto scene = MakeScene();
    scene->OnInit();
    // Long enough for two report times, so the absent mediator is met more than once and must not
    // stop the battle.
    Frames(kReportFrames * 2);
    EXPECT_EQ(Reports(), 0);
    EXPECT_FALSE(scene->WaitBattleEnd());
}

// ---- Units sent in by the game ----

class HedgingActors : public HedgingTest {
protected:
    // The base set-up has to run first, since the battle objects used here come from it. The
    // effect template goes into the pool before any hero can arrive and ask for it, and OnInit has
    // run when a test body begins.
    void SetUp() override {
        HedgingTest::SetUp();
        presence = SceneObject::Create(HedgingBattleScene::kPresenceEffect, &SpawnScene::Holder()->transform());
        ObjectPool::Instance().AddPrefab(HedgingBattleScene::kPresenceEffect, presence, 20);
        scene = MakeScene();
        scene->OnInit();
    }
    // One hero with the given number of soldiers, so the default makes a group of four units.
    static std::shared_ptr<ActorProperty> Entry(bool isPlayer, int group, int soldiers = 3) {
        return SpawnScene::Group(isPlayer, group, 0, 1, soldiers);
    }
    // Spawn points are found by name: a holder for the side under the battle object, and in it a
    // child named with the plain decimal index, such as "2".
    Handle<SceneObject> Anchor(bool isPlayer, int group) const {
        Handle<SceneObject> holder =
            TransformHelper::FindChild(&battleObject->transform(), isPlayer ? "PlayerPoints" : "EnemyPoints");
        return TransformHelper::FindChild(&holder->transform(), std::to_string(group));
    }

    Handle<SceneObject> presence;
    std::shared_ptr<HedgingBattleScene> scene;
};

// Six rounds, as the spawn point is random: three for the player, then three for the enemy. The
// group numbers alternate between 5 and 6, both outside 0 to 3, so a group number cannot be
// mistaken for a spawn index.
TEST_F(HedgingActors, AnEntryArrivesAtARandomPointOfTheFirstFourAndKeepsItsGroupNumber) {
    for (int round = 0; round < 6; ++round) {
        SCOPED_TRACE(round);
        const int group = 5 + round % 2;
        const bool isPlayer = round < 3;
        if (round == 3) scene->SetplayerRoleMap(std::make_shared<OrderedMap<int, RoleList>>());
        RoleMap map = isPlayer ? scene->playerRoleMap() : scene->enemyRoleMap();
        // Group 5 comes back in round 2. Left in the map, the old group would take in the new
        // units and hold 8 instead of 4.
        map->clear();
        auto entry = Entry(isPlayer, group);
        scene->CreateActor(entry);

        // CreateActor writes the chosen spawn index over the entry's Group, while the map key and
        // the units keep the number the entry came with. Code that reads the entry afterwards gets
        // the spawn index.
        const int arrival = entry->Group;
        EXPECT_GE(arrival, 0);
        EXPECT_LT(arrival, 4) << "the entry keeps the random spawn point";
        ASSERT_TRUE(map->contains(group));
        const RoleList units = map->at(group);
        ASSERT_EQ(units->size(), 4u);
        const Vector2 point = Flat(Anchor(isPlayer, arrival)->transform());
        RoleHandle hero = units->front();
        EXPECT_EQ(hero->HeroInfo->AcotrType, ActorType::Hero);
        EXPECT_EQ(Flat(hero->transform()), point) << "the hero stands on the spawn point";
        for (const RoleHandle& unit : *units) {
            EXPECT_EQ(unit->HeroInfo->Group, group);
            EXPECT_EQ(unit->curFsmStateId, FSMStateID::IdleState);
            // The state is held twice, as an id on the unit and as the current state of its
            // machine, and the two must agree.
            EXPECT_EQ(unit->GetFSMMachine().GetCurrentState()->ID(), FSMStateID::IdleState);
            if (unit == hero) continue;
            EXPECT_EQ(unit->HeroInfo->AcotrType, ActorType::Soldier);
            const Vector2 at = Flat(unit->transform());
            // Soldiers are scattered in a square around the point, up to 0.5 each way on both
            // axes. The small extra allows for float rounding.
            EXPECT_LE(std::abs(at.x - point.x), 0.5f + 1e-5f);
            EXPECT_LE(std::abs(at.y - point.y), 0.5f + 1e-5f);
            EXPECT_FLOAT_EQ(unit->transform().localPosition().z, 0);
        }
    }
}

TEST_F(HedgingActors, EntriesAreFiledAndRecordedAndTheirSoldiersStayOutOfTheSoldierLists) {
    auto mine = Entry(true, 2), theirs = Entry(false, 2);
    scene->CreateActor(mine);
    scene->CreateActor(theirs);

    // The same group number on both sides: both are accepted, the maps are per side.
    ASSERT_TRUE(scene->playerRoleMap()->contains(2));
    ASSERT_TRUE(scene->enemyRoleMap()->contains(2));
    for (bool isPlayer : {true, false}) {
        SCOPED_TRACE(isPlayer ? "player" : "enemy");
        const RoleList group = (isPlayer ? scene->playerRoleMap() : scene->enemyRoleMap())->at(2);
        // Compares the whole lists, so the side's flat list must hold the same units as the group,
        // in the same order.
        EXPECT_EQ(*(isPlayer ? scene->playerRoles() : scene->enemyRoles()), *group);
        ASSERT_EQ((isPlayer ? scene->playerHeroRoles() : scene->enemyHeroRoles())->size(), 1u);
        EXPECT_EQ((isPlayer ? scene->playerHeroRoles() : scene->enemyHeroRoles())->front(), group->front());
        // Each side brought three soldiers. They are found through the group map and the flat role
        // list, and code that walks the soldier lists does not meet them.
        EXPECT_TRUE((isPlayer ? scene->playerSoldierRoles() : scene->enemySoldierRoles())->empty());
    }
    // The player's entries go into one flat list, the enemy's into lists keyed by number, here 0.
    // Comparing the pointers shows that the entry itself is recorded, not a copy.
    ASSERT_EQ(data->PlayerActorProperty->size(), 1u);
    EXPECT_EQ(data->PlayerActorProperty->front(), mine);
    ASSERT_TRUE(data->EnemyActorProperty->contains(0));
    ASSERT_EQ(data->EnemyActorProperty->at(0)->size(), 1u);
    EXPECT_EQ(data->EnemyActorProperty->at(0)->front(), theirs);

    // Missing wave lists are made.
    data->EnemyActorProperty = nullptr;
    scene->CreateActor(Entry(false, 7));
    ASSERT_TRUE(data->EnemyActorProperty);
    // One and not two: the earlier enemy entry went with the dropped map, and the new one starts a
    // fresh list under key 0.
    EXPECT_EQ(data->EnemyActorProperty->at(0)->size(), 1u);
}

TEST_F(HedgingActors, ASecondEntryWithAGroupNumberInUseJoinsThatGroupAndEveryUnitCanBeRemoved) {
    scene->CreateActor(Entry(true, 4, 2));
    scene->CreateActor(Entry(true, 4, 2));
    ASSERT_EQ(scene->playerRoleMap()->size(), 1u);
    // This is the map's own list, and removing units may shrink it. That is why the loop below
    // walks a copy: erasing from a vector while walking it would break the iterators.
    const RoleList group = scene->playerRoleMap()->at(4);
    ASSERT_EQ(group->size(), 6u) << "both heroes and their soldiers";
    // The group stays one entry in the map but has two heroes, so code must not take a group to
    // have a single hero.
    EXPECT_EQ(scene->playerHeroRoles()->size(), 2u);
    EXPECT_EQ(scene->playerRoles()->size(), 6u);

    // Every unit is still reached by removal: the group leaves the map with its last unit.
    for (const RoleHandle& unit : std::vector<RoleHandle>(*group))
        scene->RemoveBattleActor(unit);
    EXPECT_FALSE(scene->playerRoleMap()->contains(4));
    EXPECT_TRUE(scene->playerRoles()->empty());
    EXPECT_TRUE(scene->playerHeroRoles()->empty());
}

TEST_F(HedgingActors, AHeroArrivesWithThePresenceEffectForTwoSeconds) {
    scene->CreateActor(Entry(true, 0, 1));
    RoleHandle hero = Front(scene->playerHeroRoles());
    ASSERT_TRUE(hero);
    Handle<SceneObject> effect;
    // Matches the start of the name, so a pooled copy with something added to the template's name
    // is found as well.
    for (Transform* child : hero->transform().Children())
        if (child->sceneObject().name.rfind(HedgingBattleScene::kPresenceEffect, 0) == 0)
            effect = child->sceneObjectHandle();
    ASSERT_TRUE(effect) << "the effect stands under the hero";
    EXPECT_EQ(effect->transform().localPosition(), Vector3(0, 0, 0));
    EXPECT_TRUE(effect->activeSelf());
    Frames(45); // 1 s
    EXPECT_EQ(effect->transform().parent(), &hero->transform());
    // 45 + 60 frames are 105 / 45 = 2.33 s, which leaves a margin past the two seconds.
    Frames(60); // past 2 s
    // The object must still exist: it is switched off and moved away from the hero, not destroyed,
    // so the pool can hand it out again.
    ASSERT_TRUE(effect);
    EXPECT_FALSE(effect->activeSelf()) << "given back to the pool";
    EXPECT_NE(effect->transform().parent(), &hero->transform());
}

TEST_F(HedgingActors, WithoutAnEffectTemplateOrAHeroNothingBreaks) {
    // With the template gone the arrival has to go on without its effect; the hero and his one
    // soldier are still filed.
    ObjectPool::Instance().Clear(HedgingBattleScene::kPresenceEffect);
    scene->CreateActor(Entry(true, 0, 1)); // the template cannot be loaded: no effect
    EXPECT_EQ(scene->playerRoles()->size(), 2u);

    auto noHero = Entry(false, 1);
    noHero->HeroProperty = nullptr;
    scene->CreateActor(noHero);
    // An entry without a hero is refused as a whole: its three soldiers do not arrive either, and
    // no empty group is left in the map.
    EXPECT_TRUE(scene->enemyRoleMap()->empty());
    EXPECT_TRUE(scene->enemyHeroRoles()->empty());
    EXPECT_TRUE(data->EnemyActorProperty->empty()) << "an entry without a hero is not recorded";
    // A null entry is ignored. There is nothing to compare afterwards; the check is that the call
    // returns.
    scene->CreateActor(nullptr);
}

TEST_F(HedgingActors, UnitsFightTheNearestOpposingUnitAndTheCampOnlyWhenNoneIsLeft) {
    // Arrival points are random, so the units are put at fixed places before any distance is
    // compared.
    auto placeAt = [](const RoleHandle& unit, Vector3 at) { unit->transform().SetPosition(at); };
    // No soldiers, so each group is a single hero and the front of its list is the unit meant.
    scene->CreateActor(Entry(true, 0, 0));
    scene->CreateActor(Entry(false, 0, 0));
    scene->CreateActor(Entry(false, 1, 0));
    RoleHandle attacker = Front(scene->playerRoles());
    RoleHandle high = scene->enemyRoleMap()->at(0)->front();
    RoleHandle wide = scene->enemyRoleMap()->at(1)->front();
    placeAt(attacker, {0, 0, 0});
    // 1.3 up is 1.3 / 0.6 = 2.17 away, 2.0 across is 2.0: the one across is nearer, though not by plain length.
    placeAt(high, {0, 1.3f, 0});
    placeAt(wide, {2.0f, 0, 0});
    EXPECT_EQ(scene->SelectTarget(attacker), wide);
    // Distance across is not stretched: 2.3 now lies beyond the 2.17 of the unit above, and the
    // choice flips.
    placeAt(wide, {2.3f, 0, 0});
    EXPECT_EQ(scene->SelectTarget(attacker), high);
    EXPECT_EQ(scene->SelectTarget(high), attacker) << "the enemy side looks at the player's map";

    // No opposing unit left: the camp, by its attack point nearest to the unit.
    scene->RemoveBattleActor(high);
    scene->RemoveBattleActor(wide);
    RoleHandle enemyCamp = Front(scene->enemyBuildingCtrls());
    EXPECT_EQ(scene->SelectTarget(attacker), enemyCamp);
    // With neither units nor a camp left, the answer is an empty handle, which callers have to
    // expect. An empty attacker gets the same answer.
    scene->enemyBuildingCtrls()->clear();
    EXPECT_FALSE(scene->SelectTarget(attacker));
    EXPECT_FALSE(scene->SelectTarget(RoleHandle()));
}

// ---- Start, play, finish ----

TEST_F(HedgingTest, TheBattleStartsWhenThePlotAnswersAndAtOnceWhenThereIsNoPlotToAsk) {
    auto scene = MakeScene();
    scene->OnInit();
    TakeNotes();
    // The routine runs up to its first wait inside this call, which is why the plot's last call
    // can be read without a frame in between.
    EnumCoroutine::Instance().StartRoutine(scene->OnStart());
    EXPECT_EQ(CallGame("PlotMediator", "LastCall").AsString(), "True:3107");
    EXPECT_FALSE(scene->WaitBattleStart());
    Frames(20);
    EXPECT_FALSE(scene->WaitBattleStart()) << "the plot has not answered";
    CallGame("PlotMediator", "AnswerPlot");
    EXPECT_TRUE(scene->WaitBattleStart());

    // No stage record, or no plot mediator: the battle starts without the plot.
    data->FBData = nullptr;
    auto noStage = MakeScene();
    // OnInit is not run for this scene, so the battle data that OnStart reads is handed over by
    // hand.
    noStage->battleSystemData = data;
    EnumCoroutine::Instance().StartRoutine(noStage->OnStart());
    EXPECT_TRUE(noStage->WaitBattleStart());

    // The stage record is put back so that the absent mediator is the one reason left for skipping
    // the plot.
    data->FBData = std::make_shared<PassData>();
    SetGameMember("AppFacade", "noMediators", InvokeType::Field, true);
    auto noPlot = MakeScene();
    noPlot->battleSystemData = data;
    EnumCoroutine::Instance().StartRoutine(noPlot->OnStart());
    EXPECT_TRUE(noPlot->WaitBattleStart());
}

TEST_F(HedgingTest, WithoutAGameTheCampsHaveNoHpAndTheBattleStartsAtOnce) {
    // Must precede OnInit, so that the set-up already finds no game to ask for camp HP.
    ScriptHostManager::Reset();
    auto scene = MakeScene();
    scene->OnInit();
    // The camps come from the objects in the battle and not from the game, so they are still made;
    // just their HP is 0.
    ASSERT_EQ(scene->enemyBuildingCtrls()->size(), 1u);
    EXPECT_EQ(Front(scene->enemyBuildingCtrls())->HeroInfo->MaxHP(), 0);
    EXPECT_EQ(scene->CampRatio(false), 0);
    EnumCoroutine::Instance().StartRoutine(scene->OnStart());
    EXPECT_TRUE(scene->WaitBattleStart()) << "nobody would answer the plot";
    Frames(kReportFrames); // the report has no mediator to tell
}

TEST_F(HedgingTest, ThePlayStepStartsSoundSchedulersAndClockAndMovesNoUnit) {
    auto scene = MakeScene();
    scene->OnInit();
    scene->CreateActor(SpawnScene::Group(true, 0, 0, 1, 1));
    TakeNotes();
    // Moves the clock on after the set-up, so a start time taken in OnInit would differ from the
    // one OnPlay has to take.
    Frames(10);
    scene->OnPlay();
    EXPECT_FLOAT_EQ(data->BattleTime->StartTime, static_cast<float>(Time::time()));
    EXPECT_EQ(TakeNotes(), "OPEN_BATTLE_TIME_UI");
    // A set updateCoroutine marks a running scheduler; the finish is expected to clear both again.
    EXPECT_TRUE(Manager().playerSkillManager->updateCoroutine);
    EXPECT_TRUE(Manager().enemySkillManager->updateCoroutine);
    for (const RoleHandle& unit : *scene->playerRoles())
        EXPECT_EQ(unit->curFsmStateId, FSMStateID::IdleState);
}

TEST_F(HedgingTest, TheFinishStopsTheSchedulersAndHandsTheLiveDamageMapToTheHook) {
    auto scene = MakeScene();
    scene->OnInit();
    scene->OnPlay();
    // Puts the start 7.5 s back. The total is expected to be 7, so the fraction is cut off;
    // rounding would give 8.
    data->BattleTime->StartTime = static_cast<float>(Time::time()) - 7.5f;
    scene->SetHeroBattleDamage(101, 900);
    // A battle may end in slow motion, so the finish has to bring the time scale back to 1 for
    // whatever follows.
    Time::SetTimeScale(0.5f);
    scene->OnFinish();
    EXPECT_EQ(data->BattleTime->TotalTime, 7);
    EXPECT_EQ(Time::timeScale(), 1);
    EXPECT_FALSE(Manager().playerSkillManager->updateCoroutine);
    EXPECT_FALSE(Manager().enemySkillManager->updateCoroutine);
    ASSERT_EQ(hooks->calls, (std::vector<std::string>{"OnFinish"}));
    EXPECT_EQ(hooks->finishScene.Ptr(), scene.get());
    // Both pointers must lead to the same map. The hook therefore sees later changes to it, and
    // whatever the hook writes lands in the scene.
    EXPECT_EQ(FromValue<DamageMap>(hooks->finishData), scene->HeroBattleDamageMap) << "the map itself";
}

TEST_F(HedgingTest, ADyingUnitEndsItsBuffsAndIsToldToTheHookWithoutData) {
    auto scene = MakeScene();
    scene->OnInit();
    scene->CreateActor(SpawnScene::Group(false, 3, 0, 1, 0));
    RoleHandle hero = Front(scene->enemyHeroRoles());
    ASSERT_TRUE(hero);
    scene->OnActorDie(hero);
    ASSERT_EQ(hooks->calls, (std::vector<std::string>{"OnActorDie"}));
    EXPECT_EQ(hooks->dieScene.Ptr(), scene.get());
    EXPECT_EQ(FromValue<RoleHandle>(hooks->dieRole), hero);
    EXPECT_TRUE(hooks->dieData.IsNothing());

    // The count below stays at 1: without a hook object the second death is passed over and is not
    // kept for later.
    Manager().hotBattleScene = nullptr;
    scene->OnActorDie(hero); // no hooks: skipped
    EXPECT_EQ(hooks->calls.size(), 1u);
}

TEST_F(HedgingTest, TheCatalogMakesBothScenesAndTheGameSeesTheirMembers) {
    for (BattleType type : {BattleType::Hedging, BattleType::DeathHedging}) {
        const ModeRow* row = FindMode(type);
        ASSERT_NE(row, nullptr);
        ASSERT_NE(row->create, nullptr);
        SceneRef made = row->create(Manager());
        // This cast succeeds for both types because the death mode derives from the hedging scene.
        // The exact type is told apart by the next cast.
        auto hedging = std::dynamic_pointer_cast<HedgingBattleScene>(made);
        ASSERT_TRUE(hedging);
        EXPECT_EQ(hedging->battleSystemMgr, &Manager());
        EXPECT_EQ(static_cast<bool>(std::dynamic_pointer_cast<DeathHedgingBattleScene>(made)),
                  type == BattleType::DeathHedging);
        EXPECT_STREQ(row->notification, "OPEN_FB_BATTLE_UI");
    }
    const TypeInfo* hedging = TypeInfo::Find(typeid(HedgingBattleScene));
    ASSERT_NE(hedging, nullptr);
    EXPECT_EQ(hedging->FullName(), "BattleSystemMachine.HedgingBattleScene");
    // Compares addresses: a type has one TypeInfo, and the base link must point to that very one
    // for inherited members to be found.
    EXPECT_EQ(hedging->base, &TypeOf<BattleScene>());
    // The game reaches these members by their text names, so renaming one in C++ alone would
    // compile and still break the lookup.
    for (const char* field : {"enemyTotalMaxHp", "playerTotalMaxHp", "isStart"})
        EXPECT_NE(hedging->FindField(field), nullptr) << field;
    // The number is the parameter count, which is part of the lookup together with the name.
    for (const char* method : {"CreateMap", "CreateAutoSkill", "InitBuildingInfo", "InitTotalMaxHp", "TotalHpUpdate"})
        EXPECT_NE(hedging->FindMethod(method, 0), nullptr) << method;
    EXPECT_NE(hedging->FindMethod("SetBuildInfo", 2), nullptr);
    EXPECT_NE(hedging->FindMethod("CreateActor", 1), nullptr);
    const TypeInfo* death = TypeInfo::Find(typeid(DeathHedgingBattleScene));
    ASSERT_NE(death, nullptr);
    EXPECT_EQ(death->FullName(), "BattleSystemMachine.DeathHedgingBattleScene");
    EXPECT_EQ(death->base, hedging);
}

TEST_F(HedgingTest, TheGameCreatesAnActorByName) {
    auto scene = MakeScene();
    scene->OnInit();
    const TypeInfo* type = TypeInfo::Find(typeid(HedgingBattleScene));
    std::vector<Value> args{ToValue(std::shared_ptr<ActorProperty>(SpawnScene::Group(true, 8, 0, 1, 2)))};
    // The receiver is wrapped as a pointer to the base scene, while the method belongs to the
    // derived one, so Invoke has to get from the base to the derived object by itself.
    type->FindMethod("CreateActor", 1)->Invoke(ToValue(std::shared_ptr<BattleScene>(scene)), args);
    ASSERT_TRUE(scene->playerRoleMap()->contains(8));
    EXPECT_EQ(scene->playerRoleMap()->at(8)->size(), 3u);
}

// ---- The whole battle through the manager and the driver ----

class HedgingRun : public HedgingTest {
protected:
    // Gives back null when the driver started another mode. The check in here does not stop the
    // test, so callers assert the result before they use it.
    template <class Mode = HedgingBattleScene>
    std::shared_ptr<Mode> Start() {
        // The driver starts the mode of the battle type, as the game has it run.
        battleObject->AddComponent<BattleSystemControl>();
        // The scene is made by the driver during this frame; before it there is nothing to cast.
        Frames(1);
        auto scene = std::dynamic_pointer_cast<Mode>(Manager().battleScene);
        EXPECT_TRUE(scene);
        return scene;
    }
    // Brings a camp down without a fight, HP first and then the transition, so that a run does not
    // depend on how long units need to destroy it.
    static void Fell(const RoleHandle& camp) {
        camp->HeroInfo->SetHp(0);
        camp->GetFSMMachine().SetCurrentStateTransition(FSMStateTranstion::Die);
    }
};

TEST_F(HedgingRun, TheBattleWaitsForThePlotPlaysWhileTheGameSendsUnitsAndEndsWhenACampFalls) {
    auto scene = Start();
    ASSERT_TRUE(scene);
    EXPECT_EQ(TakeNotes(), "START_BATTLE_HEDGING|OPEN_FB_BATTLE_UI");
    Frames(30);
    EXPECT_EQ(SceneState(), FSMStateID::ReadyState) << "until the plot answers";
    CallGame("PlotMediator", "AnswerPlot");
    // A few frames let the state machine step from ready to playing, since the answer itself just
    // lifts the wait.
    Frames(4);
    EXPECT_EQ(SceneState(), FSMStateID::PlayingState);
    EXPECT_EQ(TakeNotes(), "OPEN_BATTLE_TWEEN|OPEN_BATTLE_TIME_UI");

    scene->CreateActor(SpawnScene::Group(true, 0, 0, 1, 2));
    scene->CreateActor(SpawnScene::Group(false, 0, 0, 1, 2));
    Frames(20);
    EXPECT_EQ(SceneState(), FSMStateID::PlayingState) << "the units fight; the camps stand";

    Fell(Front(scene->enemyBuildingCtrls()));
    Frames(4);
    EXPECT_EQ(SceneState(), FSMStateID::EndState);
    // The whole list is compared, so none of the six units may have died in the 20 frames before;
    // the one death is the camp's. It comes first because the transition reports it before the end
    // state is entered.
    EXPECT_EQ(hooks->calls, (std::vector<std::string>{"OnActorDie", "OnFinish"})) << "the camp's death, the end";
    EXPECT_EQ(FromValue<DamageMap>(hooks->finishData), scene->HeroBattleDamageMap);

    Manager().OnClose();
    // Looks for the one note among others, because the close may send more than this.
    EXPECT_NE(TakeNotes().find("CLOSE_BATTLE_HEDGING"), std::string::npos);
    EXPECT_FALSE(data->IsBattling);
}

// All four rounds use the same manager one after another, so each also shows that a closed battle
// leaves it fit to start the next.
TEST_F(HedgingRun, TheBattleClosesInEachOfItsStatesAndFromInsideTheFinishHook) {
    enum When { InReady, InPlaying, InEnd, InFinishHook };
    for (When when : {InReady, InPlaying, InEnd, InFinishHook}) {
        SCOPED_TRACE(when);
        // Set again in every round, so that no round depends on what the battle before it or its
        // close left in the manager.
        Manager().battleSystemData = data;
        Manager().hotBattleScene = hooks;
        hooks->calls.clear();
        hooks->insideFinish = nullptr;
        if (!control) {
            // Both camps have to be under their holder before Start: a camp outside it is not
            // taken into the battle, and a side without a camp ends the battle at once.
            MakeBattleObject();
            Handle<SceneObject> camps = SceneObject::Create("Build_Default", &battleObject->transform());
            playerCampObject = Camp(camps, "PlayerBuild", {-6, 0, 0});
            enemyCampObject = Camp(camps, "EnemyBuild", {6, 0, 0});
        }
        auto scene = Start();
        ASSERT_TRUE(scene);
        if (when == InReady) {
            Manager().OnClose();
            CallGame("PlotMediator", "AnswerPlot"); // the plot answers a closed battle: nothing happens
            Frames(10);
            // A battle closed before it played has no finish, so the late answer must not lead to
            // a call of the hook.
            EXPECT_EQ(hooks->calls.size(), 0u);
            continue;
        }
        CallGame("PlotMediator", "AnswerPlot");
        Frames(4);
        ASSERT_EQ(SceneState(), FSMStateID::PlayingState);
        if (when == InPlaying) {
            Manager().OnClose();
            Frames(10);
            // Closing is not finishing: a battle broken off while playing tells the hook nothing,
            // and no damage map is handed over.
            EXPECT_TRUE(hooks->calls.empty());
            continue;
        }
        // Has to be set before the camp falls. The manager is then closed while the scene's finish
        // is still on the call stack, so the code after the hook runs on a closed battle.
        if (when == InFinishHook) hooks->insideFinish = [] { BattleSystemManager::Instance().OnClose(); };
        Fell(Front(scene->playerBuildingCtrls()));
        Frames(10);
        if (when == InEnd) {
            ASSERT_EQ(SceneState(), FSMStateID::EndState);
            Manager().OnClose();
            Frames(10); // the report routine stops with the close
        }
        // Reached by the last two rounds. Each call appears once, so the close neither repeats the
        // finish nor loses it, whether it comes after the hook or from inside it.
        EXPECT_EQ(hooks->calls, (std::vector<std::string>{"OnActorDie", "OnFinish"})) << "the camp's death, the end";
        EXPECT_FALSE(data->IsBattling);
    }
}

} // namespace
} // namespace garrison::testing
