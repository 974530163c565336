#pragma once
// The battle's coded integers and the shapes of its shared unit lists.
//
// Unit lists and group maps are shared objects: the scene creates them, the manager, the driver, the camera and
// the game code hold the same objects and see every change, also while they walk them. The group map keeps its
// keys in insertion order.

#include "engine/handle.h"
#include "engine/ordered_map.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace garrison {

class RoleControl;
class SceneObject;

// The kind of a battle unit.
enum class ActorType : uint8_t { Hero = 0, Soldier = 1, TD = 2, Wall = 3, Mine = 4, Building = 5 };

// Read by no battle rule; the test battle's data puts PriorityTD into a group's AttackPriorityType.
enum class SoldierType : uint8_t { Normal = 0, PriorityTD = 1 };

enum class BattleType : int32_t {
    None = 0,
    PVE = 1,
    Arena = 2,
    Team = 3,
    UnionBoss = 4,
    UnionPlunder = 5,
    WorldBoss = 6,
    CityPoint = 7,
    CityBoss = 8,
    PVP = 9,
    Invade = 10,
    Hedging = 11,
    DeathHedging = 12,
    PlunderReport = 13,
    HeroStory = 14,
    TowerPass = 15,
    KingWay = 16,
    AGCopy = 17,
};

// A battle's result code. Null and IsPveWin share 0.
enum class BattleWinFailState : uint8_t {
    Null = 0,
    IsPveWin = 0,
    IsPveFail = 1,
    IsPvpWin = 2,
    IsPvpFail = 3,
    IsTeamWin = 4,
    IsTeamFail = 5,
    IsArenaWin = 6,
    IsArenaFail = 7,
    IsUnionBossWin = 8,
    IsUnionBossFail = 9,
    IsCityPointWin = 10,
    IsCityPointFail = 11,
    IsRecordWin = 12,
    IsRecordFail = 13,
    IsWorldBossWin = 14,
    IsWorldBossFail = 15,
    IsRandomBossWin = 16,
    IsRandomBossFail = 17,
    IsCityBossWin = 18,
    IsCityBossFail = 19,
};

enum class TowerDifficultyType : int32_t { Normal = 1, Hard = 2, VeryHard = 3 };

// State ids of the scene and unit machines; transition k leads to state k by convention.
enum class FSMStateID : uint8_t {
    Null = 0,
    WaitAnimationState = 1,
    IdleState = 2,
    ResetState = 3,
    WalkState = 4,
    TargetPositionState = 5,
    AttackState = 6,
    LinkAttackState = 7,
    NorLinkAtkState = 8,
    NorLinkAtkTwoState = 9,
    NorLinkAtkThreeState = 10,
    WaitAttackState = 11,
    HitState = 12,
    DieState = 13,
    DizzinessState = 14,
    ReadyState = 15,
    PlayingState = 16,
    EndState = 17,
};

enum class FSMStateTranstion : uint8_t {
    Null = 0,
    WaitAnimation = 1,
    Idle = 2,
    Reset = 3,
    Walk = 4,
    TargetPosition = 5,
    Attack = 6,
    LinkAttack = 7,
    NorLinkAtk = 8,
    NorLinkAtkTwo = 9,
    NorLinkAtkThree = 10,
    WaitAttack = 11,
    Hit = 12,
    Die = 13,
    Dizziness = 14,
    Ready = 15,
    Playing = 16,
    End = 17,
};

// A floating number: a heal or damage.
enum class HPType : uint8_t { Add = 0, Sub = 1 };

using RoleHandle = Handle<RoleControl>;
using RoleList = std::shared_ptr<std::vector<RoleHandle>>;
// Formation group (0..8) -> the group's units, its hero first; insertion-ordered.
using RoleMap = std::shared_ptr<OrderedMap<int, RoleList>>;

// A unit that exists: not a missing handle and not destroyed by the engine.
inline bool Exists(const RoleHandle& role) { return static_cast<bool>(role); }

} // namespace garrison
