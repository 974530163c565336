/*
 * Drives the game frame by frame and spends the spare time of each frame waiting for I/O. Run
 * repeats RunFrame, which advances time, takes the world, timed calls, routines and hooks through
 * a fixed order of phases, and then hands over to WaitForNextFrame. All state sits in one Loop
 * object reached through L(). WakeUp may come from other threads, so the wake flag and the wake
 * callback are shared under wakeMutex.
 */
#include "engine/engine.h"

#include "engine/routine.h"
#include "engine/scene.h"
#include "engine/time.h"
#include "engine/timed_calls.h"
#include "engine/world.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace garrison {

namespace {

using Clock = std::chrono::steady_clock;

struct Loop {
    Engine::Options options;
    // Indexed by the FramePhase value, Input = 0 to Idle = 4; a new phase needs a larger array.
    std::vector<std::function<void()>> hooks[5];
    Engine::IoWaiter ioWaiter;
    std::function<void()> ioWake; // guarded by wakeMutex: other threads call it
    bool quit = false;
    int quitStatus = 0;
    Clock::time_point lastFrame = Clock::now();
    bool started = false;
    double lastFrameMs = 0;
    std::mutex wakeMutex;
    std::condition_variable wake;
    bool woken = false;
};

Loop& L() {
    // Allocated once and never destroyed, so a WakeUp from another thread during exit still finds
    // its mutex.
    static Loop* loop = new Loop();
    return *loop;
}

void RunHooks(FramePhase phase) {
    auto& hooks = L().hooks[static_cast<size_t>(phase)];
    for (size_t i = 0; i < hooks.size(); ++i) World::Get().Guard(nullptr, "engine hook", hooks[i]);
}

void WaitFor(double seconds) {
    if (seconds <= 0) return;
    if (L().ioWaiter) {
        L().ioWaiter(seconds);
        return;
    }
    std::unique_lock lock(L().wakeMutex);
    // The flag keeps a WakeUp that arrives before the wait from being lost: the wait then returns
    // at once. It also filters out spurious wake-ups.
    L().wake.wait_for(lock, std::chrono::duration<double>(seconds), [] { return L().woken; });
    L().woken = false;
}

// Spends the rest of the frame on I/O, resuming routines as their requests finish.
void WaitForNextFrame(Clock::time_point frameStart) {
    Loop& l = L();
    bool real = Time::followsRealTime();
    auto deadline = frameStart + std::chrono::duration_cast<Clock::duration>(
                                     std::chrono::duration<double>(1.0 / Time::targetFrameRate()));
    if (!real) {
        // Fast mode with nothing pending: poll I/O once without waiting.
        if (l.ioWaiter) l.ioWaiter(0);
        Routines::RunSignalled();
        return;
    }
    // A frame whose work ran past its time still moves the transfers on once.
    if (l.ioWaiter) l.ioWaiter(0);
    // An early wake resumes routines and then waits only for what is left. At 60 frames per
    // second, a wake 10 ms into the frame leaves about 6.7 ms.
    while (!l.quit) {
        Routines::RunSignalled();
        auto now = Clock::now();
        if (now >= deadline) break;
        WaitFor(std::chrono::duration<double>(deadline - now).count());
    }
    // Picks up routines signalled during the last wait when a quit ended the loop.
    Routines::RunSignalled();
}

} // namespace

void Engine::Configure(const Options& options) {
    L().options = options;
    Time::SetFastMode(options.fast);
}

const Engine::Options& Engine::options() { return L().options; }

void Engine::AddHook(FramePhase phase, std::function<void()> hook) {
    L().hooks[static_cast<size_t>(phase)].push_back(std::move(hook));
}

void Engine::SetIoWaiter(IoWaiter waiter, std::function<void()> wake) {
    L().ioWaiter = std::move(waiter);
    // Only the wake callback needs the lock, as WakeUp reads it from other threads.
    std::lock_guard lock(L().wakeMutex);
    L().ioWake = std::move(wake);
}

void Engine::WakeUp() {
    {
        std::lock_guard lock(L().wakeMutex);
        L().woken = true;
        // Runs with wakeMutex held, so the callback must not call WakeUp or SetIoWaiter, which
        // would lock it again.
        if (L().ioWake) L().ioWake();
    }
    L().wake.notify_all();
}

void Engine::RunFrame() {
    Loop& l = L();
    World& world = World::Get();
    auto frameStart = Clock::now();
    // The first frame has no predecessor to measure from, so time does not advance.
    if (l.started) {
        bool real = Time::followsRealTime();
        double delta = real ? std::chrono::duration<double>(frameStart - l.lastFrame).count()
                            : 1.0 / Time::targetFrameRate();
        // Fast mode uses a fixed step even while time follows the real clock, for example 1/60 s
        // at a target of 60.
        if (Time::fastMode() && real) delta = 1.0 / Time::targetFrameRate();
        Time::AdvanceFrame(delta);
    }
    l.started = true;
    l.lastFrame = frameStart;
    Routines::BeginFrame();

    RunHooks(FramePhase::Input);
    world.RunStarts();
    // Can run no step or several in one frame, as Time decides.
    while (Time::NextFixedStep()) {
        world.RunFixedUpdates();
        RunHooks(FramePhase::Physics);
    }
    world.RunUpdates();
    TimedCalls::RunDue();
    RunHooks(FramePhase::Tweens);
    Routines::RunDue();
    world.RunLateUpdates();
    SceneLoader::ProcessPending();
    RunHooks(FramePhase::Draw);
    Routines::RunEndOfFrame();
    world.RunDeferredDestruction();
    RunHooks(FramePhase::Idle);
    l.lastFrameMs = std::chrono::duration<double, std::milli>(Clock::now() - frameStart).count();

    WaitForNextFrame(frameStart);
}

int Engine::Run() {
    Loop& l = L();
    int frames = 0;
    while (!l.quit) {
        RunFrame();
        // With a limit of 3 the loop ends after the third frame; without a limit nothing is
        // counted.
        if (l.options.frameLimit > 0 && ++frames >= l.options.frameLimit) break;
    }
    return l.quitStatus;
}

void Engine::RequestQuit(int status) {
    // Set before WakeUp so that the woken wait loop sees it. A frame in progress still finishes
    // its phases.
    L().quit = true;
    L().quitStatus = status;
    WakeUp();
}

bool Engine::QuitRequested() { return L().quit; }
int Engine::QuitStatus() { return L().quitStatus; }
double Engine::LastFrameMilliseconds() { return L().lastFrameMs; }

} // namespace garrison
