#pragma once
// UiHelper: click registration on buttons and sprite assignment by icon name. Each returns what it worked on.

#include "engine/scene_object.h"
#include "engine/ui/image.h"
#include "engine/ui/selectable.h"

#include <functional>

namespace garrison {

class UiHelper {
public:
    static Handle<Button> RegisterFun_Click(Handle<Button> btn, std::function<void()> clickFun, bool removeOtherFun);
    // The button on BtnGo; without one it is added when autoAddBtn, else "button not found" is logged and
    // null returned.
    static Handle<Button> RegisterFun_Click(Handle<SceneObject> BtnGo, std::function<void()> clickFun,
                                            bool removeOtherFun, bool autoAddBtn);
    // As above; the listener calls clickFun with BtnGo.
    static Handle<Button> RegisterFun_Click(Handle<SceneObject> BtnGo,
                                            std::function<void(Handle<SceneObject>)> clickFun, bool removeOtherFun,
                                            bool autoAddBtn);

    // Sets the sprite loaded by icon name; the image's object is active exactly when one was found. An empty
    // name deactivates the object.
    static Handle<Image> SetUISprite(Handle<Image> sourceSprite, const std::string& spriteName);

private:
    static Handle<Button> ButtonOf(const Handle<SceneObject>& go, bool autoAddBtn);
};

} // namespace garrison
