// The launcher's four requests to the master server against a real HTTP server: the chain from the channel id
// to the version check, the re-sends and the network box, late and double answers, error pages, escaped JSON,
// empty and malformed answers, the account record's blacklist and role filtering, and escaped addresses.

#include "launcher_fixture.h"

#include "engine/tween/tweens.h"
#include "platform/channel.h"
#include "platform/channel_manager.h"
#include "engine/world.h"

#include <fmt/format.h>

namespace garrison::testing {
namespace {

class MasterRequests : public LauncherTest {
protected:
    // For each case of a table: a fresh world with its canvas, and a fresh log.
    void NewWorld() {
        World::Get().Reset();
        Tweens::Clear();
        ScriptHostManager::Reset();
        ClearLog();
        SceneObject::Create("Canvas", nullptr, true)->AddComponent<Canvas>();
    }
    void SetUp() override {
        LauncherTest::SetUp();
        if (IsSkipped()) return;
        // The version check that follows the chain finds the game in the shipped copy and loads it.
        Ship(StreamingFolder(), {{.name = "DLL/HotFix_Project.dll", .stored = GameAssembly()}});
    }

    // A master-address answer naming this server as the game entry.
    std::string MasterRecord(const std::string& resource = "") const {
        return fmt::format(R"([{{"id":7,"ip":"{}","port":12345,"photoip":"p","resourceaddress":"{}",)"
                           R"("noticeText":"hello","HostServerMap":{{"1":2}}}}])",
                           master.HostPort(), resource);
    }
    static std::string Servers(const std::vector<int>& ids) {
        std::string list = "[";
        for (int id : ids)
            list += fmt::format(R"({}{{"zoneid":1,"svrid":{},"svrname":"s{}","ip":"127.0.0.1","port":9,"state":1}})",
                                list.size() > 1 ? "," : "", id, id);
        return list + "]";
    }
    // The first three answers of the chain, at once.
    void AnswerChain(const std::string& servers = Servers({1, 3})) {
        master.Text(kChannelIdPath, "1234");
        master.Text(kMasterAddressPath, MasterRecord());
        master.Text(kServerListPath, servers);
    }
    static bool ChainDone() { return Logged("初始化主机返回的数据"); }
    // Runs the chain with the given servers until the game is loaded and has its data, then asks for the
    // account record of `account` answered by `record`.
    void SelectServer(Handle<LaunchManager> launcher, const std::string& servers, const std::string& account,
                      const std::string& record) {
        AnswerChain(servers);
        master.Text(kAccountPath, record);
        launcher->InitLoginEnvOver();
        std::string game;
        ASSERT_TRUE(RunUntil([&] { return (game += Game()).find("notice done") != std::string::npos; })) << game;
        // The update marked the localization table for a reload from the updated files; this test has none.
        LanguageMgr::isLoad = true;
        ConfigData::acount = account;
        launcher->ShowServerSelect();
    }
};

TEST_F(MasterRequests, TheChainFillsTheRecordsAndTheSettingsThenStartsTheVersionCheck) {
    Handle<LaunchManager> launcher = Launcher();
    AnswerChain();
    launcher->InitLoginEnvOver();
    ASSERT_TRUE(RunUntil(ChainDone));

    EXPECT_EQ(ConfigData::platform(), 1234);
    EXPECT_TRUE(Logged("childChannelId:1234"));
    EXPECT_EQ(ConfigData::IP_Extranet_Login, master.HostPort());
    EXPECT_EQ(ConfigData::Port_Login, 12345);
    ASSERT_TRUE(launcher->LocalCfg());
    EXPECT_EQ(launcher->LocalCfg()->ToString(),
              fmt::format("id:7,ip:{},port:12345,resourceaddress:", master.HostPort()));
    EXPECT_EQ(launcher->LocalCfg()->noticeText, "hello");
    EXPECT_EQ(launcher->LocalCfg()->HostServerMap, (std::map<int32_t, int32_t>{{1, 2}}));
    ASSERT_EQ(launcher->serverInfos.size(), 2u);
    EXPECT_EQ(launcher->serverInfos[1]->svrid, 3);
    EXPECT_EQ(launcher->serverInfos[1]->svrname, "s3");

    // Each request went out once, to the base address given on the command line, with the values it carries.
    auto requests = master.Requests();
    ASSERT_GE(requests.size(), 3u);
    EXPECT_EQ(requests[0].path, kChannelIdPath);
    EXPECT_EQ(requests[0].target, std::string(kChannelIdPath) + "?pkg=com.garrison.sample");
    EXPECT_EQ(requests[1].path, kMasterAddressPath);
    EXPECT_EQ(requests[1].query.find("pt")->second, "1234");
    EXPECT_EQ(requests[2].path, kServerListPath);
    EXPECT_EQ(master.Count(kChannelIdPath), 1);
    EXPECT_EQ(master.Count(kMasterAddressPath), 1);
    EXPECT_EQ(master.Count(kServerListPath), 1);
    EXPECT_TRUE(Logged(fmt::format("{}{}?pkg=com.garrison.sample", master.Url(), kChannelIdPath)));
    EXPECT_EQ(OpenBoxes(), 0);
}

TEST_F(MasterRequests, TheGameEnvironmentStartsTheChannelWhoseLoginEnvironmentStartsTheChain) {
    Handle<ChannelManager> channels = SceneObject::Create("ChannelManager")->AddComponent<ChannelManager>();
    Frames(1);
    ASSERT_TRUE(channels->mChannel) << "the default pair names the company's own channel";
    Handle<LaunchManager> launcher = Launcher();
    AnswerChain();
    launcher->InitGameEnv();
    EXPECT_TRUE(RunUntil(ChainDone));
    EXPECT_EQ(master.Requests().front().path, kChannelIdPath);
}

TEST_F(MasterRequests, TheMasterAddressOfTheCommandLineStandsForEveryNetworkType) {
    PlayerPrefs::SetString("HotUpdataManager.IsTest", "http://configured.test");
    for (int type : {0, 1, 2})
        EXPECT_EQ(HotUpdataManager::ServerAddress(type), master.Url()) << type;
    EXPECT_EQ(HotUpdataManager::ServerAddress(3), "");
    // Given with a final "/", it is still a base address that the request paths are appended to.
    CommandLine::Set({}, master.Url() + "//", std::nullopt);
    EXPECT_EQ(HotUpdataManager::ServerAddress(2), master.Url());
    CommandLine::Set({}, "", std::nullopt);
    EXPECT_EQ(HotUpdataManager::ServerAddress(1), "http://configured.test");
}

TEST_F(MasterRequests, ThePackageNameAndTheAccountArePercentEscapedInTheirAddresses) {
    const std::string package = "com.x y&pkg=1#/%";
    const std::string account = "ann&cid=9 +\xC3\xA9";
    Application::SetIdentifier(package);
    Handle<LaunchManager> launcher = Launcher();
    SelectServer(launcher, Servers({1}), account, R"({"code":0,"data":[]})");
    ASSERT_TRUE(RunUntil([&] { return master.Count(kAccountPath) == 1; }));

    auto requests = master.Requests();
    const MasterServer::Seen& channel = requests.front();
    ASSERT_EQ(channel.query.size(), 1u) << channel.target;
    EXPECT_EQ(channel.query.find("pkg")->second, package);
    EXPECT_EQ(channel.target, std::string(kChannelIdPath) + "?pkg=com.x%20y%26pkg%3D1%23%2F%25");
    const MasterServer::Seen& record = requests.back();
    ASSERT_EQ(record.path, kAccountPath);
    ASSERT_EQ(record.query.count("accountid"), 1u) << record.target;
    EXPECT_EQ(record.query.find("accountid")->second, account);
    ASSERT_EQ(record.query.count("cid"), 1u) << record.target;
    EXPECT_EQ(record.query.find("cid")->second, "1234");
}

TEST_F(MasterRequests, AnUnansweredRequestIsSentThreeTimesThenShowsTheNetworkBoxWhichALateAnswerRemoves) {
    Handle<LaunchManager> launcher = Launcher();
    launcher->maxHttpDelayTime = 0.2f;
    // Three answers, each well after the box: the first continues the chain, the other two are ignored.
    master.Text(kChannelIdPath, "1234", 200, {1.5, 1.6, 1.7});
    master.Text(kMasterAddressPath, MasterRecord());
    master.Text(kServerListPath, Servers({1}));
    float unrelated = 0;
    Tween::Ptr tween = Tweens::To([&] { return unrelated; }, [&](float v) { unrelated = v; }, 1.0f, 60.0f);

    launcher->InitLoginEnvOver();
    ASSERT_TRUE(RunUntil([&] { return static_cast<bool>(launcher->netDisntHotShowBox); }, 1.2));
    EXPECT_EQ(master.Count(kChannelIdPath), 3) << "sent at 0, 1 and 2 time-outs";
    EXPECT_TRUE(Logged("http access callCount:1"));
    EXPECT_TRUE(Logged("http access callCount:3"));
    EXPECT_TRUE(Logged("Error: Master Http Network isnot ack!!!"));
    EXPECT_TRUE(Logged("message box: 警告: 网络连接失败"));
    EXPECT_EQ(OpenBoxes(), 1);
    EXPECT_TRUE(tween->IsActive());

    ASSERT_TRUE(RunUntil(ChainDone, 5));
    EXPECT_EQ(LoggedCount("Error: Master Http Network isnot ack!!!"), 1) << "the timer runs out after three";
    EXPECT_FALSE(Logged("http access callCount:4"));
    Frames(2);
    EXPECT_FALSE(launcher->netDisntHotShowBox);
    EXPECT_EQ(OpenBoxes(), 0) << "the late answer removes the box";
    EXPECT_FALSE(tween->IsActive()) << "an answer cancels every tween, not only the request's timer";
    EXPECT_EQ(ConfigData::platform(), 1234);

    // The second and third answers are logged and ignored: the next request goes out once.
    ASSERT_TRUE(RunUntil([] { return LoggedCount("Master Http:1234") == 3; }, 3));
    Frames(3);
    EXPECT_EQ(master.Count(kMasterAddressPath), 1);
    EXPECT_EQ(LoggedCount("childChannelId:"), 1);
    EXPECT_EQ(LoggedCount("初始化主机返回的数据"), 1);
}

TEST_F(MasterRequests, AnAnswerBeforeTheFirstTimeOutSendsNothingMore) {
    Handle<LaunchManager> launcher = Launcher();
    launcher->maxHttpDelayTime = 0.2f;
    AnswerChain();
    launcher->InitLoginEnvOver();
    ASSERT_TRUE(RunUntil(ChainDone));
    RunFor(0.8);
    EXPECT_EQ(master.Count(kChannelIdPath), 1);
    EXPECT_EQ(master.Count(kMasterAddressPath), 1);
    EXPECT_EQ(master.Count(kServerListPath), 1);
    EXPECT_FALSE(Logged("http access callCount:"));
    EXPECT_FALSE(Logged("isnot ack"));
    EXPECT_EQ(OpenBoxes(), 0);
}

TEST_F(MasterRequests, ChannelIdAnswersThatAreNoNumberEndInTheirBoxesAndGoNoFurther) {
    struct Case {
        int status;
        std::string body;
        std::string box;
    };
    const Case cases[] = {
        {200, "", "message box: 警告: 渠道号为空"},
        {200, "12ab", "message box: 警告: 渠道号错误:12ab"},
        {404, "no such page", "message box: 警告: 渠道号错误:no such page"},
        {500, "<h1>broken</h1>", "message box: 警告: 渠道号错误:<h1>broken</h1>"},
        {200, "99999999999", "message box: 警告: 渠道号错误:99999999999"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        NewWorld();
        Handle<LaunchManager> launcher = Launcher();
        master.Text(kChannelIdPath, c.body, c.status);
        launcher->InitLoginEnvOver();
        EXPECT_TRUE(RunUntil([&] { return Logged(c.box); }));
        Frames(2);
        EXPECT_EQ(OpenBoxes(), 1);
        EXPECT_EQ(master.Count(kMasterAddressPath), 0);
    }
}

TEST_F(MasterRequests, AChannelIdWithWhiteSpaceAroundItOrASignIsANumber) {
    for (auto [body, id] : {std::pair{" 42 \r\n", 42}, std::pair{"+7", 7}, std::pair{"-3", -3}}) {
        SCOPED_TRACE(body);
        ConfigData::SetPlatform(0);
        Handle<LaunchManager> launcher = Launcher();
        master.Text(kChannelIdPath, body);
        launcher->InitLoginEnvOver();
        EXPECT_TRUE(RunUntil([&] { return ConfigData::platform() == id; }));
    }
}

TEST_F(MasterRequests, AMasterAddressEscapedAsJsonTextIsReadAfterUnescaping) {
    Handle<LaunchManager> launcher = Launcher();
    master.Text(kChannelIdPath, "5");
    std::string escaped = MasterRecord("http:\\/\\/res.example\\\\\\\\x");
    std::string quoted;
    for (char c : escaped)
        quoted += c == '"' ? std::string("\\\"") : std::string(1, c);
    // Also a \u escape for a character of the notice.
    size_t hello = quoted.find("hello");
    quoted.replace(hello, 5, "h\\u00e9llo");
    master.Text(kMasterAddressPath, "  " + quoted + "\n");
    master.Text(kServerListPath, Servers({}));
    launcher->InitLoginEnvOver();
    ASSERT_TRUE(RunUntil(ChainDone)) << quoted;
    EXPECT_EQ(launcher->LocalCfg()->resourceaddress, "http://res.example\\x") << "hot update off: unchanged";
    EXPECT_EQ(launcher->LocalCfg()->noticeText, "h\xC3\xA9llo");
    EXPECT_TRUE(launcher->serverInfos.empty());
}

// The unescaping turns the JSON escapes of a notice's line breaks and tabs into the characters themselves;
// the record must still be read, with the notice as the server wrote it.
TEST_F(MasterRequests, ANoticeWithLineBreaksIsReadWhole) {
    Handle<LaunchManager> launcher = Launcher();
    master.Text(kChannelIdPath, "5");
    std::string record = MasterRecord();
    record.replace(record.find("hello"), 5, R"(first line\nsecond\tline)");
    master.Text(kMasterAddressPath, record);
    master.Text(kServerListPath, Servers({}));
    launcher->InitLoginEnvOver();
    ASSERT_TRUE(RunUntil(ChainDone)) << record;
    EXPECT_EQ(launcher->LocalCfg()->noticeText, "first line\nsecond\tline");
}

TEST_F(MasterRequests, WithHotUpdateOnTheResourceAddressGetsThePlatformFolder) {
    HotUpdate(true);
    Frames(1);
    Handle<LaunchManager> launcher = Launcher();
    master.Text(kChannelIdPath, "5");
    // Four backslashes of the answer are one of the address: two after unescaping, one after the JSON.
    master.Text(kMasterAddressPath, MasterRecord(R"(http:\\\\\\\\)" + master.HostPort() + R"(\\\\hot)"));
    // The version check that follows finds no list there and stops with its box, which is not this test's.
    master.Text(kServerListPath, Servers({1}));
    launcher->InitLoginEnvOver();
    ASSERT_TRUE(RunUntil(ChainDone));
    EXPECT_EQ(launcher->LocalCfg()->resourceaddress, master.Url() + "/hot/androidRes");
    EXPECT_TRUE(launcher->hotShowSlider);
}

TEST_F(MasterRequests, PlatfromHotUpdateAddressJoinsThePlatformFolderWithForwardSlashes) {
    const std::pair<const char*, const char*> cases[] = {
        {"http://res.example", "http://res.example/androidRes"},
        {"http://res.example/", "http://res.example/androidRes"},
        {"http:\\\\res.example\\dir\\", "http://res.example/dir/androidRes"},
        {"", "androidRes"},
    };
    for (auto [in, out] : cases)
        EXPECT_EQ(LaunchManager::PlatfromHotUpdateAddress(in), out) << in;
}

TEST_F(MasterRequests, AnEmptyMasterAddressListShowsTheChannelBoxAndMalformedAnswersTheirLinesAndABox) {
    struct Case {
        const char* path;
        std::string body;
        std::string line;
        std::string box;
    };
    const Case cases[] = {
        {kMasterAddressPath, "[]", "", "message box: 警告: 渠道1234没有主机"},
        {kMasterAddressPath, "{not json", "Master0 :", "message box: 警告: 主机数据异常"},
        {kMasterAddressPath, R"([{"port":"x"}])", "Master0 :", "message box: 警告: 主机数据异常"},
        {kMasterAddressPath, "[null]", "Master0 :", "message box: 警告: 主机数据异常"},
        {kMasterAddressPath, R"(bad \q escape)", "  text:bad \\q escape", "message box: 警告: 主机数据异常"},
        {kServerListPath, "[{\"svrid\":", "text 1:[{\"svrid\":", "message box: 警告: 主机数据异常"},
        {kServerListPath, R"({"svrid":1})", "text 1:", "message box: 警告: 主机数据异常"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        NewWorld();
        ConfigData::SetPlatform(0);
        Handle<LaunchManager> launcher = Launcher();
        AnswerChain();
        master.Text(c.path, c.body);
        launcher->InitLoginEnvOver();
        EXPECT_TRUE(RunUntil([&] { return Logged(c.box); }));
        if (!c.line.empty()) EXPECT_TRUE(Logged(c.line));
        Frames(2);
        EXPECT_EQ(OpenBoxes(), 1);
        EXPECT_FALSE(ChainDone());
    }
}

TEST_F(MasterRequests, TheAccountRecordDecidesWhatTheServerSelectionSees) {
    struct Case {
        std::string servers;
        std::string account;
        std::string seen; // what the game's server selection reads, or "" when it must not open
        std::string box;
    };
    const Case cases[] = {
        {Servers({1, 3}),
         R"({"code":0,"data":[{"svrid":1,"uid":5,"lv":3,"name":"a"},{"svrid":2,"name":"b"},)"
         R"({"svrid":3,"name":"c"},{"svrid":4,"name":"d"}]})",
         "select servers=2 roles=[1:a 3:c] code=0", ""},
        {Servers({}), R"({"code":1,"data":[{"svrid":1,"name":"a"}]})", "select servers=0 roles=[] code=1", ""},
        {Servers({1}), R"({"code":0})", "select servers=1 roles=[] code=0", ""},
        {Servers({1}), "null", "select servers=1 roles=[] code=0", ""},
        {Servers({1}), R"({\"code\":0,\"data\":[{\"svrid\":1,\"name\":\"\u00e9\"}]})",
         "select servers=1 roles=[1:\xC3\xA9] code=0", ""},
        {Servers({1}), R"({"code":2,"data":[{"svrid":1,"name":"a"}]})", "", "message box: 警告: 黑名单"},
        {Servers({1}), R"({"code":"two"})", "", "message box: 警告: 主机数据异常"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.account);
        NewWorld();
        Handle<LaunchManager> launcher = Launcher();
        SelectServer(launcher, c.servers, "ann", c.account);
        if (!c.seen.empty()) {
            std::string seen;
            EXPECT_TRUE(RunUntil([&] { return !(seen = Game()).empty(); })) << c.account;
            EXPECT_EQ(seen, c.seen + " ip=" + master.HostPort() + " slider=True");
        } else {
            EXPECT_TRUE(RunUntil([&] { return Logged(c.box); }));
            Frames(2);
            EXPECT_EQ(Game(), "") << "the server selection stays closed";
            EXPECT_EQ(OpenBoxes(), 1);
        }
    }
    EXPECT_TRUE(Logged("账号注册信息数据异常:"));
    EXPECT_TRUE(Logged(fmt::format("http://{}{}?accountid=ann&cid=1234", master.HostPort(), kAccountPath)));
}

// Closing a box of a failed start-up quits, which stops the frame loop's I/O for the rest of the process, so
// this runs in a process of its own.
TEST_F(MasterRequests, ClosingTheNetworkBoxQuits) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    auto closeBox = [this] {
        Engine::Configure({.headless = true, .fast = true});
        Handle<LaunchManager> launcher = Launcher();
        launcher->maxHttpDelayTime = 0.05f;
        master.Text(kChannelIdPath, "1", 200, {5});
        launcher->InitLoginEnvOver();
        RunUntil([] { return Engine::QuitRequested(); }, 3);
        int status = Engine::QuitRequested() && Logged("message box: 警告: 网络连接失败") ? 0 : 3;
        std::error_code ec;
        fs::remove_all(Root(), ec); // the child ends without its TearDown
        std::_Exit(status);
    };
    EXPECT_EXIT(closeBox(), ::testing::ExitedWithCode(0), "");
}

} // namespace
} // namespace garrison::testing
