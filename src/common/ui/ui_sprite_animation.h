#pragma once
// Sprite sequences played on an image. UiSpriteAnimation finds its frames from the name of the image's current
// sprite; UiSpriteAnimationByPath from `SpritePath`. Frames are sprites loaded by numbered icon names.

#include "engine/component.h"
#include "engine/ui/image.h"

#include <memory>
#include <string>
#include <vector>

namespace garrison {

class Sprite;

// The playback both forms share.
class SpriteSequence : public Behaviour {
public:
    float FPS = 5;
    bool Foward = true;
    bool AutoPlay = true;
    bool Loop = false;
    int Count = 10;
    bool isFromZero = true;

    int FrameCount() const { return static_cast<int>(SpriteFrames.size()); }
    bool isPlaying() const { return IsPlaying; }
    int currentFrame() const { return mCurFrame; }

    void PlayReverse();
    void Pause() { IsPlaying = false; }
    void Resume() { IsPlaying = true; }
    void Stop();

    void Update() override;

protected:
    SpriteSequence() = default;

    void ShowFrame(int index);
    void ShowFirst() { ShowFrame(0); }

    Handle<Image> ImageSource;
    int mCurFrame = 0;
    float mDelta = 0;
    std::vector<std::shared_ptr<Sprite>> SpriteFrames;
    bool IsPlaying = false;
};

class UiSpriteAnimation : public SpriteSequence {
public:
    void Play();
    void ChangeSpriteAnimation(const std::string& newSpriteName);

    void Awake() override;
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    void AutoCompleSpriteFrames(const std::string& spriteName);
};

class UiSpriteAnimationByPath : public SpriteSequence {
public:
    std::string SpritePath;

    void Play();
    void Rewind();
    void ChangeSpriteAnimation(const std::string& newSpritePath);

    void Awake() override;
    void Start() override;

private:
    void AutoCompleSpriteFrames(const std::string& spritePath);
};

} // namespace garrison
