#pragma once
// Time: the clocks of the frame loop. Scaled game time stops at a time scale of 0; unscaled and real time do
// not. With the fast option every frame is exactly 1/45 s on simulated clocks and nothing waits, except while
// a web request, download or unpacking is pending, when frames follow real time.

#include <cstdint>

namespace garrison {

class Time {
public:
    static double time() { return time_; }
    static float deltaTime() { return deltaTime_; }
    static double unscaledTime() { return unscaledTime_; }
    static float unscaledDeltaTime() { return unscaledDeltaTime_; }
    // Seconds since start-up; simulated in fast mode.
    static double realtimeSinceStartup();
    static float timeScale() { return timeScale_; }
    static void SetTimeScale(float scale);
    static int frameCount() { return frameCount_; }
    static float fixedDeltaTime() { return fixedDeltaTime_; }
    static void SetFixedDeltaTime(float step) { fixedDeltaTime_ = step > 0 ? step : fixedDeltaTime_; }
    static double fixedTime() { return fixedTime_; }
    // The frame rate the loop aims for; 45 unless the game sets another.
    static int targetFrameRate() { return targetFrameRate_; }
    static void SetTargetFrameRate(int rate) { targetFrameRate_ = rate > 0 ? rate : 45; }

    static bool fastMode() { return fast_; }
    static void SetFastMode(bool fast) { fast_ = fast; }
    // While positive, fast mode follows real time (pending I/O).
    static void BeginRealTimeWork() { ++realWork_; }
    static void EndRealTimeWork() {
        if (realWork_ > 0) --realWork_;
    }
    static bool followsRealTime() { return !fast_ || realWork_ > 0; }

    // The loop's clock steps.
    static void AdvanceFrame(double unscaledDelta);
    static bool NextFixedStep(); // true while a physics step is due; advances fixed time
    static void Reset();

private:
    static inline double time_ = 0, unscaledTime_ = 0, fixedTime_ = 0, simulatedReal_ = 0;
    static inline float deltaTime_ = 0, unscaledDeltaTime_ = 0, timeScale_ = 1, fixedDeltaTime_ = 0.02f;
    static inline int frameCount_ = 0, targetFrameRate_ = 45, realWork_ = 0;
    static inline bool fast_ = false;
};

// Holds fast mode to real time while it lives: a routine that waits on I/O which the web layer does not track
// (a worker thread's download or unpacking) keeps one for the wait.
class RealTimeWork {
public:
    RealTimeWork() { Time::BeginRealTimeWork(); }
    ~RealTimeWork() { Time::EndRealTimeWork(); }
    RealTimeWork(const RealTimeWork&) = delete;
    RealTimeWork& operator=(const RealTimeWork&) = delete;
};

} // namespace garrison
