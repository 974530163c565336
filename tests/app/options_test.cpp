// The parts of the client that need no process: option parsing, the first scene and the battle frame figures.

#include "app/client.h"
#include "app/field_overrides.h"
#include "app/frame_stats.h"
#include "app/options.h"
#include "client_process.h"

#include "engine/physics/character_controller.h"
#include "engine/random.h"
#include "engine/reflect.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <limits>

namespace garrison {
namespace {

// Lays the arguments out as main receives them, with the program name at index 0. The pointers in
// argv borrow from the by-value vector, so the insertion has to come before they are taken and
// they are good only until this function returns. No closing null pointer is added, so the count
// alone bounds the array.
ParsedOptions Parse(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), "garrison");
    std::vector<const char*> argv;
    for (const std::string& a : arguments)
        argv.push_back(a.c_str());
    return ParseOptions(static_cast<int>(argv.size()), argv.data());
}

TEST(ClientOptions, EverythingAfterTheFirstSeparatorBelongsToTheGame) {
    // Only the first "--" is consumed. The second one reaches the game as an ordinary argument,
    // and the "--frames 7" behind it does not replace the 5.
    ParsedOptions p = Parse({"--frames", "5", "--", "--login", "bob", "--", "--frames", "7"});
    ASSERT_FALSE(p.exitNow);
    EXPECT_EQ(p.options.frames, 5);
    EXPECT_EQ(p.options.gameArguments, (std::vector<std::string>{"--login", "bob", "--", "--frames", "7"}));
}

TEST(ClientOptions, SetSplitsTheFieldAtTheLastDotBeforeTheValue) {
    // In the second argument the first "=" ends the field name, so the dots and the other "=" in
    // the address stay in the value. In the first, the last dot before "=" parts
    // "HotUpdata.HotUpdataManager" from "isHot", which lets a class name carry its own dots.
    ParsedOptions p =
        Parse({"--set", "HotUpdata.HotUpdataManager.isHot=true", "--set", "ConfigData.url=http://a.b/c=d"});
    ASSERT_FALSE(p.exitNow);
    ASSERT_EQ(p.options.overrides.size(), 2u);
    EXPECT_EQ(p.options.overrides[0].className, "HotUpdata.HotUpdataManager");
    EXPECT_EQ(p.options.overrides[0].field, "isHot");
    EXPECT_EQ(p.options.overrides[0].value, "true");
    EXPECT_EQ(p.options.overrides[1].className, "ConfigData");
    EXPECT_EQ(p.options.overrides[1].field, "url");
    EXPECT_EQ(p.options.overrides[1].value, "http://a.b/c=d");
}

// The hot folder is read through file addresses, which would take a relative folder from the root.
TEST(ClientOptions, ARelativeDataFolderIsTakenFromTheWorkingFolder) {
    ParsedOptions p = Parse({"--data", "some/../data"});
    // Paths compare element by element, so this also demands that "some/.." is folded away. The
    // absolute path below must keep its trailing slash, since "/srv/x" would compare unequal.
    EXPECT_EQ(p.options.data, std::filesystem::current_path() / "data");
    EXPECT_EQ(Parse({"--data", "/srv/x/"}).options.data, std::filesystem::path("/srv/x/"));
}

TEST(ClientOptions, DataFolderFollowsXdgOnlyWhenAbsolute) {
    const char* saved = std::getenv("XDG_DATA_HOME");
    // Copied before the first setenv, which may invalidate the text that getenv returned.
    // Afterwards the old pointer serves only to tell whether the variable was set.
    std::string keep = saved ? saved : "";
    setenv("XDG_DATA_HOME", "/srv/data", 1);
    EXPECT_EQ(DefaultDataFolder(), std::filesystem::path("/srv/data/garrison"));
    setenv("XDG_DATA_HOME", "relative/data", 1);
    // A relative value is ignored rather than resolved, and the folder falls back to one under
    // HOME, which has to be set for this line.
    EXPECT_EQ(DefaultDataFolder(), std::filesystem::path(std::getenv("HOME")) / ".local/share/garrison");
    // The environment belongs to the whole process, so later tests would see the change. An unset
    // variable is unset again instead of being left empty.
    if (saved)
        setenv("XDG_DATA_HOME", keep.c_str(), 1);
    else
        unsetenv("XDG_DATA_HOME");
}

// CollisionFlags has a gap in its values. The app tests register no reflected type of their own: they load the
// client's contract, which describes exactly the client's reflection.
TEST(FieldValueText, IsReadByTheFieldTypeAndRefusedWhenItDoesNotFit) {
    struct Case {
        const TypeInfo& type;
        std::string text;
        bool ok;
    };
    // The numeric rows sit on the edges of their types: -128 fits int8_t and 128 is one too many,
    // and -1 must be refused for uint16_t instead of wrapping to 65535. Digits followed by letters
    // are refused as a whole, not read as 12. Empty text is a value for a string but not for a
    // number. An enum takes a declared name or a declared number.
    const Case cases[] = {
        {TypeOf<bool>(), "true", true},
        {TypeOf<bool>(), "0", true},
        {TypeOf<bool>(), "yes", false},
        {TypeOf<int8_t>(), "-128", true},
        {TypeOf<int8_t>(), "128", false},
        {TypeOf<int32_t>(), "2147483648", false},
        {TypeOf<int32_t>(), "12abc", false},
        {TypeOf<uint16_t>(), "-1", false},
        {TypeOf<uint16_t>(), "65535", true},
        {TypeOf<float>(), "2.5", true},
        {TypeOf<float>(), "nan", false},
        {TypeOf<float>(), "", false},
        {TypeOf<std::string>(), "", true},
        {TypeOf<CollisionFlags>(), "Below", true},
        {TypeOf<CollisionFlags>(), "4", true},
        {TypeOf<CollisionFlags>(), "3", false},
        {TypeOf<CollisionFlags>(), "Left", false},
    };
    for (const Case& c : cases) {
        // A refusal must be an OverrideError, as another exception type fails the row too. The
        // streamed type name and text tell which row failed.
        if (c.ok)
            EXPECT_NO_THROW(ParseFieldValue(c.text, c.type)) << c.type.name << " " << c.text;
        else
            EXPECT_THROW(ParseFieldValue(c.text, c.type), OverrideError) << c.type.name << " " << c.text;
    }
    EXPECT_EQ(ParseFieldValue("Below", TypeOf<CollisionFlags>()).AsInt(), 4);
    EXPECT_EQ(ParseFieldValue("-7", TypeOf<int16_t>()).AsInt(), -7);
    EXPECT_FLOAT_EQ(ParseFieldValue("0.25", TypeOf<float>()).AsFloat(), 0.25f);
    EXPECT_EQ(ParseFieldValue("1", TypeOf<bool>()).AsBool(), true);
    EXPECT_EQ(ParseFieldValue("你好", TypeOf<std::string>()).AsString(), "你好");
}

TEST(FirstScene, SettingsNameItElseTheFirstSceneFileByName) {
    // One folder serves the whole test, and each step adds to what the steps before it left there.
    std::filesystem::path content = testing::ScratchFolder("first-scene");
    std::filesystem::create_directories(content / "Scenes");
    std::string error;
    EXPECT_EQ(FirstSceneOf(content, error), "");
    EXPECT_NE(error.find("has no scene"), std::string::npos);

    // Each temporary stream creates an empty file and closes it at once, so the scene is chosen
    // from the file name alone. The names are created out of order to show that sorting, not
    // creation order, picks "Alpha".
    for (const char* name : {"Zulu", "Alpha", "Mike"})
        std::ofstream(content / "Scenes" / (std::string(name) + ".scene.json"));
    // "Aaa" sorts before "Alpha" but does not end in ".scene.json", so it must not be chosen.
    std::ofstream(content / "Scenes" / "Aaa.template.json");
    EXPECT_EQ(FirstSceneOf(content, error), "Alpha");

    std::ofstream(content / "settings.json") << R"({"firstScene": "Mike"})";
    EXPECT_EQ(FirstSceneOf(content, error), "Mike");

    // Opening the stream truncates the earlier settings. A firstScene that is not a string is an
    // error, with no fallback to "Alpha".
    std::ofstream(content / "settings.json") << R"({"firstScene": 3})";
    EXPECT_EQ(FirstSceneOf(content, error), "");
    EXPECT_NE(error.find("firstScene"), std::string::npos);
    std::error_code ignored;
    std::filesystem::remove_all(content, ignored);
    // Unlike remove_all, remove deletes the parent only if it is empty, so other scratch folders
    // in it survive. The failure is then ignored.
    std::filesystem::remove(content.parent_path(), ignored);
}

TEST(FrameStats, CountsOnlyFramesThatEndWhileABattlePlays) {
    FrameStats stats;
    // frame 1 (menu), frames 2-4 (battle), frame 5 (result screen): each recorded at the start of the next.
    const struct {
        bool playing;
        double ms;
    } frames[] = {{false, 50}, {true, 10}, {true, 20}, {true, 30}, {false, 70}};
    for (const auto& f : frames) {
        // The playing state has to be set before MarkFrameEnd, which decides whether the duration
        // recorded next counts. Here 10, 20 and 30 count, giving a mean of 20 and a maximum of 30,
        // while 50 and 70 are left out.
        stats.SetBattlePlaying(f.playing);
        stats.MarkFrameEnd();
        stats.RecordFrame(f.ms);
    }
    EXPECT_EQ(stats.battleFrames(), 3);
    EXPECT_DOUBLE_EQ(stats.MeanMilliseconds(), 20);
    EXPECT_DOUBLE_EQ(stats.MaxMilliseconds(), 30);
    // A frame is recorded once, however often the next frame's start is reported.
    stats.RecordFrame(99);
    EXPECT_EQ(stats.battleFrames(), 3);
}

TEST(FrameStats, P99IsTheNearestRank) {
    // 200 frames of 1..200 ms: 99% of them (198) take at most 198 ms.
    FrameStats stats;
    stats.SetBattlePlaying(true);
    // Fed from slowest to fastest, so the rank must come from sorted values: the 198th frame to
    // arrive took only 3 ms.
    for (int ms = 200; ms >= 1; --ms) {
        stats.MarkFrameEnd();
        stats.RecordFrame(ms);
    }
    EXPECT_DOUBLE_EQ(stats.P99Milliseconds(), 198);
    // With fewer than 100 frames the slowest one is the 99th percentile.
    FrameStats few;
    few.SetBattlePlaying(true);
    // The rank is 0.99 * 3 = 2.97, rounded up to 3, so the third smallest value is taken. The
    // slowest frame stands in the middle to keep arrival order from giving the same answer.
    for (double ms : {3.0, 9.0, 1.0}) {
        few.MarkFrameEnd();
        few.RecordFrame(ms);
    }
    EXPECT_DOUBLE_EQ(few.P99Milliseconds(), 9);
    EXPECT_DOUBLE_EQ(FrameStats().P99Milliseconds(), 0);
}

// The generator's next few draws, for comparing where two seedings leave it.
std::vector<int> Draws() {
    std::vector<int> draws;
    for (int i = 0; i < 4; ++i)
        draws.push_back(Random::Range(0, 1 << 30));
    return draws;
}

// Reseeds the one shared generator, so any draws to be compared with these must be taken before
// the call.
std::vector<int> DrawsAfterSeed(int32_t seed) {
    Random::InitState(seed);
    return Draws();
}

TEST(BattleReseeding, TheKthBattleOfARunStartsAsTheFirstBattleOfARunSeededWithSeedPlusK) {
    const struct {
        int32_t seed;
        std::vector<int32_t> battleSeeds;
    } runs[] = {
        {7, {7, 8, 9}},
        {-2, {-2, -1, 0}},
        {std::numeric_limits<int32_t>::max(),
         {std::numeric_limits<int32_t>::max(), std::numeric_limits<int32_t>::min()}}, // wraps, no overflow
    };
    for (const auto& run : runs) {
        SCOPED_TRACE(run.seed);
        // The returned function seeds the generator with seed + k on its k-th call, counted from
        // 0.
        std::function<void()> battleStarts = BattleReseeding(run.seed);
        for (int32_t expected : run.battleSeeds) {
            Random::InitState(12345); // whatever the run did before this battle
            Draws();
            // Copying a std::function copies its target, so the battle count must be shared
            // between copies. A count held by value would stay at 0 in battleStarts and seed 7, 7,
            // 7 instead of 7, 8, 9.
            std::function<void()> copy = battleStarts; // as callbacks are called
            copy();
            std::vector<int> got = Draws();
            EXPECT_EQ(got, DrawsAfterSeed(expected));
        }
    }
}

} // namespace
} // namespace garrison
