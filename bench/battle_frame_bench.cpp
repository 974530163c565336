// Battle frames of the sample: the client program, headless on simulated frames (--fast, --seed), with the
// sample's game assembly attached, against garrison-tool serve on free ports, on a data folder that a first
// start has already updated. Each run logs in, fights one dungeon battle on auto and quits on its result; its
// --stats file gives the times of the frames in which the battle played (its scene in the Playing state), so the
// start, the login, the loading and the preload are not part of them.
//
// Two cases: three groups a side and the full battle, nine groups of eleven a side plus five tower entries. The
// time shown is the mean battle frame, so bench/run's ratio is the full battle's mean beside the three groups'.
// The counters are the mean and the 99th percentile (the largest of the runs), with their targets: 1/50 and 1/10
// of a frame at 45 frames a second.

#include "sample_servers.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace garrison::testing;

constexpr double kFrameMs = 1000.0 / 45.0;
constexpr double kTargetMeanMs = kFrameMs / 50.0;
constexpr double kTargetP99Ms = kFrameMs / 10.0;

// The sample packed, the servers running, and a data folder brought up to date.
class Sample {
public:
    Sample() : folder_(fs::temp_directory_path() / ("garrison_battle_frame_bench_" + std::to_string(getpid()))) {
        fs::remove_all(folder_);
        fs::create_directories(folder_);
        if (!PackSample({GARRISON_TOOL, GARRISON_SAMPLE_PACK, GARRISON_SAMPLE_GAME_DIR, ""}, folder_)) {
            problem_ = "sample/pack failed: " + FileText(folder_ / "pack.log");
            return;
        }
        servers_ =
            std::make_unique<LocalServers>(GARRISON_TOOL, folder_ / "server", folder_,
                                           std::vector<std::string>{"--config", GARRISON_SAMPLE_DIR "/serve.json"});
        if (servers_->Master().empty()) {
            problem_ = "garrison-tool serve did not start: " + servers_->Log();
            return;
        }
        std::string said;
        if (Start({"--frames", "4000"}, {"--quit"}, said) != 0 ||
            said.find("sample: server selection") == std::string::npos)
            problem_ = "the first start did not update the data folder:\n" + said;
    }
    ~Sample() {
        servers_.reset();
        std::error_code ignored;
        fs::remove_all(folder_, ignored);
    }

    const std::string& problem() const { return problem_; }
    fs::path Stats() const { return folder_ / "stats.json"; }

    // One start with the client's and the game's options; its exit status, and its output in `said`.
    int Start(std::vector<std::string> client, std::vector<std::string> game, std::string& said) {
        std::vector<std::string> all = {GARRISON_CLIENT, "--content", (folder_ / "app").string()};
        all.insert(all.end(), {"--data", (folder_ / "data").string(), "--headless", "--fast", "--seed", "7", "--master",
                               servers_->Master()});
        all.insert(all.end(), client.begin(), client.end());
        all.insert(all.end(), {"--", "--login", "bench"});
        all.insert(all.end(), game.begin(), game.end());
        fs::path output = folder_ / "client.txt";
        int status = ExitStatusOf(Spawn(all, output));
        said = FileText(output);
        return status;
    }

private:
    fs::path folder_;
    std::unique_ptr<LocalServers> servers_;
    std::string problem_;
};

Sample& TheSample() {
    static Sample sample;
    return sample;
}

// Arguments: groups a side, tower entries.
void BM_BattleFrame(benchmark::State& state) {
    Sample& sample = TheSample();
    if (!sample.problem().empty()) {
        state.SkipWithError(sample.problem().c_str());
        return;
    }
    const std::string groups = std::to_string(state.range(0)), towers = std::to_string(state.range(1));
    const std::string setUp = groups + " groups a side, " + towers + " towers";
    double meanSum = 0, p99 = 0;
    int frames = 0, runs = 0;
    for (auto _ : state) {
        std::error_code ignored;
        fs::remove(sample.Stats(), ignored);
        std::string said;
        int status = sample.Start({"--frames", "20000", "--stats", sample.Stats().string()},
                                  {"--battle", "1", "--groups", groups, "--towers", towers, "--quit"}, said);
        nlohmann::json stats = nlohmann::json::parse(FileText(sample.Stats()), nullptr, false);
        if (status != 0 || said.find(setUp) == std::string::npos ||
            said.find("sample: battle type=1 ") == std::string::npos || !stats.is_object() ||
            stats.value("battle_frames", 0) <= 0) {
            state.SkipWithError(("the battle did not run to its result with its frames counted:\n" + said).c_str());
            return;
        }
        const double mean = stats["frame_ms_mean"].get<double>();
        state.SetIterationTime(mean / 1000.0);
        meanSum += mean;
        p99 = std::max(p99, stats["frame_ms_p99"].get<double>());
        frames = stats["battle_frames"].get<int>();
        ++runs;
    }
    state.counters["battle_frames"] = frames;
    state.counters["mean_ms"] = meanSum / runs;
    state.counters["p99_ms"] = p99;
    state.counters["target_mean_ms"] = kTargetMeanMs;
    state.counters["target_p99_ms"] = kTargetP99Ms;
}
BENCHMARK(BM_BattleFrame)
    ->Name("BattleFrame/three_groups")
    ->Args({3, 2})
    ->Iterations(2)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BattleFrame)
    ->Name("BattleFrame/nine_groups_five_towers")
    ->Args({9, 5})
    ->Iterations(2)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace
