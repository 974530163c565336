#include "engine/routine.h"

#include "engine/component.h"
#include "engine/reflect.h"
#include "engine/time.h"
#include "engine/world.h"

#include <algorithm>
#include <limits>
#include <map>
#include <queue>

namespace garrison {

namespace {

struct Sleeper {
    double due;
    uint64_t order; // start order breaks ties, so equal wake times resume in the order they slept
    uint64_t token;
    RoutineHandle state;
    bool operator>(const Sleeper& o) const { return due != o.due ? due > o.due : order > o.order; }
};

struct Polled {
    RoutineHandle state;
    uint64_t token;
    std::function<bool()> done;
};

// A wait for the next frame, with the frame it was made in.
struct NextFrameWait {
    RoutineHandle state;
    uint64_t token;
    uint64_t frame;
};

struct Scheduler {
    std::vector<NextFrameWait> nextFrame;
    std::vector<std::pair<RoutineHandle, uint64_t>> endOfFrame, signalled;
    std::priority_queue<Sleeper, std::vector<Sleeper>, std::greater<>> scaled, real;
    std::vector<Polled> polled;
    uint64_t order = 0;
    uint64_t tokens = 0;
    std::vector<RoutineState*> running; // stack of routines being stepped
    // Every routine that is suspended, by start order: its state is owned here until it finishes or stops.
    std::map<uint64_t, RoutineHandle> all;
    uint64_t started = 0;
    uint64_t frame = 0; // frames begun
};

Scheduler& S() {
    static Scheduler* s = new Scheduler();
    return *s;
}

uint64_t Arm(RoutineState& s) {
    s.waitToken = ++S().tokens;
    return s.waitToken;
}

RoutineHandle Shared(RoutineState& s);

bool OwnerGone(const RoutineState& s) {
    return s.owner != nullptr && !HandleTable::IsAlive(s.ownerSlot, s.ownerGeneration);
}

void Finish(const RoutineHandle& s);

// Runs one step of `s`, from wherever it is suspended, and settles what happened.
void Step(const RoutineHandle& s) {
    if (s->finished || s->stopped || s->running) return;
    if (OwnerGone(*s)) {
        s->stopped = true;
        Finish(s);
        return;
    }
    s->running = true;
    S().running.push_back(s.get());
    s->current.resume();
    S().running.pop_back();
    s->running = false;
    auto& promise = s->top.promise();
    if (promise.error) {
        World::Get().ReportEscaped(s->owner, "routine", promise.error);
        promise.error = nullptr;
        s->stopped = true;
    }
    if (s->top.done() || s->stopped) Finish(s);
}

void Finish(const RoutineHandle& s) {
    if (s->finished) return;
    s->finished = true;
    s->waitToken = 0;
    if (s->top) {
        s->top.destroy();
        s->top = {};
    }
    std::vector<RoutineHandle> waiters;
    waiters.swap(s->waiters);
    S().all.erase(s->id);
    for (const RoutineHandle& w : waiters) Step(w);
}

RoutineHandle Shared(RoutineState& s) { return s.shared_from_this(); }

// Takes the entries that are due now out of `list`, so that steps can add new ones.
template <class List>
List TakeAll(List& list) {
    List taken;
    taken.swap(list);
    return taken;
}

void RunList(std::vector<std::pair<RoutineHandle, uint64_t>>& list) {
    auto due = TakeAll(list);
    for (auto& [state, token] : due)
        if (state->waitToken == token) Step(state);
}

void RunHeap(std::priority_queue<Sleeper, std::vector<Sleeper>, std::greater<>>& heap, double now) {
    std::vector<Sleeper> due;
    while (!heap.empty() && heap.top().due <= now) {
        due.push_back(heap.top());
        heap.pop();
    }
    for (Sleeper& s : due)
        if (s.state->waitToken == s.token) Step(s.state);
}

} // namespace

RoutineState::~RoutineState() {
    if (top) top.destroy();
}

Routine& Routine::operator=(Routine&& other) noexcept {
    if (this != &other) {
        if (coro_) coro_.destroy();
        coro_ = other.coro_;
        other.coro_ = {};
    }
    return *this;
}

Routine::~Routine() {
    if (coro_) coro_.destroy();
}

std::coroutine_handle<> Routine::promise_type::FinalAwaiter::await_suspend(std::coroutine_handle<promise_type> h) noexcept {
    promise_type& p = h.promise();
    if (p.continuation) {
        // A nested routine: hand its error to the routine that awaited it, which goes on at once.
        if (p.state) p.state->current = p.continuation;
        return p.continuation;
    }
    return std::noop_coroutine();
}

std::coroutine_handle<> Routine::await_suspend(std::coroutine_handle<promise_type> awaiting) {
    auto& child = coro_.promise();
    child.state = awaiting.promise().state;
    child.continuation = awaiting;
    child.state->current = coro_;
    return coro_;
}

void Routine::await_resume() {
    if (coro_ && coro_.promise().error) {
        std::exception_ptr e = coro_.promise().error;
        coro_.promise().error = nullptr;
        std::rethrow_exception(e);
    }
}

RoutineHandle Routines::Start(Routine routine, Behaviour* owner) {
    Routine::Coro coro = routine.Release();
    if (!coro) return nullptr;
    auto state = std::make_shared<RoutineState>();
    state->top = coro;
    state->current = coro;
    state->owner = owner;
    if (owner != nullptr) {
        Handle<Behaviour> h(owner);
        state->ownerSlot = h.Slot();
        state->ownerGeneration = h.GenerationNumber();
    }
    coro.promise().state = state.get();
    state->id = ++S().started;
    S().all.emplace(state->id, state);
    Step(state);
    return state;
}

void Routines::Stop(const RoutineHandle& routine) {
    if (!routine || routine->finished) return;
    routine->stopped = true;
    // A routine that stops itself ends when it next suspends; its frame is still on the stack now.
    if (!routine->running) Finish(routine);
}

void Routines::StopAll() {
    std::vector<RoutineHandle> all;
    for (const auto& [id, r] : S().all) all.push_back(r);
    for (const RoutineHandle& r : all) Stop(r);
}

void Routines::BeginFrame() { ++S().frame; }

void Routines::RunDue() {
    Scheduler& s = S();
    // A wait made earlier in this frame (in a per-frame step, say) is for the next one.
    std::vector<NextFrameWait> waits = TakeAll(s.nextFrame), later;
    for (NextFrameWait& w : waits) {
        if (w.state->waitToken != w.token) continue;
        if (w.frame < s.frame) Step(w.state);
        else later.push_back(std::move(w));
    }
    s.nextFrame.insert(s.nextFrame.begin(), std::make_move_iterator(later.begin()),
                       std::make_move_iterator(later.end()));
    RunHeap(s.scaled, Time::time());
    RunHeap(s.real, Time::realtimeSinceStartup());
    std::vector<Polled> polled = TakeAll(s.polled);
    for (Polled& p : polled) {
        if (p.state->waitToken != p.token) continue;
        bool done = true;
        try {
            done = p.done();
        } catch (...) {
            World::Get().ReportEscaped(p.state->owner, "routine wait", std::current_exception());
        }
        if (done) Step(p.state);
        else s.polled.push_back(std::move(p));
    }
    RunSignalled();
}

void Routines::RunEndOfFrame() { RunList(S().endOfFrame); }
void Routines::RunSignalled() { RunList(S().signalled); }
bool Routines::HasSignalled() { return !S().signalled.empty(); }

double Routines::NextRealWake() {
    Scheduler& s = S();
    return s.real.empty() ? std::numeric_limits<double>::infinity() : s.real.top().due;
}

size_t Routines::SuspendedCount() { return S().all.size(); }

void Routines::WaitNextFrame(RoutineState& s) { S().nextFrame.push_back({Shared(s), Arm(s), S().frame}); }
void Routines::WaitEndOfFrame(RoutineState& s) { S().endOfFrame.emplace_back(Shared(s), Arm(s)); }

void Routines::WaitScaled(RoutineState& s, double seconds) {
    if (seconds <= 0) return WaitNextFrame(s);
    S().scaled.push({Time::time() + seconds, ++S().order, Arm(s), Shared(s)});
}

void Routines::WaitReal(RoutineState& s, double seconds) {
    if (seconds <= 0) return WaitNextFrame(s);
    S().real.push({Time::realtimeSinceStartup() + seconds, ++S().order, Arm(s), Shared(s)});
}

void Routines::WaitFor(RoutineState& s, std::shared_ptr<const Waitable> waitable) {
    WaitUntil(s, [w = std::move(waitable)] { return !w || !w->keepWaiting(); });
}

void Routines::WaitUntil(RoutineState& s, std::function<bool()> done) {
    S().polled.push_back({Shared(s), Arm(s), std::move(done)});
}

void Routines::WaitRoutine(RoutineState& s, const RoutineHandle& other) {
    if (!other || other->finished) return WaitNextFrame(s);
    Arm(s);
    other->waiters.push_back(Shared(s));
}

void Routines::WaitSignal(RoutineState& s, std::shared_ptr<std::function<void()>>& wake) {
    uint64_t token = Arm(s);
    std::weak_ptr<RoutineState> weak = Shared(s);
    wake = std::make_shared<std::function<void()>>([weak, token] {
        if (auto state = weak.lock(); state && state->waitToken == token) S().signalled.emplace_back(state, token);
    });
}

RoutineState* Routines::Current() { return S().running.empty() ? nullptr : S().running.back(); }

// A started routine crosses calls by name as its handle (stopping it, waiting for it); one built but not yet
// started as the record that a start call takes over. Neither is made from outside: a handle comes from a
// start, and an empty one would be waited for forever.
GARRISON_REFLECT_NAMED(RoutineState, "RoutineHandle") {
    ClassType<RoutineState>().createRecord = nullptr;
}
GARRISON_REFLECT(Routine) {
    ClassType<Routine>().createRecord = nullptr;
}

} // namespace garrison
