/*
 * Fills a popup with a hero's name and icon and plays it with two tweens on one transform. Awake
 * has to find the children before InitUI can write to them, and InitUI only sets the contents,
 * while InActive makes them visible. The scale-out tween ends the popup: its completion hides the
 * content and destroys the effect loaded for that run.
 */
#include "battle/skills/hero_skill_free_ui.h"

#include "common/resources/resources_manager.h"
#include "common/transform_helper.h"
#include "engine/reflect.h"
#include "engine/render/sprite_renderer.h"
#include "engine/render/text_mesh.h"
#include "engine/scene_object.h"
#include "engine/transform.h"
#include "engine/tween/tweens.h"

#include <fmt/format.h>

namespace garrison {

namespace {

constexpr Vector3 kPoppedScale{1, 1, 1};
constexpr Vector3 kFoldedScale{0.1f, 0.1f, 0.1f};
constexpr float kScaleSeconds = 0.15f;
// The scale-in is over at 0.15 s, so the popup stands at full size for 0.25 s and has folded again
// at 0.55 s.
constexpr float kHoldSeconds = 0.4f; // from the popup's start to the start of its scale-out

struct QualityColour {
    int quality;
    const char* code;
};
constexpr QualityColour kQualityColours[] = {
    {2, "48c826ff"}, {3, "64aaffff"}, {4, "e063ffff"}, {5, "ffae3bff"}, {6, "ff0000ff"},
};
constexpr const char* kPlainColour = "ffffffff";

// Resets the caller's id as well, so killing the same id twice does nothing the second time.
void KillTween(int& id) {
    if (id != -1) Tweens::Kill(id);
    id = -1;
}

} // namespace

void HeroSkillFreeUI::Awake() {
    Handle<Transform> self = HandleOf(&transform());
    content = TransformHelper::FindChild(self, "Content");
    txtName = TransformHelper::FindChild<TextMesh>(self, "Content/Name");
    icon = TransformHelper::FindChild<SpriteRenderer>(self, "Content/Icon");
    if (content) content->SetActive(false);
}

void HeroSkillFreeUI::OnDestroy() {
    KillTween(tweenId);
    KillTween(tweenId1);
    txtName = nullptr;
    icon = nullptr;
    content = nullptr;
}

std::string HeroSkillFreeUI::GetColorCode(int quality) const {
    // Qualities outside the table, such as 1 or 7, fall through to the plain colour.
    for (const QualityColour& row : kQualityColours)
        if (row.quality == quality) return row.code;
    return kPlainColour;
}

Handle<HeroSkillFreeUI> HeroSkillFreeUI::InitUI(std::shared_ptr<HeroProperty> prop) {
    // Without a record the old name and icon stay, and the popup is still returned.
    if (prop) {
        if (txtName) txtName->text = fmt::format("<color=#{}>{}</color>", GetColorCode(prop->Qulity), prop->Name);
        if (icon) icon->sprite = ResourcesManager::LoadSprite(std::to_string(prop->ModelID));
    }
    return HandleOf(this);
}

void HeroSkillFreeUI::InActive() {
    // A popup that starts while another plays leaves the other's tweens running: its scale-out removes its own
    // effect.
    tweenId = tweenId1 = -1;
    // Without content nothing plays and both ids stay at -1.
    if (!content) return;
    Handle<SceneObject> shown = content;
    Handle<SceneObject> effect = ResourcesManager::LoadPrefab(kEffectTemplate, &shown->transform());
    shown->SetActive(true);
    Transform& scaled = shown->transform();
    // Sets the starting point of the scale-in; otherwise a restarted popup would grow from
    // whatever scale the last one had reached.
    scaled.SetLocalScale(kFoldedScale);

    tweenId = Tweens::Scale(scaled, kPoppedScale, kScaleSeconds)->SetUpdate(true)->intId();
    // Both tweens are created now on the same transform, and the delay alone keeps the second from
    // working against the first.
    tweenId1 = Tweens::Scale(scaled, kFoldedScale, kScaleSeconds)
                   ->SetDelay(kHoldSeconds)
                   ->SetUpdate(true)
                   ->OnComplete([shown, effect] {
                       // The callback holds handles and not this component, so it can still clean
                       // up when the component is gone; each handle is checked because its object
                       // may be gone too.
                       if (shown) shown->SetActive(false);
                       if (effect) Destroy(effect.Get());
                   })
                   ->intId();
}

GARRISON_REFLECT(HeroSkillFreeUI) {
    r.Base<Behaviour>();
    r.Field("txtName", &HeroSkillFreeUI::txtName).NotStored();
    r.Field("icon", &HeroSkillFreeUI::icon).NotStored();
    r.Field("content", &HeroSkillFreeUI::content).NotStored();
    r.Field("tweenId", &HeroSkillFreeUI::tweenId).NotStored();
    r.Field("tweenId1", &HeroSkillFreeUI::tweenId1).NotStored();
    r.Method("InitUI", &HeroSkillFreeUI::InitUI);
    r.Method("GetColorCode", &HeroSkillFreeUI::GetColorCode);
    r.Method("InActive", &HeroSkillFreeUI::InActive);
}

} // namespace garrison
