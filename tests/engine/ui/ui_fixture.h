#pragma once
// A clean world with an 800 x 600 screen, a root canvas that takes pointer hits, and an event system.

#include "world_fixture.h"

#include "engine/platform/input.h"
#include "engine/platform/screen.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"
#include "engine/ui/rect_transform.h"

namespace garrison::testing {

class UiTest : public WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        Screen::SetSize(800, 600);
        canvasObject = SceneObject::Create("Canvas", nullptr, true);
        canvas = canvasObject->AddComponent<Canvas>();
        canvasObject->AddComponent<GraphicRaycaster>();
        eventSystem = SceneObject::Create("EventSystem")->AddComponent<EventSystem>();
    }
    void TearDown() override {
        WorldTest::TearDown();
    }

    RectTransform& CanvasRect() { return static_cast<RectTransform&>(canvasObject->transform()); }

    // A new element under `parent` with its pivot at the lower left, at `position` (from the parent's lower left
    // corner when the parent is the canvas) with `size`.
    static RectTransform& Element(const char* name, RectTransform& parent, Vector2 position, Vector2 size) {
        Handle<SceneObject> o = SceneObject::Create(name, &parent, true);
        auto& rt = static_cast<RectTransform&>(o->transform());
        rt.SetAnchorMin({0, 0});
        rt.SetAnchorMax({0, 0});
        rt.SetPivot({0, 0});
        rt.SetSizeDelta(size);
        rt.SetAnchoredPosition(position);
        return rt;
    }

    Handle<SceneObject> canvasObject;
    Handle<Canvas> canvas;
    Handle<EventSystem> eventSystem;
};

} // namespace garrison::testing
