/*
 * Sends each line to one process-wide logger guarded by a mutex, and adds a per-level count and an
 * optional callback. Write works in any state: before Open or after Close there is no logger, so
 * warnings and errors go straight to standard error while counting and the callback carry on.
 */
#include "engine/log.h"

#include "engine/reflect.h"

#include <spdlog/sinks/basic_file_sink.h>
#include <spdlog/sinks/stdout_sinks.h>
#include <spdlog/spdlog.h>

#include <array>
#include <memory>
#include <mutex>

namespace garrison {

namespace {

struct LogState {
    std::mutex mutex;
    std::shared_ptr<spdlog::logger> logger;
    std::array<int, 4> counts{};
    Log::Sink sink = nullptr;
};

LogState& L() {
    // Allocated once and never freed, so code that logs from static destructors still finds the
    // mutex alive.
    static LogState* state = new LogState();
    return *state;
}

spdlog::level::level_enum ToSpd(Log::Level level) {
    switch (level) {
    case Log::Level::Debug:
        return spdlog::level::debug;
    case Log::Level::Info:
        return spdlog::level::info;
    case Log::Level::Warning:
        return spdlog::level::warn;
    case Log::Level::Error:
        return spdlog::level::err;
    }
    return spdlog::level::info;
}

} // namespace

void Log::Open(const std::string& file, bool toStandardError) {
    std::lock_guard lock(L().mutex);
    std::vector<spdlog::sink_ptr> sinks;
    if (!file.empty()) {
        try {
            sinks.push_back(std::make_shared<spdlog::sinks::basic_file_sink_mt>(file, false));
        } catch (const spdlog::spdlog_ex& e) {
            // A file that cannot be opened is reported and left out; the logger is still built
            // from whatever sinks remain, even none.
            fmt::print(stderr, "cannot open log file {}: {}\n", file, e.what());
        }
    }
    if (toStandardError) sinks.push_back(std::make_shared<spdlog::sinks::stderr_sink_mt>());
    auto logger = std::make_shared<spdlog::logger>("garrison", sinks.begin(), sinks.end());
    logger->set_pattern("%H:%M:%S.%e %L %v");
    logger->set_level(spdlog::level::debug);
    // Errors reach the disk at once; lower levels may stay buffered until Flush or Close.
    logger->flush_on(spdlog::level::err);
    L().logger = logger;
}

void Log::Close() {
    std::lock_guard lock(L().mutex);
    if (L().logger) L().logger->flush();
    L().logger.reset();
}

void Log::Flush() {
    std::lock_guard lock(L().mutex);
    if (L().logger) L().logger->flush();
}

void Log::Write(Level level, std::string_view text) {
    Sink sink;
    {
        std::lock_guard lock(L().mutex);
        ++L().counts[static_cast<size_t>(level)];
        // The text is passed as an argument, so braces inside it are not parsed as a format.
        if (L().logger) L().logger->log(ToSpd(level), "{}", text);
        else if (level >= Level::Warning) fmt::print(stderr, "{}\n", text);
        // Copied under the lock but called after its release: a sink that logs would otherwise
        // deadlock on this non-recursive mutex.
        sink = L().sink;
    }
    if (sink) sink(level, text);
}

int Log::Count(Level level) {
    std::lock_guard lock(L().mutex);
    return L().counts[static_cast<size_t>(level)];
}

void Log::SetSink(Sink sink) {
    std::lock_guard lock(L().mutex);
    L().sink = sink;
}

GARRISON_REFLECT_NAMED(Log, "Debug") {
    // Strings are logged as they are; any other value is logged as its Describe text.
    r.Static("Log", [](Value v) { Log::Info("{}", v.GetKind() == Kind::String ? v.AsString() : v.Describe()); });
    r.Static("LogWarning", [](Value v) { Log::Warning("{}", v.GetKind() == Kind::String ? v.AsString() : v.Describe()); });
    r.Static("LogError", [](Value v) { Log::Error("{}", v.GetKind() == Kind::String ? v.AsString() : v.Describe()); });
}

} // namespace garrison
