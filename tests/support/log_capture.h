#pragma once
// LogCapture: collects the log's lines of a level and above while it lives (one capture at a time; the lines
// stay readable until the next capture starts). Lines may come from any thread.

#include "engine/log.h"

#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace garrison::testing {

class LogCapture {
public:
    explicit LogCapture(Log::Level minimum = Log::Level::Debug) {
        std::lock_guard lock(Lock());
        Lines().clear();
        Minimum() = minimum;
        Log::SetSink(&Sink);
    }
    ~LogCapture() { Log::SetSink(nullptr); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    // Whether a line captured so far holds `text`.
    static bool Holds(std::string_view text) {
        std::lock_guard lock(Lock());
        for (const std::string& line : Lines())
            if (line.find(text) != std::string::npos) return true;
        return false;
    }
    bool Contains(std::string_view text) const { return Holds(text); }
    // Every line captured so far, in order.
    static std::vector<std::string> Captured() {
        std::lock_guard lock(Lock());
        return Lines();
    }

private:
    static std::mutex& Lock() {
        static std::mutex lock;
        return lock;
    }
    static std::vector<std::string>& Lines() {
        static std::vector<std::string> lines;
        return lines;
    }
    static Log::Level& Minimum() {
        static Log::Level minimum = Log::Level::Debug;
        return minimum;
    }
    static void Sink(Log::Level level, std::string_view line) {
        std::lock_guard lock(Lock());
        if (level >= Minimum()) Lines().emplace_back(line);
    }
};

} // namespace garrison::testing
