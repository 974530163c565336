#pragma once
// SpriteAnimator: plays named clips of sprite frames on the SpriteRenderer of its object.
//
// A clip has frames, a rate and a wrap mode. While playing, the animator advances by the frame's scaled time in
// its per-frame step, or by hand through UpdateAnimation. Every frame that is reached (also one skipped over by
// a long step) fires its event, if it has one. A clip that plays once stops on its last frame when its time has
// run out (its length is frames / fps) and then calls the completion callback; looping and ping-pong clips never
// complete. Stop keeps the frame shown; StopAndResetFrame returns to the first frame.

#include "engine/component.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace garrison {

class Sprite;
class SpriteAnimator;

enum class SpriteWrapMode { Loop, Once, PingPong };

struct SpriteAnimationFrame {
    std::shared_ptr<Sprite> sprite;
    bool triggerEvent = false;
    std::string eventInfo;
    int eventInt = 0;
    float eventFloat = 0;
};

class SpriteAnimationClip {
public:
    std::string name;
    std::vector<SpriteAnimationFrame> frames;
    float fps = 30;
    SpriteWrapMode wrapMode = SpriteWrapMode::Loop;

    int frameCount() const { return static_cast<int>(frames.size()); }
    // The frame shown `step` frame times after the clip started (0 is the first frame).
    int FrameAtStep(int step) const;
    // Frame times after which a looping clip shows the same frames again.
    int period() const;
    // Seconds to play every frame once.
    float length() const { return fps > 0 ? frameCount() / fps : 0; }
};

class SpriteAnimator : public Behaviour {
public:
    std::vector<std::shared_ptr<SpriteAnimationClip>> library;
    std::string defaultClip; // empty: the first clip of the library
    bool playAutomatically = false;

    using CompletedHandler = std::function<void(Handle<SpriteAnimator>, std::shared_ptr<SpriteAnimationClip>)>;
    using EventHandler = std::function<void(Handle<SpriteAnimator>, std::shared_ptr<SpriteAnimationClip>, int)>;
    CompletedHandler AnimationCompleted;
    EventHandler AnimationEventTriggered;

    // Plays the current clip (the default one when there is none) from its first frame.
    void Play();
    // Plays the named clip from its first frame; false (and nothing changes) when the library has no such clip.
    bool Play(std::string_view clipName);
    void Play(const std::shared_ptr<SpriteAnimationClip>& clip);
    void PlayFromFrame(std::string_view clipName, int frame);
    void Stop();
    void StopAndResetFrame();
    void Pause();
    void Resume();

    bool Playing() const { return playing_ && !paused_; }
    bool Paused() const { return paused_; }
    bool IsPlaying(std::string_view clipName) const;

    std::shared_ptr<SpriteAnimationClip> CurrentClip() const { return clip_; }
    int CurrentFrame() const { return frame_; }
    // Shows frame `index` (clamped to the clip) and continues from there.
    void SetFrame(int index);
    std::shared_ptr<SpriteAnimationClip> GetClipByName(std::string_view name) const;
    // The clip's rate; setting it changes the current clip's rate.
    float ClipFps() const;
    void SetClipFps(float fps);
    // Seconds into the current clip.
    float ClipTimeSeconds() const;

    // Advances a playing animator by `deltaTime` seconds.
    void UpdateAnimation(float deltaTime);

    void Awake() override;
    void Start() override;
    void Update() override;

private:
    void ShowFrame();
    void Reach(int from, int to);

    std::shared_ptr<SpriteAnimationClip> clip_;
    double frameTime_ = 0; // in frames since the clip started
    int frame_ = 0;
    bool playing_ = false;
    bool paused_ = false;
};

} // namespace garrison
