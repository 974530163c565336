#pragma once
// DelayOptManager: a queue of deferred calls, drained each frame until a budget of 30 ms of real time is
// spent (at least one call a frame). The component is enabled only while calls are queued; it lives with the
// current scene.

#include "engine/component.h"
#include "engine/value.h"

#include <deque>
#include <functional>

namespace garrison {

class DelayOptManager : public Behaviour {
public:
    struct DelayOptVo {
        std::function<void(Value)> action1; // called with data
        Value data;
        std::function<void()> action2; // called after action1
    };

    float TIME_THERSHOLD = 30; // budget per frame, milliseconds
    double curTime = 0;        // monotonic time (ms) when this frame's draining began; 0 between frames
    bool IsPause = false;      // kept for the game code; the queue does not read it

    // The instance: adopts one in the scene, else creates the object "DelayOptMgr" (not kept across loads).
    static DelayOptManager& Inst();

    void AddDelayOptFunction(std::function<void(Value)> action, Value data);
    void AddDelayOptFunction(std::function<void()> action);
    // Empties the queue and disables the component.
    void ClearAllFunction();

    // Calls waiting to run.
    size_t PendingCount() const { return _delayQueue.size(); }

    void Awake() override;
    void Update() override;
    void OnDestroy() override;

private:
    static bool Run(const DelayOptVo& call, const Handle<DelayOptManager>& self);

    std::deque<DelayOptVo> _delayQueue;
    DelayOptVo delayOptVo;
    static inline Handle<DelayOptManager> _inst;
};

} // namespace garrison
