// The siege battle with no game assembly loaded and the game's battle hooks as a recording double: the target
// choice (walls while five stand, then enemy units, then buildings), the opponent lists, the removal of walls and
// buildings and the end rule it feeds, the layout from the invade record (with its faults: short position lists,
// spawn points named by group number), the building units, the towers' deep trigger boxes, the start, play and
// finish, and the names the game reaches the scene by.

#include "../core/battle_manager_fixture.h"
#include "../core/scratch_content.h"
#include "battle/core/battle_scene_control.h"
#include "battle/core/battle_system_data.h"
#include "battle/core/battle_system_manager.h"
#include "battle/core/game_data.h"
#include "battle/core/wall_control.h"
#include "battle/modes/invade_battle_scene.h"
#include "battle/modes/mode_catalog.h"
#include "battle/skills/skill_manager.h"
#include "battle/units/building_control.h"
#include "battle/units/opening_states.h"
#include "battle/units/role_control.h"
#include "battle/units/role_order.h"
#include "battle/units/steering.h"
#include "common/transform_helper.h"
#include "engine/physics/collider.h"
#include "engine/reflect.h"
#include "engine/scene_object.h"
#include "engine/time.h"
#include "engine/transform.h"
#include "log_capture.h"
#include "mode_test_units.h"
#include "recording_hooks.h"
#include "scripthost/adaptors.h"
#include "scripthost/script_host_manager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace garrison {
namespace {

using testing::Groups;
using testing::List;

// The game's battle hooks, with the init call named by whether it carried data.
class RecordingHooks : public testing::RecordingHooks {
public:
    // A value that is nothing and one that is null are both noted as "OnInit null", so a test can
    // tell only whether real data came along.
    void OnInit(const Value&, const Value& data) override {
        calls.push_back(data.IsNothing() || data.IsNull() ? "OnInit null" : "OnInit data");
    }
};

// How many captured log lines hold `text`.
int Count(const testing::LogCapture& log, std::string_view text) {
    // Lines are counted, not occurrences: a line that holds the text twice still adds one.
    int n = 0;
    for (const std::string& line : log.Captured())
        n += line.find(text) != std::string::npos ? 1 : 0;
    return n;
}

class InvadeModeTest : public testing::BattleManagerTest {
protected:
    // The manager, the scene and the test share one data object, so a change made through any of
    // them is seen by the others. The scene is not installed in the manager here; tests that need
    // that do it themselves or go through the starter.
    void SetUp() override {
        BattleManagerTest::SetUp();
        data = std::make_shared<BattleSystemData>();
        data->battleType = BattleType::Invade;
        Manager().battleSystemData = data;
        scene = std::make_shared<InvadeBattleScene>(Manager());
        scene->battleSystemData = data;
    }

    // A unit of a kind and side standing at `at`; walls and buildings aim at their attack slots when given any.
    static RoleHandle Unit(ActorType kind, bool isPlayer, Vector3 at = {}, std::vector<Vector3> slots = {}) {
        // The unit's own transform doubles as its centre, so `at` places both. Without slots,
        // atkPosArr is left as the unit was made.
        RoleHandle unit = testing::SideUnit(kind, isPlayer, at);
        unit->centerObject = Handle<Transform>(&unit->transform());
        if (!slots.empty()) unit->atkPosArr = std::make_shared<std::vector<Vector3>>(std::move(slots));
        return unit;
    }

    BattleData data;
    std::shared_ptr<InvadeBattleScene> scene;
};

// ---- Target choice ----

TEST_F(InvadeModeTest, ThePlayerGoesForTheWallWithTheNearestSlotOnlyWhileExactlyFiveStand) {
    // The enemy stands at distance 1, nearer than any wall slot, so a wall can win only because
    // the wall rule comes before the search for units, not because it is closer.
    RoleHandle attacker = Unit(ActorType::Hero, true, {0, 0, 0});
    RoleHandle enemy = Unit(ActorType::Soldier, false, {1, 0, 0});
    scene->SetplayerRoleMap(Groups({{0, List({attacker})}}));
    scene->SetenemyRoleMap(Groups({{0, List({enemy})}}));
    // The walls stand far off; their slots decide. Wall 2's slot is nearest; wall 3's slot is as near (first wins).
    std::vector<RoleHandle> walls;
    // One nearest slot for each wall. The walls themselves stand about 70 away and each has a
    // second slot at 40, so neither the wall's own position nor its farthest slot can give the
    // expected answer.
    const float slotX[] = {9, 8, 3, 3, 7, 6};
    for (float x : slotX)
        walls.push_back(Unit(ActorType::Wall, false, {50, 50, 0}, {{x, 0, 0}, {40, 0, 0}}));

    // The first five walls have slots at 9, 8, 3, 3 and 7. Walls 2 and 3 tie at 3, and the earlier
    // one in the list is kept.
    scene->wallCtrls = List({walls.begin(), walls.begin() + 5});
    EXPECT_EQ(scene->SelectTarget(attacker), walls[2]);
    EXPECT_EQ(scene->SelectTarget(enemy), attacker) << "enemy units never take walls";

    scene->wallCtrls = List(walls);
    EXPECT_EQ(scene->SelectTarget(attacker), enemy) << "six walls: the wall rule does not apply";
    scene->wallCtrls = List({walls.begin(), walls.begin() + 4});
    EXPECT_EQ(scene->SelectTarget(attacker), enemy) << "a wall has fallen";
}

TEST_F(InvadeModeTest, WithoutWallsUnitsTakeTheNearestOpponentThenThePlayerTakesTheNearestBuilding) {
    // The player is in group 4 and the enemies in groups 0 and 7, so the search cannot depend on
    // matching group numbers. The enemies' distances are 6, 2 and 2, and the tie goes to the one
    // listed first.
    RoleHandle player = Unit(ActorType::Hero, true, {0, 0, 0});
    RoleHandle farEnemy = Unit(ActorType::Hero, false, {6, 0, 0});
    RoleHandle nearEnemy = Unit(ActorType::Soldier, false, {2, 0, 0});
    RoleHandle tiedEnemy = Unit(ActorType::Soldier, false, {-2, 0, 0});
    scene->SetplayerRoleMap(Groups({{4, List({player})}}));
    scene->SetenemyRoleMap(Groups({{0, List({farEnemy})}, {7, List({nearEnemy, tiedEnemy})}}));
    // Both buildings stand on the player's own spot, so only their slots can separate them: 9 for
    // the first, and the smaller of 4 and 20 for the second.
    RoleHandle farBuilding = Unit(ActorType::Building, false, {0, 0, 0}, {{9, 0, 0}});
    RoleHandle nearBuilding = Unit(ActorType::Building, false, {0, 0, 0}, {{4, 0, 0}, {20, 0, 0}});
    scene->buildingCtrls = List({farBuilding, nearBuilding});
    // An empty wall list keeps the count away from five, which would bring in the wall rule.
    scene->wallCtrls = List();

    EXPECT_EQ(scene->SelectTarget(player), nearEnemy) << "over every group; the first on equal distance";
    EXPECT_EQ(scene->SelectTarget(farEnemy), player);

    scene->SetenemyRoleMap(Groups({}));
    EXPECT_EQ(scene->SelectTarget(player), nearBuilding) << "no enemy unit left: the nearest building";
    // A missing enemy map must behave like an empty one and still lead on to the buildings.
    scene->SetenemyRoleMap(nullptr);
    EXPECT_EQ(scene->SelectTarget(player), nearBuilding);

    scene->SetplayerRoleMap(Groups({}));
    EXPECT_FALSE(scene->SelectTarget(farEnemy)) << "buildings are only for the player's side";
    scene->buildingCtrls = List();
    scene->SetplayerRoleMap(Groups({{4, List({player})}}));
    // With no enemies, walls or buildings left the answer is an empty handle, and an empty
    // attacker gets the same. Callers have to check the result before they use it.
    EXPECT_FALSE(scene->SelectTarget(player));
    EXPECT_FALSE(scene->SelectTarget(RoleHandle()));
}

TEST_F(InvadeModeTest, UnitsThatAreGoneAreNeverChosen) {
    RoleHandle player = Unit(ActorType::Hero, true, {0, 0, 0});
    RoleHandle gone = Unit(ActorType::Soldier, false, {1, 0, 0});
    RoleHandle standing = Unit(ActorType::Soldier, false, {5, 0, 0});
    scene->SetplayerRoleMap(Groups({{0, List({player})}}));
    scene->SetenemyRoleMap(Groups({{0, List({gone, standing})}}));
    // The destroyed unit's handle stays in the enemy list, at distance 1. The frame lets the
    // destruction take effect, after which the choice must pass over the dead handle and take the
    // unit at distance 5.
    Destroy(&gone->sceneObject());
    Frames(1);
    EXPECT_EQ(scene->SelectTarget(player), standing);
}

// ---- Opponent lists ----

TEST_F(InvadeModeTest, TheOpponentListIsThePlayersGroupOrTheTowersOrTheEnemysGroupByTheGrid) {
    // The lists are kept in variables because they are shared pointers: the comparisons below
    // check that the scene returns the very list it was given, not a copy with the same units.
    RoleList playerFront = List({Unit(ActorType::Hero, true)});
    RoleList playerBack = List({Unit(ActorType::Hero, true)});
    RoleList enemyGroup = List({Unit(ActorType::Hero, false)});
    RoleList towers = List({Unit(ActorType::TD, false)});
    scene->SetplayerRoleMap(Groups({{1, playerFront}, {5, playerBack}}));
    scene->SetplayerRoles(List({playerFront->front(), playerBack->front()}));
    scene->SetenemyRoleMap(Groups({{2, enemyGroup}}));
    // While the tower list has a unit in it, it answers for the enemy side in place of the enemy's
    // groups. The player's side is looked up in its groups regardless.
    scene->SetTDRoleCtrls(towers);

    EXPECT_EQ(scene->GetBattleActorList(1, true), playerFront) << "towers never give the player's whole list";
    EXPECT_EQ(scene->GetBattleActorList(0, true), playerFront) << "column 0 falls back to column 1 of the row";
    EXPECT_EQ(scene->GetBattleActorList(2, false), towers);
    scene->SetTDRoleCtrls(List());
    // With the towers gone the enemy's groups are searched. Index 0 has no group of its own, so
    // group 2 answers.
    EXPECT_EQ(scene->GetBattleActorList(0, false), enemyGroup);

    testing::LogCapture log;
    // An empty map and a null map both give a null list, and each failed lookup writes one error
    // line, hence the count of two.
    scene->SetenemyRoleMap(Groups({}));
    EXPECT_FALSE(scene->GetBattleActorList(0, false));
    scene->SetplayerRoleMap(nullptr);
    EXPECT_FALSE(scene->GetBattleActorList(0, true));
    EXPECT_EQ(Count(log, "Error: GetBattleActorList is null"), 2);
}

// ---- Removal and the end rule ----

TEST_F(InvadeModeTest, TheEndRuleLooksAtThePlayersGroupsThenTheEnemysThenTheBuildings) {
    // A null map and an empty map are separate cases, because the end rule must treat both as a
    // side without groups.
    enum Maps { Missing, Empty, OneGroup };
    struct Row {
        Maps player;
        Maps enemy;
        int buildings; // -1: no building list
        bool over;
    };
    // A player without groups ends the battle whatever the enemy still has. Otherwise the enemy
    // must have neither groups nor buildings: with no enemy group, one building keeps the battle
    // going and zero buildings end it. A null building list counts as zero.
    const Row rows[] = {
        {Missing, OneGroup, 1, true},  {Empty, OneGroup, 1, true},    {OneGroup, OneGroup, 0, false},
        {OneGroup, Empty, 1, false},   {OneGroup, Missing, 1, false}, {OneGroup, Empty, 0, true},
        {OneGroup, Missing, -1, true},
    };
    // The return type is spelled out because the branches return a null pointer and a map, from
    // which a lambda cannot deduce one type.
    auto map = [](Maps kind, bool isPlayer) -> RoleMap {
        if (kind == Missing) return nullptr;
        if (kind == Empty) return Groups({});
        return Groups({{0, List({Unit(ActorType::Hero, isPlayer)})}});
    };
    // Walls and towers do not count.
    scene->wallCtrls = List({Unit(ActorType::Wall, false)});
    scene->SetTDRoleCtrls(List({Unit(ActorType::TD, false)}));
    for (const Row& row : rows) {
        SCOPED_TRACE(::testing::Message()
                     << "player " << row.player << ", enemy " << row.enemy << ", buildings " << row.buildings);
        scene->SetplayerRoleMap(map(row.player, true));
        scene->SetenemyRoleMap(map(row.enemy, false));
        // For -1 the list is null and the loop below makes no pass, so nothing is pushed into a
        // null list.
        scene->buildingCtrls = row.buildings < 0 ? nullptr : List();
        for (int i = 0; i < row.buildings; ++i)
            scene->buildingCtrls->push_back(Unit(ActorType::Building, false));
        EXPECT_EQ(scene->WaitBattleEnd(), row.over);
    }
}

TEST_F(InvadeModeTest, WallsAndBuildingsLeaveOnlyTheirOwnListsAndTheLastBuildingEndsTheBattle) {
    RoleHandle player = Unit(ActorType::Hero, true);
    scene->SetplayerRoleMap(Groups({{0, List({player})}}));
    scene->SetplayerHeroRoles(List({player}));
    scene->SetplayerRoles(List({player}));
    scene->SetenemyRoleMap(Groups({}));
    // These two are in the flat list alone. The troop counter sees 2 enemies while the end rule,
    // which reads the groups, sees none, so the building is all that holds the battle open.
    scene->SetenemyRoles(List({Unit(ActorType::Hero, false), Unit(ActorType::Hero, false)})); // counted, not mapped
    RoleHandle wall = Unit(ActorType::Wall, false), building = Unit(ActorType::Building, false);
    scene->wallCtrls = List({wall});
    scene->buildingCtrls = List({building});
    // The counters are taken from the lists, so these must be filled before this call. The value
    // kept next is compared again after the removals.
    scene->InitTotalActorNum();
    const float enemyTroops = data->TotalActorCount.CurEnemyCount;
    ASSERT_EQ(enemyTroops, 2);

    EXPECT_FALSE(scene->WaitBattleEnd());
    scene->RemoveBattleActor(wall);
    EXPECT_TRUE(scene->wallCtrls->empty());
    EXPECT_FALSE(scene->WaitBattleEnd()) << "walls do not count";
    // Removing the same wall twice must be harmless, since its list is already empty.
    scene->RemoveBattleActor(wall); // no longer listed: nothing
    scene->RemoveBattleActor(building);
    EXPECT_TRUE(scene->buildingCtrls->empty());
    EXPECT_EQ(data->TotalActorCount.CurEnemyCount, enemyTroops) << "no troop counter for walls and buildings";
    EXPECT_TRUE(scene->WaitBattleEnd());

    // An empty handle is ignored. The player's unit then leaves its group and the flat list, and
    // group 0 goes with its last unit: the map ends up empty and does not keep an empty group.
    scene->RemoveBattleActor(RoleHandle());
    scene->RemoveBattleActor(player); // any other unit: the base removal
    EXPECT_TRUE(scene->playerRoleMap()->empty());
    EXPECT_TRUE(scene->playerRoles()->empty());
}

// ---- Start, play and finish ----

TEST_F(InvadeModeTest, TheStartWaitsForTheGamesAnswerAndThePlayStepMovesEveryoneOn) {
    auto hooks = std::make_shared<RecordingHooks>();
    Manager().hotBattleScene = hooks;
    Manager().battleScene = scene;
    // The routine runs up to the start hook within this call, so the hook is recorded before any
    // frame passes. The mode is not ready until the game answers.
    Routines::Start(scene->OnStart(), nullptr);
    ASSERT_EQ(hooks->calls, (std::vector<std::string>{"OnStart"}));
    EXPECT_FALSE(scene->WaitBattleStart());
    hooks->AnswerStart();
    EXPECT_TRUE(scene->WaitBattleStart());

    // Makes one skill manager for each side and puts both in the battle manager. OnPlay starts
    // their update routines later, so this has to come first.
    scene->CreateAutoSkill();
    ASSERT_TRUE(Manager().playerSkillManager && Manager().enemySkillManager);
    EXPECT_TRUE(Manager().playerSkillManager->IsPlayer);
    EXPECT_FALSE(Manager().enemySkillManager->IsPlayer);
    // Made by hand because OnInit does not run in this test; the play step writes StartTime into
    // this object. The frames after it move the time on, so the start time cannot match by being
    // left at zero.
    data->BattleTime = std::make_shared<BattleTimeData>();
    Frames(10);
    testing::LogCapture log;
    scene->OnPlay();
    EXPECT_FLOAT_EQ(data->BattleTime->StartTime, static_cast<float>(Time::time()));
    EXPECT_TRUE(log.Contains("OPEN_BATTLE_TIME_UI"));
    EXPECT_TRUE(Manager().playerSkillManager->updateCoroutine);
    EXPECT_TRUE(Manager().enemySkillManager->updateCoroutine);
}

TEST_F(InvadeModeTest, TheFinishStopsActiveUnitsCountsWholeSecondsAndHandsTheDamageMapToTheHooks) {
    auto hooks = std::make_shared<RecordingHooks>();
    Manager().hotBattleScene = hooks;
    // Gives a unit a LocomotionController, whose disappearance is how the test sees that the
    // finish stopped the unit.
    auto moving = [](RoleHandle unit) {
        unit->locomotion = unit->sceneObject().AddComponent<LocomotionController>();
        return unit;
    };
    RoleHandle active = moving(Unit(ActorType::Hero, true));
    RoleHandle underHidden = moving(Unit(ActorType::Hero, false));
    Handle<SceneObject> parent = SceneObject::Create("hidden parent");
    underHidden->transform().SetParent(&parent->transform());
    // The unit is now inactive in the hierarchy but still active by its own flag. The finish must
    // go by the own flag, or this unit would keep its controller.
    parent->SetActive(false);
    scene->SetplayerRoleMap(Groups({{0, List({active})}}));
    scene->SetenemyRoleMap(Groups({{0, List({underHidden})}}));
    Manager().playerSkillManager = std::make_shared<SkillManager>(true);
    Manager().playerSkillManager->Start();

    data->BattleTime = std::make_shared<BattleTimeData>();
    Frames(600);
    // Sets the start 7.8 seconds back, so the total must be 7. Rounding to the nearest second
    // would give 8.
    data->BattleTime->StartTime = static_cast<float>(Time::time()) - 7.8f;
    scene->SetHeroBattleDamage(11, 320);
    // A slowed clock stands in for an effect still running at the end; the finish has to set the
    // scale back to 1.
    Time::SetTimeScale(0.25f);
    scene->OnFinish();
    EXPECT_EQ(data->BattleTime->TotalTime, 7);
    EXPECT_EQ(Time::timeScale(), 1);
    // The controllers are gone only once a frame has passed, so Alive is asked after it.
    Frames(1);
    EXPECT_FALSE(active->locomotion.Alive());
    EXPECT_FALSE(underHidden->locomotion.Alive()) << "only the unit's own object is asked";
    // The scheduler started above still runs, which shows that this mode does its own finish. The
    // hero-story finish stops it.
    EXPECT_TRUE(Manager().playerSkillManager->updateCoroutine) << "no base finish";
    ASSERT_EQ(hooks->calls, (std::vector<std::string>{"OnFinish"}));
    EXPECT_EQ(hooks->finishScene.Ptr(), scene.get());
    // The hook's value is turned back into the shared pointer it was made from. Equality here
    // means the game receives the scene's own damage map and not a copy.
    auto damage = FromValue<std::shared_ptr<OrderedMap<int, int64_t>>>(hooks->finishData);
    EXPECT_EQ(damage, scene->HeroBattleDamageMap);
    EXPECT_EQ(damage->at(11), 320);
}

TEST_F(InvadeModeTest, TheTowersTriggerBoxesAreDeepAndThenFlatAgainKeepingTheirOtherSides) {
    RoleHandle tower = Unit(ActorType::TD, false);
    Handle<BoxCollider> box = tower->sceneObject().AddComponent<BoxCollider>();
    // The depth goes from 0.1 to 10 and back to 0.1 while the 2 and the 3 must survive, so each
    // call may replace only z.
    box->SetSize({2, 3, 0.1f});
    RoleHandle bare = Unit(ActorType::TD, false); // no box: left alone
    // A tower without a box is in the list for both calls, so a missing collider must not stop the
    // loop.
    scene->SetTDRoleCtrls(List({tower, bare}));
    scene->TempSendUp_TD_TriggerZ();
    EXPECT_FLOAT_EQ(box->size().z, 10);
    scene->Recover_TD_TriggerZ();
    EXPECT_FLOAT_EQ(box->size().x, 2);
    EXPECT_FLOAT_EQ(box->size().y, 3);
    EXPECT_FLOAT_EQ(box->size().z, 0.1f);
}

// ---- The names the game uses ----

TEST_F(InvadeModeTest, TheCatalogMakesTheSceneAndTheGameReachesItsFieldsByName) {
    const ModeRow* row = FindMode(BattleType::Invade);
    ASSERT_NE(row, nullptr);
    ASSERT_NE(row->create, nullptr);
    // The catalogue hands back the scene by its base type, so the cast is what proves that the row
    // makes the invade mode.
    SceneRef made = row->create(Manager());
    auto invade = std::dynamic_pointer_cast<InvadeBattleScene>(made);
    ASSERT_TRUE(invade);
    EXPECT_EQ(invade->battleSystemMgr, &Manager());

    const TypeInfo* type = TypeInfo::Find(typeid(InvadeBattleScene));
    ASSERT_NE(type, nullptr);
    EXPECT_EQ(type->FullName(), "BattleSystemMachine.InvadeBattleScene");
    // These lookups go by string. Renaming a member in C++ would still compile, so this test is
    // what ties the registered names to the ones the game asks for.
    for (const char* field : {"buildingCtrls", "wallCtrls", "isStart", "isGo"})
        EXPECT_NE(type->FindField(field), nullptr) << field;
    // The second argument is the parameter count, and a method registered with a different count
    // is not found. InitSceneInfo and InitBuildingInfo take the record, hence 1 below.
    for (const char* method : {"InitMapBuildTier", "TempSendUp_TD_TriggerZ", "Recover_TD_TriggerZ"})
        EXPECT_NE(type->FindMethod(method, 0), nullptr) << method;
    for (const char* method : {"InitSceneInfo", "InitBuildingInfo"})
        EXPECT_NE(type->FindMethod(method, 1), nullptr) << method;
    EXPECT_NE(type->FindMethod("CreateBuild", 2), nullptr);

    // The player's invade wait state sets the flag by its name.
    EXPECT_FALSE(invade->isGo);
    // The flag is set through the base reference by name alone, so the caller needs no knowledge
    // of the invade type. The call returns true when the scene has such a flag.
    EXPECT_TRUE(SetSceneFlag(made, "isGo"));
    EXPECT_TRUE(invade->isGo);
}

// ---- The whole battle through the manager's starter and the driver ----

class InvadeBattleRunTest : public InvadeModeTest {
protected:
    // The manager makes a scene of its own, which replaces the one from SetUp. Both sides get a
    // group straight away, because without a player group the end rule would already hold. A
    // failed ASSERT leaves only this helper, not the test that called it.
    void Start() {
        MakeBattleObject();
        testing::LogCapture log;
        Manager().StartInvadeBattleScene();
        opened = log.Contains("OPEN_INVADE_BATTLE_UI");
        scene = std::dynamic_pointer_cast<InvadeBattleScene>(Manager().battleScene);
        ASSERT_TRUE(scene);
        scene->SetplayerRoleMap(Groups({{0, List({Unit(ActorType::Hero, true)})}}));
        scene->SetenemyRoleMap(Groups({{0, List({Unit(ActorType::Hero, false)})}}));
    }
    // Frames with a step of the scene machine each, as the battle driver steps it (the driver itself would start
    // the stand-alone test battle here, since no game is loaded).
    void Steps(int n) {
        for (int i = 0; i < n; ++i) {
            Frames(1);
            // Closing the battle can take the control away between two steps, so it is looked at
            // anew after each frame.
            if (!control) return;
            if (auto machine = control->GetFSMMachine()) machine->FSMStateUpdate();
        }
    }
    bool opened = false;
};

TEST_F(InvadeBattleRunTest, TheBattleWaitsForTheGameToAllowTheStartAndEndsWhenThePlayerHasNoGroup) {
    auto hooks = std::make_shared<RecordingHooks>();
    Manager().hotBattleScene = hooks;
    Start();
    EXPECT_TRUE(opened);
    ASSERT_FALSE(hooks->calls.empty());
    EXPECT_EQ(hooks->calls.front(), "OnInit null");
    // Sixty steps without an answer: the machine must stay in the ready state and call the start
    // hook once, not again on each step.
    Steps(60);
    EXPECT_EQ(hooks->calls, (std::vector<std::string>{"OnInit null", "OnStart"})) << "no carry-skill show first";
    EXPECT_EQ(SceneState(), FSMStateID::ReadyState);

    hooks->AnswerStart();
    Steps(4);
    EXPECT_EQ(SceneState(), FSMStateID::PlayingState);
    // An empty player map is enough to end the battle, although the enemy still has its group.
    scene->SetplayerRoleMap(Groups({}));
    Steps(4);
    EXPECT_EQ(SceneState(), FSMStateID::EndState);
    EXPECT_EQ(hooks->calls.back(), "OnFinish");
}

TEST_F(InvadeBattleRunTest, TheBattleClosesInEachStateAndFromInsideTheFinishHook) {
    // The order matters: the check on the finish count uses `when >= Ended`, so the cases that
    // reach the finish hook must come last.
    enum When { BeforeTheDeepBoxesEnd, Ready, Playing, Ended, InsideFinish };
    for (When when : {BeforeTheDeepBoxesEnd, Ready, Playing, Ended, InsideFinish}) {
        SCOPED_TRACE(when);
        auto hooks = std::make_shared<RecordingHooks>();
        Manager().hotBattleScene = hooks;
        Start();
        if (when == BeforeTheDeepBoxesEnd) {
            // Closes before a single step, while the delayed reset of the tower boxes is still
            // waiting to run.
            Manager().OnClose();
        } else {
            Steps(10);
            if (when == Ready) {
                Manager().OnClose();
            } else {
                hooks->AnswerStart();
                Steps(4);
                ASSERT_EQ(SceneState(), FSMStateID::PlayingState);
                if (when == Playing) {
                    Manager().OnClose();
                } else if (when == Ended) {
                    scene->SetplayerRoleMap(nullptr);
                    Steps(4);
                    ASSERT_EQ(SceneState(), FSMStateID::EndState);
                    Manager().OnClose();
                } else {
                    // The close now happens inside OnFinish, while the scene is still in the
                    // middle of its own finish. Nothing closes yet at this point: the null player
                    // map ends the battle during the steps below, and the hook fires then.
                    hooks->insideFinish = [] { BattleSystemManager::Instance().OnClose(); };
                    scene->SetplayerRoleMap(nullptr);
                }
            }
        }
        // Drops the test's own reference, so that it cannot keep a closed scene alive for work
        // that runs later.
        scene.reset();
        Steps(20); // the delayed box reset and the driver run after the close
        EXPECT_FALSE(data->IsBattling);
        EXPECT_FALSE(Manager().battleScene);
        const auto finishes = std::count(hooks->calls.begin(), hooks->calls.end(), "OnFinish");
        // Ended and InsideFinish expect exactly one finish. Closing earlier must not call the hook
        // at all, and closing from inside it must not call it a second time.
        EXPECT_EQ(finishes, when >= Ended ? 1 : 0);
        hooks->insideFinish = nullptr;
        // Each pass starts from fresh data and an empty world, since Start builds another battle
        // object. The hooks are replaced at the top of the loop.
        data = std::make_shared<BattleSystemData>();
        data->battleType = BattleType::Invade;
        Manager().battleSystemData = data;
        World::Get().Reset();
    }
}

// ---- The layout from the invade record ----

// A battle screen with the layout's holders, the team point template and the fixed map buildings, and a content
// folder holding the building template "101".
class InvadeLayoutTest : public InvadeModeTest {
public:
    static std::filesystem::path Root() { return testing::ScratchFolder("garrison_invade"); }

protected:
    void SetUp() override {
        InvadeModeTest::SetUp();
        content_.Install(Root());
        // Only building 101 gets a template, so any other id tests the path where the resource is
        // not found.
        testing::WriteTemplate(Root(), std::string(InvadeBattleScene::kBuildFolder) + "101");

        screen = SceneObject::Create("BattleScreen");
        for (const char* holder : {"Build", "TDPoints", "EnemyPoints"})
            SceneObject::Create(holder, &screen->transform());
        teamPos = SceneObject::Create("TeamPos", &screen->transform());
        // The template is scaled by 3 and switched off on purpose. Spawn points that come out at
        // scale 1 and active show that the layout resets both on its copies.
        teamPos->transform().SetLocalScale({3, 3, 3});
        teamPos->SetActive(false);
        defaults = SceneObject::Create("Build_Default", &screen->transform());
        scene->battleSceneObj = screen;
        info = std::make_shared<PBInvadeSceneInfoProperty>();
    }
    // The base tear-down runs while the scratch content is still installed; the content is
    // restored only afterwards.
    void TearDown() override {
        InvadeModeTest::TearDown();
        content_.Restore();
    }

    static std::shared_ptr<PosInfo> Pos(float x, float y, float z = 0) {
        auto pos = std::make_shared<PosInfo>();
        pos->x = x;
        pos->y = y;
        pos->z = z;
        return pos;
    }
    // The name must be one of the holders made in SetUp, because the result of Find is
    // dereferenced directly.
    Transform& Holder(const char* name) const { return *screen->transform().Find(name); }
    // A fixed map building under "Build_Default" with a tag, a "Centre" and a "Click_Collider".
    Handle<SceneObject> MapBuilding(const std::string& name, const std::string& tag, Vector3 at, float centreY) {
        Handle<SceneObject> object = SceneObject::Create(name, &defaults->transform());
        object->tag = tag;
        object->transform().SetPosition(at);
        Handle<SceneObject> centre = SceneObject::Create("Centre", &object->transform());
        // Placed in world space after the building has been, so `centreY` is a world height and
        // not an offset from the building.
        centre->transform().SetPosition({at.x, centreY, 0});
        SceneObject::Create("Click_Collider", &object->transform());
        return object;
    }

    Handle<SceneObject> screen, teamPos, defaults;
    std::shared_ptr<PBInvadeSceneInfoProperty> info;

private:
    testing::ScratchContent content_;
};

TEST_F(InvadeLayoutTest, BuildingsTowerSpotsAndSpawnPointsArePlacedAndIdsWithoutAPositionAreSkipped) {
    // One building succeeds, 999 has no template, and the third id has no position. A known id
    // must therefore still be skipped when the position list is too short.
    info->buildId = {101, 999, 101};
    info->buildPos = {Pos(1, 2, 3), Pos(4, 5, 6)}; // the third id has no position
    info->tdId = {70, 71, 72};
    info->tdPos = {Pos(0.5f, 1), nullptr, Pos(2, 3)};
    // Group 2 takes the only position, because numbers and positions are paired by their place in
    // the lists. Group 0 comes second and is left without one.
    info->teamNumber = {2, 0};
    info->teamPos = {Pos(7, 8)};
    testing::LogCapture log;
    scene->InitSceneInfo(info);

    Transform& build = Holder("Build");
    ASSERT_EQ(build.childCount(), 1);
    EXPECT_EQ(build.GetChild(0)->sceneObject().name, "101") << "no \"(Clone)\"";
    EXPECT_EQ(build.GetChild(0)->localPosition(), Vector3(1, 2, 3));
    EXPECT_EQ(build.GetChild(0)->localScale(), Vector3(1, 1, 1));
    EXPECT_TRUE(log.Contains("没有找到资源:NewPrefabs/BattleSystem/InvadeBattleRes/Build/999"));

    Transform& towers = Holder("TDPoints");
    ASSERT_EQ(towers.childCount(), 2) << "the spot without a position is skipped";
    // Tower spots keep their place in the record as their name, so skipping index 1 leaves a gap:
    // the second child is "2", not "1".
    EXPECT_EQ(towers.GetChild(0)->sceneObject().name, "0") << "named by index, not by id";
    EXPECT_EQ(towers.GetChild(1)->sceneObject().name, "2");
    EXPECT_EQ(towers.GetChild(1)->sceneObject().tag, "TD");
    EXPECT_EQ(towers.GetChild(1)->localPosition(), Vector3(2, 3, 0));

    Transform& points = Holder("EnemyPoints");
    ASSERT_EQ(points.childCount(), 3) << "group 0 has no position; stand-ins keep group 2 at index 2";
    Transform* point = points.GetChild(2);
    EXPECT_EQ(point->sceneObject().name, "2");
    EXPECT_TRUE(point->sceneObject().activeSelf());
    EXPECT_EQ(point->localScale(), Vector3(1, 1, 1));
    EXPECT_EQ(point->localPosition(), Vector3(7, 8, 0));
    // One line for each entry without a position: the third building, the second tower spot and
    // team group 0. The missing template 999 is reported by a different message.
    EXPECT_EQ(Count(log, "invade layout:"), 3);
}

TEST_F(InvadeLayoutTest, TheSpawnPointOfAGroupIsTheSpawnersChildOfThatIndex) {
    // The holder already has a child of its own, and the record lists the groups out of order.
    SceneObject::Create("marker", &Holder("EnemyPoints"));
    // Each position's x equals its group number, so the checks on x show that numbers and
    // positions stay paired after the points are put in order.
    info->teamNumber = {2, 0, 1, 4};
    info->teamPos = {Pos(2, 0), Pos(0, 0), Pos(1, 0), Pos(4, 0)};
    testing::LogCapture log;
    scene->InitSceneInfo(info);
    Transform& points = Holder("EnemyPoints");
    ASSERT_EQ(points.childCount(), 6);
    for (int group : {0, 1, 2, 4}) {
        EXPECT_EQ(points.GetChild(group)->sceneObject().name, std::to_string(group));
        EXPECT_EQ(points.GetChild(group)->localPosition().x, static_cast<float>(group));
    }
    EXPECT_NE(points.GetChild(3)->sceneObject().name, "marker") << "group 3 has no point: a stand-in keeps index 4";
    EXPECT_EQ(points.GetChild(5)->sceneObject().name, "marker") << "the holder's own child follows the points";
    EXPECT_EQ(Count(log, "invade layout:"), 0);
}

TEST_F(InvadeLayoutTest, BuildingEntriesBecomeBuildingAndWallUnitsByTag) {
    Handle<SceneObject> keep = MapBuilding("keep", "Build", {1, 2, 0}, 2);
    Handle<SceneObject> gate = MapBuilding("gate", "Wall", {3, 4, 0}, 4);
    Handle<SceneObject> tree = MapBuilding("tree", "Untagged", {5, 6, 0}, 6);
    auto entry = [](const char* name, float hp, float def) {
        auto building = std::make_shared<BuildingInfo>();
        building->buildObjName = name;
        building->hp = hp;
        building->def = def;
        return building;
    };
    // Five entries for two units: the last two, a name with no object and a null entry, must be
    // passed over without ending the loop.
    info->buildingInfos = {entry("keep", 900, 12), entry("gate", 500, 30), entry("tree", 1, 1), entry("none", 1, 1),
                           nullptr};
    scene->InitBuildingInfo(info);

    ASSERT_EQ(scene->buildingCtrls->size(), 1u);
    ASSERT_EQ(scene->wallCtrls->size(), 1u);
    RoleControl* building = scene->buildingCtrls->front().Alive();
    ASSERT_NE(building, nullptr);
    // The unit is added to the object already on the map; no copy is made.
    EXPECT_EQ(&building->sceneObject(), keep.Raw());
    EXPECT_TRUE(keep->GetComponent<BuildingControl>());
    EXPECT_TRUE(keep->GetComponent<LocomotionController>());
    ASSERT_TRUE(building->HeroInfo);
    EXPECT_EQ(building->HeroInfo->AcotrType, ActorType::Building);
    EXPECT_FALSE(building->HeroInfo->IsPlayer);
    EXPECT_TRUE(gate->GetComponent<WallControl>());
    // The wall list holds the WallControl itself, so the wall is a unit in its own right and not a
    // plain one beside it.
    EXPECT_EQ(scene->wallCtrls->front().Raw(), gate->GetComponent<WallControl>().Raw());
    EXPECT_FALSE(tree->GetComponent<RoleControl>()) << "neither tag: no unit";
    // The controller is added before the tag decides on a unit, so even the untagged tree has one.
    EXPECT_TRUE(tree->GetComponent<LocomotionController>());

    // No game manager: nobody can order, so no listener.
    EXPECT_FALSE(TransformHelper::FindChild(&keep->transform(), "Click_Collider")->GetComponent<RoleOrderListen>());

    // A null record must still replace the lists from the call before, leaving an empty list and
    // not a null one or stale buildings.
    scene->InitBuildingInfo(nullptr);
    EXPECT_TRUE(scene->buildingCtrls && scene->buildingCtrls->empty()) << "the lists are made anew";
}

TEST_F(InvadeLayoutTest, MapBuildingsTakeTheDepthOfTheirCentreAndOnesWithoutStayWhereTheyAre) {
    // The depth becomes a tenth of the centre's height: -3 gives z = -0.3. The old depth of 5 is
    // discarded, while x and y stay.
    Handle<SceneObject> house = MapBuilding("house", "Untagged", {1, 2, 5}, -3);
    Handle<SceneObject> bare = SceneObject::Create("bare", &defaults->transform());
    bare->transform().SetPosition({4, 5, 6});
    testing::LogCapture log;
    scene->InitMapBuildTier();
    EXPECT_EQ(house->transform().position(), Vector3(1, 2, -0.3f));
    EXPECT_EQ(bare->transform().position(), Vector3(4, 5, 6));
    // An object without a "Centre" is named in the log and the pass goes on, so one such object
    // does not stop the rest.
    EXPECT_TRUE(log.Contains("bare"));
}

TEST_F(InvadeLayoutTest, TheSetUpRunsTheInitHookFirstAndFlattensTheTowerBoxesAfterATenthOfASecond) {
    auto hooks = std::make_shared<RecordingHooks>();
    Manager().hotBattleScene = hooks;
    SceneObject::Create("Battle")->AddComponent<BattleSceneControl>();
    MapBuilding("keep", "Build", {1, 2, 0}, 2);
    auto keep = std::make_shared<BuildingInfo>();
    keep->buildObjName = "keep";
    keep->hp = 100;
    info->buildingInfos = {keep};
    // OnInit reads the layout from the shared data, so the record has to be in place before the
    // call.
    data->invadeInfoProper = info;
    scene->OnInit();
    ASSERT_FALSE(hooks->calls.empty());
    // The init hook gets no data in this mode, and it comes before the other hook calls.
    EXPECT_EQ(hooks->calls.front(), "OnInit null");
    EXPECT_TRUE(data->IsBattling);
    ASSERT_EQ(scene->buildingCtrls->size(), 1u);
    EXPECT_TRUE(scene->WaitBattleEnd()) << "the player has no group";

    // The delayed flattening after the set-up; a tower added by hand stands for the spawned ones.
    RoleHandle tower = Unit(ActorType::TD, false);
    Handle<BoxCollider> box = tower->sceneObject().AddComponent<BoxCollider>();
    // This box was never deepened by the scene, so the 0.1 at the end must be a fixed depth and
    // not a remembered one.
    box->SetSize({1, 1, 10});
    // The tower joins after OnInit has returned. It can be flattened only if the delayed step
    // reads the tower list when it fires, not when it was scheduled.
    scene->SetTDRoleCtrls(List({tower}));
    // Three frames are still inside the tenth of a second, so the box must stay deep; twenty more
    // carry the clock past it.
    Frames(3);
    EXPECT_FLOAT_EQ(box->size().z, 10);
    Frames(20);
    EXPECT_FLOAT_EQ(box->size().z, 0.1f);
}

} // namespace
} // namespace garrison
