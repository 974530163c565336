// The battle's feedback: projectile arcs (their shape, timing and degenerate ends), knock-back moves, floating
// numbers, and the HP-bar layer with its placement and depth sort.

#include "battle/core/hp_font_effect.h"
#include "battle/core/hud.h"
#include "battle/core/simple_tween.h"

#include "engine/handle.h"
#include "engine/layers.h"
#include "engine/platform/screen.h"
#include "engine/render/camera.h"
#include "engine/scene_object.h"
#include "engine/time.h"
#include "engine/ui/canvas.h"
#include "engine/ui/selectable.h"
#include "engine/ui/text.h"
#include "log_capture.h"
#include "world_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace garrison {
namespace {

// Tests wait a few of these more or less than an event's time, to land clearly before or after it.
constexpr float kFrame = 1.0f / 45; // a frame of the fast clock

// Tests drive the battle's visual helpers through real frames of the engine, mostly with Run, and
// then look at positions, colours and callback counts. Set-up puts two statics back to their
// starting values, so neither a changed setting nor a HUD layer is carried from one test to the
// next.
class PresentationTest : public testing::WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        TWeen::g = TWeen::G;
        HUDSort::m_Instance = {};
    }
    // Frames until at least `seconds` of game time have passed.
    static void Run(float seconds) {
        // Whole frames are stepped until the moment is reached, so a run can overshoot by up to a
        // frame: 0.1 s is 4.5 frames and takes 5.
        double until = Time::time() + seconds;
        while (Time::time() < until)
            Frames(1);
    }
};

// ---- Arcs ----

TEST_F(PresentationTest, ALevelShotIsASymmetricTentWithALoweredApex) {
    // Length 3 gives 4 * 3 + 1 = 13 points, so index 6 is the apex with six points on either side.
    std::vector<Vector3> path = TWeen::ParabolicPath({0, 0, 0}, {3, 0, 0});
    ASSERT_EQ(path.size(), 13u); // 4 points a started unit, plus one
    EXPECT_EQ(path.front(), Vector3(0, 0, 0));
    EXPECT_EQ(path.back(), Vector3(3, 0, 0));
    // The apex: height L * 0.08 at level, lowered halfway to its neighbour: 0.24 * (1 - 1/12).
    EXPECT_NEAR(path[6].x, 1.5f, 1e-5f);
    EXPECT_NEAR(path[6].y, 0.22f, 1e-5f);
    // The slope climbs 0.24 over 1.5 units, which is 0.04 for each 0.25 step. Point 5 is at 0.20,
    // and halfway between that and 0.24 lies the 0.22 of the apex.
    for (size_t i = 1; i < 6; ++i) {
        EXPECT_NEAR(path[i].x, 0.25f * static_cast<float>(i), 1e-5f);
        EXPECT_NEAR(path[i].y, 0.04f * static_cast<float>(i), 1e-5f) << i;
        EXPECT_NEAR(path[12 - i].y, path[i].y, 1e-5f) << "the tent is symmetric";
    }
}

TEST_F(PresentationTest, TheArcBulgesUpwardsWhicheverWayItFliesAndNotAtAllStraightUp) {
    struct Case {
        Vector3 from, to;
        float bulge; // the apex's distance above the straight line, as a share of the length (0 for none)
    } cases[] = {
        {{0, 0, 0}, {0, 3, 0}, 0},          // straight up: k = 0
        {{1, 1, 0}, {-2, 1, 0}, 0.22f / 3}, // level, to the left
        {{0, 0, 0}, {2, -2, 0}, 0},         // 45 degrees down: bulges, less than level
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.to.x));
        std::vector<Vector3> path = TWeen::ParabolicPath(c.from, c.to);
        float L = math::Magnitude(c.to - c.from);
        // Part of a unit counts as a whole one: the diagonal is 2.83 long and gets 13 points, the
        // same as length 3.
        ASSERT_EQ(path.size(), static_cast<size_t>(4 * std::ceil(L) + 1));
        EXPECT_EQ(path.front(), c.from);
        EXPECT_EQ(path.back(), c.to);
        Vector3 line = (c.to - c.from) / L;
        // For a flight to the left, line is (-1, 0) and this gives (0, -1), so the next line flips
        // it. Straight up gives (-1, 0), which is left alone, as no bulge is expected on either
        // side.
        Vector3 up = Vector3(-line.y, line.x, 0); // the left normal of the flight
        if (line.x < 0) up = -up;                 // ... turned to point upwards
        float apex = 0;
        for (const Vector3& p : path)
            apex = std::max(apex, math::Dot(p - c.from, up));
        // The exact height is compared only for rows with a positive bulge. The diagonal is held
        // to the point count, its two ends and the check that no point lies below the line.
        if (c.bulge > 0) EXPECT_NEAR(apex / L, c.bulge, 1e-4f);
        if (c.to.x == c.from.x) EXPECT_NEAR(apex, 0, 1e-4f);
        for (const Vector3& p : path)
            EXPECT_GE(math::Dot(p - c.from, up), -1e-4f) << "never below the line";
    }
}

TEST_F(PresentationTest, EqualOrNonFiniteEndsGiveTheTwoPointPathAndStillFireBothActions) {
    const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
    // Equal ends have no direction to bulge from. In the last row the ends are finite, but 1e30
    // squared is beyond the largest float, about 3.4e38, so a length computed from squares becomes
    // infinite.
    const std::pair<Vector3, Vector3> ends[] = {
        {{2, 2, 0}, {2, 2, 0}},
        {{0, 0, 0}, {inf, 0, 0}},
        {{0, 0, 0}, {1, nan, 0}},
        {{0, 0, 0}, {0, 1e30f, 0}},
    };
    for (auto [from, to] : ends) {
        std::vector<Vector3> path = TWeen::ParabolicPath(from, to);
        ASSERT_EQ(path.size(), 2u);
        // NaN is unequal even to itself, so the end of that row cannot be compared.
        if (!std::isnan(to.y)) EXPECT_EQ(path.back(), to);
        EXPECT_EQ(path.front(), from);
    }
    Handle<SceneObject> shot = SceneObject::Create("shot");
    int started = 0, arrived = 0;
    Handle<TweenParabolic> tween = TWeen::Play_2DParabolic(
        shot, {2, 2, 0}, {2, 2, 0}, 8, [&] { ++arrived; }, 0);
    // Set after the play call has returned and still counted once, so even with a delay of 0 the
    // start does not fire inside the call.
    tween->onStart = [&] { ++started; };
    Run(0.2f);
    EXPECT_EQ(started, 1);
    EXPECT_EQ(arrived, 1);
    EXPECT_EQ(shot->transform().position(), Vector3(2, 2, 0));
}

TEST_F(PresentationTest, LongShotsAndFarTargetsAreLoggedAndStillBuilt) {
    {
        // The inner scope ends this capture before the second one begins, so the quiet case and
        // the logged case stay apart.
        testing::LogCapture log(Log::Level::Error);
        EXPECT_EQ(TWeen::ParabolicPath({0, 0, 0}, {29, 0, 0}).size(), 117u);
        EXPECT_TRUE(log.Captured().empty());
    }
    testing::LogCapture log(Log::Level::Error);
    // 4 * 30 + 1 = 121 points is logged, while the 117 of length 29 are not; the path is built in
    // full both times.
    EXPECT_EQ(TWeen::ParabolicPath({0, 0, 0}, {30, 0, 0}).size(), 121u);
    EXPECT_TRUE(log.Contains("数据太大:121"));
    Handle<SceneObject> shot = SceneObject::Create("shot");
    // This flight is only 1 unit long, so it is the far coordinate that is reported, not the
    // number of points.
    EXPECT_TRUE(TWeen::Play_2DParabolic(shot, {999, 0, 0}, {1000, 0, 0}, 8, {}, 0));
    EXPECT_TRUE(log.Contains("1000"));
}

TEST_F(PresentationTest, AFlightStepsAPointEveryIntervalAfterItsDelayAndFacesItsWay) {
    Handle<SceneObject> shot = SceneObject::Create("shot");
    int started = 0, arrived = 0;
    const float delay = 0.1f;
    Handle<TweenParabolic> tween = TWeen::Play_2DParabolic(
        shot, {0, 0, 0}, {3, 0, 0}, 8, [&] { ++arrived; }, delay);
    tween->onStart = [&] { ++started; };
    EXPECT_FLOAT_EQ(tween->playInterval, 0.025f);
    // Asks for 0.078 s, which whole frames stretch to about 0.089 s, still short of the 0.1 s
    // delay. The two frames after that pass it.
    Run(delay - kFrame);
    EXPECT_EQ(started, 0);
    Run(2 * kFrame);
    EXPECT_EQ(started, 1);
    // On the way up the shot points up the slope.
    EXPECT_GT(shot->transform().eulerAngles().z, 0);
    // The rising side has a slope of 0.16, about 9 degrees. On the way down the angle would be
    // outside this range.
    EXPECT_LT(shot->transform().eulerAngles().z, 90);
    // 13 points at 0.025 s: the last one 0.3 s after the first.
    Run(0.3f - 3 * kFrame);
    EXPECT_EQ(arrived, 0);
    Run(3 * kFrame);
    EXPECT_EQ(arrived, 1);
    EXPECT_EQ(shot->transform().position(), Vector3(3, 0, 0));
    // Eight more intervals, enough for a repetition that did not stop to report a second arrival.
    Run(0.2f);
    EXPECT_EQ(arrived, 1) << "the repetition ended with the last point";
}

TEST_F(PresentationTest, ANewFlightOfAFlyingObjectTakesOverTheRunningRepetition) {
    Handle<SceneObject> shot = SceneObject::Create("shot");
    int first = 0, second = 0;
    TWeen::Play_2DParabolic(
        shot, {0, 0, 0}, {3, 0, 0}, 8, [&] { ++first; }, 0);
    // About four of the thirteen points have passed, so the first flight is cut off in the air and
    // must never report its arrival.
    Run(0.1f);
    // A slower speed would give 0.2 s points; the running repetition keeps its 0.025 s.
    TWeen::Play_2DParabolic(
        shot, {0, 0, 0}, {1, 0, 0}, 1, [&] { ++second; }, 0);
    // At 0.2 s a point, the five points would need 0.8 s. Arriving within this wait of about 0.14
    // s proves that the old interval is still in use.
    Run(0.1f + 2 * kFrame); // 5 points at the old interval
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
    EXPECT_EQ(shot->transform().position(), Vector3(1, 0, 0));
}

TEST_F(PresentationTest, ALerpMoveEasesToItsTargetAndSwitchesItselfOff) {
    Handle<SceneObject> body = SceneObject::Create("body");
    Handle<TweenLerpMove> move = TWeen::PlayLerpMove(body, {0, 0, 0}, {4, 0, 0}, 5);
    EXPECT_EQ(body->transform().position(), Vector3(0, 0, 0));
    EXPECT_TRUE(move->enabled());
    Frames(2);
    float before = body->transform().position().x;
    // The drag is 5, so a frame covers 5 / 45, a ninth of the remaining way: the first step from 0
    // towards 4 is about 0.44.
    Frames(1);
    // Each frame covers frame time x drag of what is left.
    EXPECT_NEAR(body->transform().position().x, before + (4 - before) * kFrame * 5, 1e-4f);
    // The rest shrinks by 8/9 a frame and falls from 4 to below 0.1 after 32 frames, about 0.7 s,
    // so 3 s leaves plenty of room.
    Run(3);
    EXPECT_FALSE(move->enabled());
    // The move never lands exactly, since each step covers only a share of the rest; it switches
    // off once it is close enough.
    EXPECT_LE(math::Distance(body->transform().position(), {4, 0, 0}), 0.1f);

    // Play jumps to `from` the first time only (the start above was a replay).
    move->to = {9, 9, 0};
    // The body is put on the target, away from the start, so that a jump back to the start can be
    // told from staying in place.
    body->transform().SetPosition({9, 9, 0});
    move->Play();
    EXPECT_EQ(body->transform().position(), Vector3(0, 0, 0));
    body->transform().SetPosition({9, 9, 0});
    // The second call leaves the position alone but still leaves the component enabled.
    move->Play();
    EXPECT_EQ(body->transform().position(), Vector3(9, 9, 0));
    EXPECT_TRUE(move->enabled());
}

// ---- Floating numbers ----

class FloatingNumberTest : public PresentationTest {
protected:
    // The effect and the label sit on the same object; the effect finds its Text there, which the
    // first test below checks.
    void SetUp() override {
        PresentationTest::SetUp();
        Handle<SceneObject> object = SceneObject::Create("HpFontEffect", nullptr, true);
        label = object->AddComponent<Text>();
        number = object->AddComponent<HpFontEffect>();
        number->onComplete = [this] { ++completed; };
    }
    Transform& At() { return number->transform(); }
    Handle<Text> label;
    Handle<HpFontEffect> number;
    int completed = 0;
};

TEST_F(FloatingNumberTest, ANumberRisesPopsAndFadesAndReportsTheEndOfItsRise) {
    // Position and colour are spoiled on purpose, so the checks after Play show that it resets
    // both and does not rely on a fresh object.
    At().SetLocalPosition({7, 7, 7});
    label->color = Color{1, 0, 0, 0.5f};
    number->Play();
    EXPECT_EQ(At().localPosition(), Vector3(0, 50, 0));
    EXPECT_EQ(label->color, Color::White());
    EXPECT_EQ(number->text(), label);

    // The expected values follow from the game time since Play; the moves step at frame ends, so allow a frame.
    double start = Time::time();
    auto since = [&] { return static_cast<float>(Time::time() - start); };
    // At 0.25 s the height is about 50 + 25 * 0.5 = 62.5 and the scale 0.65 - 0.2 * 0.15 / 0.3 =
    // 0.55. Measuring with since() includes the part of a frame that Run overshoots.
    Run(0.25f);
    EXPECT_NEAR(At().localPosition().y, 50 + 25 * since() / 0.5f, 1.2f) << "the first rise: to 75 in 0.5 s";
    EXPECT_NEAR(At().localScale().x, 0.65f - 0.2f * (since() - 0.1f) / 0.3f, 0.03f)
        << "popped to 0.65 in 0.1 s, on the way back to 0.45 in 0.3 s";
    Run(0.3f);
    EXPECT_NEAR(At().localPosition().y, 75 + 25 * (since() - 0.5f), 1.2f) << "the second rise: to 100 in 1 s";
    // About 1.05 s in: the second rise runs until 0.5 + 1 = 1.5 s, so completion must not have
    // been reported. The alpha is near 1 - 0.85 = 0.15.
    Run(0.5f);
    EXPECT_EQ(completed, 0);
    EXPECT_NEAR(label->color.a, 1 - (since() - 0.2f), 0.15f) << "fading after 0.2 s over 1 s, in 0.1 s steps";
    EXPECT_EQ(label->color.r, 1);
    // Now about 1.65 s, past the end of the rise at 1.5 s and of the fade at 1.2 s.
    Run(0.6f);
    EXPECT_EQ(completed, 1);
    EXPECT_NEAR(At().localPosition().y, 100.0f, 1.5f);
    EXPECT_EQ(label->color.a, 0);
    EXPECT_NEAR(At().localScale().x, 0.45f, 0.01f) << "the last step may overshoot by a frame";
}

TEST_F(FloatingNumberTest, PlayingAgainRestartsFromTheStartAndADestroyedNumberSaysWhichItWas) {
    number->Play();
    // Stops the first animation 0.9 s before its end.
    Run(0.6f);
    number->Play();
    EXPECT_EQ(At().localPosition(), Vector3(0, 50, 0));
    // The first animation would have ended 0.9 s into this wait, and the second needs 1.5 s, so a
    // count of 0 shows that the restart cancelled the old completion and not merely that it is too
    // early.
    Run(1.0f);
    EXPECT_EQ(completed, 0) << "the first animation's end was stopped";
    Run(0.6f);
    EXPECT_EQ(completed, 1);

    int told = 0;
    number->destroyAction = [&](int id) { told = id; };
    // The id is read before the destruction, because the object cannot be asked for it afterwards.
    int id = number->sceneObject().GetInstanceID();
    Destroy(&number->sceneObject());
    // Destroy takes effect with the frame, so the action is checked only after one has run.
    Frames(1);
    EXPECT_EQ(told, id);
}

// ---- HP bars ----

class HpBarTest : public PresentationTest {
protected:
    // The canvas and the camera must exist before a bar runs its first frame: the layer is
    // attached under the one, and bar positions are computed through the other.
    void SetUp() override {
        PresentationTest::SetUp();
        Screen::SetSize(1280, 720);
        Handle<SceneObject> canvasObject = SceneObject::Create("Canvas", nullptr, true);
        canvasObject->AddComponent<Canvas>();
        canvasObject->AddComponent<CanvasScaler>();
        Canvas::UpdateRootCanvases();
        Handle<SceneObject> cameraObject = SceneObject::Create("Main Camera");
        cameraObject->tag = "MainCamera";
        cameraObject->transform().SetPosition({0, 0, -10});
        camera = cameraObject->AddComponent<Camera>();
        camera->orthographic = true;
        // Half the visible height in world units, so the view reaches 5 up and down and 5 * 1280 /
        // 720 = 8.89 to either side.
        camera->orthographicSize = 5;
    }
    // A bar following a new target at `at`.
    Handle<HUD> Bar(Vector3 at) {
        Handle<SceneObject> object = SceneObject::Create("bar", nullptr, true);
        Handle<HUD> bar = object->AddComponent<HUD>();
        object->AddComponent<Slider>();
        // The target is an object of its own, not a parent of the bar, so a test can destroy the
        // unit and keep the bar.
        Handle<SceneObject> target = SceneObject::Create("HUDFix");
        target->transform().SetPosition(at);
        bar->target = Handle<Transform>(&target->transform());
        return bar;
    }
    Handle<Camera> camera;
};

TEST_F(HpBarTest, TheLayerIsBuiltOnceUnderTheCanvasAndReadsItsSizeFromTheScaler) {
    Handle<HUDSort> layer = HUDSort::Instance();
    ASSERT_TRUE(layer);
    EXPECT_EQ(HUDSort::Instance(), layer);
    EXPECT_EQ(layer->sceneObject().transform().parent()->sceneObject().name, "Canvas");
    Handle<Canvas> canvas = layer->GetComponent<Canvas>();
    ASSERT_TRUE(canvas);
    EXPECT_TRUE(canvas->overrideSorting);
    EXPECT_EQ(canvas->sortingOrder, 2);
    auto& rect = static_cast<RectTransform&>(layer->transform());
    // With pivot and anchor at zero, positions on the layer count from its lower left corner, so a
    // viewport point times the layer's size is the bar's local position.
    EXPECT_EQ(rect.pivot(), Vector2(0));
    EXPECT_EQ(rect.anchorMin(), Vector2(0));
    EXPECT_EQ(rect.sizeDelta(), Vector2(0));
    EXPECT_EQ(layer->sceneObject().layer, Layers::NameToLayer("UI"));
    EXPECT_EQ(layer->width(), 1280);
    EXPECT_EQ(layer->height(), 720);
    // The order has to reach the Canvas component, as the check on the next line reads it there.
    layer->SetSortingOrder(7);
    EXPECT_EQ(canvas->sortingOrder, 7);
}

// The closed battle destroys the layer with its bars; the static that named it must not keep them, and through
// their targets the units, alive.
TEST_F(HpBarTest, ADestroyedLayerKeepsNothingOfItsBarsOrTheirUnits) {
    // Lets the objects from the set-up settle, so the slot count taken next is a steady base.
    Frames(1);
    const size_t before = HandleTable::LiveSlotCount();
    {
        Handle<HUD> bar = Bar({0, 0, 0});
        // The bar's first frame is what builds the layer; before it m_Instance is still empty.
        Frames(1);
        ASSERT_TRUE(HUDSort::m_Instance);
        // Taken while the bar still leads to its unit. The handles in this block end with it, so
        // they cannot affect the final count.
        Handle<SceneObject> unit = bar->target->sceneObjectHandle();
        Destroy(&HUDSort::m_Instance->sceneObject());
        Destroy(unit.Get());
    }
    // Destruction is deferred, so frames must pass before the slots are counted again.
    Frames(2);
    EXPECT_FALSE(HUDSort::m_Instance);
    EXPECT_EQ(HandleTable::LiveSlotCount(), before) << "the layer, its bars or their units outlive the layer's end";
}

TEST_F(HpBarTest, ABarSitsAtItsTargetsViewportPointOnTheLayerAndStopsWhenTheTargetGoes) {
    Handle<HUD> centre = Bar({0, 0, 0});
    // The right edge of the view, 8.89 units out. Together with y = 5 it is the top right corner,
    // viewport point (1, 1), which must land on (1280, 720); the centre, (0.5, 0.5), lands on
    // (640, 360).
    float right = 5.0f * 1280 / 720;
    Handle<HUD> corner = Bar({right, 5, 0});
    Frames(1);
    EXPECT_EQ(centre->transform().parent(), &HUDSort::Instance()->transform());
    EXPECT_EQ(centre->transform().localScale(), Vector3(1));
    EXPECT_NEAR(centre->transform().localPosition().x, 640, 0.01f);
    EXPECT_NEAR(centre->transform().localPosition().y, 360, 0.01f);
    EXPECT_NEAR(corner->transform().localPosition().x, 1280, 0.05f);
    EXPECT_NEAR(corner->transform().localPosition().y, 720, 0.05f);

    Vector3 was = corner->transform().localPosition();
    // The target disappears at once, so the next frame meets a bar with a dead target; it must
    // keep its last position and not read through the handle.
    DestroyImmediate(&corner->target->sceneObject());
    Frames(1);
    EXPECT_EQ(corner->transform().localPosition(), was);

    centre->Setvalue(0.25f);
    EXPECT_FLOAT_EQ(centre->value(), 0.25f);
}

TEST_F(HpBarTest, TheDepthSortPutsDeeperUnitsFirstAndDropsBarsWithoutUnits) {
    // The camera stands at z = -10, so a larger z is farther away. The bars are created out of
    // depth order, and two share z = 3 to show what happens on a tie.
    Handle<HUD> near = Bar({0, 0, 1}), gone = Bar({0, 0, 9}), deep = Bar({0, 0, 5}), mid = Bar({0, 0, 3}),
                tie = Bar({0, 0, 3});
    Frames(1);
    Handle<HUDSort> layer = HUDSort::Instance();
    // Lists the bars in child order, which is what the sort rearranges.
    auto order = [&] {
        std::vector<HUD*> out;
        for (Transform* child : layer->transform().Children())
            out.push_back(child->sceneObject().GetComponent<HUD>().Raw());
        return out;
    };
    // The deepest unit goes first, so its bar would lead the list if the sort kept it.
    DestroyImmediate(&gone->target->sceneObject());
    Run(1);
    EXPECT_EQ(order(), (std::vector<HUD*>{near.Raw(), gone.Raw(), deep.Raw(), mid.Raw(), tie.Raw()}))
        << "no sort unless asked for";

    layer->isUpdateSort = true;
    Run(0.5f);
    EXPECT_FALSE(gone) << "a bar whose unit is gone is destroyed";
    // Depths 5, 3, 3, 1. The two bars at equal depth keep the order they had before the sort, so
    // they do not swap places from one sort to the next.
    EXPECT_EQ(order(), (std::vector<HUD*>{deep.Raw(), mid.Raw(), tie.Raw(), near.Raw()}));
}

} // namespace
} // namespace garrison
