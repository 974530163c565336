// Damage resolution: normal hits with defence, true shots and rounding; skill hits and heals; reflected
// damage; the credit of player heroes; death.

#include "battle/units/building_control.h"
#include "unit_fixture.h"

#include <gtest/gtest.h>

namespace garrison::testing {
namespace {

// A state that records that the unit was sent to its death.
class DeathState : public FSMState<RoleControl> {
public:
    explicit DeathState(RoleHandle unit) : FSMState(FSMStateID::DieState, std::move(unit)) {}
    // It only counts. The unit is not removed and isDied is not set here, so HP and killRole stay
    // readable after a death, and a test that needs a dead unit sets isDied itself.
    void Enter(RoleHandle) override { ++entered; }
    void Excutor(RoleHandle) override {}
    void Exit(RoleHandle) override {}
    int entered = 0;
};

class StandingState : public FSMState<RoleControl> {
public:
    explicit StandingState(RoleHandle unit) : FSMState(FSMStateID::IdleState, std::move(unit)) {
        // Without this transition a Die sent to the idle unit would be ignored, and DeathState
        // would never be entered.
        AddFSMState(FSMStateTranstion::Die, FSMStateID::DieState);
    }
    void Enter(RoleHandle) override {}
    void Excutor(RoleHandle) override {}
    void Exit(RoleHandle) override {}
};

// Units are built from a side's entry with the fighting values overwritten, then given a two-state
// machine by Stand. Tests change BuffProperty after that, because HeroInfo exists only from
// InitData on.
class Damage : public UnitTest {
protected:
    // A soldier of the side with attack, defence and HP, standing in a machine that can die.
    Handle<BuBingSoliderControl> Soldier(bool isPlayer, float attack, float def, float hp) {
        std::shared_ptr<ActorProperty> entry = SideEntry(isPlayer ? 0 : 1, isPlayer);
        entry->SoliderProperty->Attack = attack;
        entry->SoliderProperty->Def = def;
        entry->SoliderProperty->Hp = entry->SoliderProperty->MaxHP = hp;
        // True shots and passives would change the numbers, so they are off unless a test turns
        // them on.
        entry->SoliderProperty->TrueShotTypeList->clear();
        (*entry->SoliderProperty->PassiveSkillDictionary).clear();
        Handle<BuBingSoliderControl> unit = Unit<BuBingSoliderControl>(isPlayer ? "Player" : "Enemy");
        unit->InitData(entry);
        Stand(RoleHandle(unit));
        return unit;
    }
    Handle<BuBingHeroControl> Hero(bool isPlayer, float attack, float hp) {
        std::shared_ptr<ActorProperty> entry = SideEntry(isPlayer ? 0 : 1, isPlayer);
        entry->HeroProperty->Attack = attack;
        // A defence of 0 still counts as 1 in the damage formula, so tests that need the full
        // attack also set IgnoreDef on the attacker.
        entry->HeroProperty->Def = 0;
        entry->HeroProperty->Hp = entry->HeroProperty->MaxHP = hp;
        entry->HeroProperty->PassiveSkillDictionary->clear();
        Handle<BuBingHeroControl> unit = Unit<BuBingHeroControl>(isPlayer ? "PlayerHero" : "EnemyHero");
        unit->InitData(entry);
        Stand(RoleHandle(unit));
        return unit;
    }
    // Call it after the unit's set-up, as it replaces the whole state machine. Both states are
    // added before Idle becomes the current one, and the death state is kept under the unit's
    // address for Deaths.
    std::shared_ptr<DeathState> Stand(const RoleHandle& unit) {
        auto death = std::make_shared<DeathState>(unit);
        unit->stateMachine = std::make_shared<FSMStateManager<RoleControl>>(unit); // this test's states only
        unit->GetFSMMachine().AddFSMState(FSMStateID::IdleState, std::make_shared<StandingState>(unit));
        unit->GetFSMMachine().AddFSMState(FSMStateID::DieState, death);
        unit->GetFSMMachine().SetCurrentFSMState(FSMStateID::IdleState);
        deaths[unit.Raw()] = death;
        return death;
    }
    // Only for units that went through Stand; for another unit the map would hand back a null
    // pointer.
    int Deaths(const RoleControl& unit) { return deaths[&unit]->entered; }

    std::map<const RoleControl*, std::shared_ptr<DeathState>> deaths;
};

// The loss is attack - def * attack / (100 + def), where def is the unit's own defence plus that
// of its buffs and is at least 1. The result is rounded to whole HP, so 33.3 becomes 33.
TEST_F(Damage, DefenceTakesItsShareOfTheAttack) {
    struct Case {
        float attack, def, buffDef, loss;
    };
    for (const Case& c : {Case{150, 100, 0, 75},                 // 150 - 100 * 150 / 200
                          Case{150, 0, -20, 149},                // defence at least 1: 150 - 150 / 101, rounded
                          Case{100, 100, 100, 33}}) {            // 100 - 200 * 100 / 300 = 33.3
        Handle<BuBingSoliderControl> attacker = Soldier(true, c.attack, 0, 1000);
        Handle<BuBingSoliderControl> defender = Soldier(false, 0, c.def, 1000);
        defender->HeroInfo->BuffProperty->Def = c.buffDef;
        defender->CaulateAttackDamage(RoleHandle(attacker));
        EXPECT_EQ(defender->HeroInfo->Hp(), 1000 - c.loss) << c.attack << " " << c.def;
        EXPECT_EQ(attacker->HeroInfo->Hp(), 1000); // a reflect of 0 with no extra damage
    }
}

TEST_F(Damage, NormalHitsLoseWholeHpHalvesToEven) {
    // 12.5 is the telling case: half to even gives 12, where the usual rounding away from zero
    // gives 13. 13.5 gives 14 and so rules out simply cutting off the fraction.
    for (auto [hit, loss] : {std::pair{12.5f, 12.0f}, {13.5f, 14.0f}, {12.4f, 12.0f}}) {
        Handle<BuBingSoliderControl> attacker = Soldier(true, 0, 0, 100);
        attacker->HeroInfo->BuffProperty->SetIgnoreDef(true);
        // With an attack of 0 and defence ignored, the extra damage is the whole hit, so the value
        // before rounding is known exactly.
        attacker->HeroInfo->BuffProperty->extraDamage = hit;
        Handle<BuBingSoliderControl> defender = Soldier(false, 0, 0, 100);
        defender->CaulateAttackDamage(RoleHandle(attacker));
        EXPECT_EQ(defender->HeroInfo->Hp(), 100 - loss) << hit;
    }
}

TEST_F(Damage, TrueShotsCountOnlyAgainstTheCounteredKinds) {
    Handle<BuBingSoliderControl> archer = Soldier(true, 100, 0, 100);
    archer->HeroInfo->SoliderProperty->TrueShotTypeList->assign({3});
    // The rate is a percentage: 150 multiplies the hit by 1.5. Together with the restrain rate of
    // 2, a hit of 100 becomes 300.
    archer->HeroInfo->SoliderProperty->TrueShotAtkFate = 150;
    archer->HeroInfo->BuffProperty->soliderRestrainRate = 2;
    archer->HeroInfo->BuffProperty->SetIgnoreDef(true);

    Handle<BuildingControl> building = Unit<BuildingControl>("Barracks");
    auto data = std::make_shared<BuildingData>();
    data->Hp = data->MaxHP = 1000;
    building->InitBuilding(data, false);
    Stand(RoleHandle(building));
    building->CaulateAttackDamage(RoleHandle(archer));
    EXPECT_EQ(data->Hp, 1000 - 100 * 1.5f * 2);

    Handle<BuildingControl> wall = Unit<BuildingControl>("Wall");
    auto wallData = std::make_shared<BuildingData>();
    wallData->Hp = wallData->MaxHP = 1000;
    wall->InitBuilding(wallData, false);
    // Overwritten after InitBuilding, which sets the type to Building. The class is the same as
    // above, so this field alone decides that the wall takes the plain 100.
    wall->HeroInfo->AcotrType = ActorType::Wall;
    wall->CaulateAttackDamage(RoleHandle(archer));
    EXPECT_EQ(wallData->Hp, 900);

    Handle<BuBingSoliderControl> soldier = Soldier(false, 0, 0, 1000); // soldier type 3, countered
    soldier->CaulateAttackDamage(RoleHandle(archer));
    EXPECT_EQ(soldier->HeroInfo->Hp(), 700);
    // A hero is not among the countered kinds here: neither the 1.5 nor the 2 applies, and it
    // loses 100.
    Handle<BuBingHeroControl> hero = Hero(false, 0, 1000);
    hero->CaulateAttackDamage(RoleHandle(archer));
    EXPECT_EQ(hero->HeroInfo->Hp(), 900);
}

TEST_F(Damage, APlayerHeroIsCreditedWithTheHpItTookAndNoMore) {
    Handle<BuBingHeroControl> playerHero = Hero(true, 75, 1000);
    playerHero->HeroInfo->BuffProperty->SetIgnoreDef(true);
    // 30 HP against a hit of 75: the credit stops at the 30 that were there, while the victim's HP
    // goes on down to -45 and is not held at 0.
    Handle<BuBingSoliderControl> victim = Soldier(false, 0, 0, 30);
    victim->CaulateAttackDamage(RoleHandle(playerHero));
    const int id = playerHero->HeroInfo->HeroProperty->ID;
    EXPECT_EQ((*scene->HeroBattleDamageMap)[id], 30);
    EXPECT_EQ(victim->HeroInfo->Hp(), -45);
    EXPECT_EQ(victim->killRole.Raw(), playerHero.Get());
    EXPECT_EQ(Deaths(*victim), 1);

    Handle<BuBingHeroControl> enemyHero = Hero(false, 75, 1000);
    enemyHero->HeroInfo->BuffProperty->SetIgnoreDef(true);
    Handle<BuBingSoliderControl> player = Soldier(true, 0, 0, 500);
    player->CaulateAttackDamage(RoleHandle(enemyHero));
    EXPECT_EQ(player->HeroInfo->Hp(), 425);
    // Still one entry, that of the player hero: the enemy hero's hit of 75 has added none.
    EXPECT_EQ(scene->HeroBattleDamageMap->size(), 1u);
}

TEST_F(Damage, AHerosTotalNeverFallsAndTheDeadTakeNoMoreNormalHits) {
    const int id = SideEntry(0, true)->HeroProperty->ID;
    // Uses find, since operator[] would create the entry it looks for. A hero without an entry
    // counts as 0.
    auto total = [&] {
        auto it = scene->HeroBattleDamageMap->find(id);
        return it == scene->HeroBattleDamageMap->end() ? 0 : it->second;
    };
    Handle<BuBingHeroControl> playerHero = Hero(true, 75, 1000);
    playerHero->HeroInfo->BuffProperty->SetIgnoreDef(true);

    // A shot that lands after its target died: no HP, no credit, no second death.
    Handle<BuBingSoliderControl> dead = Soldier(false, 0, 0, 30);
    dead->HeroInfo->SetHp(-20);
    dead->isDied = true;
    dead->CaulateAttackDamage(RoleHandle(playerHero));
    EXPECT_EQ(dead->HeroInfo->Hp(), -20);
    EXPECT_EQ(Deaths(*dead), 0);
    EXPECT_EQ(total(), 0);

    // A unit already below 0 that has not died yet: the weakened-target rule takes the attack off again, and
    // the credit, the HP it had, is none rather than negative.
    Handle<BuBingSoliderControl> dying = Soldier(false, 0, 0, 30);
    dying->HeroInfo->SetHp(-20);
    // The hit is 75 - 75 = 0, so the HP stays at -20. The unit is still sent to its death, because
    // that check looks at the HP left and not at the loss.
    dying->CaulateAttackDamage(RoleHandle(playerHero));
    EXPECT_EQ(dying->HeroInfo->Hp(), -20);
    EXPECT_EQ(Deaths(*dying), 1);
    EXPECT_EQ(total(), 0);

    // A negative reflection heals the attacker and credits the reflecting hero nothing.
    playerHero->HeroInfo->BuffProperty->Reflect = -20;
    Handle<BuBingSoliderControl> attacker = Soldier(false, 10, 0, 100);
    attacker->HeroInfo->BuffProperty->SetIgnoreDef(true);
    playerHero->CaulateAttackDamage(RoleHandle(attacker));
    // 100 - (-20) = 120: the gain from a negative reflection is not capped at the maximum of 100,
    // unlike a heal through CalculateSkillDamage.
    EXPECT_EQ(attacker->HeroInfo->Hp(), 120);
    EXPECT_EQ(total(), 0);
    EXPECT_EQ(playerHero->HeroInfo->Hp(), 990);
}

TEST_F(Damage, AHealNeverLowersHp) {
    struct Case {
        float hp, buffMax, heal, after;
    };
    // In the second case, capping at the unit's own maximum of 1000 would take 100 HP away, so a
    // heal must leave HP that is already higher alone.
    for (const Case& c : {Case{900, 0, -50, 900},    // a negative amount
                          Case{1100, 200, 50, 1100}, // above the own maximum through a buff
                          Case{900, 0, 50, 950}}) {
        Handle<BuBingSoliderControl> unit = Soldier(true, 0, 0, 1000);
        unit->HeroInfo->BuffProperty->MaxHP = static_cast<int>(c.buffMax);
        unit->HeroInfo->SetHp(c.hp);
        unit->CalculateSkillDamage(c.heal, HPType::Add, RoleHandle(), nullptr);
        EXPECT_EQ(unit->HeroInfo->Hp(), c.after) << c.hp << " " << c.heal;
    }
}

TEST_F(Damage, IgnoredAndDodgedHitsLeaveNoTrace) {
    for (bool dodge : {false, true}) {
        Handle<BuBingHeroControl> attacker = Hero(true, 100, 100);
        Handle<BuBingHeroControl> defender = Hero(false, 0, 100);
        // Starts at 0, so any skill point gained from being hit would show. A hit that is ignored
        // or dodged must stop before that step as well.
        defender->HeroInfo->HeroProperty->SkillPointCount = 0;
        if (dodge) defender->HeroInfo->BuffProperty->SetDodge(true); // odds 0: always
        else defender->HeroInfo->BuffProperty->SetIgnoreDamage(true);
        defender->CaulateAttackDamage(RoleHandle(attacker));
        defender->CalculateSkillDamage(50, HPType::Sub, RoleHandle(attacker), nullptr);
        EXPECT_EQ(defender->HeroInfo->Hp(), 100);
        EXPECT_EQ(defender->HeroInfo->HeroProperty->SkillPointCount, 0);
    }
}

TEST_F(Damage, VulnerabilityTwoOrMoreMakesEveryHitZeroYetTheReflectRuns) {
    Handle<BuBingSoliderControl> attacker = Soldier(true, 100, 0, 100);
    attacker->HeroInfo->BuffProperty->EasyDamage = 4; // it loses this on every hit it lands
    Handle<BuBingSoliderControl> defender = Soldier(false, 0, 0, 100);
    defender->HeroInfo->BuffProperty->EasyDamageRatio = 2;
    defender->CaulateAttackDamage(RoleHandle(attacker));
    defender->CalculateSkillDamage(60, HPType::Sub, RoleHandle(attacker), nullptr);
    EXPECT_EQ(defender->HeroInfo->Hp(), 100);
    // The attacker pays 4 for each of the two hits, the normal one and the skill: 100 - 8 = 92. A
    // hit reduced to 0 must therefore still run through to this step.
    EXPECT_EQ(attacker->HeroInfo->Hp(), 92);
}

TEST_F(Damage, ReflectHitsTheAttackerAndCanKillIt) {
    Handle<BuBingSoliderControl> attacker = Soldier(true, 100, 0, 20);
    attacker->HeroInfo->BuffProperty->SetIgnoreDef(true);
    Handle<BuBingSoliderControl> defender = Soldier(false, 0, 0, 1000);
    defender->HeroInfo->BuffProperty->Reflect = 5;
    defender->HeroInfo->BuffProperty->ReflectRate = 0.1f;
    // Each hit of 100 sends back 15, so the attacker goes from 20 to 5 and then to -10.
    defender->CaulateAttackDamage(RoleHandle(attacker));
    EXPECT_EQ(defender->HeroInfo->Hp(), 900);
    EXPECT_EQ(attacker->HeroInfo->Hp(), 5); // 5 + 100 * 0.1
    defender->CaulateAttackDamage(RoleHandle(attacker));
    EXPECT_EQ(attacker->HeroInfo->Hp(), -10);
    // A death by reflection names no killer, so the knock-back of such a unit follows its facing.
    EXPECT_FALSE(attacker->killRole);
    EXPECT_EQ(Deaths(*attacker), 1);
}

TEST_F(Damage, SkillHitsAreNotRoundedAndHealsStopAtTheOwnMaximum) {
    Handle<BuBingHeroControl> caster = Hero(true, 0, 100);
    caster->HeroInfo->BuffProperty->skillDamage = 10;
    caster->HeroInfo->BuffProperty->skillDamageRate = 1.5f;
    Handle<BuBingSoliderControl> target = Soldier(false, 0, 50, 1000);
    target->CalculateSkillDamage(12.5f, HPType::Sub, RoleHandle(caster), nullptr);
    EXPECT_FLOAT_EQ(target->HeroInfo->Hp(), 1000 - 33.75f); // (10 + 12.5) * 1.5; defence does not count
    // Without a caster there is no bonus and no rate: the plain 12.5 comes off, which makes 33.75
    // + 12.5 = 46.25 in all.
    target->CalculateSkillDamage(12.5f, HPType::Sub, RoleHandle(), nullptr);
    EXPECT_FLOAT_EQ(target->HeroInfo->Hp(), 1000 - 46.25f);

    target->HeroInfo->SetHp(900);
    // The buff would raise the limit to 1200, but 900 + 500 stops at 1000: heals do not fill the
    // part of the maximum that a buff adds.
    target->HeroInfo->BuffProperty->MaxHP = 200;
    target->CalculateSkillDamage(500, HPType::Add, RoleHandle(), nullptr);
    EXPECT_EQ(target->HeroInfo->Hp(), 1000);

    target->CalculateSkillDamage(2000, HPType::Sub, RoleHandle(), nullptr);
    EXPECT_EQ(Deaths(*target), 1);
    // Set by hand, as this test's death state does not do it. Without it the next skill would
    // bring the HP to -3000.
    target->isDied = true;
    target->CalculateSkillDamage(2000, HPType::Sub, RoleHandle(), nullptr); // the dead take no more
    EXPECT_EQ(target->HeroInfo->Hp(), -1000);
}

TEST_F(Damage, AHedgingCampIgnoresSkillsButNotNormalHits) {
    Handle<HedgingBuildingControl> camp = Unit<HedgingBuildingControl>("PlayerBuild");
    auto data = std::make_shared<BuildingData>();
    data->Hp = data->MaxHP = 1000;
    camp->InitBuilding(data, false);
    Handle<BuBingSoliderControl> attacker = Soldier(true, 100, 0, 100);
    attacker->HeroInfo->BuffProperty->SetIgnoreDef(true);
    camp->CalculateSkillDamage(500, HPType::Sub, RoleHandle(attacker), nullptr);
    EXPECT_EQ(data->Hp, 1000);
    camp->CaulateAttackDamage(RoleHandle(attacker));
    EXPECT_EQ(data->Hp, 900);
    // At 900 of 1000 there is room for the 50, so an unchanged value shows that the camp refuses
    // heals as well as skill damage.
    camp->CalculateSkillDamage(50, HPType::Add, RoleHandle(), nullptr);
    EXPECT_EQ(data->Hp, 900);
}

TEST_F(Damage, TheWeakenedTargetBonusAppliesAtOrBelowItsThreshold) {
    Handle<BuBingHeroControl> attacker = Hero(true, 100, 100);
    Handle<BuBingSoliderControl> defender = Soldier(false, 0, 0, 1000);
    // A reference to the attacker's own bonus, so each change below counts from the next call on.
    // HpValueExtraDamage only returns the new damage and leaves the defender's HP as it is.
    BuffAttribute& bonus = *attacker->HeroInfo->BuffProperty->hpValueAttckBuff;
    // The default empty bonus leaves a living target's damage as it is.
    EXPECT_EQ(defender->HpValueExtraDamage(attacker->HeroInfo, 50), 50);
    bonus.HPBuffValue = 0.5f; // at or below 500 HP
    bonus.AtkBuffValue = 1.5f;  // (1.5 - 1) x attack
    EXPECT_EQ(defender->HpValueExtraDamage(attacker->HeroInfo, 50), 50);
    defender->HeroInfo->SetHp(500);
    // Exactly at the threshold the bonus already applies: 50 + (1.5 - 1) * 100 = 100.
    EXPECT_EQ(defender->HpValueExtraDamage(attacker->HeroInfo, 50), 100);
    bonus.AtkBuffValue = 40; // a flat amount
    // The same field is read in two ways depending on its size: 1.5 is a factor on the attack,
    // while 40 is added as it stands, 50 + 40 = 90.
    EXPECT_EQ(defender->HpValueExtraDamage(attacker->HeroInfo, 50), 90);
    bonus.HPBuffValue = -1; // a negative threshold always applies
    // Back at full health, where the threshold of 0.5 gave no bonus, so the 90 below can only come
    // from the negative threshold.
    defender->HeroInfo->SetHp(1000);
    EXPECT_EQ(defender->HpValueExtraDamage(attacker->HeroInfo, 50), 90);
}

} // namespace
} // namespace garrison::testing
