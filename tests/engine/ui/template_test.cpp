/*
 * Parses a stored UI object, instantiates it under the canvas, then instantiates that live object
 * again. Both results must have the same layout, slider value and fill, so the template path and
 * the copy path are held to the same expectations.
 */
#include "ui_fixture.h"

#include "engine/content/template.h"
#include "engine/ui/image.h"
#include "engine/ui/selectable.h"

namespace garrison::testing {
namespace {

class UiTemplates : public UiTest {};

// An HP bar as content stores it: rectangles, a filled image and a slider that refers to its fill.
constexpr const char* kBar = R"({"name": "HpBar",
    "components": [{"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0.5, 0],
                    "sizeDelta": [120, 16], "anchoredPosition": [300, 200]},
                   {"type": "Slider", "fillRect": "@HpBar/Fill", "maxValue": 200, "value": 50}],
    "children": [{"name": "Fill",
                  "components": [{"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1],
                                  "sizeDelta": [-4, -4], "anchoredPosition": [0, 0]},
                                 {"type": "Image", "imageType": "Filled", "fillMethod": "Horizontal",
                                  "color": [1, 0, 0, 1]}]}]})";

TEST_F(UiTemplates, AStoredBarKeepsItsLayoutWhenInstancedAndCopied) {
    std::shared_ptr<Template> bar = Template::Parse(kBar, "UI/HpBar", "UI/HpBar.template.json");
    Handle<SceneObject> first = Instantiate(*bar, &CanvasRect());
    Handle<SceneObject> copy = Instantiate(*first, &CanvasRect());
    for (const Handle<SceneObject>& o : {first, copy}) {
        SCOPED_TRACE(o->name);
        auto& rt = static_cast<RectTransform&>(o->transform());
        EXPECT_EQ(rt.anchoredPosition(), Vector2(300, 200));
        auto corners = rt.GetWorldCorners();
        // The pivot is at the middle of the bottom edge, so the left side is 300 - 120 / 2 = 240
        // and the bottom stays at 200.
        EXPECT_NEAR(corners[0].x, 240, 1e-3f);
        EXPECT_NEAR(corners[0].y, 200, 1e-3f);
        Handle<Slider> slider = o->GetComponent<Slider>();
        ASSERT_TRUE(slider);
        EXPECT_EQ(slider->value(), 50);
        ASSERT_TRUE(slider->fillRect);
        // The reference must lead into the same instance: a copy still pointing at the first bar's
        // fill would fail here.
        EXPECT_TRUE(slider->fillRect->IsChildOf(rt));
        Handle<Image> fill = slider->fillRect->GetComponent<Image>();
        // The slider drives the image's fill amount, 50 / 200, and leaves the rectangle at its
        // stretched width, 120 - 4 = 116.
        EXPECT_FLOAT_EQ(fill->fillAmount(), 0.25f);
        EXPECT_FLOAT_EQ(slider->fillRect->rect().width, 116);
    }
}

} // namespace
} // namespace garrison::testing
