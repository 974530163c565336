// The hero-story battle: the start waits for the plot's callback, the clock of a story that skips the play step,
// the end rule that first moves every unit out of the ready state, the intro armies and the finish without data.

#include "battle/core/hero_story_battle_animation.h"
#include "battle/modes/hero_story_battle_scene.h"
#include "battle/skills/skill_manager.h"
#include "common/enum_coroutine.h"
#include "engine/time.h"
#include "log_capture.h"
#include "standard_mode_fixture.h"

namespace garrison::testing {
namespace {

// The scene is built directly, without the manager's starter, and is given the same data object
// the test holds. What the scene writes to the clock can therefore be read back through `data`.
class HeroStory : public StandardModeTest {
protected:
    void SetUp() override {
        StandardModeTest::SetUp();
        data->battleType = BattleType::HeroStory;
        scene = std::make_shared<HeroStoryBattleScene>(Manager());
        scene->battleSystemData = data;
    }
    std::shared_ptr<HeroStoryBattleScene> scene;
};

TEST_F(HeroStory, TheStartSendsThePlotWhoseCallbackMarksTheModeReady) {
    std::shared_ptr<RecordingHooks> hooks = InstallHooks();
    LogCapture log;
    EnumCoroutine::Instance().StartRoutine(scene->OnStart());
    // OnStart hands back a routine, so frames pass before the log and the flag are read.
    Frames(120);
    EXPECT_TRUE(log.Contains("OPEN_HEROSTORY_PLOT_UI"));
    EXPECT_TRUE(scene->isStart) << "with no game to show the plot, its callback runs at once";
    EXPECT_TRUE(hooks->calls.empty()) << "the start hook is the dungeon's";
}

TEST_F(HeroStory, AStoryThatSkipsThePlayStepStillGetsItsClockFromTheReadyAnswer) {
    // The clock must be past zero first; otherwise a StartTime of 0 could not be told from one
    // that was set.
    Frames(100);
    EXPECT_FALSE(scene->WaitBattleStart());
    EXPECT_EQ(data->BattleTime->StartTime, 0);
    // Set by hand in place of the plot's callback. The refused answer before it must leave
    // StartTime at 0.
    scene->isStart = true;
    EXPECT_TRUE(scene->WaitBattleStart());
    const float ready = static_cast<float>(Time::time());
    EXPECT_FLOAT_EQ(data->BattleTime->StartTime, ready);

    Frames(300); // the fight, without the play step
    // The finish has to cope with a null player map as well.
    scene->SetplayerRoleMap(nullptr);
    scene->OnFinish();
    // The difference is cut to whole seconds, as TotalTime is. Had StartTime stayed 0, the total
    // would be the whole running time, which the strict less-than rules out.
    const int fought = static_cast<int>(static_cast<float>(Time::time()) - ready);
    EXPECT_EQ(data->BattleTime->TotalTime, fought) << "not the application's running time";
    EXPECT_LT(data->BattleTime->TotalTime, static_cast<int>(Time::time()));

    // A clock that the play step has set is left alone until the play step sets it again.
    data->BattleTime->StartTime = 5;
    // A StartTime of 0 was filled in above, while 5 counts as already set and survives the same
    // call.
    EXPECT_TRUE(scene->WaitBattleStart());
    EXPECT_EQ(data->BattleTime->StartTime, 5);
    scene->OnPlay();
    EXPECT_FLOAT_EQ(data->BattleTime->StartTime, static_cast<float>(Time::time()));
}

TEST_F(HeroStory, TheEndRuleMovesEveryUnitOutOfTheReadyStateOnlyWhenTheBattleIsOver) {
    RoleHandle hero = Unit(ActorType::Hero, true), enemy = Unit(ActorType::Hero, false);
    RoleHandle tower = Unit(ActorType::TD, false);
    scene->SetplayerRoleMap(Groups({{0, List({hero})}}));
    scene->SetenemyRoleMap(Groups({{0, List({enemy})}}));
    scene->SetplayerRoles(List({hero}));
    scene->SetenemyRoles(List({enemy}));
    // The tower is in neither role map, so moving it on depends on the scene walking its tower
    // list too.
    scene->SetTDRoleCtrls(List({tower}));
    EXPECT_FALSE(scene->WaitBattleEnd());
    for (const RoleHandle& unit : {hero, enemy, tower})
        EXPECT_EQ(StateOf(unit), FSMStateID::ReadyState);

    // Only the player's groups go. The hero stays in the flat role list, and the enemy keeps its
    // group, yet all three units must change state.
    scene->SetplayerRoleMap(Groups({}));
    EXPECT_TRUE(scene->WaitBattleEnd());
    for (const RoleHandle& unit : {hero, enemy, tower})
        EXPECT_EQ(StateOf(unit), FSMStateID::WaitAnimationState);
}

TEST_F(HeroStory, TheIntroArmiesComeFromTheScenesStoryAnimationWhenItHasOne) {
    LogCapture log;
    scene->CreateAnimationNpcs();
    EXPECT_TRUE(log.Contains("no story animation"));

    Handle<HeroStoryBattleAnimation> animation = SceneObject::Create("Story")->AddComponent<HeroStoryBattleAnimation>();
    Handle<SceneObject> position = SceneObject::Create("my army");
    animation->m_myposlist = {position};
    animation->myRoleIdArr = {1};
    animation->animationArr = {"attack"};
    LogCapture built;
    // Nobody hands the animation to the scene; it has to find the component itself. The fresh
    // capture keeps the earlier message out of this check.
    scene->CreateAnimationNpcs();
    EXPECT_FALSE(built.Contains("no story animation"));
    EXPECT_TRUE(built.Contains("HeroStoryBattleAnimation: no unit template"))
        << "the animation ran and looked for its army's figures";
}

TEST_F(HeroStory, TheFinishIsTheBaseFinishWithNoDataForTheHook) {
    std::shared_ptr<RecordingHooks> hooks = InstallHooks();
    scene->SetHeroBattleDamage(3, 30);
    Manager().playerSkillManager = std::make_shared<SkillManager>(true);
    // Started so that there is a scheduler to stop; without it the last check would hold
    // trivially.
    Manager().playerSkillManager->Start();
    scene->OnFinish();
    ASSERT_EQ(hooks->calls, (std::vector<std::string>{"OnFinish"}));
    EXPECT_TRUE(hooks->finishData.IsNothing());
    EXPECT_FALSE(Manager().playerSkillManager->updateCoroutine) << "the base finish stops the schedulers";
}

} // namespace
} // namespace garrison::testing
