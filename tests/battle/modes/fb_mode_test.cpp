// The dungeon battle on the mode frame, with no game assembly loaded and the game's battle hooks as a recording
// double: the end rule, the towers' attack positions, the clock, the idle helpers and the play step, and the
// whole battle through the manager and the driver, which waits in Ready until the start hook's callback.

#include "../core/battle_manager_fixture.h"
#include "battle/core/battle_scene_control.h"
#include "battle/core/battle_system_control.h"
#include "battle/core/battle_system_data.h"
#include "battle/core/battle_system_manager.h"
#include "battle/modes/fb_battle_scene.h"
#include "battle/modes/mode_catalog.h"
#include "battle/skills/skill_control.h"
#include "battle/skills/skill_manager.h"
#include "battle/units/role_control.h"
#include "battle/units/steering.h"
#include "engine/reflect.h"
#include "engine/scene_object.h"
#include "engine/time.h"
#include "engine/transform.h"
#include "log_capture.h"
#include "mode_test_units.h"
#include "recording_hooks.h"
#include "scripthost/adaptors.h"
#include "scripthost/script_host_manager.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace garrison {
namespace {

using testing::Groups;
using testing::List;
using testing::RecordingHooks;

// Drives the dungeon scene at two levels. The first tests build the scene directly, give it
// hand-made groups and towers, and call one step at a time: the end rule, the tower positions, the
// idle and play steps, and the finish. The later ones let the manager start the scene and the
// driver run it frame by frame, from Ready through Playing to End, with recording hooks standing
// for the game. The manager and the scene share one battle data record, so a test that changes the
// background or the clock there changes it for both.
class FBModeTest : public testing::BattleManagerTest {
protected:
    void SetUp() override {
        BattleManagerTest::SetUp();
        MakeBattleObject();
        data = std::make_shared<BattleSystemData>();
        data->battleType = BattleType::PVE;
        Manager().battleSystemData = data;
        scene = std::make_shared<FBBattleScene>(Manager());
        scene->battleSystemData = data;
    }

    // A unit with a state machine holding the ready state (WaitAnimation leads on) and the wait-animation state.
    static RoleHandle Unit(ActorType kind, bool isPlayer, Vector3 at = {}) {
        RoleHandle unit = testing::SideUnit(kind, isPlayer, at);
        testing::GiveReadyAndWaitStates(unit);
        return unit;
    }
    // Adds the tower record that a plain unit does not get here. Its Pos is the slot that selects
    // the row of attack offsets.
    static RoleHandle Tower(int slot, Vector3 at) {
        RoleHandle tower = Unit(ActorType::TD, false, at);
        tower->HeroInfo->TDProperty = std::make_shared<TDData>();
        tower->HeroInfo->TDProperty->Pos = slot;
        return tower;
    }

    BattleData data;
    std::shared_ptr<FBBattleScene> scene;
};

TEST_F(FBModeTest, TheEndRuleLooksAtThePlayersGroupsThenTheTowersThenTheEnemysGroups) {
    // Missing is a null map, Empty a map without groups, and OneGroup a map whose group 0 holds
    // one hero. The end rule has to treat the first two alike.
    enum Maps { Missing, Empty, OneGroup };
    struct Row {
        Maps player;
        std::optional<int> towers; // none: no tower list
        Maps enemy;
        bool over;
    };
    // The order of the checks decides the mixed rows. With no player group the battle is over even
    // though two towers stand; with a player group, one tower keeps it going although the enemy
    // has no groups; only without towers does the enemy map decide.
    const Row rows[] = {
        {Missing, 2, OneGroup, true}, // no player groups: over, though towers stand
        {Empty, 2, OneGroup, true},
        {OneGroup, 1, Empty, false}, // a tower stands: the battle goes on without enemy groups
        {OneGroup, 1, Missing, false},
        {OneGroup, 0, Empty, true}, // an empty tower list counts as none
        {OneGroup, std::nullopt, Missing, true},
        {OneGroup, std::nullopt, OneGroup, false},
        {OneGroup, 0, OneGroup, false},
    };
    // The return type is spelled out because the branches return a null pointer and a map, from
    // which the compiler could not deduce one common type.
    auto map = [](Maps kind, bool isPlayer) -> RoleMap {
        if (kind == Missing) return nullptr;
        if (kind == Empty) return Groups({});
        return Groups({{0, List({Unit(ActorType::Hero, isPlayer)})}});
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(::testing::Message()
                     << "player " << row.player << ", towers " << row.towers.value_or(-1) << ", enemy " << row.enemy);
        scene->SetplayerRoleMap(map(row.player, true));
        scene->SetenemyRoleMap(map(row.enemy, false));
        // Stays null when the row gives no number, which stands for a missing list. A number of 0
        // makes a list that exists but is empty.
        RoleList towers;
        if (row.towers) {
            towers = List();
            for (int i = 0; i < *row.towers; ++i)
                towers->push_back(Tower(i, {}));
        }
        scene->SetTDRoleCtrls(towers);
        EXPECT_EQ(scene->WaitBattleEnd(), row.over);
    }
}

TEST_F(FBModeTest, TowersTakeTheAttackPositionsOfTheirBackgroundsTableBySlotAroundWhereTheyStand) {
    struct Row {
        const char* background;
        int slot;
        std::vector<Vector3> offsets; // empty: the tower keeps the array it had
    };
    const std::vector<Row> rows = {
        {"10000", 0, {{-0.64f, -1.82f, 0}, {0.39f, -1.9f, 0}}},
        {"10000", 1, {{-0.49f, -1.76f, 0}}},
        {"10000", 2, {{-0.56f, -2.03f, 0}}},
        {"10000", 3, {{-0.76f, -1.55f, 0}}},
        {"10000", 4, {{-0.51f, -1.96f, 0}, {0.45f, -1.98f, 0}}},
        {"10002", 0, {{-0.64f, -1.82f, 0}, {0.39f, -1.9f, 0}}},
        {"10002", 3, {{-0.76f, -1.55f, 0}}},
        {"10001", 0, {{-0.48f, -1.6f, 0}, {0.51f, -1.67f, 0}}},
        {"10001", 1, {{-0.47f, -1.62f, 0}}},
        {"10001", 2, {{-0.49f, -1.67f, 0}}},
        {"10001", 3, {{-0.61f, -1.65f, 0}}},
        {"10001", 4, {{-0.46f, -1.68f, 0}, {0.45f, -1.73f, 0}}},
        {"10000", 5, {}},
        {"10001", -1, {}},
        {"", 0, {}},      // no background: no positions (the map falls back to "10000", the positions do not)
        {"10003", 0, {}}, // a background without tower points
    };
    // None of the coordinates is zero, so offsets stored without adding the tower's position would
    // fail on every axis. For slot 0 on background 10000 the first point is (3.5 - 0.64, -2.25 -
    // 1.82, 0.4), or (2.86, -4.07, 0.4).
    const Vector3 at{3.5f, -2.25f, 0.4f};
    for (const Row& row : rows) {
        SCOPED_TRACE(::testing::Message() << "background '" << row.background << "', slot " << row.slot);
        data->BackGroundImg = row.background;
        RoleHandle tower = Tower(row.slot, at);
        // A marker array given to the tower beforehand tells a tower that was skipped from one
        // that was given an empty array.
        auto kept = std::make_shared<std::vector<Vector3>>(std::vector<Vector3>{{9, 9, 9}});
        tower->atkPosArr = kept;
        scene->SetTDRoleCtrls(List({tower}));
        scene->InitTDAtkPosArr();
        if (row.offsets.empty()) {
            // This compares the shared pointers, so the tower must still hold the very same array
            // and not an equal copy.
            EXPECT_EQ(tower->atkPosArr, kept);
            continue;
        }
        ASSERT_TRUE(tower->atkPosArr);
        // The size is asserted before the loop, since a shorter array would otherwise be read past
        // its end.
        ASSERT_EQ(tower->atkPosArr->size(), row.offsets.size());
        for (size_t i = 0; i < row.offsets.size(); ++i) {
            const Vector3 want = at + row.offsets[i];
            const Vector3 got = (*tower->atkPosArr)[i];
            EXPECT_FLOAT_EQ(got.x, want.x);
            EXPECT_FLOAT_EQ(got.y, want.y);
            EXPECT_FLOAT_EQ(got.z, want.z);
        }
    }
}

TEST_F(FBModeTest, TowersWithoutARecordAndAMissingTowerListAreLeftAlone) {
    data->BackGroundImg = "10000";
    // There is nothing to check after this call; it passes by returning without touching a null
    // list.
    scene->InitTDAtkPosArr(); // no tower list
    RoleHandle bare = Unit(ActorType::TD, false);
    RoleHandle placed = Tower(2, {1, 1, 0});
    // The tower without a record stands first, so the positions found on the second one show that
    // the loop goes on past it.
    scene->SetTDRoleCtrls(List({bare, placed}));
    scene->InitTDAtkPosArr();
    EXPECT_FALSE(bare->atkPosArr);
    ASSERT_TRUE(placed->atkPosArr);
    EXPECT_EQ(placed->atkPosArr->size(), 1u);
}

TEST_F(FBModeTest, TheIdleHelpersHoldEveryUnitReadyAndThePlayStepMovesThemAllOn) {
    RoleHandle hero = Unit(ActorType::Hero, true), soldier = Unit(ActorType::Soldier, true);
    RoleHandle enemy = Unit(ActorType::Hero, false), tower = Tower(0, {});
    // The group key is 3, so a helper that counted groups from 0 instead of walking the map would
    // miss these units.
    scene->SetplayerRoleMap(Groups({{3, List({hero, soldier})}}));
    scene->SetenemyRoleMap(Groups({{0, List({enemy})}}));
    scene->SetplayerRoles(List({hero, soldier}));
    scene->SetenemyRoles(List({enemy}));
    scene->SetTDRoleCtrls(List({tower}));
    scene->InitPlayerIdleState();
    scene->InitEnemyIdleState();
    scene->InitTDIdleState();
    for (const RoleHandle& unit : {hero, soldier, enemy, tower})
        EXPECT_EQ(StateOf(unit), FSMStateID::ReadyState);

    // Creates the skill control and one skill manager for each side. It has to run before OnPlay,
    // after which both managers are expected to have a running scheduler.
    scene->CreateAutoSkill();
    EXPECT_TRUE(std::dynamic_pointer_cast<FBSkillControl>(Manager().skillControl));
    ASSERT_TRUE(Manager().playerSkillManager && Manager().enemySkillManager);
    EXPECT_TRUE(Manager().playerSkillManager->IsPlayer);
    EXPECT_FALSE(Manager().enemySkillManager->IsPlayer);

    data->BattleTime = std::make_shared<BattleTimeData>();
    // Some game time passes first, so that a start time left at its initial value would not match
    // the clock after OnPlay.
    Frames(10);
    testing::LogCapture log;
    scene->OnPlay();
    EXPECT_FLOAT_EQ(data->BattleTime->StartTime, static_cast<float>(Time::time()));
    EXPECT_TRUE(log.Contains("OPEN_BATTLE_TIME_UI"));
    EXPECT_TRUE(Manager().playerSkillManager->updateCoroutine);
    EXPECT_TRUE(Manager().enemySkillManager->updateCoroutine);
    // The ready state leads on to the wait-animation state in the fixture's state machines, so
    // each unit must have received that transition, the tower included.
    for (const RoleHandle& unit : {hero, soldier, enemy, tower})
        EXPECT_EQ(StateOf(unit), FSMStateID::WaitAnimationState);
}

TEST_F(FBModeTest, TheFinishCountsWholeSecondsAndHandsTheLiveDamageMapToTheHooks) {
    auto hooks = std::make_shared<RecordingHooks>();
    Manager().hotBattleScene = hooks;
    data->BattleTime = std::make_shared<BattleTimeData>();
    Frames(600); // 13.3 s of game time
    // The 600 frames give the clock enough time that this start stays above zero, at about 13.3 -
    // 12.9 = 0.4. The 12.9 seconds elapsed then become 12, where rounding would give 13.
    data->BattleTime->StartTime = static_cast<float>(Time::time()) - 12.9f;
    scene->SetHeroBattleDamage(7, 500);
    // A slowed clock shows that the finish puts the time scale back to 1.
    Time::SetTimeScale(0.5f);
    scene->OnFinish();
    EXPECT_EQ(data->BattleTime->TotalTime, 12);
    EXPECT_FLOAT_EQ(data->BattleTime->EndTime, static_cast<float>(Time::time()));
    EXPECT_EQ(Time::timeScale(), 1);
    ASSERT_EQ(hooks->calls, (std::vector<std::string>{"OnFinish"}));
    EXPECT_EQ(hooks->finishScene.Ptr(), scene.get());
    auto damage = FromValue<std::shared_ptr<OrderedMap<int, int64_t>>>(hooks->finishData);
    // Equal shared pointers mean that damage recorded after the finish would also show in the map
    // the hooks received.
    EXPECT_EQ(damage, scene->HeroBattleDamageMap) << "the map itself, not a copy";
    EXPECT_EQ(damage->at(7), 500);
}

// A mode that replaces the base finish with the frame's own finish.
class OwnFinishMode : public ModeScene {
public:
    explicit OwnFinishMode(BattleSystemManager& manager) : ModeScene(manager, ModeTraits{}) {}
    // The steps are read when the battle finishes, so a test can still change them after the mode
    // has been made.
    void OnFinish() override { OwnFinish(steps); }
    OwnFinishSteps steps;
};

TEST_F(FBModeTest, TheOwnFinishStopsTheActiveUnitsKeepsTheSchedulersAndLogsAroundTheClock) {
    // Both passes use the same three units: one active, one switched off itself, and one under a
    // switched-off parent. Only the last is treated differently by the two settings.
    for (bool activeSelf : {false, true}) {
        SCOPED_TRACE(activeSelf ? "own object" : "object and parents");
        auto hooks = std::make_shared<RecordingHooks>();
        Manager().hotBattleScene = hooks;
        auto mode = std::make_shared<OwnFinishMode>(Manager());
        mode->battleSystemData = data;
        // Gives a unit the locomotion component whose removal or survival is checked after the
        // finish.
        auto moving = [](RoleHandle unit) {
            unit->locomotion = unit->sceneObject().AddComponent<LocomotionController>();
            return unit;
        };
        RoleHandle active = moving(Unit(ActorType::Hero, true));
        RoleHandle hidden = moving(Unit(ActorType::Soldier, true));
        hidden->sceneObject().SetActive(false);
        Handle<SceneObject> parent = SceneObject::Create("hidden parent");
        RoleHandle underHidden = moving(Unit(ActorType::Hero, false));
        // The unit's own object stays active while its parent does not, so it counts as active by
        // its own flag but not through the hierarchy.
        underHidden->transform().SetParent(&parent->transform());
        parent->SetActive(false);
        mode->SetplayerRoleMap(Groups({{0, List({active, hidden})}}));
        mode->SetenemyRoleMap(Groups({{0, List({underHidden})}}));

        Manager().playerSkillManager = std::make_shared<SkillManager>(true);
        // Started on purpose, so that there is a running scheduler which the finish could wrongly
        // stop.
        Manager().playerSkillManager->Start();
        data->BattleTime->StartTime = static_cast<float>(Time::time()) - 5.5f;
        // The clock is stopped altogether, so the 1 in the first log entry can only come from the
        // finish resetting it.
        Time::SetTimeScale(0);
        std::vector<std::string> order;
        mode->steps.activeSelf = activeSelf;
        mode->steps.data = Value::Text("data");
        // Both callbacks write down what they see at the moment they run. The expected pair, "log
        // 1 0" and then "clock 5", means that the time scale is restored before the first line,
        // and the total time is set only between the two.
        mode->steps.logLine = [&] {
            order.push_back(fmt::format("log {} {}", Time::timeScale(), data->BattleTime->TotalTime));
        };
        mode->steps.clockLogLine = [&] { order.push_back(fmt::format("clock {}", data->BattleTime->TotalTime)); };
        mode->OnFinish();

        EXPECT_EQ(order, (std::vector<std::string>{"log 1 0", "clock 5"}));
        Frames(1); // destroyed components go at the end of the frame
        EXPECT_FALSE(active->locomotion.Alive());
        EXPECT_TRUE(hidden->locomotion.Alive()) << "an inactive unit keeps moving parts";
        // With the own-object setting the unit is stopped, so the handle is dead; with the
        // hierarchy setting it counts as inactive and keeps its locomotion.
        EXPECT_EQ(static_cast<bool>(underHidden->locomotion.Alive()), !activeSelf);
        EXPECT_TRUE(Manager().playerSkillManager->updateCoroutine) << "the close stops the schedulers, not this";
        ASSERT_EQ(hooks->calls, (std::vector<std::string>{"OnFinish"}));
        EXPECT_EQ(hooks->finishData.AsString(), "data");
        // The battle data is shared by the two passes. Without this reset the second one would log
        // 5 instead of 0 in its first entry.
        data->BattleTime->TotalTime = 0;
    }
}

TEST_F(FBModeTest, TheTearDownClosesTheChallengePlot) {
    testing::LogCapture log;
    scene->BattleSceneOver();
    EXPECT_TRUE(log.Contains("ChallengePlot_CLOSE_PLOT"));
}

TEST_F(FBModeTest, TheCatalogMakesTheDungeonScene) {
    const ModeRow* row = FindMode(BattleType::PVE);
    ASSERT_NE(row, nullptr);
    ASSERT_NE(row->create, nullptr);
    // The row's factory returns the general scene type, so the cast is what proves that the battle
    // type leads to the dungeon scene.
    SceneRef made = row->create(Manager());
    auto dungeon = std::dynamic_pointer_cast<FBBattleScene>(made);
    ASSERT_TRUE(dungeon);
    EXPECT_EQ(dungeon->battleSystemMgr, &Manager());
    EXPECT_FALSE(dungeon->isStart);
    // The scene must also be found by reflection. Its registered name has a namespace of its own,
    // different from the C++ one, and the method lookup takes the number of parameters, here 0.
    const TypeInfo* type = TypeInfo::Find(typeid(FBBattleScene));
    ASSERT_NE(type, nullptr);
    EXPECT_EQ(type->FullName(), "BattleSystemMachine.FBBattleScene");
    EXPECT_NE(type->FindField("isStart"), nullptr);
    EXPECT_NE(type->FindMethod("InitTDAtkPosArr", 0), nullptr);
}

// The whole battle through the manager's starter and the driver.
class FBBattleRunTest : public FBModeTest {
protected:
    void Start() {
        // The manager makes a new scene, so the fixture's own is replaced by it. The driver is
        // added last, when the scene it will run already exists.
        Manager().StartFBBattleScene();
        scene = std::dynamic_pointer_cast<FBBattleScene>(Manager().battleScene);
        ASSERT_TRUE(scene);
        battleObject->AddComponent<BattleSystemControl>();
    }
    // A battle that has begun to play has one player group left to lose; it ends when the group goes.
    void GivePlayerAGroup() {
        scene->SetplayerRoleMap(Groups({{0, List({Unit(ActorType::Hero, true)})}}));
        // The enemy needs a group too: once no tower stands, a missing enemy group would end the
        // battle just as a missing player group does.
        scene->SetenemyRoleMap(Groups({{0, List({Unit(ActorType::Hero, false)})}}));
    }
};

TEST_F(FBBattleRunTest, TheBattleStaysReadyUntilTheGameAnswersTheStartHook) {
    auto hooks = std::make_shared<RecordingHooks>();
    Manager().hotBattleScene = hooks;
    Start();
    EXPECT_TRUE(data->IsBattling);
    EXPECT_EQ(SceneState(), FSMStateID::ReadyState);
    EXPECT_TRUE(hooks->calls.empty()) << "the start hook waits for the carry-skill show";
    GivePlayerAGroup();
    Frames(90); // the show's one-second pause between the sides
    ASSERT_EQ(hooks->calls, (std::vector<std::string>{"OnStart"}));
    EXPECT_EQ(hooks->startScene.Ptr(), scene.get());

    // Waiting longer must change nothing, because only the hook's callback sets isStart.
    Frames(200);
    EXPECT_EQ(SceneState(), FSMStateID::ReadyState) << "nobody answered the start hook";
    EXPECT_FALSE(scene->isStart);

    // The flag is already set when the answer returns, but the change to the playing state needs
    // frames of the driver.
    hooks->AnswerStart();
    EXPECT_TRUE(scene->isStart);
    Frames(4); // the tween has no facade, so its callback runs at once and the battle plays
    EXPECT_EQ(SceneState(), FSMStateID::PlayingState);
    EXPECT_EQ(hooks->calls.size(), 1u);

    // An empty group map is enough to end the battle, since the end rule looks at the player's
    // side first.
    scene->SetplayerRoleMap(Groups({}));
    Frames(4);
    EXPECT_EQ(SceneState(), FSMStateID::EndState);
    EXPECT_EQ(hooks->calls, (std::vector<std::string>{"OnStart", "OnFinish"}));
    using DamageMap = std::shared_ptr<OrderedMap<int, int64_t>>;
    EXPECT_EQ(FromValue<DamageMap>(hooks->finishData), scene->HeroBattleDamageMap);
}

TEST_F(FBBattleRunTest, WithoutHooksTheBattleStartsAndEndsByItself) {
    Start();
    GivePlayerAGroup();
    Frames(90);
    EXPECT_TRUE(scene->isStart) << "no hooks: the start callback ran at once";
    EXPECT_EQ(SceneState(), FSMStateID::PlayingState);
    // The map is null here where the test above used an empty one, so both forms of a lost player
    // side end a running battle.
    scene->SetplayerRoleMap(nullptr);
    Frames(4);
    EXPECT_EQ(SceneState(), FSMStateID::EndState);
    // The battle data still counts as battling after the end state; the flag is checked once the
    // manager has closed.
    Manager().OnClose();
    EXPECT_FALSE(data->IsBattling);
}

// The game may close the battle at any moment: while it waits for the start hook's answer (and answer later
// all the same), from inside either hook, while it plays and once it has ended. Whatever was pending then runs
// against a closed battle, which must stay closed, at time scale 1, with no second finish.
TEST_F(FBBattleRunTest, TheBattleClosesInEachOfItsStatesAndFromInsideItsHooks) {
    // The order of the values matters, because the steps below compare them. From InPlaying on the
    // start hook is answered, from InEnd on the player's groups are taken away, and up to
    // InsideStartHook the answer comes only after the close.
    enum When { InReady, InsideStartHook, InPlaying, InEnd, InsideFinishHook };
    for (When when : {InReady, InsideStartHook, InPlaying, InEnd, InsideFinishHook}) {
        SCOPED_TRACE(::testing::Message() << "close " << when);
        // Each pass has its own set-up and tear-down, so nothing left pending by one way of
        // closing can reach the next.
        SetUp();
        auto hooks = std::make_shared<RecordingHooks>();
        Manager().hotBattleScene = hooks;
        // Captures nothing and asks for the manager when it runs, so the hooks can keep it without
        // holding on to a scene.
        auto close = [] { BattleSystemManager::Instance().OnClose(); };
        if (when == InsideStartHook) hooks->insideStart = close;
        if (when == InsideFinishHook) hooks->insideFinish = close;
        Start();
        GivePlayerAGroup();
        Frames(90); // the carry-skill show ends and the start hook is called
        ASSERT_EQ(hooks->calls, (std::vector<std::string>{"OnStart"}));
        if (when == InReady) close();
        if (when >= InPlaying) {
            hooks->AnswerStart();
            Frames(4);
            ASSERT_EQ(SceneState(), FSMStateID::PlayingState);
        }
        if (when == InPlaying) close();
        // Reached by both of the last two cases. For InsideFinishHook the close happens during
        // these frames, which is why the end state is asserted only for InEnd.
        if (when >= InEnd) {
            scene->SetplayerRoleMap(nullptr);
            Frames(4);
        }
        if (when == InEnd) {
            ASSERT_EQ(SceneState(), FSMStateID::EndState);
            close();
        }
        // Gives up the test's own reference, so a late answer cannot rely on the test to keep the
        // scene alive.
        scene.reset();
        if (when <= InsideStartHook) hooks->AnswerStart(); // the game answers a battle that is gone
        // Leaves time for pending routines and callbacks to run against the closed battle before
        // it is checked.
        Frames(60);
        EXPECT_FALSE(data->IsBattling);
        EXPECT_FALSE(Manager().battleScene);
        EXPECT_EQ(Time::timeScale(), 1);
        const auto finishes = std::count(hooks->calls.begin(), hooks->calls.end(), "OnFinish");
        // A battle closed before its end must never report a finish, and one closed at the end or
        // inside the finish hook must report exactly one.
        EXPECT_EQ(finishes, when >= InEnd ? 1 : 0);
        // Lets go of the closing callbacks before the tear-down, so neither hook can close the
        // manager again.
        hooks->insideStart = hooks->insideFinish = nullptr;
        TearDown();
    }
    // The loop has already torn the last pass down, so the fixture is set up once more for the
    // tear-down the test framework runs after the body.
    SetUp();
}

} // namespace
} // namespace garrison
