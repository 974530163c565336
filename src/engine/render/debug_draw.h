#pragma once
// DebugDraw: lines and labels in the world, shown over the scene by the main camera for a while. Without a
// drawing backend (Graphics::Init not called) they are ignored.

#include "engine/math.h"

#include <string>

namespace garrison {

class DebugDraw {
public:
    // A line from `a` to `b` (world points) for `duration` seconds of real time; 0 shows it for one frame.
    static void Line(Vector3 a, Vector3 b, Color color = Color::White(), float duration = 0);
    // A text whose lower left corner sits at the world point.
    static void Label(Vector3 position, std::string text, Color color = Color::White(), float duration = 0);
    static int pendingCount();
    static void Clear();
    // Queues what is due this frame and forgets what has expired; the drawing pass calls it.
    static void Flush();
};

} // namespace garrison
