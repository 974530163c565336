#pragma once
// Pause-proof animation: particle effects and sprite animations that go on in real time while the game's time
// scale is 0 (a wave spawning behind a frozen battlefield). At any other time scale they leave their systems
// and animators to the engine.

#include "engine/component.h"

#include <vector>

namespace garrison {

class ParticleSystem;
class SpriteAnimator;

class UnPauseParticle : public Behaviour {
public:
    std::vector<Handle<ParticleSystem>> _particleSystems;
    float _timeAtLastFrame = 0;
    float _deltaTime = 0;

    void Awake() override;
    void Start() override;
    void Update() override;
};

// Loops the enemy idle clip, unmirrored.
class UnPauseSpriteAnimator : public Behaviour {
public:
    Handle<SpriteAnimator> spriteAnimator;
    float _timeAtLastFrame = 0;
    float _deltaTime = 0;

    virtual void StartBattleState();

    void Awake() override;
    void Start() override;
    void Update() override;
};

// Loops the player idle clip, mirrored.
class UnPauseSpriteAnimatorWithPlayer : public UnPauseSpriteAnimator {
public:
    void StartBattleState() override;
};

} // namespace garrison
