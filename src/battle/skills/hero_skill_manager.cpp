/*
 * Turns a press or a drag on a skill icon into a release of the bound skill. InitUI decides how
 * the button works: a locked skill gets a marker and no handler, a hand-aimed one gets drag
 * handlers, and another open one gets a click handler. Both ways end in the same step, which
 * passes the bound skill data to the action once IsReady agrees. A drag keeps its state in
 * mDraggedItem from start to end, and a drop stores its position in the battle data before the
 * action runs.
 */
#include "battle/skills/hero_skill_manager.h"

#include "battle/core/battle_system_manager.h"
#include "battle/skills/skill_cursor.h"
#include "common/language_mgr.h"
#include "common/resources/resources_manager.h"
#include "common/transform_helper.h"
#include "common/ui/event_trigger_listener.h"
#include "common/ui/primary_pointer.h"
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
constexpr const char* kCursorTemplate = "SkillPrefabs/Skill_Cursor";
// Where a new cursor waits, off screen, until its first after-update step puts it on the pointer.
constexpr Vector3 kCursorParking{3000, 3000, 0};

// The battle interface's root "Canvas" / "BattleUI"; null when either is missing.
Transform* BattleInterface() {
    Handle<SceneObject> canvas = SceneObject::Find("Canvas");
    if (!canvas) return nullptr;
    Handle<SceneObject> ui = TransformHelper::FindChild(HandleOf(&canvas->transform()), "BattleUI");
    return ui ? &ui->transform() : nullptr;
}

// The localized format with its "{0}" filled.
std::string FormatOpenLevel(std::string format, int level) {
    const std::string value = std::to_string(level);
    // The search resumes behind the inserted number, so inserted text is not scanned again. With
    // "Lv {0}" and level 12 the match is at 3, the text becomes "Lv 12" and the search goes on
    // from 5.
    for (size_t at = format.find("{0}"); at != std::string::npos; at = format.find("{0}", at + value.size()))
        format.replace(at, 3, value);
    return format;
}

} // namespace

void HeroSkillManager::InitUI(std::shared_ptr<SkillCDData> data, std::function<void(SkillDataRef)> releaseAction) {
    // Incomplete data leaves the button as it was.
    if (!data || !data->skillData || !data->skillData->skillProperty) return;
    const PBSkillProperty& skill = *data->skillData->skillProperty;
    // Set before the open check, so a locked button shows its skill's icon too.
    if (icon) icon->sprite = ResourcesManager::LoadSprite(std::to_string(skill.Id));
    if (data->IsOpen) {
        skillData = data;
        action = std::move(releaseAction);
        if (skill.SelectAreaType == kHandAimedArea) {
            RegisterDragEvent();
        } else if (icon) {
            // The handler keeps a handle instead of a bare pointer, so a click after the button is
            // gone does nothing.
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
    // A ratio of 0 switches the whole mask object off; 0.25 leaves a quarter of it filled.
    mask->sceneObject().SetActive(ratio != 0);
    mask->SetFillAmount(ratio);
}

bool HeroSkillManager::IsReady() const {
    // An unbound button, such as one whose skill is locked, is not ready.
    return skillData && skillData->skillData && skillData->skillData->IsReady();
}

void HeroSkillManager::SkillOnClick() {
    // The action releases whatever it is given; a press during the cooldown must not restart it early.
    if (!action || !IsReady()) return;
    // Runs a copy, because the action may lead to OnDestory, which clears the member while it is
    // being called.
    auto release = action;
    release(skillData->skillData);
}

void HeroSkillManager::RegisterDragEvent() {
    if (!icon) return;
    Handle<EventTriggerListener> listener = EventTriggerListener::Get(icon->sceneObjectHandle());
    if (!listener) return;
    Handle<HeroSkillManager> self = HandleOf(this);
    // Assigning replaces the listener's earlier handler, so registering twice does not make one
    // drag count twice.
    listener->m_OnBeginDrag = [self](Handle<SceneObject> go) {
        if (self) self->OnDragStartEvent(std::move(go));
    };
    listener->m_OnDragEnd = [self](Handle<SceneObject> go) {
        if (self) self->OnDropEndEvent(std::move(go));
    };
}

void HeroSkillManager::OnDragStartEvent(Handle<SceneObject>) {
    // The cooldown is not checked here: a drag may start early, and only the drop decides whether
    // the skill is released.
    if (mDraggedItem) return;
    Transform* parent = BattleInterface();
    if (!parent) {
        Log::Error("skill button: no \"Canvas\" / \"BattleUI\" to drag the skill cursor over");
        return;
    }
    Handle<SceneObject> cursor = ResourcesManager::LoadPrefab(kCursorTemplate, parent);
    if (!cursor) return;
    cursor->transform().SetPosition(kCursorParking);
    cursor->transform().SetLocalScale({1, 1, 1});
    Handle<SceneObject> face = TransformHelper::FindChild(HandleOf(&cursor->transform()), "icon");
    if (!face) {
        Log::Error("skill button: the cursor template \"{}\" has no child \"icon\"", kCursorTemplate);
        // The unusable instance is destroyed at once, or it would stay parked under the interface
        // with nothing to remove it.
        Destroy(cursor.Get());
        return;
    }
    // The component sits on the "icon" child and not on the root of the instance; OnDropEndEvent
    // relies on that when it destroys the parent.
    mDraggedItem = face->AddComponent<UISkillCursor>();
}

void HeroSkillManager::OnDropEndEvent(Handle<SceneObject>) {
    // The member is emptied before any early return, so the next drag can start whatever becomes
    // of this one.
    Handle<UISkillCursor> cursor = std::move(mDraggedItem);
    mDraggedItem = nullptr;
    if (!cursor) return;
    // The cursor goes before the readiness check, so a drop during the cooldown removes it as
    // well.
    if (Transform* instance = cursor->transform().parent()) Destroy(&instance->sceneObject());
    if (!action || !IsReady()) return;
    // The hand-aimed area reads the drop point from the battle data.
    if (BattleSystemManager* manager = BattleSystemManager::Current(); manager && manager->battleSystemData) {
        const Vector2 at = ReadPrimaryPointer().position;
        // Written before the release, since the skill reads its target from here. The point is the
        // pointer's own position with z set to 0.
        manager->battleSystemData->mousePosition = {at.x, at.y, 0};
    }
    auto release = action;
    release(skillData->skillData);
}

void HeroSkillManager::OnDestory() {
    // mDraggedItem is left alone, so a drag still under way can remove its cursor when it ends.
    icon = nullptr;
    mask = nullptr;
    lvLimmit = nullptr;
    skillData = nullptr;
    action = nullptr;
}

GARRISON_REFLECT(HeroSkillManager) {
    r.Base<Behaviour>();
    // icon, mask and lvLimmit are not looked up by the class itself and have to be set from
    // outside; the fields marked NotStored are filled while the battle runs.
    r.Field("icon", &HeroSkillManager::icon);
    r.Field("mask", &HeroSkillManager::mask);
    r.Field("lvLimmit", &HeroSkillManager::lvLimmit);
    r.Property("skillData", &HeroSkillManager::skillData).NotStored();
    r.Field("action", &HeroSkillManager::action).NotStored();
    r.Field("mDraggedItem", &HeroSkillManager::mDraggedItem).NotStored();
    r.Method("InitUI", &HeroSkillManager::InitUI);
    r.Method("FlushCDState", &HeroSkillManager::FlushCDState);
    r.Method("SkillOnClick", &HeroSkillManager::SkillOnClick);
    r.Method("RegisterDragEvent", &HeroSkillManager::RegisterDragEvent);
    r.Method("OnDragStartEvent", &HeroSkillManager::OnDragStartEvent);
    r.Method("OnDropEndEvent", &HeroSkillManager::OnDropEndEvent);
    r.Method("OnDestory", &HeroSkillManager::OnDestory);
}

} // namespace garrison
