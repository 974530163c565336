/*
 * Hands a named click message to a replaceable action together with the component's own object;
 * other messages go to the base class, which decides the result.
 */
#include "common/ui/energy_sprite_btn_listen.h"

#include "engine/reflect.h"

namespace garrison {

bool EnergySpriteBtnListen::ReceiveMessage(std::string_view method, const Value& argument) {
    if (method == "OnClick") {
        // The message counts as handled even when no action is set.
        OnClick();
        return true;
    }
    return Behaviour::ReceiveMessage(method, argument);
}

void EnergySpriteBtnListen::OnClick() {
    // Through a copy: the action may replace itself.
    if (std::function<void(Handle<SceneObject>)> action = onClickAction) action(sceneObjectHandle());
}

GARRISON_REFLECT(EnergySpriteBtnListen) {
    r.Base<Behaviour>();
    r.Field("onClickAction", &EnergySpriteBtnListen::onClickAction);
}

} // namespace garrison
