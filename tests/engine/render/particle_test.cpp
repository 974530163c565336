/*
 * Checks how ParticleSystem emits, ages, moves, pauses, colours and draws its particles. System()
 * builds an emitter with fixed numbers, ten particles a second living two seconds in a five-second
 * cycle, and most expected counts below follow from those. Time passes in two ways: Simulate steps
 * the system by hand, starting over when its third argument is true and carrying on when it is
 * false, while Frames runs the whole world. Emit adds particles at once, apart from the rate.
 */
#include "render_fixture.h"

#include "engine/render/particle_system.h"
#include "engine/time.h"

#include <vector>

namespace garrison::testing {
namespace {

class Particles : public RenderTest {
protected:
    Handle<ParticleSystem> System(bool playOnAwake = false) {
        Handle<SceneObject> o = SceneObject::Create("effect");
        // Activation is held while the fields are filled in, so playOnAwake and the seed are
        // already in place when the component wakes.
        World::Get().HoldActivation();
        Handle<ParticleSystem> ps = o->AddComponent<ParticleSystem>();
        ps->playOnAwake = playOnAwake;
        ps->emissionRate = 10;
        ps->startLifetime = 2;
        ps->duration = 5;
        ps->randomSeed = 7;
        World::Get().ReleaseActivation();
        return ps;
    }
};

TEST_F(Particles, SimulateEmitsByRateAndAgesByLifetime) {
    Handle<ParticleSystem> ps = System();
    ps->Simulate(1.0f, true, true);
    EXPECT_EQ(ps->particleCount(), 10);
    // The total of 2.45 s falls midway between two births, so rounding cannot tip the count either
    // way.
    ps->Simulate(1.45f, true, false);
    // One born every 0.1 s for 2.45 s, each living 2 s: those born after 0.45 s remain.
    EXPECT_EQ(ps->particleCount(), 20);
    for (const Particle& p : ps->particles()) {
        EXPECT_GT(p.remainingLifetime, 0);
        EXPECT_LE(p.remainingLifetime, 2);
        EXPECT_FLOAT_EQ(p.startLifetime, 2);
    }
    EXPECT_TRUE(ps->isPaused()) << "a system stepped by hand waits for Play";
    ps->Play();
    EXPECT_TRUE(ps->isPlaying());
}

TEST_F(Particles, LongSimulationEndsInTheSteadyStateAtOnce) {
    Handle<ParticleSystem> ps = System();
    ps->Simulate(1e7f, true, true);          // a step at a time this would take hours
    EXPECT_NEAR(ps->particleCount(), 20, 1); // ten a second, each living two seconds
    for (const Particle& p : ps->particles())
        EXPECT_LE(p.remainingLifetime, 2);

    // Without looping, emission stops at 5 s and the last particle is gone by 7 s, far short of
    // the simulated time.
    ps->loop = false;
    ps->Simulate(1e7f, true, true);
    EXPECT_EQ(ps->particleCount(), 0) << "emission ended long ago";
    ps->duration = 0;
    ps->loop = true;
    ps->Simulate(1, true, true);
    EXPECT_EQ(ps->particleCount(), 10) << "a cycle without length still emits by rate";
}

TEST_F(Particles, ParticlesMoveAtStartSpeedWithinTheSpread) {
    Handle<ParticleSystem> ps = System();
    ps->startSpeed = 4;
    ps->spreadAngle = 0;
    ps->emitDirection = {1, 0, 0};
    ps->Emit(3);
    ps->Simulate(0.5f, true, false);
    for (const Particle& p : ps->particles()) {
        EXPECT_NEAR(p.velocity.x, 4, 1e-4);
        EXPECT_NEAR(p.position.y, 0, 1e-4);
    }
    // The front particle comes from Emit(3) and moves for the whole step: 4 units a second for 0.5
    // s gives x = 2. One born during the step would have gone less far, so the loop above leaves x
    // alone.
    EXPECT_NEAR(ps->particles().front().position.x, 2, 1e-3) << "emitted before the half second";
}

TEST_F(Particles, StopLetsLiveParticlesRunOutAndClearRemovesThem) {
    Handle<ParticleSystem> ps = System();
    ps->Simulate(1, true, true);
    ps->Play();
    ps->Stop();
    EXPECT_FALSE(ps->isEmitting());
    EXPECT_EQ(ps->particleCount(), 10);
    // Stepping by hand does not restart emission after Stop. At 2.5 s the earliest of the ten have
    // passed their two seconds while those born near 1 s have not, hence the loose bounds.
    ps->Simulate(1.5f, true, false);
    EXPECT_GT(ps->particleCount(), 0);
    EXPECT_LT(ps->particleCount(), 10);
    // The youngest was born at about 1 s and dies at about 3 s; the clock now stands at 3.5 s.
    ps->Simulate(1, true, false);
    EXPECT_EQ(ps->particleCount(), 0);
    EXPECT_TRUE(ps->isStopped());

    // Emit works on a stopped system too.
    ps->Emit(5);
    EXPECT_EQ(ps->particleCount(), 5);
    ps->Clear();
    EXPECT_EQ(ps->particleCount(), 0);
}

TEST_F(Particles, NonLoopingSystemEndsAfterItsDurationAndLastParticle) {
    Handle<ParticleSystem> ps = System();
    ps->loop = false;
    ps->duration = 1;
    ps->Play();
    EXPECT_TRUE(ps->isPlaying());
    Frames(46); // a little over a second
    EXPECT_FALSE(ps->isEmitting());
    EXPECT_TRUE(ps->IsAlive());
    int emitted = ps->particleCount();
    EXPECT_EQ(emitted, 10);
    // At 1/45 s a frame this is just over 2 s, longer than one lifetime, so the last particle has
    // died too.
    Frames(91);
    EXPECT_FALSE(ps->isPlaying());
    EXPECT_EQ(ps->particleCount(), 0);
}

TEST_F(Particles, MaxParticlesCapsEmission) {
    Handle<ParticleSystem> ps = System();
    ps->maxParticles = 4;
    ps->Emit(10);
    EXPECT_EQ(ps->particleCount(), 4);
}

TEST_F(Particles, GetAndSetParticlesReadAndWriteOneByOne) {
    Handle<ParticleSystem> ps = System();
    ps->Emit(4);
    std::vector<Particle> buffer(2);
    EXPECT_EQ(ps->GetParticles(buffer), 2) << "only as many as the buffer holds";
    buffer.resize(10);
    int n = ps->GetParticles(buffer);
    ASSERT_EQ(n, 4);
    buffer[1].velocity = {0, 0, 9};
    buffer[2].remainingLifetime = 0; // dies on writing back
    // Passing n rather than the buffer's size matters, because entries 4 to 9 were never filled by
    // GetParticles.
    ps->SetParticles(buffer, n);
    ASSERT_EQ(ps->particleCount(), 3);
    // The survivors keep their order, so index 1 is still the edited particle; 9 units a second
    // for 0.5 s then gives z = 4.5.
    EXPECT_EQ(ps->particles()[1].velocity, (Vector3{0, 0, 9}));
    ps->Simulate(0.5f, true, false);
    EXPECT_NEAR(ps->particles()[1].position.z, 4.5f, 1e-3);
}

TEST_F(Particles, PauseFreezesAndPlayResumes) {
    Handle<ParticleSystem> ps = System(true);
    Frames(10);
    int count = ps->particleCount();
    EXPECT_GT(count, 0);
    ps->Pause();
    Frames(20);
    EXPECT_EQ(ps->particleCount(), count);
    EXPECT_FALSE(ps->isPlaying());
    ps->Play();
    // All 30 running frames last about 0.67 s, less than a lifetime, so nothing dies and the count
    // can only grow.
    Frames(20);
    EXPECT_GT(ps->particleCount(), count);
}

TEST_F(Particles, ColourChangesOverLife) {
    Handle<ParticleSystem> ps = System();
    ps->startColor = Color::White();
    ps->useColorOverLifetime = true;
    ps->colorOverLifetime.keys = {{0, Color::White()}, {1, Color{1, 0, 0, 0}}};
    ps->Emit(1);
    EXPECT_EQ(ps->CurrentColor(ps->particles()[0]), Color::White());
    // One second is half of the two-second life, so green and alpha, both going from 1 to 0, stand
    // at 0.5.
    ps->Simulate(1, true, false);
    Color half = ps->CurrentColor(ps->particles()[0]);
    EXPECT_NEAR(half.g, 0.5f, 1e-3);
    EXPECT_NEAR(half.a, 0.5f, 1e-3);
}

TEST_F(Particles, WorldSpaceParticlesStayWhenTheEmitterMoves) {
    Handle<ParticleSystem> ps = System();
    ps->simulationSpace = ParticleSystemSimulationSpace::World;
    ps->startSpeed = 0;
    ps->transform().SetPosition({5, 0, 0});
    ps->Emit(1);
    ps->transform().SetPosition({-5, 0, 0});
    EXPECT_EQ(ps->particles()[0].position, (Vector3{5, 0, 0}));
    EXPECT_TRUE(ps->GetComponent<ParticleSystemRenderer>()->bounds().Contains({5, 0, 0}));
}

TEST_F(Particles, SameSeedSameParticles) {
    auto run = [&] {
        // Each run begins in an emptied world with the same seed from System(), so nothing carries
        // over from the first to the second.
        World::Get().Reset();
        Handle<ParticleSystem> ps = System();
        ps->Simulate(1, true, true);
        std::vector<Vector3> v;
        for (const Particle& p : ps->particles())
            v.push_back(p.velocity);
        return v;
    };
    EXPECT_EQ(run(), run());
}

TEST_F(Particles, DrawnWhereTheyAre) {
    PixelCamera(Color::Black());
    Handle<ParticleSystem> ps = System();
    ps->startSpeed = 0;
    ps->startSize = 12;
    ps->startColor = Color::Green();
    ps->transform().SetPosition({30, 0, 0});
    ps->Emit(1);
    Frames(1);
    // The camera looks at the world's origin in the middle of a 160 by 120 screen, so x = 30 lands
    // on pixel 110. A size of 12 covers about 104 to 116 and leaves the centre at 80 black.
    EXPECT_GT(At(110, 60).g, 0.8f) << Str(At(110, 60));
    EXPECT_TRUE(Near(At(80, 60), Color::Black()));
}

} // namespace
} // namespace garrison::testing
