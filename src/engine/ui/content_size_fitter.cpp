/*
 * Keeps a list of the enabled fitters and resizes each one's rectangle to its minimum or preferred
 * layout size. OnEnable and OnDisable maintain the list and FitAll walks it; both FitAll and the
 * single-axis setters end in Fit, which handles one axis at a time.
 */
#include "engine/ui/content_size_fitter.h"

#include "engine/reflect.h"
#include "engine/ui/layout_group.h"
#include "engine/world.h"

#include <algorithm>
#include <vector>

namespace garrison {

namespace {
std::vector<ContentSizeFitter*>& Fitters() {
    static std::vector<ContentSizeFitter*> fitters;
    return fitters;
}
} // namespace

void ContentSizeFitter::OnEnable() {
    Fitters().push_back(this);
}
void ContentSizeFitter::OnDisable() {
    std::erase(Fitters(), this);
}

// Unconstrained axes and objects whose transform is not a RectTransform are left alone. With a
// preferred width of 120, a rectangle 100 wide is set to 120 and one already 120 wide is not
// touched.
void ContentSizeFitter::Fit(RectTransform::Axis axis, FitMode mode) {
    if (mode == FitMode::Unconstrained) return;
    auto* rt = dynamic_cast<RectTransform*>(&transform());
    if (rt == nullptr) return;
    LayoutSizes sizes = LayoutSizesOf(*rt, static_cast<int>(axis));
    float size = mode == FitMode::PreferredSize ? sizes.preferred : sizes.min;
    Rect r = rt->rect();
    float current = axis == RectTransform::Axis::Horizontal ? r.width : r.height;
    if (current != size) rt->SetSizeWithCurrentAnchors(axis, size);
}

void ContentSizeFitter::SetLayoutHorizontal() {
    Fit(RectTransform::Axis::Horizontal, horizontalFit);
}
void ContentSizeFitter::SetLayoutVertical() {
    Fit(RectTransform::Axis::Vertical, verticalFit);
}

void ContentSizeFitter::FitAll() {
    // Walks a copy, because a fitter enabled or disabled during the pass changes the shared list
    // and would invalidate a loop over it.
    std::vector<ContentSizeFitter*> fitters = Fitters();
    for (ContentSizeFitter* f : fitters) {
        if (!f->IsAlive()) continue;
        Handle<ContentSizeFitter> keep(f);
        World::Get().Guard(f, "content size fitting", [&] {
            f->SetLayoutHorizontal();
            f->SetLayoutVertical();
        });
    }
}

GARRISON_ENUM_NAMED(FitMode, "ContentSizeFitter.FitMode", Unconstrained, MinSize, PreferredSize)

GARRISON_REFLECT(ContentSizeFitter) {
    r.Base<Behaviour>();
    r.Property("horizontalFit", &ContentSizeFitter::horizontalFit);
    r.Property("verticalFit", &ContentSizeFitter::verticalFit);
    r.Method("SetLayoutHorizontal", &ContentSizeFitter::SetLayoutHorizontal);
    r.Method("SetLayoutVertical", &ContentSizeFitter::SetLayoutVertical);
}

} // namespace garrison
