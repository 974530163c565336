#pragma once
// Engine: the frame loop.
//
// One frame: input; first-frame steps of newly enabled behaviours; physics steps, each followed by triggers;
// per-frame steps; timed calls, tweens and routines that are due; after-update steps; scene loads; drawing;
// end-of-frame routines; deferred destruction. The time left until the next frame is spent waiting on I/O,
// and a routine whose request finished goes on at once. Subsystems plug into the phases with AddHook.

#include <functional>
#include <string>

namespace garrison {

enum class FramePhase {
    Input,     // before anything else
    Physics,   // after each physics step's FixedUpdate calls: triggers
    Tweens,    // with the timed calls, before routines
    Draw,      // after the after-update steps and scene loads
    Idle,      // after deferred destruction: housekeeping once a frame
};

class Engine {
public:
    struct Options {
        bool headless = false;
        bool fast = false;
        int frameLimit = 0; // 0 runs until quit
    };

    static void Configure(const Options& options);
    static const Options& options();

    // Runs one frame, then waits on I/O until the next one is due.
    static void RunFrame();
    // Runs frames until a quit is requested or the frame limit is reached; returns the quit status.
    static int Run();
    static void RequestQuit(int status = 0);
    static bool QuitRequested();
    static int QuitStatus();

    static void AddHook(FramePhase phase, std::function<void()> hook);

    // Waits for I/O for at most `seconds`, returning early when a request completes. The web layer installs it;
    // without one the loop sleeps. `wake` interrupts the waiter's wait from any thread; WakeUp calls it.
    using IoWaiter = std::function<void(double seconds)>;
    static void SetIoWaiter(IoWaiter waiter, std::function<void()> wake = {});
    // Wakes a wait in progress (from any thread).
    static void WakeUp();

    // Statistics of the run: the durations of frames in milliseconds (work only, without the wait).
    static double LastFrameMilliseconds();
};

} // namespace garrison
