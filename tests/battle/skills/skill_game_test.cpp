// The skills' calls into the game assembly, against a small game of our own compiled by mcs.

#include "../core/game_calls.h"
#include "battle/core/battle_notify.h"
#include "battle/core/battle_scene.h"
#include "battle/skills/hero_skill_manager.h"
#include "battle/skills/skill_area.h"
#include "battle/skills/skill_control.h"
#include "battle/skills/skill_feature.h"
#include "battle/skills/skill_harm.h"
#include "common/object_pool.h"
#include "counting_areas.h"
#include "scripthost/script_host_manager.h"
#include "skill_fixture.h"

#include <gtest/gtest.h>

#include <array>

namespace garrison {
namespace {

// Job skills made by this fixture carry this area type, so their releases show up in
// CountingArea::releases.
constexpr int kReadyArea = 903;
using testing::CountingArea;

// Gives each test a freshly loaded and reset game, the four skill buttons "0" to "3" under the
// country-skill bar, and new schedulers for both sides. Tests steer the game and read it back
// through static calls on its facade.
class SkillGameTest : public testing::SkillTest {
protected:
    void SetUp() override {
        SkillTest::SetUp();
        // Has to come before Reset, which is itself a call into the loaded game.
        testing::LoadGame(GARRISON_SKILL_GAME_FIXTURE);
        Game("Reset");
        // The counter is static and would otherwise keep the releases of an earlier test.
        CountingArea::releases = 0;
        testing::RegisterArea<CountingArea>(kReadyArea);
        Handle<SceneObject> bar = CountrySkillBar();
        for (const char* name : {"0", "1", "2", "3"}) {
            Handle<SceneObject> object = SceneObject::Create(name, &bar->transform(), true);
            Handle<HeroSkillManager> button = object->AddComponent<HeroSkillManager>();
            button->lvLimmit = SceneObject::Create("lock", &object->transform(), true);
            // Starts hidden, so a lock found active later was shown by the control under test.
            button->lvLimmit->SetActive(false);
        }
        NewSchedulers();
    }
    void TearDown() override {
        // The host is global. Left loaded, it would make tests that expect no game, such as those
        // counting skipped banners, depend on the run order within a process.
        ScriptHostManager::Reset();
        SkillTest::TearDown();
    }
    // A static call on the game's facade.
    static Value Game(const std::string& method, std::vector<Value> args = {}) {
        return testing::CallGame("AppFacade", method, std::move(args));
    }
    // The banners the game was sent, as text: notification name, then the head's name/id, "<" and
    // the counter's name/id if there is one, and last "action" or "null" for whether a release
    // action came along.
    static std::string TakeNotes() { return Game("TakeNotes").AsString(); }

    static std::shared_ptr<testing::CountingBehavior> Carry(int id, const char* name, bool isPlayer, int type = 0) {
        SkillRecord skill = Skill(id);
        skill->Name = name;
        skill->Type = type;
        return std::make_shared<testing::CountingBehavior>(skill, isPlayer);
    }
    // Hides the fixture's four-argument Job, so the base version must be named with its class
    // here.
    static SkillRecord Job(int id, int open, float aloneCD) { return SkillTest::Job(id, open, aloneCD, kReadyArea); }
};

TEST_F(SkillGameTest, APlayerCarrySkillShowsItsCounterAndGoesOffWhenTheGameSaysSo) {
    // Without a facade the skill would go off at once and the checks below would fail for the
    // wrong reason.
    ASSERT_TRUE(BattleNotify::HasFacade());
    auto head = Carry(1001, "Thunder", true);
    auto counter = Carry(2001, "Shield", false, 8);
    head->SetchildSkillBehavior(counter);
    SkillFeature feature(head, true);
    feature.Execute();
    EXPECT_EQ(TakeNotes(), "BattleCarry_PLAYER_CARRY:Thunder/1001<Shield/2001:action");
    EXPECT_EQ(head->executed, 0);
    // Runs the action that came with the banner. Until then a player's skill is held back, which
    // is why executed was still 0 above.
    Game("Release");
    EXPECT_EQ(head->executed, 1);
    EXPECT_EQ(counter->executed, 0);
}

TEST_F(SkillGameTest, AnEnemyCarrySkillGoesOffAtOnceWithABannerWithoutAction) {
    auto head = Carry(3001, "Fire", false);
    SkillFeature feature(head, false);
    feature.Execute();
    EXPECT_EQ(TakeNotes(), "BattleCarry_ENEMY_CARRY:Fire/3001:null");
    EXPECT_EQ(head->executed, 1);
    // head->over is still false: a feature built for the enemy side does not wait for its
    // behaviour.
    EXPECT_TRUE(feature.IsOver());
}

TEST_F(SkillGameTest, TheBannerCheckShowsAMissingBannerAgainOnceWithoutASecondRelease) {
    for (bool shown : {true, false}) {
        Game("Reset");
        Game("SetBannerShown", {Value::Boolean(shown)});
        auto head = Carry(1001, "Thunder", true);
        SkillFeature feature(head, true);
        // Two beats call the callback twice, yet a missing banner is announced and its mediator
        // destroyed just once, so the check is made once per feature.
        for (int beat = 0; beat < 2; ++beat) {
            UnstartedRoutine camera = head->EffectPlayCallback()(Vector3{1, 1, 0});
            Routines::Start(std::move(*camera));
        }
        EXPECT_EQ(TakeNotes(), shown ? "" : "BattleCarry_PLAYER_CARRY:Thunder/1001:action");
        EXPECT_EQ(Game("MediatorDestroys").AsInt(), shown ? 0 : 1);
        // The repeated banner carries an action too. Running it must leave executed at 0, because
        // Execute was not called here and the repeat is only for show.
        if (!shown) Game("Release");
        EXPECT_EQ(head->executed, 0);
    }
}

TEST_F(SkillGameTest, ThePlayersLevelOpensTheJobSkills) {
    // The level comes first, then the user's id. At level 10 the skills opening at 1 and 10 are
    // available and the one opening at 11 is not, so the limit is inclusive.
    Game("SetUser", {ToValue(10), ToValue(77)});
    auto control = std::make_shared<SkillControl>();
    control->InitJobSkill(Side({Job(11, 1, 5), Job(12, 10, 5), Job(13, 11, 5)}), nullptr);
    // Only opened skills reach the scheduler. The third button gets no skill data and shows its
    // lock instead.
    EXPECT_EQ(Player().otherListSkill->size(), 2u);
    EXPECT_TRUE(control->skillList[1]->skillData);
    EXPECT_FALSE(control->skillList[2]->skillData);
    EXPECT_TRUE(control->skillList[2]->lvLimmit->activeSelf());
}

TEST_F(SkillGameTest, InAutomaticModeAReadyPlayerSkillIsReleased) {
    auto control = std::make_shared<SkillControl>();
    control->InitJobSkill(Side({Job(11, 1, 1)}), nullptr);
    Player().Start();
    // 1.1 s rounds up to 50 frames, past the 45 of the one-second cooldown, so the skill is ready
    // but held. After the switch to automatic, five more frames are enough to release it.
    Seconds(1.1f);
    EXPECT_EQ(CountingArea::releases, 0); // manual mode: the button releases it
    Game("SetAuto", {Value::Boolean(true)});
    Seconds(0.1f);
    EXPECT_EQ(CountingArea::releases, 1);
}

TEST_F(SkillGameTest, AHandDragAreaAsksTheGameForItsModeOnEitherSideUnlessGivenACentre) {
    // Reads the game's own count of mode lookups straight from a static field. The probe does not
    // raise the count, as the unchanged value after the second ReleasePos confirms.
    auto modeReads = [] {
        auto steps = std::array{InvokeStack{.Name = "loads", .invokeType = InvokeType::Field}};
        return ScriptHostManager::Invoke(std::string_view("BattleSystemProxy"), steps).AsInt();
    };
    SkillRecord skill = Skill(31);
    skill->SelectAreaType = 3;
    skill->TargetType = 6; // no candidates: the choice fails after the question
    int reads = 0;
    for (bool isAuto : {false, true}) {
        Game("SetAuto", {Value::Boolean(isAuto)});
        for (bool isPlayer : {true, false}) {
            std::shared_ptr<ISkillArea> area = SKillAreaFactory::ConditionCreate(skill, {}, isPlayer);
            // Both start empty, so the area has to find a centre itself. It asks for the mode
            // first and only then fails for lack of candidates, which adds one read for each of
            // the four combinations.
            Vector3Box pos, euler;
            EXPECT_FALSE(area->ReleasePos(pos, euler));
            EXPECT_EQ(modeReads(), ++reads) << "auto " << isAuto << ", player side " << isPlayer;
            // With a centre supplied there is nothing to choose: the release succeeds and the mode
            // is not read.
            Vector3Box given = std::make_shared<Vector3Ref>(Vector3{1, 2, 0});
            EXPECT_TRUE(area->ReleasePos(given, euler));
            EXPECT_EQ(modeReads(), reads);
        }
    }
}

TEST_F(SkillGameTest, TheStoryCopyOpensThePlotForItsFirstReadySkillOnly) {
    Game("SetAuto", {Value::Boolean(true)});
    auto story = std::make_shared<FBSkillControl>();
    // The cooldowns are staggered so that only the first skill is ready after 1.1 s. The further
    // 0.5 s makes 73 frames in all, about 1.62 s, which takes the second past its 1.5 s.
    story->InitJobSkill(Side({Job(21, 1, 1), Job(22, 1, 1.5f)}), nullptr);
    Player().Start();
    Seconds(1.1f);
    EXPECT_EQ(Game("Plots").AsInt(), 1);
    EXPECT_TRUE(Game("PlotGotTheControl").AsBool());
    EXPECT_EQ(CountingArea::releases, 0); // the first ready skill opened the plot instead
    Seconds(0.5f);
    EXPECT_EQ(CountingArea::releases, 2); // that one on the next tick, the second when ready
    EXPECT_EQ(Game("Plots").AsInt(), 1);
}

TEST_F(SkillGameTest, ATeamBattlePutsTheLocalMembersSkillOnButton3UnderTheUsersId) {
    Game("SetUser", {ToValue(1), ToValue(4242)});
    BattleSystemManager::Instance().battleSystemData->TeamData = std::make_shared<TeamData>();
    BattleSystemManager::Instance().battleSystemData->TeamData->Group = 2;
    auto control = std::make_shared<TeamSkillControl>();
    control->InitJobSkill(Side({Job(11, 1, 5), Job(12, 1, 5), Job(13, 1, 5)}), nullptr);
    // Asserted because the next lines dereference it. The data's ID is the user's 4242, while the
    // skill itself keeps its own Id, 13, the third job in the list.
    ASSERT_TRUE(control->skillList[3]->skillData);
    EXPECT_EQ(control->skillList[3]->skillData->skillData->ID, 4242);
    EXPECT_EQ(control->skillList[3]->skillData->skillData->skillProperty->Id, 13);
}

// A scene that records the summoned soldiers it is asked to spawn.
class SummonRecorder : public BattleScene {
public:
    std::vector<std::shared_ptr<ActorProperty>> spawned;
    // Keeps the record and hands the same one back without creating a unit; index, parent and
    // position are ignored.
    std::shared_ptr<ActorProperty> InitHelpSolider(std::shared_ptr<ActorProperty> actorProp, int, Handle<Transform>,
                                                   Vector3) override {
        spawned.push_back(actorProp);
        return actorProp;
    }
};

TEST_F(SkillGameTest, SummonedSoldiersComeAsTheGameDescribesThemAndNotAtAllWithoutARecord) {
    auto scene = std::make_shared<SummonRecorder>();
    // Summons go to the manager's scene, so the recorder must be in place before ComputeHarm runs.
    BattleSystemManager::Instance().battleScene = scene;
    Handle<SceneObject> prefab = SceneObject::Create("zhaohuan_Player");
    prefab->SetActive(false);
    ObjectPool::Instance().AddPrefab("zhaohuan_Player", prefab, 40);
    // Counts what the pool has created for the summoning effect, separately from the soldiers
    // recorded by the scene.
    auto effects = [] { return ObjectPool::Instance().dicPoolData["zhaohuan_Player"].createTotal; };
    RoleHandle target = Unit("Target", {0, 0, 0}, false);

    SkillRecord skill = Skill(9);
    // For a summon, HarmType is the soldier's id and HarmValue the number of soldiers, here two.
    skill->HarmType = 100123;
    skill->HarmValue = 2;
    skill->HpBufValue = 0.5f; // half of the game's 400
    // The caster is left empty, and the result is 0 because a summon deals no damage.
    EXPECT_EQ(SkillHarmFactory::Instance().Factory(skill, true)->ComputeHarm({}, target), 0);
    ASSERT_EQ(scene->spawned.size(), 2u);
    for (const auto& record : scene->spawned) {
        EXPECT_EQ(record->SoliderProperty->ID, 100123);
        EXPECT_EQ(record->SoliderProperty->Hp, 200);
    }
    // One effect per soldier. The second call adds two more, making 4, although no further soldier
    // is spawned.
    EXPECT_EQ(effects(), 2);

    skill->HarmType = 100666; // the game has no record for it: nobody comes, the summoning still shows
    SkillHarmFactory::Instance().Factory(skill, true)->ComputeHarm({}, target);
    EXPECT_EQ(scene->spawned.size(), 2u);
    EXPECT_EQ(effects(), 4);
    // This fixture's TearDown does not clear the scene itself, so the test takes its recorder off
    // the manager.
    BattleSystemManager::Instance().battleScene = nullptr;
}

} // namespace
} // namespace garrison
