/*
 * Simulates a pointer over UI elements and checks which objects receive which events, and in what
 * order. Test targets pair an image, which can be hit, with a component that appends each event it
 * receives to one list shared by the whole file. A test presses, moves and releases through the
 * base fixture, then compares the list or a filtered part of it. The list has to be cleared
 * between the steps of a test, or earlier events would count again. Other tests cover event
 * triggers, canvas order, camera canvases, and targets that throw or disappear.
 */
#include "ui_fixture.h"

#include "engine/reflect.h"
#include "engine/render/camera.h"
#include "engine/ui/event_trigger.h"
#include "engine/ui/image.h"

#include <string>
#include <vector>

namespace garrison::testing {
namespace {

// Shared by all recorders, so the order of entries is the order of delivery across objects. It
// also outlives a recorder that is destroyed in the middle of a test.
std::vector<std::string> events;

// Records every pointer event it receives as "name.Event".
class Recorder : public Behaviour,
                 public IPointerDownHandler,
                 public IPointerUpHandler,
                 public IPointerClickHandler,
                 public IPointerEnterHandler,
                 public IPointerExitHandler,
                 public IBeginDragHandler,
                 public IDragHandler,
                 public IEndDragHandler,
                 public IDropHandler {
public:
    void OnPointerDown(PointerEventData&) override { Note("Down"); }
    void OnPointerUp(PointerEventData&) override { Note("Up"); }
    void OnPointerClick(PointerEventData&) override { Note("Click"); }
    void OnPointerEnter(PointerEventData&) override { Note("Enter"); }
    void OnPointerExit(PointerEventData&) override { Note("Exit"); }
    void OnBeginDrag(PointerEventData& d) override {
        Note("BeginDrag");
        // The dragged object must already be known when the drag begins.
        EXPECT_TRUE(d.pointerDrag);
    }
    void OnDrag(PointerEventData& d) override {
        Note("Drag");
        EXPECT_TRUE(d.dragging);
    }
    void OnEndDrag(PointerEventData&) override { Note("EndDrag"); }
    // The entry names both sides: a drop of Icon on Slot reads "Slot.Drop from Icon".
    void OnDrop(PointerEventData& d) override { Note("Drop from " + d.pointerDrag->name); }

private:
    void Note(const std::string& what) { events.push_back(sceneObject().name + "." + what); }
};

GARRISON_REFLECT(Recorder) {
    r.Base<Behaviour>();
}

class Events : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        // The list outlives a single test, so entries of the previous one have to go.
        events.clear();
    }
    // An image at `position` of `size` that records what it receives.
    Handle<Image> Target(const char* name, Vector2 position, Vector2 size, RectTransform* parent = nullptr) {
        RectTransform& rt = Element(name, parent ? *parent : CanvasRect(), position, size);
        // The recorder sits on the same object as the image, so a hit on the image reaches it.
        rt.sceneObject().AddComponent<Recorder>();
        return rt.sceneObject().AddComponent<Image>();
    }
    // Matches by ending, so "Drag" also finds "Icon.BeginDrag" and "Icon.EndDrag". An empty result
    // for it therefore means that no drag took place at all.
    std::vector<std::string> Only(const std::string& suffix) {
        std::vector<std::string> out;
        for (const std::string& e : events)
            if (e.ends_with(suffix)) out.push_back(e);
        return out;
    }
};

TEST_F(Events, AClickNeedsTheReleaseOverThePressedObject) {
    Target("A", {100, 100}, {100, 100});
    Target("B", {300, 100}, {100, 100});
    Press({150, 150});
    // Ten pixels from the press but still within A, which ends at x = 200.
    Release({160, 150});
    EXPECT_EQ(Only("Click"), (std::vector<std::string>{"A.Click"}));

    events.clear();
    Press({150, 150});
    // B is under the pointer at the release, but A was pressed, so neither gets a click.
    MoveTo({350, 150});
    Release({350, 150});
    EXPECT_TRUE(Only("Click").empty());
    // The press still gets its release.
    EXPECT_EQ(Only("Up"), (std::vector<std::string>{"A.Up"}));

    events.clear();
    Press({150, 150});
    Release({20, 20}); // over nothing
    EXPECT_TRUE(Only("Click").empty());
}

TEST_F(Events, AnUpperGraphicBlocksWhatIsBelowIt) {
    Target("Below", {100, 100}, {200, 200});
    Handle<Image> cover = Target("Cover", {150, 150}, {50, 50});
    Press({175, 175});
    Release({175, 175});
    EXPECT_EQ(Only("Click"), (std::vector<std::string>{"Cover.Click"}));

    // Not a ray-cast target: the hit goes through to the graphic below.
    events.clear();
    // The cover spans 150 to 200 on both axes and the press at 175 falls on both images, so this
    // flag alone decides who gets the click.
    cover->raycastTarget = false;
    Press({175, 175});
    Release({175, 175});
    EXPECT_EQ(Only("Click"), (std::vector<std::string>{"Below.Click"}));

    // Outside the cover, the one below is hit either way.
    events.clear();
    cover->raycastTarget = true;
    Press({120, 120});
    Release({120, 120});
    EXPECT_EQ(Only("Click"), (std::vector<std::string>{"Below.Click"}));
}

TEST_F(Events, ACanvasWithAHigherSortingOrderBlocksOneDrawnEarlierInTheHierarchy) {
    Handle<SceneObject> popupObject = SceneObject::Create("Popup", nullptr, true);
    Handle<Canvas> popup = popupObject->AddComponent<Canvas>();
    // Without a raycaster the popup would take no hits, whatever its order.
    popupObject->AddComponent<GraphicRaycaster>();
    popup->sortingOrder = 5;
    // The last argument of Create gave the object a RectTransform, and this cast depends on it.
    auto& popupRect = static_cast<RectTransform&>(popupObject->transform());
    Canvas::UpdateRootCanvases();
    Target("Dialog", {100, 100}, {200, 200}, &popupRect);
    // Created later, so later in the hierarchy, but on the canvas that draws first.
    Target("Button", {150, 150}, {50, 50});
    Press({175, 175});
    Release({175, 175});
    EXPECT_EQ(Only("Click"), (std::vector<std::string>{"Dialog.Click"}));

    events.clear();
    // Below the order of the fixture's canvas, so the button now wins at the same spot.
    popup->sortingOrder = -1;
    Press({175, 175});
    Release({175, 175});
    EXPECT_EQ(Only("Click"), (std::vector<std::string>{"Button.Click"}));
}

TEST_F(Events, ACanvasWithoutRaycasterTakesNoHits) {
    Handle<SceneObject> hudObject = SceneObject::Create("Hud", nullptr, true);
    // The highest order in the scene, yet with no raycaster the canvas lets the press through to
    // the button under its bar.
    hudObject->AddComponent<Canvas>()->sortingOrder = 9;
    Canvas::UpdateRootCanvases();
    Target("Bar", {100, 100}, {200, 200}, static_cast<RectTransform*>(&hudObject->transform()));
    Target("Button", {150, 150}, {50, 50});
    Press({175, 175});
    Release({175, 175});
    EXPECT_EQ(Only("Click"), (std::vector<std::string>{"Button.Click"}));
}

TEST_F(Events, DragRunsBeginDragEndAndDropInOrder) {
    Target("Icon", {100, 100}, {50, 50});
    Target("Slot", {400, 100}, {50, 50});
    Press({125, 125});
    MoveTo({130, 125}); // within the drag threshold
    EXPECT_TRUE(Only("Drag").empty());
    // The first move past the threshold yields both BeginDrag and a Drag. The two moves after it
    // yield one Drag each, which makes three in the expected list.
    MoveTo({200, 125});
    MoveTo({300, 125});
    MoveTo({425, 125});
    Release({425, 125});
    std::vector<std::string> drags;
    // Leaves out only Enter and Exit, so an unexpected event such as a click on the icon would
    // still fail the comparison.
    for (const std::string& e : events)
        if (e.starts_with("Icon.") && e != "Icon.Enter" && e != "Icon.Exit") drags.push_back(e);
    EXPECT_EQ(drags, (std::vector<std::string>{"Icon.Down", "Icon.BeginDrag", "Icon.Drag", "Icon.Drag", "Icon.Drag",
                                               "Icon.Up", "Icon.EndDrag"}));
    EXPECT_EQ(Only("Drop from Icon"), (std::vector<std::string>{"Slot.Drop from Icon"}));
    // Drop comes after the pressed object's release and before the end of the drag.
    auto at = [&](const std::string& e) { return std::find(events.begin(), events.end(), e) - events.begin(); };
    EXPECT_LT(at("Icon.Up"), at("Slot.Drop from Icon"));
    EXPECT_LT(at("Slot.Drop from Icon"), at("Icon.EndDrag"));
}

TEST_F(Events, AMoveWithinTheThresholdStillClicks) {
    Target("A", {100, 100}, {100, 100});
    Press({150, 150});
    // Five pixels across and three up, under six in a straight line.
    MoveTo({155, 153});
    Release({155, 153});
    EXPECT_EQ(Only("Click"), (std::vector<std::string>{"A.Click"}));
    EXPECT_TRUE(Only("Drag").empty());
}

TEST_F(Events, EnterAndExitFollowTheHoveredObjectAndItsParents) {
    Handle<Image> panel = Target("Panel", {100, 100}, {300, 300});
    // Placed relative to the panel, so it covers 110 to 160 on the screen. The point (250, 250) is
    // therefore on the panel only, and (130, 130) on both.
    Target("Inner", {10, 10}, {50, 50}, &panel->rectTransform());
    MoveTo({250, 250});
    EXPECT_EQ(events, (std::vector<std::string>{"Panel.Enter"}));
    events.clear();
    MoveTo({130, 130}); // onto the child: the panel stays entered
    EXPECT_EQ(events, (std::vector<std::string>{"Inner.Enter"}));
    events.clear();
    MoveTo({20, 20});
    // Leaving both at once reports the panel before the child inside it.
    EXPECT_EQ(events, (std::vector<std::string>{"Panel.Exit", "Inner.Exit"}));
}

TEST_F(Events, IsPointerOverGameObjectTellsWhetherAGraphicIsUnderThePointer) {
    Target("A", {100, 100}, {100, 100});
    MoveTo({150, 150});
    EXPECT_TRUE(eventSystem->IsPointerOverGameObject());
    EXPECT_TRUE(eventSystem->IsPointerOverGameObject(0)); // the first finger
    MoveTo({500, 500});
    EXPECT_FALSE(eventSystem->IsPointerOverGameObject());
    // The fixture's event system is also the one that global callers find.
    EXPECT_EQ(EventSystem::current(), eventSystem);
}

TEST_F(Events, AnEventTriggerCallsTheEntriesOfEachKind) {
    RectTransform& rt = Element("Trigger", CanvasRect(), {100, 100}, {100, 100});
    rt.sceneObject().AddComponent<Image>();
    Handle<EventTrigger> trigger = rt.sceneObject().AddComponent<EventTrigger>();
    // The handlers below capture this list by reference, so it has to live as long as the trigger
    // can still call them.
    std::vector<std::string> got;
    trigger->AddTrigger(EventTriggerType::PointerDown, [&](BaseEventData&) { got.push_back("down"); });
    trigger->AddTrigger(EventTriggerType::PointerClick, [&](BaseEventData& d) {
        got.push_back("click");
        // Handlers are declared with the base event type, but a pointer event arrives as
        // PointerEventData and can be cast down to it.
        EXPECT_NE(dynamic_cast<PointerEventData*>(&d), nullptr);
    });
    trigger->AddTrigger(EventTriggerType::BeginDrag, [&](BaseEventData&) { got.push_back("begin drag"); });
    trigger->AddTrigger(EventTriggerType::EndDrag, [&](BaseEventData&) { got.push_back("end drag"); });
    Press({150, 150});
    Release({150, 150});
    Press({150, 150});
    // Forty pixels is enough to start a drag, and x = 190 is still over the trigger.
    MoveTo({190, 150});
    Release({190, 150});
    // The trigger handles drags itself, so a drag that ends over it still clicks.
    EXPECT_EQ(got, (std::vector<std::string>{"down", "click", "down", "begin drag", "click", "end drag"}));
}

TEST_F(Events, AHandlerThatThrowsIsReportedAndTheFrameGoesOn) {
    RectTransform& rt = Element("Trigger", CanvasRect(), {100, 100}, {100, 100});
    rt.sceneObject().AddComponent<Image>();
    Handle<EventTrigger> trigger = rt.sceneObject().AddComponent<EventTrigger>();
    int clicks = 0;
    // The exception must not leave Press: it is counted as one error, and the press stays valid,
    // so the release still makes a click.
    trigger->AddTrigger(EventTriggerType::PointerDown, [](BaseEventData&) { throw std::runtime_error("boom"); });
    trigger->AddTrigger(EventTriggerType::PointerClick, [&](BaseEventData&) { ++clicks; });
    int before = World::Get().ErrorCount();
    Press({150, 150});
    Release({150, 150});
    EXPECT_EQ(World::Get().ErrorCount(), before + 1);
    EXPECT_EQ(clicks, 1);
}

TEST_F(Events, ACameraCanvasTakesHitsWhereItsCameraShowsIt) {
    Handle<SceneObject> eye = SceneObject::Create("UICamera");
    // Off the origin in x and y, so the hits are right only if the canvas follows its camera.
    eye->transform().SetPosition({3, 2, -10});
    Handle<Camera> camera = eye->AddComponent<Camera>();
    camera->orthographic = true;
    camera->orthographicSize = 3;
    canvas->renderMode = RenderMode::ScreenSpaceCamera;
    canvas->worldCamera = camera;
    canvas->planeDistance = 5;
    // Applies the new render mode and camera now, since the checks below read the canvas without
    // running a frame.
    Canvas::UpdateRootCanvases();
    // The camera is at z = -10 and the plane lies 5 in front of it.
    EXPECT_NEAR(CanvasRect().position().z, -5, 1e-4f);
    // An orthographic size of 3 is half the height, so 6 world units cover 600 pixels: 0.01 a
    // pixel.
    EXPECT_NEAR(CanvasRect().lossyScale().y, 6.0f / 600, 1e-6f);
    Handle<Image> a = Target("A", {100, 100}, {100, 100});
    // Projects the image's lower left corner back to the screen. It must land on the pixel it was
    // laid out at, although the canvas now lives in world units.
    Vector3 corner = camera->WorldToScreenPoint(a->rectTransform().GetWorldCorners()[0]);
    EXPECT_NEAR(corner.x, 100, 1e-2f);
    EXPECT_NEAR(corner.y, 100, 1e-2f);
    Press({150, 150});
    Release({150, 150});
    EXPECT_EQ(Only("Click"), (std::vector<std::string>{"A.Click"}));
    events.clear();
    // Just right of the image, which ends at x = 200.
    Press({250, 150});
    Release({250, 150});
    EXPECT_TRUE(Only("Click").empty());
}

TEST_F(Events, AGraphicRaycasterBringsItsCanvas) {
    Handle<SceneObject> layer = SceneObject::Create("HUDSort", &CanvasRect(), true);
    // Only the raycaster is added, so the canvas found next must have come with it.
    layer->AddComponent<GraphicRaycaster>();
    Handle<Canvas> own = layer->GetComponent<Canvas>();
    // A fatal check, because the lines below dereference the handle.
    ASSERT_TRUE(own);
    own->overrideSorting = true;
    own->sortingOrder = 2;
    // A canvas nested in another one is not a root, yet with overrideSorting it draws by its own
    // order.
    EXPECT_FALSE(own->isRootCanvas());
    EXPECT_EQ(own->renderOrder(), 2);
    EXPECT_EQ(&own->rootCanvas(), canvas.Get());
}

TEST_F(Events, AGraphicWithoutARectangleDoesNotStopTheOthers) {
    // Without the last argument of Create the object has a plain transform, so its image has no
    // rectangle to draw or to hit.
    Handle<SceneObject> plain = SceneObject::Create("Plain", &CanvasRect());
    plain->AddComponent<Image>();
    Target("A", {100, 100}, {100, 100});
    int before = World::Get().ErrorCount();
    Press({150, 150});
    Release({150, 150});
    // Drawing has to cope with the image too, so a frame runs before the errors are counted.
    Frames(1);
    EXPECT_EQ(Only("Click"), (std::vector<std::string>{"A.Click"}));
    EXPECT_EQ(World::Get().ErrorCount(), before);
}

TEST_F(Events, ADestroyedTargetDuringADragEndsQuietly) {
    Handle<Image> icon = Target("Icon", {100, 100}, {50, 50});
    Press({125, 125});
    // Far enough to begin the drag, so the icon is the dragged object when it is destroyed.
    MoveTo({200, 125});
    Destroy(&icon->sceneObject());
    MoveTo({250, 125});
    // Counted after the move, so the comparison covers the release alone.
    int before = World::Get().ErrorCount();
    Release({250, 125});
    EXPECT_EQ(World::Get().ErrorCount(), before);
    EXPECT_TRUE(Only("EndDrag").empty());
}

} // namespace
} // namespace garrison::testing
