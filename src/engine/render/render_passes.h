#pragma once
// The drawing passes of one frame, run by the Draw hook before the queue is drawn. Internal to drawing.

#include <functional>

namespace garrison::render {

// Queues every camera's view of the scene.
void DrawCameras();
// Adds a pass run after the cameras, each frame, in the order added.
void AddPass(std::function<void()> pass);
void RunPasses();
// The frame number drawn last (-1 before the first).
int DrawnFrame();

} // namespace garrison::render
