// Every battle mode of the sample end to end: the real client program, headless on simulated frames, against
// garrison-tool serve, logs in and goes on into one battle of each battle type that has a mode, set up by the
// sample's game code with the input and the game's side that only that mode has. Each battle must reach its
// result line with nothing escaping, and show in the log what makes its mode: the waves of the two wave modes
// cleared one after the other, the boss bar's counters, the story plot, the invade orders, the hedging armies
// sent in during the battle.

#include "client_process.h"
#include "sample_servers.h"

#include <gtest/gtest.h>

#include <regex>
#include <sstream>

namespace garrison::testing {
namespace {

namespace fs = std::filesystem;

constexpr int kFrameLimit = 6000;
// Clients that play at the same time: enough to keep the run short, few enough for the sanitizer build's memory.
constexpr size_t kAtOnce = 8;

struct Mode {
    int type;
    const char* opening;                  // the mode's open-UI notification
    std::vector<std::string> gameOptions; // beyond --battle TYPE --quit
    std::vector<std::string> shows;       // log lines that only this mode makes, in this order, after the opening
    std::vector<std::string> neverShows = {};
    int win = -1; // 1 or 0 when the mode's result is fixed by its own rules
};

// A short battle clock for the modes that are over when it runs out; the wave modes end by their own rule,
// after the sample's weaker waves have been cleared, well before the longer clock.
const std::vector<std::string> kShort = {"--groups", "2", "--time-limit", "6"};
const std::vector<std::string> kWaves = {"--groups", "2", "--towers", "0", "--time-limit", "90"};

const std::vector<Mode>& Modes() {
    static const std::vector<Mode> modes = {
        {1, "OPEN_FB_BATTLE_UI", kShort, {"notification OPEN_BATTLE_TIME_UI"}},
        {2, "OPEN_AREAN_BATTLE_UI", kShort, {"notification OPEN_BATTLE_TIME_UI"}},
        {3,
         "OPEN_TEAM_BATTLE_UI",
         kWaves,
         {"sample: team copy plot, step 2", "sample: wave 2 of 3", "sample: wave 3 of 3"},
         {},
         1},
        {5, "OPEN_PLUNDER_BATTLE_UI", kShort, {"notification OPEN_BATTLE_TIME_UI"}},
        {7, "OPEN_CITY_POINT_BATTLE_UI", kShort, {"notification OPEN_BATTLE_TIME_UI"}},
        // The boss bar's counters change with the first unit that falls.
        {8,
         "OPEN_CITYBOSS_BATTLE_UI",
         {"--groups", "2", "--time-limit", "15"},
         {"notification OPEN_BATTLE_TIME_UI", "notification UPDATE_TOP_UI"}},
        {9, "OPEN_PLUNDER_BATTLE_UI", kShort, {"notification OPEN_BATTLE_TIME_UI"}},
        // The base as the sample's invade record lays it out on the scene: five walls, three buildings, a tower spot
        // for each of the input's two towers, and the enemy's two groups at their spawn points.
        {10,
         "OPEN_INVADE_BATTLE_UI",
         kShort,
         {"notification OPEN_BATTLE_TIME_UI", "sample: invade base: 5 walls, 3 buildings, 2 towers, 2 enemy groups",
          "sample: invade order: "},
         {"no invade trigger template", "has no entry", "没有找到资源"}},
        // The hedging set-up tells the game before the opening.
        {11,
         "START_BATTLE_HEDGING",
         kShort,
         {"notification OPEN_FB_BATTLE_UI", "sample: plot of stage 1001 before the battle",
          "notification OPEN_BATTLE_TIME_UI", "sample: hedging: player group 0 arrives",
          "sample: hedging: enemy group 1 arrives"},
         {"has no camp object", "no BattleHedgingMediator", "gives no BattleHedgingProxy"}},
        {12,
         "START_BATTLE_HEDGING",
         kShort,
         {"notification OPEN_FB_BATTLE_UI", "notification OPEN_BATTLE_TIME_UI",
          "sample: hedging: player group 0 arrives", "sample: hedging: enemy group 1 arrives"},
         {"sample: plot of stage", "has no camp object"}},
        {13, "OPEN_PLUNDER_BATTLE_UI", kShort, {"notification OPEN_BATTLE_TIME_UI"}},
        // The story's display armies: six figures on each of the scene's two positions a side.
        {14,
         "OPEN_FB_BATTLE_UI",
         kShort,
         {"notification OPEN_HEROSTORY_PLOT_UI", "sample: hero story: 12 and 12 display figures",
          "notification OPEN_BATTLE_TIME_UI"},
         {"HeroStoryBattleAnimation: no unit template"}},
        {15, "OPEN_FB_BATTLE_UI", kShort, {"notification OPEN_BATTLE_TIME_UI"}},
        {16, "OPEN_FB_BATTLE_UI", kShort, {"notification OPEN_BATTLE_TIME_UI"}},
        {17,
         "OPEN_FB_BATTLE_UI",
         kWaves,
         {"SET_PREROUND_ENEMYHP_AGCOPY", "sample: wave 2 of 3", "sample: wave 3 of 3",
          "notification BATTLE_RESULT_AGCOPY with True"},
         {},
         1},
    };
    return modes;
}

struct Result {
    int type = 0;
    bool win = false;
    int seconds = 0;
    bool fallen = false; // the result names the fallen heroes (king way, tower pass)
};

std::vector<Result> Results(const std::string& output) {
    static const std::regex line(
        R"(^sample: battle type=(\d+) win=(true|false) seconds=(\d+) left=\d+:\d+ damage=\d+( fallen=\d+)?$)");
    std::vector<Result> results;
    std::istringstream in(output);
    for (std::string text; std::getline(in, text);) {
        std::smatch m;
        if (std::regex_match(text, m, line))
            results.push_back({std::stoi(m[1]), m[2] == "true", std::stoi(m[3]), m[4].matched});
    }
    return results;
}

class SampleBattleModes : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        packed_ = PackSampleForSuite("garrison-battle-modes-test", folder_);
    }
    static void TearDownTestSuite() { RemoveSuiteFolder(folder_); }
    void SetUp() override { ASSERT_TRUE(packed_) << FileText(folder_ / "pack.log"); }

    // A headless client on the packed sample with its own data folder, logging in as "ann" and going on into
    // a battle of `mode`, quitting on its result.
    static pid_t Start(const Mode& mode, const std::string& master) {
        const fs::path dir = folder_ / std::to_string(mode.type);
        fs::create_directories(dir);
        std::vector<std::string> arguments = {ClientProgram().string(),
                                              "--content",
                                              (folder_ / "app").string(),
                                              "--data",
                                              (dir / "data").string(),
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
                                              "ann",
                                              "--battle",
                                              std::to_string(mode.type),
                                              "--quit"};
        arguments.insert(arguments.end(), mode.gameOptions.begin(), mode.gameOptions.end());
        return Spawn(arguments, dir / "output.txt");
    }
    static std::string Output(const Mode& mode) { return FileText(folder_ / std::to_string(mode.type) / "output.txt"); }

    static inline fs::path folder_;
    static inline bool packed_ = false;
};

TEST_F(SampleBattleModes, EveryModePlaysItsOwnBattleToItsResultWithNothingEscaping) {
    LocalServers serve(GARRISON_TOOL, folder_ / "server", folder_, {"--config", GARRISON_SAMPLE_DIR "/serve.json"});
    ASSERT_FALSE(serve.Master().empty()) << serve.TakeLog();
    const std::vector<Mode>& modes = Modes();
    std::vector<int> status(modes.size(), -1);
    for (size_t first = 0; first < modes.size(); first += kAtOnce) {
        std::vector<pid_t> running;
        for (size_t i = first; i < modes.size() && i < first + kAtOnce; ++i)
            running.push_back(Start(modes[i], serve.Master()));
        for (size_t k = 0; k < running.size(); ++k)
            status[first + k] = running[k] > 0 ? ExitStatusOf(running[k]) : -1;
    }

    for (size_t i = 0; i < modes.size(); ++i) {
        const Mode& mode = modes[i];
        SCOPED_TRACE("battle type " + std::to_string(mode.type));
        const std::string output = Output(mode);
        EXPECT_EQ(status[i], 0) << output;
        EXPECT_EQ(output.find("escaped error in"), std::string::npos) << output;
        EXPECT_EQ(output.find("ending after " + std::to_string(kFrameLimit) + " frames"), std::string::npos)
            << "the run ended on the frame limit, not on the result";

        const std::vector<Result> results = Results(output);
        ASSERT_EQ(results.size(), 1u) << output;
        EXPECT_EQ(results[0].type, mode.type);
        EXPECT_EQ(results[0].fallen, mode.type == 15 || mode.type == 16) << output;
        if (mode.win >= 0) EXPECT_EQ(results[0].win, mode.win == 1) << output;

        // The mode's own set-up first, then what only it does, in order, all before the result.
        size_t at = output.find("notification " + std::string(mode.opening));
        EXPECT_NE(at, std::string::npos) << mode.opening << "\n" << output;
        for (const std::string& line : mode.shows) {
            const size_t next = output.find(line, at == std::string::npos ? 0 : at);
            EXPECT_NE(next, std::string::npos) << "\"" << line << "\" missing or out of order\n" << output;
            if (next != std::string::npos) at = next;
        }
        EXPECT_LT(at, output.find("sample: battle type="));
        for (const std::string& line : mode.neverShows)
            EXPECT_EQ(output.find(line), std::string::npos) << "\"" << line << "\"\n" << output;
    }
}

} // namespace
} // namespace garrison::testing
