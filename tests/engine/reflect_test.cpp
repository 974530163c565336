/*
 * Registers small sample types with the reflection layer, then reaches them through type
 * descriptions and boxed values while checking the effect on the real C++ objects. The
 * GARRISON_REFLECT blocks supply the names that TypeInfo::Find, FindField and FindMethod look up
 * later, so a renamed member has to change in both places. Arguments go in as Value, and results
 * come out through FromValue or the As accessors. Further sections cover number conversion and
 * text, insertion-ordered maps, member offsets in value types, out parameters and interfaces.
 */
#include "world_fixture.h"

#include "engine/math.h"
#include "engine/numbers.h"
#include "engine/reflect.h"

#include <map>
#include <memory>
#include <vector>

namespace garrison::testing {

// Tank skips to 5 so that a constant's value differs from its position: a lookup that returned the
// index would give 2.
enum class Arm { Infantry = 0, Medic = 1, Tank = 5 };

struct Stats {
    int hp = 100;
    float speed = 1.5f;
    std::vector<int> levels;
};

struct Squad {
    std::string title;
    Stats stats;                                  // a record held by value: a live view
    std::vector<std::shared_ptr<Stats>> members; // shared records
    std::map<std::string, int> scores;
    std::function<int(int)> onHit;
    Arm arm = Arm::Infantry;
    Vector3 anchor{0};

    int Add(int a, int b) { return a + b; }
    // The added 0.5 tells the overloads apart by result: 2 and 3 give 5 from the integer version
    // and 5.5 from this one.
    float Add(float a, float b) { return a + b + 0.5f; }
    // Leaves value untouched when the key is missing. On a hit the result travels through the
    // reference, which a reflected caller sees in its own argument array.
    bool TryGet(const std::string& key, int& value) {
        auto it = scores.find(key);
        if (it == scores.end()) return false;
        value = it->second;
        return true;
    }
    // Returns a reference so that a reflected call can hand out a view of the squad's own list
    // instead of a copy.
    std::vector<int>& Levels() { return stats.levels; }
    // Raised by Make alone; a squad built directly or through the reflected constructor does not
    // count. It outlives a single test, so a test that reads it sets it to 0 first.
    static int made;
    static std::shared_ptr<Squad> Make(std::string title) {
        ++made;
        auto s = std::make_shared<Squad>();
        s->title = std::move(title);
        return s;
    }
};
int Squad::made = 0;

GARRISON_ENUM(Arm, Infantry, Medic, Tank)

GARRISON_REFLECT(Stats) {
    r.Field("hp", &Stats::hp).Number(1);
    r.Field("speed", &Stats::speed).Number(2);
    r.Field("levels", &Stats::levels).Number(3);
}

GARRISON_REFLECT(Squad) {
    r.Constructor<>();
    r.Field("title", &Squad::title);
    r.Field("stats", &Squad::stats);
    r.Field("members", &Squad::members);
    r.Field("scores", &Squad::scores);
    r.Field("onHit", &Squad::onHit);
    r.Field("arm", &Squad::arm);
    r.Field("anchor", &Squad::anchor);
    // The casts choose the overload: a bare &Squad::Add names two functions, and nothing else here
    // would tell the compiler which is meant.
    r.Method("Add", static_cast<int (Squad::*)(int, int)>(&Squad::Add));
    r.Method("Add", static_cast<float (Squad::*)(float, float)>(&Squad::Add));
    r.Method("TryGet", &Squad::TryGet);
    r.Method("Levels", &Squad::Levels);
    r.StaticField("made", &Squad::made);
    r.Static("Make", &Squad::Make);
}

namespace {

// Needs Squad to be registered, because the lookup result is dereferenced without a null check.
const TypeInfo& SquadType() { return *TypeInfo::Find("Squad"); }

// Registered from outside the namespace with its full path, so "testing." stays in its name, while
// Squad is registered from inside and has no prefix.
struct Qualified {};

TEST(Reflection, NamesTypesAsTheyAreWrittenAndFindsThemByFullOrShortName) {
    ASSERT_NE(TypeInfo::Find("Squad"), nullptr);
    EXPECT_EQ(SquadType().FullName(), "Squad");
    const TypeInfo* qualified = TypeInfo::Find("testing.Qualified");
    ASSERT_NE(qualified, nullptr);
    EXPECT_EQ(qualified->FullName(), "testing.Qualified") << "the engine's own namespace is left out";
    // Compares addresses: the short and the full name must lead to the same TypeInfo object, not
    // to two equal ones.
    EXPECT_EQ(TypeInfo::Find("Qualified"), qualified);
    EXPECT_EQ(SquadType().kind, Kind::Record);
    EXPECT_EQ(TypeOf<Vector3>().kind, Kind::Struct);
    EXPECT_EQ(TypeOf<std::vector<int>>().name, "List<Int32>");
    EXPECT_EQ((TypeOf<std::function<int(int)>>().name), "Func<Int32,Int32>");
}

TEST(Reflection, ListsAndRecordsReadFromARecordAreLiveViews) {
    auto squad = std::make_shared<Squad>();
    Value self = ToValue(squad);
    Value stats = SquadType().FindField("stats")->Get(self);
    // Works only if stats refers to the squad's own member. Had Get returned a copy,
    // squad->stats.hp would still be 100.
    TypeOf<Stats>().FindField("hp")->Set(stats, Value(250));
    EXPECT_EQ(squad->stats.hp, 250) << "a record held by value is changed in place";

    Value members = SquadType().FindField("members")->Get(self);
    members.Type()->list->insert(members.Ptr(), 0, ToValue(std::make_shared<Stats>()));
    // Fatal on failure, since members[0] is indexed further down.
    ASSERT_EQ(squad->members.size(), 1u);
    Value first = members.Type()->list->get(members.Ptr(), 0, members);
    TypeOf<Stats>().FindField("speed")->Set(first, Value(3.0f));
    EXPECT_EQ(squad->members[0]->speed, 3.0f) << "shared records cross by reference";

    Value scores = SquadType().FindField("scores")->Get(self);
    scores.Type()->map->set(scores.Ptr(), Value("ann"), Value(7));
    // Indexing a std::map adds a missing key with 0, so a set that did nothing would show up here
    // as 0 against 7.
    EXPECT_EQ(squad->scores["ann"], 7);

    Value levels = SquadType().FindMethod("Levels", 0)->Invoke(self, {});
    levels.Type()->list->insert(levels.Ptr(), 0, Value(4));
    EXPECT_EQ(squad->stats.levels, std::vector<int>{4}) << "a returned reference is a live view too";
}

// The squad's one named owner goes out of scope before the list is read. The view therefore has to
// share ownership of the squad; with a bare pointer into it, the size would be read from freed
// memory.
TEST(Reflection, AListViewKeepsItsOwnerAlive) {
    Value levels;
    {
        auto squad = std::make_shared<Squad>();
        squad->stats.levels = {1, 2, 3};
        levels = SquadType().FindMethod("Levels", 0)->Invoke(ToValue(squad), {});
    }
    EXPECT_EQ(levels.Type()->list->size(levels.Ptr()), 3u);
}

TEST(Reflection, OverloadsByParameterTypesAndOutParameters) {
    auto squad = std::make_shared<Squad>();
    squad->scores["bo"] = 9;
    Value self = ToValue(squad);
    std::vector<const MethodInfo*> adds = SquadType().FindMethods("Add");
    ASSERT_EQ(adds.size(), 2u);
    // Parameter types are matched by their reflected names, not their C++ spelling: int is "Int32"
    // and float is "Single".
    std::string ints[] = {"Int32", "Int32"}, floats[] = {"Single", "Single"};
    // Picks by signature so that the test does not depend on the order in which FindMethods lists
    // the overloads.
    const MethodInfo* intAdd = adds[0]->Matches(ints) ? adds[0] : adds[1];
    const MethodInfo* floatAdd = adds[0]->Matches(floats) ? adds[0] : adds[1];
    Value a[] = {Value(2), Value(3)};
    EXPECT_EQ(intAdd->Invoke(self, a).AsInt(), 5);
    Value f[] = {Value(2.0f), Value(3.0f)};
    EXPECT_EQ(floatAdd->Invoke(self, f).AsFloat(), 5.5f);

    // The second slot starts at 0 and is overwritten with 9 by the call, so the arguments must sit
    // in an array that is still there to be read afterwards.
    Value out[] = {Value("bo"), Value(0)};
    EXPECT_TRUE(SquadType().FindMethod("TryGet", 2)->Invoke(self, out).AsBool());
    EXPECT_EQ(out[1].AsInt(), 9) << "a reference parameter is written back";
}

TEST(Reflection, StaticsConstructorsEnumsAndCallbacks) {
    // The counter is shared by the whole process; without the reset, the expected 1 would depend
    // on what ran before.
    Squad::made = 0;
    Value args[] = {Value("red")};
    // A static method has no object to act on, so an empty Value is passed as self.
    Value made = SquadType().FindMethod("Make", 1)->Invoke(Value(), args);
    EXPECT_EQ(FromValue<std::shared_ptr<Squad>>(made)->title, "red");
    EXPECT_EQ(SquadType().FindField("made")->Get(Value()).AsInt(), 1);
    // A registered constructor is found as a method named ".ctor" and told apart by its parameter
    // count, here 0.
    Value fresh = SquadType().FindMethod(".ctor", 0)->Invoke(Value(), {});
    EXPECT_NE(FromValue<std::shared_ptr<Squad>>(fresh), nullptr);

    const TypeInfo& arm = TypeOf<Arm>();
    EXPECT_EQ(arm.FindConstant("Tank")->value, 5);
    EXPECT_EQ(arm.FindConstant(1)->name, "Medic");

    auto squad = std::make_shared<Squad>();
    Value self = ToValue(squad);
    // Takes and returns boxed values, so the typed callback made from it has to box the 21 and
    // unbox the 42.
    auto doubler = std::make_shared<Callable>([](std::span<Value> a) -> Value { return Value(a[0].AsInt() * 2); });
    SquadType().FindField("onHit")->Set(self, Value::Function(TypeOf<std::function<int(int)>>(), doubler));
    EXPECT_EQ(squad->onHit(21), 42) << "a generic callable becomes a typed callback";
    Value typed = SquadType().FindField("onHit")->Get(self);
    Value x[] = {Value(5)};
    EXPECT_EQ(typed.Call(x).AsInt(), 10) << "and back";
}

// Out-of-range numbers stop at the nearest limit: 3.9e12 becomes INT32_MAX, and -4 as an unsigned
// byte becomes 0 where wrapping would give 252. NaN has no nearest integer and turns into 0, and
// fractions are cut off, so 7.9 gives 7.
TEST(Reflection, NumbersSaturateIntoIntegersAndNeverWrap) {
    EXPECT_EQ(FromValue<int32_t>(Value(3.9e12)), INT32_MAX);
    EXPECT_EQ(FromValue<int32_t>(Value(-3.9e12)), INT32_MIN);
    EXPECT_EQ(FromValue<uint8_t>(Value(-4)), 0);
    EXPECT_EQ(FromValue<int32_t>(Value(std::nan(""))), 0);
    EXPECT_EQ(FromValue<int32_t>(Value(7.9)), 7);
    // 16777217 is 2^24 + 1, the first whole number a float cannot hold; a detour through float
    // would return 16777216.
    EXPECT_EQ(FromValue<int64_t>(Value(int64_t{16777217})), 16777217);
    // Text is not parsed, even when it spells a number.
    EXPECT_THROW(FromValue<int>(Value("7")), ReflectionError);
}

TEST(Numbers, RoundHalfToEvenAndShortestTextWithoutExponents) {
    // Ties go to the even neighbour. Rounding halves away from zero would give 3, 4 and -3 instead
    // of 2, 4 and -2.
    EXPECT_EQ(RoundToInt(2.5f), 2);
    EXPECT_EQ(RoundToInt(3.5f), 4);
    EXPECT_EQ(RoundToInt(-2.5f), -2);
    EXPECT_EQ(SaturatingCast<int>(1e20), INT32_MAX);
    struct Case {
        float value;
        const char* text;
    };
    // The text has just enough digits to identify the float. 123456789 is stored as 123456792,
    // which eight digits already pin down, so a zero fills the last place: 123456790. At 1e20 the
    // text does switch to an exponent.
    for (Case c : {Case{0.1f, "0.1"}, Case{3.0f, "3"}, Case{-41.25f, "-41.25"}, Case{1234567.0f, "1234567"},
                   Case{0.0001f, "0.0001"}, Case{1e20f, "1E+20"}, Case{123456789.0f, "123456790"}})
        EXPECT_EQ(FormatNumber(c.value), c.text) << c.value;
}

} // namespace
} // namespace garrison::testing

GARRISON_REFLECT(garrison::testing::Qualified) {}

#include "engine/ordered_map.h"

namespace garrison::testing {
namespace {

TEST(Reflection, InsertionOrderedMapsKeepTheirOrderThroughTheView) {
    auto groups = std::make_shared<OrderedMap<int, std::string>>();
    Value view = ValueTraits<OrderedMap<int, std::string>>::Ref(*groups, Value::Reference(TypeOf<OrderedMap<int, std::string>>(), groups.get(), groups));
    const MapOps& ops = *view.Type()->map;
    // Keys go in as 5, 1, 3; then 1 is removed and 0 added, leaving 5, 3, 0. A sorted map would
    // list 0, 3, 5.
    for (int key : {5, 1, 3}) ops.set(view.Ptr(), Value(key), Value("g" + std::to_string(key)));
    ops.remove(view.Ptr(), Value(1));
    ops.set(view.Ptr(), Value(0), Value("g0"));
    std::vector<int> keys;
    for (const Value& k : ops.keys(view.Ptr())) keys.push_back(static_cast<int>(k.AsInt()));
    EXPECT_EQ(keys, (std::vector<int>{5, 3, 0}));
    EXPECT_EQ(ops.get(view.Ptr(), Value(3), view).AsString(), "g3");
}

} // namespace
} // namespace garrison::testing

// Value types record where each data member sits, so that another copy of their layout can be checked.
namespace garrison::testing {
// Member sizes are mixed so that alignment leaves gaps: where a double is aligned to 8 bytes,
// weight sits at 8 and not right after the one-byte flag.
struct Packed {
    uint8_t flag = 0;
    double weight = 0;
    Vector3 at{0};
    int16_t code = 0;
};
struct Ledger {
    int count = 0;
    bool Take(int& value, std::string& why) {
        value = count;
        why = "none";
        return true;
    }
};
class Scorer {
public:
    virtual ~Scorer() = default;
    virtual int Score(int a) = 0;
};
} // namespace garrison::testing
// Must stand before anything uses kValueType for Packed, since a template may not be specialised
// after it has been instantiated for that type.
template <>
inline constexpr bool garrison::kValueType<garrison::testing::Packed> = true;

GARRISON_REFLECT(garrison::testing::Packed) {
    r.Field("flag", &garrison::testing::Packed::flag);
    r.Field("weight", &garrison::testing::Packed::weight);
    r.Property("at", &garrison::testing::Packed::at);
    r.Field("code", &garrison::testing::Packed::code);
}
GARRISON_REFLECT(garrison::testing::Ledger) {
    r.Field("count", &garrison::testing::Ledger::count);
    // Marks value alone; why is also a reference and stays unmarked, so that the test can compare
    // the two.
    r.Method("Take", &garrison::testing::Ledger::Take).Out(0);
}
GARRISON_REFLECT(garrison::testing::Scorer) {
    r.Interface();
    r.Method("Score", &garrison::testing::Scorer::Score);
}

namespace garrison::testing {
namespace {

TEST(Reflection, ValueTypeMembersKnowTheirOffsetsAndOtherMembersDoNot) {
    const TypeInfo& packed = *TypeInfo::Find("Packed");
    struct Case {
        const char* field;
        size_t offset;
    };
    // The expected offsets come from the compiler's own layout and hold whatever padding it
    // chooses. They are compared as signed numbers because -1 stands for no offset.
    for (Case c : {Case{"flag", offsetof(Packed, flag)}, Case{"weight", offsetof(Packed, weight)},
                   Case{"at", offsetof(Packed, at)}, Case{"code", offsetof(Packed, code)}})
        EXPECT_EQ(packed.FindField(c.field)->offset, static_cast<ptrdiff_t>(c.offset)) << c.field;
    EXPECT_EQ(TypeInfo::Find("Ledger")->FindField("count")->offset, -1) << "a record's member has no offset";
    // The owning type decides: anchor is itself a struct, but it sits in a record and so gets no
    // offset.
    EXPECT_EQ(SquadType().FindField("anchor")->offset, -1);
}

TEST(Reflection, OutMarksOnlyByReferenceParametersAndInterfaceMarksTheType) {
    const MethodInfo& take = *TypeInfo::Find("Ledger")->FindMethod("Take", 2);
    EXPECT_TRUE(take.params[0].out);
    EXPECT_FALSE(take.params[1].out) << "a by-reference parameter not marked stays in and out";
    EXPECT_TRUE(take.params[1].byRef);
    // Out is tried on copies so that the registered description stays unchanged. Index 2 is one
    // past the last of the two parameters.
    MethodInfo copy = take;
    EXPECT_THROW(copy.Out(2), ReflectionError) << "no such parameter";
    // Two overloads take two parameters; either will do here, as both take them by value.
    const MethodInfo& add = *SquadType().FindMethod("Add", 2);
    MethodInfo byValue = add;
    EXPECT_THROW(byValue.Out(0), ReflectionError) << "a parameter taken by value cannot be an out parameter";

    EXPECT_TRUE(TypeInfo::Find("Scorer")->isInterface);
    EXPECT_FALSE(SquadType().isInterface);
}

} // namespace
} // namespace garrison::testing
