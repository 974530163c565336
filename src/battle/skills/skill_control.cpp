/*
 * Puts the skills of both battle sides on cooldown schedulers, ties player skills to interface
 * buttons and releases skills when they are ready or their button asks. InitJobSkill hands each
 * scheduler a handler that leads back to SkillUpdateCD, which turns the remaining time into a
 * ratio, may call ReleaseSkill and redraws the button. A release that succeeds restarts the
 * cooldown through the skill's own scheduler, which closes the loop. The ID in the skill data, set
 * while binding, links a tick to its button. Two variants change the rules: one gives the first
 * ready player skill to a story plot, the other shows a single local skill of a team.
 */
#include "battle/skills/skill_control.h"

#include "battle/core/battle_notify.h"
#include "battle/core/battle_system_manager.h"
#include "battle/skills/hero_skill_manager.h"
#include "battle/skills/skill_behavior.h"
#include "common/transform_helper.h"
#include "engine/log.h"
#include "engine/reflect.h"
#include "engine/scene_object.h"
#include "engine/transform.h"
#include "scripthost/script_host_manager.h"

#include <algorithm>
#include <array>

namespace garrison {

namespace {

// The share of a cooldown still to run; a cooldown of no length counts as over.
float Share(float remaining, float length) {
    // Also guards the division. The 0 returned for a missing length equals "ready", so
    // ReleasesWhenReady has to test privateCD separately.
    return length > 0 ? remaining / length : 0;
}

// A property of the game's user record; void without a game.
Value UserProperty(const char* name) {
    if (!BattleNotify::HasGameManager()) return {};
    Value user = ScriptHostManager::UserInfoObj();
    if (user.IsNothing()) return {};
    auto steps = std::array{InvokeStack{.Name = name, .invokeType = InvokeType::Property}};
    return ScriptHostManager::Invoke(user, steps);
}

// A ready skill that the handlers may release on their own. A skill without a private cooldown would go off on
// every tick; it shows as ready and waits for its button.
bool ReleasesWhenReady(const SkillData& skillData, float ratio) {
    // The comparison is exact: a skill counts as ready when its remaining time is 0, not merely
    // close to it.
    return ratio == 0 && skillData.privateCD > 0;
}

// A void value, such as UserProperty gives without a game or user, becomes the fallback.
int AsInt(const Value& value, int fallback) {
    return value.IsNothing() ? fallback : FromValue<int>(value);
}

// The battle manager keeps ownership of the result. Callers must handle null, which is what they
// get when no battle is running.
SkillManager* Scheduler(bool isPlayer) {
    BattleSystemManager* manager = BattleSystemManager::Current();
    if (!manager) return nullptr;
    return (isPlayer ? manager->playerSkillManager : manager->enemySkillManager).get();
}

} // namespace

SkillControl::SkillControl() {
    if (Handle<SceneObject> canvas = SceneObject::Find("Canvas")) {
        if (Handle<SceneObject> bar =
                TransformHelper::FindChild(HandleOf(&canvas->transform()), "BattleUI/CountrySkill"))
            skillList = bar->GetComponentsInChildren<HeroSkillManager>(false);
    }
    // A skill's index picks its button, so the order must follow the object names and not the
    // order in the scene tree. Renaming a button object can move a skill to another button.
    std::stable_sort(skillList.begin(), skillList.end(),
                     [](const auto& a, const auto& b) { return a->sceneObject().name < b->sceneObject().name; });
    // Buttons stay hidden until SetJobSkill fills them, so slots without a skill never show.
    for (const Handle<HeroSkillManager>& button : skillList)
        button->sceneObject().SetActive(false);
    auto steps = std::array{InvokeStack{.Name = "RetrieveProxy", .param = Params({Value::Text("BattleSystemProxy")})}};
    BattleSystemProxy = BattleNotify::OnFacade(steps);
}

// The callback holds the control weakly, so a scheduler that stores it does not keep the control
// alive; once the control is gone a tick does nothing. The control must already be owned by a
// shared_ptr here, or the weak pointer is empty from the start.
std::function<void(SkillDataRef)> SkillControl::Handler() {
    std::weak_ptr<SkillControl> weak = weak_from_this();
    return [weak](SkillDataRef data) {
        if (auto control = weak.lock()) control->SkillUpdateCD(std::move(data));
    };
}

std::function<void(SkillDataRef)> SkillControl::ReleaseAction() {
    std::weak_ptr<SkillControl> weak = weak_from_this();
    return [weak](SkillDataRef data) {
        if (auto control = weak.lock()) control->ReleaseSkill(std::move(data));
    };
}

int SkillControl::PlayerLevel() {
    return AsInt(UserProperty("lv"), 1);
}

int TeamSkillControl::PlayerUid() {
    return AsInt(UserProperty("uid"), 0);
}

// Asks the proxy on every call, so switching auto mode takes effect at the next tick that finds a
// skill ready.
bool SkillControl::IsAuto() const {
    if (BattleSystemProxy.IsNothing()) return false;
    auto steps = std::array{InvokeStack{.Name = "LoadBattleUIData"},
                            InvokeStack{.Name = "IsAuto", .invokeType = InvokeType::Property}};
    Value isAuto = ScriptHostManager::Invoke(BattleSystemProxy, steps);
    return !isAuto.IsNothing() && isAuto.AsBool();
}

// The longer remaining wait decides, measured against its own length. With 2 of 10 private and 3
// of 6 public left the result is 3 / 6 = 0.5; with 1 public left it is 2 / 10 = 0.2. A public
// value of -1 is never chosen, and a tie goes to the private cooldown.
float SkillControl::CooldownRatio(const SkillData& skillData) {
    if (skillData.curPrivateCD < skillData.curPublicCD && skillData.curPublicCD != -1)
        return Share(skillData.curPublicCD, skillData.publicCD);
    return Share(skillData.curPrivateCD, skillData.privateCD);
}

// Callers must pass a non-null skill and set the ID on the result. With Open 12, level 12 is open
// and level 11 is not.
std::shared_ptr<SkillCDData> SkillControl::BindPlayerSkill(const SkillRecord& skill, int level,
                                                           SkillManager* scheduler) {
    auto data = std::make_shared<SkillCDData>();
    data->OpenLv = skill->Open;
    data->IsOpen = level >= skill->Open;
    if (data->IsOpen && scheduler) {
        data->skillData = scheduler->Add(skill, Handler());
    } else {
        // A locked skill, or one without a scheduler, still needs data for its button. This record
        // is not registered with a scheduler, so it gets no ticks from there, and its side must be
        // set by hand.
        data->skillData = std::make_shared<SkillData>();
        data->skillData->skillProperty = skill;
        data->skillData->IsPlayer = true;
    }
    return data;
}

// Changes the caller's lists in place: mounts [A, B] and jobs [X] become mounts [B] and jobs [X,
// A]. A second call on the same data would move B as well.
void SkillControl::MoveFirstMountSkill(ActorSkillData& data) {
    if (!data.MountSkillList || data.MountSkillList->empty()) return;
    if (!data.JobSkillList) data.JobSkillList = std::make_shared<std::vector<SkillRecord>>();
    data.JobSkillList->push_back(data.MountSkillList->front());
    data.MountSkillList->erase(data.MountSkillList->begin());
}

void SkillControl::RegisterEnemy(const std::shared_ptr<ActorSkillData>& enemy) {
    SkillManager* scheduler = Scheduler(false);
    if (!enemy || !enemy->JobSkillList || !scheduler) return;
    for (const SkillRecord& skill : *enemy->JobSkillList)
        scheduler->Add(skill, Handler());
}

// The mount skills move first so that they are scheduled with the job skills and the player's one
// gets a button after the others.
void SkillControl::InitJobSkill(std::shared_ptr<ActorSkillData> player, std::shared_ptr<ActorSkillData> enemy) {
    if (player) MoveFirstMountSkill(*player);
    if (enemy) MoveFirstMountSkill(*enemy);
    if (player && player->JobSkillList) {
        const int level = PlayerLevel();
        SkillManager* scheduler = Scheduler(true);
        const std::vector<SkillRecord> skills = *player->JobSkillList;
        // The index counts null records too, so skipping one leaves its button hidden and does not
        // shift the later skills.
        for (size_t i = 0; i < skills.size(); ++i) {
            const SkillRecord& skill = skills[i];
            if (!skill) continue;
            std::shared_ptr<SkillCDData> data = BindPlayerSkill(skill, level, scheduler);
            data->skillData->ID = static_cast<int>(i);
            SetJobSkill(static_cast<int>(i), data, ReleaseAction());
        }
    }
    RegisterEnemy(enemy);
}

// Enemy skills go off as soon as they are ready; player skills do so only in auto mode and
// otherwise wait for the button.
void SkillControl::SkillUpdateCD(SkillDataRef skillData) {
    if (!skillData) return;
    const float ratio = CooldownRatio(*skillData);
    if (ReleasesWhenReady(*skillData, ratio) && (!skillData->IsPlayer || IsAuto())) ReleaseSkill(skillData);
    // The tick that releases a skill still shows it ready; the next one shows the restarted cooldown.
    if (skillData->IsPlayer) FlushJobSkillCD(skillData->ID, ratio);
}

void SkillControl::SetJobSkill(int index, std::shared_ptr<SkillCDData> skillCDData,
                               std::function<void(SkillDataRef)> action) {
    if (index < 0 || static_cast<size_t>(index) >= skillList.size() || !skillList[static_cast<size_t>(index)]) {
        Log::Error("job skill {}: no country-skill button {} in the battle interface",
                   skillCDData && skillCDData->skillData && skillCDData->skillData->skillProperty
                       ? skillCDData->skillData->skillProperty->Id
                       : 0,
                   index);
        return;
    }
    Handle<HeroSkillManager> button = skillList[static_cast<size_t>(index)];
    // The button is filled before it is shown.
    button->InitUI(std::move(skillCDData), std::move(action));
    button->sceneObject().SetActive(true);
}

void SkillControl::FlushJobSkillCD(int index, float ratio) {
    if (index < 0 || static_cast<size_t>(index) >= skillList.size()) return;
    if (Handle<HeroSkillManager> button = skillList[static_cast<size_t>(index)]) button->FlushCDState(ratio);
}

// Tests no cooldown itself; that is left to the caller. The cooldown restarts only if Execute
// reports success, so a skill that fails stays ready and an automatic release tries again on the
// next tick.
void SkillControl::ReleaseSkill(SkillDataRef skillData) {
    if (!skillData || !skillData->skillProperty) return;
    std::shared_ptr<ISkillBehavior> behavior =
        SkillBehaviorMachine::Create(skillData->skillProperty, skillData->IsPlayer, {});
    if (behavior && behavior->Execute() && skillData->skillManager) skillData->skillManager->FlushSkillCD(skillData);
}

// Runs the mount skills still listed, player side first, with no cooldown or button. If the battle
// data holds the records given to InitJobSkill, call that first, or the mount skill it moves to
// the job list is also executed here.
void SkillControl::ReleashMountPassiveSkill() {
    BattleSystemManager* manager = BattleSystemManager::Current();
    if (!manager || !manager->battleSystemData) return;
    const BattleSystemData& data = *manager->battleSystemData;
    for (auto [side, isPlayer] : {std::pair{data.PlayerSkillData, true}, std::pair{data.EnemySkillData, false}}) {
        if (!side || !side->MountSkillList) continue;
        const std::vector<SkillRecord> skills = *side->MountSkillList;
        for (const SkillRecord& skill : skills)
            if (auto behavior = SkillBehaviorMachine::Create(skill, isPlayer, {})) behavior->Execute();
    }
}

// ---- FBSkillControl ----

void FBSkillControl::SkillUpdateCD(SkillDataRef skillData) {
    if (!skillData) return;
    // Auto mode is not asked here, so the plot opens even when the player releases skills by hand.
    if (skillData->IsPlayer && IsFirstInvoke && ReleasesWhenReady(*skillData, CooldownRatio(*skillData))) {
        // The first ready player skill opens the game's story plot; the game may release it later.
        IsFirstInvoke = false;
        // Without a game no plot opens, but the first-invoke flag is spent all the same. The
        // skill's cooldown is not restarted here, so later ticks find it ready and follow the
        // normal rules.
        if (BattleNotify::HasGameManager()) {
            auto steps = std::array{
                InvokeStack{.Name = "FBSkillPlot", .param = Params({ToValue(skillData), ToValue(shared_from_this())})}};
            ScriptHostManager::Invoke(std::string_view("PlotMediator"), steps);
        }
        FlushJobSkillCD(skillData->ID, 0);
        return;
    }
    SkillControl::SkillUpdateCD(std::move(skillData));
}

// ---- TeamSkillControl ----

void TeamSkillControl::InitJobSkill(std::shared_ptr<ActorSkillData> player, std::shared_ptr<ActorSkillData> enemy) {
    const int level = PlayerLevel();
    if (player && player->JobSkillList) {
        BattleSystemManager* manager = BattleSystemManager::Current();
        const int local = manager && manager->battleSystemData && manager->battleSystemData->TeamData
                              ? manager->battleSystemData->TeamData->Group
                              : 0;
        SkillManager* scheduler = Scheduler(true);
        const std::vector<SkillRecord> skills = *player->JobSkillList;
        for (size_t i = 0; i < skills.size(); ++i) {
            const SkillRecord& skill = skills[i];
            if (!skill) continue;
            std::shared_ptr<SkillCDData> data = BindPlayerSkill(skill, level, scheduler);
            if (static_cast<int>(i) != local) {
                data->skillData->ID = static_cast<int>(i);
            } else {
                // The local skill carries the user's uid instead of its list index, because
                // SkillUpdateCD compares the two to find the skill whose cooldown the button
                // shows.
                data->skillData->ID = PlayerUid();
                SetJobSkill(kLocalButton, data, ReleaseAction());
            }
        }
    }
    RegisterEnemy(enemy);
}

void TeamSkillControl::SkillUpdateCD(SkillDataRef skillData) {
    if (!skillData) return;
    const float ratio = CooldownRatio(*skillData);
    // Ready skills of both sides go off whether or not auto mode is on.
    if (ReleasesWhenReady(*skillData, ratio)) ReleaseSkill(skillData);
    if (skillData->IsPlayer && PlayerUid() == skillData->ID) FlushJobSkillCD(kLocalButton, ratio);
}

// Lookups use these strings, so a changed spelling here must be matched wherever the name is used.
GARRISON_REFLECT(SkillControl) {
    r.Constructor<>();
    r.Field("BattleSystemProxy", &SkillControl::BattleSystemProxy);
    r.Field("skillList", &SkillControl::skillList);
    r.Method("InitJobSkill", &SkillControl::InitJobSkill);
    r.Method("SkillUpdateCD", &SkillControl::SkillUpdateCD);
    r.Method("SetJobSkill", &SkillControl::SetJobSkill);
    r.Method("FlushJobSkillCD", &SkillControl::FlushJobSkillCD);
    r.Method("ReleaseSkill", &SkillControl::ReleaseSkill);
    r.Method("ReleashMountPassiveSkill", &SkillControl::ReleashMountPassiveSkill);
}

GARRISON_REFLECT(FBSkillControl) {
    r.Base<SkillControl>();
    r.Constructor<>();
    r.Field("IsFirstInvoke", &FBSkillControl::IsFirstInvoke);
}

GARRISON_REFLECT(TeamSkillControl) {
    r.Base<SkillControl>();
    r.Constructor<>();
}

} // namespace garrison
