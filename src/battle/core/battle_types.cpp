/*
 * Registers the battle enums with the reflection layer under fixed names, so that code working by
 * name can find the types and their values.
 */
#include "battle/core/battle_types.h"

#include "engine/reflect.h"

namespace garrison {

// The quoted string is the registered type name and differs from the C++ namespace;
// TowerDifficultyType is registered without one. Enumerators are listed by hand, so a new one must
// be added here as well as to the enum. FSMStateID and FSMStateTranstion run in parallel, 18
// entries each in the same order, with AttackState opposite Attack; a new state keeps that pairing
// only if both lists get it at the same place.
GARRISON_ENUM_NAMED(ActorType, "BattleSystemMachine::ActorType", Hero, Soldier, TD, Wall, Mine, Building)
GARRISON_ENUM_NAMED(SoldierType, "BattleSystemMachine::SoldierType", Normal, PriorityTD)
GARRISON_ENUM_NAMED(BattleType, "BattleSystemMachine::BattleType", None, PVE, Arena, Team, UnionBoss, UnionPlunder,
                    WorldBoss, CityPoint, CityBoss, PVP, Invade, Hedging, DeathHedging, PlunderReport, HeroStory,
                    TowerPass, KingWay, AGCopy)
GARRISON_ENUM_NAMED(BattleWinFailState, "BattleSystemMachine::BattleWinFailState", Null, IsPveWin, IsPveFail, IsPvpWin,
                    IsPvpFail, IsTeamWin, IsTeamFail, IsArenaWin, IsArenaFail, IsUnionBossWin, IsUnionBossFail,
                    IsCityPointWin, IsCityPointFail, IsRecordWin, IsRecordFail, IsWorldBossWin, IsWorldBossFail,
                    IsRandomBossWin, IsRandomBossFail, IsCityBossWin, IsCityBossFail)
GARRISON_ENUM(TowerDifficultyType, Normal, Hard, VeryHard)
GARRISON_ENUM_NAMED(FSMStateID, "BattleSystemMachine::FSMStateID", Null, WaitAnimationState, IdleState, ResetState,
                    WalkState, TargetPositionState, AttackState, LinkAttackState, NorLinkAtkState, NorLinkAtkTwoState,
                    NorLinkAtkThreeState, WaitAttackState, HitState, DieState, DizzinessState, ReadyState, PlayingState,
                    EndState)
GARRISON_ENUM_NAMED(FSMStateTranstion, "BattleSystemMachine::FSMStateTranstion", Null, WaitAnimation, Idle, Reset, Walk,
                    TargetPosition, Attack, LinkAttack, NorLinkAtk, NorLinkAtkTwo, NorLinkAtkThree, WaitAttack, Hit,
                    Die, Dizziness, Ready, Playing, End)
GARRISON_ENUM_NAMED(HPType, "BattleSystemMachine::HPType", Add, Sub)

} // namespace garrison
