/*
 * Builds skill behaviours from small records, runs them on the fixture's simulated frames and
 * seconds, and checks when passes, hits and buffs happen. The behaviours ask a scripted area for
 * their release point and targets; that area logs each request in one global record, which the
 * tests read back. Hits and buffs are observed through buff lists on units that carry their own
 * buff manager. Time moves only when a test steps it, so checks made right after Execute see just
 * the work done inside that call.
 */
#include "battle/skills/skill_behavior.h"

#include "battle/core/battle_scene.h"
#include "battle/skills/skill_feature.h"
#include "common/object_pool.h"

#include "battle/skills/skill_area.h"
#include "battle/skills/skill_buff_manager.h"
#include "battle/skills/skill_harm.h"
#include "skill_fixture.h"

#include <gtest/gtest.h>

namespace garrison {
namespace {

// Released puts this value in SelectAreaType, and SetUp registers ScriptedArea under it, so the
// behaviour gets the scripted area through the normal factory.
constexpr int kTestArea = 901;

// A target area that answers as the test says and records when it was asked.
struct AreaScript {
    bool answer = true;
    // AreaRole hands out this same list, not a copy, so a test may fill it in place at any time
    // before the hit. It starts empty: passes are still counted when there is nobody to hit.
    RoleList targets = std::make_shared<std::vector<RoleHandle>>();
    std::vector<double> firstPasses; // ReleasePos without a position object
    std::vector<double> repeats;     // ReleasePos with one
    int hitSteps = 0;
};
// Global because the factory creates the areas itself and a test never holds one. All areas alive
// in a test therefore write to the same record.
AreaScript script;

class ScriptedArea : public ISkillArea {
public:
    bool ReleasePos(Vector3Box& posObj, Vector3Box& euler) override {
        (posObj ? script.repeats : script.firstPasses).push_back(Time::time());
        // Filled only after the time is logged, since a filled box is what marks a request as a
        // repeat. It is filled even when the answer is false, so the return value alone reports
        // that there is no release point.
        if (!posObj) posObj = std::make_shared<Vector3Ref>(Vector3{1, 2, 0});
        return script.answer;
    }
    RoleList AreaRole() override {
        ++script.hitSteps;
        return script.targets;
    }
    void Init(SkillRecord, RoleHandle, bool) override {}
};

class SkillBehaviorTest : public testing::SkillTest {
protected:
    void SetUp() override {
        SkillTest::SetUp();
        // Assigning a fresh record also replaces the target list, so units from an earlier test
        // cannot leak into this one.
        script = AreaScript{};
        SKillAreaFactory::Register(kTestArea,
                                   [] { return std::shared_ptr<ISkillArea>(std::make_shared<ScriptedArea>()); });
    }
    // One beat, one pass and one second of play. Tests change just the fields they are about, and
    // the record must be complete before Create where the behaviour's lists are checked.
    static SkillRecord Released(int id) {
        SkillRecord skill = Skill(id);
        skill->SelectAreaType = kTestArea;
        skill->BeatCount = 1;
        skill->HarmRepeat = 1;
        skill->EffectDuration = 1;
        return skill;
    }
    // A unit with a buff engine of its own, so that buffs and hits can be seen on it.
    RoleHandle BuffedUnit(const char* name, Vector3 at, bool isPlayer) {
        RoleHandle role = Unit(name, at, isPlayer);
        role->buffSkillMgr = role->sceneObject().AddComponent<SkillBuffManager>();
        // The manager needs this link back to its unit in addition to being attached to the unit's
        // scene object.
        role->buffSkillMgr->actorRole = role;
        return role;
    }
    // Adds up both lists, so a test can count records without knowing whether one was filed as a
    // buff or a debuff.
    static size_t BuffsOn(const RoleHandle& role) {
        return role->buffSkillMgr->BuffSkillList->size() + role->buffSkillMgr->debuffList->size();
    }
    static std::shared_ptr<GeneralSkillBehavior> General(const std::shared_ptr<ISkillBehavior>& behavior) {
        return std::dynamic_pointer_cast<GeneralSkillBehavior>(behavior);
    }
};

TEST_F(SkillBehaviorTest, TheFactoryDecoratesByEffectIdAndSide) {
    struct Row {
        int effect;
        bool isPlayer;
        std::string effects;
        bool fixedPoint;
        float eulerZ; // -1: none
    };
    // The rows cover three ways of naming: a side suffix, a special id without suffix, and an
    // unknown id that becomes its plain number. Where there is an angle, the enemy's is the
    // player's turned by 180, as in 36 and 216.
    for (const Row& row : {Row{140005, true, "140005_Player", false, -1}, Row{140076, false, "140076_Enemy", false, -1},
                           Row{140006, false, "140006", true, 180}, Row{140006, true, "140006", true, 0},
                           Row{140052, true, "140052_Player", true, 36}, Row{140052, false, "140052_Enemy", true, 216},
                           Row{12345, true, "12345", false, -1}}) {
        SkillRecord skill = Skill(1);
        skill->Effects = row.effect;
        auto behavior = General(SkillBehaviorMachine::Create(skill, row.isPlayer));
        ASSERT_TRUE(behavior) << row.effect;
        EXPECT_EQ(behavior->Effects(), row.effects);
        EXPECT_EQ(static_cast<bool>(behavior->effectFixPos), row.fixedPoint) << row.effect;
        // Zero is a real angle here (140006 for the player), so a missing angle needs the negative
        // marker and must be a null box, not a zero vector.
        if (row.eulerZ < 0)
            EXPECT_FALSE(behavior->effectFixEuler) << row.effect;
        else
            EXPECT_EQ(behavior->effectFixEuler->vec, (Vector3{0, 0, row.eulerZ})) << row.effect;
        EXPECT_EQ(behavior->IsPlayer(), row.isPlayer);
    }
    EXPECT_EQ(SkillBehaviorMachine::Create(nullptr, true), nullptr);
}

TEST_F(SkillBehaviorTest, TheTwoStageSkillIntroducesItselfAtItsSidesPointThenReleasesTheSkill) {
    SkillRecord skill = Released(147121);
    skill->Name = "Storm";
    skill->BeatCount = 4;
    // Three seconds and four beats differ from the intro's two seconds and one beat, so the checks
    // below can tell the two records apart.
    skill->EffectDuration = 3;
    for (bool isPlayer : {true, false}) {
        auto intro = General(SkillBehaviorMachine::Create(skill, isPlayer));
        ASSERT_TRUE(intro);
        EXPECT_EQ(intro->Effects(), isPlayer ? "147121_Player" : "147121_Enemy");
        EXPECT_EQ(intro->effectFixPos->vec, isPlayer ? (Vector3{3.85f, 1.31f, 0}) : (Vector3{11, 6.31f, 0}));
        EXPECT_EQ(intro->PlayTime(), 2);
        EXPECT_EQ(intro->skillProperty()->Name, "Storm");
        EXPECT_EQ(intro->skillProperty()->BeatCount, 1);
        auto real = General(intro->childSkillBehavior());
        ASSERT_TRUE(real);
        // The second stage holds the very record passed in. Its play time of 3 then shows that the
        // intro's shortened values went into a record of its own.
        EXPECT_EQ(real->skillProperty(), skill);
        EXPECT_EQ(real->PlayTime(), 3);
    }
}

TEST_F(SkillBehaviorTest, PlayTimeAndTheBuffListsComeFromTheRecord) {
    SkillRecord skill = Skill(1);
    skill->BeatCount = 3;
    skill->BeatInterval = 0.5f;
    skill->EffectDuration = 1;
    skill->BufTargetType = "1|12|";
    skill->BufType = "5";
    skill->Bufficon = "a|";
    auto behavior = General(SkillBehaviorMachine::Create(skill, true));
    // Three beats have two gaps between them: 2 * 0.5 + 1 = 2.
    EXPECT_EQ(behavior->PlayTime(), 2);
    // A trailing separator adds no empty entry, and a list without any separator still gives its
    // single value.
    EXPECT_EQ(*behavior->bufTargetTypes, (std::vector{1, 12}));
    EXPECT_EQ(*behavior->bufTypes, (std::vector{5}));
    EXPECT_EQ(*behavior->buffIcons, (std::vector<std::string>{"a"}));
    EXPECT_TRUE(behavior->bodyEffects->empty());
    skill->BeatCount = 0;
    // Without beats the number of gaps stops at zero. A plain BeatCount - 1 would give -1 * 0.5 +
    // 1 = 0.5.
    EXPECT_EQ(SkillBehaviorMachine::Create(skill, true)->PlayTime(), 1);
}

TEST_F(SkillBehaviorTest, BeatsComeBeatIntervalApartAndFinishAfterPlayTime) {
    SkillRecord skill = Released(1);
    skill->BeatCount = 3;
    skill->BeatInterval = 0.5f;
    auto behavior = SkillBehaviorMachine::Create(skill, true);
    int overCalls = 0;
    behavior->SetSkillOverCallback([&] { ++overCalls; });
    const double start = Time::time();
    EXPECT_TRUE(behavior->Execute());
    ASSERT_EQ(script.firstPasses.size(), 1u); // beat 0 runs inside Execute
    // Play time is 2 * 0.5 + 1 = 2 seconds, so this stops just short of the end and the next step
    // of 0.15 crosses it.
    Seconds(1.9f);
    // All three land in firstPasses because each beat starts with an empty position box; only
    // further passes within a beat reuse a filled one.
    ASSERT_EQ(script.firstPasses.size(), 3u);
    EXPECT_NEAR(script.firstPasses[1] - start, 0.5, 0.03);
    EXPECT_NEAR(script.firstPasses[2] - start, 1.0, 0.03);
    EXPECT_FALSE(behavior->IsOver());
    Seconds(0.15f);
    EXPECT_TRUE(behavior->IsOver());
    EXPECT_EQ(overCalls, 1);
}

TEST_F(SkillBehaviorTest, HarmRepeatGivesThePassesOfABeat) {
    // A repeat of 0 still gives one pass, while a negative one gives none.
    for (auto [repeat, passes] : {std::pair{0, 1}, {1, 1}, {3, 3}, {-1, 0}}) {
        // SetUp runs once per test, not once per row, so the counts have to be cleared here.
        script = AreaScript{};
        SkillRecord skill = Released(1);
        skill->HarmRepeat = repeat;
        skill->HarmInterval = 0.2f;
        // The test keeps no pointer to the behaviour, yet the later passes must still run. With
        // three passes the last comes at about 0.4 seconds, well inside the second waited for.
        SkillBehaviorMachine::Create(skill, true)->Execute();
        Seconds(1);
        EXPECT_EQ(static_cast<int>(script.firstPasses.size() + script.repeats.size()), passes) << repeat;
        EXPECT_EQ(script.hitSteps, passes) << repeat;
        // The zero case is split off because -1 cast to size_t would become a huge number.
        EXPECT_EQ(script.repeats.size(), passes > 1 ? static_cast<size_t>(passes - 1) : 0u) << repeat;
    }
}

TEST_F(SkillBehaviorTest, NoReleasePointOnTheFirstPassStopsEveryLaterPass) {
    script.answer = false;
    SkillRecord skill = Released(1);
    skill->BeatCount = 3;
    skill->BeatInterval = 0.3f;
    skill->HarmRepeat = 2;
    auto behavior = General(SkillBehaviorMachine::Create(skill, true));
    EXPECT_FALSE(behavior->Execute());
    EXPECT_TRUE(behavior->breakFlag);
    // Long enough for everything that could still come: the last beat would start at 0.6 seconds
    // and the play time ends at 1.6. One request out of a possible six shows that the break covers
    // later beats as well as later passes.
    Seconds(2);
    EXPECT_EQ(script.firstPasses.size(), 1u);
    EXPECT_EQ(script.hitSteps, 0);
    EXPECT_TRUE(behavior->IsOver()); // Finish runs whatever the hits did
}

TEST_F(SkillBehaviorTest, ASkillWithoutBeatsStillAppliesItsBuffsAndFinishesItsChain) {
    RoleHandle caster = BuffedUnit("Caster", {0, 0, 0}, true);
    SkillRecord skill = Released(1);
    skill->BeatCount = 0;
    skill->BufTargetType = "1";
    skill->BufType = "21";
    skill->BuffDuration = 10;
    auto behavior = SkillBehaviorMachine::Create(skill, true, caster);
    auto next = SkillBehaviorMachine::Create(Released(2), true);
    behavior->SetchildSkillBehavior(next);
    EXPECT_TRUE(behavior->Execute()); // a buff list held a unit
    EXPECT_TRUE(script.firstPasses.empty());
    EXPECT_EQ(BuffsOn(caster), 0u); // buffs come on a later frame, even without delay
    Frames(1);
    EXPECT_EQ(BuffsOn(caster), 1u);
    Seconds(1.1f);
    EXPECT_TRUE(behavior->IsOver());
    // The parent has no beats, so this one request can only be the child's first beat, which runs
    // as soon as the child is executed.
    EXPECT_EQ(script.firstPasses.size(), 1u); // Finish released the child

    // Without a caster the caster's own buff has nobody to go to.
    EXPECT_FALSE(SkillBehaviorMachine::Create(skill, true)->Execute());
}

TEST_F(SkillBehaviorTest, EachBuffEntryPairsWithItsTypeAndAMissingTypeIs0) {
    RoleHandle caster = BuffedUnit("Caster", {0, 0, 0}, true);
    RoleHandle ready = BuffedUnit("Ready", {2, 0, 0}, false);
    RoleHandle fighting = BuffedUnit("Fighting", {3, 0, 0}, false);
    ready->curFsmStateId = FSMStateID::ReadyState;
    auto scene = std::make_shared<BattleScene>();
    // For a player's skill this list is the other side, where target type 12 finds its units
    // through the current battle scene.
    scene->enemyRoles_ = std::make_shared<std::vector<RoleHandle>>(std::vector{ready, fighting});
    BattleSystemManager::Instance().battleScene = scene;

    SkillRecord skill = Released(1);
    skill->BeatCount = 0;
    // Two targets but one type: entry 0 gives the caster type 5, and entry 1 finds no type at its
    // index and falls back to 0.
    skill->BufTargetType = "1|12|";
    skill->BufType = "5";
    skill->HpBufValue = 50; // a heal: its record is a buff
    skill->BuffDuration = 10;
    EXPECT_TRUE(SkillBehaviorMachine::Create(skill, true, caster)->Execute());
    Frames(1);
    ASSERT_EQ(BuffsOn(caster), 1u);
    EXPECT_EQ(caster->buffSkillMgr->BuffSkillList->front()->Type, 5);
    EXPECT_EQ(BuffsOn(ready), 0u); // the other side's units still in their Ready state are left out
    ASSERT_EQ(BuffsOn(fighting), 1u);
    EXPECT_EQ(fighting->buffSkillMgr->BuffSkillList->front()->Type, 0);
}

TEST_F(SkillBehaviorTest, ASingleTargetSkillHitsTheNearestUnitOtherThanTheCaster) {
    RoleHandle caster = BuffedUnit("Caster", {0, 0, 0}, true);
    RoleHandle far = BuffedUnit("Far", {3, 0, 0}, false);
    RoleHandle near = BuffedUnit("Near", {1, 0, 0}, false);
    // As far from the caster as Near, but later in the list, so the earlier unit wins a tie. Far
    // comes before both, so simply taking the first unit other than the caster would fail.
    RoleHandle tie = BuffedUnit("Tie", {-1, 0, 0}, false);
    *script.targets = {caster, far, near, tie};
    SkillRecord skill = Released(1);
    skill->BufTargetType = "6";
    skill->BufType = "21";
    skill->BuffDuration = 10;
    SkillBehaviorMachine::Create(skill, true, caster)->Execute();
    Frames(2);
    EXPECT_EQ(BuffsOn(near), 1u); // the first hit lands at once, with its on-hit buff
    EXPECT_EQ(BuffsOn(far) + BuffsOn(tie) + BuffsOn(caster), 0u);

    auto finder = General(SkillBehaviorMachine::Create(Skill(2), true, caster));
    // When the caster is the only candidate the result is an empty handle, which callers have to
    // expect.
    EXPECT_EQ(finder->FindRecentlyRole(std::make_shared<std::vector<RoleHandle>>(1, caster)), RoleHandle());
    auto noCaster = General(SkillBehaviorMachine::Create(Skill(2), true));
    // With no caster nobody is excluded, so the unit at the head of the list can be returned.
    EXPECT_EQ(noCaster->FindRecentlyRole(script.targets), caster);
}

TEST_F(SkillBehaviorTest, TheHitQueueAppliesTheFirstHitAtOnceThenEightAtEachFrameEnd) {
    SkillRecord skill = Released(1);
    skill->BufTargetType = "6";
    skill->BufType = "21";
    skill->BuffDuration = 10;
    auto behavior = General(SkillBehaviorMachine::Create(skill, true));
    std::vector<RoleHandle> targets;
    for (int i = 0; i < 20; ++i)
        targets.push_back(BuffedUnit("Target", {0, 0, 0}, false));
    // Each hit leaves one on-hit buff on its own target, so the sum of buffs equals the number of
    // hits applied.
    auto hitCount = [&] {
        size_t n = 0;
        for (const RoleHandle& t : targets)
            n += BuffsOn(t);
        return n;
    };
    for (const RoleHandle& target : targets)
        FrameSkillSmoothne::Instance().SkillHarmSmoothnesExecute(behavior, true, target, HPType::Sub);
    EXPECT_EQ(hitCount(), 1u);
    // After the immediate hit 19 are waiting: 1 + 8 = 9, 9 + 8 = 17, and the last frame takes the
    // 3 that remain.
    for (size_t expected : {9u, 17u, 20u}) {
        Frames(1);
        EXPECT_EQ(hitCount(), expected);
    }
    EXPECT_TRUE(FrameSkillSmoothne::Instance().skillHarmSmoothIEnum); // ends at the next frame end
    Frames(1);
    EXPECT_FALSE(FrameSkillSmoothne::Instance().skillHarmSmoothIEnum);
    // The first hit's record came back before the others were queued: the pool holds the largest backlog.
    EXPECT_EQ(FrameSkillSmoothne::Instance().queueSkillHarmPool.size(), 19u);
}

TEST_F(SkillBehaviorTest, AFeaturedSkillMovesTheCameraBeforeTheHitsOfEachBeat) {
    // An effect comes back only from the pool, lent to a battle scene.
    BattleSystemManager::Instance().battleScene = std::make_shared<BattleScene>();
    Handle<SceneObject> prefab = SceneObject::Create("140052_Player");
    prefab->SetActive(false);
    ObjectPool::Instance().AddPrefab("140052_Player", prefab, 40);

    SkillRecord skill = Released(1);
    skill->Effects = 140052;
    skill->BeatCount = 3;
    skill->BeatInterval = 0.5f;
    skill->HarmRepeat = 2;
    skill->HarmInterval = 0.1f;
    auto behavior = SkillBehaviorMachine::Create(skill, true);
    auto feature = std::make_shared<SkillFeature>(behavior, true);

    // Around the feature's camera callback: count it and make its routine last five frames.
    std::vector<double> cameraEnds;
    // Must be read after the feature is built, because its constructor installs the callback on
    // the behaviour. The copy is then captured by value, as the wrapper takes its place.
    EffectCallback camera = behavior->EffectPlayCallback();
    ASSERT_TRUE(camera);
    behavior->SetEffectPlayCallback([&, camera](Vector3 point) -> UnstartedRoutine {
        UnstartedRoutine inner = camera(point);
        // The coroutine takes its data as parameters and captures nothing: parameters are kept in
        // the coroutine frame, whereas captures would die with this local lambda before the
        // routine resumes. The vector is passed by reference and outlives the loop below.
        auto wait = [](UnstartedRoutine inner, std::vector<double>& ends) -> Routine {
            co_await std::move(*inner);
            for (int i = 0; i < 5; ++i)
                co_await NextFrame();
            ends.push_back(Time::time());
        };
        return Unstarted(wait(std::move(inner), cameraEnds));
    });
    std::vector<double> hits;
    script.targets->clear();
    feature->Execute(); // no game: the player's banner action runs at once
    // The area only counts its hits, so the count is polled after each frame and every new hit
    // gets that frame's time.
    auto recordHits = [&] {
        while (static_cast<int>(hits.size()) < script.hitSteps)
            hits.push_back(Time::time());
    };
    // The frames have to cover the whole play time of 2 * 0.5 + 1 = 2 seconds, or IsOver would
    // still be false at the end.
    for (int frame = 0; frame < 135; ++frame) {
        Frames(1);
        recordHits();
    }
    ASSERT_EQ(cameraEnds.size(), 3u); // once a beat, on its first pass only
    ASSERT_EQ(hits.size(), 6u);       // two passes a beat
    for (int beat = 0; beat < 3; ++beat)
        EXPECT_GE(hits[beat * 2], cameraEnds[beat]) << beat;
    EXPECT_TRUE(feature->isPlayFlag); // the banner check ran (once: the game test shows what it sends)
    EXPECT_TRUE(feature->IsOver());
}

TEST_F(SkillBehaviorTest, AttackValueHarmMultipliesUpTo30AndTakesOtherValuesAsTheyAre) {
    RoleHandle caster = Unit("Caster", {0, 0, 0}, true);
    caster->HeroInfo->HeroProperty->Attack = 100;
    // The limit of 30 is inclusive: 30 * 100 = 3000, but 30.5 is already a flat amount. A negative
    // value is flat too, and a multiplier without a caster has no attack to work on and gives 0.
    for (auto [value, withCaster, expected] :
         {std::tuple{30.0f, true, 3000.0f}, {30.5f, true, 30.5f}, {-50.0f, true, -50.0f}, {5.0f, false, 0.0f}}) {
        SkillRecord skill = Skill(1);
        skill->HarmValue = value;
        std::shared_ptr<SkillHarm> harm = SkillHarmFactory::Instance().Factory(skill, true);
        ASSERT_TRUE(harm);
        EXPECT_EQ(harm->ComputeHarm(withCaster ? caster : RoleHandle(), {}), expected) << value;
    }
    // Checks both edges of the half-open range: 100000 is in, 250000 is out.
    for (auto [harmType, summons] : {std::pair{99999, false}, {100000, true}, {249999, true}, {250000, false}})
        EXPECT_EQ(SkillHarmFactory::IsSummon(harmType), summons) << harmType;
}

} // namespace
} // namespace garrison
