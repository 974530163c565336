#pragma once
// The battle's unit records: the side entries the game hands over (ActorProperty with its HeroProperty and
// SoliderProperty), the towers, walls and buildings, each side's skills, the team-copy progress, and the record a
// unit keeps for itself (PersonProperty), whose HP, defence, attack and effect names go to the record of the
// unit's kind. Records are shared by pointer; the game reaches every member by name, as property or field.

#include "battle/core/battle_types.h"
#include "battle/core/buff_property.h"
#include "battle/core/game_data.h"
#include "engine/ordered_map.h"

#include <memory>
#include <string>
#include <vector>

namespace garrison {

// Passive skills by trigger kind (a skill's Type): 1 at creation, 2 on attack, 3 at low HP, 4 when a soldier of
// the group dies, 5 on damage taken, 6 every PassiveValue seconds, 7 at creation for a matching soldier type.
using PassiveSkillMap = std::shared_ptr<OrderedMap<int, SkillList>>;

class HeroProperty {
public:
    HeroProperty();

    int ID = 0;
    int IconId = 0;
    int ModelID = 0;
    int UserUID = 0;
    int Qulity = 0;
    std::string Name;
    int Type = 0;
    int HeroType = 0;
    float Attack = 0;
    float Intel = 0;
    float Def = 0;
    float Hp = 0;
    float MaxHP = 0;
    float AtkUpDamage = 0;
    int AtkUpPercent = 0;
    float SkillCastRatio = 0;
    float SkillPointCount = 0;
    float DefaultSkillPointCount = 0;
    float AttackDist = 0;
    float AttackSpeed = 0;
    float MoveSpeed = 0;
    int EnterSound = 0;
    std::string DeadSound;
    float IdleTime = 0;
    float WaitAtkTime = 0;
    bool IsBossEffect = false;
    std::string Fateskills;
    std::string Fate;
    std::string WeaponAtk;
    std::string WeaponHit;
    std::string AtkSound;
    int wardrumId = 0;
    std::shared_ptr<OrderedMap<int, int>> SkillLvMap;
    PassiveSkillMap PassiveSkillDictionary;
    SkillList HeroPassiveDamageSkillList;
    SkillList HeroLuckSkillList;
};

class SoliderProperty {
public:
    SoliderProperty();

    int ID = 0;
    int ModelID = 0;
    int SoliderNum = 0;
    std::string Name;
    int SoldierType = 0;
    int AttackType = 0;
    float Attack = 0;
    float Def = 0;
    float Hp = 0;
    float MaxHP = 0;
    int Capacity = 0;
    float AttackDist = 0;
    float AttackSpeed = 0;
    float MoveSpeed = 0;
    float IdleTime = 0;
    float WaitAtkTime = 0;
    std::shared_ptr<std::vector<int>> TrueShotTypeList;
    int TrueShotAtkFate = 0;
    std::shared_ptr<std::vector<int>> AttackPriorityType;
    PassiveSkillMap PassiveSkillDictionary;
    int EnterSound = 0;
    std::string WeaponAtk;
    std::string WeaponHit;
    std::string AtkSound;
    bool Release = false;
};

class TDData {
public:
    TDData();
    virtual ~TDData() = default;

    int ID = 0;
    int ModelID = 0;
    int Pos = 0;
    std::string Name;
    int SoldierType = 0;
    int stage = 0;
    int AttackType = 0;
    float Attack = 0;
    float Def = 0;
    float Hp = 0;
    float MaxHP = 0;
    float AttackDist = 0;
    float AttackSpeed = 0;
    float MaxAttkOffset = 0;
    float WaitAtkTime = 0;
    std::string WeaponAtk;
    std::string WeaponHit;
    std::string AtkSound;
    SkillList PassiveDamageSkillList;
};

class MineData : public TDData {};

class BuildingData {
public:
    float MaxHP = 0;
    float Hp = 0;
    float Def = 0;
};

class ActorProperty {
public:
    ActorProperty();
    virtual ~ActorProperty() = default;

    int Index = 0;
    int Group = 0;
    bool IsPlayer = false;
    int BattleCount = 0;
    int TeamSkillId = 0;
    PassiveSkillMap PassiveSkillDictionary;
    std::shared_ptr<garrison::HeroProperty> HeroProperty;
    std::shared_ptr<garrison::SoliderProperty> SoliderProperty;
};
using ActorList = std::shared_ptr<std::vector<std::shared_ptr<ActorProperty>>>;

// The record a unit keeps for itself. The kind-dependent members read and write the record of its kind
// (hero, soldier, tower, building); a kind without the member answers 0 or "" and ignores writes.
class PersonProperty : public ActorProperty {
public:
    PersonProperty();

    ActorType AcotrType = ActorType::Hero;
    std::shared_ptr<TDData> TDProperty;
    std::shared_ptr<BuildingData> buildingProperty;
    std::shared_ptr<garrison::BuffProperty> BuffProperty;

    float Attack() const;
    void SetAttack(float value);
    float Def() const;
    void SetDef(float value);
    float Hp() const;
    void SetHp(float value);
    float MaxHP() const;
    void SetMaxHP(float value);
    std::string WeaponAtk() const;
    std::string WeaponHit() const;
    std::string AtkSound() const;
    std::string DeadSound() const;
};
using PersonRecord = std::shared_ptr<PersonProperty>;

class ActorSkillData {
public:
    ActorSkillData();

    SkillList JobSkillList;
    SkillList CarrySkillList;
    SkillList MountSkillList;
    SkillList HaremSkillList;
    SkillList LotSkillList;
    std::shared_ptr<OrderedMap<int, SkillList>> TeamSkillMap; // absent after construction
};

class TeamData {
public:
    int TeamNum = 0;
    int curTeamNum = 0;
    int Group = 0;
    int HeroId = 0;
    int TeamFBID = 0;
    int TotalBattleCount = 0;
    BattleWinFailState NetWorkWinFailState = BattleWinFailState::Null;
};

class BattleLiveProperty {
public:
    int EnemyID = 0;
    int PlayerID = 0;
    int EnemyQuaily = 0;
    int PlayerQuaily = 0;
    bool IsPlayerWin = false;
    std::string PlayerName;
    std::string EnemyName;
};

} // namespace garrison
