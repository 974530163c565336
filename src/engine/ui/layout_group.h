#pragma once
// Automatic layout: LayoutElement overrides the sizes a child asks for, and the horizontal and vertical layout
// groups place their active children in a row or a column.
//
// Along the group's axis each child gets at least its minimum size, then up to its preferred size as space
// allows, and the space beyond that is shared out by flexible size (childForceExpand makes every child at least
// flexible 1). With childControl off a child keeps its own size and is only moved. Across the axis a child is
// its preferred size, or fills the group when it is flexible. What is left over is placed by childAlignment.
// Groups lay out in the Draw phase before drawing (after the content size fitters), parents before children.

#include "engine/component.h"
#include "engine/render/font.h"
#include "engine/ui/rect_transform.h"

#include <vector>

namespace garrison {

// The sizes a rectangle asks of the layout along one axis.
struct LayoutSizes {
    float min = 0, preferred = 0, flexible = 0;
};

// Sizes of its own for the object it is on; a negative value leaves that size to the object's graphics.
class LayoutElement : public Behaviour {
public:
    bool ignoreLayout = false;
    float minWidth = -1, minHeight = -1;
    float preferredWidth = -1, preferredHeight = -1;
    float flexibleWidth = -1, flexibleHeight = -1;
};

struct RectOffset {
    int left = 0, right = 0, top = 0, bottom = 0;
    int horizontal() const { return left + right; }
    int vertical() const { return top + bottom; }
};
template <>
inline constexpr bool kValueType<RectOffset> = true;

class LayoutGroup : public Behaviour, public IRectChangeListener {
public:
    RectOffset padding;
    TextAnchor childAlignment = TextAnchor::UpperLeft;
    float spacing = 0;
    bool childControlWidth = true, childControlHeight = true;
    bool childForceExpandWidth = true, childForceExpandHeight = true;

    // What this group asks of its own parent: its children's sizes along the axis plus padding and spacing.
    LayoutSizes SizesAlong(int axis) const;
    // Places the children in the current rectangle (which must be a rectangle transform).
    void SetLayout();

    // Lays out every enabled group, parents first; the Draw phase calls it.
    static void LayOutAll();

    void OnEnable() override;
    void OnDisable() override;
    void OnRectTransformDimensionsChange() override {}

protected:
    // 0 for a row, 1 for a column.
    virtual int axis() const = 0;

private:
    std::vector<RectTransform*> Children() const;
    std::vector<LayoutSizes> ChildSizes(const std::vector<RectTransform*>& children, int axis) const;
    void LayOutAlong(const std::vector<RectTransform*>& children);
    void LayOutAcross(const std::vector<RectTransform*>& children);
    // Puts `child` `from` units after the group's start edge (left, or top) with `length` along `axis`.
    static void Place(RectTransform& child, int axis, float from, float length, bool control);
};

class HorizontalLayoutGroup : public LayoutGroup {
protected:
    int axis() const override { return 0; }
};

class VerticalLayoutGroup : public LayoutGroup {
protected:
    int axis() const override { return 1; }
};

// Runs the content size fitters, then the layout groups. Pointer handling and drawing run it first, so a
// routine waiting for the frame's end sees the new sizes.
void RunLayoutPass();

// The layout sizes of `rect` along `axis` (0 horizontal), from its graphics, groups and layout element.
LayoutSizes LayoutSizesOf(const RectTransform& rect, int axis);

} // namespace garrison
