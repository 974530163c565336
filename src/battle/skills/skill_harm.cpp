#include "battle/skills/skill_harm.h"

#include "battle/skills/skill_behavior.h"
#include "battle/units/role_control.h"
#include "engine/log.h"
#include "engine/reflect.h"
#include "engine/scene_object.h"

namespace garrison {

namespace {

constexpr float kValueLevel = 30;

// Skill damage resolution on the target (the unit's CalculateSkillDamage) is not in the unit component yet; the
// hit computes its amount and applies its on-hit buffs, and the one line below says that the damage is missing.
void ResolveSkillDamage(const RoleHandle& target, float amount, HPType hpType) {
    static bool told = false;
    if (told) return;
    told = true;
    Log::Error("skill hits: unit skill-damage resolution is not available; {} of {} to {} not applied", amount,
               hpType == HPType::Add ? "healing" : "damage", target ? target->sceneObject().name : "?");
}

} // namespace

float AtkValueSkillHarm::ComputeHarm(RoleHandle actor, RoleHandle /*enemy*/) {
    if (!skillProper) return 0;
    const float v = skillProper->HarmValue;
    if (v <= 0 || v > kValueLevel) return v;
    if (!actor || !actor->HeroInfo) return 0;
    return v * actor->HeroInfo->Attack();
}

SkillHarmFactory& SkillHarmFactory::Instance() {
    static SkillHarmFactory factory;
    return factory;
}

bool SkillHarmFactory::IsSummon(int harmType) {
    return static_cast<uint32_t>(harmType - kSoldierIdFirst) < static_cast<uint32_t>(kSoldierIdCount);
}

std::shared_ptr<SkillHarm> SkillHarmFactory::Factory(SkillRecord skillProperty, bool IsPlayer) {
    if (!skillProperty) return nullptr;
    if (IsSummon(skillProperty->HarmType)) {
        Log::Error("skill {}: summoning soldier {} is not available", skillProperty->Id, skillProperty->HarmType);
        return nullptr;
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

void FrameSkillSmoothne::OnDestroy() {
    if (s_instance.Raw() == this) s_instance = nullptr;
}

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
    if (!skillHarmSmoothIEnum) {
        RoutineHandle routine = StartRoutine(SkillHarmSmooth(HandleOf(this)));
        if (routine && !routine->finished) skillHarmSmoothIEnum = routine;
    }
}

Routine FrameSkillSmoothne::SkillHarmSmooth(Handle<FrameSkillSmoothne> self) {
    for (;;) {
        if (!self) co_return;
        FrameSkillSmoothne& queue = *self;
        if (queue.skillHarmSmoothQueue.empty()) {
            queue.skillHarmSmoothIEnum = nullptr;
            co_return;
        }
        for (int taken = 0; taken < frameSkillHarmLeng && !queue.skillHarmSmoothQueue.empty(); ++taken) {
            HitRecord hit = queue.skillHarmSmoothQueue.front();
            queue.skillHarmSmoothQueue.pop_front();
            queue.ApplyHit(*hit);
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
    if (!target || target->isDied || !hit.generalSkillBehavior) return;
    GeneralSkillBehavior& behavior = *hit.generalSkillBehavior;
    float amount = 0;
    if (const std::shared_ptr<SkillHarm>& harm = behavior.skillHarm) {
        // The calculator is shared by every release of its kind: bind it to this hit's skill, not to the one
        // released last.
        harm->skillProper = behavior.skillProperty();
        harm->IsPlayer = behavior.IsPlayer();
        amount = harm->ComputeHarm(behavior.actorAICtl, target);
    }
    ResolveSkillDamage(target, amount, hit.hpType);
    if (!hit.isBuf || !target) return;
    // The on-hit buffs follow the damage, even when it killed the target.
    SkillRecord skill = behavior.skillProperty();
    for (size_t j = 0; j < behavior.bufTargetTypes->size(); ++j) {
        if ((*behavior.bufTargetTypes)[j] != GeneralSkillBehavior::kBuffOnHit) continue;
        const int bufType = j < behavior.bufTypes->size() ? (*behavior.bufTypes)[j] : 0;
        std::string icon = j < behavior.buffIcons->size() ? (*behavior.buffIcons)[j] : std::string();
        std::string body = j < behavior.bodyEffects->size() ? (*behavior.bodyEffects)[j] : std::string();
        if (target) target->SkillBuff(skill, behavior.actorAICtl, bufType, icon, body, behavior.IsPlayer());
    }
}

GARRISON_REFLECT(SkillHarm) {
    r.Field("skillProper", &SkillHarm::skillProper);
    r.Field("IsPlayer", &SkillHarm::IsPlayer);
    r.Method("ComputeHarm", &SkillHarm::ComputeHarm);
}

GARRISON_REFLECT(AtkValueSkillHarm) {
    r.Base<SkillHarm>();
}

GARRISON_REFLECT(SkillHarmFactory) {
    // The process-wide factory, seen by the game as a record it does not own.
    r.StaticProperty("Instance", [] {
        return std::shared_ptr<SkillHarmFactory>(std::shared_ptr<void>(), &SkillHarmFactory::Instance());
    });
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
