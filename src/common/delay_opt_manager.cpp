/*
 * Runs queued calls one after another inside Update, in the order they were added. Adding a call
 * enables the component, and an Update that finds the queue empty disables it again. Each call is
 * taken off the queue before it runs, which lets it add calls, clear the queue or destroy the
 * manager.
 */
#include "common/delay_opt_manager.h"

#include "engine/reflect.h"
#include "engine/scene_object.h"
#include "engine/world.h"

#include <chrono>

namespace garrison {
namespace {

// Milliseconds on the monotonic clock: changes of the time of day do not stretch or cut the budget.
double NowMilliseconds() {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

} // namespace

DelayOptManager& DelayOptManager::Inst() {
    if (!_inst) {
        if (Handle<DelayOptManager> inScene = SceneObject::FindObjectOfType<DelayOptManager>()) {
            _inst = inScene;
        } else {
            Handle<SceneObject> object = SceneObject::Create("DelayOptMgr");
            _inst = object->AddComponent<DelayOptManager>();
        }
    }
    return *_inst;
}

void DelayOptManager::Awake() {
    // The latest instance to wake becomes the shared one and starts with an empty queue.
    _inst = HandleOf(this);
    _delayQueue.clear();
}

void DelayOptManager::OnDestroy() {
    // Clears the shared handle only if it still points here; another instance may have taken it
    // over in Awake.
    if (_inst.IsReadable() && _inst.Get() == this) _inst = nullptr;
}

void DelayOptManager::AddDelayOptFunction(std::function<void(Value)> action, Value data) {
    _delayQueue.push_back({std::move(action), std::move(data), {}});
    SetEnabled(true);
}

void DelayOptManager::AddDelayOptFunction(std::function<void()> action) {
    _delayQueue.push_back({{}, Value(), std::move(action)});
    SetEnabled(true);
}

void DelayOptManager::ClearAllFunction() {
    _delayQueue.clear();
    SetEnabled(false);
}

void DelayOptManager::Update() {
    if (_delayQueue.empty()) {
        SetEnabled(false);
        return;
    }
    // A local copy, because curTime is a public field that a call may change.
    const double start = curTime = NowMilliseconds();
    Handle<DelayOptManager> self = HandleOf(this);
    while (!_delayQueue.empty()) {
        // The call runs from a copy of its own: it may destroy the manager, and delayOptVo with it.
        DelayOptVo call = std::move(_delayQueue.front());
        // Removed before the run, so a call that throws is not repeated on the next frame.
        _delayQueue.pop_front();
        delayOptVo = call;
        const bool ran = Run(call, self);
        if (!self) return; // destroyed by the call, queue and all
        // A failed call ends this frame's draining; the rest run on the next frames.
        if (!ran || NowMilliseconds() - start >= TIME_THERSHOLD) break;
    }
    // Releases the last call's functions and data instead of holding them until the next one.
    delayOptVo = {};
    curTime = 0;
}

bool DelayOptManager::Run(const DelayOptVo& call, const Handle<DelayOptManager>& self) {
    try {
        // An exception here skips action2 as well.
        if (call.action1) call.action1(call.data);
        if (call.action2) call.action2();
        return true;
    } catch (...) {
        // Reported through the handle, since the call may have destroyed the manager before it
        // threw.
        World::Get().ReportEscaped(self.Raw(), "DelayOptManager call", std::current_exception());
        return false;
    }
}

GARRISON_REFLECT_NAMED(DelayOptManager::DelayOptVo, "DelayOptManager.DelayOptVo") {
    r.Field("action1", &DelayOptManager::DelayOptVo::action1);
    r.Field("data", &DelayOptManager::DelayOptVo::data);
    r.Field("action2", &DelayOptManager::DelayOptVo::action2);
}

GARRISON_REFLECT(DelayOptManager) {
    r.Base<Behaviour>();
    r.StaticProperty("Inst", []() { return HandleOf(&DelayOptManager::Inst()); });
    r.Field("TIME_THERSHOLD", &DelayOptManager::TIME_THERSHOLD);
    r.Field("curTime", &DelayOptManager::curTime);
    r.Field("IsPause", &DelayOptManager::IsPause);
    // Lambdas pick the overload, as the bare address of an overloaded method would be ambiguous.
    r.Method("AddDelayOptFunction", [](DelayOptManager& m, std::function<void(Value)> action, Value data) {
        m.AddDelayOptFunction(std::move(action), std::move(data));
    });
    r.Method("AddDelayOptFunction",
             [](DelayOptManager& m, std::function<void()> action) { m.AddDelayOptFunction(std::move(action)); });
    r.Method("ClearAllFunction", &DelayOptManager::ClearAllFunction);
    r.Method("PendingCount", [](DelayOptManager& m) { return static_cast<int64_t>(m.PendingCount()); });
}

} // namespace garrison
