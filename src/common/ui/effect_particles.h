#pragma once
// Particle effect components: FixRotation gives new particles a start rotation from the object's rotation,
// optionally randomised; Vortex swirls the live particles about an axis.

#include "common/ui/effect_curve.h"
#include "engine/component.h"
#include "engine/math.h"
#include "engine/render/particle_system.h"

#include <random>
#include <vector>

namespace garrison {

class FixRotation : public Behaviour {
public:
    Vector3 rotation{0};  // degrees added to the object's world rotation
    Vector3 randomize{0}; // degrees, the largest random deviation per axis

    void Awake() override;
    void Update() override;

private:
    Handle<ParticleSystem> ps;
    std::vector<Particle> m_Particles;
    // The deviation draws come from the effect's own generator so that they never disturb the game rules' one.
    std::minstd_rand random_{0x5eed};
};

class Vortex : public Behaviour {
public:
    Vector3 direction{0, 0, 1}; // swirl axis, normalised when used
    float strength = 1;         // 0 switches the swirl off
    bool useCurve = false;
    AnimationCurve vortexOverLifetime; // factor over the particle's age, 0 at birth to 1 at death

    void Awake() override;
    void LateUpdate() override;

private:
    Handle<ParticleSystem> m_ParticleSystem;
    std::vector<Particle> m_Particles;
};

} // namespace garrison
