#pragma once
// HeroSkillFreeUI: the popup over a hero that shows the hero's name, in the colour of its quality, and its icon
// when the hero releases a skill. A popup scales in, holds and scales out on real time; one started while another
// still plays restarts the scale and adds a second effect, and each scale-out removes its own effect.

#include "battle/core/unit_records.h"
#include "engine/component.h"
#include "engine/handle.h"

#include <memory>
#include <string>

namespace garrison {

class SceneObject;
class SpriteRenderer;
class TextMesh;

class HeroSkillFreeUI : public Behaviour {
public:
    static constexpr const char* kEffectTemplate = "NewPrefabs/BattleSystem/UI/SkillFreeEffect";

    Handle<TextMesh> txtName;    // "Content/Name"
    Handle<SpriteRenderer> icon; // "Content/Icon"
    Handle<SceneObject> content; // "Content", hidden while no popup plays
    int tweenId = -1;            // the scale-in tween; -1 when none
    int tweenId1 = -1;           // the delayed scale-out tween; -1 when none

    // Finds the three children and hides the content.
    void Awake() override;
    // Cancels both tweens.
    void OnDestroy() override;

    // The hero's name in its quality's colour and the icon of its model; returns this popup.
    Handle<HeroSkillFreeUI> InitUI(std::shared_ptr<HeroProperty> prop);
    std::string GetColorCode(int quality) const;
    // Plays the popup.
    void InActive();
};

} // namespace garrison
