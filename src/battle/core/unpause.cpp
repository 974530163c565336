/*
 * Drives particle systems and sprite animators by hand from the real clock while the time scale is
 * 0. Start takes the first clock reading and Update measures the step since the last one, handing
 * it on only when paused. The sprite components differ just in StartBattleState, which Awake calls
 * to choose the clip and its mirroring.
 */
#include "battle/core/unpause.h"

#include "engine/reflect.h"
#include "engine/render/particle_system.h"
#include "engine/render/sprite_animator.h"
#include "engine/render/sprite_renderer.h"
#include "engine/scene_object.h"
#include "engine/time.h"

namespace garrison {

namespace {

constexpr char kEnemyIdleClip[] = "idle45-down";
constexpr char kPlayerIdleClip[] = "idle45-up";

float RealNow() { return static_cast<float>(Time::realtimeSinceStartup()); }

// The real seconds since the previous measurement, which becomes now.
float MeasureRealFrame(float& timeAtLastFrame) {
    float now = RealNow();
    float delta = now - timeAtLastFrame;
    timeAtLastFrame = now;
    return delta;
}

bool Paused() { return Time::timeScale() == 0; }

void LoopAndPlay(SpriteAnimator& animator, const char* clipName, bool mirrored) {
    // A missing clip or renderer skips only its own step; the clip is still asked to play by name.
    if (auto clip = animator.GetClipByName(clipName)) clip->wrapMode = SpriteWrapMode::Loop;
    if (Handle<SpriteRenderer> sprite = animator.GetComponent<SpriteRenderer>()) sprite->flipX = mirrored;
    animator.Play(clipName);
}

} // namespace

void UnPauseParticle::Awake() {
    _particleSystems = sceneObject().GetComponentsInChildren<ParticleSystem>(true);
}

void UnPauseParticle::Start() {
    // The field starts at 0, so without this reading the first step would span the whole time
    // since startup.
    _timeAtLastFrame = RealNow();
}

void UnPauseParticle::Update() {
    // Measured before the pause check so that running frames move the stored time on too;
    // otherwise the first paused frame would simulate all the time since the last pause at once.
    _deltaTime = MeasureRealFrame(_timeAtLastFrame);
    if (!Paused()) return;
    for (const Handle<ParticleSystem>& system : _particleSystems) {
        if (!system) continue;
        system->Simulate(_deltaTime, false, false);
        system->Play();
    }
}

void UnPauseSpriteAnimator::Awake() {
    spriteAnimator = GetComponent<SpriteAnimator>();
    // The call is virtual and needs the handle fetched above: without an animator it does nothing.
    StartBattleState();
}

void UnPauseSpriteAnimator::StartBattleState() {
    if (spriteAnimator) LoopAndPlay(*spriteAnimator, kEnemyIdleClip, false);
}

void UnPauseSpriteAnimatorWithPlayer::StartBattleState() {
    if (spriteAnimator) LoopAndPlay(*spriteAnimator, kPlayerIdleClip, true);
}

void UnPauseSpriteAnimator::Start() {
    _timeAtLastFrame = RealNow();
}

void UnPauseSpriteAnimator::Update() {
    _deltaTime = MeasureRealFrame(_timeAtLastFrame);
    if (Paused() && spriteAnimator) spriteAnimator->UpdateAnimation(_deltaTime);
}

GARRISON_REFLECT(UnPauseParticle) {
    r.Base<Behaviour>();
}

GARRISON_REFLECT(UnPauseSpriteAnimator) {
    r.Base<Behaviour>();
    r.Method("StartBattleState", &UnPauseSpriteAnimator::StartBattleState);
}

GARRISON_REFLECT(UnPauseSpriteAnimatorWithPlayer) {
    r.Base<UnPauseSpriteAnimator>();
}

} // namespace garrison
