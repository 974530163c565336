/*
 * Keeps crash reporting in two phases: preparation, which may allocate and log, and the crash
 * itself, which takes its fixed texts from what was prepared. Init fills the static ReporterState
 * and then publishes it through crashState; InstallExceptionHandler refuses to run before that,
 * and points the fatal signals at OnFatalSignal and std::terminate at OnTerminate. Both call
 * WriteReport, where an atomic exchange on `writer` admits a single thread, then restore the
 * default action and end the process by signal. Code reachable from the signal handler must stay
 * async-signal-safe, so it builds text in FixedText, not in std::string.
 */
#include "launch/crash_reporter.h"

#include "engine/platform/application.h"
#include "engine/platform/preferences.h"

#include <cxxabi.h>
#include <execinfo.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <typeinfo>

namespace garrison {

namespace {

constexpr int kFatalSignals[] = {SIGSEGV, SIGABRT, SIGFPE, SIGBUS, SIGILL};
// Bounds the array on the handler's stack; of a deeper call chain, such as a runaway recursion,
// backtrace returns the innermost 128 frames.
constexpr int kMaxFrames = 128;
constexpr size_t kAltStackBytes = 64 * 1024;
constexpr size_t kMaxAppId = 64;

// Text built without allocating, for the crash path.
class FixedText {
public:
    // Text beyond 1023 characters is dropped silently. The last byte is kept for the terminator,
    // so c_str() stays a valid C string after a cut. `text` must not be null.
    void Add(const char* text) {
        while (*text != '\0' && length_ < sizeof buffer_ - 1)
            buffer_[length_++] = *text++;
        buffer_[length_] = '\0';
    }
    // Digits come out lowest first and are then reversed. `digits` is a minimum width filled with
    // zeros, not a limit: AddNumber(7, 2) gives "07" and AddNumber(1970, 2) gives "1970". The
    // do-while makes 0 print as "0", and 20 digits hold the largest uint64_t.
    void AddNumber(uint64_t value, int digits = 0) {
        char reversed[24];
        int n = 0;
        do {
            reversed[n++] = static_cast<char>('0' + value % 10);
            value /= 10;
        } while (value != 0 && n < 20);
        while (n < digits && n < 20)
            reversed[n++] = '0';
        char text[24];
        for (int i = 0; i < n; ++i)
            text[i] = reversed[n - 1 - i];
        text[n] = '\0';
        Add(text);
    }
    // Fixed width, two digits a byte, highest first: with 8-byte pointers i = 0 shifts by 60 bits
    // and i = 15 by none, so 0x1f becomes "0x000000000000001f".
    void AddHex(uintptr_t value) {
        char text[2 + 2 * sizeof value + 1] = {'0', 'x'};
        for (size_t i = 0; i < 2 * sizeof value; ++i)
            text[2 + i] = "0123456789abcdef"[(value >> (4 * (2 * sizeof value - 1 - i))) & 0xF];
        text[sizeof text - 1] = '\0';
        Add(text);
    }
    const char* c_str() const { return buffer_; }
    size_t size() const { return length_; }
    void Clear() {
        length_ = 0;
        buffer_[0] = '\0';
    }

private:
    char buffer_[1024] = {};
    size_t length_ = 0;
};

struct ReporterState {
    bool debug = false;
    bool initialized = false;
    bool installed = false;
    std::string folder;
    FixedText folderText;        // the folder, for the crash path
    FixedText header;            // the fixed lines at the top of every report
    std::atomic<long> writer{0}; // the thread writing a report, 0 while none is
};

// Built on the first call. The crash path goes through crashState instead, so it never has to run
// the initialisation of this static.
ReporterState& State() {
    static ReporterState state;
    return state;
}

// Prepared before any crash, so that the handler touches no allocator.
alignas(16) char altStack[kAltStackBytes];
// Null until Init has prepared folder and header; while it is null, WriteReport returns without
// doing anything.
ReporterState* crashState = nullptr;

// write may take only part of the text or be interrupted by a signal, so it loops until all is
// out. On any other error the rest is given up, as a crashing process has nobody to tell.
void WriteAll(int fd, const char* text, size_t length) {
    while (length > 0) {
        ssize_t written = write(fd, text, length);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return;
        text += written;
        length -= static_cast<size_t>(written);
    }
}
void WriteAll(int fd, const FixedText& text) {
    WriteAll(fd, text.c_str(), text.size());
}

const char* SignalName(int signal) {
    switch (signal) {
    case SIGSEGV:
        return "SIGSEGV";
    case SIGABRT:
        return "SIGABRT";
    case SIGFPE:
        return "SIGFPE";
    case SIGBUS:
        return "SIGBUS";
    case SIGILL:
        return "SIGILL";
    default:
        return "signal";
    }
}

// Year, month, day, hours, minutes, seconds of a UTC time, without the C library's time zone machinery.
struct CivilTime {
    uint64_t year, month, day, hour, minute, second;
};
// Counts in years that start in March, so a leap day falls at the end of the year, and in eras of
// 400 years (146097 days). For seconds = 0: days 719468, era 4, dayOfEra 135080, yearOfEra 369,
// dayOfYear 306, monthIndex 10, hence day 1, month 1 and, as January belongs to the next civil
// year, 369 + 1600 + 1 = 1970.
CivilTime ToCivil(int64_t seconds) {
    int64_t days = seconds / 86400, rest = seconds % 86400;
    // Division rounds toward zero, so a time before the epoch needs a borrow: -1 gives days 0 and
    // rest -1, corrected to day -1 and second 86399.
    if (rest < 0) {
        rest += 86400;
        --days;
    }
    days += 719468; // days from 0000-03-01 to 1970-01-01
    int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    int64_t dayOfEra = days - era * 146097;
    // Takes out the leap days passed so far, with the century exceptions, so that dividing by 365
    // gives a year from 0 to 399.
    int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    // Five months from March on have 31 + 30 + 31 + 30 + 31 = 153 days. The formula turns a day of
    // the year into a month, 0 for March up to 11 for February; the next line uses its inverse to
    // find the day.
    int64_t monthIndex = (5 * dayOfYear + 2) / 153;
    int64_t day = dayOfYear - (153 * monthIndex + 2) / 5 + 1;
    int64_t month = monthIndex < 10 ? monthIndex + 3 : monthIndex - 9;
    int64_t year = yearOfEra + era * 400 + (month <= 2 ? 1 : 0);
    return {static_cast<uint64_t>(year),
            static_cast<uint64_t>(month),
            static_cast<uint64_t>(day),
            static_cast<uint64_t>(rest / 3600),
            static_cast<uint64_t>(rest % 3600 / 60),
            static_cast<uint64_t>(rest % 60)};
}

// Opens a new report file; -1 when none can be made.
int OpenReport(const ReporterState& s, const CivilTime& t, FixedText& path) {
    // O_EXCL makes open fail on an existing file, so an earlier report is never overwritten. A
    // taken name is tried again with "-1" to "-9" before ".txt"; any other error, such as a full
    // disk, ends the search at once with open's -1.
    for (int attempt = 0; attempt < 10; ++attempt) {
        path.Clear();
        path.Add(s.folderText.c_str());
        path.Add("/crash-");
        path.AddNumber(t.year, 4);
        path.AddNumber(t.month, 2);
        path.AddNumber(t.day, 2);
        path.Add("T");
        path.AddNumber(t.hour, 2);
        path.AddNumber(t.minute, 2);
        path.AddNumber(t.second, 2);
        path.Add("Z-");
        path.AddNumber(static_cast<uint64_t>(getpid()));
        if (attempt > 0) {
            path.Add("-");
            path.AddNumber(static_cast<uint64_t>(attempt));
        }
        path.Add(".txt");
        int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    return -1;
}

// Writes one report: the header, what happened (`reason`, then `detail` when given), and the stack trace.
// Async-signal-safe.
void WriteReport(const char* reason, const char* detail, bool hasAddress, uintptr_t address) {
    ReporterState* s = crashState;
    if (s == nullptr) return;
    long self = static_cast<long>(syscall(SYS_gettid));
    long none = 0;
    // Claims the report for this thread. On failure the exchange stores the holder's thread id in
    // `none`, which tells a crash inside this function from one on another thread. `writer` is not
    // set back afterwards, so a process makes one attempt at a report.
    if (!s->writer.compare_exchange_strong(none, self)) {
        if (none == self) return; // crashed while writing: give up on this report
        // Another thread is writing; it ends the process when done. Should it hang, go on after five seconds.
        struct timespec pause = {0, 50'000'000};
        for (int i = 0; i < 100; ++i)
            nanosleep(&pause, nullptr);
        return;
    }
    struct timespec now {};
    clock_gettime(CLOCK_REALTIME, &now);
    CivilTime t = ToCivil(now.tv_sec);
    FixedText path;
    int fd = OpenReport(*s, t, path);
    if (fd < 0) return;

    FixedText lines;
    lines.Add("time: ");
    lines.AddNumber(t.year, 4);
    lines.Add("-");
    lines.AddNumber(t.month, 2);
    lines.Add("-");
    lines.AddNumber(t.day, 2);
    lines.Add(" ");
    lines.AddNumber(t.hour, 2);
    lines.Add(":");
    lines.AddNumber(t.minute, 2);
    lines.Add(":");
    lines.AddNumber(t.second, 2);
    lines.Add(" UTC\nprocess: ");
    lines.AddNumber(static_cast<uint64_t>(getpid()));
    lines.Add(", thread ");
    lines.AddNumber(static_cast<uint64_t>(self));
    lines.Add("\nreason: ");
    lines.Add(reason);
    if (detail != nullptr) {
        lines.Add(" ");
        lines.Add(detail);
    }
    if (hasAddress) {
        lines.Add(" at address ");
        lines.AddHex(address);
    }
    lines.Add("\n\nstack trace:\n");
    // Header and reason go out before the stack is walked: should the unwinder itself fault on a
    // damaged stack, the file already names the crash.
    WriteAll(fd, s->header);
    WriteAll(fd, lines);
    void* frames[kMaxFrames];
    int count = backtrace(frames, kMaxFrames);
    // Writes the symbols straight to the descriptor; backtrace_symbols would allocate its result.
    backtrace_symbols_fd(frames, count, fd);
    fsync(fd);
    close(fd);

    if (s->debug) {
        FixedText note;
        note.Add("crash reporter: report written to ");
        note.Add(path.c_str());
        note.Add("\n");
        WriteAll(STDERR_FILENO, note);
    }
}

// The signal's default action back in place, so that it ends the process. Async-signal-safe.
void RestoreDefaultAction(int signal) {
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    sigaction(signal, &fallback, nullptr);
}

void OnFatalSignal(int signal, siginfo_t* info, void*) {
    // A signal sent by a process (kill, raise, abort) carries no fault address.
    bool fault = info != nullptr && info->si_code > 0 && signal != SIGABRT;
    WriteReport(SignalName(signal), nullptr, fault, fault ? reinterpret_cast<uintptr_t>(info->si_addr) : 0);
    // SA_RESETHAND put back the default action: a fault happens again on return, a sent signal is raised again.
    RestoreDefaultAction(signal);
    // The signal is blocked while its own handler runs, so this one stays pending and ends the
    // process when the handler returns.
    raise(signal);
}

void OnTerminate() {
    // The exception's message may carry anything the run knew; only its type is named.
    const char* detail = "(no exception)";
    // Stays null when terminate was called without a current exception. Otherwise the demangler
    // turns a name such as "St13runtime_error" into "std::runtime_error" in malloc memory owned
    // here. `detail` may point into it, so it is freed only after WriteReport.
    char* demangled = nullptr;
    if (const std::type_info* type = abi::__cxa_current_exception_type()) {
        int status = 0;
        demangled = abi::__cxa_demangle(type->name(), nullptr, nullptr, &status);
        detail = status == 0 && demangled != nullptr ? demangled : type->name();
    }
    WriteReport("uncaught C++ exception of type", detail, false, 0);
    std::free(demangled);
    // The abort that follows is this crash, not a second one.
    RestoreDefaultAction(SIGABRT);
    std::abort();
}

bool ValidAppId(const std::string& id) {
    if (id.empty() || id.size() > kMaxAppId) return false;
    // Plain ASCII ranges, so the result does not depend on the locale.
    for (char c : id)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))) return false;
    return true;
}

const char* PlatformName() {
    switch (Application::platform()) {
    case RuntimePlatform::Android:
        return "Android";
    case RuntimePlatform::IPhonePlayer:
        return "iPhone";
    case RuntimePlatform::WindowsPlayer:
    case RuntimePlatform::WindowsEditor:
        return "Windows";
    case RuntimePlatform::OSXPlayer:
    case RuntimePlatform::OSXEditor:
        return "macOS";
    default:
        return "Linux";
    }
}

// A line of the header; `value` is cut at the first control character, so a line stays one line.
void AddHeaderLine(FixedText& header, const char* name, const std::string& value) {
    header.Add(name);
    header.Add(": ");
    // Keeps at most 200 bytes and turns those below 0x20 into '?': "1.0\nx" becomes "1.0?x". The
    // cast to unsigned leaves UTF-8 bytes from 0x80 up alone, which a signed char would show as
    // negative. It allocates, so it is for Init and not for the crash path.
    std::string clean = value.substr(0, 200);
    for (char& c : clean)
        if (static_cast<unsigned char>(c) < 0x20) c = '?';
    header.Add(clean.c_str());
    header.Add("\n");
}

} // namespace

std::string CrashReporter::AppIdForAndroid() {
    return PlayerPrefs::GetString(kAppIdForAndroidSetting, kAppIdForAndroid);
}

std::string CrashReporter::AppIdForIos() {
    return PlayerPrefs::GetString(kAppIdForIosSetting, kAppIdForIos);
}

// Init reads the flag once, at its end, so set it earlier to have the folder logged; a crash reads
// it at that moment.
void CrashReporter::SetDebugMode(bool on) {
    State().debug = on;
}

bool CrashReporter::debugMode() {
    return State().debug;
}

bool CrashReporter::Init(const std::string& appId) {
    ReporterState& s = State();
    std::string folder = (std::filesystem::path(Application::persistentDataPath()) / "crash").string();
    std::error_code error;
    // The error_code overload reports failure without throwing, and a folder that exists already
    // is no error.
    std::filesystem::create_directories(folder, error);
    if (error) {
        Log(garrison::Log::Level::Error, "cannot make the report folder " + folder + ": " + error.message());
        return false;
    }
    // A bad id does not fail Init: reports without a usable id are still worth having.
    bool valid = ValidAppId(appId);
    if (!valid) Log(garrison::Log::Level::Warning, "the application id is not 1 to 64 letters and digits");
    s.folder = folder;
    // Cleared first, so that a second Init replaces folder and header rather than appending to
    // them.
    s.folderText.Clear();
    s.folderText.Add(folder.c_str());
    s.header.Clear();
    s.header.Add("Garrison crash report\n");
    AddHeaderLine(s.header, "product", Application::productName());
    AddHeaderLine(s.header, "version", Application::version());
    AddHeaderLine(s.header, "application id", valid ? appId : "(invalid)");
    AddHeaderLine(s.header, "platform", PlatformName());
    // The first backtrace loads the unwinder, which allocates: do it now rather than inside a crash.
    void* frames[4];
    backtrace(frames, 4);
    s.initialized = true;
    // Set last: during the first Init a crash finds null here, not half-built texts.
    crashState = &s;
    if (s.debug) Log(garrison::Log::Level::Info, "reports go to " + folder);
    return true;
}

bool CrashReporter::initialized() {
    return State().initialized;
}

bool CrashReporter::InstallExceptionHandler() {
    ReporterState& s = State();
    if (!s.initialized) {
        Log(garrison::Log::Level::Error, "the exception handler needs Init first");
        return false;
    }
    // An alternate stack belongs to the thread that registers it, so call this on the main thread.
    // Other threads run the handler on their ordinary stack.
    stack_t stack{};
    stack.ss_sp = altStack;
    stack.ss_size = sizeof altStack;
    sigaltstack(&stack, nullptr);
    struct sigaction action {};
    action.sa_sigaction = OnFatalSignal;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_RESETHAND;
    // With an empty mask only the signal being handled is blocked. A different fatal signal raised
    // while the report is written enters the handler again, and WriteReport then recognises its
    // own thread and returns.
    sigemptyset(&action.sa_mask);
    for (int signal : kFatalSignals)
        sigaction(signal, &action, nullptr);
    std::set_terminate(OnTerminate);
    s.installed = true;
    return true;
}

bool CrashReporter::installed() {
    return State().installed;
}

// Inside this class the name Log means this method, so the logger has to be written garrison::Log.
void CrashReporter::Log(garrison::Log::Level level, const std::string& text) {
    garrison::Log::Write(level, "crash reporter: " + text);
}

// A reference into the shared state: a later successful Init changes what the caller sees through
// it.
const std::string& CrashReporter::folder() {
    return State().folder;
}

} // namespace garrison
