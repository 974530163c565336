// Effect components that sort, scale and lay out: sorting of renderers, aspect scaling of particle systems and
// the row layout of children.

#include "world_fixture.h"

#include "common/ui/effect_layout.h"
#include "common/ui/effect_sorting.h"
#include "engine/platform/screen.h"
#include "engine/render/particle_system.h"
#include "engine/scene_object.h"
#include "engine/transform.h"

#include <gmock/gmock.h>

namespace garrison::testing {
namespace {

// Drives the sorting, scaling and row-layout components against a small world and checks the
// renderers and transforms they leave behind. Each test builds a parent with children, adds the
// component to the parent, then triggers it by a direct call, by waking the parent or by running
// frames. The screen size is global state that the scaling components read, so the fixture sets it
// before each test and resets it after. A component on an active object acts as soon as it is
// added, so tests that need fields set first switch the parent off meanwhile.
constexpr float kTol = 1e-4f;

void ExpectNear(Vector3 actual, Vector3 expected) {
    EXPECT_NEAR(actual.x, expected.x, kTol);
    EXPECT_NEAR(actual.y, expected.y, kTol);
    EXPECT_NEAR(actual.z, expected.z, kTol);
}

class EffectLayout : public WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        Screen::Reset();
        // 1280 x 720 is the reference size of the expected values below: at this size both scaling
        // components leave scale and position as they were.
        Screen::SetSize(1280, 720);
    }
    void TearDown() override {
        WorldTest::TearDown();
        Screen::Reset();
    }

    // A child of `parent` carrying a particle system (and so its renderer).
    static Handle<ParticleSystem> System(Handle<SceneObject> parent, const char* name, Vector3 position = Vector3(0),
                                         Vector3 scale = Vector3(1)) {
        // The transform is set before the particle system is added, and a component on the parent
        // added later finds both in place.
        Handle<SceneObject> child = SceneObject::Create(name, &parent->transform());
        child->transform().SetLocalPosition(position);
        child->transform().SetLocalScale(scale);
        return child->AddComponent<ParticleSystem>();
    }
    static int Order(const Handle<ParticleSystem>& system) { return system->GetComponent<Renderer>()->sortingOrder; }
};

TEST_F(EffectLayout, ParticleSortLayerKeepsTheSystemsOfItsFirstApplication) {
    Handle<SceneObject> root = SceneObject::Create("Effect");
    Handle<ParticleSystem> shown = System(root, "Shown");
    Handle<ParticleSystem> hidden = System(root, "Hidden");
    // Switched off before the sorter exists, so the collection made when the sorter is added
    // passes it by.
    hidden->sceneObject().SetActive(false);
    // A value other than the default, so that the 0 expected next can only come from the sorter's
    // write.
    shown->GetComponent<Renderer>()->sortingOrder = 9;

    Handle<ParticleSortLayer> sort = root->AddComponent<ParticleSortLayer>();
    EXPECT_EQ(Order(shown), 0); // applied once when created, with the defaults
    Handle<ParticleSystem> later = System(root, "Later");
    later->GetComponent<Renderer>()->sortingOrder = 2;

    sort->setRendererLevel("Default", 7);
    EXPECT_EQ(Order(shown), 7);
    EXPECT_EQ(Order(hidden), 0); // inactive when taken
    EXPECT_EQ(Order(later), 2);  // added after the first application

    // Unlike setRendererLevel, this call also stores its argument in the sortingOrder field.
    sort->SetOrderLayer(3);
    EXPECT_EQ(sort->sortingOrder, 3);
    EXPECT_EQ(Order(shown), 3);

    sort->RendererLevel(); // already applied: nothing
    EXPECT_EQ(Order(shown), 3);

    // Writing the field alone reaches no renderer. The next frame applies it only once isUpdata is
    // set, which is why the order stays 3 first and then becomes 5.
    sort->sortingOrder = 5;
    Frames(1);
    EXPECT_EQ(Order(shown), 3);
    sort->isUpdata = true;
    Frames(1);
    EXPECT_EQ(Order(shown), 5);

    DestroyImmediate(&shown->sceneObject());
    sort->setRendererLevel("Default", 1); // a destroyed system is skipped
    // The argument 1 went to the renderers only; the field still holds the 5 written above.
    EXPECT_EQ(sort->sortingOrder, 5);
}

// The counterpart of the test before: here each call collects the renderers again, so a system
// added after the component is sorted as well. Inactive systems are still left out.
TEST_F(EffectLayout, RenderSortLayerTakesItsRenderersAnewEachTime) {
    Handle<SceneObject> root = SceneObject::Create("Effect");
    Handle<ParticleSystem> first = System(root, "First");
    Handle<RenderSortLayer> sort = root->AddComponent<RenderSortLayer>();
    Handle<ParticleSystem> later = System(root, "Later");
    Handle<ParticleSystem> hidden = System(root, "Hidden");
    hidden->sceneObject().SetActive(false);

    sort->setRendererLevel("Default", 4);
    EXPECT_EQ(Order(first), 4);
    EXPECT_EQ(Order(later), 4);
    EXPECT_EQ(Order(hidden), 0);
}

// Only a screen wider than the 16:9 reference changes the scale. For 2340 x 1080 the aspect is
// 2.1667, divided by 1.7778 gives 1.21875, so x goes from 2 to 2.4375, y stays 3 and z becomes 1.
// 1920 x 1080 has the reference aspect, so even z keeps its 4.
TEST_F(EffectLayout, ParticleSystemScaleAndSortWidensForTheAspectRatio) {
    struct Case {
        int width, height;
        Vector3 expected;
    };
    // Recorded scale (2, 3, 4); the scaled case sets z to 1.
    for (Case c : {Case{2340, 1080, {2 * (2340.0f / 1080.0f) / (1280.0f / 720.0f), 3, 1}}, Case{1920, 1080, {2, 3, 4}},
                   Case{1280, 720, {2, 3, 4}}}) {
        SCOPED_TRACE(c.width);
        // Must come before the root is switched on, because the scale is worked out on waking and
        // no frame runs before the checks.
        Screen::SetSize(c.width, c.height);
        Handle<SceneObject> root = SceneObject::Create("Effect");
        Handle<ParticleSystem> scaled = System(root, "Scaled", {}, {2, 3, 4});
        Handle<ParticleSystem> left = System(root, "Left", {}, {2, 3, 4});
        root->SetActive(false); // so that the component wakes with its fields set
        Handle<ParticleSystemScaleAndSort> fit = root->AddComponent<ParticleSystemScaleAndSort>();
        // A transform in this list is left out of both steps: its scale stays (2, 3, 4) and its
        // order stays 0, although the same component sorts its sibling to 6.
        fit->contineTFList = {Handle<Transform>(&left->transform())};
        fit->SortingOrder = 6;
        root->SetActive(true);

        ExpectNear(scaled->transform().localScale(), c.expected);
        EXPECT_EQ(Order(scaled), 6);
        ExpectNear(left->transform().localScale(), {2, 3, 4});
        EXPECT_EQ(Order(left), 0);
        DestroyImmediate(root.Raw());
    }
}

// Scale follows the aspect ratio while position follows the size on each axis. At 2340 x 1080 the
// scale factor is 1.21875, x moves from 100 to about 54.7 and z from 50 to about 33.3. At 1920 x
// 1080 the factor is 1 but the position still moves, to x = 66.7. The y position is never changed.
TEST_F(EffectLayout, UIParticleScaleScalesAllAxesAndMovesForTheScreenSize) {
    struct Case {
        int width, height;
        float scale;
        Vector3 position;
    };
    const Vector3 begin{100, 5, 50};
    for (Case c : {Case{2340, 1080, 1.21875f, {100 * 1280.0f / 2340, 5, 50 * 720.0f / 1080}},
                   Case{1920, 1080, 1, {100 * 1280.0f / 1920, 5, 50 * 720.0f / 1080}}, Case{1280, 720, 1, begin}}) {
        SCOPED_TRACE(c.width);
        Screen::SetSize(c.width, c.height);
        Handle<SceneObject> root = SceneObject::Create("Panel");
        Handle<ParticleSystem> shown = System(root, "Shown", begin, {1, 2, 1});
        Handle<ParticleSystem> hidden = System(root, "Hidden", begin, {1, 2, 1});
        hidden->sceneObject().SetActive(false);
        Handle<ParticleSystem> gone = System(root, "Gone", begin);
        Handle<UIParticleScale> fit = root->AddComponent<UIParticleScale>();
        // The records are taken when the component is added, before any frame, so the system
        // destroyed next still has one.
        ASSERT_EQ(fit->scaleDatas.size(), 3u); // inactive systems are recorded too
        DestroyImmediate(&gone->sceneObject());
        Frames(1); // starts; the destroyed record is skipped

        for (const Handle<ParticleSystem>& system : {shown, hidden}) {
            ExpectNear(system->transform().localScale(), Vector3(1, 2, 1) * c.scale);
            ExpectNear(system->transform().localPosition(), c.position);
        }
        // Removes this case's objects at once, so the next screen size starts from a fresh panel.
        DestroyImmediate(root.Raw());
    }
}

class RowLayout : public EffectLayout {
protected:
    Handle<SceneObject> Child(Handle<SceneObject> parent, const char* name, Vector3 position, bool active = true) {
        Handle<SceneObject> child = SceneObject::Create(name, &parent->transform());
        child->transform().SetLocalPosition(position);
        child->SetActive(active);
        return child;
    }
    // Reads the children in sibling order, which is what the sorting changes; the positions are
    // checked separately.
    static std::vector<std::string> Names(Handle<SceneObject> parent) {
        std::vector<std::string> names;
        for (Transform* child : parent->transform().Children())
            names.push_back(child->sceneObject().name);
        return names;
    }
};

// The first two children, A at x = 1 and B at x = 3, give the start, the direction +x and the
// spacing 2, even though B is inactive. Active children then come first, each group keeping its
// own order, and the places 1, 3, 5, 7 are dealt out in the new order. The (9, 9, 9) positions of
// C and D play no part.
TEST_F(RowLayout, InactiveChildrenMoveToTheEndAndEveryChildIsPlaced) {
    Handle<SceneObject> row = SceneObject::Create("Row");
    Handle<SceneObject> a = Child(row, "A", {1, 0, 0});
    Handle<SceneObject> b = Child(row, "B", {3, 0, 0}, false);
    Handle<SceneObject> c = Child(row, "C", {9, 9, 9});
    Handle<SceneObject> d = Child(row, "D", {9, 9, 9}, false);
    row->AddComponent<ActivateSort>();
    Frames(1); // Start lays the row out

    EXPECT_THAT(Names(row), ::testing::ElementsAre("A", "C", "B", "D"));
    ExpectNear(a->transform().localPosition(), {1, 0, 0});
    ExpectNear(c->transform().localPosition(), {3, 0, 0});
    ExpectNear(b->transform().localPosition(), {5, 0, 0});
    ExpectNear(d->transform().localPosition(), {7, 0, 0});
}

TEST_F(RowLayout, EnablingLaysTheRowOutAgainAfterADelay) {
    Handle<SceneObject> row = SceneObject::Create("Row");
    Handle<SceneObject> a = Child(row, "A", {0, 0, 0});
    Handle<SceneObject> b = Child(row, "B", {0, 2, 0});
    Handle<ActivateSort> sort = row->AddComponent<ActivateSort>();
    Frames(1);
    // Switched off first, so that the later call is a real change from disabled to enabled and
    // starts the delayed layout.
    sort->SetEnabled(false);
    a->SetActive(false);
    sort->SetEnabled(true);
    Frames(1); // 1/45 s: not yet
    EXPECT_THAT(Names(row), ::testing::ElementsAre("A", "B"));
    // Four frames in all, about 0.09 s, are enough for the delay to run out. B then takes A's old
    // place and A goes one spacing of 2 further up.
    Frames(3);
    EXPECT_THAT(Names(row), ::testing::ElementsAre("B", "A"));
    ExpectNear(b->transform().localPosition(), {0, 0, 0});
    ExpectNear(a->transform().localPosition(), {0, 2, 0});
}

TEST_F(RowLayout, ASingleChildKeepsTheTemplateSpacingAndDirection) {
    Handle<SceneObject> row = SceneObject::Create("Row");
    Child(row, "A", {3, 1, 0});
    Handle<ActivateSort> sort = row->AddComponent<ActivateSort>();
    // No frame has run yet: the row is measured as the component is added. One child gives no
    // second position to measure from, so spacing and direction keep their defaults.
    EXPECT_EQ(sort->invalter, 0);
    ExpectNear(sort->firstPos, {3, 1, 0});
    Handle<SceneObject> b = Child(row, "B", {8, 8, 8});
    sort->RefreshSort(); // zero direction: every child at firstPos
    ExpectNear(b->transform().localPosition(), {3, 1, 0});
}

TEST_F(RowLayout, ATemplateDirectionIsNormalisedAndUsedWithOneChild) {
    Handle<SceneObject> row = SceneObject::Create("Row");
    Child(row, "A", {1, 1, 1});
    // The row sleeps while the fields are set, so the component wakes with this direction and
    // spacing already in place.
    row->SetActive(false);
    Handle<ActivateSort> sort = row->AddComponent<ActivateSort>();
    sort->direction = {0, 2, 0};
    sort->invalter = 3;
    row->SetActive(true);
    Handle<SceneObject> b = Child(row, "B", {0, 0, 0});
    sort->RefreshSort();
    // firstPos (1, 1, 1) plus one spacing of 3 along the unit vector (0, 1, 0). Without
    // normalising, the length 2 would count as well and give y = 7.
    ExpectNear(b->transform().localPosition(), {1, 4, 1});
}

// With isFixPos both the given start and the given spacing win over the measured ones, A's (0, 0,
// 0) and the distance 4. Only the direction from A to B, +z, shows in the result: (10, 0, 0) plus
// 1 along z.
TEST_F(RowLayout, AFixedFirstPositionIsKept) {
    Handle<SceneObject> row = SceneObject::Create("Row");
    row->SetActive(false);
    Child(row, "A", {0, 0, 0});
    Handle<SceneObject> b = Child(row, "B", {0, 0, 4});
    Handle<ActivateSort> sort = row->AddComponent<ActivateSort>();
    sort->isFixPos = true;
    sort->firstPos = {10, 0, 0};
    sort->invalter = 1;
    row->SetActive(true);
    sort->RefreshSort();
    ExpectNear(b->transform().localPosition(), {10, 0, 1});
}

} // namespace
} // namespace garrison::testing
