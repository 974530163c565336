#include "render_fixture.h"

#include "engine/platform/input.h"
#include "engine/reflect.h"
#include "engine/render/animator.h"
#include "engine/render/debug_draw.h"
#include "engine/render/sprite_animator.h"

#include <string>
#include <vector>

namespace garrison::testing {
namespace {

std::vector<std::string> calls;

class Listener : public Behaviour {
public:
    void OnForwardComplete() { calls.push_back("forward"); }
    void OnBackComplete() { calls.push_back("back"); }
    void Say(std::string what) { calls.push_back("say " + what); }
    void OnClick() { calls.push_back("click " + name); }
};

GARRISON_REFLECT(Listener) {
    r.Base<Behaviour>();
    r.Method("OnForwardComplete", &Listener::OnForwardComplete);
    r.Method("OnBackComplete", &Listener::OnBackComplete);
    r.Method("Say", &Listener::Say);
    r.Method("OnClick", &Listener::OnClick);
}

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
    c->states.push_back({"Forward",
                         Clip("fwd", 4, SpriteWrapMode::Once),
                         1,
                         {{"Back", "IsBack", true}},
                         {{3, "OnForwardComplete", ""}}});
    c->states.push_back({"Back",
                         Clip("back", 4, SpriteWrapMode::Once),
                         1,
                         {{"Forward", "IsForward", true}},
                         {{3, "OnBackComplete", ""}, {0, "Say", "hi"}}});
    return c;
}

class Animators : public RenderTest {
protected:
    void SetUp() override {
        RenderTest::SetUp();
        calls.clear();
    }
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
    a->SetBool("IsBack", false);
    a->SetBool("IsForward", true);
    a->Step(0.01f);
    EXPECT_EQ(a->currentState(), "Forward");
    a->SetBool("IsForward", false);
    a->Step(0.25f);
    EXPECT_TRUE(calls.empty());
    a->Step(0.1f); // frame 3 reached
    EXPECT_EQ(calls, (std::vector<std::string>{"forward"}));
    a->Step(1);
    EXPECT_TRUE(a->currentStateEnded());
    EXPECT_EQ(calls.size(), 1u) << "an ended state fires nothing more";

    a->SetBool("IsBack", true);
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
    a->Step(0.1f);
    EXPECT_EQ(a->currentFrame(), 2);
    a->speed = 0;
    a->Step(1);
    EXPECT_EQ(a->currentFrame(), 2);
    EXPECT_FALSE(a->Play("Missing"));
    EXPECT_EQ(a->currentState(), "Forward");
}

TEST_F(Animators, UnknownParameterIsIgnored) {
    Handle<Animator> a = Make(TwoWay());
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

// ---- Sprite button ----

class SpriteButtons : public RenderTest {
protected:
    void SetUp() override {
        RenderTest::SetUp();
        calls.clear();
        Input::Reset();
        Input::Install();
    }
    Handle<SpriteButton> Button(Vector3 at, std::string name) {
        Handle<SpriteRenderer> sprite = Square(at, Color::White(), 20);
        sprite->sceneObject().name = name;
        Handle<Listener> listener = sprite->sceneObject().AddComponent<Listener>();
        listener->name = std::move(name);
        return sprite->sceneObject().AddComponent<SpriteButton>();
    }
    static void Tap(Vector2 down, Vector2 up) {
        Input::InjectMouseMove(down);
        Input::InjectMouseButton(0, true);
        Frames(1);
        Input::InjectMouseMove(up);
        Input::InjectMouseButton(0, false);
        Frames(2);
    }
};

TEST_F(SpriteButtons, PressAndReleaseOnTheSpriteSendsTheMessage) {
    PixelCamera();
    Button({20, 0, 0}, "hero");
    Tap({100, 60}, {105, 65});
    EXPECT_EQ(calls, (std::vector<std::string>{"click hero"}));
}

TEST_F(SpriteButtons, ReleaseElsewhereOrMissIsNoClick) {
    PixelCamera();
    Button({20, 0, 0}, "hero");
    Tap({100, 60}, {20, 20});
    Tap({20, 20}, {100, 60});
    Tap({60, 60}, {60, 60});
    EXPECT_TRUE(calls.empty());
}

TEST_F(SpriteButtons, TopmostSpriteTakesTheClickAndTargetObjectReceivesIt) {
    PixelCamera();
    Handle<SpriteButton> under = Button({0, 0, 0}, "under");
    Handle<SpriteButton> over = Button({5, 0, 0}, "over");
    under->GetComponent<SpriteRenderer>()->sortingOrder = 1;
    Tap({83, 60}, {83, 60});
    EXPECT_EQ(calls, (std::vector<std::string>{"click under"}));
    calls.clear();
    Handle<SceneObject> target = SceneObject::Create("target");
    target->AddComponent<Listener>()->name = "target";
    under->targetObject = target;
    Tap({83, 60}, {83, 60});
    EXPECT_EQ(calls, (std::vector<std::string>{"click target"}));
}

TEST_F(SpriteButtons, SpriteOnAChildCounts) {
    PixelCamera();
    Handle<SceneObject> unit = SceneObject::Create("unit");
    unit->AddComponent<Listener>()->name = "unit";
    Handle<SpriteRenderer> body = Square({-30, 0, 0}, Color::White(), 20);
    body->transform().SetParent(&unit->transform());
    unit->AddComponent<SpriteButton>();
    Tap({50, 60}, {50, 60});
    EXPECT_EQ(calls, (std::vector<std::string>{"click unit"}));
}

TEST_F(SpriteButtons, DestroyedButtonBetweenPressAndReleaseIsSafe) {
    PixelCamera();
    Handle<SpriteButton> b = Button({0, 0, 0}, "gone");
    Input::InjectMouseMove({80, 60});
    Input::InjectMouseButton(0, true);
    Frames(1);
    DestroyImmediate(&b->sceneObject());
    Input::InjectMouseButton(0, false);
    Frames(2);
    EXPECT_TRUE(calls.empty());
}

// ---- Debug drawing ----

using DebugDrawing = RenderTest;

TEST_F(DebugDrawing, LinesShowOverTheSceneForTheirDuration) {
    PixelCamera(Color::Black());
    Square({0, 0, 0}, Color::Blue(), 40);
    DebugDraw::Line({-50, 0, 0}, {50, 0, 0}, Color::Red(), 0);
    Frames(1);
    EXPECT_TRUE(Near(At(80, 60), Color::Red())) << Str(At(80, 60));
    EXPECT_TRUE(Near(At(40, 60), Color::Red()));
    Frames(1);
    EXPECT_TRUE(Near(At(80, 60), Color::Blue())) << "a one-frame line is gone";
    DebugDraw::Label({0, 0, 0}, "label", Color::Green(), 5);
    Frames(3);
    EXPECT_EQ(DebugDraw::pendingCount(), 1);
    DebugDraw::Clear();
    EXPECT_EQ(DebugDraw::pendingCount(), 0);
    Graphics::Shutdown();
    DebugDraw::Line({0, 0, 0}, {1, 1, 0}, Color::Red(), 100); // nothing could show or expire it
    EXPECT_EQ(DebugDraw::pendingCount(), 0);
}

} // namespace
} // namespace garrison::testing
