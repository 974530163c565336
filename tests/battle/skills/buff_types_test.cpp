// The buff types on a hero with the real buff engine and state table: what each type adds to the unit's totals,
// which list its record joins, what its ticks do, and that its end takes back exactly what it added.

#include "battle/skills/skill_buff_manager.h"
#include "battle/skills/skill_buff_types.h"
#include "battle/units/attack_states.h"
#include "common/object_pool.h"
#include "engine/random.h"
#include "engine/render/sprite_renderer.h"
#include "skill_fixture.h"

#include <gtest/gtest.h>

namespace garrison {
namespace {

// Tests share one path: a skill is built with Buff(), handed to the engine by Apply(), time is
// moved on with Seconds(), and the unit's totals, record lists and state are read back. The engine
// spends durations in whole passes of 1 s, so most waits are 1.05 s, just past one pass. Loops
// reuse the same unit, so a case has to leave no records behind before the next one starts. The
// base stats here fix the expected numbers: an attack ratio of 1.2 on 500 adds 100, a maximum HP
// ratio of 1.5 on 1000 adds 500.
constexpr float kAttack = 500;
constexpr float kDefence = 100;
constexpr float kMaxHp = 1000;
// Type 20 divides this interval by its rate, so a rate of 2 gives 0.6 s.
constexpr float kWaitAtkTime = 1.2f;
constexpr float kShort = 1.5f; // ends at the tick pass 2 s after it was applied
constexpr float kLong = 30;

// The raw skill values handed to Buff(). A field left out stays 0, so a case names just the values
// its type reads.
struct Values {
    float atk = 0, def = 0, hp = 0, maxHp = 0;
};

// Fixture with one hero, its state machine and a live buff engine. The unit and the engine point
// at each other, and SetUp gives the hero a new BuffProperty, so totals start at their defaults in
// each test.
class BuffTypesTest : public testing::SkillTest {
protected:
    void SetUp() override {
        SkillTest::SetUp();
        // A fixed seed makes the draws for odds and chances repeat from run to run, so the sampled
        // rates below cannot fail now and then.
        Random::InitState(11);
        BattleSystemManager::Instance();
        unit = Unit("Hero", {0, 0, 0}, true);
        HeroProperty& hero = *unit->HeroInfo->HeroProperty;
        hero.Attack = kAttack;
        hero.Def = kDefence;
        hero.MaxHP = kMaxHp;
        hero.Hp = kMaxHp;
        hero.WaitAtkTime = kWaitAtkTime;
        // This is the full energy that caps the gains of type 23: 95 plus a gain of 7 stops at
        // 100.
        hero.DefaultSkillPointCount = 100;
        unit->HeroInfo->BuffProperty = std::make_shared<BuffProperty>();
        Handle<SceneObject> bar = SceneObject::Create("HeroHUD");
        Handle<SceneObject> holder = SceneObject::Create("Buff", &bar->transform());
        engine = holder->AddComponent<SkillBuffManager>();
        // Both links are set by hand: the engine reaches the unit through actorRole, and the unit
        // reaches the engine through buffSkillMgr.
        engine->actorRole = unit;
        unit->buffSkillMgr = engine;
        Handle<SceneObject> prefab = SceneObject::Create("SkillBuffIcon");
        prefab->SetActive(false);
        // Applications that pass an icon name take their icons from this pool; the cleanse tests
        // count how many are still out.
        ObjectPool::Instance().AddPrefab("SkillBuffIcon", prefab, 40);
    }

    // The record is shared, not copied, so a test can change a value on it afterwards and apply it
    // again to get a refresh with new numbers.
    static SkillRecord Buff(int id, float duration, Values v = {}) {
        SkillRecord skill = Skill(id);
        skill->BuffDuration = duration;
        skill->AtkBufValue = v.atk;
        skill->DefBufValue = v.def;
        skill->HpBufValue = v.hp;
        skill->MaxHpBufValue = v.maxHp;
        return skill;
    }
    // Applies and returns the unit's record of (type, skill), or null.
    BuffRecord Apply(const SkillRecord& skill, int type, RoleHandle caster = {}, std::string icon = "") {
        engine->SkillBuff(unit->HeroInfo, skill, std::move(caster), type, std::move(icon), "", true);
        // Looking the record up afterwards, rather than trusting the call, gives null when the
        // application left no record, as with a stun that fails its chance or a cleanse.
        return Find(type, skill->Id);
    }
    // Type and skill id together identify a record, so tests use a new id when they want a second
    // record and the same id when they want a refresh. The buff list is searched before the debuff
    // list.
    BuffRecord Find(int type, int id) const {
        for (const BuffList& list : {engine->BuffSkillList, engine->debuffList})
            for (const BuffRecord& buff : *list)
                if (buff->Type == type && buff->Id == id) return buff;
        return nullptr;
    }
    bool InBuffs(const BuffRecord& buff) const {
        return std::find(engine->BuffSkillList->begin(), engine->BuffSkillList->end(), buff) !=
               engine->BuffSkillList->end();
    }
    bool InDebuffs(const BuffRecord& buff) const {
        return std::find(engine->debuffList->begin(), engine->debuffList->end(), buff) != engine->debuffList->end();
    }
    size_t Records() const { return engine->BuffSkillList->size() + engine->debuffList->size(); }
    BuffProperty& T() const { return *unit->HeroInfo->BuffProperty; }
    float Hp() const { return unit->HeroInfo->Hp(); }
    // Null stands for a machine that has not entered a state yet, which is how the unit starts;
    // tests use it to show that a rejected stun never moved the machine.
    FSMStateID State() const {
        auto current = unit->stateMachine->GetCurrentState();
        return current ? current->ID() : FSMStateID::Null;
    }

    RoleHandle unit;
    Handle<SkillBuffManager> engine;
};

// ---- Amount types: the totals follow the record, through a refresh, and come back when it ends ----

using Read = float (*)(const BuffProperty&);

// One amount type with one input. The value picks the rule: 1.2 is read as a ratio of the base
// stat, 50 as a flat amount, and the sign of the effect or the type decides the list.
struct AmountCase {
    const char* name;
    int type;
    Values skill;
    Read read;
    float expected; // the total after the application
    // True expects the record in BuffSkillList, false in debuffList; the test checks both lists,
    // so a record in the two at once fails.
    bool buffList;
};

// Ratios of type 1 add (ratio - 1) times the base: 0.8 on attack 500 gives -100. Type 25 works on
// a scale of 1000 and switches at 1: 1.1 gives +100, while 0.5 gives -500 and 1 gives -1000. Type
// 15 turns a flat defence value into less damage taken, so 50 becomes -50. Type 24 cuts towards
// zero, 3.7 to 3 and -2.5 to -2.
const AmountCase kAmountCases[] = {
    {"attack ratio up", 1, {.atk = 1.2f}, [](const BuffProperty& t) { return t.Attk; }, 100, true},
    {"attack ratio down", 1, {.atk = 0.8f}, [](const BuffProperty& t) { return t.Attk; }, -100, false},
    {"attack amount", 1, {.atk = 50}, [](const BuffProperty& t) { return t.Attk; }, 50, true},
    {"defence ratio", 1, {.def = 1.5f}, [](const BuffProperty& t) { return t.Def; }, 50, true},
    {"max HP ratio truncated", 1, {.maxHp = 0.9f}, [](const BuffProperty& t) { return float(t.MaxHP); }, -100, false},
    {"reflect flat", 10, {.atk = 5}, [](const BuffProperty& t) { return t.Reflect; }, 5, true},
    {"reflect flat negative", 10, {.atk = -3}, [](const BuffProperty& t) { return t.Reflect; }, -3, false},
    {"reflect rate", 10, {.atk = 0.3f}, [](const BuffProperty& t) { return t.ReflectRate; }, 0.3f, true},
    {"reflect rate negative", 10, {.atk = -0.5f}, [](const BuffProperty& t) { return t.ReflectRate; }, -0.5f, false},
    {"vulnerability", 13, {.atk = 40}, [](const BuffProperty& t) { return t.EasyDamage; }, 40, false},
    {"vulnerability negative", 13, {.atk = -10}, [](const BuffProperty& t) { return t.EasyDamage; }, -10, false},
    {"damage taken ratio up", 15, {.def = 1.2f}, [](const BuffProperty& t) { return t.EasyDamageRatio; }, 1.2f, true},
    {"damage taken ratio down",
     15,
     {.def = 0.8f},
     [](const BuffProperty& t) { return t.EasyDamageRatio; },
     0.8f,
     false},
    {"damage taken amount", 15, {.def = 50}, [](const BuffProperty& t) { return t.EasyDamage; }, -50, true},
    {"recovery ratio", 17, {.hp = 1.5f}, [](const BuffProperty& t) { return t.RecoverRatio; }, 1.5f, true},
    {"recovery of 0 or less", 17, {.hp = -2}, [](const BuffProperty& t) { return t.RecoverRatio; }, 0, false},
    {"attack wait rate", 20, {.atk = 2}, [](const BuffProperty& t) { return t.waitAtkTimeRate; }, 2, false},
    {"restraint rate", 22, {.atk = 1.5f}, [](const BuffProperty& t) { return t.soliderRestrainRate; }, 1.5f, true},
    {"restraint rate down",
     22,
     {.atk = 0.5f},
     [](const BuffProperty& t) { return t.soliderRestrainRate; },
     0.5f,
     false},
    {"energy bonus truncated", 24, {.atk = 3.7f}, [](const BuffProperty& t) { return float(t.EneryPoint); }, 3, true},
    {"energy malus truncated",
     24,
     {.atk = -2.5f},
     [](const BuffProperty& t) { return float(t.EneryPoint); },
     -2,
     false},
    {"extra damage ratio", 25, {.atk = 1.1f}, [](const BuffProperty& t) { return t.extraDamage; }, 100, true},
    {"extra damage up to 1", 25, {.atk = 0.5f}, [](const BuffProperty& t) { return t.extraDamage; }, -500, false},
    {"extra damage of 1", 25, {.atk = 1}, [](const BuffProperty& t) { return t.extraDamage; }, -1000, false},
    {"extra damage amount", 25, {.atk = 40}, [](const BuffProperty& t) { return t.extraDamage; }, 40, true},
    {"skill damage ratio", 26, {.atk = 1.3f}, [](const BuffProperty& t) { return t.skillDamageRate; }, 1.3f, true},
    {"skill damage ratio down",
     26,
     {.atk = 0.7f},
     [](const BuffProperty& t) { return t.skillDamageRate; },
     0.7f,
     false},
    {"skill damage amount", 26, {.atk = 100}, [](const BuffProperty& t) { return t.skillDamage; }, 100, true},
};

// Each case goes through apply, refresh and end on the same unit. The check for zero records at
// the bottom matters: a leftover would add to the next case's total.
TEST_F(BuffTypesTest, AmountTypesAddTheirAmountKeepItThroughARefreshAndTakeItAllBack) {
    int id = 1;
    for (const AmountCase& c : kAmountCases) {
        SCOPED_TRACE(c.name);
        // The resting value comes from a default BuffProperty because it is not 0 for all totals;
        // RecoverRatio, for example, rests at 1.
        const float neutral = c.read(BuffProperty{});
        SkillRecord skill = Buff(id++, kShort, c.skill);
        BuffRecord buff = Apply(skill, c.type);
        ASSERT_TRUE(buff);
        EXPECT_NEAR(c.read(T()), c.expected, 1e-3f);
        EXPECT_EQ(InBuffs(buff), c.buffList);
        EXPECT_EQ(InDebuffs(buff), !c.buffList);

        // The same skill again: the time starts over, the totals hold one amount, not two and not a raw value.
        Seconds(1.05f);
        // Getting the same record back proves the refresh reused it instead of adding a second
        // one.
        EXPECT_EQ(Apply(skill, c.type), buff);
        EXPECT_NEAR(c.read(T()), c.expected, 1e-3f);

        // The refresh put the time back to 1.5 s, so two more passes are needed (1.5, 0.5, -0.5);
        // 2.6 s covers them.
        Seconds(kShort + 1.1f);
        EXPECT_FALSE(Find(c.type, skill->Id));
        EXPECT_NEAR(c.read(T()), neutral, 1e-3f);
        EXPECT_EQ(Records(), 0u);
    }
}

// The refresh has to swap the old amount for the new one. Attack goes from 100 to 500 * 0.4 = 200,
// and maximum HP from 100 to the flat 200; adding on top would give 300 for both.
TEST_F(BuffTypesTest, ARefreshWithANewValueMovesTheTotalToTheNewAmount) {
    SkillRecord skill = Buff(1, kShort, {.atk = 1.2f, .maxHp = 1.1f});
    Apply(skill, 1);
    skill->AtkBufValue = 1.4f;
    skill->MaxHpBufValue = 200;
    Apply(skill, 1);
    EXPECT_NEAR(T().Attk, 200, 1e-3f);
    EXPECT_EQ(T().MaxHP, 200);
    Seconds(kShort + 1.1f);
    EXPECT_NEAR(T().Attk, 0, 1e-3f);
    EXPECT_EQ(T().MaxHP, 0);
}

// 1.2 gives 100 and the flat 50 joins it for 150. When the short record ends it takes back its own
// 100 and leaves 50.
TEST_F(BuffTypesTest, TwoSkillsOfOneTypeAddUpAndEachEndTakesBackItsOwn) {
    Apply(Buff(1, kShort, {.atk = 1.2f}), 1);
    Apply(Buff(2, kLong, {.atk = 50}), 1);
    EXPECT_NEAR(T().Attk, 150, 1e-3f);
    Seconds(kShort + 1.1f);
    EXPECT_NEAR(T().Attk, 50, 1e-3f);
}

TEST_F(BuffTypesTest, TheEndOfAMaximumHpBuffCutsTheHpBackToTheMaximumLeft) {
    Apply(Buff(1, kShort, {.maxHp = 1.5f}), 1);
    EXPECT_EQ(T().MaxHP, 500);
    // 1400 fits under the raised maximum of 1500 but not under the 1000 that remains, so the end
    // of the buff has to cut it.
    unit->HeroInfo->SetHp(1400);
    Seconds(kShort + 1.1f);
    EXPECT_EQ(Hp(), kMaxHp);

    unit->HeroInfo->SetHp(700); // below the maximum it stays
    Apply(Buff(2, kShort, {.maxHp = 1.5f}), 1);
    Seconds(kShort + 1.1f);
    EXPECT_EQ(Hp(), 700);
}

// ---- Flag types: the flag lasts while any record of its type does ----

struct FlagCase {
    // One type that sets a flag. Its flag is shared by all records of the type, so an end may
    // clear it only when no other record of that type is left.
    const char* name;
    int type;
    Values skill;
    bool (*flag)(const BuffProperty&); // with odds 0 a set flag always reads true
    // Null for a type whose flag is a plain bool without odds; the odds test skips such a case.
    float (*odds)(const BuffProperty&);
    bool buffList;
};

const FlagCase kFlagCases[] = {
    {"ignore defence",
     2,
     {.atk = 0},
     [](const BuffProperty& t) { return t.IgnoreDef(); },
     [](const BuffProperty& t) { return t._IgnoreDefOdds; },
     true},
    {"ignore damage",
     6,
     {.def = 0},
     [](const BuffProperty& t) { return t.IgnoreDamage(); },
     [](const BuffProperty& t) { return t.IgnoreDamageOdds; },
     true},
    {"silence", 7, {.atk = 1}, [](const BuffProperty& t) { return t.DontSkill; }, nullptr, false},
    {"dodge",
     9,
     {.def = 0},
     [](const BuffProperty& t) { return t.Dodge(); },
     [](const BuffProperty& t) { return t.DodgeOdds; },
     true},
    {"combo",
     14,
     {.atk = 0},
     [](const BuffProperty& t) { return t.LinkAtk(); },
     [](const BuffProperty& t) { return t._LinkAtkOdds; },
     true},
};

// Two overlapping records show that the end of one does not clear the flag. The first is applied
// at 0 s and ends at the 2 s pass; the second, applied at 1.05 s, ends at the 3 s pass.
TEST_F(BuffTypesTest, AFlagStaysUntilTheLastRecordOfItsTypeEnds) {
    int id = 1;
    for (const FlagCase& c : kFlagCases) {
        SCOPED_TRACE(c.name);
        BuffRecord first = Apply(Buff(id++, kShort, c.skill), c.type);
        ASSERT_TRUE(first);
        EXPECT_EQ(c.buffList ? InBuffs(first) : InDebuffs(first), true);
        EXPECT_TRUE(c.flag(T()));
        Seconds(1.05f);
        Apply(Buff(id++, kShort, c.skill), c.type);
        Seconds(1.05f); // the first ends
        // id has moved on twice since the first record was made, so id - 2 is the first one's id.
        EXPECT_FALSE(Find(c.type, id - 2));
        EXPECT_TRUE(c.flag(T()));
        Seconds(1.05f); // the second ends
        EXPECT_EQ(Records(), 0u);
        EXPECT_FALSE(c.flag(T()));
    }
}

TEST_F(BuffTypesTest, EachApplicationWritesTheOddsOfItsFlag) {
    int id = 1;
    for (const FlagCase& c : kFlagCases) {
        if (!c.odds) continue;
        SCOPED_TRACE(c.name);
        // Types 6 and 9 take their odds from the defence value, the others from the attack value,
        // so the 0.25 must go into the matching field.
        Values odds = c.skill;
        (c.type == 6 || c.type == 9 ? odds.def : odds.atk) = 0.25f;
        Apply(Buff(id++, kLong, odds), c.type);
        EXPECT_EQ(c.odds(T()), 0.25f);
        // Reading such a flag makes a new draw each time, so the odds are measured by counting:
        // about 500 of 2000 reads should be true. The tolerance of 0.04 is about four standard
        // deviations.
        int set = 0;
        for (int i = 0; i < 2000; ++i)
            set += c.flag(T()) ? 1 : 0;
        EXPECT_NEAR(set / 2000.0, 0.25, 0.04);
    }
}

// Only the alpha may change, from 1 to 0.5 and back; the three colour parts must survive both the
// start and the end.
TEST_F(BuffTypesTest, DodgeMakesTheSpriteHalfTransparentAndKeepsItsColour) {
    unit->sprite = unit->sceneObject().AddComponent<SpriteRenderer>();
    unit->sprite->color = Color{0.2f, 0.4f, 0.6f, 1};
    Apply(Buff(1, kShort), 9);
    EXPECT_EQ(unit->sprite->color, (Color{0.2f, 0.4f, 0.6f, 0.5f}));
    Seconds(kShort + 1.1f);
    EXPECT_EQ(unit->sprite->color, (Color{0.2f, 0.4f, 0.6f, 1}));
}

// Silence (7) and stun (12) write the same DontSkill flag, but each end looks for other records of
// its own type alone. The loop tries both orders, then the last part shows the contrast with two
// silences.
TEST_F(BuffTypesTest, TheLastSilenceOrStunToEndLiftsTheSkillLockEvenWhileTheOtherLasts) {
    for (bool stunEndsFirst : {true, false}) {
        SCOPED_TRACE(stunEndsFirst ? "stun ends first" : "silence ends first");
        // The ids can be used again in the second round because the long wait below has ended both
        // records.
        Apply(Buff(1, stunEndsFirst ? kLong : kShort, {.atk = 1}), 7);
        Apply(Buff(2, stunEndsFirst ? kShort : kLong, {.atk = 1}), 12);
        ASSERT_EQ(Records(), 2u);
        Seconds(kShort + 1.1f);
        EXPECT_EQ(Records(), 1u);
        EXPECT_FALSE(T().DontSkill); // one flag for both: a stun's end lifts a silence, and the other way round
        Seconds(kLong);
        EXPECT_EQ(Records(), 0u);
        EXPECT_FALSE(T().DontSkill);
    }
    // Two of one type: only the last one's end lifts it.
    Apply(Buff(3, kShort, {.atk = 1}), 7);
    Apply(Buff(4, kLong, {.atk = 1}), 7);
    Seconds(kShort + 1.1f);
    EXPECT_TRUE(T().DontSkill);
    Seconds(kLong);
    EXPECT_FALSE(T().DontSkill);
}

// ---- Stun and taunt move the unit's state machine ----

TEST_F(BuffTypesTest, AStunHoldsTheUnitInItsStunnedStateUntilTheLastStunEnds) {
    Apply(Buff(1, kShort, {.atk = 1}), 12);
    EXPECT_EQ(State(), FSMStateID::DizzinessState);
    EXPECT_TRUE(T().DontSkill);
    Seconds(1.05f);
    Apply(Buff(2, kShort, {.atk = 1}), 12);
    Seconds(1.05f); // the first ends
    EXPECT_EQ(State(), FSMStateID::DizzinessState);
    Seconds(1.05f);
    EXPECT_EQ(State(), FSMStateID::IdleState);
    EXPECT_FALSE(T().DontSkill);
}

TEST_F(BuffTypesTest, AStunThatFailsItsChanceChangesNothing) {
    Apply(Buff(1, kShort, {.atk = 0}), 12); // a draw above 0 fails the gate
    EXPECT_EQ(Records(), 0u);
    EXPECT_EQ(State(), FSMStateID::Null);
    EXPECT_FALSE(T().DontSkill);
}

// A taunt points attackTarget at the caster's transform. Its end both sets the idle state and lets
// go of that target.
TEST_F(BuffTypesTest, ATauntTurnsTheUnitOnTheCasterAndItsEndSendsTheUnitToIdle) {
    RoleHandle caster = Unit("Taunter", {3, 0, 0}, false);
    BuffRecord taunt = Apply(Buff(1, kShort), 19, caster);
    ASSERT_TRUE(taunt);
    EXPECT_TRUE(InDebuffs(taunt));
    EXPECT_EQ(unit->attackTarget.Raw(), &caster->transform());
    Seconds(kShort + 1.1f);
    EXPECT_EQ(State(), FSMStateID::IdleState);
    EXPECT_NE(unit->attackTarget.Raw(), &caster->transform());
}

// The taunt's end sets the state directly, whatever the unit is in: a stunned unit walks free, while the stun
// keeps its skill lock until its own end.
TEST_F(BuffTypesTest, ATauntThatEndsDuringAStunSendsTheUnitToIdleAndTheStunKeepsItsLock) {
    RoleHandle caster = Unit("Taunter", {3, 0, 0}, false);
    Apply(Buff(1, kShort), 19, caster);
    // With 4.5 s the stun outlives the taunt: at the 2 s pass the taunt is spent while the stun
    // has 2.5 s left, which run out at the 5 s pass.
    Apply(Buff(2, kShort + 3, {.atk = 1}), 12);
    ASSERT_EQ(State(), FSMStateID::DizzinessState);
    Seconds(kShort + 1.1f);
    EXPECT_FALSE(Find(19, 1));
    ASSERT_TRUE(Find(12, 2));
    EXPECT_FALSE(unit->attackTarget);
    EXPECT_EQ(State(), FSMStateID::IdleState);
    EXPECT_TRUE(T().DontSkill);
    Seconds(3);
    EXPECT_FALSE(Find(12, 2));
    EXPECT_FALSE(T().DontSkill);
}

// With no caster there is nothing to turn to, so the target chosen before must stay and not be
// cleared.
TEST_F(BuffTypesTest, ATauntWithoutACasterLeavesTheTargetAlone) {
    RoleHandle enemy = Unit("Enemy", {3, 0, 0}, false);
    unit->attackTarget = Handle<Transform>(&enemy->transform());
    Apply(Buff(1, kLong), 19);
    EXPECT_EQ(unit->attackTarget.Raw(), &enemy->transform());
}

TEST_F(BuffTypesTest, TheAttackWaitRateSetsTheRegisteredWaitStatesIntervalAndItsEndRestoresIt) {
    // The check reads the state object registered in the machine, since that is the one whose
    // interval the unit would wait by.
    auto wait =
        std::dynamic_pointer_cast<RoleWaitAtkState>(unit->stateMachine->GetFSMState(FSMStateID::WaitAttackState));
    ASSERT_TRUE(wait);
    Apply(Buff(1, kShort, {.atk = 2}), 20);
    EXPECT_FLOAT_EQ(wait->attWaitTime, kWaitAtkTime / 2);
    Seconds(kShort + 1.1f);
    EXPECT_FLOAT_EQ(wait->attWaitTime, kWaitAtkTime);

    // Rates that add up to nothing give no interval: the state keeps the one it had.
    Apply(Buff(2, kLong, {.atk = 0}), 20);
    EXPECT_EQ(T().waitAtkTimeRate, 0);
    EXPECT_FLOAT_EQ(wait->attWaitTime, kWaitAtkTime);
}

// ---- Tick types ----

struct GrowthCase {
    // One type that grows a total tick by tick. The accessor returns a pointer because the test
    // also writes the total, to place it near the limit.
    const char* name;
    int type;
    float* (*total)(BuffProperty&);
    float start, value, max;
};

// Unlike the amount types, what growth has added is kept after the record ends. With 20 a tick the
// total goes 40 at application, 60 after 1 s and 80 after 2 s, then stays at 80.
TEST_F(BuffTypesTest, GrowthTicksAtOnceTwiceThenEverySecondWithinItsRangeAndStays) {
    const GrowthCase cases[] = {
        {"attack", 3, [](BuffProperty& t) { return &t.Attk; }, 0, 20, 8000},
        {"defence", 4, [](BuffProperty& t) { return &t.Def; }, 0, 20, 200},
    };
    int id = 1;
    for (const GrowthCase& c : cases) {
        SCOPED_TRACE(c.name);
        float& total = *c.total(T());
        total = c.start;
        Values v;
        (c.type == 3 ? v.atk : v.def) = c.value;
        Apply(Buff(id++, 2.5f, v), c.type);
        EXPECT_EQ(total, c.start + 2 * c.value); // its own step and the new routine's first pass
        Seconds(1.05f);
        EXPECT_EQ(total, c.start + 3 * c.value);
        Seconds(3);
        EXPECT_EQ(Records(), 0u);
        EXPECT_EQ(total, c.start + 4 * c.value); // passes at 1 and 2 s; none at the pass it ends at

        // Half a step below the limit, the next tick would overshoot: attack at 7990 plus 20 must
        // stop at 8000. A value of minus the maximum then takes the total down to 0.
        total = c.max - c.value / 2;
        Apply(Buff(id++, kLong, v), c.type);
        EXPECT_EQ(total, c.max);
        v = {};
        (c.type == 3 ? v.atk : v.def) = -c.max;
        BuffRecord down = Apply(Buff(id++, kLong, v), c.type);
        EXPECT_TRUE(InDebuffs(down));
        EXPECT_EQ(total, 0);
        // Emptying the lists directly skips the normal end of the records. The wait that follows
        // lets the tick routine find nothing to do and stop, so the next case starts a new routine
        // and gets its two ticks at once again.
        engine->BuffSkillList->clear();
        engine->debuffList->clear();
        Seconds(1.05f);
    }
}

// The expected HP is that right after application, which ticks twice because no routine is running
// yet. With a maximum of 2000, 1.05 would heal 100 a tick but 1990 is capped at 2000, and -100
// takes 1000 down to 800.
TEST_F(BuffTypesTest, HpPerSecondHealsUpToTheMaximumAndDamagesDownToNothing) {
    struct Case {
        const char* name;
        float hp, value, after;
    };
    const Case cases[] = {
        {"a ratio heals what is missing, not the ratio", 1990, 1.05f, 2000},
        {"an amount heals per tick", 1800, 50, 1900},
        {"damage stops at 0", 250, -300, 0},
        {"damage per tick", 1000, -100, 800},
        {"30 is an amount", 1000, 30, 1060},
        // A share below 1 is a loss of (v - 1) of the maximum a tick; it stops at 0 like any damage.
        {"a share below 1 stops at 0", 300, 0.5f, 0},
    };
    unit->HeroInfo->HeroProperty->MaxHP = 2000;
    int id = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        unit->HeroInfo->SetHp(c.hp);
        BuffRecord buff = Apply(Buff(id++, kShort, {.hp = c.value}), 5);
        EXPECT_EQ(Hp(), c.after);
        EXPECT_EQ(InBuffs(buff), c.value >= 1);
        // The record must end and the routine stop here, or the next case would get one tick at
        // application instead of two.
        Seconds(kShort + 1.1f);
        EXPECT_EQ(Records(), 0u);
    }
}

// A recovery ratio above 1 also softens HP loss: at 1.5 a loss of 100 counts as 50, so HP goes
// 1000, 950, 900. Once the ratio is back at 1 the full 100 is lost, giving 800.
TEST_F(BuffTypesTest, TheRecoveryRatioScalesHpDamageAndItsEndRestoresIt) {
    BuffRecord recovery = Apply(Buff(1, kLong, {.hp = 1.5f}), 17);
    EXPECT_EQ(T().RecoverRatio, 1.5f);
    Apply(Buff(2, kLong, {.hp = -100}), 5); // the routine runs already: one tick, its own
    EXPECT_EQ(Hp(), 950);
    // Spending the time by hand makes the recovery end at the very next pass, while the damage
    // record runs on.
    recovery->DurationTime = 0;
    Seconds(1.05f); // the pass ticks the damage before it clears the spent recovery
    EXPECT_EQ(Hp(), 900);
    EXPECT_EQ(T().RecoverRatio, 1);
    Seconds(1);
    EXPECT_EQ(Hp(), 800);
}

TEST_F(BuffTypesTest, ARecoveryRatioOfNothingDoublesHpDamageYetStopsItAt0) {
    Apply(Buff(1, kLong, {.hp = 0.0001f}), 17); // a ratio near 0: every HP loss counts almost twice
    // Guards the setup: if the tiny value were not taken as a ratio, the loss would not be nearly
    // doubled and the check for 0 would prove nothing.
    ASSERT_LT(T().RecoverRatio, 0.01f);
    unit->HeroInfo->SetHp(150);
    Apply(Buff(2, kLong, {.hp = -100}), 5); // the check sees 150 - 100 >= 0; the scaled loss is about 200
    // 150 less about 200 would be negative, so the limit has to hold for the scaled loss too, not
    // just for the raw one.
    EXPECT_EQ(Hp(), 0);
}

// The bonus of 2 joins each gain of 5, so a tick gives 7. The 2.5 s record ticks at application
// and at two passes, 21 in all, and adds nothing at the pass it ends at.
TEST_F(BuffTypesTest, EnergyPerSecondGoesToTheHeroWithItsBonus) {
    HeroProperty& hero = *unit->HeroInfo->HeroProperty;
    Apply(Buff(1, kLong, {.atk = 2}), 24); // +2 on every gain
    Apply(Buff(2, 2.5f, {.atk = 5}), 23);  // the routine runs already: one tick, its own
    EXPECT_EQ(hero.SkillPointCount, 7);
    Seconds(1.05f);
    EXPECT_EQ(hero.SkillPointCount, 2 * 7);
    Seconds(2);
    EXPECT_EQ(hero.SkillPointCount, 3 * 7); // it ran out at the third pass
    Seconds(1.05f);
    EXPECT_EQ(hero.SkillPointCount, 3 * 7);

    hero.SkillPointCount = 95; // never above the hero's full energy
    Apply(Buff(3, kLong, {.atk = 5}), 23);
    EXPECT_EQ(hero.SkillPointCount, 100);
}

// The total is count times value and is worked out anew at a tick or a refresh: 3 * 10 = 30, 5 *
// 10 = 50, 5 * 20 = 100, 6 * 20 = 120. The end must take back the latest amount, 120, not the 30
// it began with.
TEST_F(BuffTypesTest, AttackPerDeadSoldierFollowsTheCountAtEveryTickAndEndsAtNothing) {
    unit->SetHadDieSoliderNum(3);
    SkillRecord skill = Buff(1, 2.5f, {.atk = 10});
    BuffRecord buff = Apply(skill, 8);
    ASSERT_TRUE(buff);
    EXPECT_TRUE(InBuffs(buff));
    EXPECT_EQ(T().Attk, 30); // no tick at application
    // Changing the count does not touch the total by itself; the next pass picks it up.
    unit->SetHadDieSoliderNum(5);
    Seconds(1.05f);
    EXPECT_EQ(T().Attk, 50);
    skill->AtkBufValue = 20; // a refresh with a new value per soldier
    Apply(skill, 8);
    EXPECT_EQ(T().Attk, 100);
    unit->SetHadDieSoliderNum(6);
    Seconds(1);
    EXPECT_EQ(T().Attk, 120);
    Seconds(3);
    EXPECT_EQ(Records(), 0u);
    EXPECT_EQ(T().Attk, 0);
}

// ---- Types with steps of their own ----

TEST_F(BuffTypesTest, StunResistanceOfNothingResistsFullyAndARefreshKeepsIt) {
    SkillRecord skill = Buff(1, kLong, {.def = 0});
    BuffRecord resistance = Apply(skill, 16);
    EXPECT_EQ(resistance->DefBuffValue, 1);
    Apply(skill, 16);
    EXPECT_EQ(resistance->DefBuffValue, 1);
    // Many stuns with full chance make a partial resistance show: if each were resisted with a
    // chance of 0.9, all 50 would fail only about once in 200 runs.
    for (int i = 0; i < 50; ++i)
        Apply(Buff(100 + i, kLong, {.atk = 1}), 12);
    EXPECT_EQ(Records(), 1u);
    EXPECT_EQ(State(), FSMStateID::Null);

    skill->DefBufValue = 0.25f;
    Apply(skill, 16);
    EXPECT_EQ(resistance->DefBuffValue, 0.25f);
}

TEST_F(BuffTypesTest, TheWeakenedTargetBonusConvertsItsValuesAndEndsWithTheFirstRecordToEnd) {
    struct Case {
        float atk, extra;
        bool buffList;
    };
    int id = 1;
    for (Case c : {Case{1.2f, 200, true}, Case{0.3f, -300, false}, Case{50, 50, true}, Case{-5, -5, false}}) {
        BuffRecord buff = Apply(Buff(id++, kLong, {.atk = c.atk, .hp = 0.3f}), 18);
        EXPECT_EQ(T().hpValueAttckBuff, buff);
        EXPECT_NEAR(buff->AtkBuffValue, c.extra, 1e-3f) << c.atk;
        EXPECT_EQ(buff->HPBuffValue, 0.3f);
        EXPECT_EQ(InBuffs(buff), c.buffList) << c.atk;
    }
    engine->BuffSkillList->clear();
    engine->debuffList->clear();

    for (bool newerEndsFirst : {false, true}) {
        SCOPED_TRACE(newerEndsFirst ? "the newer ends first" : "the older ends first");
        BuffRecord older = Apply(Buff(id++, newerEndsFirst ? kLong : kShort, {.atk = 40}), 18);
        Seconds(1.05f);
        // At 0.5 s the newer record ends at the next pass while the older has most of its 30 s
        // left; in the other round the older one has 0.5 s left at this point and goes first.
        BuffRecord newer = Apply(Buff(id++, newerEndsFirst ? 0.5f : kLong, {.atk = 40}), 18);
        EXPECT_EQ(T().hpValueAttckBuff, newer);
        Seconds(1.05f);
        EXPECT_EQ(Records(), 1u);
        EXPECT_FALSE(T().hpValueAttckBuff) << "one record ended while the other still runs";
        Seconds(kLong + 1);
        EXPECT_EQ(Records(), 0u);
        EXPECT_FALSE(T().hpValueAttckBuff);
    }
}

// The cleanse must run the normal end of each debuff, not just empty the list: the extra damage
// returns to 0, the skill lock lifts and the stunned unit goes idle. The icon names are given so
// that the icon list and pool can be checked too.
TEST_F(BuffTypesTest, ACleanseEndsEveryDebuffAtOnceAndLeavesTheBuffs) {
    Apply(Buff(1, kLong, {.atk = 40}), 13, {}, "weak");
    Apply(Buff(2, kLong, {.atk = 1}), 12, {}, "stun");
    Apply(Buff(3, kLong, {.atk = 1.2f}), 1, {}, "atk");
    ASSERT_EQ(engine->debuffList->size(), 2u);
    ASSERT_EQ(State(), FSMStateID::DizzinessState);

    Apply(Buff(4, kLong), 11, {}, "clean");
    EXPECT_TRUE(engine->debuffList->empty());
    EXPECT_EQ(T().EasyDamage, 0);
    EXPECT_FALSE(T().DontSkill);
    EXPECT_EQ(State(), FSMStateID::IdleState);
    ASSERT_EQ(engine->BuffSkillList->size(), 1u); // the attack buff; the cleanse leaves no record
    EXPECT_NEAR(T().Attk, 100, 1e-3f);
    ASSERT_EQ(engine->IconList->size(), 1u);
    EXPECT_EQ(engine->IconList->front(), engine->BuffSkillList->front());
    // The attack icon was added last; with the others gone it must move up to the first place, at
    // x 0.
    EXPECT_EQ(engine->IconList->front()->buffIcon->transform().localPosition().x, 0);
    auto& pool = ObjectPool::Instance().dicPoolData["SkillBuffIcon"];
    // Icons created less those lying idle in the pool are the ones in use, here the attack buff's.
    // A higher number would mean an icon was not handed back.
    EXPECT_EQ(pool.createTotal - static_cast<int>(pool.listGameObject.size()), 1);
}

// With nothing to end, the cleanse must still return its own icon to the pool and leave no tick
// routine running.
TEST_F(BuffTypesTest, ACleanseOnAUnitWithoutBuffsLeavesNothingBehind) {
    Apply(Buff(1, kLong), 11, {}, "clean");
    EXPECT_EQ(Records(), 0u);
    EXPECT_TRUE(engine->IconList->empty());
    EXPECT_FALSE(engine->enumeratorUpdate);
    auto& pool = ObjectPool::Instance().dicPoolData["SkillBuffIcon"];
    EXPECT_EQ(pool.createTotal - static_cast<int>(pool.listGameObject.size()), 0);
}

TEST_F(BuffTypesTest, TypesWithoutAnEffectOnlyJoinTheBuffList) {
    for (int type : {21, 0, 29, -1}) {
        // A copy, not a reference, so the comparison is with the totals before the application.
        // With all four values at 2, a type that did act as type 1 would show up as 500 more
        // attack.
        const BuffProperty before = T();
        // Adding 100 gives each type its own positive skill id, even for type -1.
        BuffRecord buff = Apply(Buff(type + 100, kLong, {.atk = 2, .def = 2, .hp = 2, .maxHp = 2}), type);
        ASSERT_TRUE(buff) << type;
        EXPECT_TRUE(InBuffs(buff));
        EXPECT_EQ(T().Attk, before.Attk);
        EXPECT_EQ(T().MaxHP, before.MaxHP);
    }
}

} // namespace
} // namespace garrison
