// An up-to-date start of the sample: the client program, headless at the normal frame rate (no --fast), on a
// data folder that a first start has already updated, against garrison-tool serve on free ports. It logs in
// by option and quits at the server selection; the time is that whole run. Its counters are the frames until
// the login scene's panel manager is up (frames_to_login_panel) and until the account entry is shown, the
// version check done and the game assembly loaded (frames_to_account_entry), beside the target of 45.
//
// Headless, the logo video is decoded inside its first frame and costs no frames; in a window it plays on the
// clock (3 s, 135 frames) unless a tap ends it, so there the 45 frames hold only with that tap.

#include "sample_client.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <optional>
#include <regex>
#include <string>
#include <vector>

namespace {

using namespace garrison::testing;

constexpr int kTargetFrames = 45;

// The sample packed with its logo video, the servers running, and a data folder brought up to date; every
// start is headless at the normal frame rate.
SampleClient& TheSample() {
    static SampleClient sample("garrison_start_bench", GARRISON_LOGO_VIDEO, {"--headless"});
    return sample;
}

// The frame number a log line ends with, counted from 0 for the first frame; nothing when it is missing.
std::optional<int> FrameOf(const std::string& said, const std::string& line) {
    std::smatch match;
    if (!std::regex_search(said, match, std::regex(line + " at frame ([0-9]+)"))) return std::nullopt;
    return std::stoi(match[1].str());
}

void BM_UpToDateStart(benchmark::State& state) {
    SampleClient& sample = TheSample();
    if (!sample.problem().empty()) {
        state.SkipWithError(sample.problem().c_str());
        return;
    }
    int panel = 0, entry = 0;
    for (auto _ : state) {
        std::string said;
        int status = sample.Start({"--frames", "450"}, {"--quit"}, said);
        auto up = FrameOf(said, "login panel: up");
        auto shown = FrameOf(said, "login panel: account entry shown");
        if (status != 0 || !up || !shown || said.find("sample: server selection") == std::string::npos) {
            state.SkipWithError(("the up-to-date start did not reach the server selection:\n" + said).c_str());
            return;
        }
        // Frames run up to and including the one in which it happened; the slowest start counts.
        panel = std::max(panel, *up + 1);
        entry = std::max(entry, *shown + 1);
    }
    state.counters["frames_to_login_panel"] = panel;
    state.counters["frames_to_account_entry"] = entry;
    state.counters["target_frames"] = kTargetFrames;
}
BENCHMARK(BM_UpToDateStart)
    ->Name("LaunchStart/up_to_date")
    ->Iterations(5)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

} // namespace
