#pragma once
// ISkillArea: the target area of a released skill: where it lands (ReleasePos) and whom it strikes (AreaRole).
// AbstractSkillArea: the base of the four area kinds; it owns the target filter of the whole skill system
// (IsTarget, by the record's TargetType), the candidate searches and the circle test.
// SKillAreaFactory: makes a skill's area by the record's SelectAreaType from a table of area kinds, one row a
// kind: 0 circle around a chosen unit, 1 box from the caster towards a unit, 2 circle around a unit past an HP
// threshold, 3 circle at the player's drop point. A kind without a row gets the circle.
//
// The hit list and the candidate list are two lists for the whole process: every area operation clears and
// refills them, so an answer is valid only until the next area operation anywhere. Callers that can release
// other skills while they use an answer walk a copy of it.

#include "battle/core/battle_types.h"
#include "battle/core/game_data.h"
#include "engine/math.h"

#include <memory>

namespace garrison {

class Vector3Ref;
using Vector3Box = std::shared_ptr<Vector3Ref>;

class ISkillArea {
public:
    virtual ~ISkillArea() = default;
    // Chooses (first call) or moves (later calls) the centre: posObj becomes the centre object, euler may
    // become a rotation. False when no centre can be chosen.
    virtual bool ReleasePos(Vector3Box& posObj, Vector3Box& euler) = 0;
    // The units struck around the current centre; valid until the next area operation anywhere.
    virtual RoleList AreaRole() = 0;
    virtual void Init(SkillRecord skillProper, RoleHandle actorAICtl, bool IsPlayer) = 0;
};

class AbstractSkillArea : public ISkillArea {
public:
    // Binds the area: TargetType 9 and below search the caster's own side, 10 and above the other side.
    void Init(SkillRecord skillProper, RoleHandle actorAICtl, bool IsPlayer) override;

    // Whether `role` may be struck by the skill of the caster `selfAICtl` (may be null) on the side `IsPlayer`.
    static bool IsTarget(RoleHandle selfAICtl, RoleHandle role, SkillRecord skillProper, bool IsPlayer);
    // The same for this area's caster, record and side.
    bool IsTarget(RoleHandle role) const;

    // The centre: unchanged on the first call, then drifted by up to EffectOffestRadius in x and y a call.
    Vector3Box SkillPos();
    // The candidates of the record's TargetType (the candidate list).
    RoleList FindTargetEnemy();
    RoleList FindAllEnemy();
    RoleList FindAllHeroEnemy();
    RoleList FindAllSoliderEnemy();
    RoleList FindHeroSelfGroups();
    RoleList FindTeamSolider();
    RoleList CurAttackTarget();
    // The towers, for a player-side skill; null otherwise.
    RoleList FindAllTDEnemy();
    RoleHandle FindTeamHero();
    // The unit of the list nearest to the caster (the caster included); the first entry without a caster.
    RoleHandle FindRecentlyRole(RoleList listRole) const;
    // The units of a side within `radius` of the point that pass the filter, then on the enemy side every tower
    // (the hit list).
    RoleList OverlapSphere(Vector2 targetPos, float radius, bool isPlayer);

    SkillRecord skillProper;
    RoleHandle selfAICtl;
    bool isFinalIsPlayer = false; // true: the enemy side's lists are searched
    bool IsPlayer = false;
    Vector3Box firstPos;
    bool isFirst = true;
    Vector3Box targetPos;

    static RoleList list;
    static RoleList TargetEnemyList;

protected:
    AbstractSkillArea() = default;

    // The common end of ReleasePos once a centre is chosen: targetPos = SkillPos(), handed out in posObj.
    bool HandOutCentre(Vector3Box& posObj);
    // A new centre object at a unit's movePosition, z = 0.
    static Vector3Box CentreAt(const RoleHandle& role);
};

// A circle of Range around the unit nearest to the caster (or a random one) within AreaValue of it.
class SphereSkillArea : public AbstractSkillArea {
public:
    bool ReleasePos(Vector3Box& posObj, Vector3Box& euler) override;
    RoleList AreaRole() override;
};

// A box of half extents (AreaValue, Range, 1) AreaValue / 2 ahead of the centre, turned towards a unit.
class LineSkillArea : public AbstractSkillArea {
public:
    bool ReleasePos(Vector3Box& posObj, Vector3Box& euler) override;
    RoleList AreaRole() override;

    float angle = 0;     // degrees about z
    Vector3 dirction{0}; // not normalised

private:
    void TakeRotation(const Vector3Ref& euler);
    void AimAt(Vector2 from, Vector2 to, Vector3Box& euler);
};

// A circle around a unit whose HP (or HP share, for AreaValue <= 1) reaches AreaValue; strikes such units only.
class HPValueSkillArea : public AbstractSkillArea {
public:
    bool ReleasePos(Vector3Box& posObj, Vector3Box& euler) override;
    RoleList AreaRole() override;

    // Whether the unit's HP (or share of its maximum, for a threshold up to 1) is at least the threshold.
    static bool PassesHp(const RoleHandle& role, float threshold);
};

// A circle at the point where the player dropped the skill button; in auto battle and for the enemy side at a
// random candidate.
class HandDragSkillArea : public AbstractSkillArea {
public:
    bool ReleasePos(Vector3Box& posObj, Vector3Box& euler) override;
    RoleList AreaRole() override;

    // The game's auto-battle flag; false while no game assembly answers.
    static bool IsAutoBattle();
};

class SKillAreaFactory {
public:
    using Maker = std::shared_ptr<ISkillArea> (*)();

    // A new area of the record's SelectAreaType (the circle for a kind without a row), initialised; null only
    // for a null record.
    static std::shared_ptr<ISkillArea> ConditionCreate(SkillRecord skillProper, RoleHandle actorAICtl, bool IsPlayer);
    // Installs the row of an area kind; an earlier row of the kind is replaced.
    static void Register(int selectAreaType, Maker maker);
};

} // namespace garrison
