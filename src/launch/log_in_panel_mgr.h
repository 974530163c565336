#pragma once
// LogInPanelMgr: the login scene's panel manager. When created it shows the version and the launcher's logo
// and background images; on its first frame it becomes mInstance, loads the built-in localization table and
// starts the channel's login environment (or, offline, shows the network box: closing it reloads the game, or
// quits while the game assembly has no game manager yet). The launcher, the channels and the game assembly
// switch its panels by name (SetActive) and write the status line under the update slider. When destroyed it
// unloads the assets nobody holds and collects the managed heap. Main thread only.

#include "engine/component.h"

#include <cstdint>

#include <string>

namespace garrison {

class RawImage;
class SceneObject;
class Slider;
class Text;

class LogInPanelMgr : public Behaviour {
public:
    Handle<SceneObject> ChangeAreaPanel;
    Handle<SceneObject> selectAreaPanel;
    Handle<SceneObject> LogInPanel;
    Handle<SceneObject> registerPanel;
    Handle<SceneObject> btnNotice;
    Handle<SceneObject> btnEnterGame;
    Handle<SceneObject> loginNoticePanel;
    Handle<Slider> hotUpdataSlider; // its child "curInfo" is its text
    Handle<Text> hotUpdataInfo;
    Handle<RawImage> LogoRaw;
    Handle<RawImage> LogoBGRaw;
    Handle<SceneObject> PSGO; // the default background's particle effect

    // The live panel manager, or null outside the login scene.
    static Handle<LogInPanelMgr> mInstance;

    // Names: "LogInPanel", "ChangeAreaPanel" (with the notice panel), "btnNotice", "HotUpdataSlider",
    // "SelectAreaPanel", "RegisterPanel", "EnterGameButton"; any other name shows the login panel.
    void SetActive(const std::string& name, bool isActive);
    // The status line under the slider; returns this manager.
    Handle<LogInPanelMgr> RefreshHotUpdataMsg(const std::string& msg);
    // The slider's "curInfo" shows value × 100 as the game language prints a float (seven significant digits)
    // and "%": 0.123 gives "12.3%", 1/3 gives "33.33334%".
    void UpdateSliderValueText(float value);

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    uint64_t sliderListener_ = 0; // UpdateSliderValueText on the slider's value changes; 0 before the first frame
};

} // namespace garrison
