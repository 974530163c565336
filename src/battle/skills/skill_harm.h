#pragma once
// SkillHarm: the damage calculator of a skill; SkillHarmFactory hands out the calculator of a record's kind.
// FrameSkillSmoothne: the per-frame hit queue. A general skill never damages its targets itself: every target
// of a hit pass is queued here, and the queue applies at most eight hits at each frame end (the hit that wakes
// an idle queue at once, inside the call that queues it), asking the calculator for the amount when the hit is
// applied.

#include "battle/core/battle_types.h"
#include "battle/core/game_data.h"
#include "battle/core/unit_records.h"
#include "engine/component.h"
#include "engine/math.h"
#include "engine/routine.h"

#include <deque>
#include <memory>

namespace garrison {

class GeneralSkillBehavior;

class SkillHarm {
public:
    virtual ~SkillHarm() = default;
    // The amount of one hit of the caster (may be none) on the target.
    virtual float ComputeHarm(RoleHandle actor, RoleHandle enemy) = 0;

    SkillRecord skillProper;
    bool IsPlayer = false;
};

// HarmValue v: v times the caster's attack when 0 < v <= 30 (0 without a caster), else v itself.
class AtkValueSkillHarm : public SkillHarm {
public:
    float ComputeHarm(RoleHandle actor, RoleHandle enemy) override;
};

// HarmType a soldier id: no damage; HarmValue soldiers of that id are called in around each target, their HP
// from the skill's HpBufValue.
class ReleaseSoliderSkillHarm : public SkillHarm {
public:
    // Tries at a point around a target whose way back to it is clear of walls; a target walled in on every side
    // gets its soldiers on its own position.
    static constexpr int kPointTries = 64;

    float ComputeHarm(RoleHandle actor, RoleHandle enemy) override;
    // The summoned group's HP by HpBufValue v: v itself when v >= 30 or v <= 0, the share v of the soldier's own
    // HP when v <= 1, else v times the caster's attack (unchanged without a caster). The maximum follows a raised
    // HP, so that the unit's clamp does not take the summoned HP back.
    void SoliderHP(RoleHandle actor, std::shared_ptr<ActorProperty> helpData);

private:
    // SoliderHP with the record of a summon in progress.
    static void SummonedHp(const SkillRecord& skill, const RoleHandle& actor,
                           const std::shared_ptr<ActorProperty>& helpData);
    // A point within `range` of the target from which a straight way back to it meets no wall.
    static Vector2 SummonPoint(Vector2 around, float range);
};

class SkillHarmFactory {
public:
    // HarmType values from kSoldierIdFirst on, kSoldierIdCount of them, are soldier ids: summon skills.
    static constexpr int kSoldierIdFirst = 100000;
    static constexpr int kSoldierIdCount = 150000;

    static SkillHarmFactory& Instance();
    // The calculator of the record's kind, rebound to this record and side; null only for a null record.
    std::shared_ptr<SkillHarm> Factory(SkillRecord skillProperty, bool IsPlayer);
    static bool IsSummon(int harmType);

    std::shared_ptr<garrison::ReleaseSoliderSkillHarm> ReleaseSoliderSkillHarm;
    std::shared_ptr<garrison::AtkValueSkillHarm> AtkValueSkillHarm;
};

class FrameSkillSmoothne : public Behaviour {
public:
    // One queued hit.
    class SkillHarmRoleData {
    public:
        std::shared_ptr<GeneralSkillBehavior> generalSkillBehavior;
        bool isBuf = false;
        RoleHandle role;
        HPType hpType = HPType::Sub;
    };
    using HitRecord = std::shared_ptr<SkillHarmRoleData>;

    static constexpr int frameSkillHarmLeng = 8;

    // The queue; the first use in a scene makes the object "FrameSkillSmoothne" with the component.
    static FrameSkillSmoothne& Instance();

    void SkillHarmSmoothnesExecute(std::shared_ptr<GeneralSkillBehavior> behavior, bool isBuf, RoleHandle target,
                                   HPType hpType);

    std::deque<HitRecord> queueSkillHarmPool;
    std::deque<HitRecord> skillHarmSmoothQueue;
    RoutineHandle skillHarmSmoothIEnum;

    void OnDestroy() override;

private:
    static Routine SkillHarmSmooth(Handle<FrameSkillSmoothne> self);
    void ApplyHit(const SkillHarmRoleData& hit);
    static inline Handle<FrameSkillSmoothne> s_instance;
};

} // namespace garrison
