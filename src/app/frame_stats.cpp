/*
 * Collects battle frame durations and turns them, with the run's counters, into a JSON file.
 * RecordFrame appends to the list from which mean, percentile and maximum are computed on request,
 * and StatsJson rounds and gathers the results for WriteStats. The durations are kept one by one,
 * so the list grows with the battle frames.
 */
#include "app/frame_stats.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <numeric>

namespace garrison {

void FrameStats::RecordFrame(double milliseconds) {
    if (lastEndedPlaying_) durations_.push_back(milliseconds);
    // Cleared so that a second call without a new MarkFrameEnd counts nothing.
    lastEndedPlaying_ = false;
}

double FrameStats::MeanMilliseconds() const {
    if (durations_.empty()) return 0;
    return std::accumulate(durations_.begin(), durations_.end(), 0.0) / static_cast<double>(durations_.size());
}

double FrameStats::P99Milliseconds() const {
    if (durations_.empty()) return 0;
    std::vector<double> sorted = durations_;
    std::sort(sorted.begin(), sorted.end());
    // For 150 frames the rank is ceil(148.5) = 149, so index 148 is taken; up to 99 frames the
    // result is the maximum.
    auto rank = static_cast<size_t>(std::ceil(0.99 * static_cast<double>(sorted.size())));
    return sorted[std::max<size_t>(rank, 1) - 1];
}

double FrameStats::MaxMilliseconds() const {
    if (durations_.empty()) return 0;
    return *std::max_element(durations_.begin(), durations_.end());
}

double PeakResidentMegabytes() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmHWM:", 0) != 0) continue;
        // strtod skips the blanks before the number and stops at the unit after it; 204800 gives
        // 200.
        double kilobytes = std::strtod(line.c_str() + std::strlen("VmHWM:"), nullptr);
        return kilobytes / 1024.0;
    }
    return 0;
}

namespace {
// Milliseconds and megabytes to three decimals: finer digits are noise and only make the files differ.
double Rounded(double v) {
    return std::round(v * 1000.0) / 1000.0;
}
} // namespace

std::string StatsJson(const RunStats& run, const FrameStats& battle) {
    nlohmann::ordered_json j;
    j["frames"] = run.frames;
    j["errors"] = run.errors;
    j["peak_rss_mb"] = Rounded(run.peakRssMb);
    j["battle_frames"] = battle.battleFrames();
    j["frame_ms_mean"] = Rounded(battle.MeanMilliseconds());
    j["frame_ms_p99"] = Rounded(battle.P99Milliseconds());
    j["frame_ms_max"] = Rounded(battle.MaxMilliseconds());
    return j.dump(2) + "\n";
}

bool WriteStats(const std::filesystem::path& file, const RunStats& run, const FrameStats& battle, std::string& error) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    if (out) out << StatsJson(run, battle);
    // Closing flushes the buffer, so a write that fails only then still shows in the test below.
    out.close();
    if (!out) {
        error = std::strerror(errno);
        return false;
    }
    return true;
}

} // namespace garrison
