/*
 * Checks the base channel, its data records and its enumerations from two sides: directly in C++
 * and through a game assembly that the script host runs. The fixture sends log output into one
 * shared list, and most log checks compare that list whole, so it is emptied before each test and
 * again where only the next step counts. Tests that need the game load it first, then call its
 * static methods by class and method name and read back a text or a native object. What the game
 * was notified of is kept on its side until a test takes the notes.
 */
#include "platform/channel.h"
#include "platform/channel_records.h"
#include "platform/channel_types.h"
#include "platform/profiler_tool.h"

#include "engine/log.h"
#include "engine/reflect.h"
#include "scripthost/script_host_manager.h"
#include "test_files.h"
#include "world_fixture.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace garrison::ChannelSystem {
namespace {

// One captured log entry. The defaulted comparison lets a test compare whole vectors, so level,
// text, order and number of entries are all checked at once.
struct Line {
    Log::Level level;
    std::string text;
    bool operator==(const Line&) const = default;
};

// The sink lambda captures nothing and reaches the list through this function, as do the tests.
// The list outlives each test, which is why SetUp clears it.
std::vector<Line>& Lines() {
    static std::vector<Line> lines;
    return lines;
}

class ChannelTest : public testing::WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        // The test of a logout before the game is loaded relies on starting without an assembly
        // from an earlier test.
        ScriptHostManager::Reset();
        Lines().clear();
        Log::SetSink([](Log::Level level, std::string_view text) {
            // Debug entries are dropped so that added debug output does not break the exact
            // comparisons. The text is copied, because a string_view is not sure to stay valid
            // after the sink returns.
            if (level != Log::Level::Debug) Lines().push_back({level, std::string(text)});
        });
    }
    void TearDown() override {
        // The sink goes first, so whatever the resets below log no longer reaches the list.
        Log::SetSink(nullptr);
        ScriptHostManager::Reset();
        WorldTest::TearDown();
    }

    static void LoadGame() {
        ScriptHostManager::InstanceAppDomain(testing::ReadBytes(GARRISON_CHANNEL_FIXTURE),
                                             testing::ReadBytes(std::string(GARRISON_CHANNEL_FIXTURE) + ".mdb"));
    }
    // A static method of the game's class, by name, with native arguments.
    static Value Game(std::string_view className, const std::string& method, std::vector<Value> args = {}) {
        // The call is a chain with a single step. Leaving invokeType at its default makes it a
        // method call; the failing-facade test sets the Field type instead.
        auto steps =
            std::array{InvokeStack{.Name = method, .param = std::make_shared<std::vector<Value>>(std::move(args))}};
        return ScriptHostManager::Invoke(className, steps);
    }
    static std::string TakeNotes() { return Game("AppFacade", "TakeNotes").AsString(); }
};

// A default argument of each parameter type of the channel's operations.
Value DefaultOf(const TypeInfo& type) {
    // Types are told apart by the address of their TypeInfo, so this needs one TypeInfo object per
    // type. Text and int32 get a real empty or zero value, and other types get a null that still
    // carries its type.
    if (&type == &StringType()) return Value::Text("");
    if (&type == &TypeOf<int32_t>()) return ToValue(int32_t{0});
    return Value::Null(type);
}

TEST_F(ChannelTest, TheBaseChannelLogsOnlyWhereItSaysSoAndDoesNothingElse) {
    // The 47 operations in slot order, with what the base writes (nothing, when no line is given).
    const std::vector<std::pair<const char*, std::vector<Line>>> operations = {
        {"InitLoginEnv", {}},
        {"InitLoginEnvOver", {}},
        {"LoginMainUI", {}},
        {"RegisterUser", {}},
        {"Login", {{Log::Level::Error, "Channel Login: the base channel has no login of its own"}}},
        {"QuitlyLogin", {}},
        {"UserBind", {}},
        {"HandlerSuccessLogin", {}},
        {"HandlerFailLogin", {}},
        {"Logout", {{Log::Level::Error, "Channel Logout: the base channel's logout"}}},
        {"HandlerSuccessLognout", {}},
        {"Reboot", {}},
        {"Quit", {}},
        {"QuitShowWindow", {}},
        {"Pay", {}},
        {"HandlerSuccessPay", {}},
        {"HandlerFailPay", {}},
        {"SendUserData", {}},
        {"CreateRole", {}},
        {"LevelUp", {}},
        {"VipUp", {}},
        {"SendGuildData", {}},
        {"SetAggregatorLoginData", {{Log::Level::Info, "ChannelManager SetAggregatorLoginData"}}},
        {"IsMusicEnabled", {{Log::Level::Info, "aggregator isMusicEnabled"}}},
        {"DownloadResourceStarted", {}},
        {"DownloadResourceFinished", {}},
        {"SDKVip", {}},
        {"FaceBook", {}},
        {"Dashbrd", {}},
        {"GuideEnd", {}},
        {"SendLoginServer", {}},
        {"ShowLoginUI", {}},
        {"BlindSocialAccount", {}},
        {"DeleteSocialAccount", {}},
        {"GetBindingState", {}},
        {"LoginByType", {}},
        {"GetPushState", {}},
        {"SetPushState", {}},
        {"HelpView", {}},
        {"WebView", {}},
        {"NaverCafe", {}},
        {"NoticeView", {}},
        {"OpenBindingUI", {}},
        {"OpenPushStateSetUI", {}},
        {"BindingCallBack", {}},
        {"ShowNotice", {{Log::Level::Error, "Father GameNotice"}}},
        {"Egggame", {}},
    };
    // Both sizes are asserted before the loop, because it uses the table position as an index into
    // type.methods; a shorter method list would be read past its end.
    ASSERT_EQ(operations.size(), 47u);
    const TypeInfo& type = TypeOf<std::shared_ptr<Channel>>();
    ASSERT_EQ(type.methods.size(), 47u);
    Value channel = ToValue(std::make_shared<Channel>());
    for (size_t slot = 0; slot < operations.size(); ++slot) {
        const auto& [name, lines] = operations[slot];
        const MethodInfo& method = type.methods[slot];
        EXPECT_EQ(method.name, name) << "slot " << slot;
        std::vector<Value> args;
        // Building the arguments from the declared parameters keeps signatures out of the table.
        for (const ParamInfo& p : method.params)
            args.push_back(DefaultOf(*p.type));
        // Cleared for each slot, so an empty list in the table means that this one operation wrote
        // nothing above Debug.
        Lines().clear();
        method.Invoke(channel, args);
        EXPECT_EQ(Lines(), lines) << name;
    }
}

TEST_F(ChannelTest, BindingAndPushStatesOfTheBaseChannelAreBothOn) {
    Channel channel;
    // A state is one text holding two flags, spelled with a capital letter as C# prints a bool.
    EXPECT_EQ(channel.GetBindingState(), "True,True");
    EXPECT_EQ(channel.GetPushState(), "True,True");
    channel.SetPushState("False,False");
    EXPECT_EQ(channel.GetPushState(), "True,True") << "the base keeps no push state";
}

TEST_F(ChannelTest, LogoutTellsTheGamesFacadeToResortTheGuide) {
    LoadGame();
    auto channel = std::make_shared<Channel>();
    channel->Logout();
    EXPECT_EQ(TakeNotes(), "CHANGE_GUIDEUI_SORTORDER") << "one notification, through the one-text overload";

    // The game calls the logout itself; the native step goes back into the game.
    Game("ChannelGame", "Logout", {ToValue(channel)});
    // One note is expected again, not two, so taking the notes above also emptied them.
    EXPECT_EQ(TakeNotes(), "CHANGE_GUIDEUI_SORTORDER");
}

TEST_F(ChannelTest, ALogoutWhoseNotificationFailsLogsItAndReturns) {
    LoadGame();
    // A Field step with a parameter writes the field: this sets the static `failing` of AppFacade
    // to true, and the logout's notification then fails with "the facade is broken".
    auto failing =
        std::array{InvokeStack{.Name = "failing", .invokeType = InvokeType::Field, .param = Params({ToValue(true)})}};
    ScriptHostManager::Invoke(std::string_view("AppFacade"), failing);
    Channel channel;
    EXPECT_NO_THROW(channel.Logout()) << "a channel's own logout follows this step";
    // A fatal check, because back() on an empty vector is undefined.
    ASSERT_FALSE(Lines().empty());
    EXPECT_EQ(Lines().back().level, Log::Level::Error);
    EXPECT_NE(Lines().back().text.find("the facade is broken"), std::string::npos) << Lines().back().text;
}

TEST_F(ChannelTest, LogoutBeforeTheGameIsLoadedOnlyLogs) {
    Channel channel;
    channel.Logout();
    // Comparing the whole list shows that the missing game adds no second line.
    EXPECT_EQ(Lines(), (std::vector<Line>{{Log::Level::Error, "Channel Logout: the base channel's logout"}}));
}

TEST_F(ChannelTest, TheGameFillsARechargeItemThatTheChannelReads) {
    LoadGame();
    // The game creates the record and native code gets a shared_ptr to it, so the fields below are
    // read straight from the native struct.
    auto item = FromValue<std::shared_ptr<RechargeItemVo>>(Game("ChannelGame", "NewItem"));
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->ID, 7);
    EXPECT_EQ(item->Name, "Gems");
    EXPECT_EQ(item->Discribe, "60 gems");
    // 4.5 has an exact binary form, so plain equality works for this float.
    EXPECT_EQ(item->Money, 4.5f);
    EXPECT_EQ(item->Uint, "CNY");
    EXPECT_EQ(item->Type, 2);
    EXPECT_EQ(item->Icon, "gem");
    EXPECT_TRUE(item->isHad);
    EXPECT_TRUE(item->isRedFlag);
    EXPECT_EQ(item->VipExp, 10);
    EXPECT_EQ(item->SdkId, "sku.gems");
    EXPECT_EQ(item->Diamon, 0) << "what the game does not set stays zero";
    EXPECT_EQ(item->Give, 0);
}

TEST_F(ChannelTest, TheGameKeepsItemsInAListAndPaysForOneThroughTheChannel) {
    // Keeps the item it is paid for, to show which override the game's call reached and with which
    // record.
    struct Till : Channel {
        std::shared_ptr<RechargeItemVo> paid;
        void Pay(std::shared_ptr<RechargeItemVo> data) override { paid = std::move(data); }
    };
    LoadGame();
    auto till = std::make_shared<Till>();
    // The game is handed the base type; virtual dispatch still has to end in Till::Pay.
    std::shared_ptr<Channel> channel = till;
    EXPECT_EQ(Game("ChannelGame", "PaySecond", {ToValue(channel)}).AsString(), "3|1:Pack1:1.5|2:Pack2:3|3:Pack3:4.5");
    ASSERT_NE(till->paid, nullptr) << "the call reaches the channel's own Pay";
    // The second of the three items listed above, "2:Pack2:3", comes back as ID 2, Pack2 and 3.
    EXPECT_EQ(till->paid->ID, 2);
    EXPECT_EQ(till->paid->Name, "Pack2");
    EXPECT_EQ(till->paid->Money, 3.f);
}

TEST_F(ChannelTest, ChannelDataPrintsItsShopFields) {
    EXPECT_EQ(ChannelData().ToString(),
              "ID:0, Name:, Icon:, DefaultPrice:0, NewPrice:0, Type:0, isHave:False,VipExp:0");
    ChannelData data;
    data.ID = 12;
    data.Name = "Gold pack";
    data.Icon = "gold";
    data.DefaultPrice = 6;
    data.NewPrice = 4.2f;
    data.Type = 3;
    data.isHave = true;
    data.VipExp = 60;
    data.ProductId = "not printed";
    // Replaces the 6 set above. A negative zero has to print as "0", without a sign.
    data.DefaultPrice = -0.0f;
    // 4.2f is stored as roughly 4.1999998 and must still print as 4.2. ProductId was set to show
    // that it stays out of the text.
    EXPECT_EQ(data.ToString(),
              "ID:12, Name:Gold pack, Icon:gold, DefaultPrice:0, NewPrice:4.2, Type:3, isHave:True,VipExp:60");

    LoadGame();
    EXPECT_EQ(Game("ChannelGame", "Describe", {ToValue(std::make_shared<ChannelData>())}).AsString(),
              "ID:0, Name:, Icon:, DefaultPrice:0, NewPrice:0, Type:0, isHave:False,VipExp:0");
    EXPECT_EQ(Game("ChannelGame", "Printed", {ToValue(std::make_shared<ChannelData>())}).AsString(),
              "[ID:0, Name:, Icon:, DefaultPrice:0, NewPrice:0, Type:0, isHave:False,VipExp:0]");
    // This call passes no argument: the record comes from the game's side and must print in the
    // same format as a native one.
    EXPECT_EQ(Game("ChannelGame", "FreshItemData").AsString(),
              "ID:3, Name:Pack, Icon:, DefaultPrice:0, NewPrice:0.5, Type:0, isHave:True,VipExp:0");
}

TEST_F(ChannelTest, TheGameReadsTheChannelsStatesAndDeviceId) {
    LoadGame();
    auto channel = std::make_shared<Channel>();
    channel->DeviceID = "device-1";
    EXPECT_EQ(Game("ChannelGame", "States", {ToValue(channel)}).AsString(), "True,True|True,True|device-1");
}

TEST_F(ChannelTest, TheGamesHooksReachTheChannelsAnalyticsTool) {
    LoadGame();
    auto tool = std::make_shared<ProfilerTools::GameAnalyticsTool>();
    // Emptied after loading the game and making the tool, so that just the lines of the Report
    // call are compared.
    Lines().clear();
    Game("ChannelGame", "Report", {ToValue(std::shared_ptr<ProfilerTools::ProfilerTool>(tool))});
    EXPECT_EQ(Lines(), (std::vector<Line>{{Log::Level::Info, " StartStoryLevel ===> Story3"},
                                          {Log::Level::Info, " UserLevel ===> 12"},
                                          {Log::Level::Error, "调用升级"},
                                          {Log::Level::Info, " Buy ===>itemid: 3,amount:2,price:0.12"}}));
}

TEST_F(ChannelTest, TheEnumerationsKeepTheirCodes) {
    struct Case {
        const TypeInfo& type;
        const char* member;
        int64_t value;
    } cases[] = {
        {TypeOf<ChannelType>(), "AndroidAndCrackIphone", 1},
        {TypeOf<ChannelType>(), "AppStore", 2},
        {TypeOf<ChannelCode>(), "MyCompany", 1010},
        {TypeOf<ChannelCode>(), "AggregatorAndroid", 10000},
        {TypeOf<ChannelCode>(), "AggregatorIPhone", 10001},
        {TypeOf<ChannelCode>(), "QV", 50000},
        {TypeOf<ChannelCode>(), "QVIOS", 50001},
        {TypeOf<ChannelCode>(), "YueNan", 60000},
        {TypeOf<NetType>(), "IsDebug", 0},
        {TypeOf<NetType>(), "IsTest", 1},
        {TypeOf<NetType>(), "IsRelease", 2},
    };
    for (const Case& c : cases) {
        // The name is the one scripts use, without the outer garrison namespace of the C++ code.
        EXPECT_EQ(c.type.nameSpace, "ChannelSystem") << c.type.name;
        const EnumConstant* constant = c.type.FindConstant(c.member);
        ASSERT_NE(constant, nullptr) << c.member;
        EXPECT_EQ(constant->value, c.value) << c.member;
    }
    // The table above names six codes of this type, so a seventh fails here until it gets a row.
    EXPECT_EQ(TypeOf<ChannelCode>().constants.size(), 6u);
}

} // namespace
} // namespace garrison::ChannelSystem
