#pragma once
// ISkillArea: the target area of a released skill: where it lands (ReleasePos) and whom it strikes (AreaRole).
// SKillAreaFactory: makes a skill's area by the record's SelectAreaType from a table of area kinds, one row a
// kind. A kind without a row gives no area, which a general behaviour treats as "no release point".

#include "battle/core/battle_types.h"
#include "battle/core/game_data.h"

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

class SKillAreaFactory {
public:
    using Maker = std::shared_ptr<ISkillArea> (*)();

    // A new area of the record's SelectAreaType, initialised; null (with one logged line) for a kind that has
    // no row.
    static std::shared_ptr<ISkillArea> ConditionCreate(SkillRecord skillProper, RoleHandle actorAICtl, bool IsPlayer);
    // Installs the row of an area kind; an earlier row of the kind is replaced.
    static void Register(int selectAreaType, Maker maker);
};

} // namespace garrison
