// The spotlight layer switch, the animation that goes on while the game is paused, the hero-story intro
// armies and the developer's replay.

#include "battle/core/hero_story_battle_animation.h"
#include "battle/core/replay.h"
#include "battle/core/switch_layer.h"
#include "battle/core/unpause.h"
#include "battle/units/steering.h"
#include "common/resources/hot_resources.h"
#include "engine/handle.h"
#include "engine/layers.h"
#include "engine/platform/input.h"
#include "engine/render/particle_system.h"
#include "engine/render/sprite_animator.h"
#include "engine/render/sprite_renderer.h"
#include "engine/scene.h"
#include "engine/scene_object.h"
#include "engine/time.h"

#include "scratch_content.h"
#include "world_fixture.h"

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace garrison::testing {
namespace {

// Counts how often its object was switched on.
class EnableCounter : public Behaviour {
public:
    // Goes up once for each time the object is switched on, which makes the switcher's off-and-on
    // of its camera countable.
    int enables = 0;
    void OnEnable() override { ++enables; }
};

// A switcher wired by hand to a camera that counts its enables and to a dark overlay. The tests
// drive it with Switch(object, layer, layer to restore, seconds) and then let frames pass.
class LayerSwitch : public WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        Handle<SceneObject> camera = SceneObject::Create("SpotCamera");
        counter = camera->AddComponent<EnableCounter>();
        // Adding the component to an active object can already count as an enable, so the tests
        // start from zero here.
        counter->enables = 0;
        overlay = SceneObject::Create("Black_StandOut");
        // Starts hidden, so that an active overlay can only come from a switch.
        overlay->SetActive(false);
        spot = SceneObject::Create("SwitchLayer")->AddComponent<SwitchLayer>();
        spot->cameGo = camera;
        spot->balck_StandOut = overlay;
    }

    // A unit of two renderers (its body and a child's) on the layer "Player".
    static Handle<SceneObject> Unit(const char* name) {
        Handle<SceneObject> unit = SceneObject::Create(name);
        unit->AddComponent<SpriteRenderer>();
        Handle<SceneObject> weapon = SceneObject::Create("Weapon", &unit->transform());
        weapon->AddComponent<SpriteRenderer>();
        // Runs after the child is attached, since it has to reach the weapon as well as the body.
        unit->SetLayerRecursively(Layers::NameToLayer("Player"));
        return unit;
    }
    // Gives one name when body and weapon agree and both, as in "UI/Player", when they don't, so a
    // unit that was only half moved fails a comparison with a single name. It needs a first child,
    // which Unit provides.
    static std::string LayerOf(const Handle<SceneObject>& unit) {
        std::string body = Layers::LayerToName(unit->layer);
        std::string weapon = Layers::LayerToName(unit->transform().GetChild(0)->sceneObject().layer);
        return body == weapon ? body : body + "/" + weapon;
    }
    // Counts 45 frames to a second. The half rounds to the nearest frame: 1.2 s gives 54.5, cut to
    // 54, and a product just under 54 would still give 54.
    static void Seconds(float s) { Frames(static_cast<int>(s * 45 + 0.5f)); }

    Handle<SwitchLayer> spot;
    Handle<EnableCounter> counter;
    Handle<SceneObject> overlay;
};

// A is lifted at 0 s and due back at 2 s, B at 1 s and due back at 3 s. The checks fall at 2.2 s,
// when only A is back, and at 3.2 s, when both are.
TEST_F(LayerSwitch, TheOverlayStaysUntilTheLastRestore) {
    Handle<SceneObject> a = Unit("A"), b = Unit("B");
    EXPECT_EQ(SwitchLayer::Instance, spot);
    spot->Switch(a, "UI", "Player", 2);
    EXPECT_EQ(LayerOf(a), "UI");
    EXPECT_TRUE(overlay->activeSelf());
    EXPECT_EQ(counter->enables, 1) << "the camera is switched off and on after a layer change";
    Seconds(1);
    spot->Switch(b, "UI", "Player", 2);
    Seconds(1.2f);
    EXPECT_EQ(LayerOf(a), "Player");
    EXPECT_EQ(LayerOf(b), "UI");
    EXPECT_TRUE(overlay->activeSelf()) << "B is still in the spotlight";
    Seconds(1);
    EXPECT_EQ(LayerOf(b), "Player");
    EXPECT_FALSE(overlay->activeSelf());
    EXPECT_TRUE(spot->dic.empty());
    // Two lifts and two restores, each of which changed a layer and so toggled the camera once.
    EXPECT_EQ(counter->enables, 4);
}

// The closed battle destroys the switcher, which its static still names: what it lifted must not live on in it.
TEST_F(LayerSwitch, ADestroyedSwitcherKeepsNothingOfWhatItLifted) {
    // A frame passes before the count, so that anything setup left to be freed doesn't go between
    // the two counts.
    Frames(1);
    const size_t before = HandleTable::LiveSlotCount();
    {
        // The inner block ends this handle before the second count. Otherwise the test itself
        // would keep the unit's memory.
        Handle<SceneObject> a = Unit("A");
        // With five seconds to go, the restore is still pending when both objects are destroyed.
        spot->Switch(a, "UI", "Player", 5);
        Destroy(&spot->sceneObject());
        Destroy(a.Get());
    }
    Frames(2);
    EXPECT_EQ(SwitchLayer::Instance, spot);
    EXPECT_EQ(HandleTable::LiveSlotCount(), before) << "the lifted unit outlives the switcher's end";
}

// The first restore was due at 2 s and the repeat at 1 s moves it to 3 s. At 2.5 s the unit must
// still be lifted, and at 3.5 s it must be back.
TEST_F(LayerSwitch, ASwitchRepeatedBeforeItsRestoreProlongsTheSpotlight) {
    Handle<SceneObject> a = Unit("A");
    spot->Switch(a, "UI", "Player", 2);
    Seconds(1);
    spot->Switch(a, "UI", "Player", 2);
    EXPECT_EQ(counter->enables, 1) << "already on the layer: the camera is left alone";
    // A repeat replaces the object's entry and doesn't add a second one, so a single restore ends
    // the spotlight.
    ASSERT_EQ(spot->dic.size(), 1u);
    Seconds(1.5f);
    EXPECT_EQ(LayerOf(a), "UI") << "the first restore was replaced";
    EXPECT_TRUE(overlay->activeSelf());
    Seconds(1);
    EXPECT_EQ(LayerOf(a), "Player");
    EXPECT_FALSE(overlay->activeSelf());
}

TEST_F(LayerSwitch, AnObjectAlreadyOnTheLayerStillGetsItsRestore) {
    Handle<SceneObject> a = Unit("A");
    a->SetLayerRecursively(Layers::NameToLayer("UI"));
    spot->Switch(a, "UI", "Player", 1);
    // The unit was on "UI" beforehand, so the switch changes no layer and doesn't toggle the
    // camera. The restore does change it, which accounts for the single enable below.
    EXPECT_EQ(counter->enables, 0);
    EXPECT_TRUE(overlay->activeSelf());
    Seconds(1.2f);
    EXPECT_EQ(LayerOf(a), "Player");
    EXPECT_EQ(counter->enables, 1);
    EXPECT_FALSE(overlay->activeSelf());
}

// The unit is destroyed while its restore is pending. The restore must still remove the entry and
// hide the overlay when its second is up.
TEST_F(LayerSwitch, AUnitThatDiesInTheSpotlightLeavesNoDarkScreen) {
    Handle<SceneObject> a = Unit("A");
    spot->Switch(a, "UI", "Player", 1);
    Destroy(a.Get());
    Seconds(1.2f);
    EXPECT_TRUE(spot->dic.empty());
    EXPECT_FALSE(overlay->activeSelf());
    EXPECT_EQ(counter->enables, 1) << "nothing to restore, so the camera is left alone";
}

// The game starts a restore of its own through the by-name call; it runs like the one a switch starts.
TEST_F(LayerSwitch, TheGameCanStartARestoreByName) {
    Handle<SceneObject> a = Unit("A");
    spot->Switch(a, "UI", "Player", 5);
    const TypeInfo* type = TypeInfo::Find("SwitchLayer");
    ASSERT_NE(type, nullptr);
    // The lookup is by name and parameter count: the object, the layer to restore and the delay in
    // seconds.
    const MethodInfo* recover = type->FindMethod("Recover", 3);
    ASSERT_NE(recover, nullptr);
    // "Enemy" differs from the "Player" of the switch, so the layer at the end shows which restore
    // ran.
    std::vector<Value> args{Value::OfObject(a.Get()), Value::Text("Enemy"), Value(0.5f)};
    // The call only hands back a routine that hasn't begun; its delay counts from StartRoutine
    // below.
    auto routine = FromValue<UnstartedRoutine>(recover->Invoke(Value::OfObject(spot.Get()), args));
    ASSERT_TRUE(routine);
    spot->StartRoutine(std::move(*routine));
    // Checked at 0.3 s and 0.7 s, on either side of the half-second delay and long before the
    // switch's own five seconds.
    Seconds(0.3f);
    EXPECT_EQ(LayerOf(a), "UI");
    Seconds(0.4f);
    EXPECT_EQ(LayerOf(a), "Enemy");
    EXPECT_TRUE(spot->dic.empty()) << "the object's pending restore is forgotten";
    EXPECT_FALSE(overlay->activeSelf());
}

// Three switches that must be refused: an empty handle, an object without renderers and a layer
// name that doesn't exist. None may leave an entry or a dark screen behind.
TEST_F(LayerSwitch, NothingHappensWithoutAnObjectOrRenderers) {
    spot->Switch(Handle<SceneObject>(), "UI", "Player", 1);
    Handle<SceneObject> empty = SceneObject::Create("Empty");
    spot->Switch(empty, "UI", "Player", 1);
    Handle<SceneObject> a = Unit("A");
    spot->Switch(a, "NoSuchLayer", "Player", 1);
    EXPECT_TRUE(spot->dic.empty());
    EXPECT_FALSE(overlay->activeSelf());
    EXPECT_EQ(LayerOf(a), "Player");
}

// ---- Pause-proof animation ----

std::shared_ptr<SpriteAnimationClip> Clip(const char* name, int frames, float fps) {
    auto clip = std::make_shared<SpriteAnimationClip>();
    clip->name = name;
    clip->frames.resize(static_cast<size_t>(frames));
    clip->fps = fps;
    // Starts as a clip that plays once, so the loop mode the tests find later has to come from the
    // component.
    clip->wrapMode = SpriteWrapMode::Once;
    return clip;
}

Handle<SpriteAnimator> Animated(const char* name) {
    Handle<SceneObject> o = SceneObject::Create(name);
    o->AddComponent<SpriteRenderer>();
    Handle<SpriteAnimator> animator = o->AddComponent<SpriteAnimator>();
    // Both idle clips are on offer, so the one that plays shows the component's choice. Each lasts
    // 10 s (100 frames at 10 a second), well beyond the one second the timing tests measure.
    animator->library = {Clip("idle45-down", 100, 10), Clip("idle45-up", 100, 10)};
    return animator;
}

using PauseProof = WorldTest;

TEST_F(PauseProof, SpritesLoopTheirIdleClipFacingTheirSide) {
    Handle<SpriteAnimator> enemy = Animated("Enemy");
    // Set to the opposite of what is expected, so the check fails if the component leaves the flip
    // alone.
    enemy->GetComponent<SpriteRenderer>()->flipX = true;
    enemy->sceneObject().AddComponent<UnPauseSpriteAnimator>();
    // No frame has run since the component was added: it picks and starts the clip as it is
    // attached.
    EXPECT_TRUE(enemy->IsPlaying("idle45-down"));
    EXPECT_EQ(enemy->CurrentClip()->wrapMode, SpriteWrapMode::Loop);
    EXPECT_FALSE(enemy->GetComponent<SpriteRenderer>()->flipX);

    Handle<SpriteAnimator> player = Animated("Player");
    player->sceneObject().AddComponent<UnPauseSpriteAnimatorWithPlayer>();
    EXPECT_TRUE(player->IsPlaying("idle45-up"));
    EXPECT_EQ(player->CurrentClip()->wrapMode, SpriteWrapMode::Loop);
    EXPECT_TRUE(player->GetComponent<SpriteRenderer>()->flipX);
}

TEST_F(PauseProof, SpritesAdvanceByRealTimeOnlyWhileTheGameIsPaused) {
    struct Case {
        float timeScale;
        float extra; // seconds of the clip the component adds over the animator's own clock in one second
    };
    // Paused, the plain animator gains 0 s and the proof one 1 s. At half speed both gain 0.5 s
    // and at full speed both gain 1 s, so a component that also added time outside a pause would
    // show up as extra.
    for (Case c : {Case{0, 1}, Case{0.5f, 0}, Case{1, 0}}) {
        SCOPED_TRACE(c.timeScale);
        // Each case starts from a fresh world, without the animators and time scale of the one
        // before.
        ResetAll();
        // The control: the same clip without the component, so that subtracting its gain leaves
        // only what the component added.
        Handle<SpriteAnimator> plain = Animated("Plain");
        plain->Play("idle45-down");
        Handle<SpriteAnimator> proof = Animated("Proof");
        proof->sceneObject().AddComponent<UnPauseSpriteAnimator>();
        Frames(1);
        Time::SetTimeScale(c.timeScale);
        const float plainStart = plain->ClipTimeSeconds(), proofStart = proof->ClipTimeSeconds();
        // One second of real time. The tolerance of 0.05 s is a little over two frames.
        Frames(45);
        const float plainGain = plain->ClipTimeSeconds() - plainStart;
        const float proofGain = proof->ClipTimeSeconds() - proofStart;
        EXPECT_NEAR(plainGain, c.timeScale, 0.05f);
        EXPECT_NEAR(proofGain - plainGain, c.extra, 0.05f);
    }
}

TEST_F(PauseProof, ParticlesAdvanceByRealTimeOnlyWhileTheGameIsPaused) {
    for (float timeScale : {0.0f, 0.5f}) {
        SCOPED_TRACE(timeScale);
        ResetAll();
        Handle<SceneObject> effect = SceneObject::Create("Effect");
        // The system sits on a child while the component goes on the parent, so the component has
        // to find systems below its own object.
        Handle<ParticleSystem> system =
            SceneObject::Create("Sparks", &effect->transform())->AddComponent<ParticleSystem>();
        // Far longer than the second measured, so the system's clock doesn't reach its end during
        // the test.
        system->duration = 100;
        effect->AddComponent<UnPauseParticle>();
        Frames(1);
        Time::SetTimeScale(timeScale);
        const float start = system->time();
        Frames(45);
        // Paused, the component steps the system by real time; otherwise the system runs on game time alone.
        EXPECT_NEAR(system->time() - start, timeScale == 0 ? 1.0f : timeScale, 0.05f);
    }
}

// ---- The hero-story intro armies ----

class ContentTest : public WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        content_.Install(Root());
        // Both actor templates carry the two movement components that the intro has to switch off.
        for (int model : {151101, 220001})
            WriteTemplate(Root(), "NewPrefabs/BattleSystem/Actor/Actor" + std::to_string(model),
                          R"({"components": [{"type": "SpriteRenderer"}, {"type": "SpriteAnimator"},
                {"type": "SteeringForSectorObstacle"}, {"type": "LocomotionController"}]})");
        // An output file stream doesn't create folders, so this one must exist before the scenes
        // are written.
        std::filesystem::create_directories(Root() / "Scenes");
        // Writes two scenes that differ only in AutoReplay. Each stream is a temporary, so its
        // file is flushed and closed by the end of the statement.
        for (bool autoReplay : {true, false})
            std::ofstream(Root() / "Scenes" / (autoReplay ? "Replayed.scene.json" : "OnSpace.scene.json"))
                << R"({"objects": [{"name": "Marker"}, {"name": "Replayer", "components": [{"type": "Replay",
                    "replayTimer": 1, "playSpeed": 2, "AutoReplay": )"
                << (autoReplay ? "true" : "false") << "}]}]}";
    }
    // Undoes the setup in reverse: the content goes back before the world it was installed in is
    // torn down.
    void TearDown() override {
        content_.Restore();
        WorldTest::TearDown();
    }
    static std::filesystem::path Root() { return ScratchFolder("garrison_intro"); }

private:
    ScratchContent content_;
};

using IntroArmies = ContentTest;

TEST_F(IntroArmies, EachPositionGetsAStandingFileOfSixFigures) {
    Handle<SceneObject> holder = SceneObject::Create("Intro");
    // The layer is set before the figures are made, and they are expected to take it over from the
    // holder.
    holder->layer = Layers::NameToLayer("Enemy");
    Handle<HeroStoryBattleAnimation> intro = holder->AddComponent<HeroStoryBattleAnimation>();
    for (int i = 0; i < 3; ++i)
        intro->m_myposlist.push_back(SceneObject::Create("Mine"));
    intro->m_enemyposlist.push_back(SceneObject::Create("Theirs"));
    intro->InitAnimation();

    // Six figures for each position: three of ours make 18, one of theirs makes 6.
    EXPECT_EQ(intro->m_myanimlist.size(), 18u);
    EXPECT_EQ(intro->m_enemyanimlist.size(), 6u);
    Transform& file = intro->m_myposlist[1]->transform();
    ASSERT_EQ(file.childCount(), 6);
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        SceneObject& figure = file.GetChild(i)->sceneObject();
        // Each figure stands 0.2 further left and 0.17 higher than the one before, so the sixth is
        // at (-1.0, 0.85) from its position.
        EXPECT_NEAR(figure.transform().localPosition().x, -0.2f * i, 1e-5f);
        EXPECT_NEAR(figure.transform().localPosition().y, 0.17f * i, 1e-5f);
        EXPECT_EQ(figure.layer, holder->layer);
        EXPECT_EQ(figure.GetComponent<SpriteRenderer>()->sortingOrder, 12);
        EXPECT_FALSE(figure.GetComponent<LocomotionController>()->enabled()) << "the figures stand still";
        EXPECT_FALSE(figure.GetComponent<SteeringForSectorObstacle>()->enabled());
    }
}

using DeveloperReplay = ContentTest;

// Identifies one loading of the scene: a reload creates the marker anew, with another instance id.
// A scene with a "Marker" must be loaded.
int MarkerId() {
    return SceneObject::Find("Marker")->GetInstanceID();
}

TEST_F(DeveloperReplay, ReloadsItsSceneOnItsTimerAtItsSpeed) {
    SceneLoader::LoadNow("Replayed", LoadSceneMode::Single);
    const int first = MarkerId();
    Frames(2);
    EXPECT_EQ(Time::timeScale(), 2);
    Frames(15); // 0.38 s of real time: 0.76 s of game time
    EXPECT_EQ(MarkerId(), first);
    // That makes 25 frames, about 0.56 s of real time or 1.1 s at double speed, just past the
    // timer of 1 s.
    Frames(8);
    EXPECT_NE(MarkerId(), first) << "reloaded after a second of game time";
}

TEST_F(DeveloperReplay, ReloadsOnTheSpaceKeyWhenNotOnItsOwn) {
    SceneLoader::LoadNow("OnSpace", LoadSceneMode::Single);
    const int first = MarkerId();
    // Nearly twice the 25 frames that were enough for the self-replaying scene, so the timer
    // plainly isn't at work here.
    Frames(45);
    EXPECT_EQ(MarkerId(), first);
    // The key is down for a single frame and released before the next, which gives the reload time
    // to finish before the marker is looked up again.
    Input::InjectKey(KeyCode::Space, true);
    Frames(1);
    Input::InjectKey(KeyCode::Space, false);
    Frames(1);
    EXPECT_NE(MarkerId(), first);
}

} // namespace
} // namespace garrison::testing
