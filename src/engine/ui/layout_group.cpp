/*
 * Computes sizes from the bottom up and places rectangles from the top down. LayoutSizesOf asks an
 * object's graphics, groups and layout element for its sizes, and a nested group answers through
 * SizesAlong by asking its own children in turn. SetLayout then divides the group's current
 * rectangle, first along its axis and then across it, and Place writes each result into the
 * child's transform. Enabled groups register themselves in one shared list, which LayOutAll walks
 * by depth, since a nested group must read its rectangle after its parent has set it.
 */
#include "engine/ui/layout_group.h"

#include "engine/reflect.h"
#include "engine/ui/content_size_fitter.h"
#include "engine/ui/graphic.h"
#include "engine/world.h"

#include <algorithm>
#include <functional>

namespace garrison {

namespace {

std::vector<LayoutGroup*>& Groups() {
    static std::vector<LayoutGroup*> groups;
    return groups;
}

int Depth(const Transform& t) {
    int d = 0;
    for (const Transform* p = t.parent(); p != nullptr; p = p->parent())
        ++d;
    return d;
}

// Where the leftover space goes: 0 at the start, 0.5 in the middle, 1 at the end, along `axis`.
float AlignmentAlong(TextAnchor a, int axis) {
    // The anchors count row by row, three to a row: value 5 gives column 2, so 1 horizontally, and
    // row 1, so 0.5 vertically.
    int i = static_cast<int>(a);
    if (axis == 0) return (i % 3) * 0.5f;
    return (i / 3) * 0.5f; // rows from the top
}

} // namespace

LayoutSizes LayoutSizesOf(const RectTransform& rect, int axis) {
    LayoutSizes s;
    const SceneObject& o = rect.sceneObject();
    for (const Handle<Graphic>& g : o.GetComponents<Graphic>())
        if (g->isActiveAndEnabled())
            s.preferred = std::max(s.preferred, axis == 0 ? g->preferredWidth() : g->preferredHeight());
    for (const Handle<LayoutGroup>& g : o.GetComponents<LayoutGroup>())
        if (g->isActiveAndEnabled()) {
            LayoutSizes own = g->SizesAlong(axis);
            s.min = std::max(s.min, own.min);
            s.preferred = std::max(s.preferred, own.preferred);
            s.flexible = std::max(s.flexible, own.flexible);
        }
    if (Handle<LayoutElement> e = o.GetComponent<LayoutElement>(); e && e->isActiveAndEnabled()) {
        float min = axis == 0 ? e->minWidth : e->minHeight;
        float preferred = axis == 0 ? e->preferredWidth : e->preferredHeight;
        float flexible = axis == 0 ? e->flexibleWidth : e->flexibleHeight;
        // A size set on the element replaces the one gathered above, even when it is smaller; it
        // is not merged by maximum.
        if (min >= 0) s.min = min;
        if (preferred >= 0) s.preferred = preferred;
        if (flexible >= 0) s.flexible = flexible;
    }
    // Keeps min <= preferred, which the interpolation along the axis and std::clamp across it rely
    // on.
    s.preferred = std::max(s.preferred, s.min);
    return s;
}

std::vector<RectTransform*> LayoutGroup::Children() const {
    std::vector<RectTransform*> out;
    for (Transform* t : transform().Children()) {
        auto* rt = dynamic_cast<RectTransform*>(t);
        // Inactive children take no space and add no gap, so the remaining ones close up in
        // sibling order.
        if (rt == nullptr || !rt->sceneObject().activeInHierarchy()) continue;
        if (Handle<LayoutElement> e = rt->sceneObject().GetComponent<LayoutElement>();
            e && e->isActiveAndEnabled() && e->ignoreLayout)
            continue;
        out.push_back(rt);
    }
    return out;
}

std::vector<LayoutSizes> LayoutGroup::ChildSizes(const std::vector<RectTransform*>& children, int a) const {
    bool control = a == 0 ? childControlWidth : childControlHeight;
    bool expand = a == 0 ? childForceExpandWidth : childForceExpandHeight;
    std::vector<LayoutSizes> sizes;
    for (RectTransform* child : children) {
        LayoutSizes c = LayoutSizesOf(*child, a);
        // A child the group may not resize reports its current size as both minimum and preferred,
        // which also drops its own flexible size. The expand step must follow, or its share of 1
        // would be lost here; a larger flexible size, such as 3, is kept.
        if (!control) {
            float current = a == 0 ? child->rect().width : child->rect().height;
            c = {current, current, 0};
        }
        if (expand) c.flexible = std::max(c.flexible, 1.0f);
        sizes.push_back(c);
    }
    return sizes;
}

LayoutSizes LayoutGroup::SizesAlong(int a) const {
    std::vector<RectTransform*> children = Children();
    LayoutSizes total;
    for (const LayoutSizes& c : ChildSizes(children, a)) {
        // Along the axis the children stand one after another, so their sizes add up; across it
        // they lie side by side and the largest decides.
        if (a == axis()) {
            total.min += c.min;
            total.preferred += c.preferred;
            total.flexible += c.flexible;
        } else {
            total.min = std::max(total.min, c.min);
            total.preferred = std::max(total.preferred, c.preferred);
            total.flexible = std::max(total.flexible, c.flexible);
        }
    }
    float pad = static_cast<float>(a == 0 ? padding.horizontal() : padding.vertical());
    // Gaps lie only between children: three children with spacing 10 add 20. The empty test keeps
    // the unsigned size() - 1 from wrapping round.
    float gaps = a == axis() && !children.empty() ? spacing * static_cast<float>(children.size() - 1) : 0;
    total.min += pad + gaps;
    total.preferred += pad + gaps;
    return total;
}

void LayoutGroup::SetLayout() {
    // The two passes cast the transform statically, so this check has to come before them.
    if (dynamic_cast<RectTransform*>(&transform()) == nullptr) return;
    std::vector<RectTransform*> children = Children();
    LayOutAlong(children);
    LayOutAcross(children);
}

void LayoutGroup::LayOutAlong(const std::vector<RectTransform*>& children) {
    int a = axis();
    bool control = a == 0 ? childControlWidth : childControlHeight;
    Rect r = static_cast<RectTransform&>(transform()).rect();
    float size = a == 0 ? r.width : r.height;
    float inner = size - static_cast<float>(a == 0 ? padding.horizontal() : padding.vertical());
    // Minimum sizes first, then towards the preferred ones as far as the space goes, then the spare space by
    // flexible size.
    LayoutSizes total = SizesAlong(a);
    // The totals include padding and gaps, so they are compared with the full size, not inner.
    // With size 200, minimum 100 and preferred 300 the factor is 0.5 and each child gets the
    // midpoint of its two sizes; equal totals give 1 and avoid a division by zero.
    float toPreferred =
        total.preferred > total.min ? math::Clamp01((size - total.min) / (total.preferred - total.min)) : 1;
    float extra = std::max(0.0f, size - total.preferred);
    std::vector<LayoutSizes> sizes = ChildSizes(children, a);
    std::vector<float> lengths;
    float used = spacing * static_cast<float>(children.empty() ? 0 : children.size() - 1);
    for (const LayoutSizes& c : sizes) {
        float l = math::LerpUnclamped(c.min, c.preferred, toPreferred);
        // With 100 to spare and flexible sizes 1 and 3, the children gain 25 and 75.
        if (total.flexible > 0) l += extra * c.flexible / total.flexible;
        lengths.push_back(l);
        used += l;
    }
    // When the children need more than inner, the difference is negative: start alignment
    // overflows at the end, centre alignment equally on both sides.
    float pos =
        static_cast<float>(a == 0 ? padding.left : padding.top) + (inner - used) * AlignmentAlong(childAlignment, a);
    for (size_t i = 0; i < children.size(); ++i) {
        Place(*children[i], a, pos, lengths[i], control);
        pos += lengths[i] + spacing;
    }
}

void LayoutGroup::LayOutAcross(const std::vector<RectTransform*>& children) {
    int a = 1 - axis();
    bool control = a == 0 ? childControlWidth : childControlHeight;
    Rect r = static_cast<RectTransform&>(transform()).rect();
    float inner =
        (a == 0 ? r.width : r.height) - static_cast<float>(a == 0 ? padding.horizontal() : padding.vertical());
    float start = static_cast<float>(a == 0 ? padding.left : padding.top);
    float align = AlignmentAlong(childAlignment, a);
    std::vector<LayoutSizes> sizes = ChildSizes(children, a);
    // Each child is sized and aligned by itself, as no space is shared in this direction. With
    // inner 100, a fixed child of minimum 20 and preferred 60 gets 60 and, centred, an offset of
    // 20.
    for (size_t i = 0; i < children.size(); ++i) {
        const LayoutSizes& c = sizes[i];
        // Flexible children fill the group; the others take their preferred size as far as it fits.
        float l = c.flexible > 0 ? std::max(inner, c.min) : std::clamp(inner, c.min, c.preferred);
        Place(*children[i], a, start + (inner - l) * align, l, control);
    }
}

void LayoutGroup::Place(RectTransform& child, int a, float from, float length, bool control) {
    // Anchored to the group's upper left corner; `from` runs right for x and down for y.
    Vector2 anchorMin = child.anchorMin(), anchorMax = child.anchorMax();
    // Only component `a` of each vector is changed, so the passes along and across do not undo
    // each other's work.
    anchorMin[a] = anchorMax[a] = a == 0 ? 0.0f : 1.0f;
    child.SetAnchorMin(anchorMin);
    child.SetAnchorMax(anchorMax);
    Vector2 size = child.sizeDelta();
    if (control)
        size[a] = length;
    else
        length = size[a];
    child.SetSizeDelta(size);
    Vector2 position = child.anchoredPosition();
    float pivot = child.pivot()[a];
    // The position is that of the pivot, and y grows upwards while `from` runs down. From 10 with
    // length 40 and pivot 0.25, x is 10 + 10 = 20 and y is -(10 + 30) = -40.
    position[a] = a == 0 ? from + length * pivot : -(from + length * (1 - pivot));
    child.SetAnchoredPosition(position);
}

void LayoutGroup::OnEnable() {
    Groups().push_back(this);
}
void LayoutGroup::OnDisable() {
    std::erase(Groups(), this);
}

void RunLayoutPass() {
    // The fitters go first because a group divides the rectangle it finds; in the other order the
    // children would be placed for the old size.
    ContentSizeFitter::FitAll();
    LayoutGroup::LayOutAll();
}

void LayoutGroup::LayOutAll() {
    // Works on a copy, since laying out may enable or disable groups and so change the list during
    // the loop. A group enabled meanwhile waits for the next pass; groups of equal depth keep the
    // order they were enabled in.
    std::vector<LayoutGroup*> groups = Groups();
    std::stable_sort(groups.begin(), groups.end(),
                     [](LayoutGroup* a, LayoutGroup* b) { return Depth(a->transform()) < Depth(b->transform()); });
    for (LayoutGroup* g : groups) {
        if (!g->IsAlive()) continue;
        Handle<LayoutGroup> keep(g);
        World::Get().Guard(g, "layout", [&] { g->SetLayout(); });
    }
}

GARRISON_REFLECT(LayoutElement) {
    r.Base<Behaviour>();
    r.Property("ignoreLayout", &LayoutElement::ignoreLayout);
    r.Property("minWidth", &LayoutElement::minWidth);
    r.Property("minHeight", &LayoutElement::minHeight);
    r.Property("preferredWidth", &LayoutElement::preferredWidth);
    r.Property("preferredHeight", &LayoutElement::preferredHeight);
    r.Property("flexibleWidth", &LayoutElement::flexibleWidth);
    r.Property("flexibleHeight", &LayoutElement::flexibleHeight);
}

GARRISON_REFLECT(RectOffset) {
    r.Field("left", &RectOffset::left);
    r.Field("right", &RectOffset::right);
    r.Field("top", &RectOffset::top);
    r.Field("bottom", &RectOffset::bottom);
}

GARRISON_REFLECT(LayoutGroup) {
    r.Base<Behaviour>();
    r.Property("padding", &LayoutGroup::padding);
    r.Property("childAlignment", &LayoutGroup::childAlignment);
    r.Property("spacing", &LayoutGroup::spacing);
    r.Property("childControlWidth", &LayoutGroup::childControlWidth);
    r.Property("childControlHeight", &LayoutGroup::childControlHeight);
    r.Property("childForceExpandWidth", &LayoutGroup::childForceExpandWidth);
    r.Property("childForceExpandHeight", &LayoutGroup::childForceExpandHeight);
    r.Method("SetLayout", &LayoutGroup::SetLayout);
}

// Row and column differ only in axis(), so neither adds properties to the base.
GARRISON_REFLECT(HorizontalLayoutGroup) {
    r.Base<LayoutGroup>();
}
GARRISON_REFLECT(VerticalLayoutGroup) {
    r.Base<LayoutGroup>();
}

} // namespace garrison
