/*
 * Steps animators by hand through small controllers and checks the current state, the frame shown
 * and the methods that animation events call. Clip and TwoWay build the data, and Make puts an
 * animator on an object that also has a sprite renderer and a Listener. Event calls leave their
 * mark in the shared list named calls, which SetUp empties before a test starts.
 */
#include "listener.h"
#include "render_fixture.h"

#include "engine/reflect.h"
#include "engine/render/animator.h"
#include "engine/render/sprite_animator.h"

#include <string>
#include <vector>

namespace garrison::testing {
namespace {

// Ten frames per second make a frame last 0.1 s, from which the step times below follow: 0.25 s
// into a clip shows frame 2, 0.35 s frame 3. Frames get a texture and sprite of their own, so they
// can be told apart by pointer.
std::shared_ptr<SpriteAnimationClip> Clip(const char* name, int frames, SpriteWrapMode mode) {
    auto clip = std::make_shared<SpriteAnimationClip>();
    clip->name = name;
    clip->fps = 10;
    clip->wrapMode = mode;
    for (int i = 0; i < frames; ++i)
        clip->frames.push_back({Sprite::Create(std::make_shared<Texture2D>(1, 1)), false, {}, 0, 0});
    return clip;
}

// The two-way animation of the club effect: idle, forward and back, switched by "IsForward" and "IsBack".
std::shared_ptr<AnimatorController> TwoWay() {
    auto c = std::make_shared<AnimatorController>();
    c->parameters = {{"IsForward", false}, {"IsBack", false}};
    c->states.push_back({"Idle",
                         Clip("idle", 1, SpriteWrapMode::Loop),
                         1,
                         {{"Forward", "IsForward", true}, {"Back", "IsBack", true}},
                         {}});
    // The transition names its target state, the parameter and the value that triggers it; the
    // event names its frame, the method and a text argument.
    c->states.push_back({"Forward",
                         Clip("fwd", 4, SpriteWrapMode::Once),
                         1,
                         {{"Back", "IsBack", true}},
                         {{3, "OnForwardComplete", ""}}});
    // The events are listed with frame 3 before frame 0, so a test can see that they fire in frame
    // order and not in list order.
    c->states.push_back({"Back",
                         Clip("back", 4, SpriteWrapMode::Once),
                         1,
                         {{"Forward", "IsForward", true}},
                         {{3, "OnBackComplete", ""}, {0, "Say", "hi"}}});
    return c;
}

// Gives its animator a new controller when told to, as a finished intro hands over to the battle's animation.
class ControllerSwapper : public Behaviour {
public:
    void Swap() {
        calls.push_back("swap");
        GetComponent<Animator>()->runtimeAnimatorController = std::make_shared<AnimatorController>();
    }
};

GARRISON_REFLECT(ControllerSwapper) {
    r.Base<Behaviour>();
    r.Method("Swap", &ControllerSwapper::Swap);
}

class Animators : public RenderTest {
protected:
    void SetUp() override {
        RenderTest::SetUp();
        calls.clear();
    }
    // Activation is held back until the controller is set, so the animator does not become active
    // without one. The controller is moved in; a caller that keeps no pointer leaves the animator
    // as its owner.
    Handle<Animator> Make(std::shared_ptr<AnimatorController> controller) {
        Handle<SceneObject> o = SceneObject::Create("club");
        o->AddComponent<SpriteRenderer>();
        o->AddComponent<Listener>();
        World::Get().HoldActivation();
        Handle<Animator> a = o->AddComponent<Animator>();
        a->runtimeAnimatorController = std::move(controller);
        World::Get().ReleaseActivation();
        return a;
    }
};

TEST_F(Animators, BoolParametersDriveTransitionsAndEventsCallMethodsByName) {
    Handle<Animator> a = Make(TwoWay());
    EXPECT_EQ(a->currentState(), "Idle");
    // A parameter that is false does not satisfy a transition that waits for true.
    a->SetBool("IsBack", false);
    a->SetBool("IsForward", true);
    a->Step(0.01f);
    EXPECT_EQ(a->currentState(), "Forward");
    a->SetBool("IsForward", false);
    // Reaches frame 2, one short of the event on frame 3.
    a->Step(0.25f);
    EXPECT_TRUE(calls.empty());
    a->Step(0.1f); // frame 3 reached
    EXPECT_EQ(calls, (std::vector<std::string>{"forward"}));
    a->Step(1);
    EXPECT_TRUE(a->currentStateEnded());
    EXPECT_EQ(calls.size(), 1u) << "an ended state fires nothing more";

    a->SetBool("IsBack", true);
    // One step takes the transition and plays the whole clip, so the events of frames 0 and 3 both
    // arrive, in that order.
    a->Step(0.5f);
    EXPECT_EQ(a->currentState(), "Back");
    EXPECT_EQ(calls, (std::vector<std::string>{"forward", "say hi", "back"}));
    EXPECT_TRUE(a->GetBool("IsBack"));
    EXPECT_FALSE(a->GetBool("NoSuchParameter"));
}

TEST_F(Animators, SpeedScalesTimeAndPlayJumps) {
    Handle<Animator> a = Make(TwoWay());
    ASSERT_TRUE(a->Play("Forward"));
    a->speed = 2;
    // At double speed 0.1 s counts as 0.2 s, which is frame 2. At speed 0 even a whole second
    // leaves the frame where it is.
    a->Step(0.1f);
    EXPECT_EQ(a->currentFrame(), 2);
    a->speed = 0;
    a->Step(1);
    EXPECT_EQ(a->currentFrame(), 2);
    // A failed jump reports false and keeps the current state.
    EXPECT_FALSE(a->Play("Missing"));
    EXPECT_EQ(a->currentState(), "Forward");
}

TEST_F(Animators, UnknownParameterIsIgnored) {
    Handle<Animator> a = Make(TwoWay());
    // Setting an unknown name must not create the parameter, hence the false read back.
    a->SetBool("Typo", true);
    EXPECT_FALSE(a->GetBool("Typo"));
    a->Step(0.1f);
    EXPECT_EQ(a->currentState(), "Idle");
}

TEST_F(Animators, ShowsTheStateClipOnTheSpriteRenderer) {
    auto controller = TwoWay();
    Handle<Animator> a = Make(controller);
    a->Play("Back");
    a->Step(0.25f);
    EXPECT_EQ(a->GetComponent<SpriteRenderer>()->sprite, controller->states[2].clip->frames[2].sprite);
}

TEST_F(Animators, EventThatReplacesTheControllerEndsTheOldStatesEvents) {
    // The only reference to the old controller is the animator's, so the swap frees the state being walked.
    auto controller = std::make_shared<AnimatorController>();
    controller->states.push_back({"Intro",
                                  Clip("intro", 4, SpriteWrapMode::Once),
                                  1,
                                  {},
                                  {{1, "Swap", ""}, {1, "Say", "late"}, {2, "Say", "after"}}});
    Handle<Animator> a = Make(std::move(controller));
    a->sceneObject().AddComponent<ControllerSwapper>();
    // Swap fires on frame 1. What follows it must be dropped, both "late" on the same frame and
    // "after" on frame 2, because the state they belong to is gone.
    a->Step(0.35f); // frames 1 to 3 in one step
    EXPECT_EQ(calls, (std::vector<std::string>{"swap"}));
    a->Step(0.1f);
    EXPECT_EQ(calls.size(), 1u);
}

} // namespace
} // namespace garrison::testing
