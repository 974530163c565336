/*
 * Keeps one shared list of world-space lines and labels and queues them through the main camera.
 * Line and Label only append to the list; Flush projects the entries to the screen under the debug
 * sort key, then drops those meant for one frame or out of time. Expiry does not depend on a
 * camera, so the list also shrinks while there is none.
 */
#include "engine/render/debug_draw.h"

#include "engine/reflect.h"
#include "engine/render/camera.h"
#include "engine/render/font.h"
#include "engine/render/graphics.h"
#include "engine/time.h"

#include <vector>

namespace garrison {

namespace {

constexpr float kLineWidth = 1.5f;
constexpr int kLabelSize = 14;

struct Shape {
    Vector3 a, b;
    std::string text; // a label when not empty
    Color color;
    double until; // real time after which it goes; a one-frame shape goes after its first frame
    bool once;
    // Set for labels and null for lines; Flush tells the two apart by it. It is built once, so
    // later frames only project the point.
    std::shared_ptr<TextLayout> layout;
};

std::vector<Shape>& Shapes() {
    static std::vector<Shape> shapes;
    return shapes;
}

void QueueLine(const Camera& camera, const Shape& s, SortKey key) {
    Vector3 a = camera.WorldToScreenPoint(s.a), b = camera.WorldToScreenPoint(s.b);
    // A perspective projection gives no usable screen point at or behind the camera, so such a
    // line is dropped whole, not clipped.
    if (!camera.orthographic && (a.z <= 0 || b.z <= 0)) return;
    Vector2 d = math::Normalized(Vector2(b) - Vector2(a));
    if (d == Vector2(0)) d = {1, 0};
    // Half the width to either side: a horizontal line has d = (1, 0) and n = (0, 0.75), so its
    // quad is 1.5 pixels high.
    Vector2 n = Vector2(-d.y, d.x) * (kLineWidth / 2);
    Vertex v[4] = {Vertex::Make(Vector2(a) - n, s.color), Vertex::Make(Vector2(b) - n, s.color),
                   Vertex::Make(Vector2(b) + n, s.color), Vertex::Make(Vector2(a) + n, s.color)};
    static const int kIndices[6] = {0, 1, 2, 0, 2, 3};
    Graphics::DrawMesh(v, kIndices, nullptr, nullptr, key);
}

} // namespace

void DebugDraw::Line(Vector3 a, Vector3 b, Color color, float duration) {
    if (!Graphics::drawsFrames()) return; // nothing would ever show or expire it
    Shapes().push_back({a, b, {}, color, Time::realtimeSinceStartup() + duration, duration <= 0, nullptr});
}

void DebugDraw::Label(Vector3 position, std::string text, Color color, float duration) {
    if (text.empty() || !Graphics::drawsFrames()) return;
    auto layout = std::make_shared<TextLayout>();
    TextSettings settings;
    settings.fontSize = kLabelSize;
    settings.anchor = TextAnchor::LowerLeft;
    settings.richText = false;
    layout->Build(text, settings);
    // The text may be moved from only now, after Build has read it.
    Shapes().push_back({position, position, std::move(text), color, Time::realtimeSinceStartup() + duration,
                        duration <= 0, std::move(layout)});
}

int DebugDraw::pendingCount() {
    return static_cast<int>(Shapes().size());
}

void DebugDraw::Clear() {
    Shapes().clear();
}

void DebugDraw::Flush() {
    auto& shapes = Shapes();
    if (shapes.empty()) return;
    Handle<Camera> camera = Camera::main();
    if (camera) {
        SortKey key{SortKey::kDebugPass, 0, 0};
        for (const Shape& s : shapes) {
            if (s.layout) {
                Vector3 at = camera->WorldToScreenPoint(s.a);
                if (camera->orthographic || at.z > 0) s.layout->Draw(Vector2(at), s.color, key);
            } else {
                QueueLine(*camera, s, key);
            }
        }
    }
    double now = Time::realtimeSinceStartup();
    // A 2 second shape added at time 10 goes in the first Flush at 12 or later, after the loop
    // above has handled it once more.
    std::erase_if(shapes, [&](const Shape& s) { return s.once || now >= s.until; });
}

GARRISON_REFLECT(DebugDraw) {
    r.Static("Line", [](Vector3 a, Vector3 b, Color c, float d) { DebugDraw::Line(a, b, c, d); });
    r.Static("Label", [](Vector3 p, std::string t, Color c, float d) { DebugDraw::Label(p, std::move(t), c, d); });
}

} // namespace garrison
