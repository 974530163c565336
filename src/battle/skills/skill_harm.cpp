/*
 * Works out what a skill hit does and spreads the hits over frames. SkillHarmFactory picks one of
 * two shared calculators by the record's HarmType: one returns a damage amount, the other summons
 * soldiers as a side effect and returns 0. FrameSkillSmoothne queues hits and its routine drains
 * them in batches; ApplyHit rebinds the shared calculator to the hit's own skill, asks it for the
 * amount, damages the target and then puts on the on-hit buffs. Applying a hit can run game logic
 * that queues further hits or releases other skills, so the code copies what it needs first and
 * tests its handles again afterwards.
 */
#include "battle/skills/skill_harm.h"

#include "battle/core/battle_scene.h"
#include "battle/core/battle_system_manager.h"
#include "battle/core/cache_object_manager.h"
#include "battle/skills/skill_behavior.h"
#include "battle/units/role_control.h"
#include "engine/layers.h"
#include "engine/log.h"
#include "engine/physics/physics2d.h"
#include "engine/random.h"
#include "engine/reflect.h"
#include "engine/scene_object.h"
#include "engine/transform.h"
#include "scripthost/script_host_manager.h"

#include <algorithm>
#include <array>

namespace garrison {

namespace {

// The highest HarmValue still read as a multiplier of the caster's attack; the limit itself counts
// as one.
constexpr float kValueLevel = 30;
// From this HpBufValue on, the value is the HP itself. Unlike kValueLevel, the limit belongs to
// the flat side.
constexpr float kSummonHpLevel = 30;
constexpr float kSummonEffectSeconds = 2;
constexpr int kLastGroup = 8;

// The summoned group's record from the game: BattleSystemHelper.Instance.InitHelpSoliderData(side, group, id,
// count); none without a game or when it answers none.
std::shared_ptr<ActorProperty> HelpSoliderData(bool isPlayer, int group, int soldierId, int count) {
    auto steps = std::array{
        InvokeStack{.Name = "Instance", .invokeType = InvokeType::Property},
        InvokeStack{.Name = "InitHelpSoliderData",
                    .param = Params({ToValue(isPlayer), ToValue(group), ToValue(soldierId), ToValue(count)})},
    };
    Value answer = ScriptHostManager::Invoke(std::string_view("BattleSystemHelper"), steps);
    if (answer.IsNothing()) return nullptr;
    return FromValue<std::shared_ptr<ActorProperty>>(answer);
}

} // namespace

// With an attack of 50, a HarmValue of 2 gives 100 and 30 gives 1500, while 31 gives just 31. Zero
// and negative values pass through unchanged and need no caster.
float AtkValueSkillHarm::ComputeHarm(RoleHandle actor, RoleHandle /*enemy*/) {
    if (!skillProper) return 0;
    const float v = skillProper->HarmValue;
    if (v <= 0 || v > kValueLevel) return v;
    if (!actor || !actor->HeroInfo) return 0;
    return v * actor->HeroInfo->Attack();
}

float ReleaseSoliderSkillHarm::ComputeHarm(RoleHandle actor, RoleHandle enemy) {
    // Held for the whole call: a soldier's arrival can release another skill, which rebinds this calculator.
    const SkillRecord skill = skillProper;
    // Copied for the same reason as the record: a nested release may rebind the member to the
    // other side.
    const bool isPlayer = IsPlayer;
    if (!skill || !enemy) return 0;
    // The fraction is cut off, so 2.9 calls in two soldiers and 0.5 calls in none.
    const int count = static_cast<int>(skill->HarmValue);
    if (count < 1) return 0;
    const bool hasGame = ScriptHostManager::HasGameManager();
    const SceneRef scene = BattleSystemManager::Instance().LoadBattleScene();
    const Handle<Transform> parent = actor ? Handle<Transform>(actor->transform().parent()) : Handle<Transform>();
    for (int i = 0; i < count; ++i) {
        if (!enemy) break; // a summoned soldier's arrival may have ended the target
        const Vector2 point = SummonPoint(enemy->movePosition(), skill->Range);
        // A caster without hero data, or one lost during the loop, leaves no group to copy, so
        // each such soldier draws its own.
        const int group = actor && actor->HeroInfo ? actor->HeroInfo->Group : Random::Range(0, kLastGroup + 1);
        const Vector3 at{point.x, point.y, 0};
        if (hasGame) {
            // Without a record from the game this soldier does not come; its summoning effect still plays.
            if (std::shared_ptr<ActorProperty> help = HelpSoliderData(isPlayer, group, skill->HarmType, count)) {
                // The HP goes into the record before the scene receives it. In the stand-alone
                // branch the order is reversed, because there the record to adjust is the one the
                // scene returns.
                SummonedHp(skill, actor, help);
                if (scene) scene->InitHelpSolider(help, i, parent, at);
            } else {
                Log::Error("skill {}: the game gave no record for summoned soldier {}", skill->Id, skill->HarmType);
            }
        } else {
            // The stand-alone battle builds the summoned group itself and hands back its record.
            auto help = std::make_shared<ActorProperty>();
            // Only the group, side and soldier id are filled in here; the HP rules are applied to
            // the returned record, and a missing scene or a null answer skips them.
            help->Group = group;
            help->IsPlayer = isPlayer;
            help->SoliderProperty = std::make_shared<SoliderProperty>();
            help->SoliderProperty->ID = skill->HarmType;
            if (std::shared_ptr<ActorProperty> made = scene ? scene->InitHelpSolider(help, i, parent, at) : nullptr)
                SummonedHp(skill, actor, made);
        }
        // The effect follows the caster's own side while the caster is known, and the side the
        // calculator was bound to otherwise.
        const bool playerSide = actor && actor->HeroInfo ? actor->HeroInfo->IsPlayer : isPlayer;
        if (Handle<CacheObjectManager> cache = BattleSystemManager::Instance().CacheManager())
            cache->PlaySkillEffect(playerSide ? "zhaohuan_Player" : "zhaohuan_Enemy", kSummonEffectSeconds, at);
    }
    // Summoning is the whole effect. ApplyHit still passes this 0 on to the target's damage call.
    return 0;
}

// Draws from a square, not a circle: with a range of 3 around (10, 5), x lies between 7 and 13 and
// y between 2 and 8. The ray runs from the drawn point back to the target and is only as long as
// that distance, so a wall beyond the target does not rule the point out.
Vector2 ReleaseSoliderSkillHarm::SummonPoint(Vector2 around, float range) {
    const uint32_t walls = Layers::GetMask({"Wall"});
    for (int tries = 0; tries < kPointTries; ++tries) {
        const Vector2 point = around + Vector2(Random::Range(-range, range), Random::Range(-range, range));
        const Vector2 back = around - point;
        if (!Physics2D::Raycast(point, back, math::Magnitude(back), walls)) return point;
    }
    Log::Info("no clear point around a summon skill's target; its soldier stands on the target");
    return around;
}

void ReleaseSoliderSkillHarm::SoliderHP(RoleHandle actor, std::shared_ptr<ActorProperty> helpData) {
    SummonedHp(skillProper, actor, helpData);
}

// With an HP of 200 and an attack of 50, a value of 0.5 gives 100, 2 gives 100 and 40 gives 40. A
// value of exactly 1 keeps the soldier's HP. The function is static and takes the record as an
// argument so that a summon in progress does not depend on the member, which may be rebound
// meanwhile.
void ReleaseSoliderSkillHarm::SummonedHp(const SkillRecord& skill, const RoleHandle& actor,
                                         const std::shared_ptr<ActorProperty>& helpData) {
    if (!skill || !helpData || !helpData->SoliderProperty) return;
    SoliderProperty& soldier = *helpData->SoliderProperty;
    const float v = skill->HpBufValue;
    if (v >= kSummonHpLevel || v <= 0)
        soldier.Hp = v;
    else if (v <= 1)
        soldier.Hp *= v;
    else if (actor && actor->HeroInfo)
        soldier.Hp = v * actor->HeroInfo->Attack();
    // Only ever raises the maximum: an HP cut from 200 to 100 leaves a maximum of 200.
    soldier.MaxHP = std::max(soldier.MaxHP, soldier.Hp);
}

SkillHarmFactory& SkillHarmFactory::Instance() {
    static SkillHarmFactory factory;
    return factory;
}

// Accepts 100000 to 249999. For 249999 the difference is 149999, which is below the count; for
// 250000 it is 150000, which is not.
bool SkillHarmFactory::IsSummon(int harmType) {
    // Unsigned, so that ids below the range wrap round above it rather than overflow.
    return static_cast<uint32_t>(harmType) - static_cast<uint32_t>(kSoldierIdFirst) <
           static_cast<uint32_t>(kSoldierIdCount);
}

// Each kind has a single calculator, made on first use and handed to every caller. A later call
// for the same kind therefore changes the one an earlier caller still holds, so whoever keeps it
// must bind skillProper and IsPlayer again before computing, as ApplyHit does.
std::shared_ptr<SkillHarm> SkillHarmFactory::Factory(SkillRecord skillProperty, bool IsPlayer) {
    if (!skillProperty) return nullptr;
    if (IsSummon(skillProperty->HarmType)) {
        // The member has the same name as the class and hides it here, hence the qualified type.
        if (!ReleaseSoliderSkillHarm) ReleaseSoliderSkillHarm = std::make_shared<garrison::ReleaseSoliderSkillHarm>();
        ReleaseSoliderSkillHarm->skillProper = std::move(skillProperty);
        ReleaseSoliderSkillHarm->IsPlayer = IsPlayer;
        return ReleaseSoliderSkillHarm;
    }
    if (!AtkValueSkillHarm) AtkValueSkillHarm = std::make_shared<garrison::AtkValueSkillHarm>();
    AtkValueSkillHarm->skillProper = std::move(skillProperty);
    AtkValueSkillHarm->IsPlayer = IsPlayer;
    return AtkValueSkillHarm;
}

FrameSkillSmoothne& FrameSkillSmoothne::Instance() {
    if (!s_instance) {
        Handle<SceneObject> holder = SceneObject::Create("FrameSkillSmoothne");
        s_instance = holder->AddComponent<FrameSkillSmoothne>();
    }
    return *s_instance;
}

// Clears the handle only if it still refers to this component, so a late destruction cannot drop a
// newer instance.
void FrameSkillSmoothne::OnDestroy() {
    if (s_instance.Raw() == this) s_instance = nullptr;
}

// Takes a used record from the pool when there is one. All four fields are written each time,
// because a pooled record still carries the isBuf and hpType of its last hit.
void FrameSkillSmoothne::SkillHarmSmoothnesExecute(std::shared_ptr<GeneralSkillBehavior> behavior, bool isBuf,
                                                   RoleHandle target, HPType hpType) {
    HitRecord hit;
    if (!queueSkillHarmPool.empty()) {
        hit = queueSkillHarmPool.front();
        queueSkillHarmPool.pop_front();
    } else {
        hit = std::make_shared<SkillHarmRoleData>();
    }
    hit->generalSkillBehavior = std::move(behavior);
    hit->isBuf = isBuf;
    hit->role = std::move(target);
    hit->hpType = hpType;
    skillHarmSmoothQueue.push_back(std::move(hit));
    // A batch that ended by an error no longer works through the queue: start a new one.
    if (skillHarmSmoothIEnum && skillHarmSmoothIEnum->finished) skillHarmSmoothIEnum = nullptr;
    // The routine runs up to its first wait inside this call, so the hit must already be in the
    // queue.
    if (!skillHarmSmoothIEnum) StartRoutine(SkillHarmSmooth(HandleOf(this)));
}

// Twenty hits queued in one go on an idle queue land as one at once, then 8, 8 and 3 at the
// following frame ends; the next wake-up finds nothing and ends the batch. It is static and works
// through a handle because the component may be destroyed while the routine waits.
Routine FrameSkillSmoothne::SkillHarmSmooth(Handle<FrameSkillSmoothne> self) {
    // The batch is known as running before its first hit, which lands inside this start: the hits that one
    // queues in turn (through a passive it fires) wait in this batch rather than starting a second one.
    if (RoutineState* running = Routines::Current(); running && self)
        self->skillHarmSmoothIEnum = running->shared_from_this();
    for (;;) {
        if (!self) co_return;
        FrameSkillSmoothne& queue = *self;
        if (queue.skillHarmSmoothQueue.empty()) {
            // Forgetting the routine lets the next queued hit start a new batch.
            queue.skillHarmSmoothIEnum = nullptr;
            co_return;
        }
        for (int taken = 0; taken < frameSkillHarmLeng && !queue.skillHarmSmoothQueue.empty(); ++taken) {
            // Taken out before it is applied, so hits queued meanwhile join behind it and an error
            // in ApplyHit does not leave it at the front to be tried again.
            HitRecord hit = queue.skillHarmSmoothQueue.front();
            queue.skillHarmSmoothQueue.pop_front();
            queue.ApplyHit(*hit);
            // A pooled record must not keep the skill behaviour alive.
            hit->generalSkillBehavior = nullptr;
            hit->role = nullptr;
            queue.queueSkillHarmPool.push_back(std::move(hit));
            if (!self) co_return;
        }
        co_await EndOfFrame();
    }
}

void FrameSkillSmoothne::ApplyHit(const SkillHarmRoleData& hit) {
    const RoleHandle& target = hit.role;
    // The target may have died since the hit was queued; such a hit is dropped along with its
    // buffs.
    if (!target || target->isDied || !hit.generalSkillBehavior) return;
    GeneralSkillBehavior& behavior = *hit.generalSkillBehavior;
    float amount = 0;
    if (const std::shared_ptr<SkillHarm>& harm = behavior.skillHarm) {
        // The calculator is shared by every release of its kind: bind it to this hit's skill, not to the one
        // released last.
        harm->skillProper = behavior.skillProperty();
        harm->IsPlayer = behavior.IsPlayer();
        // Computed now rather than at queueing, so the caster's attack at this moment counts.
        amount = harm->ComputeHarm(behavior.actorAICtl, target);
    }
    target->CalculateSkillDamage(amount, hit.hpType, behavior.actorAICtl, hit.generalSkillBehavior);
    if (!hit.isBuf || !target) return;
    // The on-hit buffs follow the damage, even when it killed the target.
    SkillRecord skill = behavior.skillProperty();
    // The lists run in parallel and bufTargetTypes sets the length. Where another list is shorter,
    // the missing entry becomes type 0 or an empty name.
    for (size_t j = 0; j < behavior.bufTargetTypes->size(); ++j) {
        if ((*behavior.bufTargetTypes)[j] != GeneralSkillBehavior::kBuffOnHit) continue;
        const int bufType = j < behavior.bufTypes->size() ? (*behavior.bufTypes)[j] : 0;
        std::string icon = j < behavior.buffIcons->size() ? (*behavior.buffIcons)[j] : std::string();
        std::string body = j < behavior.bodyEffects->size() ? (*behavior.bodyEffects)[j] : std::string();
        // Tested for every buff, since an earlier one may have ended the target.
        if (target) target->SkillBuff(skill, behavior.actorAICtl, bufType, icon, body, behavior.IsPlayer());
    }
}

GARRISON_REFLECT(SkillHarm) {
    r.Field("skillProper", &SkillHarm::skillProper);
    r.Field("IsPlayer", &SkillHarm::IsPlayer);
    // Calls through the base's member pointer dispatch virtually, so the derived classes need no
    // entry of their own.
    r.Method("ComputeHarm", &SkillHarm::ComputeHarm);
}

GARRISON_REFLECT(AtkValueSkillHarm) {
    r.Base<SkillHarm>();
}

GARRISON_REFLECT(ReleaseSoliderSkillHarm) {
    r.Base<SkillHarm>();
    r.Method("SoliderHP", &ReleaseSoliderSkillHarm::SoliderHP);
}

GARRISON_REFLECT(SkillHarmFactory) {
    // The process-wide factory, seen by the game as a record it does not own.
    r.StaticProperty("Instance", [] {
        // An empty owner with a non-null pointer has no reference count, so releasing it never
        // deletes the static factory.
        return std::shared_ptr<SkillHarmFactory>(std::shared_ptr<void>(), &SkillHarmFactory::Instance());
    });
    r.Field("ReleaseSoliderSkillHarm", &SkillHarmFactory::ReleaseSoliderSkillHarm);
    r.Field("AtkValueSkillHarm", &SkillHarmFactory::AtkValueSkillHarm);
    r.Method("Factory", &SkillHarmFactory::Factory);
}

GARRISON_REFLECT_NAMED(FrameSkillSmoothne::SkillHarmRoleData, "FrameSkillSmoothne.SkillHarmRoleData") {
    r.Field("generalSkillBehavior", &FrameSkillSmoothne::SkillHarmRoleData::generalSkillBehavior);
    r.Field("isBuf", &FrameSkillSmoothne::SkillHarmRoleData::isBuf);
    r.Field("role", &FrameSkillSmoothne::SkillHarmRoleData::role);
    r.Field("hpType", &FrameSkillSmoothne::SkillHarmRoleData::hpType);
}

GARRISON_REFLECT(FrameSkillSmoothne) {
    r.Base<Behaviour>();
    r.StaticProperty("Instance", [] { return HandleOf(&FrameSkillSmoothne::Instance()); });
    r.StaticProperty("frameSkillHarmLeng", [] { return FrameSkillSmoothne::frameSkillHarmLeng; });
    r.Method("SkillHarmSmoothnesExecute", &FrameSkillSmoothne::SkillHarmSmoothnesExecute);
}

} // namespace garrison
