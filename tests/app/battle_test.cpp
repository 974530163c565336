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
        packed_ = PackSampleForSuite("garrison-battle-test", folder_);
    }
    static void TearDownTestSuite() { RemoveSuiteFolder(folder_); }
    void SetUp() override { ASSERT_TRUE(packed_) << FileText(folder_ / "pack.log"); }

    // Starts a headless client on the packed sample with its own data folder, logging in as "ann".
    static pid_t Start(const std::string& name, std::vector<std::string> gameOptions, const std::string& master,
                       const std::string& seed = "7", std::vector<std::string> clientOptions = {}) {
        fs::create_directories(folder_ / name);
        std::vector<std::string> arguments = {ClientProgram().string(),
                                              "--content",
                                              (folder_ / "app").string(),
                                              "--data",
                                              (folder_ / name / "data").string(),
                                              "--headless",
                                              "--fast",
                                              "--seed",
                                              seed,
                                              "--frames",
                                              std::to_string(kFrameLimit),
                                              "--master",
                                              master};
        arguments.insert(arguments.end(), clientOptions.begin(), clientOptions.end());
        arguments.insert(arguments.end(), {"--", "--login", "ann"});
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
    // The armies (four groups of a hero and ten soldiers a side, and the enemy's two towers) march in and fight
    // with their skills, summoning help, until the sample's battle clock ends the battle after its minute. The seed
    // fixes every draw of the rules, so the result is exactly the same on every run and in every build.
    const std::vector<Result> results = Results(output);
    ASSERT_EQ(results.size(), 1u) << output;
    EXPECT_EQ(results[0].type, 1);
    EXPECT_FALSE(results[0].win);
    EXPECT_EQ(results[0].seconds, 60);
    EXPECT_EQ(results[0].playerLeft, 17);
    EXPECT_EQ(results[0].enemyLeft, 5);
    EXPECT_EQ(results[0].damage, 11304);
    // --quit ended the run after the result, not the frame limit.
    EXPECT_EQ(Lines(output, "ending after " + std::to_string(kFrameLimit) + " frames").size(), 0u) << output;
    EXPECT_EQ(Lines(output, "escaped error in").size(), 0u) << output;
    EXPECT_EQ(Lines(output, "not the damage by hero").size(), 0u) << output;

    const std::string repeated = Output("two");
    EXPECT_EQ(twoStatus, 0) << repeated;
    // One group a side: the player's wins the first battle; in the second both sides fall.
    const std::vector<Result> both = Results(repeated);
    ASSERT_EQ(both.size(), 2u) << repeated;
    EXPECT_TRUE(both[0].win) << repeated;
    EXPECT_EQ(both[0].seconds, 54);
    EXPECT_EQ(both[0].playerLeft, 11);
    EXPECT_EQ(both[0].enemyLeft, 0);
    EXPECT_FALSE(both[1].win) << repeated;
    EXPECT_EQ(both[1].seconds, 42);
    EXPECT_EQ(both[1].playerLeft, 0);
    EXPECT_EQ(both[1].enemyLeft, 0);
    EXPECT_EQ(Lines(repeated, "notification OPEN_FB_BATTLE_UI").size(), 2u) << repeated;
    EXPECT_EQ(Lines(repeated, "scene loaded: Battle").size(), 2u) << repeated;
    // The first battle is closed (its tear-down closes the plot) before the second is set up.
    const size_t firstResult = At(repeated, "sample: battle type=");
    const size_t firstClose = At(repeated, "ChallengePlot_CLOSE_PLOT");
    EXPECT_LT(firstResult, firstClose);
    EXPECT_LT(firstClose, At(repeated, "sample: battle 2 of 2"));
    EXPECT_EQ(Lines(repeated, "ChallengePlot_CLOSE_PLOT").size(), 1u) << repeated;
}

// The result lines of a run, as printed.
std::vector<std::string> ResultLines(const std::string& output) {
    return Lines(output, "sample: battle type=");
}

TEST_F(SampleBattle, EachBattleIsSeededWithTheSeedPlusTheBattlesBeforeItSoItsResultDependsOnNothingElse) {
    LocalServers serve(GARRISON_TOOL, folder_ / "server", folder_, {"--config", GARRISON_SAMPLE_DIR "/serve.json"});
    ASSERT_FALSE(serve.Master().empty()) << serve.TakeLog();
    const std::vector<std::string> battles = {"--battle", "1", "--groups", "2", "--towers", "5"};
    auto withRepeat = [&](std::string n) {
        std::vector<std::string> options = battles;
        options.insert(options.end(), {"--repeat", n, "--quit"});
        return options;
    };
    const std::string statsFile = (folder_ / "seeded-stats.json").string();
    pid_t seeded = Start("seeded", withRepeat("2"), serve.Master(), "7", {"--stats", statsFile});
    pid_t again = Start("again", withRepeat("2"), serve.Master(), "7");
    pid_t alone = Start("alone", withRepeat("1"), serve.Master(), "8");
    ASSERT_GT(seeded, 0);
    ASSERT_GT(again, 0);
    ASSERT_GT(alone, 0);
    EXPECT_EQ(ExitStatusOf(seeded), 0) << Output("seeded");
    EXPECT_EQ(ExitStatusOf(again), 0) << Output("again");
    EXPECT_EQ(ExitStatusOf(alone), 0) << Output("alone");

    const std::string output = Output("seeded");
    EXPECT_EQ(Lines(output, "random seed 7 for battle 1").size(), 1u) << output;
    EXPECT_EQ(Lines(output, "random seed 8 for battle 2").size(), 1u) << output;
    EXPECT_NE(At(output, "2 groups a side, 5 towers"), std::string::npos) << output;
    const std::vector<std::string> results = ResultLines(output);
    ASSERT_EQ(results.size(), 2u) << output;
    const std::vector<std::string> first = ResultLines(Output("alone"));
    ASSERT_EQ(first.size(), 1u) << Output("alone");
    EXPECT_EQ(results[1], first[0]) << "the second battle of a run seeded 7 plays as the first of a run seeded 8";
    EXPECT_EQ(ResultLines(Output("again")), results) << "the same on every run";

    // The statistics count the frames in which a battle played: at most the sample's 60 s clock at 45 frames a
    // second, plus the frame it began in, for each of the two battles; the start, login and loading are not among
    // them.
    nlohmann::json stats = nlohmann::json::parse(FileText(statsFile), nullptr, false);
    ASSERT_TRUE(stats.is_object()) << FileText(statsFile);
    const int battleFrames = stats.value("battle_frames", 0), frames = stats.value("frames", 0);
    EXPECT_GT(battleFrames, 0);
    EXPECT_LE(battleFrames, 2 * (60 * 45 + 1));
    EXPECT_LT(battleFrames, frames);
    const double mean = stats.value("frame_ms_mean", 0.0), p99 = stats.value("frame_ms_p99", 0.0),
                 max = stats.value("frame_ms_max", 0.0);
    EXPECT_GT(mean, 0);
    EXPECT_LE(mean, max);
    EXPECT_LE(p99, max);
}

} // namespace
} // namespace garrison::testing
