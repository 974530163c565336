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
    _inst = HandleOf(this);
    _delayQueue.clear();
}

void DelayOptManager::OnDestroy() {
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
    curTime = NowMilliseconds();
    Handle<DelayOptManager> self = HandleOf(this);
    while (!_delayQueue.empty()) {
        delayOptVo = std::move(_delayQueue.front());
        _delayQueue.pop_front();
        bool failed = false;
        World::Get().Guard(this, "DelayOptManager call", [&] {
            try {
                if (delayOptVo.action1) delayOptVo.action1(delayOptVo.data);
                if (delayOptVo.action2) delayOptVo.action2();
            } catch (...) {
                failed = true;
                throw;
            }
        });
        // A call may destroy the manager; a failed call ends this frame's draining, the rest run later.
        if (!self || failed) break;
        if (NowMilliseconds() - curTime >= TIME_THERSHOLD) break;
    }
    if (self) {
        delayOptVo = {};
        curTime = 0;
    }
}

GARRISON_REFLECT(DelayOptManager) {
    r.Base<Behaviour>();
    r.StaticProperty("Inst", []() { return HandleOf(&DelayOptManager::Inst()); });
    r.Field("TIME_THERSHOLD", &DelayOptManager::TIME_THERSHOLD);
    r.Property("curTime", &DelayOptManager::curTime);
    r.Property("IsPause", &DelayOptManager::IsPause);
    r.Method("AddDelayOptFunction",
             [](DelayOptManager& m, std::function<void(Value)> action, Value data) {
                 m.AddDelayOptFunction(std::move(action), std::move(data));
             });
    r.Method("AddDelayOptFunction",
             [](DelayOptManager& m, std::function<void()> action) { m.AddDelayOptFunction(std::move(action)); });
    r.Method("ClearAllFunction", &DelayOptManager::ClearAllFunction);
}

} // namespace garrison
