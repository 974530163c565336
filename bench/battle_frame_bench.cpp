// Battle frames of the sample: the client program, headless on simulated frames (--fast, --seed), with the
// sample's game assembly attached, against garrison-tool serve on free ports, on a data folder that a first
// start has already updated. Each run logs in, fights one battle on auto and quits on its result; its --stats
// file gives the times of the frames in which the battle played (its scene in the Playing state), so the start,
// the login, the loading and the preload are not part of them. On auto (as --battle has it) both sides release
// their skills by themselves: every battle here is one with skills on auto.
//
// The time shown is the mean battle frame; the counters are the mean and the 99th percentile (the largest of
// the runs), beside their targets: 1/50 and 1/10 of a frame at 45 frames a second. The families, each measured
// against its first case by bench/run:
// - BattleFrame: the full battle (nine groups of eleven a side plus five tower entries) beside three groups;
//   the ratio is held to 4.5.
// - TickingBuffs: the full battle with three buffs that act once a second on every unit, beside none; the
//   ratio is held to 1.5.
// - Invade and Hedging: those modes with nine groups a side, alone, held to the frame targets.

#include "sample_client.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

namespace {

using namespace garrison::testing;

constexpr double kFrameMs = 1000.0 / 45.0;
constexpr double kTargetMeanMs = kFrameMs / 50.0;
constexpr double kTargetP99Ms = kFrameMs / 10.0;

// Battle type numbers.
constexpr int kDungeon = 1;
constexpr int kInvade = 10;
constexpr int kHedging = 11;

SampleClient& TheSample() {
    static SampleClient sample("garrison_battle_frame_bench", "", {"--headless", "--fast", "--seed", "7"});
    return sample;
}

// One battle set-up: its type, groups a side, tower entries and ticking buffs on every unit.
struct Battle {
    int type;
    int groups;
    int towers;
    int tickingBuffs;

    std::vector<std::string> GameOptions() const {
        std::vector<std::string> options = {"--battle", std::to_string(type),  "--groups", std::to_string(groups),
                                            "--towers", std::to_string(towers)};
        if (tickingBuffs > 0) options.insert(options.end(), {"--ticking-buffs", std::to_string(tickingBuffs)});
        options.push_back("--quit");
        return options;
    }
    // What the sample prints of it: the set-up line, and with buffs the line that says they were given.
    std::vector<std::string> Signs() const {
        std::vector<std::string> signs = {"type " + std::to_string(type) + ", " + std::to_string(groups) +
                                              " groups a side, ",
                                          "sample: battle type=" + std::to_string(type) + " "};
        if (tickingBuffs > 0) signs.push_back("sample: " + std::to_string(tickingBuffs) + " ticking buffs on each of ");
        return signs;
    }
};

// Arguments: battle type, groups a side, tower entries, ticking buffs.
void BM_BattleFrame(benchmark::State& state) {
    SampleClient& sample = TheSample();
    if (!sample.problem().empty()) {
        state.SkipWithError(sample.problem().c_str());
        return;
    }
    const Battle battle{static_cast<int>(state.range(0)), static_cast<int>(state.range(1)),
                        static_cast<int>(state.range(2)), static_cast<int>(state.range(3))};
    double meanSum = 0, p99 = 0;
    int frames = 0, runs = 0;
    for (auto _ : state) {
        std::error_code ignored;
        std::filesystem::remove(sample.Stats(), ignored);
        std::string said;
        std::vector<std::string> client = {"--frames", "20000", "--stats", sample.Stats().string()};
        const int status = sample.Start(client, battle.GameOptions(), said);
        const std::optional<BattleStats> stats = ReadBattleStats(sample.Stats());
        const std::vector<std::string> signs = battle.Signs();
        const bool shown = std::all_of(signs.begin(), signs.end(),
                                       [&](const std::string& sign) { return said.find(sign) != std::string::npos; });
        if (status != 0 || !shown || !stats) {
            state.SkipWithError(("the battle did not run to its result with its frames counted:\n" + said).c_str());
            return;
        }
        state.SetIterationTime(stats->meanMs / 1000.0);
        meanSum += stats->meanMs;
        p99 = std::max(p99, stats->p99Ms);
        frames = stats->frames;
        ++runs;
    }
    state.counters["battle_frames"] = frames;
    state.counters["mean_ms"] = meanSum / runs;
    state.counters["p99_ms"] = p99;
    state.counters["target_mean_ms"] = kTargetMeanMs;
    state.counters["target_p99_ms"] = kTargetP99Ms;
}

void Case(const char* name, int type, int groups, int towers, int tickingBuffs) {
    benchmark::RegisterBenchmark(name, BM_BattleFrame)
        ->Args({type, groups, towers, tickingBuffs})
        ->Iterations(2)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
}

const bool kRegistered = [] {
    Case("BattleFrame/three_groups", kDungeon, 3, 2, 0);
    Case("BattleFrame/nine_groups_five_towers", kDungeon, 9, 5, 0);
    Case("TickingBuffs/none", kDungeon, 9, 5, 0);
    Case("TickingBuffs/three_on_every_unit", kDungeon, 9, 5, 3);
    Case("Invade/nine_groups", kInvade, 9, 5, 0);
    Case("Hedging/nine_groups", kHedging, 9, 5, 0);
    return true;
}();

} // namespace
