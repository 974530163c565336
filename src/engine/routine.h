#pragma once
// Routines: C++20 coroutines that run a step per frame or after a wait.
//
//     Routine Blink(Handle<SpriteRenderer> sprite) {
//         for (int i = 0; i < 3; ++i) {
//             sprite->enabled = !sprite->enabled;
//             co_await WaitSeconds(0.2f);
//         }
//     }
//     behaviour.StartRoutine(Blink(sprite));
//
// The first step runs inside the start call. A routine waits for the next frame (`co_await NextFrame()`), the
// end of the frame, scaled or real seconds, another routine (`co_await Child()` runs it nested; `co_await
// handle` waits for one already started), or any object whose keepWaiting() is true. A sleeping routine costs
// nothing per frame. Stopping a routine from inside itself takes effect when it next suspends. An exception
// that escapes a routine is reported with its owner's path and ends that routine.

#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <vector>

namespace garrison {

class Behaviour;
struct RoutineState;
using RoutineHandle = std::shared_ptr<RoutineState>;

class Routine {
public:
    struct promise_type {
        RoutineState* state = nullptr;
        std::coroutine_handle<> continuation; // the routine that awaits this one nested
        std::exception_ptr error;

        Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        struct FinalAwaiter {
            bool await_ready() noexcept { return false; }
            std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> h) noexcept;
            void await_resume() noexcept {}
        };
        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { error = std::current_exception(); }
    };
    using Coro = std::coroutine_handle<promise_type>;

    Routine() = default;
    Routine(Routine&& other) noexcept : coro_(other.coro_) { other.coro_ = {}; }
    Routine& operator=(Routine&& other) noexcept;
    ~Routine();

    // Awaiting a routine runs it nested: the awaiting routine goes on when it finishes.
    bool await_ready() const noexcept { return !coro_ || coro_.done(); }
    std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> awaiting);
    void await_resume();

    Coro Release() {
        Coro c = coro_;
        coro_ = {};
        return c;
    }

private:
    explicit Routine(Coro coro) : coro_(coro) {}
    Coro coro_;
};

// A routine built but not started, as calls by name and the game code hold it (a Routine itself only moves).
// Starting it takes the routine out, so the record is empty afterwards.
using UnstartedRoutine = std::shared_ptr<Routine>;
inline UnstartedRoutine Unstarted(Routine routine) { return std::make_shared<Routine>(std::move(routine)); }

// The state of a started routine. Kept alive by the scheduler while it waits and by handles.
struct RoutineState : std::enable_shared_from_this<RoutineState> {
    uint64_t id = 0;                    // start order
    Routine::Coro top;                  // the started routine
    std::coroutine_handle<> current;    // the innermost suspended step
    Behaviour* owner = nullptr;         // null for routines of no object
    uint32_t ownerSlot = 0, ownerGeneration = 0;
    bool running = false;
    bool stopped = false;
    bool finished = false;
    std::vector<std::shared_ptr<RoutineState>> waiters; // routines waiting for this one
    uint64_t waitToken = 0;             // invalidates stale heap entries
    ~RoutineState();
};

// Something a routine can wait on: it goes on once keepWaiting() is false (polled once a frame).
class Waitable {
public:
    virtual ~Waitable() = default;
    virtual bool keepWaiting() const = 0;
};

// The scheduler of all routines.
class Routines {
public:
    // Starts `routine`, owned by `owner` (may be null); its first step runs now.
    static RoutineHandle Start(Routine routine, Behaviour* owner = nullptr);
    static void Stop(const RoutineHandle& routine);
    static void StopAll();

    // Frame steps.
    static void BeginFrame();    // a new frame starts: waits for the next frame made until now fall due
    static void RunDue();        // next-frame waits, due seconds, finished waitables
    static void RunEndOfFrame(); // end-of-frame waits
    // Resumes routines whose waitable was signalled from I/O; the engine calls it while it waits for the frame.
    static void RunSignalled();
    static bool HasSignalled();

    // The earliest real time at which a sleeping routine wakes, or +infinity; for the frame pacing.
    static double NextRealWake();

    // How many routines are suspended on a wait: for tests and statistics.
    static size_t SuspendedCount();

    // Wake-ups, used by the awaiters below.
    static void WaitNextFrame(RoutineState& s);
    static void WaitEndOfFrame(RoutineState& s);
    static void WaitScaled(RoutineState& s, double seconds);
    static void WaitReal(RoutineState& s, double seconds);
    static void WaitFor(RoutineState& s, std::shared_ptr<const Waitable> waitable);
    static void WaitUntil(RoutineState& s, std::function<bool()> done);
    static void WaitRoutine(RoutineState& s, const RoutineHandle& other);
    // Wakes a routine waiting on a signal (set up with WaitSignal); safe to call once per wait.
    static void WaitSignal(RoutineState& s, std::shared_ptr<std::function<void()>>& wake);

    static RoutineState* Current();
};

namespace detail {
template <class F>
struct RoutineAwaiter {
    F arm;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<Routine::promise_type> h) {
        RoutineState* s = h.promise().state;
        s->current = h;
        arm(*s);
    }
    void await_resume() const noexcept {}
};
template <class F>
RoutineAwaiter<F> MakeAwaiter(F f) {
    return RoutineAwaiter<F>{std::move(f)};
}
} // namespace detail

// co_await NextFrame(): goes on in the next frame's routine step.
inline auto NextFrame() {
    return detail::MakeAwaiter([](RoutineState& s) { Routines::WaitNextFrame(s); });
}
// co_await EndOfFrame(): goes on after this frame has been drawn.
inline auto EndOfFrame() {
    return detail::MakeAwaiter([](RoutineState& s) { Routines::WaitEndOfFrame(s); });
}
// co_await WaitSeconds(s): scaled game time; with a time scale of 0 it does not go on.
inline auto WaitSeconds(double seconds) {
    return detail::MakeAwaiter([seconds](RoutineState& s) { Routines::WaitScaled(s, seconds); });
}
// co_await WaitRealSeconds(s): unscaled real time.
inline auto WaitRealSeconds(double seconds) {
    return detail::MakeAwaiter([seconds](RoutineState& s) { Routines::WaitReal(s, seconds); });
}
// co_await WaitFor(op): any object with keepWaiting(); polled once a frame.
inline auto WaitFor(std::shared_ptr<const Waitable> waitable) {
    return detail::MakeAwaiter([w = std::move(waitable)](RoutineState& s) { Routines::WaitFor(s, w); });
}
inline auto WaitUntil(std::function<bool()> done) {
    return detail::MakeAwaiter([d = std::move(done)](RoutineState& s) { Routines::WaitUntil(s, d); });
}
inline auto WaitWhile(std::function<bool()> busy) {
    return WaitUntil([b = std::move(busy)] { return !b(); });
}
// co_await handle: waits for a routine that was started on its own.
inline auto WaitRoutine(RoutineHandle other) {
    return detail::MakeAwaiter([o = std::move(other)](RoutineState& s) { Routines::WaitRoutine(s, o); });
}

} // namespace garrison
