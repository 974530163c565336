#include "battle/skills/skill_manager.h"

#include "skill_fixture.h"

#include <gtest/gtest.h>

namespace garrison {
namespace {

using SkillManagerTest = testing::SkillTest;

SkillRecord Cooled(int id, int publicType, float publicCD, float aloneCD) {
    SkillRecord skill = testing::SkillTest::Skill(id);
    skill->PublicCDType = publicType;
    skill->PublicCD = publicCD;
    skill->AloneCD = aloneCD;
    return skill;
}

TEST_F(SkillManagerTest, OnlyTheSkillThatOpensAGroupStartsWithItsPublicCooldown) {
    auto manager = std::make_shared<SkillManager>(true);
    SkillDataRef a = manager->Add(Cooled(1, 2, 10, 1), {});
    SkillDataRef b = manager->Add(Cooled(2, 2, 10, 1), {});
    SkillDataRef c = manager->Add(Cooled(3, 2, 10, 1), {});
    EXPECT_EQ(a->curPublicCD, 10);
    EXPECT_EQ(b->curPublicCD, 0);
    EXPECT_EQ(c->curPublicCD, 0);
    EXPECT_EQ((std::vector{a->ID, b->ID, c->ID}), (std::vector{1, 2, 3}));
    EXPECT_EQ(a->skillManager, manager);
    EXPECT_TRUE(a->IsPlayer);

    manager->FlushSkillCD(b);
    for (const SkillDataRef& skill : {a, b, c}) {
        EXPECT_EQ(skill->publicCD, 10);
        EXPECT_EQ(skill->curPublicCD, 10);
    }
    EXPECT_EQ(b->curPrivateCD, 1);
}

TEST_F(SkillManagerTest, AGrouplessSkillIsReadyAfterItsOwnCooldownEachTime) {
    auto manager = std::make_shared<SkillManager>(false);
    std::vector<double> readyAt;
    SkillDataRef skill = manager->Add(Cooled(7, 0, 3, 5), [&](SkillDataRef data) {
        EXPECT_EQ(data->curPublicCD, -1);
        if (data->IsReady()) {
            readyAt.push_back(Time::time());
            manager->FlushSkillCD(data);
        }
    });
    EXPECT_EQ(skill->publicCD, -1);
    manager->Start();
    Seconds(10.5f);
    ASSERT_EQ(readyAt.size(), 2u);
    // Ticks come every 0.05 s of game time, so a cooldown ends on the first tick at or after it.
    EXPECT_NEAR(readyAt[0], 5, 0.1);
    EXPECT_NEAR(readyAt[1], 10, 0.15);
}

TEST_F(SkillManagerTest, AGroupEmptiedByRemovalIsOpenedAnewByTheNextSkillOfItsType) {
    auto manager = std::make_shared<SkillManager>(true);
    SkillDataRef other = manager->Add(Cooled(1, 3, 8, 1), {});
    SkillDataRef only = manager->Add(Cooled(2, 4, 6, 1), {});
    manager->Remove(only);
    EXPECT_FALSE(manager->dicSkillCDTypeIndex->contains(4));
    EXPECT_EQ(manager->listSkill->size(), 2u); // the emptied group keeps its slot

    SkillDataRef next = manager->Add(Cooled(3, 4, 6, 1), {});
    EXPECT_EQ(next->curPublicCD, 6);
    EXPECT_EQ((*manager->dicSkillCDTypeIndex)[4], 2);
    manager->FlushSkillCD(next);
    EXPECT_EQ(other->curPublicCD, 8); // other groups untouched

    manager->Remove(only); // not registered any more: nothing changes
    EXPECT_EQ((*manager->listSkill)[2]->size(), 1u);
}

TEST_F(SkillManagerTest, FrozenTimeRunsNoTickAndTheNextTickTakesOnlyTheTimeThatPassed) {
    auto manager = std::make_shared<SkillManager>(true);
    int calls = 0;
    SkillDataRef skill = manager->Add(Cooled(1, 0, 0, 5), [&](SkillDataRef) { ++calls; });
    manager->Start();
    EXPECT_EQ(calls, 1); // the first tick runs inside Start, with no time passed
    EXPECT_EQ(skill->curPrivateCD, 5);

    Time::SetTimeScale(0);
    const int before = calls;
    Frames(90);
    EXPECT_EQ(calls, before);
    EXPECT_EQ(skill->curPrivateCD, 5);

    Time::SetTimeScale(1);
    Seconds(1);
    EXPECT_NEAR(skill->curPrivateCD, 4, 0.06);
}

// A battle starts at whatever game time the run before it reached; a cooldown of a whole second (a whole number
// of frames) must end on the same tick whatever that time is, or one seeded battle plays differently run to run.
TEST_F(SkillManagerTest, ACooldownEndsOnTheSameTickWhateverTheGameTimeAtTheStart) {
    std::vector<int> ticksUntilReady;
    for (int framesBefore : {0, 1, 2, 777, 2001, 4003, 9000}) {
        Frames(framesBefore);
        auto manager = std::make_shared<SkillManager>(true);
        int ticks = 0;
        bool ready = false;
        manager->Add(Cooled(1, 0, 0, 1), [&](SkillDataRef data) {
            if (ready) return;
            ++ticks;
            ready = data->IsReady();
        });
        manager->Start();
        Seconds(1.5f);
        manager->Stop();
        ASSERT_TRUE(ready) << framesBefore;
        ticksUntilReady.push_back(ticks);
    }
    for (int ticks : ticksUntilReady)
        EXPECT_EQ(ticks, ticksUntilReady.front());
}

TEST_F(SkillManagerTest, StartingTwiceRunsOneRoutineAndStopEndsIt) {
    auto manager = std::make_shared<SkillManager>(true);
    int calls = 0;
    manager->Add(Cooled(1, 0, 0, 5), [&](SkillDataRef) { ++calls; });
    manager->Start();
    RoutineHandle first = manager->updateCoroutine;
    manager->Start();
    EXPECT_EQ(manager->updateCoroutine, first);
    // A wait ends at the first frame at or after its time: a tick every 3 frames of 1/45 s, 15 or 16 in a
    // second by the phase of the start (two routines would make twice as many).
    Frames(45);
    EXPECT_GE(calls, 15);
    EXPECT_LE(calls, 16);
    manager->Stop();
    EXPECT_FALSE(manager->updateCoroutine);
    const int stopped = calls;
    Seconds(1);
    EXPECT_EQ(calls, stopped);
    manager->Start(); // a new routine measures from its own start
    EXPECT_EQ(calls, stopped + 1);
}

TEST_F(SkillManagerTest, AHandlerMayRemoveItsOwnSkillOrDropTheSchedulerDuringTheWalk) {
    auto manager = std::make_shared<SkillManager>(true);
    std::vector<int> seen;
    manager->Add(Cooled(1, 0, 0, 1), [&](SkillDataRef d) { seen.push_back(d->skillProperty->Id); });
    manager->Add(Cooled(2, 0, 0, 1), [&](SkillDataRef d) {
        seen.push_back(d->skillProperty->Id);
        manager->Remove(d);
    });
    manager->Add(Cooled(3, 0, 0, 1), [&](SkillDataRef d) { seen.push_back(d->skillProperty->Id); });
    manager->Start();
    EXPECT_EQ(seen, (std::vector{3, 2, 1})); // from the last skill to the first
    seen.clear();
    Seconds(0.1f);
    EXPECT_EQ(seen, (std::vector{3, 1}));

    // A handler that empties the scheduler and drops the last reference to it ends the walk safely. (A skill
    // still held elsewhere would keep its scheduler alive: Clears is what lets it go.)
    manager->Add(Cooled(4, 0, 0, 1), [&](SkillDataRef) {
        manager->Clears();
        manager.reset();
    });
    RoutineHandle tick = manager->updateCoroutine;
    Seconds(0.1f);
    EXPECT_FALSE(manager);
    EXPECT_TRUE(tick->finished);
    EXPECT_EQ(Routines::SuspendedCount(), 0u); // its routine ended with it
}

TEST_F(SkillManagerTest, ANullRecordRegistersNothing) {
    SkillManager manager(true);
    EXPECT_EQ(manager.Add(nullptr, {}), nullptr);
    EXPECT_TRUE(manager.otherListSkill->empty());
    EXPECT_EQ(manager.curMaxId, 1);
    SkillDataRef data = manager.Add(Cooled(1, 0, 0, 1), {});
    EXPECT_EQ(data->skillManager, nullptr); // a scheduler not held by a shared pointer has no owner to hand out
    manager.Clears();
    EXPECT_TRUE(manager.otherListSkill->empty());
    EXPECT_EQ(manager.curMaxId, 2);
}

} // namespace
} // namespace garrison
