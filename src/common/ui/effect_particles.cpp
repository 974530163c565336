/*
 * Adjusts the particle system that Awake finds on the same object; without one both components
 * stay idle. FixRotation writes the system's start rotation while it emits. Vortex copies the live
 * particles into a buffer, replaces their velocities and writes them back. Each component keeps
 * its buffer between frames to avoid repeated allocation.
 */
#include "common/ui/effect_particles.h"

#include "engine/reflect.h"
#include "engine/transform.h"

#include <algorithm>

namespace garrison {

namespace {

// Reads the live particles of `system` into `buffer`, growing it when too small; returns how many.
int ReadParticles(const ParticleSystem& system, std::vector<Particle>& buffer) {
    size_t live = static_cast<size_t>(system.particleCount());
    // The buffer is not shrunk, so entries past the returned count are leftovers and must not be
    // used.
    if (buffer.size() < live) buffer.resize(std::max(live, static_cast<size_t>(system.maxParticles)));
    return system.GetParticles(buffer);
}

} // namespace

// ---- FixRotation

void FixRotation::Awake() {
    ps = GetComponent<ParticleSystem>();
}

void FixRotation::Update() {
    if (!ps || !ps->isEmitting()) return;
    Vector3 base = math::EulerAngles(transform().rotation()) + rotation;
    ps->startRotation3D = true;
    ps->simulationSpace = ParticleSystemSimulationSpace::World;
    if (randomize == Vector3(0)) {
        // The component's fields are in degrees, the start rotation in radians.
        ps->startRotation = base * math::kDeg2Rad;
        return;
    }
    // While no particle is alive nothing is drawn and the start rotation keeps its last value.
    if (ReadParticles(*ps, m_Particles) == 0) return;
    std::uniform_int_distribution<int> draw(-360, 359);
    Vector3 start;
    // Each axis has its own draw: with `randomize` 90, a draw of 180 adds 180 * 90 / 360 = 45
    // degrees.
    for (int axis = 0; axis < 3; ++axis)
        start[axis] = (base[axis] + static_cast<float>(draw(random_)) * randomize[axis] / 360.0f) * math::kDeg2Rad;
    ps->startRotation = start;
}

// ---- Vortex

void Vortex::Awake() {
    m_ParticleSystem = GetComponent<ParticleSystem>();
}

void Vortex::LateUpdate() {
    if (!m_ParticleSystem || !m_ParticleSystem->isPlaying() || strength == 0) return;
    int count = ReadParticles(*m_ParticleSystem, m_Particles);
    Vector3 axis = math::Normalized(direction);
    for (int i = 0; i < count; ++i) {
        Particle& particle = m_Particles[static_cast<size_t>(i)];
        Vector3 p = particle.position;
        // A particle at the origin has no radius, and the division below would be by zero.
        if (p == Vector3(0)) continue;
        float r = glm::length(p);
        Vector3 u = p / r;
        Vector3 along = axis * glm::dot(particle.velocity, axis);
        // Normalising removes the effect of the angle to the axis, so speed depends on distance: 2
        // units away with strength 3 gives 6.
        Vector3 tangent = math::Normalized(glm::cross(u, axis)) * r * strength;
        if (useCurve) {
            float age = particle.startLifetime > 0 ? 1 - particle.remainingLifetime / particle.startLifetime : 1;
            tangent *= vortexOverLifetime.Evaluate(age);
        }
        // Only the motion along the axis carries over; radial and earlier swirling motion is
        // replaced each frame, so the swirl does not build up.
        particle.velocity = tangent + along;
    }
    m_ParticleSystem->SetParticles(m_Particles, count);
}

GARRISON_REFLECT(FixRotation) {
    r.Base<Behaviour>();
    r.Field("rotation", &FixRotation::rotation);
    r.Field("randomize", &FixRotation::randomize);
}

GARRISON_REFLECT(Vortex) {
    r.Base<Behaviour>();
    r.Field("direction", &Vortex::direction);
    r.Field("strength", &Vortex::strength);
    r.Field("useCurve", &Vortex::useCurve);
    r.Field("vortexOverLifetime", &Vortex::vortexOverLifetime);
}

} // namespace garrison
