// Hero energy: shots and hits fill the hero's bar up to its cap, and every gain is announced to the game.

#include "battle/core/battle_notify.h"
#include "unit_fixture.h"

#include <gtest/gtest.h>

namespace garrison::testing {
namespace {

// Checks who receives energy, how much, and where it is stored. A hero and a soldier are made from
// the same side entry and filed in the scene, so that the soldier's gains can find their way to
// the hero. The tests call the gain methods directly and read the hero unit's own record, while
// BattleNotify's count of skipped messages stands in for the announcements.
class Energy : public UnitTest {
protected:
    void SetUp() override {
        UnitTest::SetUp();
        entry = SideEntry(1, true);
        entry->HeroProperty->SkillPointCount = 0;
        entry->HeroProperty->DefaultSkillPointCount = 100;
        hero = Unit<BuBingHeroControl>("Hero");
        hero->InitData(entry);
        soldier = Unit<BuBingSoliderControl>("Soldier");
        soldier->InitData(entry);
        scene->File(RoleHandle(hero));
        scene->File(RoleHandle(soldier));
    }
    // Reads the record of the hero unit and not `entry`, which keeps separate points.
    float HeroEnergy() const { return hero->HeroInfo->HeroProperty->SkillPointCount; }

    std::shared_ptr<ActorProperty> entry;
    Handle<BuBingHeroControl> hero;
    Handle<BuBingSoliderControl> soldier;
};

// A shot gives 5 and a hit 2, whichever flag is passed, and the buff is added to each: 5, then 5 +
// 2 = 7, 7 + 2 + 3 = 12, and 12 + 5 + 3 = 20. From 98 a shot would make 103 and is cut to 100.
TEST_F(Energy, ShotsAndHitsGiveTheirPointsPlusTheBuffsUpToTheCap) {
    hero->CalEneryAtkPoint();
    EXPECT_EQ(HeroEnergy(), 5);
    hero->CalEnerySkillPoint(true);
    EXPECT_EQ(HeroEnergy(), 7);
    hero->HeroInfo->BuffProperty->EneryPoint = 3;
    hero->CalEnerySkillPoint(false);
    EXPECT_EQ(HeroEnergy(), 12);
    hero->CalEneryAtkPoint();
    EXPECT_EQ(HeroEnergy(), 20);

    hero->HeroInfo->BuffProperty->EneryPoint = 0;
    hero->HeroInfo->HeroProperty->SkillPointCount = 98;
    hero->CalEneryAtkPoint();
    EXPECT_EQ(HeroEnergy(), 100);
    hero->CalEneryAtkPoint();
    EXPECT_EQ(HeroEnergy(), 100);
    // The side entry's record is not the hero unit's.
    EXPECT_EQ(entry->HeroProperty->SkillPointCount, 0);
}

TEST_F(Energy, EveryGainIsAnnouncedAndSkippedWithoutAGame) {
    // The counting works only without a facade: each announcement is then skipped and counted, so
    // three gains raise the count by three.
    ASSERT_FALSE(BattleNotify::HasFacade());
    const int before = BattleNotify::SkippedCount();
    hero->CalEneryAtkPoint();
    hero->CalEnerySkillPoint(true);
    hero->HeroInfo->HeroProperty->SkillPointCount = 100;
    hero->CalEneryAtkPoint(); // a gain at the cap is still announced
    EXPECT_EQ(BattleNotify::SkippedCount(), before + 3);
}

TEST_F(Energy, ASoldiersHitFeedsItsLivingGroupHero) {
    soldier->CalEnerySkillPoint(false);
    EXPECT_EQ(HeroEnergy(), 2);
    // The hero's own buffs count, not the soldier's.
    soldier->HeroInfo->BuffProperty->EneryPoint = 50;
    // The hero's buff makes it 2 + 2 + 1 = 5; counting the soldier's 50 would give 54.
    hero->HeroInfo->BuffProperty->EneryPoint = 1;
    soldier->CalEnerySkillPoint(true);
    EXPECT_EQ(HeroEnergy(), 5);

    // A dead hero gains nothing, neither from its soldier nor from its own shots and hits, and
    // nothing is announced.
    hero->isDied = true;
    const int before = BattleNotify::SkippedCount();
    soldier->CalEnerySkillPoint(true);
    hero->CalEnerySkillPoint(true);
    hero->CalEneryAtkPoint();
    EXPECT_EQ(HeroEnergy(), 5);
    EXPECT_EQ(BattleNotify::SkippedCount(), before);
}

TEST_F(Energy, ASoldiersOwnGainLandsInTheSideEntrysHeroRecord) {
    // Called on the soldier itself, this writes to the shared side entry, so the hero unit's bar
    // stays at 0.
    soldier->HeroEnerySkillPoint(30, true);
    EXPECT_EQ(entry->HeroProperty->SkillPointCount, 30);
    EXPECT_EQ(HeroEnergy(), 0);
}

TEST_F(Energy, OtherKindsAndSoldiersWithoutAHeroGainNothing) {
    Handle<BuBingSoliderControl> lone = Unit<BuBingSoliderControl>("Lone");
    lone->InitData(SideEntry(7, false)); // group 7 of the enemy has no hero in the scene
    const int before = BattleNotify::SkippedCount();
    lone->CalEnerySkillPoint(true);
    // Only the recorded type changes while the object is still a hero control, so the type in the
    // record decides who may gain.
    hero->HeroInfo->AcotrType = ActorType::TD;
    hero->CalEnerySkillPoint(true);
    EXPECT_EQ(BattleNotify::SkippedCount(), before);
    EXPECT_EQ(HeroEnergy(), 0);
}

} // namespace
} // namespace garrison::testing
