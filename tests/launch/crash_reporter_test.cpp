// The crash reporter in child processes: each child sets it up, crashes on purpose and dies; the parent checks
// how it died and reads the report it left. The tests with the script runtime run in a fresh copy of the test
// program (a death test), so that the runtime starts there with the reporter's handlers in the order under test.

#include "engine/log.h"
#include "engine/platform/application.h"
#include "engine/platform/preferences.h"
#include "launch/crash_reporter.h"
#include "scripthost/hot_type.h"
#include "scripthost/managed_error.h"
#include "scripthost/script_domain.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <regex>
#include <stdexcept>
#include <string>
#include <vector>

namespace garrison {
namespace {

namespace fs = std::filesystem;

constexpr const char* kSecret = "tok3n-s3cr3t-pa55";

// The same in the copy of the test program that a death test starts, so both look into one folder.
std::string RunId() {
    setenv("GARRISON_CRASH_TEST_RUN", std::to_string(::getpid()).c_str(), 0);
    return std::getenv("GARRISON_CRASH_TEST_RUN");
}

fs::path ScratchFolder(const std::string& name) {
    fs::path dir = fs::temp_directory_path() / ("garrison-crash-" + RunId() + "-" + name);
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

std::string ReadText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

std::vector<fs::path> Reports(const fs::path& data) {
    std::vector<fs::path> found;
    if (fs::exists(data / "crash"))
        for (const auto& entry : fs::directory_iterator(data / "crash"))
            found.push_back(entry.path());
    return found;
}

// Sets the reporter up the way the launcher does, with the data folder given.
void StartReporter(const fs::path& data) {
    Application::SetPersistentDataPath(data.string());
    PlayerPrefs::SetFile((data / "prefs.json").string());
    CrashReporter::SetDebugMode(true);
    if (!CrashReporter::Init(CrashReporter::AppIdForAndroid())) std::_Exit(90);
    if (!CrashReporter::InstallExceptionHandler()) std::_Exit(91);
    CrashReporter::Log(Log::Level::Info, "crash reporting is on");
}

struct ChildEnd {
    bool signalled = false;
    int signal = 0;
    int status = 0;
};

// The child's body runs outside the test framework's exception handling: what escapes it is uncaught.
void RunUncaught(const std::function<void()>& body) noexcept {
    body();
}

ChildEnd RunChild(const std::function<void()>& body) {
    pid_t child = fork();
    if (child == 0) {
        RunUncaught(body);
        std::_Exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return {WIFSIGNALED(status), WIFSIGNALED(status) ? WTERMSIG(status) : 0,
            WIFEXITED(status) ? WEXITSTATUS(status) : -1};
}

// A report as the reporter writes it: the fixed header, the reason, and a trace of at least a few frames.
void ExpectReport(const fs::path& data, const std::string& reason) {
    std::vector<fs::path> reports = Reports(data);
    ASSERT_EQ(reports.size(), 1u) << "one report a crash";
    std::string name = reports[0].filename().string();
    EXPECT_TRUE(std::regex_match(name, std::regex(R"(crash-\d{8}T\d{6}Z-\d+\.txt)"))) << name;
    EXPECT_EQ(fs::status(reports[0]).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
    std::string text = ReadText(reports[0]);
    EXPECT_EQ(text.rfind("Garrison crash report\n", 0), 0u) << text;
    EXPECT_NE(text.find("application id: b71f0a94d5\n"), std::string::npos) << text;
    EXPECT_NE(text.find("reason: " + reason), std::string::npos) << text;
    size_t trace = text.find("\nstack trace:\n");
    ASSERT_NE(trace, std::string::npos) << text;
    std::string frames = text.substr(trace);
    EXPECT_GE(std::count(frames.begin(), frames.end(), '\n'), 4) << text;
    EXPECT_NE(frames.find("[0x"), std::string::npos) << text;
    EXPECT_EQ(text.find(kSecret), std::string::npos) << "nothing of the run's own texts: " << text;
}

// The processor's own fault, also in sanitizer builds, which would otherwise stop at the division first.
[[gnu::noinline]] __attribute__((no_sanitize("undefined"))) void DivideByZero() {
    volatile int one = 1, zero = 0; // both unknown, or the division becomes a comparison
    volatile int quotient = one / zero;
    (void)quotient;
}

volatile bool deeper = true;

// Runs off the end of the stack.
[[gnu::noinline]] int Recurse(int depth) {
    volatile char ballast[256];
    ballast[0] = static_cast<char>(depth);
    return deeper ? Recurse(depth + 1) + ballast[0] : 0;
}

TEST(CrashReporter, EachFatalSignalLeavesAReportAndStillKillsTheProcess) {
    struct Row {
        const char* name;
        int signal;
        std::string reason;
        std::function<void()> crash;
    };
    const Row rows[] = {
        {"null-write", SIGSEGV, "SIGSEGV at address 0x", [] { *static_cast<volatile int*>(nullptr) = 1; }},
        {"abort", SIGABRT, "SIGABRT\n", [] { std::abort(); }},
        {"divide", SIGFPE, "SIGFPE at address 0x", DivideByZero},
        {"bus", SIGBUS, "SIGBUS\n", [] { std::raise(SIGBUS); }},
        {"trap", SIGILL, "SIGILL at address 0x", [] { __builtin_trap(); }},
        {"overflow", SIGSEGV, "SIGSEGV at address 0x", [] { Recurse(0); }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        fs::path data = ScratchFolder(row.name);
        ChildEnd end = RunChild([&] {
            StartReporter(data);
            Log::Info("signed in with {}", kSecret);
            row.crash();
        });
        EXPECT_TRUE(end.signalled) << "exit status " << end.status;
        EXPECT_EQ(end.signal, row.signal);
        ExpectReport(data, row.reason);
        fs::remove_all(data);
    }
}

TEST(CrashReporter, AnUncaughtExceptionIsReportedByTypeWithoutItsMessage) {
    fs::path data = ScratchFolder("exception");
    ChildEnd end = RunChild([&] {
        StartReporter(data);
        throw std::runtime_error(std::string("login failed for token ") + kSecret);
    });
    EXPECT_TRUE(end.signalled);
    EXPECT_EQ(end.signal, SIGABRT);
    ExpectReport(data, "uncaught C++ exception of type std::runtime_error\n");
    fs::remove_all(data);
}

TEST(CrashReporter, WithoutTheHandlerNothingIsWritten) {
    fs::path data = ScratchFolder("off");
    ChildEnd end = RunChild([&] {
        Application::SetPersistentDataPath(data.string());
        if (CrashReporter::InstallExceptionHandler()) std::_Exit(12); // needs Init first
        if (!CrashReporter::Init(CrashReporter::kAppIdForAndroid)) std::_Exit(90);
        std::signal(SIGABRT, SIG_DFL);
        std::abort();
    });
    EXPECT_TRUE(end.signalled);
    EXPECT_EQ(end.signal, SIGABRT);
    EXPECT_TRUE(Reports(data).empty());
    fs::remove_all(data);
}

TEST(CrashReporter, TheApplicationIdsAreSettingsWithTheDeploymentsValues) {
    fs::path data = ScratchFolder("settings");
    ChildEnd end = RunChild([&] {
        PlayerPrefs::SetFile((data / "prefs.json").string());
        bool defaults =
            CrashReporter::AppIdForAndroid() == "b71f0a94d5" && CrashReporter::AppIdForIos() == "4d08b1fe27";
        PlayerPrefs::SetString(CrashReporter::kAppIdForAndroidSetting, "0123456789");
        PlayerPrefs::SetString(CrashReporter::kAppIdForIosSetting, "abcdefabcd");
        bool stored = CrashReporter::AppIdForAndroid() == "0123456789" && CrashReporter::AppIdForIos() == "abcdefabcd";
        // An id that would break the report's header is not written into it.
        Application::SetPersistentDataPath(data.string());
        CrashReporter::Init("b71f\nreason: fake");
        CrashReporter::InstallExceptionHandler();
        if (!defaults) std::_Exit(10);
        if (!stored) std::_Exit(11);
        std::abort();
    });
    ASSERT_TRUE(end.signalled) << "exit status " << end.status;
    std::vector<fs::path> reports = Reports(data);
    ASSERT_EQ(reports.size(), 1u);
    std::string text = ReadText(reports[0]);
    EXPECT_NE(text.find("application id: (invalid)\n"), std::string::npos) << text;
    EXPECT_EQ(text.find("fake"), std::string::npos) << text;
    fs::remove_all(data);
}

// With the script runtime: a crash outside managed code is reported whether the runtime started before the
// reporter was installed or after, and the runtime's own managed exceptions stay exceptions.
std::vector<uint8_t> ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

int CallFault(ScriptDomain& domain, const char* method) {
    HotMethod* fault = domain.FindType("CrashFaults")->FindMethod(method, 0);
    try {
        domain.Invoke(fault->Method(), nullptr, nullptr);
    } catch (const ManagedError& error) {
        return error.TypeName() == "System.NullReferenceException" || error.TypeName() == "System.DivideByZeroException"
                   ? 1
                   : 0;
    }
    return 0;
}

void CrashBesideTheRuntime(const fs::path& data, bool reporterFirst) {
    if (reporterFirst) StartReporter(data);
    std::shared_ptr<ScriptDomain> domain = ScriptDomain::Create();
    domain->LoadGame(ReadBytes(GARRISON_CRASH_FAULTS_FIXTURE), ReadBytes(GARRISON_CRASH_FAULTS_FIXTURE ".mdb"));
    if (!reporterFirst) StartReporter(data);
    if (CallFault(*domain, "NullLength") + CallFault(*domain, "DivideByZero") != 2) std::_Exit(20);
    HotMethod* both = domain->FindType("CrashFaults")->FindMethod("CaughtBoth", 0);
    MonoObject* caught = domain->Invoke(both->Method(), nullptr, nullptr);
    if (caught == nullptr || !Reports(data).empty()) std::_Exit(21);
    *static_cast<volatile int*>(nullptr) = 1;
}

TEST(CrashReporterDeathTest, ACrashBesideTheScriptRuntimeIsReportedInEitherOrder) {
    // A fresh copy of the program, not a fork: the runtime must start in the child, after or before the reporter.
    std::string style = ::testing::FLAGS_gtest_death_test_style;
    ::testing::FLAGS_gtest_death_test_style = "threadsafe";
    for (bool reporterFirst : {true, false}) {
        SCOPED_TRACE(reporterFirst ? "reporter first" : "runtime first");
        fs::path data = ScratchFolder(reporterFirst ? "runtime-after" : "runtime-before");
        EXPECT_EXIT(CrashBesideTheRuntime(data, reporterFirst), ::testing::KilledBySignal(SIGSEGV),
                    "crash reporter: report written to");
        ExpectReport(data, "SIGSEGV at address 0x");
        fs::remove_all(data);
    }
    ::testing::FLAGS_gtest_death_test_style = style;
}

} // namespace
} // namespace garrison
