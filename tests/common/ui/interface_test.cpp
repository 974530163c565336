// Interface components: gradient colouring, counting text, speed tweens, event and click forwarding, swipes.

#include "world_fixture.h"

#include "common/ui/drag_helper.h"
#include "common/ui/energy_sprite_btn_listen.h"
#include "common/ui/event_trigger_listener.h"
#include "common/ui/image_anima.h"
#include "common/ui/speed_tween.h"
#include "common/ui/text_progr_incre_effect.h"
#include "common/ui/ui_gradient.h"
#include "common/ui/ui_helper.h"
#include "engine/log.h"
#include "engine/platform/input.h"
#include "engine/platform/screen.h"
#include "engine/reflect.h"
#include "engine/render/camera.h"
#include "engine/scene_object.h"
#include "engine/time.h"
#include "engine/transform.h"
#include "engine/tween/tweens.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"

#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace garrison::testing {
namespace {

using InterfaceTest = WorldTest;

// Builds small scenes, drives the interface components in them and compares the results with
// worked values; the opening test instead looks members up in the reflection data by type and
// name. The tests share the world fixture, where Frames advances time, so counting, tweens and
// springs move between calls to it, while handlers called directly take effect at once. Helpers
// build the inputs: a two-quad mesh for gradients, a text with its counter, and callbacks that
// clear themselves while running. SkillButton sends injected mouse input through a real event
// system, whereas Swipe calls the drag handlers itself and supplies the pointer position through
// Input. Callback order, error counts and positions are recorded and compared after the action.
TEST(InterfaceContract, EveryMemberTheGameCodeReachesByNameIsReflected) {
    struct Member {
        const char* type;
        const char* name;
        size_t methods; // overloads expected; 0 for a field or property
    };
    // The 3 for RegisterFun_Click stands for the forms used further down: an object with a plain
    // callback, a button with a plain callback, and an object with a callback that receives the
    // object. Adding or removing an overload fails here until the count is changed with it.
    for (Member m : {Member{"UiHelper", "RegisterFun_Click", 3},
                     {"UiHelper", "SetUISprite", 1},
                     {"UiSpriteAnimation", "ChangeSpriteAnimation", 1},
                     {"UiSpriteAnimation", "Play", 1},
                     {"UiSpriteAnimation", "Loop", 0},
                     {"UiTextSizeFitter", "Text", 0},
                     {"UiTextSizeFitter", "SizeData", 0},
                     {"TextProgrIncreEffect", "SetTotalValue", 1},
                     {"TextProgrIncreEffect", "FixValue", 1},
                     {"TextProgrIncreEffect", "SetValueAction", 0},
                     {"TextProgrIncreEffect", "finish", 0},
                     {"DragHelper", "SetNextOrPreEffect", 1},
                     {"DragHelper", "endDragAction", 0},
                     {"EventTriggerListener", "Get", 1},
                     {"EventTriggerListener", "m_OnClick", 0},
                     {"EventTriggerListener", "m_OnPointerDown", 0},
                     {"EventTriggerListener", "m_OnPointerUp", 0},
                     {"EventTriggerListener", "m_OnBeginDrag", 0},
                     {"EventTriggerListener", "m_OnDragEnd", 0},
                     {"EventTriggerListener", "m_OnPointerEnter", 0},
                     {"EventTriggerListener", "m_OnPointerExit", 0},
                     {"SpeedTween", "MoveBySpeed", 1},
                     {"RollCurve", "curve", 0}}) {
        SCOPED_TRACE(std::string(m.type) + "." + m.name);
        const TypeInfo* type = TypeInfo::Find(m.type);
        // A missing type ends the whole test here, because the lookups below dereference the
        // pointer.
        ASSERT_NE(type, nullptr);
        if (m.methods == 0)
            EXPECT_NE(type->FindField(m.name), nullptr);
        else
            EXPECT_EQ(type->FindMethods(m.name).size(), m.methods);
    }
    // The type lookups here need no null check of their own: both types are in the list above, and
    // the loop would have ended the test had one been missing.
    const FieldInfo* text = TypeInfo::Find("UiTextSizeFitter")->FindField("Text");
    ASSERT_NE(text, nullptr);
    EXPECT_TRUE(text->isProperty); // a by-name step names the kind
    EXPECT_FALSE(TypeInfo::Find("UiSpriteAnimation")->FindField("Loop")->isProperty);
}

// Two quads stacked on y (0..10 and 10..20), like two lines of glyphs, all vertices white.
VertexHelper TwoQuads() {
    // Vertices 0 to 3 belong to the lower quad and 4 to 7 to the upper one. Their y values are 0,
    // 10, 10, 0 and then 10, 20, 20, 10, so vertex 1 lies on the shared edge and vertex 5 at the
    // very top; the gradient tests pick vertices by these indices.
    VertexHelper mesh;
    for (float y0 : {0.0f, 10.0f}) {
        // Taken before the four vertices are added, so the triangle indices start at 0 for the
        // first quad and at 4 for the second.
        int base = mesh.currentVertCount();
        mesh.AddVert({0, y0, 0}, Color32{}, {0, 0});
        mesh.AddVert({0, y0 + 10, 0}, Color32{}, {0, 1});
        mesh.AddVert({10, y0 + 10, 0}, Color32{}, {1, 1});
        mesh.AddVert({10, y0, 0}, Color32{}, {1, 0});
        mesh.AddTriangle(base, base + 1, base + 2);
        mesh.AddTriangle(base + 2, base + 3, base);
    }
    return mesh;
}

// Leaves type, blend mode and offset at their defaults. Each call makes a new object, so settings
// from one case do not carry over to the next.
Handle<UiGradient> GradientOn() {
    Handle<SceneObject> o = SceneObject::Create("label", nullptr, true);
    o->AddComponent<Image>();
    return o->AddComponent<UiGradient>();
}

TEST_F(InterfaceTest, VerticalGradientSpansTheWholeMeshNotEachQuad) {
    Handle<UiGradient> g = GradientOn();
    g->SetGradientType(UiGradient::Type::Vertical);
    VertexHelper mesh = TwoQuads();
    g->ModifyMesh(mesh);
    // Multiply with white vertices shows the black-to-white gradient unchanged.
    EXPECT_EQ(mesh.vertices()[0].color, (Color32{0, 0, 0, 255}));       // y 0
    // The position is 10 / 20 = 0.5 of the whole height, which gives 127.5, hence the tolerance of
    // 1. A gradient restarted for each quad would give 255 here, since vertex 1 is the top of its
    // own quad.
    EXPECT_NEAR(mesh.vertices()[1].color.r, 128, 1);                    // y 10, the middle of the text
    EXPECT_EQ(mesh.vertices()[5].color, (Color32{255, 255, 255, 255})); // y 20
    EXPECT_EQ(mesh.vertices()[1].uv0, Vector2(0, 1));                   // other attributes unchanged
}

TEST_F(InterfaceTest, GradientBlendModesAndOffset) {
    struct Case {
        UiGradient::Blend blend;
        float offset;
        int vertex;
        uint8_t expected;
    };
    // Add on white stays at 255 at both ends, so the sum has to saturate rather than wrap. An
    // offset is taken off the gradient position: with 0.5, vertex 1 goes from 0.5 to 0 and turns
    // black, and vertex 5 goes from 1 to 0.5 and comes out near 128.
    for (Case c : {Case{UiGradient::Blend::Add, 0, 0, 255}, Case{UiGradient::Blend::Add, 0, 5, 255},
                   Case{UiGradient::Blend::Override, 0, 5, 255}, Case{UiGradient::Blend::Override, 0.5f, 1, 0},
                   Case{UiGradient::Blend::Multiply, 0.5f, 5, 128}}) {
        SCOPED_TRACE(static_cast<int>(c.blend));
        Handle<UiGradient> g = GradientOn();
        g->SetGradientType(UiGradient::Type::Vertical);
        g->SetBlendMode(c.blend);
        g->SetOffset(c.offset);
        VertexHelper mesh = TwoQuads();
        g->ModifyMesh(mesh);
        EXPECT_NEAR(mesh.vertices()[c.vertex].color.g, c.expected, 1);
    }
}

TEST_F(InterfaceTest, GradientOnFlatMeshOrDisabledComponentIsSafe) {
    Handle<UiGradient> g = GradientOn();
    // All three vertices have x 5 and differ in y alone. No type is set, so this runs the default,
    // horizontal direction, and the expected black is the start colour of the gradient.
    VertexHelper flat;
    flat.AddVert({5, 0, 0}, Color32{}, {0, 0});
    flat.AddVert({5, 1, 0}, Color32{}, {0, 0});
    flat.AddVert({5, 2, 0}, Color32{}, {0, 0});
    flat.AddTriangle(0, 1, 2);
    g->ModifyMesh(flat); // horizontal extent 0: no division by zero
    EXPECT_EQ(flat.vertices()[0].color, (Color32{0, 0, 0, 255}));
    // A disabled component must leave the mesh as it came, so the vertices keep the default white.
    g->SetEnabled(false);
    VertexHelper mesh = TwoQuads();
    g->ModifyMesh(mesh);
    EXPECT_EQ(mesh.vertices()[0].color, Color32{});
}

// The two counts are raised by callbacks that capture the whole Counter by reference, so a test
// installs them on its own local variable, after MakeCounter has returned.
struct Counter {
    Handle<TextProgrIncreEffect> effect;
    Handle<Text> text;
    int updates = 0, finishes = 0;
};

Counter MakeCounter(int frameInterval) {
    Counter c;
    Handle<SceneObject> o = SceneObject::Create("score", nullptr, true);
    c.text = o->AddComponent<Text>();
    c.effect = o->AddComponent<TextProgrIncreEffect>();
    // Set before a count starts; the tests below expect the value to move on frames whose number
    // is a multiple of this interval.
    c.effect->frameInterval = frameInterval;
    return c;
}

TEST_F(InterfaceTest, CountingTakesWholeStepsAndClampsToTheTarget) {
    struct Case {
        double from, to, step;
        int maxFrames;
    };
    // From 100 to 250 is 150, which takes 50 steps of 3. From 250 down to 100 in steps of 4, 37
    // steps cover 148 and the 38th would pass the target, so it is clamped to 100. From 0 to 0.5
    // the single step of 1 overshoots and is clamped too.
    for (Case k : {Case{100, 250, 3, 50}, Case{250, 100, -4, 38}, Case{0, 0.5, 1, 1}}) {
        SCOPED_TRACE(k.to);
        Counter c = MakeCounter(1);
        // FixValue shows the start value without counting towards it. It also runs SetValueAction,
        // so calling it before the callback is installed keeps that update out of the total.
        c.effect->FixValue(k.from, "{0}");
        c.effect->SetValueAction = [&c] { ++c.updates; };
        c.effect->finish = [&c] { ++c.finishes; };
        c.effect->SetTotalValue(k.to, "{0}");
        EXPECT_EQ(c.effect->stepValue(), k.step);
        int frames = 0;
        // The limit of 500 turns a count that never reaches its target into a failed comparison
        // instead of an endless loop.
        while (c.effect->shownValue() != k.to && frames < 500) {
            Frames(1);
            ++frames;
        }
        EXPECT_EQ(frames, k.maxFrames);
        EXPECT_EQ(c.updates, k.maxFrames);
        EXPECT_EQ(c.finishes, 1);
        EXPECT_EQ(c.text->text, TextProgrIncreEffect::FormatValue("{0}", k.to));
        // Further frames after the target must not call finish a second time.
        Frames(5);
        EXPECT_EQ(c.finishes, 1);
    }
}

TEST_F(InterfaceTest, CountingStepsOnlyOnFramesOfTheInterval) {
    for (int interval : {3, -3}) { // the multiples of -3 are those of 3
        SCOPED_TRACE(interval);
        Counter c = MakeCounter(interval);
        std::vector<int> frames;
        c.effect->SetValueAction = [&] { frames.push_back(Time::frameCount()); };
        c.effect->SetTotalValue(10, "{0}");
        // Going from 0 to 10 takes ten steps of 1. Any 40 consecutive frames contain at least 13
        // multiples of 3, so the count ends with frames to spare, and the list must still hold ten
        // updates.
        Frames(40);
        EXPECT_EQ(c.effect->shownValue(), 10);
        EXPECT_EQ(c.text->text, "10");
        ASSERT_EQ(frames.size(), 10u);
        // The frame number itself has to be divisible by 3; the interval is not measured from the
        // frame on which the count began.
        for (int f : frames)
            EXPECT_EQ(f % 3, 0) << f;
    }
}

TEST_F(InterfaceTest, EqualTargetFinishesAtOnceAndDestroyCallsPendingFinish) {
    Counter c = MakeCounter(3);
    c.effect->FixValue(7, "score {0:N0}");
    EXPECT_EQ(c.text->text, "score 7");
    int finished = 0;
    c.effect->finish = [&] { ++finished; };
    // The shown value is already 7, so finish runs inside this call, before a frame passes, and is
    // then cleared.
    c.effect->SetTotalValue(7, "{0}");
    EXPECT_EQ(finished, 1);
    EXPECT_FALSE(c.effect->finish);

    // Has to be assigned again, because the completed count above emptied it.
    c.effect->finish = [&] { ++finished; };
    c.effect->SetTotalValue(1000, "{0}");
    // No frame has run since the target of 1000 was set, so the count is still pending. Destroying
    // the component must call finish, so that code waiting for the end of the count is not left
    // waiting.
    DestroyImmediate(c.effect.Get());
    EXPECT_EQ(finished, 2);
}

// An interval of 0 cannot be used as a divisor for the frame number, so it is treated like 1: four
// frames take the value from 0 to 4.
TEST_F(InterfaceTest, ZeroFrameIntervalStepsEveryFrame) {
    Counter c = MakeCounter(0);
    c.effect->SetTotalValue(4, "{0}");
    Frames(4);
    EXPECT_EQ(c.effect->shownValue(), 4);
}

TEST_F(InterfaceTest, ThousandsSeparatorsAndFormats) {
    struct Case {
        double value;
        const char* text;
    };
    // One decimal is kept and the rest is cut off, not rounded: 123456.78 gives .7 where rounding
    // would give .8, and 0.05 gives 0.0. Whole numbers get no decimal part, and separators start
    // at 1,000.
    for (Case c : {Case{123456.78, "123,456.7"}, Case{1000, "1,000"}, Case{999, "999"}, Case{0.05, "0.0"},
                   Case{123456, "123,456"}, Case{1234567, "1,234,567"}, Case{0.00001, "0.0"}})
        EXPECT_EQ(TextProgrIncreEffect::GetDhFormat(c.value), c.text) << c.value;
    EXPECT_EQ(TextProgrIncreEffect::FormatValue("{0}", 250), "250");
    EXPECT_EQ(TextProgrIncreEffect::FormatValue("{0}", 0.00001), "0.00001"); // no exponent for everyday values
    // The width in D5 counts digits alone, so the minus sign comes on top of the five.
    EXPECT_EQ(TextProgrIncreEffect::FormatValue("{0:D5}", -12), "-00012");
    EXPECT_EQ(TextProgrIncreEffect::FormatValue("{0:D}", 1e300), "9223372036854775807"); // saturates
    // Doubled braces stand for literal ones, so {{max}} comes out as {max} and is not taken for a
    // placeholder.
    EXPECT_EQ(TextProgrIncreEffect::FormatValue("{0:N0}/{{max}}", 12345), "12,345/{max}");
    EXPECT_EQ(TextProgrIncreEffect::FormatValue("{0:F2}%", 1.5), "1.50%");
}

TEST_F(InterfaceTest, MoveBySpeedTakesDistanceOverSpeed) {
    Vector3 value{0};
    auto getter = [&] { return value; };
    auto setter = [&](Vector3 v) { value = v; };
    Tween::Ptr slow = SpeedTween::MoveBySpeed(getter, setter, {30, 40, 0}, 10);
    // The distance from the origin to (30, 40, 0) is 50, and 50 / 10 gives 5 seconds.
    EXPECT_FLOAT_EQ(slow->duration(), 5);
    // Both tweens write to the same variable, so the slow one is stopped before the second starts;
    // otherwise it could overwrite the final value.
    slow->Kill();
    // Speed 0 means arriving at once with duration 0, rather than dividing the distance by zero.
    Tween::Ptr instant = SpeedTween::MoveBySpeed(getter, setter, {30, 40, 0}, 0);
    EXPECT_FLOAT_EQ(instant->duration(), 0);
    Frames(2);
    EXPECT_EQ(value, Vector3(30, 40, 0));
}

TEST_F(InterfaceTest, EventTriggerListenerGetNeedsAGraphicAndIsIdempotent) {
    Handle<SceneObject> o = SceneObject::Create("skill", nullptr, true);
    // Error counts are compared with the value taken just before, so errors logged earlier do not
    // matter.
    int errors = Log::Count(Log::Level::Error);
    // Without a graphic the caller gets an empty handle and an error is logged, yet the listener
    // stays on the object. Later calls find that same component instead of adding another.
    EXPECT_FALSE(EventTriggerListener::Get(o));
    EXPECT_EQ(Log::Count(Log::Level::Error), errors + 1);
    Handle<EventTriggerListener> added = o->GetComponent<EventTriggerListener>();
    ASSERT_TRUE(added);
    Handle<Image> image = o->AddComponent<Image>();
    image->raycastTarget = false;
    EXPECT_EQ(EventTriggerListener::Get(o), added);
    EXPECT_EQ(EventTriggerListener::Get(o), added);
    // Get turns hits on for the graphic, even where they had been switched off just before.
    EXPECT_TRUE(image->raycastTarget);
}

TEST_F(InterfaceTest, EventTriggerListenerRunsEntriesThenDelegates) {
    Handle<SceneObject> o = SceneObject::Create("skill", nullptr, true);
    o->AddComponent<Image>();
    Handle<EventTriggerListener> l = EventTriggerListener::Get(o);
    std::vector<std::string> order;
    // Entries added through AddTrigger and the single delegate both run for one click, the entry
    // first.
    l->AddTrigger(EventTriggerType::PointerClick, [&](BaseEventData&) { order.push_back("entry"); });
    l->m_OnClick = [&](Handle<SceneObject> go) { order.push_back(go == o ? "click" : "wrong object"); };
    l->m_OnDragEnd = [&](Handle<SceneObject>) { order.push_back("end drag"); };
    l->m_OnMove = [&](Handle<SceneObject>, std::shared_ptr<AxisEventData> d) {
        order.push_back(d->moveDir == MoveDirection::Left ? "move left" : "move");
    };
    PointerEventData pointer;
    AxisEventData axis;
    axis.moveDir = MoveDirection::Left;
    l->OnPointerClick(pointer);
    l->OnEndDrag(pointer);
    l->OnMove(axis);
    l->OnPointerEnter(pointer); // no delegate: nothing happens
    EXPECT_EQ(order, (std::vector<std::string>{"entry", "click", "end drag", "move left"}));
}

TEST_F(InterfaceTest, DataDelegatesGetACopyTheyMayKeep) {
    Handle<SceneObject> o = SceneObject::Create("skill", nullptr, true);
    o->AddComponent<Image>();
    Handle<EventTriggerListener> l = EventTriggerListener::Get(o);
    std::shared_ptr<BaseEventData> cancel, deselect;
    std::shared_ptr<AxisEventData> move;
    l->m_OnCancel = [&](Handle<SceneObject>, std::shared_ptr<BaseEventData> d) {
        // The shared pointer outlives the callback; the checks after the inner block read the data
        // through it.
        cancel = d;
        d->Use();
    };
    l->m_OnDeselect = [&](Handle<SceneObject>, std::shared_ptr<BaseEventData> d) { deselect = d; };
    l->m_OnMove = [&](Handle<SceneObject>, std::shared_ptr<AxisEventData> d) { move = d; };
    bool cancelUsed = false;
    {
        PointerEventData pointer; // the event system's data lives only for its dispatch
        pointer.clickCount = 2;
        AxisEventData axis;
        axis.moveDir = MoveDirection::Up;
        BaseEventData plain;
        // A PointerEventData is passed where the delegate's type names just the base. A copy made
        // as a plain BaseEventData would lose clickCount and fail the cast below.
        l->OnCancel(pointer);
        l->OnDeselect(plain);
        l->OnMove(axis);
        // Read out while the event still exists, since it goes out of scope with this block.
        cancelUsed = pointer.used;
        EXPECT_FALSE(plain.used);
    }
    EXPECT_TRUE(cancelUsed); // a Use() on the copy reaches the event
    // A shared pointer can point at data without owning it, and its use count is then 0. That
    // would leave a dangling pointer here, because the dispatched events are already gone.
    for (const std::shared_ptr<BaseEventData>& kept : {cancel, deselect, std::shared_ptr<BaseEventData>(move)})
        ASSERT_GT(kept.use_count(), 0); // owned, not a view of the dispatched data
    auto pointerCopy = std::dynamic_pointer_cast<PointerEventData>(cancel);
    ASSERT_TRUE(pointerCopy); // of the event's own kind
    EXPECT_EQ(pointerCopy->clickCount, 2);
    EXPECT_EQ(move->moveDir, MoveDirection::Up);
}

// A callback that clears itself while it runs and then looks at its own capture. A component that runs the
// stored callback rather than a copy has destroyed that capture by then.
std::weak_ptr<int> gCapture;
// Reset to false whenever a callback is made, so a callback that never runs also fails the check.
bool gCaptureSurvived = false;

template <class... A>
std::function<void(A...)> SelfClearing(std::function<void()> clear) {
    auto capture = std::make_shared<int>(0);
    gCapture = capture;
    gCaptureSurvived = false;
    // The local pointer ends with this function, so from then on only copies of the returned
    // closure keep the integer alive. The weak pointer expires when the last such copy is
    // destroyed, which makes it a measure of whether the running callback still exists.
    return [capture, clear](A...) {
        // Moved into a local first, because running it may destroy the closure that holds clear.
        // The line after the call reads globals alone and stays valid in that case.
        std::function<void()> run = clear;
        run(); // touches nothing of this closure afterwards
        gCaptureSurvived = !gCapture.expired();
    };
}

TEST_F(InterfaceTest, CallbacksThatReplaceThemselvesKeepTheirCapturesToTheEnd) {
    Handle<SceneObject> o = SceneObject::Create("widget", nullptr, true);
    o->AddComponent<Image>();
    Handle<EventTriggerListener> listener = EventTriggerListener::Get(o);
    Handle<EnergySpriteBtnListen> button = o->AddComponent<EnergySpriteBtnListen>();
    Handle<TextProgrIncreEffect> counter = o->AddComponent<TextProgrIncreEffect>();
    PointerEventData pointer;
    struct Case {
        const char* name;
        std::function<void()> arm, fire;
    };
    // Each case first stores a callback that empties its own slot, then triggers it the way the
    // component is normally reached: a handler call, a message sent by name, or a value change.
    // The capture survives if the component holds a copy of the callback during the call.
    for (const Case& c : std::vector<Case>{
             {"m_OnClick",
              [&] { listener->m_OnClick = SelfClearing<Handle<SceneObject>>([&] { listener->m_OnClick = nullptr; }); },
              [&] { listener->OnPointerClick(pointer); }},
             {"m_OnCancel",
              [&] {
                  listener->m_OnCancel = SelfClearing<Handle<SceneObject>, std::shared_ptr<BaseEventData>>(
                      [&] { listener->m_OnCancel = nullptr; });
              },
              [&] { listener->OnCancel(pointer); }},
             {"onClickAction",
              [&] {
                  button->onClickAction = SelfClearing<Handle<SceneObject>>([&] { button->onClickAction = nullptr; });
              },
              [&] { o->SendMessage("OnClick"); }},
             {"SetValueAction",
              [&] { counter->SetValueAction = SelfClearing<>([&] { counter->SetValueAction = nullptr; }); },
              [&] { counter->FixValue(5, "{0}"); }},
         }) {
        SCOPED_TRACE(c.name);
        c.arm();
        c.fire();
        EXPECT_TRUE(gCaptureSurvived);
    }
}

TEST_F(InterfaceTest, SpriteButtonMessageReachesTheClickAction) {
    Handle<SceneObject> o = SceneObject::Create("energy");
    Handle<EnergySpriteBtnListen> l = o->AddComponent<EnergySpriteBtnListen>();
    // With no action assigned yet, the message must pass without effect.
    o->SendMessage("OnClick");
    Handle<SceneObject> clicked;
    l->onClickAction = [&](Handle<SceneObject> go) { clicked = go; };
    o->SendMessage("OnClick");
    EXPECT_EQ(clicked, o);
}

TEST_F(InterfaceTest, RegisterClickForms) {
    Handle<SceneObject> o = SceneObject::Create("ok", nullptr, true);
    int errors = Log::Count(Log::Level::Error);
    // The last argument allows a missing Button to be added. With false on an object that has
    // none, nothing is registered, an error is logged and the returned handle is empty.
    EXPECT_FALSE(UiHelper::RegisterFun_Click(
        o, [] {}, false, false));
    EXPECT_EQ(Log::Count(Log::Level::Error), errors + 1);

    std::vector<std::string> calls;
    Handle<Button> b = UiHelper::RegisterFun_Click(
        o, [&] { calls.push_back("first"); }, false, true);
    ASSERT_TRUE(b);
    EXPECT_EQ(o->GetComponent<Button>(), b);
    // The form that takes a Button appends when its last argument is false, so one click
    // afterwards runs both callbacks in the order they were registered.
    EXPECT_EQ(UiHelper::RegisterFun_Click(
                  b, [&] { calls.push_back("second"); }, false),
              b);
    b->onClick.Invoke();
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "second"}));

    calls.clear();
    // The third argument true removes the earlier callbacks first, so neither "first" nor "second"
    // appears again. The final false does no harm here because the Button already exists.
    UiHelper::RegisterFun_Click(
        o, [&](Handle<SceneObject> go) { calls.push_back(go == o ? "with object" : "wrong"); }, true, false);
    b->onClick.Invoke();
    EXPECT_EQ(calls, (std::vector<std::string>{"with object"}));
}

TEST_F(InterfaceTest, ImageAnimaKeepsItsRepeatingCallWhileEnabled) {
    Handle<SceneObject> o = SceneObject::Create("anim", nullptr, true);
    Handle<ImageAnima> a = o->AddComponent<ImageAnima>();
    EXPECT_TRUE(a->IsInvoking("PlayAnimation"));
    // Long enough for the call to come due more than once; it must still be scheduled afterwards,
    // which a one-time call would not be.
    Frames(100); // 2.2 s at one call a second
    EXPECT_TRUE(a->IsInvoking("PlayAnimation"));
    // Disabling cancels the scheduled call and enabling schedules it again, so no call stays
    // pending on a disabled component.
    a->SetEnabled(false);
    EXPECT_FALSE(a->IsInvoking("PlayAnimation"));
    a->SetEnabled(true);
    EXPECT_TRUE(a->IsInvoking("PlayAnimation"));
}

// A hero skill button on a canvas that takes pointer hits, driven by the real event system.
class SkillButton : public WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        Screen::SetSize(800, 600);
        Handle<SceneObject> canvasObject = SceneObject::Create("Canvas", nullptr, true);
        canvasObject->AddComponent<Canvas>();
        canvasObject->AddComponent<GraphicRaycaster>();
        SceneObject::Create("EventSystem")->AddComponent<EventSystem>();
        button = SceneObject::Create("skill", &canvasObject->transform(), true);
        auto& rect = static_cast<RectTransform&>(button->transform());
        // On the 800 by 600 screen the button covers x 350 to 450 and y 250 to 350.
        rect.SetSizeDelta({100, 100}); // centred on the screen
        image = button->AddComponent<Image>();
    }
    // Moves the pointer, changes the left button only if a state is given, and then runs one frame
    // so that the event system sees the input. Leaving out the state keeps a held button held,
    // which is what makes a drag.
    static void Mouse(Vector2 at, std::optional<bool> pressed = std::nullopt) {
        Input::InjectMouseMove(at);
        if (pressed) Input::InjectMouseButton(0, *pressed);
        Frames(1);
    }
    Handle<SceneObject> button;
    Handle<Image> image;
};

TEST_F(SkillButton, GetSwitchesHitsOnSoARealDragReachesTheDelegates) {
    image->raycastTarget = false; // as a template may store it
    Handle<EventTriggerListener> l = EventTriggerListener::Get(button);
    ASSERT_TRUE(l);
    std::vector<std::string> got;
    auto note = [&](const char* what) {
        return [&got, what, this](Handle<SceneObject> go) { got.push_back(go == button ? what : "wrong object"); };
    };
    l->m_OnPointerDown = note("down");
    l->m_OnBeginDrag = note("begin drag");
    l->m_OnDragEnd = note("end drag");
    l->m_OnPointerUp = note("up");
    // Pressed at the centre, moved to x 440 inside the button and then to 480, past its right edge
    // at 450. The release out there must still reach the object where the press began, with "up"
    // coming before "end drag".
    Mouse({400, 300}, true);
    Mouse({440, 300});
    Mouse({480, 300});
    Mouse({480, 300}, false);
    EXPECT_EQ(got, (std::vector<std::string>{"down", "begin drag", "up", "end drag"}));
}

// A widget under a canvas "Canvas" whose world camera maps one screen pixel to one world unit.
class Swipe : public WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        Input::Install();
        Screen::SetSize(800, 600);
        Handle<SceneObject> cameraObject = SceneObject::Create("UICamera");
        cameraObject->transform().SetPosition({400, 300, -10});
        Handle<Camera> camera = cameraObject->AddComponent<Camera>();
        camera->orthographic = true;
        // This is half the visible height, so 600 units cover 600 pixels. With the camera centred
        // on (400, 300), pixel (x, y) lands on world (x, y), and drag distances can be given in
        // pixels.
        camera->orthographicSize = 300;
        Handle<SceneObject> canvasObject = SceneObject::Create("Canvas", nullptr, true);
        canvasObject->AddComponent<Canvas>()->worldCamera = camera;
        widget = SceneObject::Create("page", &canvasObject->transform(), true);
        Frames(1); // the canvas is laid out before the widget's rest position is taken
        drag = widget->AddComponent<DragHelper>();
        drag->minX = -100;
        drag->maxX = 100;
        drag->moveMinDis = 50;
        drag->endDragAction = [this](bool right) { reports.push_back(right); };
    }
    // Both arguments are offsets from the screen centre at x 400. The event data stays at its
    // defaults, so the helper has to take the pointer position from Input; that is why a frame
    // runs after each injected move, before the handler is called.
    void DragFromTo(float from, float to) {
        PointerEventData data;
        Input::InjectMouseMove({400 + from, 300});
        Frames(1);
        drag->OnBeginDrag(data);
        Input::InjectMouseMove({400 + to, 300});
        Frames(1);
        drag->OnDrag(data);
        // Sampled on both sides of OnEndDrag with no frame between, so the two values separate the
        // clamped drag position from the place where the release puts the widget, before the
        // spring has moved it.
        dragged = widget->transform().localPosition().x;
        drag->OnEndDrag(data);
        ended = widget->transform().localPosition().x;
    }
    Handle<SceneObject> widget;
    Handle<DragHelper> drag;
    std::vector<bool> reports;
    float dragged = 0, ended = 0;
};

TEST_F(Swipe, SwipeLeftPutsTheWidgetAtMaxAndSpringsBack) {
    DragFromTo(0, -300);
    EXPECT_NEAR(dragged, -100, 1e-3); // clamped to minX
    EXPECT_NEAR(ended, 100, 1e-3);    // an accepted swipe to the left comes back in from the right
    // The action receives false for a swipe to the left.
    EXPECT_EQ(reports, std::vector<bool>{false});
    Frames(20);
    EXPECT_NEAR(widget->transform().localPosition().x, 0, 1e-3); // back at its rest position
}

TEST_F(Swipe, ShortSwipeIsRefusedButStillSpringsBack) {
    int errors = Log::Count(Log::Level::Error);
    // 30 is below the minimum distance of 50, so no direction is reported and an error is logged.
    // The widget stays where it was dropped until the spring takes it back.
    DragFromTo(0, 30);
    EXPECT_NEAR(dragged, 30, 1e-3);
    EXPECT_NEAR(ended, 30, 1e-3);
    EXPECT_TRUE(reports.empty());
    EXPECT_EQ(Log::Count(Log::Level::Error), errors + 1);
    Frames(20);
    EXPECT_NEAR(widget->transform().localPosition().x, 0, 1e-3); // back at its rest position
}

TEST_F(Swipe, EndActionThatReplacesItselfKeepsItsCaptures) {
    // The action empties its own slot in the middle of OnEndDrag, and the widget must still be
    // moved to maxX as in an ordinary swipe.
    drag->endDragAction = SelfClearing<bool>([this] { drag->endDragAction = nullptr; });
    DragFromTo(0, -300);
    EXPECT_TRUE(gCaptureSurvived);
    EXPECT_NEAR(ended, 100, 1e-3); // the swipe still completes
}

TEST_F(Swipe, SetNextOrPreEffect) {
    // The first flag puts the widget at maxX and the second at minX, both at once. The second call
    // arrives before the first spring has run, and the widget must still return to 0, not to the
    // 100 it was moved from.
    drag->SetNextOrPreEffect(true, false);
    EXPECT_FLOAT_EQ(widget->transform().localPosition().x, 100);
    drag->SetNextOrPreEffect(false, true);
    EXPECT_FLOAT_EQ(widget->transform().localPosition().x, -100);
    Frames(20);
    EXPECT_NEAR(widget->transform().localPosition().x, 0, 1e-3); // back at its rest position
}

} // namespace
} // namespace garrison::testing
