// The battle's records: the kind dispatch of a unit's own record, the chance rule of the buff totals, the
// counters as a value type, the clock and what a new record holds.

#include "battle/core/battle_system_data.h"
#include "battle/core/buff_property.h"
#include "battle/core/unit_records.h"
#include "engine/random.h"
#include "engine/reflect.h"
#include "scripthost/script_host_manager.h"
#include "test_files.h"

#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <set>
#include <string>

namespace garrison {
namespace {

// A unit record holding all four kind records, each with its own values, so that a read shows which one it used.
struct FourRecords {
    PersonRecord person = std::make_shared<PersonProperty>();
    FourRecords() {
        person->HeroProperty = std::make_shared<HeroProperty>();
        person->SoliderProperty = std::make_shared<SoliderProperty>();
        person->TDProperty = std::make_shared<TDData>();
        person->buildingProperty = std::make_shared<BuildingData>();
        auto& h = *person->HeroProperty;
        // The stats follow one pattern: a base of 100, 200, 300 or 400 for the record, plus 0 for
        // Hp, 1 for MaxHP, 2 for Def and 3 for Attack. The tests compute their expected values
        // from it, so a tower's Def has to stay 302.
        h.Hp = 100, h.MaxHP = 101, h.Def = 102, h.Attack = 103;
        h.WeaponAtk = "heroAtk", h.WeaponHit = "heroHit", h.AtkSound = "heroSound", h.DeadSound = "heroDead";
        auto& s = *person->SoliderProperty;
        s.Hp = 200, s.MaxHP = 201, s.Def = 202, s.Attack = 203;
        s.WeaponAtk = "soldierAtk", s.WeaponHit = "soldierHit", s.AtkSound = "soldierSound";
        auto& t = *person->TDProperty;
        t.Hp = 300, t.MaxHP = 301, t.Def = 302, t.Attack = 303;
        t.WeaponAtk = "towerAtk", t.WeaponHit = "towerHit", t.AtkSound = "towerSound";
        auto& b = *person->buildingProperty;
        // The building record gets three stats and no attack or names, which is why the building
        // rows below expect nothing for combat.
        b.Hp = 400, b.MaxHP = 401, b.Def = 402;
    }
};

// The order carries meaning: the write test multiplies the enumerator's number by four to find a
// record's first place in AllStats. Hero, Soldier and Tower must stay 0, 1 and 2.
enum class Source { Hero, Soldier, Tower, Building, None };

// One row says, for a raw kind number, which record must answer. Stats and combat are separate
// columns because a building has the first and lacks the second.
struct DispatchRow {
    // Kept as a plain number and cast to ActorType in the tests, so that values such as 255 can be
    // tried as well.
    uint8_t kind;
    Source stats;  // Hp, MaxHP, Def
    Source combat; // Attack and the effect and sound names
    bool deadSound;
};

// Kinds 3 and 5 both lead to the building record. Kinds 4, 6 and 255 lead to none, so their reads
// must give zero or an empty name.
constexpr DispatchRow kDispatch[] = {
    {0, Source::Hero, Source::Hero, true},    {1, Source::Soldier, Source::Soldier, false},
    {2, Source::Tower, Source::Tower, false}, {3, Source::Building, Source::None, false},
    {4, Source::None, Source::None, false},   {5, Source::Building, Source::None, false},
    {6, Source::None, Source::None, false},   {255, Source::None, Source::None, false},
};

// Gives the record's Hp, from which the other stats are counted up. None gives 0, so callers must
// not add an offset to it.
float Base(Source s) {
    switch (s) {
    case Source::Hero:
        return 100;
    case Source::Soldier:
        return 200;
    case Source::Tower:
        return 300;
    case Source::Building:
        return 400;
    case Source::None:
        break;
    }
    return 0;
}

std::string Prefix(Source s) {
    switch (s) {
    case Source::Hero:
        return "hero";
    case Source::Soldier:
        return "soldier";
    case Source::Tower:
        return "tower";
    // Building lands here together with None, because the building record has no effect or sound
    // names to tell apart.
    default:
        return "";
    }
}

// Each record's stats, to see which one a write reached.
std::vector<float> AllStats(const PersonProperty& p) {
    // The order is fixed: hero at 0 to 3, soldier at 4 to 7, tower at 8 to 11, building at 12 to
    // 14. All four records are dereferenced, so this works on a unit from FourRecords and not on a
    // bare PersonProperty.
    return {p.HeroProperty->Hp,     p.HeroProperty->MaxHP,     p.HeroProperty->Def,    p.HeroProperty->Attack,
            p.SoliderProperty->Hp,  p.SoliderProperty->MaxHP,  p.SoliderProperty->Def, p.SoliderProperty->Attack,
            p.TDProperty->Hp,       p.TDProperty->MaxHP,       p.TDProperty->Def,      p.TDProperty->Attack,
            p.buildingProperty->Hp, p.buildingProperty->MaxHP, p.buildingProperty->Def};
}

TEST(PersonKindDispatch, EachKindReadsTheRecordOfItsKindAndOthersAnswerFixedValues) {
    for (const DispatchRow& row : kDispatch) {
        SCOPED_TRACE("kind " + std::to_string(row.kind));
        // Built anew for each row, so nothing carries over from one kind to the next.
        FourRecords records;
        PersonProperty& p = *records.person;
        p.AcotrType = static_cast<ActorType>(row.kind);
        EXPECT_EQ(p.Hp(), Base(row.stats));
        // None needs its own branch here: Base gives 0 for it, and adding the offset would expect
        // 1 where the answer is 0.
        EXPECT_EQ(p.MaxHP(), row.stats == Source::None ? 0 : Base(row.stats) + 1);
        EXPECT_EQ(p.Def(), row.stats == Source::None ? 0 : Base(row.stats) + 2);
        EXPECT_EQ(p.Attack(), row.combat == Source::None ? 0 : Base(row.combat) + 3);
        const std::string prefix = Prefix(row.combat);
        // An empty prefix means no record answers, so the whole name must be empty and not a bare
        // "Atk".
        EXPECT_EQ(p.WeaponAtk(), prefix.empty() ? "" : prefix + "Atk");
        EXPECT_EQ(p.WeaponHit(), prefix.empty() ? "" : prefix + "Hit");
        EXPECT_EQ(p.AtkSound(), prefix.empty() ? "" : prefix + "Sound");
        EXPECT_EQ(p.DeadSound(), row.deadSound ? "heroDead" : "");
    }
}

// Takes a snapshot of all fifteen stats, writes through the unit, and changes in the snapshot just
// the places the kind should reach. Comparing the whole list also shows a write that strayed into
// another record.
TEST(PersonKindDispatch, WritesLandInTheRecordOfTheKindOrNowhere) {
    for (const DispatchRow& row : kDispatch) {
        SCOPED_TRACE("kind " + std::to_string(row.kind));
        FourRecords records;
        PersonProperty& p = *records.person;
        p.AcotrType = static_cast<ActorType>(row.kind);
        std::vector<float> expected = AllStats(p);
        // Turns a record and a stat number into a place in AllStats. Tower and Def give 2 * 4 + 2
        // = 10. No place means that the write must vanish.
        auto at = [&](Source s, int member) -> std::optional<size_t> {
            if (s == Source::None) return std::nullopt;
            // The building's stats start at 12 and there are three of them, so stat 3 has no
            // place; 12 + 3 would lie past the end of the list.
            if (s == Source::Building) return member == 3 ? std::nullopt : std::optional<size_t>(12 + member);
            return static_cast<size_t>(s) * 4 + member;
        };
        // The new values 1 to 4 differ from all the starting stats, which begin at 100, so a write
        // can't pass unnoticed.
        p.SetHp(1), p.SetMaxHP(2), p.SetDef(3), p.SetAttack(4);
        if (auto i = at(row.stats, 0)) expected[*i] = 1;
        if (auto i = at(row.stats, 1)) expected[*i] = 2;
        if (auto i = at(row.stats, 2)) expected[*i] = 3;
        // Attack follows the combat column. For kind 3 that is None, so SetAttack must change
        // nothing although the three writes before it reach the building.
        if (auto i = at(row.combat, 3)) expected[*i] = 4;
        // For kinds 4, 6 and 255 the expected list is still the untouched snapshot.
        EXPECT_EQ(AllStats(p), expected);
    }
}

TEST(PersonKindDispatch, ThroughReflectionATowerUnitWritesTheTowerRecordItWasGiven) {
    auto tower = std::make_shared<TDData>();
    tower->Hp = 50;
    auto person = std::make_shared<PersonProperty>();
    person->AcotrType = ActorType::TD;
    // The unit shares the tower record with the test, which is what lets the test see the write
    // from outside further down.
    person->TDProperty = tower;
    Value self = ToValue(person);
    // The lookup starts from the object's dynamic type, and the member found is the dispatching
    // property and not a stored number.
    const FieldInfo* hp = DynamicTypeOf(person.get()).FindField("Hp");
    ASSERT_NE(hp, nullptr);
    EXPECT_TRUE(hp->isProperty);
    EXPECT_EQ(hp->Get(self).AsFloat(), 50);
    hp->Set(self, Value(12.5f));
    // Read through the test's own pointer: the value has to arrive in the record that was handed
    // in, not in a copy. 12.5 is exact in binary, so plain equality is enough.
    EXPECT_EQ(tower->Hp, 12.5f);
    // A get-only kind member refuses writes by name.
    EXPECT_TRUE(DynamicTypeOf(person.get()).FindField("DeadSound")->readOnly);
}

TEST(PersonKindDispatch, ARecordWithoutItsKindRecordAnswersZeroAndIgnoresWrites) {
    PersonProperty p; // kind Hero, no hero record yet
    EXPECT_EQ(p.Hp(), 0);
    // With no record to write to, the value is dropped and not kept elsewhere, so the next read is
    // still zero.
    p.SetHp(5);
    EXPECT_EQ(p.Hp(), 0);
    EXPECT_EQ(p.DeadSound(), "");
}

// ---- The chance rule ----

struct ChanceFlag {
    const char* name;
    // Sets the flag and its odds together, so that one loop can run the same checks over four
    // differently named pairs.
    void (*set)(BuffProperty&, bool, float);
    // Takes the buff as const: a read may advance the shared random generator, but it leaves the
    // buff itself as it was.
    bool (*get)(const BuffProperty&);
};

const ChanceFlag kFlags[] = {
    {"IgnoreDamage", [](BuffProperty& b, bool f, float o) { b.SetIgnoreDamage(f), b.IgnoreDamageOdds = o; },
     [](const BuffProperty& b) { return b.IgnoreDamage(); }},
    {"Dodge", [](BuffProperty& b, bool f, float o) { b.SetDodge(f), b.DodgeOdds = o; },
     [](const BuffProperty& b) { return b.Dodge(); }},
    {"LinkAtk", [](BuffProperty& b, bool f, float o) { b.SetLinkAtk(f), b._LinkAtkOdds = o; },
     [](const BuffProperty& b) { return b.LinkAtk(); }},
    {"IgnoreDef", [](BuffProperty& b, bool f, float o) { b.SetIgnoreDef(f), b._IgnoreDefOdds = o; },
     [](const BuffProperty& b) { return b.IgnoreDef(); }},
};

bool SameState(Random::State a, Random::State b) {
    // Compares the whole generator state. If these four words agree, no number was drawn between
    // the two moments.
    return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w;
}

TEST(ChanceRule, AClearFlagOrOddsAtMostZeroDrawNothing) {
    struct Row {
        // The flag outranks the odds. A clear flag answers false even with odds of 2, and a set
        // flag with odds of 0 or -1 is certain. In none of these rows is there anything left to
        // chance.
        bool flag;
        float odds;
        bool answer;
    } rows[] = {
        {false, 0.0f, false}, {false, 0.5f, false}, {false, 2.0f, false}, {true, 0.0f, true}, {true, -1.0f, true}};
    for (const ChanceFlag& flag : kFlags)
        for (const Row& row : rows) {
            SCOPED_TRACE(std::string(flag.name) + " flag " + std::to_string(row.flag) + " odds " +
                         std::to_string(row.odds));
            BuffProperty buff;
            flag.set(buff, row.flag, row.odds);
            // The seed comes before the snapshot, so the reads are the one thing that could move
            // the generator in between.
            Random::InitState(7);
            const Random::State before = Random::state();
            // Several reads, so that a draw made on a later read would be caught too.
            for (int read = 0; read < 3; ++read)
                EXPECT_EQ(flag.get(buff), row.answer);
            EXPECT_TRUE(SameState(before, Random::state()));
        }
}

// Predicts the answers by drawing 64 numbers by hand, then seeds again and reads the flag 64
// times. The lists agree only if a read takes exactly one number and compares it as odds > number;
// an extra or a skipped draw would shift all that follow.
TEST(ChanceRule, ASetFlagWithOddsDrawsAFreshNumberOnEveryRead) {
    for (const ChanceFlag& flag : kFlags) {
        SCOPED_TRACE(flag.name);
        BuffProperty buff;
        flag.set(buff, true, 0.5f);
        Random::InitState(11);
        std::vector<bool> expected;
        for (int i = 0; i < 64; ++i)
            expected.push_back(0.5f > Random::value());
        // Without this second seeding the reads would continue the sequence where the prediction
        // stopped and would not match it.
        Random::InitState(11);
        std::vector<bool> read;
        for (int i = 0; i < 64; ++i)
            read.push_back(flag.get(buff));
        EXPECT_EQ(read, expected);
        // Both answers occur, so the reads really are independent draws.
        EXPECT_NE(std::count(read.begin(), read.end(), true), 0);
        EXPECT_NE(std::count(read.begin(), read.end(), false), 0);
    }
}

TEST(ChanceRule, OddsAboveOneAlwaysWinAndTheNamedPropertyAppliesTheRule) {
    auto buff = std::make_shared<BuffProperty>();
    buff->SetDodge(true);
    // The rule asks whether the odds exceed the number drawn, so 1.5 wins against any draw up to
    // 1.
    buff->DodgeOdds = 1.5f;
    Random::InitState(3);
    for (int i = 0; i < 20; ++i)
        EXPECT_TRUE(buff->Dodge());
    const FieldInfo* dodge = ClassType<BuffProperty>().FindField("Dodge");
    ASSERT_NE(dodge, nullptr);
    // Writing by name clears the flag and leaves DodgeOdds at 1.5. The next read must still be
    // false, since a clear flag is decided before the odds are looked at.
    dodge->Set(ToValue(buff), Value(false));
    EXPECT_FALSE(dodge->Get(ToValue(buff)).AsBool());
    EXPECT_FALSE(BuffProperty::Chance(false, 0.0f));
}

TEST(BuffTotals, ANewRecordLeavesEveryRuleUnchanged) {
    PersonProperty person;
    ASSERT_TRUE(person.BuffProperty);
    const BuffProperty& b = *person.BuffProperty;
    // These are factors, so the neutral start is 1; a factor starting at 0 would wipe out whatever
    // it multiplies.
    for (float ratio : {b.DamageTimes, b.EasyDamageRatio, b.RecoverRatio, b.soliderRestrainRate, b.waitAtkTimeRate,
                        b.skillDamageRate})
        EXPECT_EQ(ratio, 1.0f);
    // These are added on top, so their neutral start is 0.
    for (float bonus : {b.Attk, b.Def, b.Reflect, b.ReflectRate, b.EasyDamage, b.extraDamage, b.skillDamage})
        EXPECT_EQ(bonus, 0.0f);
    ASSERT_TRUE(b.hpValueAttckBuff);
    EXPECT_EQ(b.hpValueAttckBuff->HPBuffValue, 0);
    EXPECT_EQ(b.hpValueAttckBuff->AtkBuffValue, 0);
    // Two records never share their totals.
    EXPECT_NE(PersonProperty().BuffProperty, person.BuffProperty);
    // The record under test is still alive here, so the temporary one cannot happen to get the
    // same address.
    EXPECT_NE(BuffProperty().hpValueAttckBuff, b.hpValueAttckBuff);
}

// ---- The battle input record ----

TEST(TotalActorCount, IsCopiedThroughReflectionSoOnlyWritingTheMemberChangesTheRecord) {
    auto data = std::make_shared<BattleSystemData>();
    const FieldInfo* counts = ClassType<BattleSystemData>().FindField("TotalActorCount");
    ASSERT_NE(counts, nullptr);
    EXPECT_EQ(counts->type->kind, Kind::Struct);
    // Reading a struct member by name hands back a copy of the whole struct, detached from the
    // record.
    Value copy = counts->Get(ToValue(data));
    const FieldInfo* cur = ClassType<TotalActorCount>().FindField("CurPlayerCount");
    ASSERT_NE(cur, nullptr);
    cur->Set(copy, Value(9));
    EXPECT_EQ(FromValue<TotalActorCount>(copy).CurPlayerCount, 9);
    // The 9 went into the copy, so the record still has its starting 0. To change one counter by
    // name, a caller has to read the struct, alter it and write it back.
    EXPECT_EQ(data->TotalActorCount.CurPlayerCount, 0);
    // This write of the whole member is the step that reaches the record.
    counts->Set(ToValue(data), copy);
    EXPECT_EQ(data->TotalActorCount.CurPlayerCount, 9);
    // The enemy side counts HP in some modes, so it keeps fractions.
    data->TotalActorCount.EnemyCount = 2.5f;
    EXPECT_EQ(FromValue<TotalActorCount>(counts->Get(ToValue(data))).EnemyCount, 2.5f);
}

TEST(BattleClock, TotalTimeIsTheWholeSecondsTruncatedTowardsZero) {
    // 25.2 - 10.9 is 14.3 and gives 14. An end before the start gives -2.5 and becomes -2, where
    // rounding down would give -3. 59.999 stays 59 and is not rounded up.
    struct Row {
        float start, end;
        int total;
    } rows[] = {{10.9f, 25.2f, 14}, {0, 0.99f, 0}, {5.5f, 3.0f, -2}, {0, 59.999f, 59}};
    for (const Row& row : rows) {
        BattleTimeData clock;
        clock.StartTime = row.start;
        // Finish stores the end and works out the total from the StartTime already there, so the
        // start has to be set first.
        clock.Finish(row.end);
        EXPECT_EQ(clock.EndTime, row.end);
        EXPECT_EQ(clock.TotalTime, row.total) << row.start << " to " << row.end;
    }
}

TEST(BattleSystemData, ANewRecordHoldsEmptySidesAndNoModeRecords) {
    BattleSystemData data;
    EXPECT_EQ(data.battleType, BattleType::None);
    // The pointers are checked with an assertion that ends the test, because the lines below
    // dereference them.
    ASSERT_TRUE(data.PlayerActorProperty && data.EnemyActorProperty && data.TDData && data.BattleTime);
    EXPECT_TRUE(data.PlayerActorProperty->empty());
    EXPECT_TRUE(data.EnemyActorProperty->empty());
    EXPECT_TRUE(data.TDData->empty());
    // Empty but with room for four, so the reserve is tested apart from the contents.
    EXPECT_GE(data.TDData->capacity(), 4u);
    for (const auto& skills : {data.PlayerSkillData, data.EnemySkillData}) {
        ASSERT_TRUE(skills);
        for (const SkillList& list : {skills->JobSkillList, skills->CarrySkillList, skills->MountSkillList,
                                      skills->HaremSkillList, skills->LotSkillList})
            ASSERT_TRUE(list && list->empty());
        // Unlike the five lists, the map starts out null, so code that reads it has to check
        // first.
        EXPECT_FALSE(skills->TeamSkillMap);
    }
    EXPECT_NE(data.PlayerSkillData, data.EnemySkillData);
    EXPECT_EQ(data.BattleTime->TotalTime, 0);
    EXPECT_EQ(data.TotalActorCount.PlayerCount, 0);
    ASSERT_TRUE(data.fightInfoData);
    // The members are joined with "or", so a single mode record that is already present makes this
    // fail.
    EXPECT_FALSE(data.FBData || data.PvpData || data.TeamData || data.ArenaData || data.StoryData ||
                 data.TowerPassData || data.KingWayData || data.UnionBossData || data.CityPointData ||
                 data.AGCopyData || data.mineData || data.mNpcHelpPlayerData || data.invadeInfoProper);
    // Moved away from the starting value first; otherwise the reset by NormalScene could not be
    // seen.
    data.battleType = BattleType::KingWay;
    data.NormalScene();
    EXPECT_EQ(static_cast<int>(data.battleType), 0);
}

TEST(BattleSystemData, TheClassWideConstantsAreReachedAndChangedByName) {
    const FieldInfo* formula = ClassType<BattleSystemData>().FindField("formula");
    ASSERT_NE(formula, nullptr);
    EXPECT_TRUE(formula->isStatic);
    // A class-wide member belongs to no object, so an empty Value stands in the place of the
    // instance.
    EXPECT_EQ(formula->Get(Value()).AsFloat(), 100.0f);
    formula->Set(Value(), Value(50.0f));
    EXPECT_EQ(BattleSystemData::formula, 50.0f);
    // The constant is shared by the whole program. Left at 50, it would change the result of tests
    // that run later.
    BattleSystemData::formula = 100.0f;
    EXPECT_EQ(ClassType<BattleSystemData>().FindField("EneryAtk")->Get(Value()).AsInt(), 5);
    EXPECT_EQ(ClassType<BattleSystemData>().FindField("EneryHit")->Get(Value()).AsInt(), 2);
}

TEST(UnitRecords, NewRecordsHaveTheirListsAndMapsButNoKindRecords) {
    PersonProperty person;
    EXPECT_EQ(person.AcotrType, ActorType::Hero);
    EXPECT_FALSE(person.HeroProperty || person.SoliderProperty || person.TDProperty || person.buildingProperty);
    ASSERT_TRUE(person.PassiveSkillDictionary);
    EXPECT_TRUE(person.PassiveSkillDictionary->empty());
    HeroProperty hero;
    ASSERT_TRUE(hero.SkillLvMap && hero.PassiveSkillDictionary && hero.HeroPassiveDamageSkillList &&
                hero.HeroLuckSkillList);
    SoliderProperty soldier;
    ASSERT_TRUE(soldier.TrueShotTypeList && soldier.AttackPriorityType && soldier.PassiveSkillDictionary);
    // Thirteen places are reserved in the new list, which is a matter of capacity and not of size.
    EXPECT_GE(soldier.TrueShotTypeList->capacity(), 13u);
    MineData mine;
    ASSERT_TRUE(mine.PassiveDamageSkillList);
    // A mine counts as a tower for the type system, so it can stand where a TDData is asked for.
    EXPECT_TRUE(ClassType<MineData>().IsA(ClassType<TDData>()));
    PassData pass;
    ASSERT_TRUE(pass.npcGeneralIds && pass.enemyStratagemSkillDic);
}

// The game reaches every member by name and names its kind: the members listed are plain fields, every other
// one is a property.
TEST(UnitRecords, EachMemberHasTheKindTheGameNamesItBy) {
    struct Row {
        const TypeInfo& type;
        size_t members; // declared by the class itself
        std::set<std::string> fields;
    };
    const Row rows[] = {
        {ClassType<ActorProperty>(), 8, {"PassiveSkillDictionary"}},
        {ClassType<PersonProperty>(), 12, {"BuffProperty"}},
        {ClassType<HeroProperty>(), 36,
         {"SkillLvMap", "PassiveSkillDictionary", "HeroPassiveDamageSkillList", "HeroLuckSkillList"}},
        {ClassType<SoliderProperty>(), 25,
         {"TrueShotTypeList", "AttackPriorityType", "PassiveSkillDictionary", "Release"}},
        {ClassType<TDData>(), 19, {"PassiveDamageSkillList"}},
        {ClassType<BuildingData>(), 3, {"MaxHP", "Hp", "Def"}},
        {ClassType<ActorSkillData>(), 6,
         {"JobSkillList", "CarrySkillList", "MountSkillList", "HaremSkillList", "LotSkillList", "TeamSkillMap"}},
        {ClassType<TeamData>(), 7, {"NetWorkWinFailState"}},
        {ClassType<BattleLiveProperty>(), 7, {}},
        {ClassType<BuffProperty>(), 27,
         {"DamageTimes", "IgnoreDamageOdds", "DodgeOdds", "EasyDamageRatio", "_LinkAtkOdds", "_IgnoreDefOdds",
          "RecoverRatio", "Recover", "soliderRestrainRate", "EneryPoint", "waitAtkTimeRate", "hpValueAttckBuff",
          "extraDamage", "skillDamageRate", "skillDamage"}},
        {ClassType<BuffAttribute>(), 10, {"action"}},
    };
    // The three checks complete each other: the count catches members added or lost, the lookup
    // catches a listed name that does not exist, and the last loop compares the kind of each
    // member. BuffProperty has 27 members with 15 listed as fields, so the other 12 must be
    // properties.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.type.FullName());
        EXPECT_EQ(row.type.nameSpace, "BattleSystemMachine");
        EXPECT_EQ(row.type.fields.size(), row.members);
        for (const std::string& name : row.fields) EXPECT_NE(row.type.FindField(name), nullptr) << name;
        // An empty list, as for BattleLiveProperty, demands that all its members are properties;
        // BuildingData lists all three of its members and so may have none.
        for (const FieldInfo& f : row.type.fields) EXPECT_EQ(f.isProperty, !row.fields.contains(f.name)) << f.name;
    }
}

TEST(BattleWinFailState, ZeroReadsAsBothNullAndPveWin) {
    const TypeInfo& type = TypeOf<BattleWinFailState>();
    ASSERT_NE(type.FindConstant("Null"), nullptr);
    ASSERT_NE(type.FindConstant("IsPveWin"), nullptr);
    // Two names share the number 0. A lookup by name finds both, but the number alone can't tell
    // them apart.
    EXPECT_EQ(type.FindConstant("Null")->value, 0);
    EXPECT_EQ(type.FindConstant("IsPveWin")->value, 0);
    EXPECT_EQ(type.FindConstant("IsCityBossFail")->value, 19);
    // Here the lookup goes by number, and an enumeration without a constant for 0 answers null.
    EXPECT_EQ(TypeOf<TowerDifficultyType>().FindConstant(int64_t{0}), nullptr);
}

TEST(FightInfoVo, WithoutTheGameTheLocalPlayerIsNobody) {
    auto info = std::make_shared<FightInfoVo>();
    EXPECT_EQ(info->HeadRes(), 0);
    EXPECT_EQ(info->Rahmenid(), 0);
    const FieldInfo* name = ClassType<FightInfoVo>().FindField("Name");
    ASSERT_NE(name, nullptr);
    Value answer = name->Get(ToValue(info));
    EXPECT_EQ(answer.GetKind(), Kind::String);
    // An empty string and a null string are different answers for the script side, so the kind and
    // the null state are checked before the text.
    EXPECT_FALSE(answer.IsNull());
    EXPECT_EQ(answer.AsString(), "");
}

class FightInfoWithGame : public ::testing::Test {
protected:
    void SetUp() override {
        // Starts from an empty host, whatever an earlier test left loaded, and then loads the
        // fixture's game from its bytes.
        ScriptHostManager::Reset();
        ScriptHostManager::InstanceAppDomain(testing::ReadBytes(GARRISON_FIGHT_INFO_FIXTURE), {});
    }
    // The host is global, so the game has to be unloaded again or later tests would find a local
    // player.
    void TearDown() override { ScriptHostManager::Reset(); }
    // Hands head, name and frame to the game's own "Set". The name is a Value and not a string so
    // that a typed null can be passed.
    static void SetPlayer(int head, Value name, int frame) {
        auto steps = std::array{InvokeStack{.Name = "Set", .param = Params({Value(head), name, Value(frame)})}};
        ScriptHostManager::Invoke(std::string_view("GameManager"), steps);
    }
};

TEST_F(FightInfoWithGame, TheLocalPlayerIsAskedOfTheGameOnEveryRead) {
    ASSERT_TRUE(ScriptHostManager::HasGameManager());
    // The same object serves both rounds. The second set of answers can be right only if nothing
    // was kept from the first.
    FightInfoVo info;
    SetPlayer(7, Value("Ada"), 3);
    EXPECT_EQ(info.HeadRes(), 7);
    EXPECT_EQ(info.Rahmenid(), 3);
    EXPECT_EQ(info.Name(), "Ada");
    // A null that still carries the string type, so the game receives a missing name and not an
    // argument of unknown type.
    SetPlayer(8, Value::Null(StringType()), 4);
    EXPECT_EQ(info.HeadRes(), 8);
    EXPECT_EQ(info.Rahmenid(), 4);
    EXPECT_EQ(info.Name(), "") << "a user record without a name reads as the empty name";
}

} // namespace
} // namespace garrison
