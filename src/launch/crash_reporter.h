#pragma once
// CrashReporter: when the program dies of a fatal signal (SIGSEGV, SIGABRT, SIGFPE, SIGBUS, SIGILL) or of a C++
// exception that nothing caught, it writes a report with the stack trace into <data>/crash/ and then lets the
// signal's default action end the process, so the exit status still tells what happened.
//
//     CrashReporter::SetDebugMode(true);
//     CrashReporter::Init(CrashReporter::AppIdForAndroid());
//     CrashReporter::InstallExceptionHandler();
//     CrashReporter::Log(Log::Level::Info, "crash reporting is on");
//
// One file a crash, named crash-YYYYMMDDTHHMMSSZ-PID.txt (UTC), readable by its owner only. A report holds a fixed
// header (product, version, application id, platform, process, time, and the signal with the fault address, or
// the type of the uncaught exception) and the stack trace, nothing else: no log line, exception message or other
// text of the run reaches it, so no token or password can. The report is written with async-signal-safe calls
// only, from texts prepared by Init, and on an alternate stack, so a stack overflow of the main thread is
// reported too. When two threads crash at once, the first one writes.
//
// The script runtime keeps handlers of its own for these signals: it is started with signal chaining, so a
// crash outside managed code reaches this reporter whichever of the two was installed first.

#include "engine/log.h"

#include <string>

namespace garrison {

class CrashReporter {
public:
    // The application ids: stored settings under these names, with the deployment's values as defaults.
    static constexpr const char* kAppIdForAndroidSetting = "CrashReportAppIDForAndroid";
    static constexpr const char* kAppIdForAndroid = "b71f0a94d5";
    static constexpr const char* kAppIdForIosSetting = "CrashReportAppIDForiOS";
    static constexpr const char* kAppIdForIos = "4d08b1fe27";
    static std::string AppIdForAndroid();
    static std::string AppIdForIos();

    // In debug mode Init logs where reports go, and a crash also prints the report's path on standard error.
    static void SetDebugMode(bool on);
    static bool debugMode();

    // Prepares the report's folder (<persistent data>/crash) and header for this application id. False, logged,
    // when the folder cannot be made; an id other than 1 to 64 letters and digits is logged and shown as
    // "(invalid)" in reports.
    static bool Init(const std::string& appId);
    static bool initialized();
    // Installs the signal handlers and the handler of uncaught C++ exceptions; false before Init.
    static bool InstallExceptionHandler();
    static bool installed();

    // A line of the reporter's own in the run's log ("crash reporter: " + text). It never goes into a report.
    static void Log(garrison::Log::Level level, const std::string& text);

    // The folder reports go to; empty before Init.
    static const std::string& folder();
};

} // namespace garrison
