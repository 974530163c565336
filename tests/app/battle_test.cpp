// The sample's battle end to end: the real client program, headless on simulated frames, against garrison-tool
// serve, logs in, enters the server and goes on into a dungeon battle that the sample's game code sets up
// (input, hooks, preload, the scene "Battle"); the finish hook prints the result and closes the battle before the
// next one, and after the last one --quit ends the run there. Two runs at once: one battle as the option table
// describes it, and two battles in one process with one group a side.

#include "client_process.h"
#include "sample_servers.h"

#include <gtest/gtest.h>

#include <regex>
#include <sstream>

namespace garrison::testing {
namespace {

namespace fs = std::filesystem;

constexpr int kFrameLimit = 7000;

std::vector<std::string> Lines(const std::string& text, const std::string& containing) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        if (line.find(containing) != std::string::npos) lines.push_back(line);
    return lines;
}

struct Result {
    int type = 0;
    bool win = false;
    int seconds = 0, playerLeft = 0, enemyLeft = 0;
    long long damage = 0;
};

std::vector<Result> Results(const std::string& output) {
    static const std::regex line(
        R"(^sample: battle type=(\d+) win=(true|false) seconds=(\d+) left=(\d+):(\d+) damage=(\d+)$)");
    std::vector<Result> results;
    std::istringstream in(output);
    for (std::string text; std::getline(in, text);) {
        std::smatch m;
        if (!std::regex_match(text, m, line)) continue;
        results.push_back(
            {std::stoi(m[1]), m[2] == "true", std::stoi(m[3]), std::stoi(m[4]), std::stoi(m[5]), std::stoll(m[6])});
    }
    return results;
}

// The position of the first line holding `text`, npos when there is none.
size_t At(const std::string& output, const std::string& text) {
    return output.find(text);
}

class SampleBattle : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        folder_ = fs::temp_directory_path() / ("garrison-battle-test-" + std::to_string(getpid()));
        fs::remove_all(folder_);
        fs::create_directories(folder_);
        packed_ = PackSample(
            {GARRISON_TOOL, GARRISON_SAMPLE_PACK, fs::path(GARRISON_DEMO_GAME).parent_path().string(), ""}, folder_);
    }
    static void TearDownTestSuite() {
        std::error_code ignored;
        fs::remove_all(folder_, ignored);
    }
    void SetUp() override { ASSERT_TRUE(packed_) << FileText(folder_ / "pack.log"); }

    // Starts a headless client on the packed sample with its own data folder, logging in as "ann".
    static pid_t Start(const std::string& name, std::vector<std::string> gameOptions, const std::string& master) {
        fs::create_directories(folder_ / name);
        std::vector<std::string> arguments = {(fs::path(GARRISON_TOOL).parent_path() / "garrison").string(),
                                              "--content",
                                              (folder_ / "app").string(),
                                              "--data",
                                              (folder_ / name / "data").string(),
                                              "--headless",
                                              "--fast",
                                              "--seed",
                                              "7",
                                              "--frames",
                                              std::to_string(kFrameLimit),
                                              "--master",
                                              master,
                                              "--",
                                              "--login",
                                              "ann"};
        arguments.insert(arguments.end(), gameOptions.begin(), gameOptions.end());
        return Spawn(arguments, folder_ / name / "output.txt");
    }
    static std::string Output(const std::string& name) { return FileText(folder_ / name / "output.txt"); }

    static inline fs::path folder_;
    static inline bool packed_ = false;
};

TEST_F(SampleBattle, ADungeonBattleRunsFromTheServerToItsResultAndTheRunQuitsThere) {
    LocalServers serve(GARRISON_TOOL, folder_ / "server", folder_, {"--config", GARRISON_SAMPLE_DIR "/serve.json"});
    ASSERT_FALSE(serve.Master().empty()) << serve.TakeLog();
    pid_t one = Start("one", {"--battle", "1", "--quit"}, serve.Master());
    pid_t two = Start("two", {"--battle", "1", "--groups", "1", "--repeat", "2", "--quit"}, serve.Master());
    ASSERT_GT(one, 0);
    ASSERT_GT(two, 0);
    const int oneStatus = ExitStatusOf(one), twoStatus = ExitStatusOf(two);

    const std::string output = Output("one");
    EXPECT_EQ(oneStatus, 0) << output;
    // The battle's own steps, in their order: set-up with the open-UI notification, the opening tween (which the
    // sample answers at once), the clock, then the result. --quit ends the run on the result, the battle left on
    // screen unclosed.
    const size_t opened = At(output, "notification OPEN_FB_BATTLE_UI");
    const size_t tween = At(output, "notification OPEN_BATTLE_TWEEN");
    const size_t clock = At(output, "notification OPEN_BATTLE_TIME_UI");
    const size_t result = At(output, "sample: battle type=");
    ASSERT_NE(result, std::string::npos) << output;
    EXPECT_LT(At(output, "answered one packet"), opened) << output;
    EXPECT_LT(opened, tween);
    EXPECT_LT(tween, clock);
    EXPECT_LT(clock, result);
    EXPECT_EQ(At(output, "ChallengePlot_CLOSE_PLOT"), std::string::npos) << output;
    EXPECT_NE(At(output, "4 groups a side"), std::string::npos) << output;
    // The units stand in the ready and wait-animation states (their fighting states are not part of this build),
    // so no unit falls and the sample's battle clock ends the battle: lost, after its full minute, everyone left
    // (four groups of a hero and ten soldiers a side, and the enemy's two towers), no damage dealt.
    const std::vector<Result> results = Results(output);
    ASSERT_EQ(results.size(), 1u) << output;
    EXPECT_EQ(results[0].type, 1);
    EXPECT_FALSE(results[0].win);
    EXPECT_EQ(results[0].seconds, 60);
    EXPECT_EQ(results[0].playerLeft, 44);
    EXPECT_EQ(results[0].enemyLeft, 46);
    EXPECT_EQ(results[0].damage, 0);
    // --quit ended the run after the result, not the frame limit.
    EXPECT_EQ(Lines(output, "ending after " + std::to_string(kFrameLimit) + " frames").size(), 0u) << output;
    EXPECT_EQ(Lines(output, "escaped error in").size(), 0u) << output;
    EXPECT_EQ(Lines(output, "not the damage by hero").size(), 0u) << output;

    const std::string repeated = Output("two");
    EXPECT_EQ(twoStatus, 0) << repeated;
    const std::vector<Result> both = Results(repeated);
    ASSERT_EQ(both.size(), 2u) << repeated;
    for (const Result& r : both) {
        EXPECT_EQ(r.playerLeft, 11);
        EXPECT_EQ(r.enemyLeft, 13);
    }
    EXPECT_EQ(Lines(repeated, "notification OPEN_FB_BATTLE_UI").size(), 2u) << repeated;
    EXPECT_EQ(Lines(repeated, "scene loaded: Battle").size(), 2u) << repeated;
    // The first battle is closed (its tear-down closes the plot) before the second is set up.
    const size_t firstResult = At(repeated, "sample: battle type=");
    const size_t firstClose = At(repeated, "ChallengePlot_CLOSE_PLOT");
    EXPECT_LT(firstResult, firstClose);
    EXPECT_LT(firstClose, At(repeated, "sample: battle 2 of 2"));
    EXPECT_EQ(Lines(repeated, "ChallengePlot_CLOSE_PLOT").size(), 1u) << repeated;
}

} // namespace
} // namespace garrison::testing
