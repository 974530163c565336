#pragma once
// EnergySpriteBtnListen: forwards the "OnClick" message of a clickable sprite button to `onClickAction`.

#include "engine/component.h"
#include "engine/scene_object.h"

#include <functional>

namespace garrison {

class EnergySpriteBtnListen : public Behaviour {
public:
    std::function<void(Handle<SceneObject>)> onClickAction;

    bool ReceiveMessage(std::string_view method, const Value& argument) override;

private:
    void OnClick();
};

} // namespace garrison
