#pragma once
// NetLoadingUI: the overlay shown while the game waits for the network, one at a time.
//
// Show makes it from the built-in template "Fix/UiPrefabs/Common/Net_LoadingUI" under the scene object
// "Canvas" when none is alive, and hands back the one that is; Hide destroys it. Show twice and hide once
// leaves no overlay. A scene load that takes the canvas takes the overlay with it. Main thread only.

#include "engine/component.h"

namespace garrison {

class NetLoadingUI : public Behaviour {
public:
    static constexpr const char* kTemplate = "Fix/UiPrefabs/Common/Net_LoadingUI";

    // The overlay currently shown; tests false when there is none.
    static inline Handle<NetLoadingUI> s_instance;

    // Null, logged, when the template is missing.
    static Handle<NetLoadingUI> Show();
    static void Hide();
};

} // namespace garrison
