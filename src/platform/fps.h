#pragma once
// FPS: the frame-rate display of debug builds. It counts frames over intervals of 0.5 s of real time and shows
// the rate of the last interval with two decimals as a red label of font size 30 in the top-left corner of the
// screen, on an overlay canvas of its own above every other one. Main thread only.

#include "engine/component.h"

#include <string>

namespace garrison {

class SceneObject;
class Text;

class FPS : public Behaviour {
public:
    static constexpr double kInterval = 0.5; // seconds of real time
    static constexpr int kFontSize = 30;

    // The rate of the last full interval, 0 before the first one ends.
    float fps = 0;
    // The label that shows it: "FPS" under this object, made when the display starts.
    Handle<Text> label;

    void Start() override;
    void Update() override;
    void OnDestroy() override;

    // The label text of a rate: two decimals.
    static std::string Format(float fps);

private:
    Handle<SceneObject> display_; // the canvas that holds the label
    double intervalStart_ = 0;
    int frames_ = 0;
};

} // namespace garrison
