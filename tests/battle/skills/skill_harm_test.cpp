// What a skill's hits do to their targets: the damage through the target's own resolution, and the summon
// skills that call soldiers in around each target instead.

#include "battle/core/battle_scene.h"
#include "battle/skills/skill_behavior.h"
#include "battle/skills/skill_harm.h"
#include "skill_fixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace garrison {
namespace {

// A scene base that records the soldiers it is asked to call in, and hands the record back as the stand-alone
// battle's scene does.
class SummonScene : public BattleScene {
public:
    struct Call {
        std::shared_ptr<ActorProperty> record;
        int index;
        Vector3 at;
    };
    std::vector<Call> calls;
    std::function<void()> onSpawn; // what a spawned soldier sets off
    std::shared_ptr<ActorProperty> InitHelpSolider(std::shared_ptr<ActorProperty> actorProp, int i, Handle<Transform>,
                                                   Vector3 pos) override {
        calls.push_back({actorProp, i, pos});
        if (auto spawned = onSpawn) spawned();
        return actorProp;
    }
};

// A calculator that counts the hits it computes and, at its first, queues more hits, as a passive that a hit
// fires does.
class ChainingHarm : public SkillHarm {
public:
    std::function<void()> onFirst;
    int computed = 0;
    float ComputeHarm(RoleHandle, RoleHandle) override {
        if (computed++ == 0 && onFirst) onFirst();
        return 1;
    }
};

// Standing, and dying as the death state does: the unit is marked dead on entry.
class StandState : public FSMState<RoleControl> {
public:
    StandState(FSMStateID id, RoleHandle unit) : FSMState(id, std::move(unit)) {
        AddFSMState(FSMStateTranstion::Die, FSMStateID::DieState);
    }
    void Enter(RoleHandle) override {}
    void Excutor(RoleHandle) override {}
    void Exit(RoleHandle) override {}
};
class DyingState : public FSMState<RoleControl> {
public:
    DyingState(FSMStateID id, RoleHandle unit) : FSMState(id, std::move(unit)) {}
    void Enter(RoleHandle unit) override { unit->isDied = true; }
    void Excutor(RoleHandle) override {}
    void Exit(RoleHandle) override {}
};

class SkillHarmTest : public testing::SkillTest {
protected:
    void SetUp() override {
        SkillTest::SetUp();
        scene = std::make_shared<SummonScene>();
        BattleSystemManager::Instance().battleScene = scene;
    }
    void TearDown() override {
        if (BattleSystemManager* manager = BattleSystemManager::Current()) manager->battleScene = nullptr;
        SkillTest::TearDown();
    }
    static RoleHandle Target(Vector3 at, float hp) {
        RoleHandle role = Unit("Target", at, false);
        role->HeroInfo->HeroProperty->Hp = hp;
        role->HeroInfo->HeroProperty->MaxHP = hp;
        FSMStateManager<RoleControl>& machine = role->GetFSMMachine();
        machine.AddFSMState(FSMStateID::IdleState, std::make_shared<StandState>(FSMStateID::IdleState, role));
        machine.AddFSMState(FSMStateID::DieState, std::make_shared<DyingState>(FSMStateID::DieState, role));
        machine.SetCurrentFSMState(FSMStateID::IdleState);
        return role;
    }
    // A released behaviour's calculator, as its release takes it.
    static std::shared_ptr<GeneralSkillBehavior> Behavior(SkillRecord skill, RoleHandle caster) {
        auto behavior =
            std::dynamic_pointer_cast<GeneralSkillBehavior>(SkillBehaviorMachine::Create(skill, true, caster));
        if (behavior) behavior->skillHarm = SkillHarmFactory::Instance().Factory(skill, true);
        return behavior;
    }

    std::shared_ptr<SummonScene> scene;
};

TEST_F(SkillHarmTest, QueuedHitsDamageTheirTargetsAndSkipTheDeadTheyMade) {
    RoleHandle caster = Unit("Caster", {0, 0, 0}, true);
    caster->HeroInfo->HeroProperty->Attack = 10;
    SkillRecord skill = Skill(7);
    skill->HarmValue = 3; // three times the caster's attack: 30 a hit
    auto behavior = Behavior(skill, caster);
    ASSERT_TRUE(behavior && behavior->skillHarm);

    RoleHandle sturdy = Target({1, 0, 0}, 100);
    RoleHandle frail = Target({2, 0, 0}, 50);
    FrameSkillSmoothne& queue = FrameSkillSmoothne::Instance();
    queue.SkillHarmSmoothnesExecute(behavior, false, sturdy, HPType::Sub); // applied at once
    EXPECT_EQ(sturdy->HeroInfo->Hp(), 70);
    for (int i = 0; i < 3; ++i)
        queue.SkillHarmSmoothnesExecute(behavior, false, frail, HPType::Sub);
    queue.SkillHarmSmoothnesExecute(behavior, false, sturdy, HPType::Add);
    Frames(1);
    EXPECT_TRUE(frail->isDied);             // the second hit killed it...
    EXPECT_EQ(frail->HeroInfo->Hp(), -10);  // ... and the third found it dead
    EXPECT_EQ(sturdy->HeroInfo->Hp(), 100); // healed back up to its maximum, never beyond
}

TEST_F(SkillHarmTest, HitsQueuedByTheFirstHitJoinItsBatchOfEightAFrame) {
    SkillRecord skill = Skill(7);
    auto behavior = Behavior(skill, {});
    auto harm = std::make_shared<ChainingHarm>();
    behavior->skillHarm = harm;
    RoleHandle target = Target({1, 0, 0}, 1000);
    FrameSkillSmoothne& queue = FrameSkillSmoothne::Instance();
    harm->onFirst = [&] {
        for (int i = 0; i < 20; ++i)
            queue.SkillHarmSmoothnesExecute(behavior, false, target, HPType::Sub);
    };
    queue.SkillHarmSmoothnesExecute(behavior, false, target, HPType::Sub);
    EXPECT_EQ(harm->computed, 8); // the twenty joined the batch's first step, which takes eight in all
    for (int expected : {16, 21}) {
        Frames(1);
        EXPECT_EQ(harm->computed, expected);
    }
    Frames(1);
    EXPECT_FALSE(queue.skillHarmSmoothIEnum);
}

TEST_F(SkillHarmTest, AQueuedHitIsComputedWithItsOwnSkillWhateverWasReleasedSince) {
    RoleHandle caster = Unit("Caster", {0, 0, 0}, true);
    caster->HeroInfo->HeroProperty->Attack = 10;
    SkillRecord weak = Skill(7);
    weak->HarmValue = 2; // 20 a hit
    SkillRecord strong = Skill(8);
    strong->HarmValue = 5; // 50 a hit
    auto first = Behavior(weak, caster);
    auto second = Behavior(strong, caster); // released last: the shared calculator was bound to it
    RoleHandle a = Target({1, 0, 0}, 1000);
    RoleHandle b = Target({2, 0, 0}, 1000);
    FrameSkillSmoothne& queue = FrameSkillSmoothne::Instance();
    queue.SkillHarmSmoothnesExecute(second, false, b, HPType::Sub); // at once
    queue.SkillHarmSmoothnesExecute(first, false, a, HPType::Sub);  // at the frame's end
    queue.SkillHarmSmoothnesExecute(second, false, b, HPType::Sub);
    Frames(1);
    EXPECT_EQ(a->HeroInfo->Hp(), 980);
    EXPECT_EQ(b->HeroInfo->Hp(), 900);
}

TEST_F(SkillHarmTest, ASummonKeepsItsOwnSkillWhenASoldiersArrivalReleasesAnother) {
    SkillRecord skill = Skill(9);
    skill->HarmType = 100123;
    skill->HarmValue = 3;
    skill->Range = 1;
    SkillRecord other = Skill(10);
    other->HarmType = 100777;
    other->Range = 50;
    // The first soldier's arrival releases another summon skill, which rebinds the shared calculator.
    scene->onSpawn = [&] { SkillHarmFactory::Instance().Factory(other, false); };
    auto behavior = Behavior(skill, {});
    RoleHandle target = Target({3, 3, 0}, 100);
    FrameSkillSmoothne::Instance().SkillHarmSmoothnesExecute(behavior, false, target, HPType::Sub);
    ASSERT_EQ(scene->calls.size(), 3u);
    for (const SummonScene::Call& call : scene->calls) {
        EXPECT_EQ(call.record->SoliderProperty->ID, 100123);
        EXPECT_TRUE(call.record->IsPlayer);
        EXPECT_LE(std::abs(call.at.x - 3), 1);
        EXPECT_LE(std::abs(call.at.y - 3), 1);
    }
}

TEST_F(SkillHarmTest, SummonedHpFollowsTheSkillsHpValue) {
    RoleHandle caster = Unit("Caster", {0, 0, 0}, true);
    caster->HeroInfo->HeroProperty->Attack = 100;
    struct Row {
        float value;
        bool withCaster;
        float hp, maxHp;
    };
    for (const Row& row : {Row{0.5f, true, 200, 400}, Row{30, true, 30, 400}, Row{-5, true, -5, 400},
                           Row{5, true, 500, 500}, Row{5, false, 400, 400}}) {
        SkillRecord skill = Skill(1);
        skill->HarmType = 100001;
        skill->HpBufValue = row.value;
        auto harm =
            std::dynamic_pointer_cast<ReleaseSoliderSkillHarm>(SkillHarmFactory::Instance().Factory(skill, true));
        ASSERT_TRUE(harm);
        auto group = std::make_shared<ActorProperty>();
        group->SoliderProperty = std::make_shared<SoliderProperty>();
        group->SoliderProperty->Hp = 400;
        group->SoliderProperty->MaxHP = 400;
        harm->SoliderHP(row.withCaster ? caster : RoleHandle(), group);
        EXPECT_EQ(group->SoliderProperty->Hp, row.hp) << row.value;
        EXPECT_EQ(group->SoliderProperty->MaxHP, row.maxHp) << row.value; // a raised HP raises the maximum
    }
}

TEST_F(SkillHarmTest, ASummonSkillCallsItsSoldiersAroundEachTargetAndDealsNoDamage) {
    RoleHandle caster = Unit("Caster", {0, 0, 0}, true);
    caster->HeroInfo->Group = 4;
    SkillRecord skill = Skill(9);
    skill->HarmType = 100123;
    skill->HarmValue = 2.9f; // two soldiers a target
    skill->Range = 1.5f;
    auto behavior = Behavior(skill, caster);
    ASSERT_TRUE(std::dynamic_pointer_cast<ReleaseSoliderSkillHarm>(behavior->skillHarm));

    RoleHandle a = Target({3, 3, 0}, 100);
    RoleHandle b = Target({-4, 1, 0}, 100);
    FrameSkillSmoothne& queue = FrameSkillSmoothne::Instance();
    queue.SkillHarmSmoothnesExecute(behavior, false, a, HPType::Sub);
    queue.SkillHarmSmoothnesExecute(behavior, false, b, HPType::Sub);
    Frames(1);
    EXPECT_EQ(a->HeroInfo->Hp(), 100);
    EXPECT_EQ(b->HeroInfo->Hp(), 100);
    ASSERT_EQ(scene->calls.size(), 4u);
    for (size_t k = 0; k < scene->calls.size(); ++k) {
        const SummonScene::Call& call = scene->calls[k];
        const Vector3 around = k < 2 ? Vector3{3, 3, 0} : Vector3{-4, 1, 0};
        EXPECT_EQ(call.index, static_cast<int>(k % 2));
        EXPECT_LE(std::abs(call.at.x - around.x), 1.5f);
        EXPECT_LE(std::abs(call.at.y - around.y), 1.5f);
        EXPECT_EQ(call.at.z, 0);
        // No game: the stand-alone record of the caster's group, side and soldier id.
        EXPECT_EQ(call.record->Group, 4);
        EXPECT_TRUE(call.record->IsPlayer);
        EXPECT_EQ(call.record->SoliderProperty->ID, 100123);
    }

    skill->HarmValue = 0.5f; // below one soldier: nobody comes
    scene->calls.clear();
    queue.SkillHarmSmoothnesExecute(Behavior(skill, caster), false, a, HPType::Sub);
    EXPECT_TRUE(scene->calls.empty());
}

} // namespace
} // namespace garrison
