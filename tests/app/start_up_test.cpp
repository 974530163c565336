// The sample's start-up end to end: the real client program against garrison-tool serve on free ports, from an
// empty data folder through the update, the login and the server selection to the game server's packet; and a
// second start that finds everything up to date.

#include "client_process.h"
#include "sample_servers.h"

#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>

namespace garrison::testing {
namespace {

namespace fs = std::filesystem;

// The local servers over `root` with the given config, as ./run starts them.
struct Serve : LocalServers {
    Serve(const fs::path& root, const fs::path& config, const fs::path& dir)
        : LocalServers(GARRISON_TOOL, root, dir, {"--config", config.string()}) {}
};

std::vector<std::string> Lines(const std::string& text, const std::string& containing) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        if (line.find(containing) != std::string::npos) lines.push_back(line);
    return lines;
}

class StartUp : public ::testing::Test {
protected:
    // The sample packed once as ./run packs it: the server's folder and the older shipped folder.
    static void SetUpTestSuite() {
        packed_ = PackSampleForSuite("garrison-start-up-test", folder_);
    }
    static void TearDownTestSuite() { RemoveSuiteFolder(folder_); }

    void SetUp() override {
        ASSERT_TRUE(packed_) << ReadText(folder_ / "pack.log");
        data_ = folder_ / ::testing::UnitTest::GetInstance()->current_test_info()->name();
        fs::remove_all(data_);
        fs::create_directories(data_);
    }

    // A headless client on the packed sample with a data folder of this test's, logging in as "ann".
    ClientRun Run(const Serve& serve) {
        return RunClient({"--content", (folder_ / "app").string(), "--data", (data_ / "data").string(), "--headless",
                          "--fast", "--frames", "4000", "--master", serve.Master(), "--", "--login", "ann", "--quit"});
    }

    fs::path Config(const std::string& text) {
        fs::path file = data_ / "serve.json";
        std::ofstream(file) << text;
        return file;
    }

    static inline fs::path folder_;
    static inline bool packed_ = false;
    fs::path data_;
};

TEST_F(StartUp, AFirstStartUpdatesLogsInAndEntersTheServerAndASecondFetchesOnlyTheList) {
    Serve serve(folder_ / "server", GARRISON_SAMPLE_DIR "/serve.json", data_);
    ASSERT_FALSE(serve.Master().empty()) << serve.TakeLog();

    ClientRun first = Run(serve);
    std::string log = serve.TakeLog();
    EXPECT_EQ(first.status, 0) << first.output;
    EXPECT_NE(first.output.find("sample: server selection"), std::string::npos) << first.output;
    EXPECT_NE(first.output.find("answered one packet"), std::string::npos) << first.output;
    // The account typed by the option reached the master server, and one packet went to the game server and back.
    EXPECT_EQ(Lines(log, "accountid=ann").size(), 1u) << log;
    EXPECT_EQ(Lines(log, "serve: game received").size(), 1u) << log;
    EXPECT_EQ(Lines(log, "serve: game sent").size(), 1u) << log;
    // The shipped folder is older than the server's: the archive is installed, and what changed since comes
    // file by file, md5-named files among them.
    EXPECT_EQ(Lines(log, "GET /androidRes/appversion -> 200").size(), 1u) << log;
    std::vector<std::string> singles = Lines(log, "GET /androidRes/Assetbundles/");
    EXPECT_GE(singles.size(), 2u) << log;
    std::regex md5Named(R"(GET /androidRes/Assetbundles/.*/[0-9a-f]{32} -> 200)");
    EXPECT_TRUE(std::any_of(singles.begin(), singles.end(), [&](const std::string& line) {
        return std::regex_search(line, md5Named);
    })) << log;

    ClientRun second = Run(serve);
    log = serve.TakeLog();
    EXPECT_EQ(second.status, 0) << second.output;
    EXPECT_NE(second.output.find("answered one packet"), std::string::npos) << second.output;
    std::vector<std::string> fetched = Lines(log, "serve: resource ");
    ASSERT_EQ(fetched.size(), 1u) << log;
    EXPECT_NE(fetched[0].find("GET /androidRes/LevelVersion.xml -> 200"), std::string::npos) << log;
}

TEST_F(StartUp, AGameServerThatCannotBeReachedIsShownInABoxAndTheRunStillEndsInOrder) {
    // The account's server is listed on a port where nothing listens.
    Serve serve(folder_ / "server", Config(R"({"servers": [{"svrid": 1, "svrname": "closed", "port": 1}]})"), data_);
    ASSERT_FALSE(serve.Master().empty()) << serve.TakeLog();

    ClientRun run = Run(serve);
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("sample: server selection"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("sample: game server 127.0.0.1:1 failed"), std::string::npos) << run.output;
    // The box's text comes from the localization table that the update downloaded (encrypted): the shipped,
    // older table has no such key.
    EXPECT_NE(run.output.find("message box: 提示: 无法连接游戏服务器。"), std::string::npos) << run.output;
    EXPECT_EQ(Lines(serve.TakeLog(), "serve: game connection").size(), 0u);
}

} // namespace
} // namespace garrison::testing
