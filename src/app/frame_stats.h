#pragma once
// The run's statistics for --stats: frames, escaped errors and peak memory, and the frame times of battle play.
//
// FrameStats counts the frames that end while the flag "battle playing" is set. The battle code sets the flag
// through a callback that the client installs; the time of a frame is known only once it has ended, so the
// client marks each frame's end and records its duration at the start of the next one (and after the last).

#include <filesystem>
#include <string>
#include <vector>

namespace garrison {

class FrameStats {
public:
    void SetBattlePlaying(bool playing) { playing_ = playing; }
    bool battlePlaying() const { return playing_; }

    // Called as a frame ends: remembers whether a battle was playing then.
    void MarkFrameEnd() { lastEndedPlaying_ = playing_; }
    // The duration of the frame last marked; counted when a battle was playing as it ended.
    void RecordFrame(double milliseconds);

    int battleFrames() const { return static_cast<int>(durations_.size()); }
    // 0 when no battle frame was counted.
    double MeanMilliseconds() const;
    // The 99th percentile by nearest rank: the smallest duration that at least 99% of the frames do not exceed.
    double P99Milliseconds() const;
    double MaxMilliseconds() const;

private:
    bool playing_ = false;
    bool lastEndedPlaying_ = false;
    std::vector<double> durations_;
};

struct RunStats {
    int frames = 0;
    int errors = 0;
    double peakRssMb = 0;
};

// The peak resident memory of this process in megabytes (VmHWM of /proc/self/status); 0 if unreadable.
double PeakResidentMegabytes();

// The --stats document: frames, errors, peak_rss_mb, battle_frames, frame_ms_mean, frame_ms_p99, frame_ms_max.
std::string StatsJson(const RunStats& run, const FrameStats& battle);
// Writes it; false (with the reason in `error`) when the file cannot be written.
bool WriteStats(const std::filesystem::path& file, const RunStats& run, const FrameStats& battle, std::string& error);

} // namespace garrison
