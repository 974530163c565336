/*
 * Emits, moves and ages particles, then queues one camera-facing quad for each when a camera
 * draws. Per-frame updates and hand-driven simulation both end in Step, which ages the live
 * particles first and emits new ones after, through Emit and EmitOne. Three flags steer it:
 * playing_ lasts until emission has ended and the last particle is gone, emitting_ covers births
 * only, and paused_ holds back the per-frame step but not Simulate. The renderer keeps no particle
 * state; it reads the system's vector afresh in its bounds and drawing code.
 */
#include "engine/render/particle_system.h"

#include "engine/reflect.h"
#include "engine/render/camera.h"
#include "engine/render/material.h"
#include "engine/render/quad.h"
#include "engine/render/texture.h"
#include "engine/scene_object.h"
#include "engine/time.h"

#include <algorithm>
#include <cmath>

namespace garrison {

namespace {

// Handed out at a system's first random draw, not at construction, so systems without their own
// seed differ by the order in which they first emit.
uint32_t nextSeed = 1;

// A soft round dot, used when the material names no texture.
const Texture2D& DefaultParticleTexture() {
    // Built on first use and kept for the rest of the run, so all materials without a texture
    // share one dot.
    static std::shared_ptr<Texture2D> texture = [] {
        constexpr int kSize = 32;
        auto t = std::make_shared<Texture2D>(kSize, kSize);
        t->wrapMode = TextureWrapMode::Clamp;
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x) {
                // Pixel centres mapped to -1..1 around the middle of the image: x = 0 gives 0.5 /
                // 32 * 2 - 1 = -0.96875 and x = 31 gives 0.96875.
                float dx = (x + 0.5f) / kSize * 2 - 1, dy = (y + 0.5f) / kSize * 2 - 1;
                // Opacity falls linearly from the middle and reaches 0 at distance 1; the corners
                // lie farther out, where the clamp keeps them at 0 instead of negative.
                float a = math::Clamp01(1 - std::sqrt(dx * dx + dy * dy));
                t->SetPixel(x, y, {1, 1, 1, a});
            }
        t->Apply();
        return t;
    }();
    return *texture;
}

} // namespace

// Needs the keys in ascending time order, because the first key at or after t ends the search.
// Before the first key and after the last one the end colours hold. No keys give white, which
// leaves a particle's start colour unchanged when multiplied.
Color ParticleGradient::Evaluate(float t) const {
    if (keys.empty()) return Color::White();
    if (t <= keys.front().first) return keys.front().second;
    for (size_t i = 1; i < keys.size(); ++i)
        if (t <= keys[i].first) {
            float span = keys[i].first - keys[i - 1].first;
            // With keys at 0.2 and 0.6, t = 0.3 gives 0.1 / 0.4, a quarter of the way from the
            // first colour to the second.
            return math::Lerp(keys[i - 1].second, keys[i].second, span > 0 ? (t - keys[i - 1].first) / span : 1);
        }
    return keys.back().second;
}

// A renderer already on the object is kept, so its material and sorting settings survive.
void ParticleSystem::Awake() {
    if (!GetComponent<ParticleSystemRenderer>()) sceneObject().AddComponent<ParticleSystemRenderer>();
}

void ParticleSystem::Start() {
    // A system advanced by Simulate before its start is playing but paused; calling Play on it
    // here would resume it.
    if (playOnAwake && !playing_) Play();
}

void ParticleSystem::Update() {
    if (isPlaying()) Step(Time::deltaTime());
}

// Both ends, 0 and 1, can come out. Seeding waits for the first draw so that a randomSeed set
// after construction still counts; a later change has no effect, and a restart carries on with the
// same sequence.
float ParticleSystem::Random01() {
    if (!seeded_) {
        random_.seed(randomSeed != 0 ? randomSeed : nextSeed++);
        seeded_ = true;
    }
    return static_cast<float>(random_() - std::minstd_rand::min()) /
           static_cast<float>(std::minstd_rand::max() - std::minstd_rand::min());
}

void ParticleSystem::Play() {
    // Resuming keeps the cycle time, the remaining delay and the emission carry; only a fresh
    // start below resets them.
    if (paused_) {
        paused_ = false;
        return;
    }
    if (playing_) return;
    playing_ = true;
    emitting_ = true;
    time_ = 0;
    delayLeft_ = startDelay;
    emitCarry_ = 0;
}

// Lifting the pause lets live particles go on ageing. While some remain, playing_ stays set so
// that Update keeps stepping them, and Step clears it after the last one dies.
void ParticleSystem::Stop() {
    emitting_ = false;
    paused_ = false;
    if (particles_.empty()) playing_ = false;
}

void ParticleSystem::Pause() {
    // An idle system must not become paused, or the next Play would only lift the pause and return
    // without starting.
    if (playing_) paused_ = true;
}

void ParticleSystem::Clear() {
    particles_.clear();
}

// Limited to the room left: with maxParticles 1000 and 990 alive, asking for 50 emits 10. A count
// of zero or less emits nothing.
void ParticleSystem::Emit(int count) {
    count = std::min(count, maxParticles - particleCount());
    for (int i = 0; i < count; ++i)
        EmitOne();
}

// Each particle takes three random draws in a fixed order: tilt, turn, then its own seed. Adding
// or reordering draws changes the pattern a given randomSeed produces.
void ParticleSystem::EmitOne() {
    if (static_cast<int>(particles_.size()) >= maxParticles) return;
    Particle p;
    // A direction within the spread cone around the emit direction.
    Vector3 axis = math::Normalized(emitDirection);
    // A zero direction has no axis to spread around, so up stands in.
    if (axis == Vector3(0)) axis = {0, 1, 0};
    float spread = spreadAngle * math::kDeg2Rad;
    // The square root spreads directions evenly over the cone instead of crowding them at its
    // axis. With a spread of 25 degrees, a draw of 0.25 tilts by 12.5 degrees, so a quarter of the
    // particles fall within half the angle.
    float tilt = spread * std::sqrt(Random01());
    float turn = 2 * math::kPi * Random01();
    // The cross product shrinks towards zero when both vectors are nearly parallel, so an axis
    // close to x is crossed with y instead.
    Vector3 side = std::fabs(axis.x) < 0.9f ? math::Normalized(math::Cross(axis, {1, 0, 0}))
                                            : math::Normalized(math::Cross(axis, {0, 1, 0}));
    Vector3 other = math::Cross(axis, side);
    Vector3 direction = axis * std::cos(tilt) + (side * std::cos(turn) + other * std::sin(turn)) * std::sin(tilt);
    // World particles take the object's place and orientation once, at birth, and stay behind when
    // it moves. Local ones start at the origin and are transformed at drawing time, so they follow
    // the object.
    if (simulationSpace == ParticleSystemSimulationSpace::World) {
        p.position = transform().position();
        direction = transform().TransformDirection(direction);
    }
    p.velocity = direction * startSpeed;
    p.startLifetime = p.remainingLifetime = startLifetime;
    p.startSize = startSize;
    p.startColor = startColor;
    p.rotation3D = startRotation3D ? startRotation * math::kRad2Deg : Vector3(0, 0, startRotation.z * math::kRad2Deg);
    p.randomSeed = static_cast<uint32_t>(Random01() * 4294967295.0f);
    particles_.push_back(p);
}

// Ageing comes before emission, so a particle born in this step stays at its birth point with its
// full lifetime until the next one. A zero or negative step, as with time standing still, changes
// nothing.
void ParticleSystem::Step(float dt) {
    if (dt <= 0) return;
    // Age and move.
    Vector3 gravity{0, -9.81f * gravityModifier * dt, 0};
    for (Particle& p : particles_) {
        p.remainingLifetime -= dt;
        // Velocity changes before position, so this step's gravity already counts in its movement:
        // with gravityModifier 1 and dt 0.1, speed changes by 0.981 and position by a further
        // 0.0981.
        p.velocity += gravity;
        p.position += p.velocity * dt;
    }
    // Done before emission so that the places of expired particles are free under maxParticles.
    std::erase_if(particles_, [](const Particle& p) { return p.remainingLifetime <= 0; });
    // Emit.
    if (emitting_) {
        float run = dt;
        // Only the part of the step left after the delay emits: a remaining delay of 0.02 in a
        // step of 0.05 leaves 0.03.
        if (delayLeft_ > 0) {
            float used = std::min(delayLeft_, run);
            delayLeft_ -= used;
            run -= used;
        }
        // One step may cross several cycle ends. With duration 1, time_ 0.9 and 0.3 to run, the
        // parts are 0.1 and then 0.2 in the next cycle.
        while (run > 0 && emitting_) {
            // The part of the step inside the current cycle; a cycle without length emits the whole step.
            float part = duration > 0 ? std::min(run, duration - time_) : run;
            // Happens when duration was lowered below time_ during play. The tiny part guarantees
            // progress, and the check below then ends the cycle.
            if (part <= 0) part = std::min(run, 1e-6f);
            // Fractions of a particle carry over between steps: 10 a second at 1/60 second adds
            // about 0.167, so one is born every sixth step.
            emitCarry_ += static_cast<double>(emissionRate) * part;
            // Steps that add up to a whole second in float still emit the whole second's particles.
            int count = static_cast<int>(std::min(emitCarry_ + 1e-4, static_cast<double>(maxParticles) + 1));
            // The tolerance can round a carry of 0.99995 up to 1, which would leave it below zero
            // without the max.
            emitCarry_ = std::max(0.0, emitCarry_ - count);
            Emit(count);
            time_ += part;
            run -= part;
            if (time_ >= duration) {
                time_ = 0;
                if (!loop) emitting_ = false;
            }
        }
    }
    if (!emitting_ && particles_.empty()) playing_ = false;
}

void ParticleSystem::Simulate(float t, bool withChildren, bool restart) {
    // With both flags cleared, the Play below takes its fresh-start path and resets the clock,
    // delay and carry.
    if (restart) {
        Clear();
        playing_ = false;
        paused_ = false;
    }
    if (!playing_) Play();
    paused_ = false;
    // Long spans in steps, so particles born early age and move as they would frame by frame. Of a span longer
    // than a particle lives, only its end leaves particles: the time before it just moves the emission clock on.
    constexpr float kMaxStep = 1.0f / 30;
    float left = t;
    float kept = startLifetime + 1;
    if (left > kept + startDelay) {
        // With lifetime 5, no delay and t = 20, kept is 6 and skipped 14. A looping system of
        // duration 5 moves to time 4, and the last 6 seconds are stepped normally.
        float skipped = left - kept - std::max(delayLeft_, 0.0f);
        delayLeft_ = 0;
        particles_.clear();
        if (loop && duration > 0)
            time_ = std::fmod(time_ + skipped, duration);
        else if (time_ + skipped >= duration)
            emitting_ = false;
        else
            time_ += skipped;
        emitCarry_ = 0;
        left = kept;
    }
    while (left > 0) {
        float step = std::min(left, kMaxStep);
        Step(step);
        left -= step;
    }
    // A system stepped by hand stays where it was put until Play resumes it.
    paused_ = true;
    // The search below each child already covers deeper levels, so the systems found are told not
    // to pass the call on; otherwise nested ones would advance more than once.
    if (withChildren)
        for (Transform* child : transform().Children())
            for (const Handle<ParticleSystem>& ps : child->sceneObject().GetComponentsInChildren<ParticleSystem>())
                if (ps) ps->Simulate(t, false, restart);
}

// The caller sizes `out` beforehand: an empty vector receives nothing, and entries past the
// returned count keep their old content.
int ParticleSystem::GetParticles(std::vector<Particle>& out) const {
    size_t n = std::min(out.size(), particles_.size());
    std::copy_n(particles_.begin(), n, out.begin());
    return static_cast<int>(n);
}

// `in` must not be the vector that particles() returns, since that one is cleared before `in` is
// read. Dead entries count towards `count` but take no room under maxParticles.
void ParticleSystem::SetParticles(const std::vector<Particle>& in, int count) {
    size_t n = count < 0 ? in.size() : std::min(in.size(), static_cast<size_t>(count));
    particles_.clear();
    for (size_t i = 0; i < n && static_cast<int>(particles_.size()) < maxParticles; ++i)
        if (in[i].remainingLifetime > 0) particles_.push_back(in[i]);
}

Color ParticleSystem::CurrentColor(const Particle& p) const {
    if (!useColorOverLifetime || p.startLifetime <= 0) return p.startColor;
    // The gradient runs from 0 at birth to 1 at death: 1.25 seconds left of 5 gives 0.75.
    return p.startColor * colorOverLifetime.Evaluate(1 - p.remainingLifetime / p.startLifetime);
}

// ---- Drawing ----

Bounds ParticleSystemRenderer::bounds() const {
    Handle<ParticleSystem> ps = GetComponent<ParticleSystem>();
    // The box starts as a point at the object, so it includes that position even with no particles
    // alive.
    Bounds out{transform().position(), Vector3(0)};
    if (!ps) return out;
    bool local = ps->simulationSpace == ParticleSystemSimulationSpace::Local;
    for (const Particle& p : ps->particles()) {
        Vector3 at = local ? transform().TransformPoint(p.position) : p.position;
        out.Encapsulate(at + Vector3(p.startSize / 2));
        out.Encapsulate(at - Vector3(p.startSize / 2));
    }
    return out;
}

void ParticleSystemRenderer::Render(const RenderView& view) {
    Handle<ParticleSystem> ps = GetComponent<ParticleSystem>();
    if (!ps || ps->particleCount() == 0) return;
    const Material& mat = DrawMaterial();
    const Texture2D* texture = mat.mainTexture ? mat.mainTexture.get() : &DefaultParticleTexture();
    Color tint = mat.DrawTint();
    bool local = ps->simulationSpace == ParticleSystemSimulationSpace::Local;
    // Building the quads from the camera's own axes turns them towards it whatever the object's
    // rotation.
    Vector3 right = view.camera->transform().right(), up = view.camera->transform().up();
    for (const Particle& p : ps->particles()) {
        Vector3 at = local ? transform().TransformPoint(p.position) : p.position;
        float half = ps->CurrentSize(p) / 2;
        // The minus sign makes positive rotation turn clockwise on screen: at 90 degrees, r points
        // along the camera's down direction.
        float angle = -p.rotation3D.z * math::kDeg2Rad;
        Vector3 r = (right * std::cos(angle) + up * std::sin(angle)) * half;
        Vector3 u = (up * std::cos(angle) - right * std::sin(angle)) * half;
        // Corner order matters to QueueQuad: lower left, lower right, upper right, upper left.
        Vector2 corners[4] = {Vector2(view.ToScreen(at - r - u)), Vector2(view.ToScreen(at + r - u)),
                              Vector2(view.ToScreen(at + r + u)), Vector2(view.ToScreen(at - r + u))};
        render::QueueQuad(corners, {0, 0, 1, 1}, ps->CurrentColor(p) * tint, texture, view.key, mat.blend(), false);
    }
}

GARRISON_ENUM(ParticleSystemSimulationSpace, Local, World)

GARRISON_REFLECT(Particle) {
    r.Property("position", &Particle::position);
    r.Property("velocity", &Particle::velocity);
    r.Property("remainingLifetime", &Particle::remainingLifetime);
    r.Property("startLifetime", &Particle::startLifetime);
    r.Property("startSize", &Particle::startSize);
    r.Property("startColor", &Particle::startColor);
    r.Property("rotation3D", &Particle::rotation3D);
    r.Property("randomSeed", &Particle::randomSeed);
}

GARRISON_REFLECT(ParticleSystem) {
    r.Base<Behaviour>();
    r.Property("duration", &ParticleSystem::duration);
    r.Property("loop", &ParticleSystem::loop);
    r.Property("playOnAwake", &ParticleSystem::playOnAwake);
    r.Property("startDelay", &ParticleSystem::startDelay);
    r.Property("startLifetime", &ParticleSystem::startLifetime);
    r.Property("startSpeed", &ParticleSystem::startSpeed);
    r.Property("startSize", &ParticleSystem::startSize);
    r.Property("startColor", &ParticleSystem::startColor);
    r.Property("emissionRate", &ParticleSystem::emissionRate);
    r.Property("maxParticles", &ParticleSystem::maxParticles);
    r.Property("gravityModifier", &ParticleSystem::gravityModifier);
    r.Property("emitDirection", &ParticleSystem::emitDirection);
    r.Property("spreadAngle", &ParticleSystem::spreadAngle);
    r.Property("startRotation3D", &ParticleSystem::startRotation3D);
    r.Property("startRotation", &ParticleSystem::startRotation);
    r.Property("simulationSpace", &ParticleSystem::simulationSpace);
    r.Property("useColorOverLifetime", &ParticleSystem::useColorOverLifetime);
    r.Property("randomSeed", &ParticleSystem::randomSeed);
    r.Method("Play", &ParticleSystem::Play);
    r.Method("Stop", &ParticleSystem::Stop);
    r.Method("Pause", &ParticleSystem::Pause);
    r.Method("Clear", &ParticleSystem::Clear);
    r.Method("Emit", &ParticleSystem::Emit);
    // Lambdas, because a member pointer carries no default arguments. This short form also
    // advances child systems and restarts.
    r.Method("Simulate", [](ParticleSystem& p, float t) { p.Simulate(t); });
    r.Method("Simulate",
             [](ParticleSystem& p, float t, bool children, bool restart) { p.Simulate(t, children, restart); });
    r.Property("isPlaying", &ParticleSystem::isPlaying);
    r.Property("isPaused", &ParticleSystem::isPaused);
    r.Property("isStopped", &ParticleSystem::isStopped);
    r.Property("isEmitting", &ParticleSystem::isEmitting);
    r.Property("particleCount", &ParticleSystem::particleCount);
    r.Property("time", &ParticleSystem::time);
    r.Method("IsAlive", &ParticleSystem::IsAlive);
    r.Method("GetParticles", [](ParticleSystem& p, std::vector<Particle>& out) { return p.GetParticles(out); });
    // The count has no default here; callers pass a negative one to take the whole vector.
    r.Method("SetParticles", [](ParticleSystem& p, std::vector<Particle> in, int n) { p.SetParticles(in, n); });
}

GARRISON_REFLECT(ParticleSystemRenderer) {
    r.Base<Renderer>();
}

} // namespace garrison
