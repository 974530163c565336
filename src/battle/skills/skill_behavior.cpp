/*
 * Runs a released skill from start to finish: timed beats, hit passes, delayed buffs and a closing
 * step that can start a chained skill. A factory picks a scripted or general behaviour by record
 * id, and decorates general ones by effect id. Execute then builds the area and harm objects and
 * starts coroutines, which hand themselves on from SkillPlay to DurationHarm to HarmStep and back
 * to DurationHarm for repeats. The coroutines and delayed actions hold a shared pointer to the
 * behaviour, so it outlives the caller's reference. The area must be given its centre through
 * ReleasePos before AreaRole is asked for targets, and results are copied because the lists behind
 * them are shared.
 */
#include "battle/skills/skill_behavior.h"

#include "battle/core/battle_audio_cache.h"
#include "battle/core/battle_scene_control.h"
#include "battle/core/battle_system_manager.h"
#include "battle/core/cache_object_manager.h"
#include "battle/skills/scripted_skills.h"
#include "battle/skills/skill_area.h"
#include "battle/skills/skill_editor_tools.h"
#include "battle/skills/skill_harm.h"
#include "battle/units/role_control.h"
#include "battle/units/steering.h"
#include "common/enum_coroutine.h"
#include "common/global.h"
#include "engine/log.h"
#include "engine/reflect.h"
#include "engine/render/camera.h"
#include "engine/transform.h"

#include <algorithm>
#include <limits>

namespace garrison {

namespace {

constexpr char kListSeparator = '|';

// The two-stage skill: a side-specific introduction at a fixed point, then the skill itself.
constexpr int kTwoStageSkill = 147121;
// Becomes the introduction's EffectDuration; with its single beat this is also its play time, so
// the real skill starts this many seconds later.
constexpr float kTwoStageIntroSeconds = 2;
constexpr Vector3 kTwoStagePlayerPoint{3.85f, 1.31f, 0};
constexpr Vector3 kTwoStageEnemyPoint{11, 6.31f, 0};

// Completes an effect name for one side: id 147121 becomes "147121_Player" or "147121_Enemy".
std::string SideSuffix(bool isPlayer) {
    return isPlayer ? "_Player" : "_Enemy";
}

RoleList NewList() {
    return std::make_shared<std::vector<RoleHandle>>();
}

// The units of `source` that may take a buff: those in the Ready state only while the scene itself is Ready.
RoleList Filtered(const RoleList& source, bool sceneReady) {
    RoleList list = NewList();
    if (!source) return list;
    for (const RoleHandle& role : *source) {
        if (!role) continue;
        // Outside the scene's Ready state, units still in their own Ready state are passed over;
        // while the scene is Ready, they are accepted.
        if (!sceneReady && role->curFsmStateId == FSMStateID::ReadyState) continue;
        list->push_back(role);
    }
    return list;
}

// The snapshot is needed because the buffs are given after a wait, when the source list may hold
// other units. Null entries are kept here and skipped by DelaySkillBuff.
RoleList Copy(const RoleList& source) {
    return source ? std::make_shared<std::vector<RoleHandle>>(*source) : NewList();
}

Vector3 Flat(Vector2 v) {
    return Vector3{v.x, v.y, 0};
}

// Without a main camera the result is the world origin, so callers always get a usable point.
Vector3 ViewportPoint(Vector3 viewport) {
    Handle<Camera> camera = Camera::main();
    return camera ? camera->ViewportToWorldPoint(viewport) : Vector3{0};
}

} // namespace

// One list for all general behaviours. HarmStep fills it and copies it out before queueing any
// hit, so nothing may rely on its contents after that.
RoleList GeneralSkillBehavior::tempList = std::make_shared<std::vector<RoleHandle>>();

// ---- AbstractSkillBehavior ----

AbstractSkillBehavior::AbstractSkillBehavior(SkillRecord skillProperty, bool IsPlayer, RoleHandle caster)
    : actorAICtl(std::move(caster)), skill(std::move(skillProperty)), isPlayer(IsPlayer) {}

// The callback is copied before the call, so it may replace or clear skillOverCallback while it
// runs. The child is read only afterwards, which lets the callback still attach or swap the next
// behaviour, and isOver is already true when either of them runs.
void AbstractSkillBehavior::Finish() {
    isOver = true;
    if (auto callback = skillOverCallback) callback();
    if (auto next = child) next->Execute();
}

// With a caster, the list is scanned for the smallest distance, with YRate passed to the distance
// function. The result is null when the list holds nobody but the caster. Without a caster no
// distance is measured and the front entry is returned as it is, even if null.
RoleHandle AbstractSkillBehavior::FindRecentlyRole(const RoleList& roles) const {
    if (!roles || roles->empty()) return {};
    if (!actorAICtl) return roles->front();
    const Vector3 from = Flat(actorAICtl->movePosition());
    const float yRate = BattleSystemManager::YRate();
    RoleHandle best;
    float bestDistance = std::numeric_limits<float>::infinity();
    for (const RoleHandle& role : *roles) {
        if (!role || role == actorAICtl) continue;
        const float distance = SteeringForSeek::Distance(from, Flat(role->movePosition()), yRate);
        if (distance < bestDistance) { // ties keep the earlier unit
            bestDistance = distance;
            best = role;
        }
    }
    return best;
}

// ---- GeneralSkillBehavior ----

GeneralSkillBehavior::GeneralSkillBehavior(SkillRecord skillProperty, RoleHandle actorAICtl, bool IsPlayer)
    : AbstractSkillBehavior(std::move(skillProperty), IsPlayer, std::move(actorAICtl)) {
    // A null record is replaced by a default one, so the other methods can dereference skill
    // without a check.
    if (!skill) skill = std::make_shared<PBSkillProperty>();
    // The test tool's record must be in place before the fields below are derived, since effects,
    // the buff lists and playTime are all read from it.
    if (SkillTestTool* tool = SkillTestTool::ForGeneralSkills()) skill = tool->NewSkillProper(skill);
    effects = std::to_string(skill->Effects);
    // These four lists are parallel: entry i of each describes the same buff. SkillBuff relies on
    // the positions, so an entry must not be dropped from one list alone.
    bufTargetTypes = std::make_shared<std::vector<int>>(Global::StrConvertInts(skill->BufTargetType, kListSeparator));
    bufTypes = std::make_shared<std::vector<int>>(Global::StrConvertInts(skill->BufType, kListSeparator));
    buffIcons = std::make_shared<std::vector<std::string>>(Global::TrimEnd(skill->Bufficon, kListSeparator));
    bodyEffects = std::make_shared<std::vector<std::string>>(Global::TrimEnd(skill->BodyEffect, kListSeparator));
    // The last beat starts BeatCount - 1 intervals after the first and then needs its full effect
    // time. EffectDuration 2, BeatInterval 0.5 and BeatCount 3 give 2 + 0.5 * 2 = 3 seconds. With
    // no beats only EffectDuration counts.
    playTime = skill->BeatCount >= 1
                   ? skill->EffectDuration + skill->BeatInterval * static_cast<float>(skill->BeatCount - 1)
                   : skill->EffectDuration;
}

// Works only on an object already owned by a shared_ptr, so it cannot be called from the
// constructor.
std::shared_ptr<GeneralSkillBehavior> GeneralSkillBehavior::Self() {
    return std::static_pointer_cast<GeneralSkillBehavior>(shared_from_this());
}

// Returns the value result has once SkillBuff is through; a beat that finds its centre later still
// sets the flag, but the caller no longer sees it. One area and one harm object serve all beats of
// the release.
bool GeneralSkillBehavior::Execute() {
    std::shared_ptr<GeneralSkillBehavior> self = Self();
    skillArea = SKillAreaFactory::ConditionCreate(skill, actorAICtl, isPlayer);
    skillHarm = SkillHarmFactory::Instance().Factory(skill, isPlayer);
    EnumCoroutine& host = EnumCoroutine::Instance();
    for (int i = 0; i < skill->BeatCount; ++i)
        host.StartRoutine(SkillPlay(self, static_cast<float>(i) * skill->BeatInterval));
    // Scheduled whether or not a beat finds a centre, so a chain goes on even after a failed
    // release. The captured pointer keeps the behaviour alive at least until then.
    host.DelayAction([self] { self->Finish(); }, playTime);
    // Targets are chosen now and buffed after the delay. This must come before the return, because
    // finding a buff target also sets result.
    SkillBuff(skill->HarmDelay);
    return result;
}

// The routines are static and take their arguments by value, so the coroutine frame owns them
// across each wait.
Routine GeneralSkillBehavior::SkillPlay(std::shared_ptr<GeneralSkillBehavior> self, float wait) {
    if (wait > 0) co_await WaitSeconds(wait);
    // surpCount is the number of passes still to follow. HarmRepeat 3 starts with 2 and runs
    // passes with 2, 1 and 0; HarmRepeat 0 starts with -1 and still makes one pass, the same as
    // HarmRepeat 1. The null position marks a pass that has no strike point yet.
    if (self->skill->HarmRepeat >= 0)
        EnumCoroutine::Instance().StartRoutine(DurationHarm(self, 0, self->skill->HarmRepeat - 1, nullptr));
}

// One hit pass up to the moment of its hits. A null upPos means the centre must still be chosen
// and the effect played; otherwise upPos is the centre used by the pass before.
Routine GeneralSkillBehavior::DurationHarm(std::shared_ptr<GeneralSkillBehavior> self, float wait, int surpCount,
                                           Vector3Box upPos) {
    if (wait > 0) co_await WaitSeconds(wait);
    // Checked after the wait, so passes already sleeping when the release was given up stop here
    // too.
    if (self->breakFlag) co_return;
    const PBSkillProperty& skill = *self->skill;
    // True for the pass started by SkillPlay: with HarmRepeat 3 it has surpCount 2, and 3 == 2 +
    // 1. The later passes, with 1 and 0, fail the test.
    const bool isFirstSkillHarm = skill.HarmRepeat == surpCount + 1;

    if (upPos) {
        // A repeat strikes where the first pass struck, without sound or effect.
        if (self->effectFixPos) upPos->vec = self->effectFixPos->vec;
        // The area gets a fresh copy of the rotation, so what it writes during a repeat does not
        // change effectFixEuler.
        Vector3Box euler = self->effectFixEuler ? std::make_shared<Vector3Ref>(self->effectFixEuler->vec) : nullptr;
        // Called for its effect on the area, whose centre AreaRole uses. The answer is not used: a
        // repeat goes on to its hits even when no new centre can be chosen.
        if (self->skillArea) self->skillArea->ReleasePos(upPos, euler);
    } else {
        // The pointers are local, so an area that replaces them leaves effectFixPos and
        // effectFixEuler in place for the next beat.
        Vector3Box pos = self->effectFixPos;
        Vector3Box euler = self->effectFixEuler;
        if (!self->skillArea || !self->skillArea->ReleasePos(pos, euler)) {
            // If nothing has been released yet, the whole behaviour is given up and later beats
            // end at once. If an earlier beat or a buff has already succeeded, only this beat is
            // lost.
            if (!self->result) self->breakFlag = true;
            co_return;
        }
        self->result = true;
        upPos = pos;

        // When the area succeeds without a centre object, the effect falls back to the caster's
        // position. With no caster either, point stays empty and sound and effect are left out,
        // but the hits still follow.
        std::optional<Vector3> point;
        if (pos)
            point = pos->vec;
        else if (self->actorAICtl)
            point = self->actorAICtl->transform().position();
        Handle<Transform> effect;
        // A pass that comes after the battle closed plays nothing, rather than bringing up a new battle.
        if (BattleSystemManager* manager = BattleSystemManager::Current(); manager && point) {
            if (Handle<BattleAudioCache> audio = manager->BattleAudioCache())
                audio->PlaySkillSound(std::to_string(skill.SkillSound), 1);
            if (Handle<CacheObjectManager> cache = manager->CacheManager())
                effect = cache->PlaySkillEffect(self->effects, skill.EffectDuration, *point);
        }
        // Without an effect object the callback is not run either. When it does run, the pass
        // waits for its routine, so HarmDelay starts counting only after the routine ends.
        if (effect) {
            if (isFirstSkillHarm && self->effectPlayCallback) {
                EffectCallback callback = self->effectPlayCallback;
                if (UnstartedRoutine routine = callback(*point); routine) co_await std::move(*routine);
            }
            EffectPlayDraw::Put(effect, skill, euler.get());
            if (euler && effect) effect->SetLocalEulerAngles(euler->vec);
        }
    }

    // The first pass still has to wait HarmDelay, while a repeat has already waited HarmInterval
    // and strikes at once. With HarmDelay 0.5, HarmInterval 1 and HarmRepeat 3, and no callback
    // routine, the hits of a beat fall at about 0.5, 1.5 and 2.5 seconds.
    if (isFirstSkillHarm) {
        EnumCoroutine::Instance().DelayAction([self, surpCount, upPos] { self->HarmStep(true, surpCount, upPos); },
                                              skill.HarmDelay);
    } else {
        self->HarmStep(false, surpCount, upPos);
    }
}

// Collects the targets at the moment of impact rather than at release, so units that moved in or
// out during the delay are judged by where they are now.
void GeneralSkillBehavior::HarmStep(bool isFirstSkillHarm, int surpCount, Vector3Box upPos) {
    RoleList targets = skillArea ? skillArea->AreaRole() : RoleList();
    // A single-target skill keeps just the nearest unit. With a caster, the caster is never
    // picked, so an area holding only the caster gives no hit.
    if (!skill->IsGroup) {
        tempList->clear();
        if (RoleHandle nearest = FindRecentlyRole(targets)) tempList->push_back(nearest);
        targets = tempList;
    }
    // The first queued hit lands inside the call and may release other skills, which refill the shared lists.
    const std::vector<RoleHandle> hits = targets ? *targets : std::vector<RoleHandle>();
    const HPType hpType = skill->AddHP ? HPType::Add : HPType::Sub;
    std::shared_ptr<GeneralSkillBehavior> self = Self();
    for (const RoleHandle& target : hits)
        FrameSkillSmoothne::Instance().SkillHarmSmoothnesExecute(self, isFirstSkillHarm, target, hpType);
    // The next pass is started from here, after this one's hits, so repeats are spaced from strike
    // to strike. It follows even when nobody was struck.
    if (surpCount > 0)
        EnumCoroutine::Instance().StartRoutine(DurationHarm(self, skill->HarmInterval, surpCount - 1, upPos));
}

// Types 1 to 5 are the caster, the whole own side, its heroes, its soldiers and the caster's hero
// group. Types 12 to 14 repeat 2 to 4 for the other side, and 15 is the unit the caster is
// attacking. Types 2 and 12 skip the Ready-state filter. The caller treats null and an empty list
// alike.
RoleList GeneralSkillBehavior::BuffTargets(int bufTargetType, bool sceneReady) const {
    auto missingCaster = [&](const char* text) {
        Log::Error("{}{}", text, skill->Id);
        return RoleList();
    };
    // The caster and its target need no battle lists.
    if (bufTargetType == 1) {
        if (!actorAICtl) return missingCaster("这个技能类型目标类型不支持1:");
        return std::make_shared<std::vector<RoleHandle>>(1, actorAICtl);
    }
    if (bufTargetType == 15) {
        if (!actorAICtl) {
            Log::Error("这个技能类型目标类型不支持15");
            return RoleList();
        }
        // The list stays empty when the caster has no attack target or the target carries no
        // RoleControl.
        RoleList list = NewList();
        if (actorAICtl->attackTarget)
            if (RoleHandle target = actorAICtl->attackTarget->GetComponent<RoleControl>()) list->push_back(target);
        return list;
    }
    // Tested before the switch because case 5 reads HeroInfo->Group without a further check.
    if (bufTargetType == 5 && (!actorAICtl || !actorAICtl->HeroInfo))
        return missingCaster("这个技能类型目标类型不支持5:");

    BattleSystemManager* current = BattleSystemManager::Current();
    if (!current) return RoleList(); // the battle is closed
    BattleSystemManager& manager = *current;
    const bool own = isPlayer;
    switch (bufTargetType) {
    case 2:
        return Copy(manager.GetBattleActivateActorAllList(own));
    case 3:
        return Filtered(own ? manager.playerHeroRoles() : manager.enemyHeroRoles(), sceneReady);
    case 4:
        return Filtered(own ? manager.playerSoldierRoles() : manager.enemySoldierRoles(), sceneReady);
    case 5:
        return Filtered(manager.GetBattleGroupList(actorAICtl->HeroInfo->Group, own), sceneReady);
    case 12:
        return Copy(manager.GetBattleActivateActorAllList(!own));
    case 13:
        return Filtered(!own ? manager.playerHeroRoles() : manager.enemyHeroRoles(), sceneReady);
    case 14:
        return Filtered(!own ? manager.playerSoldierRoles() : manager.enemySoldierRoles(), sceneReady);
    default:
        return RoleList(); // 7 to 11 address nobody
    }
}

// Resolves the targets of each buff entry at release and starts one delayed routine per entry that
// has any. The scene state is read once, so all entries are filtered alike.
void GeneralSkillBehavior::SkillBuff(float wait) {
    if (!bufTargetTypes) return;
    const bool sceneReady =
        BattleSceneControl::instance && BattleSceneControl::instance->curFsmStateId == FSMStateID::ReadyState;
    std::shared_ptr<GeneralSkillBehavior> self = Self();
    for (size_t i = 0; i < bufTargetTypes->size(); ++i) {
        const int type = (*bufTargetTypes)[i];
        // Skipped entries still use up their index. For target types "1|6|3" the entry 6 is left
        // to the hit queue, and the entry 3 still takes its buff type, icon and body effect from
        // position 2.
        if (type == kBuffOnHit || type < 1 || type > 15) continue;
        RoleList roles = BuffTargets(type, sceneReady);
        if (!roles || roles->empty()) continue;
        result = true;
        // The other lists may be shorter than the target list; a missing buff type becomes 0, a
        // missing icon or body effect an empty string.
        const int bufType = i < bufTypes->size() ? (*bufTypes)[i] : 0;
        std::string icon = i < buffIcons->size() ? (*buffIcons)[i] : std::string();
        std::string body = i < bodyEffects->size() ? (*bodyEffects)[i] : std::string();
        EnumCoroutine::Instance().StartRoutine(
            DelaySkillBuff(self, std::move(roles), bufType, std::move(icon), std::move(body), wait));
    }
}

Routine GeneralSkillBehavior::DelaySkillBuff(std::shared_ptr<GeneralSkillBehavior> self, RoleList roles, int bufType,
                                             std::string bufIcon, std::string bodyEffect, float wait) {
    // Always at least one yield: a wait of 0 still means a later frame.
    if (wait > 0)
        co_await WaitSeconds(wait);
    else
        co_await NextFrame();
    // The units were fixed at release, but the record, caster and side are read from the behaviour
    // now, after the wait.
    for (const RoleHandle& role : *roles)
        if (role) role->SkillBuff(self->skill, self->actorAICtl, bufType, bufIcon, bodyEffect, self->isPlayer);
}

// ---- SkillBehaviorMachine ----

std::shared_ptr<ISkillBehavior> SkillBehaviorMachine::Create(SkillRecord skillProperty, bool isPlayer,
                                                             RoleHandle actorAICtl) {
    if (!skillProperty) return nullptr;
    const int id = skillProperty->Id;
    if (id == kTwoStageSkill) {
        // The introduction gets a record of its own with just these fields set. One beat and a
        // duration of 2 give a play time of 2 seconds, after which Finish executes the child.
        auto intro = std::make_shared<PBSkillProperty>();
        intro->Id = skillProperty->Id;
        intro->Name = skillProperty->Name;
        intro->EffectDuration = kTwoStageIntroSeconds;
        intro->BeatCount = 1;
        auto behavior = std::make_shared<GeneralSkillBehavior>(intro, actorAICtl, isPlayer);
        // Replaces the name the constructor derived from the introduction's own Effects field.
        behavior->SetEffects(std::to_string(id) + SideSuffix(isPlayer));
        behavior->effectFixPos = std::make_shared<Vector3Ref>(isPlayer ? kTwoStagePlayerPoint : kTwoStageEnemyPoint);
        // The real skill is built now but executed by the introduction's Finish. Its answer is
        // therefore lost: the caller sees just the introduction's.
        behavior->SetchildSkillBehavior(CreateGeneral(skillProperty, isPlayer, actorAICtl));
        return behavior;
    }
    // The scripted battlefield skills: none of them gets the caster.
    switch (id) {
    case 147101:
        return std::make_shared<Skill_147101>(std::move(skillProperty), isPlayer, "147101_Hit");
    case 147112:
    case 147118:
        return std::make_shared<Skill_147101>(std::move(skillProperty), isPlayer, "147112_Hit");
    case 147113:
        return std::make_shared<Skill_147101>(std::move(skillProperty), isPlayer, "");
    case 147111:
    case 147114:
        return std::make_shared<Skill_147111>(std::move(skillProperty), isPlayer);
    case 147115:
        return std::make_shared<Skill_147115>(std::move(skillProperty), isPlayer);
    case 147119:
        return std::make_shared<Skill_147119>(std::move(skillProperty), isPlayer);
    default:
        break;
    }
    return CreateGeneral(std::move(skillProperty), isPlayer, std::move(actorAICtl));
}

// Starts from the plain general behaviour, whose effect name is the bare id, and changes name,
// position or rotation for the listed effects. The choice goes by the record passed in, even if
// the test tool gave the behaviour another one.
std::shared_ptr<ISkillBehavior> SkillBehaviorMachine::CreateGeneral(SkillRecord skillProperty, bool isPlayer,
                                                                    RoleHandle actorAICtl) {
    if (!skillProperty) return nullptr;
    auto behavior = std::make_shared<GeneralSkillBehavior>(skillProperty, actorAICtl, isPlayer);
    const int effect = skillProperty->Effects;
    const std::string sided = std::to_string(effect) + SideSuffix(isPlayer);
    switch (effect) {
    case 140005:
    case 140007:
    case 140008:
    case 140076:
        behavior->SetEffects(sided);
        break;
    case 140006:
        // The centre of the view, taken now.
        behavior->effectFixPos = std::make_shared<Vector3Ref>(ViewportPoint(Vector3{0.5f, 0.5f, 0}));
        // The enemy's effect is turned half round about z, so the two sides face opposite ways.
        behavior->effectFixEuler = std::make_shared<Vector3Ref>(Vector3{0, 0, isPlayer ? 0.0f : 180.0f});
        break;
    case 140052:
        // From the side's corner of the view: bottom-left for the player, top-right for the enemy.
        behavior->SetEffects(sided);
        behavior->effectFixPos = std::make_shared<Vector3Ref>(ViewportPoint(isPlayer ? Vector3{0} : Vector3{1, 1, 0}));
        // The enemy angle is the player's plus a half turn: 36 + 180 = 216.
        behavior->effectFixEuler = std::make_shared<Vector3Ref>(Vector3{0, 0, isPlayer ? 36.0f : 216.0f});
        break;
    default:
        break;
    }
    return behavior;
}

// ---- Reflection ----

GARRISON_REFLECT(Vector3Ref) {
    r.Constructor<>();
    r.Field("vec", &Vector3Ref::vec);
}

// Seen by the game as the abstract base of the behaviours: the contract's interfaces carry no properties.
GARRISON_REFLECT(ISkillBehavior) {
    // The quoted names are what reflection users look up, so they must stay as they are even if
    // the C++ members are renamed.
    r.Property("PlayTime", &ISkillBehavior::PlayTime, &ISkillBehavior::SetPlayTime);
    r.Property("skillProperty", &ISkillBehavior::skillProperty, &ISkillBehavior::SetskillProperty);
    r.Property("IsPlayer", &ISkillBehavior::IsPlayer, &ISkillBehavior::SetIsPlayer);
    r.Property("IsOver", &ISkillBehavior::IsOver, &ISkillBehavior::SetIsOver);
    r.Property("Effects", &ISkillBehavior::Effects, &ISkillBehavior::SetEffects);
    r.Property("childSkillBehavior", &ISkillBehavior::childSkillBehavior, &ISkillBehavior::SetchildSkillBehavior);
    r.Property("EffectPlayCallback", &ISkillBehavior::EffectPlayCallback, &ISkillBehavior::SetEffectPlayCallback);
    r.Property("SkillOverCallback", &ISkillBehavior::SkillOverCallback, &ISkillBehavior::SetSkillOverCallback);
    r.Method("Execute", &ISkillBehavior::Execute);
}

GARRISON_REFLECT(AbstractSkillBehavior) {
    r.Base<ISkillBehavior>();
    r.Field("actorAICtl", &AbstractSkillBehavior::actorAICtl);
    r.Method("Finish", &AbstractSkillBehavior::Finish);
    r.Method("FindRecentlyRole", &AbstractSkillBehavior::FindRecentlyRole);
}

GARRISON_REFLECT(GeneralSkillBehavior) {
    r.Base<AbstractSkillBehavior>();
    // Here the caster comes before the side, while Create and CreateGeneral take the side first; a
    // caller by reflection must follow the order of the one it uses.
    r.Constructor<SkillRecord, RoleHandle, bool>();
    r.Field("skillArea", &GeneralSkillBehavior::skillArea);
    r.Field("skillHarm", &GeneralSkillBehavior::skillHarm);
    r.Field("effectFixPos", &GeneralSkillBehavior::effectFixPos);
    r.Field("effectFixEuler", &GeneralSkillBehavior::effectFixEuler);
    r.Field("bufTargetTypes", &GeneralSkillBehavior::bufTargetTypes);
    r.Field("bufTypes", &GeneralSkillBehavior::bufTypes);
    r.Field("buffIcons", &GeneralSkillBehavior::buffIcons);
    r.Field("bodyEffects", &GeneralSkillBehavior::bodyEffects);
    r.Field("result", &GeneralSkillBehavior::result);
    r.Field("breakFlag", &GeneralSkillBehavior::breakFlag);
    r.StaticField("tempList", &GeneralSkillBehavior::tempList);
}

GARRISON_REFLECT(SkillBehaviorMachine) {
    // A function pointer carries no default arguments, so the header's default for the caster is
    // not part of what is registered here.
    r.Static("Create", &SkillBehaviorMachine::Create);
    r.Static("CreateGeneral", &SkillBehaviorMachine::CreateGeneral);
}

} // namespace garrison
