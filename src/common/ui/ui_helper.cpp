/*
 * Attaches click listeners to buttons and puts sprites loaded by name on images. The overloads
 * that take a scene object get their button from ButtonOf and then go through the button overload,
 * where the listeners are changed. Sprites come from the same replaceable loader as the frame
 * sequences, so replacing it affects both.
 */
#include "common/ui/ui_helper.h"

#include "common/ui/sprite_frames.h"
#include "engine/log.h"
#include "engine/reflect.h"

namespace garrison {

Handle<Button> UiHelper::RegisterFun_Click(Handle<Button> btn, std::function<void()> clickFun, bool removeOtherFun) {
    if (!btn) {
        Log::Error("button not found");
        return nullptr;
    }
    // Removal has to come before the add, or the new listener would go with the old ones.
    if (removeOtherFun) btn->onClick.RemoveAllListeners();
    btn->onClick.AddListener(std::move(clickFun));
    return btn;
}

// An existing button is always preferred; autoAddBtn matters only when there is none. A null
// object ends in the logged error whatever the flag says.
Handle<Button> UiHelper::ButtonOf(const Handle<SceneObject>& go, bool autoAddBtn) {
    Handle<Button> button = go ? go->GetComponent<Button>() : Handle<Button>();
    if (!button && go && autoAddBtn) button = go->AddComponent<Button>();
    if (!button) Log::Error("button not found");
    return button;
}

Handle<Button> UiHelper::RegisterFun_Click(Handle<SceneObject> BtnGo, std::function<void()> clickFun,
                                           bool removeOtherFun, bool autoAddBtn) {
    Handle<Button> button = ButtonOf(BtnGo, autoAddBtn);
    // ButtonOf has already logged the problem; passing the null on would log it a second time.
    if (!button) return nullptr;
    return RegisterFun_Click(button, std::move(clickFun), removeOtherFun);
}

Handle<Button> UiHelper::RegisterFun_Click(Handle<SceneObject> BtnGo, std::function<void(Handle<SceneObject>)> clickFun,
                                           bool removeOtherFun, bool autoAddBtn) {
    Handle<Button> button = ButtonOf(BtnGo, autoAddBtn);
    if (!button) return nullptr;
    // The wrapper fits a callback with an argument to a click event without one, and keeps its own
    // copies of the callback and handle for later clicks. An empty clickFun is noticed only at the
    // click, so the button is still returned.
    return RegisterFun_Click(
        button,
        [clickFun = std::move(clickFun), BtnGo] {
            if (clickFun) clickFun(BtnGo);
        },
        removeOtherFun);
}

Handle<Image> UiHelper::SetUISprite(Handle<Image> sourceSprite, const std::string& spriteName) {
    if (!sourceSprite) {
        Log::Error("Need SetSpriteUI is Null");
        return sourceSprite;
    }
    SceneObject& object = sourceSprite->sceneObject();
    if (spriteName.empty()) {
        Log::Info("target spriteName is null or Empty,so set this sourceSprite activeFalse:{}spriteName:{}",
                  object.name, spriteName);
        // Only the object is switched off here; the image keeps its previous sprite.
        object.SetActive(false);
        return sourceSprite;
    }
    std::shared_ptr<Sprite> sprite = sprite_frames::loader() ? sprite_frames::loader()(spriteName) : nullptr;
    // A name that loads nothing hides the object and clears the image's sprite, and a later name
    // that loads shows the object again.
    object.SetActive(sprite != nullptr);
    sourceSprite->sprite = std::move(sprite);
    return sourceSprite;
}

GARRISON_REFLECT(UiHelper) {
    r.Static("SetUISprite", &UiHelper::SetUISprite);
    // The casts pick one overload each, since the bare function name would be ambiguous.
    r.Static("RegisterFun_Click", static_cast<Handle<Button> (*)(Handle<Button>, std::function<void()>, bool)>(
                                      &UiHelper::RegisterFun_Click));
    r.Static("RegisterFun_Click",
             static_cast<Handle<Button> (*)(Handle<SceneObject>, std::function<void()>, bool, bool)>(
                 &UiHelper::RegisterFun_Click));
    r.Static("RegisterFun_Click",
             static_cast<Handle<Button> (*)(Handle<SceneObject>, std::function<void(Handle<SceneObject>)>, bool, bool)>(
                 &UiHelper::RegisterFun_Click));
}

} // namespace garrison
