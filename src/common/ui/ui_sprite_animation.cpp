/*
 * Plays a list of sprites on an image by moving an index at a fixed rate. Awake finds the image
 * and fills the list, Start begins playback when AutoPlay is set, and Update moves the index and
 * draws through ShowFrame. The two subclasses differ in how they name their frames and in Play:
 * one restarts from the first frame, the other continues from the current index.
 */
#include "common/ui/ui_sprite_animation.h"

#include "common/ui/sprite_frames.h"
#include "engine/log.h"
#include "engine/reflect.h"
#include "engine/render/sprite.h"
#include "engine/scene_object.h"
#include "engine/time.h"

namespace garrison {

void SpriteSequence::ShowFrame(int index) {
    // An index out of range changes nothing, which makes ShowFirst harmless on an empty list.
    // Without an image the index still moves.
    if (index < 0 || index >= FrameCount()) return;
    mCurFrame = index;
    if (!ImageSource) return;
    ImageSource->sprite = SpriteFrames[index];
    ImageSource->SetNativeSize();
}

// The index stays where it is. After a forward run of 4 frames without looping it rests at 4, so
// the first step back shows frame 3.
void SpriteSequence::PlayReverse() {
    Foward = false;
    IsPlaying = true;
}

void SpriteSequence::Stop() {
    // Set directly because ShowFirst leaves the index alone when there are no frames.
    mCurFrame = 0;
    ShowFirst();
    IsPlaying = false;
}

void SpriteSequence::Update() {
    if (!IsPlaying || FrameCount() == 0) return;
    mDelta += Time::deltaTime();
    // A rate of 0 or less never steps.
    if (FPS <= 0 || mDelta <= 1 / FPS) return;
    // Time beyond the interval is dropped, not carried over: at FPS 5 and 0.15 s per frame a step
    // comes every 0.3 s, and one long frame still advances a single step.
    mDelta = 0;
    mCurFrame += Foward ? 1 : -1;
    // Past either end a sequence that does not loop stops with its index there, so that turning round
    // shows the end frame again.
    bool pastEnd = mCurFrame >= FrameCount(), pastStart = mCurFrame < 0;
    if ((pastEnd || pastStart) && !Loop) {
        IsPlaying = false;
        return;
    }
    if (pastEnd) mCurFrame = 0;
    if (pastStart) mCurFrame = FrameCount() - 1;
    ShowFrame(mCurFrame);
}

void UiSpriteAnimation::AutoCompleSpriteFrames(const std::string& spriteName) {
    SpriteFrames = sprite_frames::ByName(spriteName, isFromZero, Count);
}

void UiSpriteAnimation::Awake() {
    ImageSource = GetComponent<Image>();
    // Without a sprite on the image the list stays empty, and Update does nothing until
    // ChangeSpriteAnimation fills it.
    if (ImageSource && ImageSource->sprite) AutoCompleSpriteFrames(ImageSource->sprite->name);
}

void UiSpriteAnimation::Start() {
    if (AutoPlay) Play();
}

void UiSpriteAnimation::Play() {
    sceneObject().SetActive(true);
    mCurFrame = 0;
    ShowFirst();
    Foward = true;
    IsPlaying = true;
}

// The index and the sprite on show are kept, so the next step continues from the old position in
// the new list. If that lies past a shorter list's end, the step wraps when looping and stops
// otherwise.
void UiSpriteAnimation::ChangeSpriteAnimation(const std::string& newSpriteName) {
    IsPlaying = true;
    AutoCompleSpriteFrames(newSpriteName);
}

// Enabling and disabling only rewind the index: the frame shown stays until the next step.
void UiSpriteAnimation::OnEnable() {
    mCurFrame = 0;
}

void UiSpriteAnimation::OnDisable() {
    mCurFrame = 0;
    // A sequence that was paused or had ended therefore plays again from index 0 once enabled.
    IsPlaying = true;
}

namespace {
// Removes the ending wherever it occurs, not just at the end: "fx/run_1.prefab" gives "fx/run_1".
std::string WithoutPrefabEnding(std::string path) {
    const std::string ending = ".prefab";
    for (size_t at = path.find(ending); at != std::string::npos; at = path.find(ending, at))
        path.erase(at, ending.size());
    return path;
}
} // namespace

void UiSpriteAnimationByPath::AutoCompleSpriteFrames(const std::string& spritePath) {
    // On failure the previous frames stay in the list.
    if (!sprite_frames::ByPath(spritePath, isFromZero, Count, SpriteFrames)) Log::Error("没有可播放的序列帧");
}

void UiSpriteAnimationByPath::Awake() {
    ImageSource = GetComponent<Image>();
    if (!SpritePath.empty()) AutoCompleSpriteFrames(WithoutPrefabEnding(SpritePath));
}

void UiSpriteAnimationByPath::Start() {
    if (AutoPlay) {
        Foward = true;
        IsPlaying = true;
    }
}

// After a forward run that ended without looping the index is already past the last frame, so the
// next step just stops again; Rewind is the call that replays from the start.
void UiSpriteAnimationByPath::Play() {
    Foward = true;
    IsPlaying = true;
}

void UiSpriteAnimationByPath::Rewind() {
    mCurFrame = 0;
    ShowFirst();
    Foward = true;
    IsPlaying = true;
}

void UiSpriteAnimationByPath::ChangeSpriteAnimation(const std::string& newSpritePath) {
    IsPlaying = true;
    AutoCompleSpriteFrames(newSpritePath);
}

GARRISON_REFLECT(SpriteSequence) {
    r.Base<Behaviour>();
    r.Field("FPS", &SpriteSequence::FPS);
    r.Field("Foward", &SpriteSequence::Foward);
    r.Field("AutoPlay", &SpriteSequence::AutoPlay);
    r.Field("Loop", &SpriteSequence::Loop);
    r.Field("Count", &SpriteSequence::Count);
    r.Field("isFromZero", &SpriteSequence::isFromZero);
    r.Property("FrameCount", &SpriteSequence::FrameCount);
    r.Property("isPlaying", &SpriteSequence::isPlaying);
    r.Property("currentFrame", &SpriteSequence::currentFrame);
    r.Method("PlayReverse", &SpriteSequence::PlayReverse);
    r.Method("Pause", &SpriteSequence::Pause);
    r.Method("Resume", &SpriteSequence::Resume);
    r.Method("Stop", &SpriteSequence::Stop);
}

GARRISON_REFLECT(UiSpriteAnimation) {
    r.Base<SpriteSequence>();
    r.Method("Play", &UiSpriteAnimation::Play);
    r.Method("ChangeSpriteAnimation", &UiSpriteAnimation::ChangeSpriteAnimation);
}

GARRISON_REFLECT(UiSpriteAnimationByPath) {
    r.Base<SpriteSequence>();
    r.Field("SpritePath", &UiSpriteAnimationByPath::SpritePath);
    r.Method("Play", &UiSpriteAnimationByPath::Play);
    r.Method("Rewind", &UiSpriteAnimationByPath::Rewind);
    r.Method("ChangeSpriteAnimation", &UiSpriteAnimationByPath::ChangeSpriteAnimation);
}

} // namespace garrison
