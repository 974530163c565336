// Effect components that move and animate: material animation, particle rotation and swirl, facing, the tap
// glow and the two-way animation and speed-up effect.

#include "world_fixture.h"

#include "common/ui/effect_club.h"
#include "common/ui/effect_facing.h"
#include "common/ui/effect_material.h"
#include "common/ui/effect_particles.h"
#include "common/ui/effect_touch.h"
#include "engine/platform/input.h"
#include "engine/platform/screen.h"
#include "engine/render/camera.h"
#include "engine/render/material.h"
#include "engine/render/particle_system.h"
#include "engine/scene_object.h"
#include "engine/time.h"
#include "engine/transform.h"

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace garrison::testing {
namespace {

// Runs the moving and animated effect components frame by frame and checks the state they write:
// material, particles, rotation, time scale and callbacks. Input is injected rather than read from
// a device, and particle systems are silenced so that the particles present are the ones a test
// puts in. Expected values rest on a fixed step of about 1/45 s per frame, so frame counts stand
// for durations throughout. Components that act on waking or in Start get their fields and
// neighbours before the first frame.
constexpr float kTol = 1e-4f;

// The tolerance can be widened for results that pass through a screen-to-world conversion, as in
// the tap test.
void ExpectNear(Vector3 actual, Vector3 expected, float tolerance = kTol) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

class EffectMotion : public WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        // Has to precede any injected mouse event, so it is done for every test of this fixture.
        Input::Install();
        Screen::SetSize(1280, 720);
    }

    // A particle system that emits nothing by itself, stopped or playing.
    static Handle<ParticleSystem> QuietSystem(Handle<SceneObject> object, bool playing) {
        Handle<ParticleSystem> system = object->AddComponent<ParticleSystem>();
        system->emissionRate = 0;
        system->playOnAwake = false;
        // Stop and Clear end whatever adding the component may already have started, so the system
        // begins empty. With the emission rate at 0, playing it afterwards creates no particles
        // either.
        system->Stop();
        system->Clear();
        if (playing) system->Play();
        return system;
    }
    static Particle At(Vector3 position, Vector3 velocity = Vector3(0)) {
        Particle p;
        p.position = position;
        p.velocity = velocity;
        // Both lifetimes are equal, so the particle is at age zero, and 5 s outlasts the frames
        // these tests run.
        p.remainingLifetime = p.startLifetime = 5;
        return p;
    }
    static Handle<Camera> MainCamera(Vector3 position) {
        Handle<SceneObject> object = SceneObject::Create("Camera");
        // Tagged before the camera component is added, so the camera counts as the main one from
        // the start.
        object->tag = "MainCamera";
        object->transform().SetPosition(position);
        return object->AddComponent<Camera>();
    }
};

// ---- BaseMaterial

TEST_F(EffectMotion, BaseMaterialTintsTilesAndScrollsItsOwnMaterial) {
    Handle<SceneObject> object = SceneObject::Create("Flash");
    QuietSystem(object, false);
    // The material is handed over as shared, yet the checks read the renderer's own material(),
    // which is where the component writes.
    object->GetComponent<Renderer>()->SetSharedMaterial(std::make_shared<Material>("Particles/Additive"));
    Handle<BaseMaterial> flash = object->AddComponent<BaseMaterial>();
    flash->UVTile = {2, 3};
    flash->UVSpeed = {1, -2};
    Frames(10);
    // Taken once and kept. The checks after the next frame use the same pointer, so they also show
    // that the component goes on writing to one instance.
    std::shared_ptr<Material> material = object->GetComponent<Renderer>()->material();
    EXPECT_FLOAT_EQ(material->GetColor("_TintColor").a, 0.5f); // default curve: factor 1
    EXPECT_EQ(material->mainTextureScale, Vector2(2, 3));
    float elapsed = static_cast<float>(Time::time());
    EXPECT_GT(elapsed, 0);
    // The offset is speed times the elapsed time, so with speed (1, -2) the y offset runs
    // backwards at twice the rate of x.
    EXPECT_NEAR(material->mainTextureOffset.x, elapsed, 1e-4f);
    EXPECT_NEAR(material->mainTextureOffset.y, -2 * elapsed, 1e-4f);

    // The curve is read at the current time: at 0.25 s it gives 0.0025, and the alpha is then 0.5
    // * 0.0025 = 0.00125. Only alpha is multiplied; red stays at 0.5.
    flash->alphaCurve = AnimationCurve({{0, 0}, {100, 1}});
    Frames(1);
    float now = static_cast<float>(Time::time());
    EXPECT_NEAR(material->GetColor("_TintColor").a, 0.5f * now / 100, 1e-5f);
    EXPECT_FLOAT_EQ(material->GetColor("_TintColor").r, 0.5f);
}

// The default life means no end at all. With a life of 0.2 s the object is still there after 5
// frames and gone after 25, roughly 0.55 s. The component destroys its whole object, so the
// object's handle turns false.
TEST_F(EffectMotion, BaseMaterialDestroysItselfOnlyWithALife) {
    Handle<SceneObject> forever = SceneObject::Create("Forever");
    forever->AddComponent<BaseMaterial>(); // no renderer either: nothing per frame
    Handle<SceneObject> brief = SceneObject::Create("Brief");
    brief->AddComponent<BaseMaterial>()->life = 0.2f;
    Frames(5); // about 0.09 s
    EXPECT_TRUE(brief);
    Frames(20);
    EXPECT_FALSE(brief);
    EXPECT_TRUE(forever);
}

// Outside the keys the nearest end value holds: 1 before time 0 and 3 after time 4. At time 1,
// halfway from value 1 to value 3, the result is 2. A curve without keys gives 0.
TEST(EffectCurve, EvaluatesBetweenAndBeyondItsKeys) {
    AnimationCurve curve({{0, 1}, {2, 3}, {4, 3}});
    EXPECT_FLOAT_EQ(curve.Evaluate(-1), 1);
    EXPECT_FLOAT_EQ(curve.Evaluate(1), 2);
    EXPECT_FLOAT_EQ(curve.Evaluate(3), 3);
    EXPECT_FLOAT_EQ(curve.Evaluate(9), 3);
    EXPECT_FLOAT_EQ(AnimationCurve().Evaluate(1), 0);
}

// ---- FixRotation

TEST_F(EffectMotion, FixRotationTakesTheObjectsRotationPlusItsOwn) {
    Handle<SceneObject> object = SceneObject::Create("Sparks");
    Handle<ParticleSystem> system = QuietSystem(object, true);
    Handle<FixRotation> fix = object->AddComponent<FixRotation>();
    fix->rotation = {0, 0, 90};
    Frames(1);
    EXPECT_TRUE(system->startRotation3D);
    // World space goes with the rotation: the object's own turn is added into startRotation.
    EXPECT_EQ(system->simulationSpace, ParticleSystemSimulationSpace::World);
    ExpectNear(system->startRotation, {0, 0, math::kPi / 2});

    object->transform().SetEulerAngles({0, 30, 0});
    Frames(1);
    // Angles go in as degrees and come out as radians, summed per axis: 30 from the object on y
    // (about 0.524) and 90 from the field on z (about 1.571).
    ExpectNear(system->startRotation, {0, 30 * math::kDeg2Rad, math::kPi / 2});
}

TEST_F(EffectMotion, FixRotationRandomisesOnlyWithLiveParticles) {
    Handle<SceneObject> object = SceneObject::Create("Sparks");
    Handle<ParticleSystem> system = QuietSystem(object, true);
    Handle<FixRotation> fix = object->AddComponent<FixRotation>();
    fix->rotation = {0, 0, 90};
    fix->randomize = {0, 0, 36};
    Frames(2);
    // With a deviation set and nothing alive the component writes nothing, not even the fixed 90
    // degrees.
    ExpectNear(system->startRotation, {0, 0, 0}); // no live particle: unchanged

    system->SetParticles({At({0, 0, 0})});
    // The range checks alone would also pass for a constant 90, so at least one of the 20 frames
    // has to differ from it.
    bool varied = false;
    for (int i = 0; i < 20; ++i) {
        Frames(1);
        float z = system->startRotation.z * math::kRad2Deg;
        // The deviation is drawn from -36 up to but not including 36, so z lies in [54, 126). The
        // small slack at the lower end covers the conversion from radians back to degrees.
        EXPECT_GE(z, 90 - 36 - 1e-3f);
        EXPECT_LT(z, 90 + 36);
        EXPECT_NEAR(system->startRotation.x, 0, kTol); // no deviation on axes without one
        varied |= std::abs(z - 90) > 1e-3f;
    }
    EXPECT_TRUE(varied);
}

// ---- Vortex

TEST_F(EffectMotion, VortexTurnsVelocityAboutTheAxisAndKeepsMotionAlongIt) {
    Handle<SceneObject> object = SceneObject::Create("Swirl");
    Handle<ParticleSystem> system = QuietSystem(object, true);
    object->AddComponent<Vortex>();
    // One particle off the axis and one exactly on it. The second has no direction to turn about,
    // since normalising a zero vector would divide by zero.
    system->SetParticles({At({2, 0, 0}), At({0, 0, 0})});
    Frames(1);
    // An assertion that stops the test, because the next lines index the particle list.
    ASSERT_EQ(system->particleCount(), 2);
    // u = (1, 0, 0), u x axis = (0, -1, 0), times r = 2.
    ExpectNear(system->particles()[0].velocity, {0, -2, 0});
    ExpectNear(system->particles()[1].velocity, {0, 0, 0}); // at the origin: untouched, no NaN
}

// The swirl speed is distance times strength, times the curve when useCurve is set. At distance 2,
// strength 2 gives 4, strength 1 with the curve's 0.5 gives 1, and strength 0 gives no motion.
TEST_F(EffectMotion, VortexCurveAndStrength) {
    struct Case {
        float strength;
        bool useCurve;
        Vector3 expected;
    };
    for (Case c : {Case{2, false, {0, -4, 0}}, Case{1, true, {0, -1, 0}}, Case{0, false, {0, 0, 0}}}) {
        SCOPED_TRACE(c.strength);
        Handle<SceneObject> object = SceneObject::Create("Swirl");
        Handle<ParticleSystem> system = QuietSystem(object, true);
        Handle<Vortex> vortex = object->AddComponent<Vortex>();
        vortex->strength = c.strength;
        vortex->useCurve = c.useCurve;
        // Flat at 0.5, so the result does not depend on the particle's age after one frame. The
        // curve is set in every case, and the first one, 4 rather than 2, shows it is ignored
        // without useCurve.
        vortex->vortexOverLifetime = AnimationCurve({{0, 0.5f}, {1, 0.5f}});
        system->SetParticles({At({2, 0, 0})});
        Frames(1);
        ASSERT_EQ(system->particleCount(), 1);
        ExpectNear(system->particles()[0].velocity, c.expected);
        DestroyImmediate(object.Raw());
    }
}

// ---- Facing

TEST_F(EffectMotion, LookAtFacesTheMainCameraByDefaultAndCanTurnAboutTheVertical) {
    Handle<SceneObject> object = SceneObject::Create("Banner");
    Handle<LookAt> look = object->AddComponent<LookAt>();
    Frames(1); // no camera: nothing
    EXPECT_FALSE(look->target);
    ExpectNear(object->transform().forward(), {0, 0, 1});

    // The camera appears only after a frame has passed without one, so the component has to keep
    // looking for a target instead of giving up on its first try.
    Handle<Camera> camera = MainCamera({0, 10, -10});
    Frames(1);
    EXPECT_EQ(look->target.Raw(), &camera->transform());
    ExpectNear(object->transform().forward(), math::Normalized(Vector3(0, 1, -1)));

    // Dropping the height difference turns (0, 10, -10) into (0, 0, -10), hence a level forward of
    // (0, 0, -1).
    look->lockY = true;
    Frames(1);
    ExpectNear(object->transform().forward(), {0, 0, -1});
}

TEST_F(EffectMotion, LookAtMainCameraFacesItOrTurnsAboutItsOwnUp) {
    Handle<SceneObject> object = SceneObject::Create("Billboard");
    Handle<LookAtMainCamera> look = object->AddComponent<LookAtMainCamera>();
    Frames(1);
    ExpectNear(object->transform().forward(), {0, 0, 1}); // no camera: nothing

    MainCamera({0, 10, -10});
    Frames(1);
    ExpectNear(object->transform().forward(), math::Normalized(Vector3(0, 1, -1)));

    look->LookMode = true;
    // The frame before left the object tilted upwards. This mode turns about the object's own up
    // axis, so the tilt has to be undone for that axis to be vertical again.
    object->transform().SetRotation(math::Identity());
    Frames(1);
    ExpectNear(object->transform().forward(), {0, 0, -1});
    ExpectNear(object->transform().up(), {0, 1, 0});
}

// ---- TouchEffect

class TapGlow : public EffectMotion {
protected:
    void SetUp() override {
        EffectMotion::SetUp();
        Handle<SceneObject> root = SceneObject::Create("Touch");
        Handle<SceneObject> child = SceneObject::Create("Glow", &root->transform());
        // The glow sits on a child and exists before TouchEffect is added to the root. The root is
        // what moves to the tap, carrying the glow along.
        glow = QuietSystem(child, false);
        root->AddComponent<TouchEffect>();
        touch = root;
        Frames(1); // the first frame has no physics step
    }
    // The button is down for heldFrames plus one frame: one at the starting point and the rest at
    // the end point. The default is a press of two frames, about 0.04 s, and 27 gives 28 frames.
    // The last frame lets the component see the release.
    void Tap(Vector2 down, Vector2 up, int heldFrames = 1) {
        Input::InjectMouseMove(down);
        Input::InjectMouseButton(0, true);
        Frames(1);
        Input::InjectMouseMove(up);
        Frames(heldFrames);
        Input::InjectMouseButton(0, false);
        Frames(1);
    }
    Handle<SceneObject> touch;
    Handle<ParticleSystem> glow;
};

TEST_F(TapGlow, AShortTapPlaysTheGlowWhereItEnded) {
    // Five pixels of movement still count as a tap, and the release point, not the press point,
    // decides the position: (105, 100) pixels from the centre become about (1.458, 1.389) units.
    Tap({740, 460}, {745, 460});
    EXPECT_TRUE(glow->isPlaying());
    // (745 / 1280 * 1280 - 640, 460 / 720 * 720 - 360) reference pixels, 10 / 720 units each.
    ExpectNear(touch->transform().localPosition(), Vector3(105, 100, 0) * (10.0f / 720.0f), 1e-3f);
}

TEST_F(TapGlow, ALongPressOrADragShowsNothing) {
    Tap({640, 360}, {640, 360}, 27); // about 0.62 s
    EXPECT_FALSE(glow->isPlaying());
    // Short enough to be a tap, so the 40 pixels of movement alone rule it out.
    Tap({640, 360}, {680, 360});
    EXPECT_FALSE(glow->isPlaying());
    // A rejected gesture leaves the root where it was, so neither press moved the effect.
    ExpectNear(touch->transform().localPosition(), {0, 0, 0});
}

// ---- ClubAnimation

TEST_F(EffectMotion, ClubAnimationSetsItsParametersAndReportsBothEnds) {
    Handle<SceneObject> object = SceneObject::Create("Club");
    Handle<Animator> animator = object->AddComponent<Animator>();
    Handle<ClubAnimation> club = object->AddComponent<ClubAnimation>();
    // The two parameters are kept opposite: each call sets one and clears the other.
    club->PlayAnimation(false);
    EXPECT_TRUE(animator->GetBool("IsBack"));
    EXPECT_FALSE(animator->GetBool("IsForward"));
    club->PlayAnimation(true);
    EXPECT_FALSE(animator->GetBool("IsBack"));
    EXPECT_TRUE(animator->GetBool("IsForward"));

    int forward = 0, back = 0;
    club->onForwardComplete = [&] { ++forward; };
    club->onBackComplete = [&] { ++back; };
    // Sent by name, the way an animation event reaches a component. Sending the back message twice
    // counts twice, so these callbacks stay in place after running.
    object->SendMessage("OnForwardComplete");
    object->SendMessage("OnBackComplete");
    object->SendMessage("OnBackComplete");
    EXPECT_EQ(forward, 1);
    EXPECT_EQ(back, 2);

    Handle<SceneObject> bare = SceneObject::Create("Bare");
    bare->AddComponent<ClubAnimation>()->PlayAnimation(true); // no animator: logged, no crash
}

TEST_F(EffectMotion, CallbacksMayClearThemselvesWhileTheyRun) {
    Handle<SceneObject> object = SceneObject::Create("Club");
    object->AddComponent<Animator>();
    Handle<ClubAnimation> club = object->AddComponent<ClubAnimation>();
    Handle<ClubEffect> effect = object->AddComponent<ClubEffect>();
    std::vector<std::string> heard;
    // Each callback clears its own field and then uses what it captured, which must still be alive.
    auto selfClearing = [&heard](std::function<void()>& field, std::string name) {
        // Assigning nullptr destroys the stored function together with its captures. The component
        // therefore has to run something that outlives the field, such as a copy; otherwise heard
        // and name would be read after their end. Names this long usually live on the heap, beyond
        // a string's built-in buffer.
        field = [&field, &heard, name] {
            field = nullptr;
            heard.push_back(name);
        };
    };
    selfClearing(club->onForwardComplete, "the forward end of the animation");
    selfClearing(club->onBackComplete, "the back end of the animation");
    selfClearing(effect->OnUpdate, "a frame of the speed-up effect");
    club->OnForwardComplete();
    club->OnBackComplete();
    // ClubEffect runs OnUpdate from its frame update, so this one needs a frame where the other
    // two are called directly.
    Frames(1);
    EXPECT_EQ(heard, (std::vector<std::string>{"the forward end of the animation", "the back end of the animation",
                                               "a frame of the speed-up effect"}));
    EXPECT_FALSE(club->onForwardComplete || club->onBackComplete || effect->OnUpdate);
}

// ---- ClubEffect

class SpeedUp : public EffectMotion {
protected:
    void SetUp() override {
        EffectMotion::SetUp();
        Handle<SceneObject> object = SceneObject::Create("Club");
        club = object->AddComponent<ClubEffect>();
        // Both objects are assigned before the first frame, since that frame is when the effect
        // switches them off.
        club->PsA = SceneObject::Create("A");
        club->PsB = SceneObject::Create("B");
        Frames(1);
    }
    // Holds the button for the given number of frames and lets one more pass after release. The
    // raised time scale is still in force when this returns.
    void Hold(int frames) {
        Input::InjectMouseButton(0, true);
        Frames(frames);
        Input::InjectMouseButton(0, false);
        Frames(1);
    }
    Handle<ClubEffect> club;
};

TEST_F(SpeedUp, CompletionShowsThenHidesTheParticlesAndRunsOnce) {
    EXPECT_FALSE(club->PsA->activeSelf());
    EXPECT_FALSE(club->PsB->activeSelf());
    int completed = 0;
    club->OnComplete = [&] { ++completed; };
    // The particles show at once; the callback and the hiding wait for the 0.5 s delay. Twenty
    // frames fall short of it and 25, about 0.56 s, go past it.
    club->sceneObject().SendMessage("CompleteCallBack");
    EXPECT_TRUE(club->PsA->activeSelf());
    EXPECT_TRUE(club->PsB->activeSelf());
    Frames(20); // about 0.44 s
    EXPECT_EQ(completed, 0);
    Frames(5);
    EXPECT_EQ(completed, 1);
    EXPECT_FALSE(club->PsA->activeSelf());
    // The callback is dropped once it has run, so completing again below has nothing to call and
    // the count stays 1.
    EXPECT_FALSE(club->OnComplete);
    club->CompleteCallBack();
    Frames(30);
    EXPECT_EQ(completed, 1);
}

// Each held frame halves the completion delay, so four frames give 0.5 / 16 = 0.031 s. That is
// longer than one frame of 0.022 s and shorter than two, so completion falls in the second frame.
// The scale is set back to 1 first, because at 10 a single frame would cover the delay.
TEST_F(SpeedUp, HoldingSpeedsTimeUpAndShortensTheNextDelay) {
    Hold(4);
    EXPECT_FLOAT_EQ(Time::timeScale(), 10);
    club->SetAnimationSpeed(1);
    int completed = 0;
    club->OnComplete = [&] { ++completed; };
    club->CompleteCallBack(); // 0.5 / 16 s
    Frames(1);
    EXPECT_EQ(completed, 0);
    Frames(1);
    EXPECT_EQ(completed, 1);
    EXPECT_FLOAT_EQ(Time::timeScale(), 1); // restored

    // The divisor outlives a completion: four halvings from the hold and this one make 32, and 0.5
    // / 32 = 0.016 s is less than one frame.
    club->PlayFast(4); // halves once more
    EXPECT_FLOAT_EQ(Time::timeScale(), 4);
    club->SetAnimationSpeed(1);
    club->CompleteCallBack(); // 0.5 / 32 s: within one frame
    // Set after the delay has begun, so the callback is looked up when the delay ends, not when it
    // starts.
    club->OnComplete = [&] { ++completed; };
    Frames(1);
    EXPECT_EQ(completed, 2);
}

TEST_F(SpeedUp, DisablingOrDestroyingRestoresTheTimeScale) {
    Hold(2);
    ASSERT_FLOAT_EQ(Time::timeScale(), 10);
    club->SetEnabled(false);
    EXPECT_FLOAT_EQ(Time::timeScale(), 1);

    club->SetEnabled(true);
    club->PlayFast(3);
    // Only the component goes, not its object; its own teardown has to put the scale back from 3
    // to 1.
    DestroyImmediate(club.Raw());
    EXPECT_FLOAT_EQ(Time::timeScale(), 1);
}

TEST_F(EffectMotion, ASpeedUpBeforeTheFirstFrameIsUndoneWhenTheEffectGoes) {
    // A starting scale other than 1 tells restoring the earlier value apart from simply resetting
    // to the default.
    Time::SetTimeScale(0.5f);
    Handle<SceneObject> object = SceneObject::Create("Club");
    Handle<ClubEffect> early = object->AddComponent<ClubEffect>();
    early->PlayFast(3); // before its Start has run
    DestroyImmediate(object.Get());
    EXPECT_FLOAT_EQ(Time::timeScale(), 0.5f);

    object = SceneObject::Create("Club");
    early = object->AddComponent<ClubEffect>();
    early->PlayFast(3);
    // Start must not take the 3 now in force for the normal scale, or disabling would restore 3
    // instead of 0.5.
    Frames(1); // Start runs with the raised scale in force
    early->SetEnabled(false);
    EXPECT_FLOAT_EQ(Time::timeScale(), 0.5f) << "the scale before the raise, not the raised one";
}

// The effect restores only what it raised itself. It has not sped anything up here, so disabling
// it must not write back the 1 that held when it started.
TEST_F(SpeedUp, ATimeScaleSetByOthersIsLeftAlone) {
    Time::SetTimeScale(0.5f);
    club->SetEnabled(false);
    EXPECT_FLOAT_EQ(Time::timeScale(), 0.5f);
}

} // namespace
} // namespace garrison::testing
