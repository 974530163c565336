#pragma once
// ParticleSystem: emits, moves and ages particles; its ParticleSystemRenderer draws them as camera-facing quads.
//
// Playing, a system emits `emissionRate` particles a second for `duration` seconds (again and again with
// `loop`), each living `startLifetime` seconds and moving at `startSpeed` units a second within `spreadAngle`
// degrees of `emitDirection` (local axes). It advances in its per-frame step by scaled time, or by hand with
// Simulate. Stop ends the emission and lets live particles run out; Clear removes them; Pause freezes both.
// The random choices come from the system's own generator, never from the game rules' one.

#include "engine/component.h"
#include "engine/render/renderer.h"

#include <cstdint>
#include <random>
#include <vector>

namespace garrison {

enum class ParticleSystemSimulationSpace { Local, World };

// A colour that changes over a particle's life: keys of (time 0..1, colour), interpolated linearly.
struct ParticleGradient {
    std::vector<std::pair<float, Color>> keys;
    Color Evaluate(float t) const;
};

struct Particle {
    Vector3 position{0};
    Vector3 velocity{0};
    float remainingLifetime = 0;
    float startLifetime = 0;
    float startSize = 1;
    Color startColor = Color::White();
    Vector3 rotation3D{0}; // degrees
    uint32_t randomSeed = 0;
};
template <>
inline constexpr bool kValueType<Particle> = true;
template <>
inline constexpr bool kValueType<ParticleGradient> = true;

class ParticleSystem : public Behaviour {
public:
    float duration = 5;
    bool loop = true;
    bool playOnAwake = true;
    float startDelay = 0;
    float startLifetime = 5;
    float startSpeed = 5;
    float startSize = 1;
    Color startColor = Color::White();
    float emissionRate = 10;
    int maxParticles = 1000;
    float gravityModifier = 0; // units per second² down the world's y axis
    Vector3 emitDirection{0, 1, 0};
    float spreadAngle = 25;
    bool startRotation3D = false;
    Vector3 startRotation{0}; // radians per axis; only z is used unless startRotation3D
    ParticleSystemSimulationSpace simulationSpace = ParticleSystemSimulationSpace::Local;
    bool useColorOverLifetime = false;
    ParticleGradient colorOverLifetime;
    uint32_t randomSeed = 0; // 0: a seed drawn from the system's creation order

    void Play();
    // Ends emission; live particles run out.
    void Stop();
    void Pause();
    void Clear();
    // Emits `count` particles now, playing or not.
    void Emit(int count);
    // Advances the system by `t` seconds and leaves it paused; Play resumes it. With `restart` it first clears
    // and starts over. The particle systems below it too with `withChildren`.
    void Simulate(float t, bool withChildren = true, bool restart = true);

    bool isPlaying() const { return playing_ && !paused_; }
    bool isPaused() const { return paused_; }
    bool isStopped() const { return !playing_ && particles_.empty(); }
    bool isEmitting() const { return playing_ && !paused_ && emitting_; }
    bool IsAlive() const { return playing_ || !particles_.empty(); }
    int particleCount() const { return static_cast<int>(particles_.size()); }
    // Seconds into the current cycle.
    float time() const { return time_; }

    // Copies up to out.size() live particles into `out`; returns how many.
    int GetParticles(std::vector<Particle>& out) const;
    // Replaces the live particles by the first `count` of `in` (all when count < 0); those with no remaining
    // life are dropped.
    void SetParticles(const std::vector<Particle>& in, int count = -1);
    const std::vector<Particle>& particles() const { return particles_; }

    // The particle's colour and size now.
    Color CurrentColor(const Particle& p) const;
    float CurrentSize(const Particle& p) const { return p.startSize; }

    void Awake() override;
    void Start() override;
    void Update() override;

private:
    void Step(float dt);
    void EmitOne();
    float Random01();

    std::vector<Particle> particles_;
    std::minstd_rand random_;
    float time_ = 0, delayLeft_ = 0;
    double emitCarry_ = 0;
    bool playing_ = false, paused_ = false, emitting_ = false, seeded_ = false;
};

// Draws the particles of the ParticleSystem on its object; a ParticleSystem adds one when it is created.
class ParticleSystemRenderer : public Renderer {
public:
    Bounds bounds() const override;
    void Render(const RenderView& view) override;
};

} // namespace garrison
