/*
 * Writes a string into a text, chooses which axis follows the text and which is held at maxValue,
 * and measures the result once layout has run. Awake must have found both the text and the fitter
 * before SetText can work. SetText starts Fit, which does its first half before the wait for the
 * end of the frame and stores the size after it. Until then SizeData still returns the previous
 * result.
 */
#include "common/ui/ui_text_size_fitter.h"

#include "engine/log.h"
#include "engine/reflect.h"
#include "engine/routine.h"
#include "engine/ui/rect_transform.h"

namespace garrison {

void UiTextSizeFitter::Awake() {
    contentText = GetComponent<garrison::Text>();
    sizeFitter = GetComponent<ContentSizeFitter>();
    if (sizeFitter) {
        sizeFitter->horizontalFit = FitMode::PreferredSize;
        sizeFitter->verticalFit = FitMode::PreferredSize;
    }
}

std::string UiTextSizeFitter::Text() const {
    return contentText ? contentText->text : std::string();
}

void UiTextSizeFitter::SetText(const std::string& value) {
    if (!contentText || !sizeFitter) {
        Log::Error("UiTextSizeFitter on {} needs a text and a content size fitter", Path());
        return;
    }
    // The fitting is a routine, and an inactive object runs none (starting one would throw).
    if (!sceneObject().activeInHierarchy()) {
        Log::Error("UiTextSizeFitter on {} cannot fit while its object is inactive", Path());
        return;
    }
    StartRoutine(Fit(value));
}

// The string is taken by value because the routine outlives the call that passed it.
Routine UiTextSizeFitter::Fit(std::string value) {
    Handle<garrison::Text> text = contentText;
    Handle<ContentSizeFitter> fitter = sizeFitter;
    text->text = std::move(value);
    RectTransform& rect = text->rectTransform();
    // With maxValue 300, a preferred width of 420 is held at 300 and the height follows the text;
    // exactly 300 counts as reaching the limit too.
    if (isHorizontal && text->preferredWidth() >= maxValue) {
        change = true;
        // The held axis is unconstrained so that the fitter does not put the preferred size back
        // over the one set below.
        fitter->horizontalFit = FitMode::Unconstrained;
        fitter->verticalFit = FitMode::PreferredSize;
        float height = text->preferredHeight();
        rect.SetSizeDelta({maxValue, height});
    } else if (!isHorizontal && text->preferredHeight() >= maxValue) {
        change = true;
        fitter->horizontalFit = FitMode::PreferredSize;
        fitter->verticalFit = FitMode::Unconstrained;
        rect.SetSizeDelta({text->preferredWidth(), maxValue});
    } else {
        change = false;
        // Both modes are set again because an earlier, longer text may have left one axis
        // unconstrained.
        fitter->horizontalFit = FitMode::PreferredSize;
        fitter->verticalFit = FitMode::PreferredSize;
    }
    co_await EndOfFrame();
    // The components may have been destroyed during the wait, so the handles are tested again
    // before use.
    if (!text || !fitter) co_return;
    RectTransform& after = text->rectTransform();
    float width, height;
    // `change` is a member, so if two fits overlap in one frame, both measure by the later one's
    // choice, which matches the string now in the text.
    if (change) {
        width = isHorizontal ? after.rect().width : text->preferredWidth();
        height = isHorizontal ? text->preferredHeight() : after.rect().height;
    } else {
        width = text->preferredWidth();
        height = text->preferredHeight();
    }
    m_SizeData = {width, height};
    // The offset goes to the background alone: a text of 120 by 30 with offset (20, 10) gives a
    // background of 140 by 40, while SizeData stays 120 by 30.
    if (needSizeBG) needSizeBG->rectTransform().SetSizeDelta(m_SizeData + offset);
}

GARRISON_REFLECT(UiTextSizeFitter) {
    r.Base<Behaviour>();
    r.Field("maxValue", &UiTextSizeFitter::maxValue);
    r.Field("isHorizontal", &UiTextSizeFitter::isHorizontal);
    r.Field("needSizeBG", &UiTextSizeFitter::needSizeBG);
    r.Field("offset", &UiTextSizeFitter::offset);
    r.Field("change", &UiTextSizeFitter::change);
    r.Property("Text", &UiTextSizeFitter::Text, &UiTextSizeFitter::SetText);
    r.Property("SizeData", &UiTextSizeFitter::SizeData);
}

} // namespace garrison
