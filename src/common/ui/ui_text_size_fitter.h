#pragma once
// UiTextSizeFitter: sets a text and sizes it, and an optional background, to the text. The text grows along one
// axis up to `maxValue` and then wraps (horizontal) or stops growing (vertical).

#include "engine/component.h"
#include "engine/math.h"
#include "engine/ui/content_size_fitter.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"

#include <string>

namespace garrison {

class Routine;

class UiTextSizeFitter : public Behaviour {
public:
    float maxValue = 0;
    bool isHorizontal = true;
    Handle<Image> needSizeBG;
    Vector2 offset{0};
    bool change = false;

    std::string Text() const;
    // Sets the string and starts a fitting; the size is known after this frame's layout. On an inactive object,
    // which gets no layout, it logs an error and changes nothing.
    void SetText(const std::string& value);
    Vector2 SizeData() const { return m_SizeData; }

    void Awake() override;

private:
    Routine Fit(std::string value);

    Handle<ContentSizeFitter> sizeFitter;
    Handle<garrison::Text> contentText;
    Vector2 m_SizeData{0};
};

} // namespace garrison
