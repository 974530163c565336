#pragma once
// The log: every line goes to a buffered file in the data folder, and to standard error when headless.
// Error-level lines are ordinary messages; only World::ReportEscaped counts errors.

#include <fmt/format.h>

#include <string>
#include <string_view>

namespace garrison {

class Log {
public:
    enum class Level { Debug, Info, Warning, Error };

    // Opens the log file (appending) and chooses whether lines also go to standard error.
    static void Open(const std::string& file, bool toStandardError);
    static void Close();
    static void Flush();

    static void Write(Level level, std::string_view text);

    template <class... A>
    static void Debug(fmt::format_string<A...> f, A&&... a) {
        Write(Level::Debug, fmt::format(f, std::forward<A>(a)...));
    }
    template <class... A>
    static void Info(fmt::format_string<A...> f, A&&... a) {
        Write(Level::Info, fmt::format(f, std::forward<A>(a)...));
    }
    template <class... A>
    static void Warning(fmt::format_string<A...> f, A&&... a) {
        Write(Level::Warning, fmt::format(f, std::forward<A>(a)...));
    }
    template <class... A>
    static void Error(fmt::format_string<A...> f, A&&... a) {
        Write(Level::Error, fmt::format(f, std::forward<A>(a)...));
    }

    // Lines written at each level so far, for tests.
    static int Count(Level level);
    // Receives every line as well; for tests. Pass nullptr to remove.
    using Sink = void (*)(Level, std::string_view);
    static void SetSink(Sink sink);
};

} // namespace garrison
