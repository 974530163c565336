/*
 * Advances the frame loop's clocks. AdvanceFrame adds one clamped delta to the unscaled and
 * simulated clocks, and the same delta times the time scale to game time. NextFixedStep then lets
 * fixed time catch up with game time, one step a call, so it belongs in a loop after AdvanceFrame.
 * All state is static and shared by every caller, and the last block exposes it by name, with the
 * double clocks narrowed to float.
 */
#include "engine/time.h"

#include "engine/reflect.h"

#include <chrono>
#include <cmath>

namespace garrison {

namespace {
const auto processStart = std::chrono::steady_clock::now();

double RealSeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - processStart).count();
}
} // namespace

double Time::realtimeSinceStartup() { return fast_ ? simulatedReal_ : RealSeconds(); }

// NaN, infinite and negative scales count as 0, so game time can stop but never run backwards.
void Time::SetTimeScale(float scale) { timeScale_ = std::isfinite(scale) && scale > 0 ? scale : 0; }

void Time::AdvanceFrame(double unscaledDelta) {
    // A long stall (a debugger, a blocking load) must not turn into a burst of physics steps.
    constexpr double kMaxDelta = 1.0 / 3.0;
    if (unscaledDelta > kMaxDelta) unscaledDelta = kMaxDelta;
    if (unscaledDelta < 0) unscaledDelta = 0;
    unscaledDeltaTime_ = static_cast<float>(unscaledDelta);
    unscaledTime_ += unscaledDelta;
    simulatedReal_ += unscaledDelta;
    deltaTime_ = unscaledDeltaTime_ * timeScale_;
    time_ += static_cast<double>(deltaTime_);
    ++frameCount_;
}

bool Time::NextFixedStep() {
    // The tolerance keeps rounding in the two sums from putting off a step that is due. With a
    // step of 0.02 and game time at 0.0222, the first call moves fixed time to 0.02 and the second
    // returns false, as 0.04 is still ahead.
    if (fixedTime_ + fixedDeltaTime_ > time_ + 1e-9) return false;
    fixedTime_ += fixedDeltaTime_;
    return true;
}

// The fixed step length, target frame rate, fast mode and count of real-time work keep their
// values.
void Time::Reset() {
    time_ = unscaledTime_ = fixedTime_ = simulatedReal_ = 0;
    deltaTime_ = unscaledDeltaTime_ = 0;
    timeScale_ = 1;
    frameCount_ = 0;
}

GARRISON_REFLECT(Time) {
    r.StaticProperty("time", [] { return static_cast<float>(Time::time()); });
    r.StaticProperty("deltaTime", &Time::deltaTime);
    r.StaticProperty("unscaledTime", [] { return static_cast<float>(Time::unscaledTime()); });
    r.StaticProperty("unscaledDeltaTime", &Time::unscaledDeltaTime);
    r.StaticProperty("realtimeSinceStartup", [] { return static_cast<float>(Time::realtimeSinceStartup()); });
    r.StaticProperty("timeScale", &Time::timeScale, &Time::SetTimeScale);
    r.StaticProperty("frameCount", &Time::frameCount);
    r.StaticProperty("fixedDeltaTime", &Time::fixedDeltaTime, &Time::SetFixedDeltaTime);
    r.StaticProperty("fixedTime", [] { return static_cast<float>(Time::fixedTime()); });
}

} // namespace garrison
