#pragma once
// ContentSizeFitter: sizes its object's rectangle to what the object prefers (its graphics, its layout group,
// its layout element).
//
// Fitting runs for every enabled fitter in the layout pass (see RunLayoutPass), and at once through
// SetLayoutHorizontal and SetLayoutVertical. The width is fitted before the height, because a text's preferred
// height depends on its width.

#include "engine/component.h"
#include "engine/ui/rect_transform.h"

namespace garrison {

enum class FitMode { Unconstrained, MinSize, PreferredSize };

class ContentSizeFitter : public Behaviour {
public:
    FitMode horizontalFit = FitMode::Unconstrained;
    FitMode verticalFit = FitMode::Unconstrained;

    void SetLayoutHorizontal();
    void SetLayoutVertical();

    // Fits every enabled fitter; the layout pass calls it.
    static void FitAll();

    void OnEnable() override;
    void OnDisable() override;

private:
    void Fit(RectTransform::Axis axis, FitMode mode);
};

} // namespace garrison
