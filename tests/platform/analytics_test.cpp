/*
 * Checks what the analytics tools write to the log when their hooks are called. The fixture points
 * the log sink at one shared list; Written empties that list, runs a call and returns what the
 * call left there. A table pairs each hook call with its expected line, and two tests run the
 * whole table, one on the base tool and one on the derived tool through a base reference. The
 * other tests cover price rounding, story level names and a call made by name through reflection.
 */
#include "platform/profiler_tool.h"

#include "engine/log.h"
#include "engine/reflect.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace garrison::ProfilerTools {
namespace {

// Compared as a whole, so the right text at the wrong level still fails a test.
struct Line {
    Log::Level level;
    std::string text;
    bool operator==(const Line&) const = default;
};

// The sink captures nothing and reaches the list through this function. The static list outlives a
// single test, which is why SetUp empties it.
std::vector<Line>& Lines() {
    static std::vector<Line> lines;
    return lines;
}

class AnalyticsTest : public ::testing::Test {
protected:
    void SetUp() override {
        Lines().clear();
        Log::SetSink([](Log::Level level, std::string_view text) { Lines().push_back({level, std::string(text)}); });
    }
    void TearDown() override { Log::SetSink(nullptr); }

    // The lines that one call wrote.
    static std::vector<Line> Written(const std::function<void()>& call) {
        // Without this the result would also hold the lines of earlier calls, since the table
        // tests make many calls in one run.
        Lines().clear();
        call();
        return Lines();
    }
    static std::vector<Line> Info(std::string text) { return {{Log::Level::Info, std::move(text)}}; }
};

// The call takes the base class by reference, so one row can run against either tool.
struct Hook {
    const char* name;
    std::function<void(ProfilerTool&)> call;
    const char* line; // nullptr: nothing is written
};

// Every hook in slot order, with arguments that show which of them reach the line.
const std::vector<Hook>& Hooks() {
    // Texts are compared exactly, including their uneven leading spaces. An argument that is
    // absent from the line is one the hook leaves out: Pay(6, 60.5, "acc9") writes 6 and 60.5 but
    // no account. Numbers carry no padding or exponent: 2.5 stays 2.5 and 1e6 becomes 1000000.
    static const std::vector<Hook> hooks = {
        {"Init", [](ProfilerTool& t) { t.Init("QV"); }, " Init channelId ===> QV"},
        {"LoginObserve", [](ProfilerTool& t) { t.LoginObserve("u1", "c2"); }, " LoginObserve ===> u1,channelID: c2"},
        {"LogOutObserve", [](ProfilerTool& t) { t.LogOutObserve(); }, " LogOutObserve ===> "},
        {"RegisterObserve", [](ProfilerTool& t) { t.RegisterObserve("acc9"); }, " RegisterObserve ===> "},
        {"SetAccountInfo", [](ProfilerTool& t) { t.SetAccountInfo("{data}"); }, "SetAccountInfo"},
        {"StartStoryLevel", [](ProfilerTool& t) { t.StartStoryLevel(NewHandStoryLevel::Story3); },
         " StartStoryLevel ===> Story3"},
        {"FinishStoryLevel", [](ProfilerTool& t) { t.FinishStoryLevel(NewHandStoryLevel::Story115); },
         " FinishStoryLevel ===> Story115"},
        {"StartLevel", [](ProfilerTool& t) { t.StartLevel("1-4"); }, " StartFBLevel ===> 1-4"},
        {"FinishLevel", [](ProfilerTool& t) { t.FinishLevel("1-4"); }, " FinishFBLevel ===> 1-4"},
        {"FailLevel", [](ProfilerTool& t) { t.FailLevel("2-1"); }, " FailFbLevel ===> 2-1"},
        {"GiveItemBonus", [](ProfilerTool& t) { t.GiveItemBonus(5, 6); }, nullptr},
        {"GiveCoinBonus", [](ProfilerTool& t) { t.GiveCoinBonus(30); }, " GiveCoinBonus ===> 30"},
        {"GiveDiamonBonus", [](ProfilerTool& t) { t.GiveDiamonBonus(2.5); }, " GiveDiamonBonus ===> 2.5"},
        {"GiveFoodBonus", [](ProfilerTool& t) { t.GiveFoodBonus(0.1); }, " GiveFoodBonus ===> 0.1"},
        {"EventObserve", [](ProfilerTool& t) { t.EventObserve("boss", "3"); }, " EventObserve ===> boss,level:3"},
        {"SetUserLevel", [](ProfilerTool& t) { t.SetUserLevel(-4); }, " SetUserLv ===> -4"},
        {"LevelUp", [](ProfilerTool& t) { t.LevelUp(12); }, " UserLevel ===> 12"},
        {"Pay", [](ProfilerTool& t) { t.Pay(6, 60.5, "acc9"); }, " Pay ===>money: 6,coin:60.5"},
        {"PayMoreInfor", [](ProfilerTool& t) { t.PayMoreInfor("o1", "Gems", "4.50"); },
         " Pay ===>money: 4.50,ProductName:Gems"},
        {"ChargeRequest", [](ProfilerTool& t) { t.ChargeRequest("o1", "iap", 6, "CNY", 60, "card"); },
         " ChargeRequest ===>money"},
        {"onChargeSuccess", [](ProfilerTool& t) { t.onChargeSuccess("o1"); }, " onChargeSuccess ===>money"},
        {"Buy", [](ProfilerTool& t) { t.Buy(3, 2, 0.125); }, " Buy ===>itemid: 3,amount:2,price:0.12"},
        {"Use", [](ProfilerTool& t) { t.Use(7, 1, 0.125); }, "Use ===>itemid: Item7,amount:1,price:0.125"},
        {"PayDiamon", [](ProfilerTool& t) { t.PayDiamon("Pay", 30); }, " =======>PayDiamon : Pay,price:30"},
        {"PayGold", [](ProfilerTool& t) { t.PayGold("Pay", 1e6); }, " =======>PayGold : Pay,price:1000000"},
        {"PayFood", [](ProfilerTool& t) { t.PayFood("FairyFBQuick", 2.25); },
         " =======>PayFood : FairyFBQuick,price:2.25"},
    };
    return hooks;
}

TEST_F(AnalyticsTest, EveryHookWritesItsOneInformationLine) {
    // Guards the table itself: if a row were lost, the loop would simply check fewer hooks and
    // still pass.
    ASSERT_EQ(Hooks().size(), 26u);
    ProfilerTool tool;
    for (const Hook& hook : Hooks()) {
        // A nullptr line becomes an empty list, so GiveItemBonus has to write nothing at all.
        std::vector<Line> expected = hook.line ? Info(hook.line) : std::vector<Line>{};
        EXPECT_EQ(Written([&] { hook.call(tool); }), expected) << hook.name;
    }
}

TEST_F(AnalyticsTest, TheGameAnalyticsToolWritesTheSameLinesAndMarksALevelUp) {
    GameAnalyticsTool game;
    // Calling through the base reference means the extra line below can appear only if LevelUp is
    // dispatched virtually.
    ProfilerTool& tool = game;
    for (const Hook& hook : Hooks()) {
        std::vector<Line> expected = hook.line ? Info(hook.line) : std::vector<Line>{};
        // The comparison is ordered, so the error line must follow the information line.
        if (std::string(hook.name) == "LevelUp") expected.push_back({Log::Level::Error, "调用升级"});
        EXPECT_EQ(Written([&] { hook.call(tool); }), expected) << hook.name;
    }
}

TEST_F(AnalyticsTest, BuyRoundsThePriceToCentsHalvesToEvenAndUseDoesNot) {
    // 0.125 and 0.375 are exact in binary, so they are true halves: 12.5 cents goes to the even 12
    // and 37.5 cents to the even 38. Trailing zeros are dropped, so 1.005 is bought at "1". Use
    // writes the same prices unrounded.
    struct Case {
        double price;
        const char* bought;
        const char* used;
    } cases[] = {
        {0.125, "0.12", "0.125"},    {0.375, "0.38", "0.375"}, {2.5, "2.5", "2.5"},
        {-0.125, "-0.12", "-0.125"}, {1.005, "1", "1.005"},    {123456.789, "123456.79", "123456.789"},
    };
    ProfilerTool tool;
    for (const Case& c : cases) {
        EXPECT_EQ(Written([&] { tool.Buy(1, 1, c.price); }),
                  Info(std::string(" Buy ===>itemid: 1,amount:1,price:") + c.bought))
            << c.price;
        EXPECT_EQ(Written([&] { tool.Use(1, 1, c.price); }),
                  Info(std::string("Use ===>itemid: Item1,amount:1,price:") + c.used))
            << c.price;
    }
}

TEST_F(AnalyticsTest, StoryLevelsAreNamedOneToOneHundredFifteenAndOthersWriteTheirNumber) {
    const TypeInfo& levels = TypeOf<NewHandStoryLevel>();
    ASSERT_EQ(levels.constants.size(), 115u);
    EXPECT_EQ(levels.FullName(), "ProfilerTools.NewHandStoryLevel");
    EXPECT_EQ(levels.FindConstant("Story1")->value, 1);
    EXPECT_EQ(levels.FindConstant("Story115")->value, 115);
    ProfilerTool tool;
    // The constants end at 115, so 116 has no name and the number is written in its place.
    EXPECT_EQ(Written([&] { tool.StartStoryLevel(static_cast<NewHandStoryLevel>(116)); }),
              Info(" StartStoryLevel ===> 116"));
}

// The game assembly calls the hooks by name; an override must answer a call by name too.
TEST_F(AnalyticsTest, ACallByNameReachesTheOverride) {
    auto game = std::make_shared<GameAnalyticsTool>();
    // The value is typed as the base pointer and the method is looked up on the base type, by name
    // and parameter count. The error line in the result therefore proves that the invocation ended
    // in the derived class.
    Value self = ToValue(std::shared_ptr<ProfilerTool>(game));
    const MethodInfo* levelUp = TypeOf<std::shared_ptr<ProfilerTool>>().FindMethod("LevelUp", 1);
    ASSERT_NE(levelUp, nullptr);
    Value args[1] = {ToValue(int32_t{4})};
    EXPECT_EQ(Written([&] { levelUp->Invoke(self, args); }),
              (std::vector<Line>{{Log::Level::Info, " UserLevel ===> 4"}, {Log::Level::Error, "调用升级"}}));
}

} // namespace
} // namespace garrison::ProfilerTools
