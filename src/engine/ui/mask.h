#pragma once
// Mask: shows the graphics below its object only inside its rectangle, and lets pointer hits reach them only
// there. Masks nest: a graphic is clipped by every enabled mask above it. The clip is the rectangle's extent on
// the screen (an upright rectangle), not the mask graphic's shape. With showMaskGraphic off, the graphic on the
// mask's own object is not drawn but still takes hits.

#include "engine/component.h"
#include "engine/math.h"

namespace garrison {

class Graphic;

class Mask : public Behaviour {
public:
    bool showMaskGraphic = true;

    // The screen rectangle that the masks above `graphic` leave visible; false when no mask is above it.
    static bool ClipOf(const Graphic& graphic, Rect& clip);
};

} // namespace garrison
