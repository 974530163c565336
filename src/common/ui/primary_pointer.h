#pragma once
// The primary pointer of the current frame, as the effect and carousel components read it: the first touch when
// a finger is on the screen, else the left mouse button. A touch is read at its own position, so a second finger
// or a mouse that moved elsewhere does not shift where a tap or drag is taken to be.

#include "engine/math.h"
#include "engine/platform/input.h"

namespace garrison {

struct PrimaryPointer {
    Vector2 position{0};
    bool pressed = false;  // went down in this frame
    bool released = false; // went up (or its touch was cancelled) in this frame
    bool held = false;     // the button or some finger is down in this frame
};

inline PrimaryPointer ReadPrimaryPointer() {
    PrimaryPointer p;
    int touches = Input::touchCount();
    if (touches == 0) {
        Vector3 mouse = Input::mousePosition();
        p.position = {mouse.x, mouse.y};
        p.pressed = Input::GetMouseButtonDown(0);
        p.released = Input::GetMouseButtonUp(0);
        p.held = Input::GetMouseButton(0);
        return p;
    }
    auto ended = [](TouchPhase phase) { return phase == TouchPhase::Ended || phase == TouchPhase::Canceled; };
    Touch first = Input::GetTouch(0);
    p.position = first.position;
    p.pressed = first.phase == TouchPhase::Began;
    p.released = ended(first.phase);
    for (int i = 0; i < touches && !p.held; ++i)
        p.held = !ended(Input::GetTouch(i).phase);
    return p;
}

} // namespace garrison
