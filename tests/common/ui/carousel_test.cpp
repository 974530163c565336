// The snapping carousel: dragging, index tracking, release and glide, limits at both ends, Next / Previous.

#include "world_fixture.h"

#include "common/ui/smooth_suction.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/platform/input.h"
#include "engine/platform/screen.h"
#include "engine/reflect.h"
#include "engine/render/camera.h"
#include "engine/scene_object.h"
#include "engine/transform.h"

#include <string>
#include <vector>

namespace garrison::testing {
namespace {

// A 1280 x 720 screen with an orthographic camera in which one world unit is one pixel and the screen's
// centre (640, 360) looks at the world origin, so pointer x - 640 is the row's local x.
class Carousel : public WorldTest {
protected:
    // The world has to exist before the camera object is created in it.
    void SetUp() override {
        WorldTest::SetUp();
        Input::Install();
        Screen::SetSize(1280, 720);
        Handle<SceneObject> cameraObject = SceneObject::Create("Camera");
        cameraObject->transform().SetPosition({0, 0, -10});
        camera = cameraObject->AddComponent<Camera>();
        camera->orthographic = true;
        // The orthographic size is half the view's height: 2 x 360 units over 720 pixels gives one
        // unit per pixel.
        camera->orthographicSize = 360;
    }

    // Five items 200 apart along +x; the row's collider covers the screen.
    Handle<SmoothSuction> Row(int items, int index, float scope = 0, bool withCamera = true) {
        // The component's settings are given before the first frame, in which it initialises
        // itself from them and from the children. The row starts at x = 0, and this becomes the
        // rest position of the starting index: with index 2, item 3 rests at -200 and item 1 at
        // +200. Each call replaces row, which X() reads, but leaves the earlier object in the
        // world.
        row = SceneObject::Create("row");
        for (int i = 0; i < items; ++i)
            SceneObject::Create("item", &row->transform())->transform().SetLocalPosition({200.0f * i, 0, 0});
        row->AddComponent<BoxCollider>()->SetSize({4000, 4000, 1});
        Handle<SmoothSuction> s = row->AddComponent<SmoothSuction>();
        s->itemSize = 200;
        s->curIndex = index;
        s->deviationScoreScope = scope;
        if (withCamera) s->applyCamera = camera;
        s->changeIndexCallback = [this](int step) { steps.push_back(step); };
        Frames(1);
        return s;
    }
    float X() const { return row->transform().localPosition().x; }

    // The pointer is placed before the button goes down, and the frame lets the component see
    // both. A drag is measured from this point, not from the centre of the row.
    static void Press(float x) {
        Input::InjectMouseMove({640 + x, 360});
        Input::InjectMouseButton(0, true);
        Frames(1);
    }
    static void MoveTo(float x) {
        Input::InjectMouseMove({640 + x, 360});
        Frames(1);
    }
    static void Release() {
        Input::InjectMouseButton(0, false);
        Frames(1);
    }

    Handle<Camera> camera;
    Handle<SceneObject> row;
    // The index changes reported by the callback, in order: +1 for the next item, -1 for the
    // previous one.
    std::vector<int> steps;
};

TEST_F(Carousel, InitialisationTakesDirectionFromChildrenAndSwitchesGravityOff) {
    Handle<SmoothSuction> s = Row(5, 0);
    EXPECT_EQ(s->sumCount, 5);
    EXPECT_FLOAT_EQ(s->direction.x, 1);
    EXPECT_FLOAT_EQ(s->direction.y, 0);
    Handle<Rigidbody> body = row->GetComponent<Rigidbody>();
    ASSERT_TRUE(body);
    EXPECT_FALSE(body->useGravity);
}

TEST_F(Carousel, DragPastHalfAnItemChangesIndexAndReleaseGlidesToIt) {
    Handle<SmoothSuction> s = Row(5, 2);
    Press(0);
    // Half an item is 100, so -120 is nearer to item 3's rest at -200 than to 0. The row follows
    // in this frame and the index in the next one.
    MoveTo(-120);
    EXPECT_FLOAT_EQ(X(), -120);
    Frames(1);
    EXPECT_EQ(s->curIndex, 3);
    EXPECT_EQ(steps, (std::vector<int>{+1}));
    Release();
    Frames(60);
    EXPECT_FLOAT_EQ(X(), -200);
    EXPECT_EQ(s->curIndex, 3);
    // The glide to the rest position must not report the change a second time.
    EXPECT_EQ(steps.size(), 1u);
}

TEST_F(Carousel, ReleaseWithinToleranceStaysAndFartherGlidesToShiftedRest) {
    Handle<SmoothSuction> s = Row(5, 2, 30);
    Press(0);
    // 20 is within the tolerance of 30, so the row stays where it was let go.
    MoveTo(-20);
    Release();
    Frames(30);
    EXPECT_FLOAT_EQ(X(), -20);

    Press(-20);
    // Pressed at -20 and moved to -50, the pointer adds -30 to the row's -20. 50 from the rest is
    // outside the tolerance of 30 but under half an item, so the row glides back while the index
    // stays 2.
    MoveTo(-50);
    EXPECT_FLOAT_EQ(X(), -50);
    Release();
    Frames(60);
    EXPECT_FLOAT_EQ(s->offse, -30);
    EXPECT_FLOAT_EQ(X(), -30); // the rest position shifted by 30 towards the drag
    EXPECT_EQ(s->curIndex, 2);
    EXPECT_TRUE(steps.empty());
}

TEST_F(Carousel, LimitDragStopsAtTheElasticMarginBeyondBothEnds) {
    struct Case {
        int index;
        float scope, step, expected;
    };
    // The drag goes outwards from each end. The row may pass the end by the tolerance, 30 or 0,
    // and no farther.
    for (Case c : {Case{0, 30, +10, 30}, Case{0, 0, +10, 0}, Case{4, 30, -10, -30}, Case{4, 0, -10, 0}}) {
        SCOPED_TRACE(::testing::Message() << "index " << c.index << " scope " << c.scope);
        steps.clear();
        Handle<SmoothSuction> s = Row(5, c.index, c.scope);
        Press(0);
        // Eight moves of 10 carry the pointer to 80, far past the margin, so the row's position
        // shows the limit and not the end of the drag.
        for (int i = 1; i <= 8; ++i)
            MoveTo(c.step * i);
        EXPECT_FLOAT_EQ(X(), c.expected);
        Release();
        Frames(60);
        EXPECT_EQ(s->curIndex, c.index);
        // Removes the row with its collider, so the next case's press cannot hit this one.
        DestroyImmediate(row.Get());
    }
}

TEST_F(Carousel, WithoutLimitTheRowFollowsBeyondTheFirstItem) {
    Handle<SmoothSuction> s = Row(5, 0);
    // The tolerance is 0, so with the limit on, this drag would leave the row at 0.
    s->limitDrag = false;
    Press(0);
    MoveTo(80);
    EXPECT_FLOAT_EQ(X(), 80);
}

TEST_F(Carousel, ALongDragStepsOneIndexPerFrame) {
    Handle<SmoothSuction> s = Row(5, 0);
    Press(0);
    // -450 is nearest to item 2's rest at -400. The index gets there one step per frame, starting
    // in the frame after the move, and then stays, as the remaining 50 is less than half an item.
    MoveTo(-450);
    EXPECT_EQ(s->curIndex, 0);
    Frames(1);
    EXPECT_EQ(s->curIndex, 1);
    Frames(1);
    EXPECT_EQ(s->curIndex, 2);
    Frames(3);
    EXPECT_EQ(s->curIndex, 2);
    EXPECT_EQ(steps, (std::vector<int>{+1, +1}));
}

TEST_F(Carousel, PressWithoutCameraOrOnAnotherObjectStartsNoDrag) {
    Row(5, 1, 0, false);
    Press(0);
    MoveTo(-150);
    EXPECT_FLOAT_EQ(X(), 0);
    Release();

    Row(5, 1);
    // The collider is 4000 high, so around y = 5000 it covers 3000 to 7000, far above the visible
    // -360 to 360.
    row->GetComponent<BoxCollider>()->SetCenter({0, 5000, 0}); // the ray now misses this row
    Press(0);
    MoveTo(-150);
    EXPECT_FLOAT_EQ(X(), 0);
}

TEST_F(Carousel, NextAndPreviousGlideAndRefuseAtTheEnds) {
    Handle<SmoothSuction> s = Row(3, 0);
    EXPECT_FALSE(s->Previous());
    EXPECT_TRUE(steps.empty());
    EXPECT_TRUE(s->Next());
    EXPECT_EQ(s->curIndex, 1);
    // Called again with no frame in between: the index changes inside the call and only the glide
    // takes time. The second step is therefore accepted and the third finds the last item.
    EXPECT_TRUE(s->Next());
    EXPECT_FALSE(s->Next());
    EXPECT_EQ(steps, (std::vector<int>{+1, +1}));
    Frames(90);
    // Two items of 200 from the start. Both calls end in one glide to the last target.
    EXPECT_FLOAT_EQ(X(), -400);
    EXPECT_EQ(s->curIndex, 2);
    EXPECT_TRUE(s->Previous());
    Frames(90);
    EXPECT_FLOAT_EQ(X(), -200);
    EXPECT_EQ(steps, (std::vector<int>{+1, +1, -1}));
}

TEST_F(Carousel, TheIndexCallbackMayReplaceItselfWhileItRuns) {
    Handle<SmoothSuction> s = Row(3, 0);
    // It replaces itself and then uses what it captured, which must still be alive.
    std::string first = "the first index change, told by a callback that replaces itself";
    std::vector<std::string> heard;
    // The assignment replaces the function that is still running, and the next line reads its
    // captured copy of first. The component must therefore keep the running callback alive until
    // it returns; the new one is heard from the next change on.
    s->changeIndexCallback = [s, first, &heard](int) {
        s->changeIndexCallback = [&heard](int) { heard.push_back("the second"); };
        heard.push_back(first);
    };
    EXPECT_TRUE(s->Next());
    EXPECT_TRUE(s->Next());
    EXPECT_EQ(heard, (std::vector<std::string>{first, "the second"}));
}

TEST_F(Carousel, MissingChildrenUseTheTemplateDirectionAndNeverStepAlone) {
    Handle<SmoothSuction> empty = Row(0, 0);
    // With no items there is nothing to step to, so idle frames must leave the index alone.
    Frames(5);
    EXPECT_EQ(empty->curIndex, 0);
    EXPECT_FALSE(empty->Next());
    EXPECT_TRUE(steps.empty());
    DestroyImmediate(row.Get());

    // Three items declared on the template but no children: the template's direction is used, normalised.
    row = SceneObject::Create("row");
    Handle<SmoothSuction> s = row->AddComponent<SmoothSuction>();
    // Without children the given count is kept and the direction (0, 2, 0) is scaled to length 1.
    // Left at length 2, it would move the row by 200 per item and not by 100. No callback is set
    // here, and Next has to work without one.
    s->sumCount = 3;
    s->itemSize = 100;
    s->direction = {0, 2, 0};
    Frames(1);
    EXPECT_FLOAT_EQ(s->direction.y, 1);
    EXPECT_TRUE(s->Next());
    Frames(60);
    EXPECT_FLOAT_EQ(row->transform().localPosition().y, -100);
    EXPECT_EQ(s->curIndex, 1);
}

TEST_F(Carousel, OffseUnitPosShiftsTheRestPositionAndKeepsTheIndex) {
    Handle<SmoothSuction> s = Row(5, 1);
    // Moves the row at once by -2 x 200. The rest positions move along, so item 1 now rests at
    // -400 and the frames that follow see no reason to change the index; Next then leads to -600.
    s->OffseUnitPos(-2);
    EXPECT_FLOAT_EQ(X(), -400);
    Frames(5);
    EXPECT_FLOAT_EQ(X(), -400);
    EXPECT_EQ(s->curIndex, 1);
    EXPECT_TRUE(steps.empty());
    EXPECT_TRUE(s->Next());
    Frames(60);
    EXPECT_FLOAT_EQ(X(), -600);
}

TEST_F(Carousel, TheGameCodeDrivesItByName) {
    const TypeInfo& type = *TypeInfo::Find("SmoothSuction");
    for (const char* field :
         {"applyCamera", "realScreenHeight", "curIndex", "sumCount", "itemSize", "deviationScoreScope", "suctionForce",
          "limitDrag", "offse", "changeIndexCallback", "direction"}) {
        const FieldInfo* f = type.FindField(field);
        ASSERT_NE(f, nullptr) << field;
        EXPECT_FALSE(f->isProperty) << field;
    }
    Handle<SmoothSuction> s = Row(3, 0);
    // The handle itself is the receiver, so calls by name act on the same component that the test
    // sees.
    Value self = ToValue(s);
    auto call = [&](const char* method) { return type.FindMethod(method, 0)->Invoke(self, {}).AsBool(); };
    auto index = [&] { return type.FindField("curIndex")->Get(self).AsInt(); };
    EXPECT_TRUE(call("Next"));
    EXPECT_EQ(index(), 1);
    EXPECT_TRUE(call("Previous"));
    EXPECT_FALSE(call("Previous"));
    EXPECT_EQ(index(), 0);
    EXPECT_EQ(steps, (std::vector<int>{+1, -1}));
    // No frame has run since Next and Previous, so the row is still at 0 and one unit puts it at
    // 200.
    Value shift[] = {Value(1)};
    type.FindMethod("OffseUnitPos", 1)->Invoke(self, shift);
    EXPECT_FLOAT_EQ(X(), 200);
}

} // namespace
} // namespace garrison::testing
