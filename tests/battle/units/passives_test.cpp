// Passive skills: the chance, threshold and soldier-death triggers, each at most once per its own cooldown.

#include "battle/skills/skill_behavior.h"
#include "unit_fixture.h"

#include <gtest/gtest.h>

namespace garrison::testing {
namespace {

class Passives : public UnitTest {
protected:
    void SetUp() override {
        UnitTest::SetUp();
        entry = SideEntry(0, false); // enemy side: no skill-name label
        entry->HeroProperty->PassiveSkillDictionary->clear();
        hero = Unit<BuBingHeroControl>("Hero");
        hero->InitData(entry);
    }
    // A passive of a kind with its value and cooldown, filed in the hero's map.
    SkillRecord Passive(int id, int kind, float value, float aloneCd) {
        SkillRecord skill = Skill(id, kind, value);
        skill->AloneCD = aloneCd;
        SkillList& list = (*hero->HeroInfo->PassiveSkillDictionary)[kind];
        if (!list) list = std::make_shared<std::vector<SkillRecord>>();
        list->push_back(skill);
        return skill;
    }
    // The skill the unit fired last, or 0.
    int LastFired() const {
        return hero->skillbehavior && hero->skillbehavior->skillProperty() ? hero->skillbehavior->skillProperty()->Id : 0;
    }
    void Seconds(float s) { Frames(static_cast<int>(s * 45 + 0.5f)); }

    std::shared_ptr<ActorProperty> entry;
    Handle<BuBingHeroControl> hero;
};

TEST_F(Passives, ASureOnAttackPassiveFiresAtOnceAndThenOncePerCooldown) {
    Passive(40, 2, 1, 5);
    EXPECT_TRUE(hero->AttackSkill());
    EXPECT_EQ(LastFired(), 40);
    hero->skillbehavior = nullptr;
    Seconds(2);
    EXPECT_FALSE(hero->AttackSkill());
    EXPECT_EQ(LastFired(), 0);
    Seconds(3.1f);
    EXPECT_TRUE(hero->AttackSkill());
    EXPECT_EQ(LastFired(), 40);
}

TEST_F(Passives, AFailedFirstRollStillStartsTheCooldown) {
    SkillRecord skill = Passive(41, 5, 0, 3); // a chance of 0: the roll fails (barring a draw of exactly 0)
    hero->OnDamagePassive();
    ASSERT_TRUE(hero->passiveCD.contains(41));
    const float first = hero->passiveCD.at(41);
    Seconds(1);
    skill->PassiveValue = 1;
    hero->OnDamagePassive(); // within the cooldown of the first try
    EXPECT_EQ(LastFired(), 0);
    Seconds(2.1f);
    hero->OnDamagePassive();
    EXPECT_EQ(LastFired(), 41);
    EXPECT_GT(hero->passiveCD.at(41), first);
}

TEST_F(Passives, AnHpPassiveReadsAShareOfTheOwnMaximumOrAnAbsoluteHp) {
    hero->HeroInfo->HeroProperty->MaxHP = 1000;
    hero->HeroInfo->BuffProperty->MaxHP = 500; // not counted
    Passive(42, 3, 0.3f, 0);
    hero->HeroInfo->SetHp(301);
    hero->UpdataHp(301);
    EXPECT_EQ(LastFired(), 0);
    hero->HeroInfo->SetHp(300);
    hero->UpdataHp(300);
    EXPECT_EQ(LastFired(), 42);

    hero->skillbehavior = nullptr;
    (*hero->HeroInfo->PassiveSkillDictionary)[3]->clear();
    Passive(43, 3, 250, 0);
    hero->UpdataHp(300);
    EXPECT_EQ(LastFired(), 0);
    hero->HeroInfo->SetHp(250);
    hero->UpdataHp(250);
    EXPECT_EQ(LastFired(), 43);

    hero->skillbehavior = nullptr;
    hero->isDied = true; // the dead fire nothing
    hero->UpdataHp(0);
    EXPECT_EQ(LastFired(), 0);
}

TEST_F(Passives, ASoldiersDeathCountsOnItsLivingHeroAndFiresItsPassives) {
    Passive(44, 4, 0, 0);
    hero->OnHeroSoliderDie(RoleHandle());
    EXPECT_EQ(hero->HadDieSoliderNum(), 1);
    EXPECT_EQ(LastFired(), 44); // no roll
    hero->isDied = true;
    hero->OnHeroSoliderDie(RoleHandle());
    EXPECT_EQ(hero->HadDieSoliderNum(), 1);
}

// An on-damage passive whose skill hits the unit itself: the hit lands inside the release and asks the passive
// again, which its cooldown must already refuse, at the first firing and at every later one.
TEST_F(Passives, APassiveWhoseHitTriggersItselfFiresOncePerCooldown) {
    SkillRecord skill = Passive(45, 5, 1, 5);
    skill->TargetType = 1; // the caster itself
    skill->IsGroup = true;
    skill->BeatCount = 1;
    skill->HarmRepeat = 1;
    skill->AreaValue = 1;
    skill->Range = 1;
    skill->HarmValue = 0.01f; // 1.5 of the hero's attack of 150 a hit
    hero->HeroInfo->HeroProperty->Attack = 150;
    scene->SetenemyRoles(std::make_shared<std::vector<RoleHandle>>(1, RoleHandle(hero)));
    const float full = hero->HeroInfo->Hp();
    hero->OnDamagePassive();
    EXPECT_FLOAT_EQ(hero->HeroInfo->Hp(), full - 1.5f);
    Seconds(5.5f);
    hero->OnDamagePassive();
    Seconds(0.5f);
    EXPECT_FLOAT_EQ(hero->HeroInfo->Hp(), full - 3);
    EXPECT_FALSE(hero->isDied);
}

TEST_F(Passives, AUnitWithoutPassivesOfAKindFiresNothing) {
    EXPECT_FALSE(hero->AttackSkill());
    hero->OnDamagePassive();
    EXPECT_TRUE(hero->passiveCD.empty());
    Handle<BuBingSoliderControl> bare = Unit<BuBingSoliderControl>("Bare");
    EXPECT_FALSE(bare->AttackSkill()); // no record at all
}

} // namespace
} // namespace garrison::testing
