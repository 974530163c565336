#pragma once
// VersionUI: a text that shows the application version "big.small.modify" of the channel manager.

#include "engine/component.h"

namespace garrison {

class Text;

class VersionUI : public Behaviour {
public:
    Handle<Text> txtVersion;
    static Handle<VersionUI> instance;

    // The channel manager's version codes; left empty when they can't be read.
    void RefreshVersion();

    void Awake() override;
    void OnDestroy() override;
};

} // namespace garrison
