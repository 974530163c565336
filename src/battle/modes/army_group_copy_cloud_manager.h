#pragma once
// ArmyGroupCopyCloudManager: the cloud curtain of the army-group copy map. Two halves slide apart (open) or
// together (shut) while an input blocker is shown; once shut, a waiting text with 1 to 6 cycling dots runs and
// the game's CloseAction is called. InitCloudTween runs once before the first SwitchScene.

#include "engine/component.h"
#include "engine/handle.h"
#include "engine/routine.h"
#include "engine/tween/tween.h"

#include <functional>
#include <string>

namespace garrison {

class RectTransform;
class SceneObject;
class Text;

class ArmyGroupCopyCloudManager : public Behaviour {
public:
    static constexpr float kTweenSeconds = 0.5f;
    static constexpr float kDotSeconds = 0.2f;
    static constexpr int kMaxDots = 6;

    Handle<SceneObject> ClickMask;    // input blocker shown while the clouds move; set on the template
    Handle<RectTransform> leftCloud;  // the child "Left"
    Handle<RectTransform> rightCloud; // the child "Right"
    Tween::Ptr leftTween;
    Tween::Ptr rightTween;
    Handle<Text> Tips;                 // the text of the child "TipsText"
    std::string TipsStr;               // the localized "ClearAGCopyScene"
    std::string sb;                    // the waiting text being built
    int callCount = 0;                 // dots in the waiting text, 0 to 6
    std::function<void()> CloseAction; // called when the curtain has closed; set by the game code
    bool m_IsOpen = false;             // the direction of the last switch (true = opening)

    // Builds the two paused tweens of the halves.
    void InitCloudTween();
    // Opens (true) or shuts (false) the curtain; ClickMask stays on until it is open again.
    void SwitchScene(bool isOpen);
    // The routine form of the switch: opening waits one frame; shutting also pulls the left half home by
    // interpolation at the end of every frame until it is within 0.2 of the origin.
    Routine SwitchScene_Cor(bool isOpen);
    // One step of the waiting text.
    void BuildStr();

protected:
    void Awake() override;

private:
    // Runs whenever the halves finish playing, in either direction.
    void OnCloudTweenEnd();
};

} // namespace garrison
