/*
 * Checks the shared helpers for time texts, number parsing, weighted choice, MD5, calendar
 * arithmetic, sorting, a keyed stash, transform look-ups and the grey image material. Pure
 * functions are tested by tables of input and expected output, while cases that need an engine
 * world, a set time zone or a content folder go through fixtures. Several helpers keep
 * process-wide state, such as the random generator, the stash and the stored grey material, so
 * tests seed or clear it before relying on it.
 */
#include "common/collection_helper.h"
#include "common/data_helper.h"
#include "common/global.h"
#include "common/tool.h"
#include "common/transform_helper.h"

#include "engine/content.h"
#include "engine/platform/resources.h"
#include "engine/random.h"
#include "engine/reflect.h"
#include "engine/render/material.h"
#include "engine/ui/image.h"
#include "world_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <numeric>
#include <stdexcept>

namespace garrison::testing {
namespace {

using Pieces = std::vector<std::string>;

// One trailing separator is dropped before the split, so 1,2,, is split as 1,2, and keeps one
// empty last piece. When nothing is left after that, as for a lone comma, the result has no pieces
// at all instead of one empty piece.
TEST(GlobalTexts, TrimEndDropsOneTrailingSeparatorAndKeepsInnerEmptyPieces) {
    EXPECT_EQ(Global::TrimEnd("1,2,", ','), (Pieces{"1", "2"}));
    EXPECT_EQ(Global::TrimEnd(",", ','), Pieces{});
    EXPECT_EQ(Global::TrimEnd("", ','), Pieces{});
    EXPECT_EQ(Global::TrimEnd("1,,2", ','), (Pieces{"1", "", "2"}));
    EXPECT_EQ(Global::TrimEnd("1,2,,", ','), (Pieces{"1", "2", ""}));
}

TEST(GlobalTexts, ClockTextsFollowTheirRanges) {
    struct Minute {
        float time;
        const char* text;
    };
    // Zero and below give the short 0:00, while a positive time, even half a second, takes the
    // two-digit form with the fraction dropped.
    for (auto [time, text] : {Minute{-1, "0:00"},
                              {0, "0:00"},
                              {0.5f, "00:00"},
                              {65, "01:05"},
                              {599, "09:59"},
                              {600, "10:00"},
                              {605, "10:05"},
                              {3599, "59:59"},
                              {3600, "60:00"},
                              {3659, "60:59"},
                              {3660, "59:59"},
                              {99999, "59:59"}})
        EXPECT_EQ(Global::GetMinuteTime(time), text) << time;

    struct Date {
        int time;
        const char* text;
    };
    // At most two units are shown, starting from the largest that applies: 90061 is 1 day, 1 hour,
    // 1 minute and 1 second and reads 1D1H. Zero seconds are left out, as in 2M for 120, but zero
    // hours or minutes after a larger unit stay, as in 1D0H.
    for (auto [time, text] : {Date{-5, "0 S"},
                              {0, "0M"},
                              {5, "0M5S"},
                              {61, "1M1S"},
                              {120, "2M"},
                              {3600, "1H0M"},
                              {3720, "1H2M"},
                              {86399, "23H59M"},
                              {86400, "1D0H"},
                              {90061, "1D1H"}})
        EXPECT_EQ(Global::GetDateTime(time), text) << time;
    EXPECT_EQ(Global::GetDateTime(90061, "d ", "h ", "m ", "s"), "1d 1h ");
    EXPECT_EQ(Global::GetDateTime(61, "d", "h", "m", "s"), "1m1s");
    EXPECT_EQ(Global::GetDateTime(-1, "D", "H", "M", "S"), "0S");

    // Negative times count as zero, and hours are not wrapped into days: 360000 / 3600 gives 100.
    for (auto [time, text] :
         {Date{0, "00:00:00"}, {-3, "00:00:00"}, {59, "00:00:59"}, {3661, "01:01:01"}, {360000, "100:00:00"}})
        EXPECT_EQ(Global::GetCommonTime(time), text) << time;
}

TEST(GlobalTexts, TimeFormatPicksUnitsByRange) {
    struct Case {
        float time;
        bool isMore;
        const char* text;
    };
    // The flag adds the next smaller unit: 266400 is 3 days and 7200 seconds, hence 3D2H. Without
    // it the remainder is cut, not rounded, so 3599 reads 59M. Exactly 60 still counts as seconds,
    // while 3600 and 86400 already move up a unit.
    for (auto [time, isMore, text] : {Case{45.5f, false, "45.5S"},
                                      {60, true, "60S"},
                                      {3599, false, "59M"},
                                      {90.5f, true, "1M30.5S"},
                                      {3600, false, "1H"},
                                      {3900, true, "1H5M"},
                                      {86400, false, "1D"},
                                      {266400, true, "3D2H"}})
        EXPECT_EQ(Global::TimeFormat(time, isMore), text) << time << " " << isMore;
}

TEST(GlobalTexts, NumberListsParseEveryPieceOrThrow) {
    // GetList skips empty pieces, inner or trailing. The StrConvert functions forgive just one
    // trailing separator, so the doubled comma further down throws.
    EXPECT_EQ(Global::GetList("1|-2||30|"), (std::vector<int32_t>{1, -2, 30}));
    EXPECT_EQ(Global::GetList(""), std::vector<int32_t>{});
    EXPECT_EQ(Global::StrConvertInts("4,5,", ','), (std::vector<int32_t>{4, 5}));
    EXPECT_EQ(Global::StrConvertFloats("0.5;2", ';'), (std::vector<float>{0.5f, 2.0f}));
    EXPECT_EQ(Global::StrConvertInts("", ','), std::vector<int32_t>{});
    EXPECT_THROW(Global::GetList("1|x"), std::invalid_argument);
    EXPECT_THROW(Global::GetList("99999999999"), std::out_of_range);
    EXPECT_THROW(Global::StrConvertInts("1,,2", ','), std::invalid_argument); // an inner empty piece
    EXPECT_THROW(Global::StrConvertFloats("1.5x", ','), std::invalid_argument);
}

// Pieces are decimal numbers with an optional sign, point and exponent, and surrounding blanks; nothing else.
TEST(GlobalTexts, FloatPiecesAreDecimalNumbersOnly) {
    struct Case {
        const char* text;
        float value;
    };
    // The last entry, 1e-60, is too small for a float and becomes 0 without an error, unlike the
    // values too large for one, which throw below.
    for (const Case& c : {Case{" 1.5 ", 1.5f}, Case{"+2", 2.0f}, Case{"-.25", -0.25f}, Case{"3.", 3.0f},
                          Case{"1e3", 1000.0f}, Case{"2.5E-1", 0.25f}, Case{"1e-60", 0.0f}}) {
        std::vector<float> values = Global::StrConvertFloats(c.text, ',');
        ASSERT_EQ(values.size(), 1u) << c.text;
        EXPECT_EQ(values[0], c.value) << c.text;
    }
    // Hexadecimal, infinity and NaN spellings are forms that strtof accepts, so a parser built on
    // it alone would let them through. The last entry is a digit outside ASCII.
    for (const char* notANumber :
         {"0x1p3", "inf", "-infinity", "nan", "NaN", "1e", "e5", ".", "+-1", "--1", "1 2", "1.5f", "١"})
        EXPECT_THROW(Global::StrConvertFloats(notANumber, ','), std::invalid_argument) << notANumber;
    EXPECT_THROW(Global::StrConvertFloats("1e39", ','), std::out_of_range);
    EXPECT_THROW(Global::StrConvertFloats("-1e400", ','), std::out_of_range);
    EXPECT_THROW(Global::StrConvertInts("+-5", ','), std::invalid_argument);
}

TEST(GlobalRandom, WeightedChoiceNeverPicksAZeroWeight) {
    Random::InitState(7);
    // Only index 1 has weight, so whatever number is drawn it must be chosen; an off-by-one at
    // either edge of its span would show up as 0 or 2.
    for (int i = 0; i < 200; ++i)
        EXPECT_EQ(Global::WeightRandomPos({0, 5, 0}), 1);
    // Without a positive weight there is nothing to choose, and the result is -1, which is no
    // valid index.
    EXPECT_EQ(Global::WeightRandomPos({0, 0}), -1);
    EXPECT_EQ(Global::WeightRandomPos({}), -1);
    int hits[2] = {};
    for (int i = 0; i < 4000; ++i)
        ++hits[Global::WeightRandomPos({1, 3})];
    // Weights 1 and 3 give index 1 a share of 3/4. Over 4000 draws the standard deviation is about
    // 0.007, so a tolerance of 0.05 leaves wide room for chance.
    EXPECT_NEAR(hits[1] / 4000.0, 0.75, 0.05);
}

TEST(ToolDigest, Md5MatchesKnownDigestsAndReportsMissingFiles) {
    EXPECT_EQ(Tool::Md5String(""), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(Tool::Md5String("abc"), "900150983cd24fb0d6963f7d28e17f72");
    auto file = std::filesystem::temp_directory_path() / ("helpers_md5_" + std::to_string(::getpid()));
    std::string big(200000, 'x');
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before it is read back.
    std::ofstream(file, std::ios::binary) << big;
    EXPECT_EQ(Tool::Md5File(file.string()), Tool::Md5String(big));
    std::filesystem::remove(file);
    try {
        Tool::Md5File(file.string());
        ADD_FAILURE() << "a missing file gave a digest";
    } catch (const std::exception& e) {
        EXPECT_TRUE(std::string(e.what()).starts_with("md5file() fail, error:")) << e.what();
    }
}

TEST(ToolClock, DayAndHourArithmetic) {
    // Seconds until the clock next shows the given hour. From 8:30 that is 23.5 hours, and at
    // exactly 8:00 it is a whole day, not 0.
    EXPECT_EQ(Tool::GetSurpTime(DateTime::Local(2024, 5, 1, 8, 30, 0), 8), 23 * 3600 + 1800);
    EXPECT_EQ(Tool::GetSurpTime(DateTime::Local(2024, 5, 1, 7, 30, 0), 8), 1800);
    EXPECT_EQ(Tool::GetSurpTime(DateTime::Local(2024, 5, 1, 8, 0, 0), 8), 86400);
    DateTime fix = DateTime::Local(2024, 5, 1, 5, 0, 0);
    // Starting at 6:00, the next 5:00 falls on the following day. One second before it the answer
    // is still no, and at 5:00 sharp it turns to yes.
    EXPECT_FALSE(Tool::IsCanFree(DateTime::Local(2024, 5, 1, 6), DateTime::Local(2024, 5, 2, 4, 59, 59), fix));
    EXPECT_TRUE(Tool::IsCanFree(DateTime::Local(2024, 5, 1, 6), DateTime::Local(2024, 5, 2, 5), fix));
    EXPECT_TRUE(Tool::IsOpeningTime(10, 20, 10));
    EXPECT_FALSE(Tool::IsOpeningTime(10, 20, 20));
    // The argument is in milliseconds and is counted from local midnight, so 1500 is 1.5 seconds
    // into 1 January 1970.
    EXPECT_EQ(Tool::CovertDataTime(1500), DateTime::Local(1970, 1, 1).AddSeconds(1.5));
    // Both date separators parse, and a missing time means midnight. From noon on 1 May to
    // midnight on 2 May is 12 hours, or 43200 seconds.
    EXPECT_EQ(Tool::toCompareDate("2024-05-02", "2024/05/01 12:00").TotalSeconds(), 43200);
    EXPECT_EQ(Tool::toCompareDate(DateTime::Local(2024, 1, 1), DateTime::Local(2024, 1, 2)).Days(), 1);
    for (const char* bad : {"tomorrow", "2024-13-01", "2024-02-30", "2024-05-01 25:00", "2024-05-01x"})
        EXPECT_THROW(Tool::toCompareDate(bad, "2024-05-01"), std::invalid_argument) << bad;
}

// A zone with summer time, so the offset of 1970 differs from that of a summer instant.
class ToolZone : public ::testing::Test {
protected:
    void SetUp() override {
        // The text is copied because setenv may invalidate the pointer from getenv. The flag tells
        // an unset variable from an empty one, so that TearDown can restore either.
        if (const char* tz = std::getenv("TZ")) previous = tz, hadZone = true;
        setenv("TZ", "Europe/Berlin", 1);
        tzset();
    }
    void TearDown() override {
        if (hadZone)
            setenv("TZ", previous.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }
    std::string previous;
    bool hadZone = false;
};

TEST_F(ToolZone, TimeStampsUseTheOffsetOfTheirOwnInstant) {
    // 2024-07-01 12:00:00 UTC is 14:00 in Berlin summer time (15:00 would be wrong, 13:00 the winter offset).
    constexpr int64_t kSummerNoon = 1719835200;
    DateTime local = Tool::GetTime(kSummerNoon);
    EXPECT_EQ(local.Hour(), 14);
    EXPECT_EQ(Tool::DateTimeToTimestamp(local), kSummerNoon);
    constexpr int64_t kWinterNoon = 1704110400; // 2024-01-01 12:00:00 UTC
    EXPECT_EQ(Tool::GetTime(kWinterNoon).Hour(), 13);
    EXPECT_EQ(Tool::DateTimeToTimestamp(DateTime::Local(2024, 1, 1, 13)), kWinterNoon);
    int64_t now = Tool::GetCurrentTimeStamp();
    EXPECT_LE(std::abs(now - static_cast<int64_t>(std::time(nullptr))), 1);
}

// Dates made or moved by name come from game code: fields that are no date, or a move past the dates, are range
// errors rather than overflowing tick counts.
TEST(ToolStamps, DatesOutsideTheCalendarAreRangeErrors) {
    // The unary plus turns each lambda into a plain function pointer, giving all entries the one
    // type that the braced list needs.
    for (auto make :
         {+[] { DateTime::Local(2024, 2, 30); }, +[] { DateTime::Local(2024, 13, 1); },
          +[] { DateTime::Local(0, 1, 1); }, +[] { DateTime::Local(30000, 1, 1); },
          +[] { DateTime::Local(2024, 1, 1, 24); }, +[] { DateTime::Local(9999, 12, 31).AddSeconds(86400); },
          +[] { DateTime::Local(1, 1, 1).AddSeconds(-1); }, +[] { DateTime::Local(2024, 1, 1).AddSeconds(1e300); }})
        EXPECT_THROW(make(), std::out_of_range);
    EXPECT_EQ(DateTime::Local(2024, 2, 29).AddSeconds(86400), DateTime::Local(2024, 3, 1));
}

TEST(ToolStamps, AStampNoDateCanHoldIsARangeErrorNotAnOverflow) {
    // A millisecond stamp passed where seconds are wanted, or a corrupt one from outside.
    for (int64_t stamp : {int64_t{1'700'000'000'000'000}, INT64_MAX, INT64_MIN, int64_t{-100'000'000'000'000}})
        EXPECT_THROW(Tool::GetTime(stamp), std::out_of_range) << stamp;
    EXPECT_THROW(Tool::CovertDataTime(INT64_MAX), std::out_of_range);
    EXPECT_NO_THROW(Tool::CovertDataTime(1'700'000'000'000));
}

class HelperWorld : public WorldTest {};

class Host : public Behaviour {};

TEST_F(HelperWorld, RealSecondsWaitIgnoresTheTimeScale) {
    auto object = SceneObject::Create("host");
    auto host = object->AddComponent<Host>();
    bool done = false;
    // The lambda captures nothing, so the routine needs no closure object. The seconds are copied
    // into its frame, but the flag refers to a local that has to outlive the routine.
    auto waitThenMark = [](float seconds, bool& flag) -> Routine {
        co_await Tool::WaitForRealSeconds(seconds);
        flag = true;
    };
    host->StartRoutine(waitThenMark(0, done));
    EXPECT_TRUE(done); // no wait at all: ends at its first step

    Time::SetTimeScale(0);
    done = false;
    double start = Time::realtimeSinceStartup();
    host->StartRoutine(waitThenMark(0.05f, done));
    // The five-second limit turns a wait that never ends into a failed check instead of a hung
    // run.
    while (!done && Time::realtimeSinceStartup() - start < 5)
        Frames(1);
    EXPECT_TRUE(done);
    EXPECT_GE(Time::realtimeSinceStartup() - start, 0.05);
}

TEST_F(HelperWorld, FindChildSearchesDepthFirstAfterTheDirectPath) {
    auto root = SceneObject::Create("Root");
    auto a = SceneObject::Create("A", &root->transform());
    auto b = SceneObject::Create("B", &root->transform());
    auto deep = SceneObject::Create("Target", &a->transform());
    SceneObject::Create("Target", &b->transform());
    auto direct = SceneObject::Create("Direct", &b->transform());
    Handle<Transform> rootTransform(&root->transform());
    // Target exists under both A and B. A is the first child, so the one in its subtree wins.
    EXPECT_EQ(TransformHelper::FindChild(rootTransform, "Target"), deep);
    EXPECT_EQ(TransformHelper::FindChild(rootTransform, "B/Direct"), direct);
    EXPECT_FALSE(TransformHelper::FindChild(rootTransform, "Nowhere"));
    EXPECT_FALSE(TransformHelper::FindChild(Handle<Transform>(), "Target"));
    deep->AddComponent<Host>();
    EXPECT_TRUE(TransformHelper::FindChild<Host>(root, "Target"));
    EXPECT_FALSE(TransformHelper::FindChild<Host>(root, "Direct"));
}

TEST_F(HelperWorld, FindParentStopsAtTheNamedAncestorEvenWithoutTheComponent) {
    auto top = SceneObject::Create("Panel");
    top->AddComponent<Host>();
    auto clone = SceneObject::Create("Panel(Clone)", &top->transform());
    auto leaf = SceneObject::Create("Leaf", &clone->transform());
    Handle<Transform> leafTransform(&leaf->transform());
    // The ancestor named Panel(Clone) counts as Panel and is reached first. It has no Host, so the
    // result is empty although the Panel above it has one.
    EXPECT_FALSE(TransformHelper::FindParent<Host>(leafTransform, "Panel"));
    EXPECT_FALSE(TransformHelper::FindParent<Host>(leafTransform, "Pan"));
    EXPECT_EQ(TransformHelper::FindParent<Host>(leafTransform), top->GetComponent<Host>());
    auto named = SceneObject::Create("Other", &leaf->transform());
    named->AddComponent<Host>();
    // The search begins at the given transform itself, so its own component is returned before an
    // ancestor's.
    EXPECT_EQ(TransformHelper::FindParent<Host>(Handle<Transform>(&named->transform())), named->GetComponent<Host>());
}

TEST(Collections, ShellSortOrdersByTheHandler) {
    Random::InitState(11);
    for (int n : {0, 1, 2, 3, 10, 101}) {
        std::vector<int> values(static_cast<size_t>(n));
        for (int& v : values)
            v = Random::Range(0, 50);
        std::vector<int> expected = values;
        std::sort(expected.begin(), expected.end(), std::greater<>());
        CollectionHelper::ArraySort<int>(values, [](const int& a, const int& b) { return a > b; });
        EXPECT_EQ(values, expected) << n;
    }
}

TEST(Collections, InconsistentHandlerEndsAndKeepsEveryElement) {
    std::vector<int> values(64);
    std::iota(values.begin(), values.end(), 0);
    // A handler that says yes to everything contradicts itself. The order is then unspecified, but
    // the sort must end and still hold 0 to 63 once each.
    CollectionHelper::SortList<int>(values, [](const int&, const int&) { return true; });
    std::vector<int> sorted = values;
    std::sort(sorted.begin(), sorted.end());
    std::vector<int> all(64);
    std::iota(all.begin(), all.end(), 0);
    EXPECT_EQ(sorted, all);
}

TEST(Collections, FindFindAllAndSelectAll) {
    std::vector<int> values{3, 8, 5, 10};
    auto even = [](const int& v) { return v % 2 == 0; };
    EXPECT_EQ(CollectionHelper::Find<int>(values, even), 8);
    // Without a match the typed form returns a default value, so 0 can mean either not found or a
    // found 0.
    EXPECT_EQ(CollectionHelper::Find<int>(values, [](const int& v) { return v > 99; }), 0);
    EXPECT_EQ(CollectionHelper::FindAll<int>(values, even), (std::vector<int>{8, 10}));
    EXPECT_EQ((CollectionHelper::SelectAll<int, std::string>(values, [](const int& v) { return std::to_string(v); })),
              (std::vector<std::string>{"3", "8", "5", "10"}));
}

TEST(Stash, PullTakesTheObjectOut) {
    DataHelper::Clear();
    DataHelper::Add(DataHelper::DataKey::TempKey, Value(1));
    // Adding under a key in use replaces the old value, and Pull then removes the new one, leaving
    // no 1 behind to reappear.
    DataHelper::Add(DataHelper::DataKey::TempKey, Value(2));
    EXPECT_EQ(DataHelper::Get(DataHelper::DataKey::TempKey).AsInt(), 2);
    EXPECT_EQ(DataHelper::Pull(DataHelper::DataKey::TempKey).AsInt(), 2);
    EXPECT_TRUE(DataHelper::Pull(DataHelper::DataKey::TempKey).IsNull());
    DataHelper::Add(DataHelper::DataKey::TempKey, Value(3));
    DataHelper::Remove(DataHelper::DataKey::TempKey);
    EXPECT_TRUE(DataHelper::Get(DataHelper::DataKey::TempKey).IsNull());
}

// The game code sorts its own arrays and lists by name: the array it passes is the one sorted, and a look-up
// without a match gives null.
TEST(Collections, ReflectedFormsWorkOnTheCallersOwnList) {
    const TypeInfo& helper = ClassType<CollectionHelper>();
    std::function<bool(Value, Value)> before = [](Value a, Value b) { return a.AsInt() < b.AsInt(); };
    for (const char* sort : {"ArraySort", "SortList"}) {
        auto items = std::make_shared<std::vector<int32_t>>(std::vector<int32_t>{3, 1, 2});
        // Wraps the caller's vector by reference with the shared pointer as its owner, so the sort
        // changes this very vector and not a copy.
        Value args[2] = {Value::Reference(TypeOf<std::vector<int32_t>>(), items.get(), items), ToValue(before)};
        helper.FindMethod(sort, 2)->Invoke(Value(), args);
        EXPECT_EQ(*items, (std::vector<int32_t>{1, 2, 3})) << sort;
    }
    auto items = std::make_shared<std::vector<int32_t>>(std::vector<int32_t>{5, 8});
    Value list = Value::Reference(TypeOf<std::vector<int32_t>>(), items.get(), items);
    Value even[2] = {list, ToValue(std::function<bool(Value)>([](Value v) { return v.AsInt() % 2 == 0; }))};
    EXPECT_EQ(helper.FindMethod("Find", 2)->Invoke(Value(), even).AsInt(), 8);
    Value none[2] = {list, ToValue(std::function<bool(Value)>([](Value) { return false; }))};
    Value missing = helper.FindMethod("Find", 2)->Invoke(Value(), none);
    // A void result would mean that the method returns nothing; null means that it looked and
    // found no match. The typed form gives 0 in this case.
    EXPECT_FALSE(missing.IsVoid());
    EXPECT_TRUE(missing.IsNull());
}

TEST(GlobalTexts, ReflectedOverloadsAreTellApartByArgumentCount) {
    const TypeInfo& global = ClassType<Global>();
    Value one[1] = {Value(61)};
    // Both overloads share one name, so the argument count has to pick the form: one argument
    // takes the built-in capital suffixes, five supply their own.
    EXPECT_EQ(global.FindMethod("GetDateTime", 1)->Invoke(Value(), one).AsString(), "1M1S");
    Value five[5] = {Value(61), Value("d"), Value("h"), Value("m"), Value("s")};
    EXPECT_EQ(global.FindMethod("GetDateTime", 5)->Invoke(Value(), five).AsString(), "1m1s");
}

// Gives each test a content folder of its own in the temporary directory and a loader for files
// ending in greytest, then puts the earlier content root back.
class GreyMaterial : public WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        previousRoot = Content::Root();
        root = std::filesystem::temp_directory_path() / ("helpers_grey_" + std::to_string(::getpid()));
        std::filesystem::create_directories(root / "Resources" / "Fix" / "Mat");
        Content::SetRoot(root);
        // The resource cache and the stored material outlive a test, so both are emptied, or
        // Gray_Mat could answer with one loaded earlier.
        Resources::Clear();
        Global::m_materialGray = nullptr;
        // A static local is initialised once per process, so the loader is registered a single
        // time although SetUp runs for each test.
        static const bool kLoader = [] {
            Resources::RegisterLoader(ClassType<Material>(), {"greytest"},
                                      [](std::span<const uint8_t>, const std::string& path) {
                                          auto material = std::make_shared<Material>();
                                          material->name = path;
                                          return ToValue(material);
                                      });
            return true;
        }();
        (void)kLoader;
    }
    void TearDown() override {
        Global::m_materialGray = nullptr;
        Resources::Clear();
        Content::SetRoot(previousRoot);
        std::filesystem::remove_all(root);
        WorldTest::TearDown();
    }
    std::filesystem::path root, previousRoot;
};

TEST_F(GreyMaterial, IsLoadedOnceItExistsAndClearedBack) {
    auto object = SceneObject::Create("icon", nullptr, true);
    auto image = object->AddComponent<Image>();
    EXPECT_EQ(Global::Gray_Mat(), nullptr); // not shipped yet: tried again next time
    std::ofstream(root / "Resources" / "Fix" / "Mat" / "Gray.greytest") << "grey";
    Global::Gray(image, true);
    ASSERT_NE(image->material, nullptr);
    EXPECT_EQ(image->material->name, "Fix/Mat/Gray");
    EXPECT_EQ(Global::Gray_Mat(), image->material);
    Global::Gray(image, false);
    EXPECT_EQ(image->material, nullptr);
    Global::Gray(Handle<Graphic>(), true); // a missing graphic is skipped
}

TEST_F(HelperWorld, GenericLookUpsAreReachableByTypeName) {
    // A registered component type, as the game assembly names it.
    auto panel = SceneObject::Create("Panel(Clone)", nullptr, true);
    auto leaf = SceneObject::Create("Leaf", &panel->transform(), true);
    auto host = panel->AddComponent<Image>();
    leaf->AddComponent<Image>();
    const TypeInfo& helper = ClassType<TransformHelper>();
    const std::string hostType = ClassType<Image>().FullName();
    Value byName[3] = {ToValue(Handle<Transform>(&leaf->transform())), Value("Panel"), Value(hostType)};
    bool matched = false;
    for (const MethodInfo* m : helper.FindMethods("FindParent"))
        if (m->params.size() == 3) {
            // Leaf has an Image as well, but the name Panel selects the ancestor Panel(Clone), so
            // its Image is the one returned.
            EXPECT_EQ(m->Invoke(Value(), byName).AsObject(), host.Get());
            matched = true;
        }
    EXPECT_TRUE(matched);
}

// Callers rely on the exact order the halving gaps leave equal elements in: with gap 2 the 0 jumps over the
// first 1, which lands behind the second.
TEST(Collections, TiesEndInTheOrderOfTheHalvingGaps) {
    std::vector<std::pair<int, char>> items{{1, 'a'}, {1, 'b'}, {0, 'c'}, {1, 'd'}};
    // Gap 2 swaps a and c, giving c b a d, and leaves b and d as they tie. Gap 1 finds nothing to
    // move, so the tied letters read b a d, where a stable sort would give a b d.
    CollectionHelper::ArraySort<std::pair<int, char>>(items,
                                                      [](const auto& x, const auto& y) { return x.first < y.first; });
    std::string order;
    for (const auto& item : items)
        order += item.second;
    EXPECT_EQ(order, "cbad");
}

} // namespace
} // namespace garrison::testing
