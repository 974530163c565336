// The battle manager, the driver and the scene states, with a test mode installed directly on the manager and
// no game assembly loaded: Ready -> Playing -> End -> close, the drive loop's parity and walk, the starters of
// the modes, the unit-list caches, the caches that outlive a battle, and closes from inside a step.

#include "battle/core/actor_cache_manager.h"
#include "battle/core/battle_audio_cache.h"
#include "battle/core/battle_notify.h"
#include "battle/core/battle_scene.h"
#include "battle/core/battle_scene_control.h"
#include "battle/core/battle_system_control.h"
#include "battle/core/battle_system_data.h"
#include "battle/core/battle_system_manager.h"
#include "battle/core/cache_object_manager.h"
#include "battle/core/camera_control.h"
#include "battle/modes/mode_catalog.h"
#include "battle/units/role_control.h"
#include "battle_manager_fixture.h"
#include "engine/reflect.h"
#include "engine/scene_object.h"
#include "engine/time.h"
#include "engine/world.h"
#include "game_calls.h"
#include "log_capture.h"
#include "scripthost/script_host_manager.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace garrison {
namespace {

using Strings = std::vector<std::string>;
using testing::CallGame;

// A mode that writes its life-cycle calls into a journal and answers its start and end tests as told.
class TestMode : public BattleScene {
public:
    // Tests compare the whole vector, so both the order and the number of calls are checked. The
    // two polls, WaitBattleStart and WaitBattleEnd, are left out of it because how often they run
    // depends on the frame count.
    Strings journal;
    // Both answers start as false, so an installed mode sits in Ready, and later in Playing, until
    // the test flips the flag.
    bool canStart = false;
    bool canEnd = false;
    std::function<void()> onEndTest;   // runs inside WaitBattleEnd
    std::function<void()> onInit;      // runs inside OnInit
    std::function<void()> onStartTest; // runs inside WaitBattleStart
    std::vector<int> startPolls;       // the frames WaitBattleStart was asked in
    RoleList group;                    // what GetBattleGroupList answers

    // The entry is written before the hook runs, so a hook that closes the battle leaves OnInit
    // ahead of OnClose in the journal.
    void OnInit() override {
        journal.push_back("OnInit");
        if (onInit) onInit();
    }
    // A coroutine with no suspension point: its body is done the first time it runs, so the start
    // sequence has nothing to wait for.
    Routine OnStart() override {
        journal.push_back("OnStart");
        co_return;
    }
    void OnPlay() override { journal.push_back("OnPlay"); }
    // The frame is recorded before the hook and the answer. A poll that closes the battle from its
    // own hook therefore still counts as one poll.
    bool WaitBattleStart() override {
        startPolls.push_back(Time::frameCount());
        if (onStartTest) onStartTest();
        return canStart;
    }
    // The flag is read after the hook. With canEnd set, a hook that closes the battle still makes
    // this return true, and the caller has to notice that the battle is gone.
    bool WaitBattleEnd() override {
        if (onEndTest) onEndTest();
        return canEnd;
    }
    void OnFinish() override { journal.push_back("OnFinish"); }
    void OnClose() override { journal.push_back("OnClose"); }
    // Both arguments are ignored: the same list, or null while the test has set none, is returned
    // for any group index and side.
    RoleList GetBattleGroupList(int, bool) override { return group; }
};

// A unit state that runs an action on every step.
class ActionState : public FSMState<RoleControl> {
public:
    // The state always reports IdleState, whatever the action does. The test that reads a unit's
    // state from the game relies on that id.
    ActionState(Handle<RoleControl> target, std::function<void()> action)
        : FSMState(FSMStateID::IdleState, std::move(target)), action_(std::move(action)) {}
    void Enter(Handle<RoleControl>) override {}
    // Actions capture locals of the test by reference, so units must only be stepped while that
    // test body is still running.
    void Excutor(Handle<RoleControl>) override { action_(); }
    void Exit(Handle<RoleControl>) override {}

private:
    std::function<void()> action_;
};

// With no argument this gives an empty list, not a null one. The difference matters to the
// manager's list caches, which keep the first non-null answer even if it holds no units.
RoleList List(std::vector<RoleHandle> units = {}) {
    return std::make_shared<std::vector<RoleHandle>>(std::move(units));
}

// Base fixture for the tests without a game. It gives each test a fresh battle object with its
// scene controller and a fresh mode, but installs neither the mode nor a driver, so a test picks
// the moment for both.
class ManagerTest : public testing::BattleManagerTest {
protected:
    void SetUp() override {
        BattleManagerTest::SetUp();
        MakeBattleObject("BattleScene");
        mode = std::make_shared<TestMode>();
    }

    // Tests call this at a chosen point, because the driver takes the current manager's data as it
    // is made. With a game loaded it also starts the mode of the current battle type, so a test
    // that wants a certain type has to set it first.
    Handle<BattleSystemControl> AddDriver() { return battleObject->AddComponent<BattleSystemControl>(); }

    // A unit whose every step runs `action`.
    static RoleHandle Unit(std::string name, std::function<void()> action) {
        // No other states are registered on the machine; the one ActionState is forced in
        // directly. Each step of the unit by the driver's walk thus comes down to one call of the
        // action.
        RoleHandle unit = SceneObject::Create(std::move(name))->AddComponent<RoleControl>();
        unit->HeroInfo = std::make_shared<PersonProperty>();
        unit->stateMachine = std::make_shared<FSMStateManager<RoleControl>>(unit);
        unit->stateMachine->SetForcedState(std::make_shared<ActionState>(unit, std::move(action)));
        return unit;
    }

    std::shared_ptr<TestMode> mode;
};

TEST_F(ManagerTest, ABattleWithoutTheGameGoesFromReadyThroughPlayingToEndAndCloses) {
    // The skip counter belongs to the class and not to this battle, so the test compares against a
    // starting value instead of assuming zero.
    int skippedBefore = BattleNotify::SkippedCount();
    Manager().StartModeScene(mode, "OPEN_FB_BATTLE_UI");
    EXPECT_EQ(mode->journal, (Strings{"OnInit", "OnStart"}));
    EXPECT_EQ(Manager().battleSceneCtrl, control);
    EXPECT_EQ(Manager().LoadBattleScene(), mode);
    EXPECT_EQ(SceneState(), FSMStateID::ReadyState);
    EXPECT_EQ(control->curFsmStateId, FSMStateID::ReadyState);
    EXPECT_EQ(BattleNotify::SkippedCount(), skippedBefore + 1) << "the open-UI notification has no facade";
    // No game manager: no music is asked for, so the audio cache is not even made.
    EXPECT_FALSE(SceneObject::FindObjectOfType<BattleAudioCache>(true));

    AddDriver();
    // The driver works on every other frame, starting with its first. Three frames therefore hold
    // two working ones, the first and the third, which gives the two polls expected below.
    Frames(3); // the scene does not let the battle start yet
    EXPECT_EQ(SceneState(), FSMStateID::ReadyState);
    EXPECT_EQ(mode->startPolls.size(), 2u);

    // With no facade the opening callback runs at once: the scene plays, then the state moves on.
    mode->canStart = true;
    // Two frames in a row always contain one working frame. Here they are the fourth and fifth, so
    // the third and last poll happens in the fifth and gets the answer true.
    Frames(2);
    EXPECT_EQ(mode->journal, (Strings{"OnInit", "OnStart", "OnPlay"}));
    EXPECT_EQ(SceneState(), FSMStateID::PlayingState);
    EXPECT_EQ(control->curFsmStateId, FSMStateID::PlayingState);
    EXPECT_EQ(control->GetFSMMachine()->GetPreState()->ID(), FSMStateID::ReadyState);
    // The second skipped notification is the request for the opening animation; the first was the
    // open-UI one.
    EXPECT_EQ(BattleNotify::SkippedCount(), skippedBefore + 2);

    Frames(4);
    EXPECT_EQ(SceneState(), FSMStateID::PlayingState);
    mode->canEnd = true;
    Frames(2);
    EXPECT_EQ(SceneState(), FSMStateID::EndState);
    EXPECT_EQ(control->curFsmStateId, FSMStateID::EndState);
    Frames(6); // the battle stays in End until the game closes it
    EXPECT_EQ(mode->journal, (Strings{"OnInit", "OnStart", "OnPlay", "OnFinish"}));
    EXPECT_EQ(mode->startPolls.size(), 3u) << "the opening check is not asked again once it passed";

    // Holding the old data keeps it alive past the close. Without this reference the new manager's
    // data could be allocated at the same address, and the inequality check below would prove
    // nothing.
    std::shared_ptr<BattleSystemData> oldData = Manager().battleSystemData;
    Manager().OnClose();
    EXPECT_EQ(mode->journal.back(), "OnClose");
    EXPECT_EQ(SceneState(), FSMStateID::Null);
    // The close empties the current state without recording End as the previous one. What remains
    // is the previous state of the last real transition, Playing to End.
    EXPECT_EQ(control->GetFSMMachine()->GetPreState()->ID(), FSMStateID::PlayingState);
    // Current() only looks, whereas Manager() makes a new manager when there is none. This check
    // has to come before the next Manager() call.
    EXPECT_EQ(BattleSystemManager::Current(), nullptr);
    EXPECT_NE(Manager().battleSystemData, oldData);
    EXPECT_EQ(Manager().battleSystemData->battleType, BattleType::None);
}

// canStart stays false, so the Ready state polls the mode in each working frame and the recorded
// frame numbers show exactly when the driver worked. With a first poll in frame 10, for example,
// the list must read 10, 12, 14.
TEST_F(ManagerTest, TheDriverWorksOnItsFirstThirdAndFifthFramesOnly) {
    Manager().StartModeScene(mode, "OPEN_FB_BATTLE_UI");
    AddDriver();
    Frames(1);
    ASSERT_EQ(mode->startPolls.size(), 1u) << "the first frame already works";
    int first = mode->startPolls[0];
    Frames(4);
    EXPECT_EQ(mode->startPolls, (std::vector<int>{first, first + 2, first + 4}));
}

// Two walks over lists that change or contain dead entries. The driver goes through each list from
// its end, so an index taken before a step can lie past the end after it, and a step can also
// remove the whole battle.
TEST_F(ManagerTest, TheUnitWalkStaysInsideAShrinkingListSkipsTheGoneAndStopsAtAClose) {
    Strings stepped;
    RoleList players = List();
    RoleHandle u0 = Unit("u0", [&] { stepped.push_back("u0"); });
    RoleHandle u1 = Unit("u1", [&] {
        stepped.push_back("u1");
        BattleSystemManager::Instance().OnClose();
    });
    RoleHandle u2 = Unit("u2", [&] { stepped.push_back("u2"); });
    RoleHandle u3 = Unit("u3", [&] {
        // This runs while the driver is at index 3 of the same list. The resize leaves indices 0
        // and 1, so a walk that simply went on to index 2 would read past the end; it has to
        // continue at u1.
        stepped.push_back("u3");
        players->resize(2); // u3 and u2 die in this step
    });
    players->assign({u0, u1, u2, u3});
    RoleHandle gone = Unit("gone", [&] { stepped.push_back("gone"); });
    RoleHandle enemy = Unit("enemy", [&] { stepped.push_back("enemy"); });
    // The handle stays in the enemy list but its object is destroyed. This is a different case
    // from the empty RoleHandle next to it, and the walk must pass over both.
    DestroyImmediate(gone->sceneObjectHandle().Raw());
    RoleHandle tower = Unit("tower", [&] { stepped.push_back("tower"); });
    mode->SetplayerRoles(List());
    mode->SetenemyRoles(List({enemy, RoleHandle(), gone}));
    mode->SetTDRoleCtrls(List({tower}));
    // The scene is set directly, without StartModeScene, so the scene machine has no state to run
    // and only the unit walk produces output.
    Manager().battleScene = mode;
    Handle<BattleSystemControl> driver = AddDriver();

    // First the walk without the close: every list from its end, the gone and null entries skipped.
    mode->playerRoles()->assign({u0, u2});
    Frames(1);
    // Players run backwards as u2 then u0. In the enemy list the destroyed entry and the empty one
    // are passed over before enemy is reached, and the tower list comes last.
    EXPECT_EQ(stepped, (Strings{"u2", "u0", "enemy", "tower"}));
    EXPECT_EQ(driver->playerRoleCtrls, mode->playerRoles());

    // The driver keeps the list objects it took; now the player list is the one that shrinks and closes.
    stepped.clear();
    // The driver's own field is set, because changing the scene's list now would not reach a
    // driver that keeps the object it took.
    driver->playerRoleCtrls = players;
    // The first of these two frames is an idle one; the walk happens in the second. It steps u3,
    // drops to u1, and ends there because u1 closes the battle: u0, enemy and tower are not
    // stepped.
    Frames(2);
    EXPECT_EQ(stepped, (Strings{"u3", "u1"}));
    EXPECT_EQ(BattleSystemManager::Current(), nullptr);
}

TEST_F(ManagerTest, ABattleClosedInsideTheEndTestFinishesNothingAndClosesOnce) {
    Manager().StartModeScene(mode, "OPEN_FB_BATTLE_UI");
    mode->canStart = true;
    Strings stepped;
    RoleHandle unit = Unit("unit", [&] { stepped.push_back("unit"); });
    // The unit is there to show whether the walk still runs in the frame of the close.
    mode->SetplayerRoles(List({unit}));
    AddDriver();
    Frames(1);
    ASSERT_EQ(SceneState(), FSMStateID::PlayingState);
    // Drops any steps made in the opening frame, so that only steps from the closing frame on are
    // counted.
    stepped.clear();

    // The end test both closes the battle and answers true. The Playing state must not act on that
    // answer, or OnFinish would show up in the journal and the machine would move to End instead
    // of staying at Null.
    mode->canEnd = true;
    mode->onEndTest = [] { BattleSystemManager::Instance().OnClose(); };
    Frames(2);
    EXPECT_EQ(mode->journal, (Strings{"OnInit", "OnStart", "OnPlay", "OnClose"}));
    EXPECT_EQ(SceneState(), FSMStateID::Null);
    EXPECT_TRUE(stepped.empty()) << "no unit steps after the close in the same frame";
    // Instance() would make a new manager just to close it if the hook ran again. With the hook
    // gone and canEnd still true, a further end test would show up as an OnFinish entry.
    mode->onEndTest = nullptr;
    Frames(4);
    EXPECT_EQ(mode->journal.size(), 4u);
}

TEST_F(ManagerTest, ABattleClosedDuringItsInitOrItsOpeningCheckGoesNoFurther) {
    // The close happens in the middle of StartModeScene. After OnInit returns, the start has to
    // see that its manager is gone and skip OnStart, the notification and the change to Ready.
    mode->onInit = [] { BattleSystemManager::Instance().OnClose(); };
    int skippedBefore = BattleNotify::SkippedCount();
    testing::LogCapture log(Log::Level::Error);
    Manager().StartModeScene(mode, "OPEN_FB_BATTLE_UI");
    // The streamed message is evaluated only when the check fails, so indexing the first captured
    // line is never done on an empty list.
    EXPECT_TRUE(log.Captured().empty()) << log.Captured()[0];
    EXPECT_EQ(mode->journal, (Strings{"OnInit", "OnClose"}));
    EXPECT_EQ(BattleNotify::SkippedCount(), skippedBefore) << "no open-UI notification";
    EXPECT_EQ(SceneState(), FSMStateID::Null);
    EXPECT_EQ(BattleSystemManager::Current(), nullptr);

    // Closed inside the opening check: the opening animation is not asked for.
    auto closing = std::make_shared<TestMode>();
    closing->canStart = true;
    // This mode closes one stage later, from its first poll, and then answers true. The Ready
    // state must drop that answer and not ask for the opening.
    closing->onStartTest = [] { BattleSystemManager::Instance().OnClose(); };
    Manager().StartModeScene(closing, "OPEN_FB_BATTLE_UI");
    ASSERT_EQ(SceneState(), FSMStateID::ReadyState);
    // The baseline is read again because starting the second mode has already skipped one open-UI
    // notification.
    skippedBefore = BattleNotify::SkippedCount();
    // The machine is stepped directly, without a driver, so there are no idle frames. Only the
    // first of the three steps may poll the mode, since the close leaves the machine without a
    // state.
    for (int step = 0; step < 3; ++step)
        control->GetFSMMachine()->FSMStateUpdate();
    EXPECT_TRUE(log.Captured().empty()) << log.Captured()[0];
    EXPECT_EQ(closing->journal, (Strings{"OnInit", "OnStart", "OnClose"}));
    EXPECT_EQ(BattleNotify::SkippedCount(), skippedBefore) << "no opening animation was asked for";
    EXPECT_EQ(closing->startPolls.size(), 1u);
}

TEST_F(ManagerTest, AModeStartInASceneWithoutAControllerLogsOneLineAndTouchesNothing) {
    // Only the controller component goes. The start must notice this before it calls the mode or
    // stores anything, which is why the journal, the controller handle and the scene are all
    // checked to be empty.
    DestroyImmediate(control.Raw());
    int skippedBefore = BattleNotify::SkippedCount();
    testing::LogCapture log(Log::Level::Error);
    Manager().StartModeScene(mode, "OPEN_FB_BATTLE_UI");
    ASSERT_EQ(log.Captured().size(), 1u);
    EXPECT_NE(log.Captured()[0].find("BattleSceneControl"), std::string::npos) << log.Captured()[0];
    EXPECT_TRUE(mode->journal.empty());
    EXPECT_FALSE(Manager().battleSceneCtrl);
    EXPECT_EQ(Manager().LoadBattleScene(), nullptr);
    EXPECT_EQ(BattleNotify::SkippedCount(), skippedBefore);
}

// The scene base's own tear-down, as the modes run it.
class TearingMode : public TestMode {
public:
    // TestMode's own OnClose only writes to the journal, so the other tests run without the base
    // tear-down. This override adds it, with the entry written first.
    void OnClose() override {
        journal.push_back("OnClose");
        BattleScene::OnClose();
    }
};

TEST_F(ManagerTest, AGameThatClosesTheBattleDuringAUnitsStepTearsTheSceneDownUnderTheDriver) {
    auto tearing = std::make_shared<TearingMode>();
    // These two fields are set by hand because the base tear-down runs here; the plain TestMode
    // battles leave them unset.
    tearing->battleSceneObj = battleObject;
    tearing->battleSystemData = Manager().battleSystemData;
    tearing->canStart = true;
    Manager().StartModeScene(tearing, "OPEN_FB_BATTLE_UI");
    Strings stepped;
    RoleHandle closer = Unit("closer", [&] {
        stepped.push_back("closer");
        BattleSystemManager::Instance().OnClose();
    });
    RoleHandle other = Unit("other", [&] { stepped.push_back("other"); });
    // The walk starts at the end, so closer steps first. Neither the remaining player nor the
    // enemy entry, which is the same unit, may step after it.
    tearing->SetplayerRoles(List({other, closer}));
    tearing->SetenemyRoles(List({other}));
    AddDriver();
    int errors = World::Get().ErrorCount();
    // One frame is enough for everything: with no facade the opening callback runs at once, the
    // machine reaches Playing, and the unit walk follows in the same frame.
    Frames(1);
    EXPECT_EQ(stepped, (Strings{"closer"}));
    EXPECT_EQ(tearing->journal, (Strings{"OnInit", "OnStart", "OnPlay", "OnClose"}));
    EXPECT_EQ(BattleSystemManager::Current(), nullptr);
    // Further frames would bring out errors from anything that still used the closed battle. The
    // error count is compared with the value from before, so earlier errors do not matter.
    Frames(6);
    EXPECT_EQ(World::Get().ErrorCount(), errors);
    EXPECT_EQ(tearing->journal.size(), 4u);
}

TEST_F(ManagerTest, PlayingMakesTheBattleCameraFollow) {
    Handle<CameraControl> camera = SceneObject::Create("Main Camera")->AddComponent<CameraControl>();
    Manager().CameraCtrl = camera;
    mode->canStart = true;
    Manager().StartModeScene(mode, "OPEN_FB_BATTLE_UI");
    // Starting the mode must leave the camera alone; it begins to follow only when the machine
    // enters Playing.
    EXPECT_FALSE(camera->IsStart);
    AddDriver();
    Frames(1);
    EXPECT_TRUE(camera->IsStart);
}

TEST_F(ManagerTest, EveryStarterNamesItsModesSceneAndTypesWithoutAModeStartNothing) {
    using Starter = void (BattleSystemManager::*)();
    using DriverStarter = void (BattleSystemControl::*)();
    struct Row {
        // The member pointers are not called here. Taking their addresses makes the compiler check
        // that both classes have the starter, with no arguments and no result.
        Starter starter;
        DriverStarter driverStarter;
        BattleType type;
        const char* sceneClass;
    };
    const Row rows[] = {
        {&BattleSystemManager::StartFBBattleScene, &BattleSystemControl::StartFBBattleScene, BattleType::PVE,
         "FBBattleScene"},
        {&BattleSystemManager::StartAreanBattleScene, &BattleSystemControl::StartAreanBattleScene, BattleType::Arena,
         "AreanBattleScene"},
        {&BattleSystemManager::StartTeamBattleScene, &BattleSystemControl::StartTeamBattleScene, BattleType::Team,
         "TeamCopyBattleScene"},
        {&BattleSystemManager::StartUnionPlundertBattleScene, &BattleSystemControl::StartUnionPlunderBattleScene,
         BattleType::UnionPlunder, "UnionPlunderBattleScene"},
        {&BattleSystemManager::StartCityPointBattleScene, &BattleSystemControl::StartCityPointBattleScene,
         BattleType::CityPoint, "CityPointBattleScene"},
        {&BattleSystemManager::StartCityBossBattleScene, &BattleSystemControl::StartCityBossBattleScene,
         BattleType::CityBoss, "CityBossBattleScene"},
        {&BattleSystemManager::StartPlunderBattleScene, &BattleSystemControl::StartPlunderBattleScene, BattleType::PVP,
         "PlunderBattleScene"},
        {&BattleSystemManager::StartInvadeBattleScene, &BattleSystemControl::StartInvadeBattleScene, BattleType::Invade,
         "InvadeBattleScene"},
        {&BattleSystemManager::StartHedgingBattleScene, &BattleSystemControl::StartHedgingBattleScene,
         BattleType::Hedging, "HedgingBattleScene"},
        {&BattleSystemManager::StartDeathHedgingBattleScene, &BattleSystemControl::StartDeathHedgingBattleScene,
         BattleType::DeathHedging, "DeathHedgingBattleScene"},
        {&BattleSystemManager::StartPlunderReportBattleScene, &BattleSystemControl::StartPlunderReportBattleScene,
         BattleType::PlunderReport, "PlunderReportBattleScene"},
        {&BattleSystemManager::StartHeroStoryBattleScene, &BattleSystemControl::StartHeroStoryBattleScene,
         BattleType::HeroStory, "HeroStoryBattleScene"},
        {&BattleSystemManager::StartTowerPassBattleScene, &BattleSystemControl::StartTowerPassBattleScene,
         BattleType::TowerPass, "TowerPassBattleScene"},
        {&BattleSystemManager::StartKingWayBattleScene, &BattleSystemControl::StartKingWayBattleScene,
         BattleType::KingWay, "KingWayBattleScene"},
        {&BattleSystemManager::StartAGCopyBattleScene, &BattleSystemControl::StartAGCopyBattleScene, BattleType::AGCopy,
         "AGCopyBattleScene"},
    };
    int skippedBefore = BattleNotify::SkippedCount();
    for (const Row& row : rows) {
        // This local hides the fixture's mode for the length of the loop body.
        const ModeRow* mode = FindMode(row.type);
        ASSERT_NE(mode, nullptr) << row.sceneClass;
        EXPECT_STREQ(mode->sceneClass, row.sceneClass);
        EXPECT_NE(mode->create, nullptr) << row.sceneClass; // every mode is built; each mode's tests start it
    }
    // Types without a mode start nothing and say nothing.
    for (BattleType type : {BattleType::None, BattleType::UnionBoss, BattleType::WorldBoss, BattleType(99)}) {
        // A new capture for each type keeps a line logged for one type from being blamed on the
        // next.
        testing::LogCapture log;
        Manager().StartCatalogMode(type);
        EXPECT_TRUE(log.Captured().empty()) << static_cast<int>(type);
    }
    EXPECT_EQ(control->GetBattleScene(), nullptr);
    EXPECT_EQ(SceneState(), FSMStateID::Null);
    EXPECT_FALSE(Manager().battleSceneCtrl);
    EXPECT_EQ(BattleNotify::SkippedCount(), skippedBefore) << "no notification was even tried";
}

TEST_F(ManagerTest, TheCatalogsStarterNamesAreTheReflectedOnesAndTheOpenUiNamesGroupAsTheGameExpects) {
    const TypeInfo& driver = TypeOf<Handle<BattleSystemControl>>();
    const TypeInfo& manager = TypeOf<std::shared_ptr<BattleSystemManager>>();
    // Each row carries two names because driver and manager do not always spell the starter alike.
    // The union plunder mode is the example: the manager's name has an extra t, as the two checks
    // after the loop pin down.
    for (const ModeRow& row : ModeCatalog()) {
        EXPECT_NE(driver.FindMethod(row.driverStarter, 0), nullptr) << row.driverStarter;
        EXPECT_NE(manager.FindMethod(row.managerStarter, 0), nullptr) << row.managerStarter;
    }
    EXPECT_NE(driver.FindMethod("StartUnionPlunderBattleScene", 0), nullptr);
    EXPECT_NE(manager.FindMethod("StartUnionPlundertBattleScene", 0), nullptr);
    for (BattleType type : {BattleType::PVE, BattleType::Hedging, BattleType::DeathHedging, BattleType::HeroStory,
                            BattleType::TowerPass, BattleType::KingWay, BattleType::AGCopy})
        EXPECT_STREQ(FindMode(type)->notification, "OPEN_FB_BATTLE_UI") << static_cast<int>(type);
    for (BattleType type : {BattleType::PVP, BattleType::PlunderReport, BattleType::UnionPlunder})
        EXPECT_STREQ(FindMode(type)->notification, "OPEN_PLUNDER_BATTLE_UI") << static_cast<int>(type);
    for (BattleType type : {BattleType::None, BattleType::UnionBoss, BattleType::WorldBoss})
        EXPECT_EQ(FindMode(type), nullptr);
    // Matches the number of rows in the starter table of the test above. Adding a mode means
    // changing both.
    EXPECT_EQ(ModeCatalog().size(), 15u);
}

// The type is changed on one and the same manager, so a rate cached on the first read would fail
// at the third row, where 0.7 becomes 0.6. A value outside the enum gets the same 0.7 as None.
TEST_F(ManagerTest, YRateFollowsTheBattleTypeOnEveryRead) {
    const std::pair<BattleType, float> rows[] = {
        {BattleType::None, 0.7f},         {BattleType::PVE, 0.7f},     {BattleType::Hedging, 0.6f},
        {BattleType::DeathHedging, 0.6f}, {BattleType::KingWay, 0.7f}, {BattleType(99), 0.7f},
    };
    for (auto [type, rate] : rows) {
        Manager().battleSystemData->battleType = type;
        // The comparison is exact, which holds only if YRate returns the very same float
        // constants.
        EXPECT_EQ(BattleSystemManager::YRate(), rate) << static_cast<int>(type);
    }
}

TEST_F(ManagerTest, UnitListsAreTakenOnceFromTheFirstNonNullAnswer) {
    EXPECT_EQ(Manager().playerRoleCtrls(), nullptr) << "no scene yet";
    Manager().battleScene = mode;
    // A null answer must not be cached. This read comes before the scene has a list, and the read
    // below still has to pick up the first one.
    EXPECT_EQ(Manager().enemyHeroRoles(), nullptr);
    RoleList first = List(), second = List();
    mode->SetenemyHeroRoles(first);
    EXPECT_EQ(Manager().enemyHeroRoles(), first);
    mode->SetenemyHeroRoles(second);
    EXPECT_EQ(Manager().enemyHeroRoles(), first) << "a list the scene replaces is not seen";

    // Each property reads its own role of the scene.
    RoleList lists[7];
    // All these lists are empty, but the checks compare the shared pointers and not the contents,
    // so a property that reads the wrong role still fails.
    for (RoleList& l : lists)
        l = List();
    mode->SetplayerRoles(lists[0]);
    mode->SetenemyRoles(lists[1]);
    mode->SetplayerHeroRoles(lists[2]);
    // Index 3 is left out on purpose of order: it would be the enemy heroes, whose list the
    // manager already cached above.
    mode->SetplayerSoldierRoles(lists[4]);
    mode->SetenemySoldierRoles(lists[5]);
    mode->SetTDRoleCtrls(lists[6]);
    EXPECT_EQ(Manager().playerRoleCtrls(), lists[0]);
    EXPECT_EQ(Manager().GetBattleActorAllList(true), lists[0]);
    EXPECT_EQ(Manager().GetBattleActorAllList(false), lists[1]);
    EXPECT_EQ(Manager().playerHeroRoles(), lists[2]);
    EXPECT_EQ(Manager().playerSoldierRoles(), lists[4]);
    EXPECT_EQ(Manager().enemySoldierRoles(), lists[5]);
    EXPECT_EQ(Manager().TDRoleCtrls(), lists[6]);

    // The scene is also found through the controller once it has one.
    Manager().OnClose();
    // The close dropped the old manager with its caches, so the new one knows no scene.
    // LoadBattleScene has to get it from the controller, and then stores it in battleScene.
    control->SetBattleScene(mode);
    Manager().battleSceneCtrl = control;
    EXPECT_EQ(Manager().LoadBattleScene(), mode);
    EXPECT_EQ(Manager().battleScene, mode);
}

TEST_F(ManagerTest, AGroupsHeroIsItsFirstLivingHeroEntry) {
    Manager().battleScene = mode;
    auto unit = [](ActorType kind) {
        RoleHandle role = SceneObject::Create("unit")->AddComponent<RoleControl>();
        role->HeroInfo = std::make_shared<PersonProperty>();
        role->HeroInfo->AcotrType = kind;
        return role;
    };
    RoleHandle destroyed = unit(ActorType::Hero), died = unit(ActorType::Hero), soldier = unit(ActorType::Soldier),
               hero = unit(ActorType::Hero), later = unit(ActorType::Hero);
    died->isDied = true;
    // A destroyed unit cannot be asked for its type or its isDied flag, so it has to be passed
    // over before either is read.
    DestroyImmediate(destroyed->sceneObjectHandle().Raw());
    EXPECT_FALSE(Manager().GetBattleHeroActor(0, true)) << "no group list";
    // The entries before hero fail for a different reason each: object destroyed, flagged as died,
    // not a hero, empty handle. The second living hero at the end shows that the first match is
    // returned.
    mode->group = List({destroyed, died, soldier, RoleHandle(), hero, later});
    EXPECT_EQ(Manager().GetBattleHeroActor(0, true), hero);
    mode->group = List({soldier});
    EXPECT_FALSE(Manager().GetBattleHeroActor(3, false));
}

TEST_F(ManagerTest, CachesOutliveTheManagerAndAreFoundOrMadeAgain) {
    Handle<CacheObjectManager> effects = Manager().CacheManager();
    Handle<ActorCacheManager> actors = Manager().ActorCacheMgr();
    Handle<BattleAudioCache> audio = Manager().BattleAudioCache();
    // Stops the test here if a cache is missing, because the lines below dereference all three
    // handles.
    ASSERT_TRUE(effects && actors && audio);
    EXPECT_EQ(effects->sceneObject().name, "CacheObjectManager");
    EXPECT_EQ(actors->sceneObject().name, "ActorCacheManager");
    EXPECT_EQ(audio->sceneObject().name, "BattleAudioCache");
    EXPECT_TRUE(actors->ActorMap) << "a new actor cache is initialised";

    Manager().OnClose();
    EXPECT_EQ(Manager().CacheManager(), effects);
    EXPECT_EQ(Manager().ActorCacheMgr(), actors);
    EXPECT_EQ(Manager().BattleAudioCache(), audio);

    // A destroyed cache is made again; one found in the scene is taken as it is, without its set-up.
    DestroyImmediate(&actors->sceneObject());
    // The object carries another name than the manager would give it, so the cache must be found
    // by its component type.
    Handle<ActorCacheManager> placed = SceneObject::Create("placed")->AddComponent<ActorCacheManager>();
    EXPECT_EQ(Manager().ActorCacheMgr(), placed);
    // An empty ActorMap shows that the manager's set-up, which filled it for the cache made above,
    // was not run on a found one.
    EXPECT_FALSE(placed->ActorMap);
    DestroyImmediate(&effects->sceneObject());
    Handle<CacheObjectManager> remade = Manager().CacheManager();
    ASSERT_TRUE(remade);
    // The old handle refers to a destroyed object, so a match would mean the manager had kept the
    // dead cache.
    EXPECT_NE(remade, effects);
}

TEST_F(ManagerTest, ClosingWithoutAControllerOrTwiceStillDropsTheManager) {
    BattleSystemManager* first = &Manager();
    // No mode was started, so this manager has no scene controller to close. The pointer is not
    // used again, since the close drops the manager.
    first->OnClose();
    EXPECT_EQ(BattleSystemManager::Current(), nullptr);
    Manager().OnClose();
    EXPECT_EQ(BattleSystemManager::Current(), nullptr);
    Handle<BattleSystemControl> driver = AddDriver(); // takes the data of a new manager
    EXPECT_EQ(driver->battleSystemData, Manager().battleSystemData);
    // Closing through the driver drops the manager as well, but the driver and the scene
    // controller are components of the battle object and keep their static instances.
    driver->OnClose();
    EXPECT_EQ(BattleSystemManager::Current(), nullptr);
    EXPECT_EQ(BattleSystemControl::inst, driver);
    EXPECT_EQ(BattleSceneControl::instance, control);
}

// ---- With the game loaded ----

class WithGameTest : public ManagerTest {
protected:
    // The base set-up comes first, then the game is loaded, because the calls after that go into
    // the game's classes. The music counter is read last as the baseline for MusicStops().
    void SetUp() override {
        ManagerTest::SetUp();
        testing::LoadGame(GARRISON_BATTLE_GAME_FIXTURE);
        CallGame("AppFacade", "Reset");
        stopsBefore = CallGame("GameManager", "MusicStops").AsInt();
    }
    // Reading also empties the notes, so each check sees only what was sent since the one before.
    // Several notes are joined with a bar, and one that asks for a callback starts with
    // "callback:".
    static std::string TakeNotes() { return CallGame("AppFacade", "TakeNotes").AsString(); }
    int64_t MusicStops() { return CallGame("GameManager", "MusicStops").AsInt() - stopsBefore; }

    int64_t stopsBefore = 0;
};

TEST_F(WithGameTest, TheBattlePlaysOnlyOnceTheGamesOpeningAnimationCallsBack) {
    ASSERT_TRUE(BattleNotify::HasFacade());
    ASSERT_TRUE(BattleNotify::HasGameManager());
    Manager().StartModeScene(mode, "OPEN_AREAN_BATTLE_UI");
    EXPECT_EQ(TakeNotes(), "OPEN_AREAN_BATTLE_UI");
    EXPECT_EQ(MusicStops(), 1) << "the game's own music stops when the battle starts";
    EXPECT_TRUE(SceneObject::FindObjectOfType<BattleAudioCache>(true)) << "the battle music is asked for";

    AddDriver();
    mode->canStart = true;
    Frames(1);
    EXPECT_EQ(TakeNotes(), "callback:OPEN_BATTLE_TWEEN");
    // These frames include several working ones. The Ready state has to remember that it already
    // asked, or each of them would add another opening request to the notes.
    Frames(6);
    EXPECT_EQ(SceneState(), FSMStateID::ReadyState) << "the battle waits for the animation";
    EXPECT_EQ(TakeNotes(), "") << "the opening is requested once";
    EXPECT_EQ(mode->journal, (Strings{"OnInit", "OnStart"}));

    CallGame("AppFacade", "EndOpening");
    EXPECT_EQ(SceneState(), FSMStateID::PlayingState);
    EXPECT_EQ(mode->journal, (Strings{"OnInit", "OnStart", "OnPlay"}));
    CallGame("AppFacade", "EndOpening"); // a second call must not start the battle clock again
    EXPECT_EQ(mode->journal, (Strings{"OnInit", "OnStart", "OnPlay"}));
    EXPECT_EQ(SceneState(), FSMStateID::PlayingState);
}

// What the driver tells the program around it: a start as each driver is made, and each change of "playing".
// With the game loaded, a driver of battle type None starts no mode of its own, so the test's mode is the battle.
struct Told {
    int starts = 0;
    std::vector<bool> playing;
    // The listeners are static and capture this object. It has to exist before the driver is made,
    // or the start is missed, and the destructor clears them so that no later driver calls into a
    // dead object.
    Told() {
        BattleSystemControl::listeners.starting = [this] { ++starts; };
        BattleSystemControl::listeners.playing = [this](bool now) { playing.push_back(now); };
    }
    ~Told() { BattleSystemControl::listeners = {}; }
};

TEST_F(WithGameTest, TheDriverTellsWhenABattleStartsAndExactlyWhileItsSceneMachineIsInPlaying) {
    Told told;
    mode->canStart = true;
    Manager().StartModeScene(mode, "OPEN_FB_BATTLE_UI");
    Handle<BattleSystemControl> driver = AddDriver();
    EXPECT_EQ(told.starts, 1) << "told as the driver is made, before its first step";
    Frames(3);
    EXPECT_EQ(told.playing, std::vector<bool>{}) << "Ready, waiting for the opening, is not play";
    // The callback moves the machine outside any frame. The driver learns of it by looking at the
    // state in the next frame.
    CallGame("AppFacade", "EndOpening");
    Frames(1);
    ASSERT_EQ(SceneState(), FSMStateID::PlayingState);
    EXPECT_EQ(told.playing, std::vector<bool>{true});
    Frames(5);
    EXPECT_EQ(told.playing, std::vector<bool>{true}) << "told on changes only";
    mode->canEnd = true;
    Frames(2);
    ASSERT_EQ(SceneState(), FSMStateID::EndState);
    EXPECT_EQ(told.playing, (std::vector<bool>{true, false}));

    // A battle closed while it plays, and one whose driver goes while it plays, stop playing too.
    for (bool closeIt : {true, false}) {
        SCOPED_TRACE(closeIt ? "closed" : "driver destroyed");
        // Cleared before the old battle is closed and removed, so a stray notice from that
        // tear-down would end up in the list and fail the exact comparison below.
        told.playing.clear();
        Manager().OnClose();
        // A battle scene of its own: the driver and the scene controller, whose Ready state opens once.
        DestroyImmediate(battleObject.Raw());
        MakeBattleObject("BattleScene");
        auto next = std::make_shared<TestMode>();
        next->canStart = true;
        Manager().StartModeScene(next, "OPEN_FB_BATTLE_UI");
        driver = AddDriver();
        // The first frame passes the opening check and asks for the animation. Only after that is
        // there a callback for EndOpening to run.
        Frames(1);
        CallGame("AppFacade", "EndOpening");
        Frames(1);
        ASSERT_EQ(SceneState(), FSMStateID::PlayingState);
        if (closeIt) {
            Manager().OnClose();
            // After a close the driver still exists and needs one more frame to see the change. A
            // destroyed driver gets no further frame, so in the other branch it must tell the end
            // while it is being destroyed.
            Frames(1);
        } else {
            DestroyImmediate(driver.Raw());
        }
        EXPECT_EQ(told.playing, (std::vector<bool>{true, false}));
    }
    // One start for the first driver and one for each of the two passes of the loop.
    EXPECT_EQ(told.starts, 3);
}

TEST_F(WithGameTest, TheGameReachesTheSceneMachineThroughTheController) {
    Manager().StartModeScene(mode, "OPEN_FB_BATTLE_UI");
    EXPECT_EQ(CallGame("MachinesGame", "SceneState").AsInt(), static_cast<int>(FSMStateID::ReadyState));
    EXPECT_TRUE(CallGame("MachinesGame", "SceneMachineIsOneObject").AsBool()) << "one native object, one wrapper";
    // The game makes this transition itself, without the opening callback, while the machine is
    // still in Ready.
    CallGame("MachinesGame", "SceneTransition", {Value(static_cast<int>(FSMStateTranstion::Playing))});
    EXPECT_EQ(SceneState(), FSMStateID::PlayingState);
    EXPECT_EQ(CallGame("MachinesGame", "SceneState").AsInt(), static_cast<int>(FSMStateID::PlayingState));
    // A unit's machine is the same family over the unit.
    RoleHandle unit = Unit("unit", [] {});
    // Expects the fixed id that ActionState passes to its base.
    EXPECT_EQ(CallGame("MachinesGame", "UnitState", {Value::OfObject(unit.Get())}).AsInt(),
              static_cast<int>(FSMStateID::IdleState));
}

TEST_F(WithGameTest, OnlyAHeroStoryBattleOfStoryTypeTwoSkipsTheOpening) {
    struct Case {
        int storyType; // -1: no story configuration; -2: no story proxy
        BattleType battle;
        bool skips;
    } cases[] = {
        {2, BattleType::HeroStory, true},   {2, BattleType::PVE, false},        {1, BattleType::HeroStory, false},
        {-1, BattleType::HeroStory, false}, {-2, BattleType::HeroStory, false}, // the game has no story proxy at all
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.storyType);
        CallGame("AppFacade", "SetStoryType", {Value(c.storyType)});
        auto run = std::make_shared<TestMode>();
        run->canStart = true;
        // Has to be set in every pass, because the close at the end drops the data and a new
        // manager starts with type None.
        Manager().battleSystemData->battleType = c.battle;
        Manager().StartModeScene(run, "OPEN_FB_BATTLE_UI");
        // Stepped by hand and without a driver: with the game loaded, a driver would start the
        // catalog's own mode for this battle type in place of the test's mode.
        Manager().battleSceneCtrl->GetFSMMachine()->FSMStateUpdate();
        EXPECT_EQ(SceneState(), c.skips ? FSMStateID::PlayingState : FSMStateID::ReadyState);
        EXPECT_EQ(TakeNotes(), c.skips ? "OPEN_FB_BATTLE_UI" : "OPEN_FB_BATTLE_UI|callback:OPEN_BATTLE_TWEEN");
        EXPECT_EQ(run->journal, (Strings{"OnInit", "OnStart"})) << "the shortcut does not call OnPlay either";
        // The manager is closed while its controller still exists. The battle object is then
        // replaced, so that the next case gets a machine whose Ready state has not opened yet.
        Manager().OnClose();
        DestroyImmediate(battleObject.Raw());
        MakeBattleObject("BattleScene");
    }
}

TEST_F(WithGameTest, TheDriverStartsNothingForTypesWithoutAModeAndLogsOneLineForModesNotBuilt) {
    for (BattleType type : {BattleType::None, BattleType::UnionBoss, BattleType::WorldBoss, BattleType(18)}) {
        SCOPED_TRACE(static_cast<int>(type));
        // Set before the driver is made, since the driver picks the mode to start from this type.
        Manager().battleSystemData->battleType = type;
        testing::LogCapture log(Log::Level::Error);
        Handle<BattleSystemControl> driver = AddDriver();
        Frames(3);
        EXPECT_TRUE(log.Captured().empty());
        EXPECT_EQ(TakeNotes(), "") << "no open-UI notification";
        EXPECT_EQ(MusicStops(), 0) << "the game's music plays on";
        EXPECT_FALSE(SceneObject::FindObjectOfType<BattleAudioCache>(true)) << "no battle music is asked for";
        EXPECT_EQ(control->GetBattleScene(), nullptr);
        EXPECT_EQ(SceneState(), FSMStateID::Null);
        EXPECT_EQ(driver->playerRoleCtrls, nullptr) << "no scene, so no list to walk";
        // Leaves the battle object without a driver, so the next pass again tests exactly one.
        DestroyImmediate(driver.Raw());
    }
    for (const ModeRow& row : ModeCatalog()) {
        if (row.create != nullptr) continue;
        SCOPED_TRACE(row.sceneClass);
        Manager().battleSystemData->battleType = row.type;
        testing::LogCapture log(Log::Level::Error);
        Handle<BattleSystemControl> driver = AddDriver();
        Frames(1);
        ASSERT_EQ(log.Captured().size(), 1u);
        EXPECT_NE(log.Captured()[0].find(row.sceneClass), std::string::npos) << log.Captured()[0];
        EXPECT_EQ(TakeNotes(), "");
        EXPECT_EQ(MusicStops(), 0);
        EXPECT_EQ(SceneState(), FSMStateID::Null);
        DestroyImmediate(driver.Raw());
    }
}

TEST_F(WithGameTest, EachNotificationFormPicksItsOverload) {
    BattleNotify::Send("UPDATE_TOP_UI");
    BattleNotify::Send("ADD_LITTLE_MAP_ACTOR", ToValue(Manager().battleSystemData));
    int ran = 0;
    BattleNotify::Send("ADD_HERO_ENERGY_SKILL", ToValue(Manager().battleSystemData), [&] { ++ran; });
    // In the longer form the last two fields tell whether the body and the callback arrived: the
    // second call passes a body only, the third passes both.
    EXPECT_EQ(TakeNotes(), "UPDATE_TOP_UI|body:ADD_LITTLE_MAP_ACTOR:set:null|body:ADD_HERO_ENERGY_SKILL:set:set");
    EXPECT_EQ(ran, 0) << "with a facade the game decides when a callback runs";
}

TEST_F(WithGameTest, TheGameReadsAndWritesTheUnitCountsThroughTheirProperties) {
    // A reference into the shared data object, so what the game writes through its properties can
    // be read here without fetching the data again.
    TotalActorCount& counts = Manager().battleSystemData->TotalActorCount;
    counts.CurPlayerCount = 4;
    counts.PlayerCount = 9;
    counts.CurEnemyCount = 1.5f;
    counts.EnemyCount = 3;
    // Bump returns the current enemy count, adds one to the current players (4 to 5) and doubles
    // the enemy total (3 to 6). The 1.5 has an exact binary form, so it survives the change from
    // float to double and can be compared exactly.
    EXPECT_EQ(CallGame("CountsGame", "Bump", {ToValue(Manager().battleSystemData)}).AsDouble(), 1.5);
    EXPECT_EQ(counts.CurPlayerCount, 5);
    EXPECT_EQ(counts.PlayerCount, 9);
    EXPECT_EQ(counts.EnemyCount, 6);
    for (const char* member : {"CurPlayerCount", "PlayerCount", "CurEnemyCount", "EnemyCount"})
        EXPECT_TRUE(CallGame("CountsGame", "IsProperty", {Value::Text(member)}).AsBool()) << member;
}

TEST_F(ManagerTest, WithoutAGameEveryFormIsSkippedAndItsCallbackRunsAtOnce) {
    ASSERT_FALSE(BattleNotify::HasFacade());
    int skipped = BattleNotify::SkippedCount(), ran = 0;
    BattleNotify::Send("UPDATE_TOP_UI");
    // An empty callback is counted as skipped like the others but must not be called. That is why
    // four sends give only two runs.
    BattleNotify::Send("ADD_LITTLE_MAP_ACTOR", Value(), nullptr);
    BattleNotify::Send("ADD_HERO_ENERGY_SKILL", Value(), [&] { ++ran; });
    BattleNotify::SendWithCallback("OPEN_BATTLE_TWEEN", [&] { ++ran; });
    EXPECT_EQ(BattleNotify::SkippedCount(), skipped + 4);
    EXPECT_EQ(ran, 2);
    BattleNotify::CallAudioManager("StopPlayBackgroundMusic"); // no game manager: nothing, and no error
}

} // namespace
} // namespace garrison
