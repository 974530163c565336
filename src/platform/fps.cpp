/*
 * Start builds the canvas with its label and opens the first interval. Update then counts frames
 * and, once the interval is over, turns the count into a rate, rewrites the label and opens the
 * next interval from the same clock reading. OnDestroy takes the canvas down again.
 */
#include "platform/fps.h"

#include "engine/reflect.h"
#include "engine/scene_object.h"
#include "engine/time.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"

#include <fmt/format.h>

#include <limits>

namespace garrison {

namespace {

constexpr float kLabelWidth = 300;
constexpr float kLabelHeight = 48;

} // namespace

std::string FPS::Format(float fps) {
    return fmt::format("{:.2f}", fps);
}

void FPS::Start() {
    intervalStart_ = Time::realtimeSinceStartup();
    frames_ = 0;

    Handle<SceneObject> canvasObject = SceneObject::Create("FPS", &transform(), true);
    display_ = canvasObject;
    Handle<Canvas> canvas = canvasObject->AddComponent<Canvas>();
    canvas->renderMode = RenderMode::ScreenSpaceOverlay;
    canvas->sortingOrder = std::numeric_limits<int16_t>::max();

    Handle<SceneObject> labelObject = SceneObject::Create("Label", &canvasObject->transform(), true);
    auto& rect = static_cast<RectTransform&>(labelObject->transform());
    // Both anchors and the pivot name the same corner, so the zero position below puts the label
    // flush into it.
    rect.SetAnchorMin({0, 1});
    rect.SetAnchorMax({0, 1});
    rect.SetPivot({0, 1});
    rect.SetAnchoredPosition({0, 0});
    rect.SetSizeDelta({kLabelWidth, kLabelHeight});
    label = labelObject->AddComponent<Text>();
    label->color = Color::Red();
    label->fontSize = kFontSize;
    label->raycastTarget = false;
    label->text = Format(fps);
}

void FPS::Update() {
    ++frames_;
    double now = Time::realtimeSinceStartup();
    double elapsed = now - intervalStart_;
    if (elapsed < kInterval) return;
    // Divides by the measured time, not by kInterval, because the closing frame usually
    // overshoots: 31 frames in 0.52 s show as 59.62.
    fps = static_cast<float>(frames_ / elapsed);
    frames_ = 0;
    intervalStart_ = now;
    // The label is a public property and may be empty; fps is kept up to date either way.
    if (label) label->text = Format(fps);
}

void FPS::OnDestroy() {
    if (display_) Destroy(&*display_);
}

GARRISON_REFLECT(FPS) {
    r.Base<Behaviour>();
    r.Property("fps", &FPS::fps);
    r.Property("label", &FPS::label);
    r.Static("Format", &FPS::Format);
}

} // namespace garrison
