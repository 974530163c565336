/*
 * Builds the unit records with their containers in place, answers a unit's stats from the record
 * of its kind, and registers the records for access by name. Most PersonProperty accessors go
 * through StatOf or CombatOf, which pick the record by AcotrType and return a pointer to the
 * member, or null. ReadOr0, NameOrEmpty and WriteIfPresent then turn null into 0, an empty name or
 * a dropped write. Because records are held by shared pointer, a stat written through one unit is
 * seen by every holder of that record.
 */
#include "battle/core/unit_records.h"

#include "engine/reflect.h"

namespace garrison {

namespace {

// Initial capacities the game's records reserve.
constexpr size_t kSkillLevelCapacity = 10;
// Capacities only spare early reallocation; the lists start empty and may grow beyond them.
constexpr size_t kSkillListCapacity = 10;
constexpr size_t kTrueShotCapacity = 13;
constexpr size_t kAttackPriorityCapacity = 5;

// The map starts without keys: a trigger kind has no list until one is added.
PassiveSkillMap NewPassiveMap() {
    return std::make_shared<OrderedMap<int, SkillList>>();
}

SkillList NewSkillList(size_t capacity = 0) {
    // Each call makes a list of its own, so two records share one only if a pointer is copied, as
    // happens when a whole record is copied.
    auto list = std::make_shared<std::vector<SkillRecord>>();
    list->reserve(capacity);
    return list;
}

// Which record of a unit holds its HP, maximum HP and defence; one row a kind, in ActorType order.
enum class StatRecord : uint8_t { Hero, Soldier, Tower, Building, None };
// Indexed by the value of ActorType, so a row has to sit at its kind's position. Walls share
// BuildingData with buildings. A mine has no stats here, although MineData derives from TDData, so
// its Hp reads 0 and SetHp does nothing.
constexpr StatRecord kStatRecordOfKind[] = {
    StatRecord::Hero,     // Hero
    StatRecord::Soldier,  // Soldier
    StatRecord::Tower,    // TD
    StatRecord::Building, // Wall
    StatRecord::None,     // Mine
    StatRecord::Building, // Building
};

StatRecord StatRecordOf(ActorType kind) {
    // A value past the table, or a negative one turned huge by the cast, yields None instead of an
    // index outside the array.
    auto index = static_cast<size_t>(kind);
    return index < std::size(kStatRecordOfKind) ? kStatRecordOfKind[index] : StatRecord::None;
}

} // namespace

// The plain members take their defaults from the class; the containers have none there and would
// stay null without these initializers.
HeroProperty::HeroProperty()
    : SkillLvMap(std::make_shared<OrderedMap<int, int>>()), PassiveSkillDictionary(NewPassiveMap()),
      HeroPassiveDamageSkillList(NewSkillList(kSkillListCapacity)), HeroLuckSkillList(NewSkillList()) {
    SkillLvMap->reserve(kSkillLevelCapacity);
}

SoliderProperty::SoliderProperty()
    : TrueShotTypeList(std::make_shared<std::vector<int>>()), AttackPriorityType(std::make_shared<std::vector<int>>()),
      PassiveSkillDictionary(NewPassiveMap()) {
    TrueShotTypeList->reserve(kTrueShotCapacity);
    AttackPriorityType->reserve(kAttackPriorityCapacity);
}

TDData::TDData() : PassiveDamageSkillList(NewSkillList(kSkillListCapacity)) {}

ActorProperty::ActorProperty() : PassiveSkillDictionary(NewPassiveMap()) {}

// The namespace is spelled out because inside the class BuffProperty means the member, not the
// type. The base constructor has already made the passive map, while the hero, soldier, tower and
// building pointers start null.
PersonProperty::PersonProperty() : BuffProperty(std::make_shared<garrison::BuffProperty>()) {}

// The lists can be used at once, but TeamSkillMap stays null and needs a test before use.
ActorSkillData::ActorSkillData()
    : JobSkillList(NewSkillList()), CarrySkillList(NewSkillList()), MountSkillList(NewSkillList()),
      HaremSkillList(NewSkillList()), LotSkillList(NewSkillList()) {}

// ---- PersonProperty: the kind dispatch ----

namespace {

// The member `field` of the record that holds the unit's stats, or null when its kind has none (or the record is
// missing, which the unit controls never allow).
template <class Member>
float* StatOf(PersonProperty& p, Member HeroProperty::*hero, Member SoliderProperty::*soldier, Member TDData::*tower,
              Member BuildingData::*building) {
    // A unit can hold several records at once, so the kind decides and not which pointer happens
    // to be set.
    switch (StatRecordOf(p.AcotrType)) {
    case StatRecord::Hero:
        // Unary * binds tighter than .*, so the shared pointer is dereferenced first and the
        // member pointer applied to the record. The result points into that record and is valid
        // only as long as the record lives.
        return p.HeroProperty ? &(*p.HeroProperty.*hero) : nullptr;
    case StatRecord::Soldier:
        return p.SoliderProperty ? &(*p.SoliderProperty.*soldier) : nullptr;
    case StatRecord::Tower:
        return p.TDProperty ? &(*p.TDProperty.*tower) : nullptr;
    case StatRecord::Building:
        return p.buildingProperty ? &(*p.buildingProperty.*building) : nullptr;
    case StatRecord::None:
        break;
    }
    return nullptr;
}

// The four members must all be float, as StatOf deduces a single Member type and returns float*.
float* HpOf(PersonProperty& p) {
    return StatOf(p, &HeroProperty::Hp, &SoliderProperty::Hp, &TDData::Hp, &BuildingData::Hp);
}
float* MaxHpOf(PersonProperty& p) {
    return StatOf(p, &HeroProperty::MaxHP, &SoliderProperty::MaxHP, &TDData::MaxHP, &BuildingData::MaxHP);
}
float* DefOf(PersonProperty& p) {
    return StatOf(p, &HeroProperty::Def, &SoliderProperty::Def, &TDData::Def, &BuildingData::Def);
}

// Attack and the effect and sound names exist for heroes, soldiers and towers only.
template <class Member>
const Member* CombatOf(const PersonProperty& p, Member HeroProperty::*hero, Member SoliderProperty::*soldier,
                       Member TDData::*tower) {
    // Member is float for Attack and std::string for the names. Walls, mines, buildings and
    // unknown values take the default branch.
    switch (p.AcotrType) {
    case ActorType::Hero:
        // The result is const though the record is not: constness of the unit does not reach
        // through its shared pointer. SetAttack relies on this.
        return p.HeroProperty ? &(*p.HeroProperty.*hero) : nullptr;
    case ActorType::Soldier:
        return p.SoliderProperty ? &(*p.SoliderProperty.*soldier) : nullptr;
    case ActorType::TD:
        return p.TDProperty ? &(*p.TDProperty.*tower) : nullptr;
    default:
        return nullptr;
    }
}

// A 0 may be a real value or stand for an absent record; the caller cannot tell them apart.
float ReadOr0(const float* value) {
    return value ? *value : 0.0f;
}
void WriteIfPresent(float* target, float value) {
    if (target) *target = value;
}
std::string NameOrEmpty(const std::string* name) {
    return name ? *name : std::string();
}

} // namespace

float PersonProperty::Hp() const {
    // The cast only lets the getter reuse HpOf, which takes a non-const unit; nothing is written
    // through it.
    return ReadOr0(HpOf(const_cast<PersonProperty&>(*this)));
}
void PersonProperty::SetHp(float value) {
    // Stores the value as given, with no clamp to 0 or MaxHP. On a wall that has its record,
    // SetHp(50) goes to buildingProperty->Hp and Hp() then answers 50, while Attack() stays 0.
    WriteIfPresent(HpOf(*this), value);
}
float PersonProperty::MaxHP() const {
    return ReadOr0(MaxHpOf(const_cast<PersonProperty&>(*this)));
}
void PersonProperty::SetMaxHP(float value) {
    WriteIfPresent(MaxHpOf(*this), value);
}
float PersonProperty::Def() const {
    return ReadOr0(DefOf(const_cast<PersonProperty&>(*this)));
}
void PersonProperty::SetDef(float value) {
    WriteIfPresent(DefOf(*this), value);
}

float PersonProperty::Attack() const {
    // Inside this class HeroProperty is also a data member, but a name before :: is looked up only
    // among types, namespaces and the like, so &HeroProperty::Attack means the record's member.
    return ReadOr0(CombatOf(*this, &HeroProperty::Attack, &SoliderProperty::Attack, &TDData::Attack));
}
void PersonProperty::SetAttack(float value) {
    // Dropping const is valid because the unit holds its records through pointers to non-const.
    // For a wall or mine CombatOf gives null and the write is dropped.
    WriteIfPresent(
        const_cast<float*>(CombatOf(*this, &HeroProperty::Attack, &SoliderProperty::Attack, &TDData::Attack)), value);
}

std::string PersonProperty::WeaponAtk() const {
    return NameOrEmpty(CombatOf(*this, &HeroProperty::WeaponAtk, &SoliderProperty::WeaponAtk, &TDData::WeaponAtk));
}
std::string PersonProperty::WeaponHit() const {
    return NameOrEmpty(CombatOf(*this, &HeroProperty::WeaponHit, &SoliderProperty::WeaponHit, &TDData::WeaponHit));
}
std::string PersonProperty::AtkSound() const {
    return NameOrEmpty(CombatOf(*this, &HeroProperty::AtkSound, &SoliderProperty::AtkSound, &TDData::AtkSound));
}
// Only heroes have a death sound; a soldier keeps silent even when its hero's record has one.
std::string PersonProperty::DeadSound() const {
    // The kind is tested as well as the pointer, since a soldier's unit can carry its hero's
    // record too.
    return AcotrType == ActorType::Hero && HeroProperty ? HeroProperty->DeadSound : std::string();
}

// ---- Reflection ----

GARRISON_REFLECT_NAMED(HeroProperty, "BattleSystemMachine::HeroProperty") {
    using H = HeroProperty;
    // The strings are the names the game uses, so their spelling has to stay even when a C++
    // member is renamed.
    r.Constructor<>();
    r.Property("ID", &H::ID);
    r.Property("IconId", &H::IconId);
    r.Property("ModelID", &H::ModelID);
    r.Property("UserUID", &H::UserUID);
    r.Property("Qulity", &H::Qulity);
    r.Property("Name", &H::Name);
    r.Property("Type", &H::Type);
    r.Property("HeroType", &H::HeroType);
    r.Property("Attack", &H::Attack);
    r.Property("Intel", &H::Intel);
    r.Property("Def", &H::Def);
    r.Property("Hp", &H::Hp);
    r.Property("MaxHP", &H::MaxHP);
    r.Property("AtkUpDamage", &H::AtkUpDamage);
    r.Property("AtkUpPercent", &H::AtkUpPercent);
    r.Property("SkillCastRatio", &H::SkillCastRatio);
    r.Property("SkillPointCount", &H::SkillPointCount);
    r.Property("DefaultSkillPointCount", &H::DefaultSkillPointCount);
    r.Property("AttackDist", &H::AttackDist);
    r.Property("AttackSpeed", &H::AttackSpeed);
    r.Property("MoveSpeed", &H::MoveSpeed);
    r.Property("EnterSound", &H::EnterSound);
    r.Property("DeadSound", &H::DeadSound);
    r.Property("IdleTime", &H::IdleTime);
    r.Property("WaitAtkTime", &H::WaitAtkTime);
    r.Property("IsBossEffect", &H::IsBossEffect);
    r.Property("Fateskills", &H::Fateskills);
    r.Property("Fate", &H::Fate);
    r.Property("WeaponAtk", &H::WeaponAtk);
    r.Property("WeaponHit", &H::WeaponHit);
    r.Property("AtkSound", &H::AtkSound);
    r.Property("wardrumId", &H::wardrumId);
    r.Field("SkillLvMap", &H::SkillLvMap);
    r.Field("PassiveSkillDictionary", &H::PassiveSkillDictionary);
    r.Field("HeroPassiveDamageSkillList", &H::HeroPassiveDamageSkillList);
    r.Field("HeroLuckSkillList", &H::HeroLuckSkillList);
}

GARRISON_REFLECT_NAMED(SoliderProperty, "BattleSystemMachine::SoliderProperty") {
    using S = SoliderProperty;
    r.Constructor<>();
    r.Property("ID", &S::ID);
    r.Property("ModelID", &S::ModelID);
    r.Property("SoliderNum", &S::SoliderNum);
    r.Property("Name", &S::Name);
    r.Property("SoldierType", &S::SoldierType);
    r.Property("AttackType", &S::AttackType);
    r.Property("Attack", &S::Attack);
    r.Property("Def", &S::Def);
    r.Property("Hp", &S::Hp);
    r.Property("MaxHP", &S::MaxHP);
    r.Property("Capacity", &S::Capacity);
    r.Property("AttackDist", &S::AttackDist);
    r.Property("AttackSpeed", &S::AttackSpeed);
    r.Property("MoveSpeed", &S::MoveSpeed);
    r.Property("IdleTime", &S::IdleTime);
    r.Property("WaitAtkTime", &S::WaitAtkTime);
    r.Field("TrueShotTypeList", &S::TrueShotTypeList);
    r.Property("TrueShotAtkFate", &S::TrueShotAtkFate);
    r.Field("AttackPriorityType", &S::AttackPriorityType);
    r.Field("PassiveSkillDictionary", &S::PassiveSkillDictionary);
    r.Property("EnterSound", &S::EnterSound);
    r.Property("WeaponAtk", &S::WeaponAtk);
    r.Property("WeaponHit", &S::WeaponHit);
    r.Property("AtkSound", &S::AtkSound);
    r.Field("Release", &S::Release);
}

GARRISON_REFLECT_NAMED(TDData, "BattleSystemMachine::TDData") {
    using T = TDData;
    r.Constructor<>();
    r.Property("ID", &T::ID);
    r.Property("ModelID", &T::ModelID);
    r.Property("Pos", &T::Pos);
    r.Property("Name", &T::Name);
    r.Property("SoldierType", &T::SoldierType);
    r.Property("stage", &T::stage);
    r.Property("AttackType", &T::AttackType);
    r.Property("Attack", &T::Attack);
    r.Property("Def", &T::Def);
    r.Property("Hp", &T::Hp);
    r.Property("MaxHP", &T::MaxHP);
    r.Property("AttackDist", &T::AttackDist);
    r.Property("AttackSpeed", &T::AttackSpeed);
    r.Property("MaxAttkOffset", &T::MaxAttkOffset);
    r.Property("WaitAtkTime", &T::WaitAtkTime);
    r.Property("WeaponAtk", &T::WeaponAtk);
    r.Property("WeaponHit", &T::WeaponHit);
    r.Property("AtkSound", &T::AtkSound);
    r.Field("PassiveDamageSkillList", &T::PassiveDamageSkillList);
}

GARRISON_REFLECT_NAMED(MineData, "BattleSystemMachine::MineData") {
    // MineData adds no members of its own; they come through the registration of TDData.
    r.Base<TDData>();
    r.Constructor<>();
}

GARRISON_REFLECT_NAMED(BuildingData, "BattleSystemMachine::BuildingData") {
    r.Constructor<>();
    r.Field("MaxHP", &BuildingData::MaxHP);
    r.Field("Hp", &BuildingData::Hp);
    r.Field("Def", &BuildingData::Def);
}

GARRISON_REFLECT_NAMED(ActorProperty, "BattleSystemMachine::ActorProperty") {
    using A = ActorProperty;
    r.Constructor<>();
    r.Property("Index", &A::Index);
    r.Property("Group", &A::Group);
    r.Property("IsPlayer", &A::IsPlayer);
    r.Property("BattleCount", &A::BattleCount);
    r.Property("TeamSkillId", &A::TeamSkillId);
    r.Field("PassiveSkillDictionary", &A::PassiveSkillDictionary);
    r.Property("HeroProperty", &A::HeroProperty);
    r.Property("SoliderProperty", &A::SoliderProperty);
}

GARRISON_REFLECT_NAMED(PersonProperty, "BattleSystemMachine::PersonProperty") {
    using P = PersonProperty;
    // The base brings HeroProperty and SoliderProperty; with the tower and building pointers below
    // they are the four records that AcotrType chooses from.
    r.Base<ActorProperty>();
    r.Constructor<>();
    r.Property("AcotrType", &P::AcotrType);
    r.Property("TDProperty", &P::TDProperty);
    r.Property("buildingProperty", &P::buildingProperty);
    r.Field("BuffProperty", &P::BuffProperty);
    // The stats are bound to the accessors above, so a write by name follows the unit's kind just
    // like one from C++.
    r.Property("Attack", &P::Attack, &P::SetAttack);
    r.Property("Def", &P::Def, &P::SetDef);
    r.Property("Hp", &P::Hp, &P::SetHp);
    r.Property("MaxHP", &P::MaxHP, &P::SetMaxHP);
    // Registered with a getter alone: the names can be read here but have to be changed in the
    // record of the kind.
    r.Property("WeaponAtk", &P::WeaponAtk);
    r.Property("WeaponHit", &P::WeaponHit);
    r.Property("AtkSound", &P::AtkSound);
    r.Property("DeadSound", &P::DeadSound);
}

GARRISON_REFLECT_NAMED(ActorSkillData, "BattleSystemMachine::ActorSkillData") {
    using A = ActorSkillData;
    r.Constructor<>();
    r.Field("JobSkillList", &A::JobSkillList);
    r.Field("CarrySkillList", &A::CarrySkillList);
    r.Field("MountSkillList", &A::MountSkillList);
    r.Field("HaremSkillList", &A::HaremSkillList);
    r.Field("LotSkillList", &A::LotSkillList);
    r.Field("TeamSkillMap", &A::TeamSkillMap);
}

GARRISON_REFLECT_NAMED(TeamData, "BattleSystemMachine::TeamData") {
    using T = TeamData;
    r.Constructor<>();
    r.Property("TeamNum", &T::TeamNum);
    r.Property("curTeamNum", &T::curTeamNum);
    r.Property("Group", &T::Group);
    r.Property("HeroId", &T::HeroId);
    r.Property("TeamFBID", &T::TeamFBID);
    r.Property("TotalBattleCount", &T::TotalBattleCount);
    r.Field("NetWorkWinFailState", &T::NetWorkWinFailState);
}

GARRISON_REFLECT_NAMED(BattleLiveProperty, "BattleSystemMachine::BattleLiveProperty") {
    using B = BattleLiveProperty;
    // Holds plain values and no shared containers, so a copy is fully independent, unlike a copied
    // hero or soldier record.
    r.Constructor<>();
    r.Property("EnemyID", &B::EnemyID);
    r.Property("PlayerID", &B::PlayerID);
    r.Property("EnemyQuaily", &B::EnemyQuaily);
    r.Property("PlayerQuaily", &B::PlayerQuaily);
    r.Property("IsPlayerWin", &B::IsPlayerWin);
    r.Property("PlayerName", &B::PlayerName);
    r.Property("EnemyName", &B::EnemyName);
}

} // namespace garrison
