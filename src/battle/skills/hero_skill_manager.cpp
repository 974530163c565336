#include "battle/skills/hero_skill_manager.h"

#include "common/language_mgr.h"
#include "common/resources/resources_manager.h"
#include "common/ui/ui_helper.h"
#include "engine/log.h"
#include "engine/reflect.h"
#include "engine/scene_object.h"
#include "engine/transform.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"

namespace garrison {

namespace {

// Skills of this area kind are aimed by dragging the button onto the battlefield.
constexpr int kHandAimedArea = 3;

// The localized format with its "{0}" filled.
std::string FormatOpenLevel(std::string format, int level) {
    const std::string value = std::to_string(level);
    for (size_t at = format.find("{0}"); at != std::string::npos; at = format.find("{0}", at + value.size()))
        format.replace(at, 3, value);
    return format;
}

} // namespace

void HeroSkillManager::InitUI(std::shared_ptr<SkillCDData> data, std::function<void(SkillDataRef)> releaseAction) {
    if (!data || !data->skillData || !data->skillData->skillProperty) return;
    const PBSkillProperty& skill = *data->skillData->skillProperty;
    if (icon) icon->sprite = ResourcesManager::LoadSprite(std::to_string(skill.Id));
    if (data->IsOpen) {
        skillData = data;
        action = std::move(releaseAction);
        if (skill.SelectAreaType == kHandAimedArea) {
            Log::Error("skill {}: aiming by dragging the button is not available", skill.Id);
        } else if (icon) {
            Handle<HeroSkillManager> self = HandleOf(this);
            UiHelper::RegisterFun_Click(
                icon->sceneObjectHandle(),
                [self] {
                    if (self) self->SkillOnClick();
                },
                true, true);
        }
        return;
    }
    if (!lvLimmit) return;
    lvLimmit->SetActive(true);
    if (Handle<Text> text = lvLimmit->GetComponentInChildren<Text>(true))
        text->text = FormatOpenLevel(LanguageMgr::Get("OpenSkill"), data->OpenLv);
}

void HeroSkillManager::FlushCDState(float ratio) {
    if (!mask) return;
    mask->sceneObject().SetActive(ratio != 0);
    mask->SetFillAmount(ratio);
}

void HeroSkillManager::SkillOnClick() {
    if (action && skillData) {
        auto release = action;
        release(skillData->skillData);
    }
}

GARRISON_REFLECT(HeroSkillManager) {
    r.Base<Behaviour>();
    r.Field("icon", &HeroSkillManager::icon);
    r.Field("mask", &HeroSkillManager::mask);
    r.Field("lvLimmit", &HeroSkillManager::lvLimmit);
    r.Property("skillData", &HeroSkillManager::skillData).NotStored();
    r.Field("action", &HeroSkillManager::action).NotStored();
    r.Method("InitUI", &HeroSkillManager::InitUI);
    r.Method("FlushCDState", &HeroSkillManager::FlushCDState);
    r.Method("SkillOnClick", &HeroSkillManager::SkillOnClick);
}

} // namespace garrison
