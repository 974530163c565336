/*
 * Gives each battle unit its own working record and decides which control class the unit gets.
 * AddArmControl picks a row from the arm table and adds the hero or soldier control; that
 * control's InitData then passes the side's entry to CopyHeroRecord or CopySoldierRecord. Both
 * build a new PersonProperty, set the unit's speed, distance and wait values from it, store it in
 * HeroInfo and start the HUD and buff UI last. Tank, aircraft and the other non-medic arms inherit
 * all of this from infantry, while the medics repeat it on top of HpCarControl.
 */
#include "battle/units/arm_controls.h"

#include "battle/core/battle_system_manager.h"
#include "battle/core/camera_control.h"
#include "battle/skills/hero_skill_free_ui.h"
#include "engine/log.h"
#include "engine/reflect.h"
#include "engine/transform.h"

#include <array>

namespace garrison {

namespace {

// Drops z, so movement and distance work on the battle plane only.
Vector2 OwnPosition(const Component& unit) {
    Vector3 p = unit.transform().position();
    return {p.x, p.y};
}

// Appends the entries of a shared list that may be absent.
template <class T>
void AppendAll(const std::shared_ptr<std::vector<T>>& from, std::vector<T>& to) {
    // Only the source may be null; the target is a reference, so the new record must already hold
    // a list. Entries go behind whatever that list contains, and the two vectors stay separate
    // afterwards.
    if (from) to.insert(to.end(), from->begin(), from->end());
}

} // namespace

// ---- The record copies ----

void RoleControl::CopyHeroRecord(const ActorProperty& heroInfo) {
    // Leaving here keeps HeroInfo, the pace values and the UI exactly as they were, so on a new
    // unit HeroInfo stays null and callers have to test it.
    if (!heroInfo.HeroProperty) {
        Log::Error("RoleControl.InitData: hero entry of group {} has no hero record", heroInfo.Group);
        return;
    }
    const garrison::HeroProperty& from = *heroInfo.HeroProperty;
    // Filled as a local and stored in HeroInfo only when complete, so the unit never exposes a
    // half-copied record.
    auto record = std::make_shared<PersonProperty>();
    record->AcotrType = ActorType::Hero;
    record->Group = heroInfo.Group;
    record->Index = heroInfo.Index;
    record->IsPlayer = heroInfo.IsPlayer;

    auto hero = std::make_shared<garrison::HeroProperty>();
    hero->ID = from.ID;
    hero->IconId = from.IconId;
    hero->ModelID = from.ModelID;
    hero->HeroType = from.HeroType;
    hero->DeadSound = from.DeadSound;
    hero->Name = from.Name;
    hero->Qulity = from.Qulity;
    hero->Type = from.Type;
    hero->AttackDist = from.AttackDist;
    hero->AttackSpeed = from.AttackSpeed;
    hero->Attack = from.Attack;
    hero->Def = from.Def;
    // Current and maximum HP are copied separately: an entry with 300 of 500 HP yields a unit that
    // starts at 300, not at full health.
    hero->Hp = from.Hp;
    hero->MaxHP = from.MaxHP;
    hero->Intel = from.Intel;
    hero->MoveSpeed = from.MoveSpeed;
    hero->IdleTime = from.IdleTime;
    hero->WaitAtkTime = from.WaitAtkTime;
    hero->EnterSound = from.EnterSound;
    hero->SkillCastRatio = from.SkillCastRatio;
    hero->UserUID = from.UserUID;
    hero->SkillPointCount = from.SkillPointCount;
    hero->DefaultSkillPointCount = from.DefaultSkillPointCount;

    // The arm of the hero's soldiers; medic heroes have it too.
    auto soldier = std::make_shared<garrison::SoliderProperty>();
    // The soldier record is created even when the entry has none, so a hero's SoliderProperty is
    // not null after the copy. Only SoldierType is filled in; its other fields keep their defaults
    // and must not be read as the troop's real values.
    if (heroInfo.SoliderProperty) soldier->SoldierType = heroInfo.SoliderProperty->SoldierType;

    AppendAll(from.HeroPassiveDamageSkillList, *hero->HeroPassiveDamageSkillList);
    hero->PassiveSkillDictionary = from.PassiveSkillDictionary;
    // Set on the person record as well as on the hero record, the same two places
    // CopySoldierRecord uses, so passives can be read from PersonProperty without asking which
    // kind of unit it is.
    record->PassiveSkillDictionary = from.PassiveSkillDictionary;
    hero->WeaponAtk = from.WeaponAtk;
    hero->WeaponHit = from.WeaponHit;
    hero->AtkSound = from.AtkSound;
    hero->wardrumId = from.wardrumId;

    // These read through the local pointer and so must stay above the std::move below, which
    // leaves hero null.
    atkSpeed = hero->AttackSpeed;
    atkDist = hero->AttackDist;
    moveSpeed = hero->MoveSpeed;
    waitAtkTime = hero->WaitAtkTime;

    record->HeroProperty = std::move(hero);
    record->SoliderProperty = std::move(soldier);
    // Each copy starts with a new buff record; buffs held by an earlier HeroInfo are not carried
    // over.
    record->BuffProperty = std::make_shared<garrison::BuffProperty>();
    // The UI calls below take no record as an argument, so HeroInfo has to be in place before they
    // run.
    HeroInfo = std::move(record);
    InitHUD();
    InitBuffUI();
}

// Follows the same order as CopyHeroRecord, but the hero record is shared instead of copied. That
// pointer is taken over as it is, so an entry without a hero gives a soldier whose HeroProperty is
// null.
void RoleControl::CopySoldierRecord(const ActorProperty& heroInfo) {
    if (!heroInfo.SoliderProperty) {
        Log::Error("RoleControl.InitData: soldier entry of group {} has no soldier record", heroInfo.Group);
        return;
    }
    const garrison::SoliderProperty& from = *heroInfo.SoliderProperty;
    auto record = std::make_shared<PersonProperty>();
    // The side entry's hero record itself: the group's energy lands there, not in the hero unit's copy.
    record->HeroProperty = heroInfo.HeroProperty;
    record->AcotrType = ActorType::Soldier;
    record->Group = heroInfo.Group;
    record->Index = heroInfo.Index;
    record->IsPlayer = heroInfo.IsPlayer;

    auto soldier = std::make_shared<garrison::SoliderProperty>();
    soldier->ID = from.ID;
    soldier->ModelID = from.ModelID;
    soldier->SoliderNum = from.SoliderNum;
    soldier->SoldierType = from.SoldierType;
    soldier->AttackType = from.AttackType;
    soldier->AttackDist = from.AttackDist;
    soldier->Attack = from.Attack;
    soldier->Def = from.Def;
    soldier->Hp = from.Hp;
    soldier->MaxHP = from.MaxHP;
    soldier->AttackSpeed = from.AttackSpeed;
    soldier->MoveSpeed = from.MoveSpeed;
    soldier->IdleTime = from.IdleTime;
    soldier->WaitAtkTime = from.WaitAtkTime;
    soldier->EnterSound = from.EnterSound;
    soldier->WeaponAtk = from.WeaponAtk;
    soldier->WeaponHit = from.WeaponHit;
    soldier->AtkSound = from.AtkSound;
    AppendAll(from.TrueShotTypeList, *soldier->TrueShotTypeList);
    soldier->TrueShotAtkFate = from.TrueShotAtkFate;
    AppendAll(from.AttackPriorityType, *soldier->AttackPriorityType);
    soldier->Release = from.Release;
    soldier->Name = from.Name;

    // Taken from the soldier's own numbers, not from the shared hero record, and before soldier is
    // moved away.
    atkSpeed = soldier->AttackSpeed;
    atkDist = soldier->AttackDist;
    moveSpeed = soldier->MoveSpeed;
    waitAtkTime = soldier->WaitAtkTime;

    soldier->PassiveSkillDictionary = from.PassiveSkillDictionary;
    record->PassiveSkillDictionary = from.PassiveSkillDictionary;
    record->SoliderProperty = std::move(soldier);
    record->BuffProperty = std::make_shared<garrison::BuffProperty>();
    HeroInfo = std::move(record);
    InitHUD();
    InitBuffUI();
}

// ---- Infantry, and through it every arm but the medic ----

void BuBingHeroControl::Awake() { AwakeOnCenterPoint(); }
void BuBingHeroControl::OnDestroy() { ClearReferences(); }
Vector2 BuBingHeroControl::movePosition() const { return OwnPosition(*this); }

// A null entry is ignored and leaves the unit without a new record.
void BuBingHeroControl::InitData(std::shared_ptr<ActorProperty> heroInfo) {
    if (heroInfo) CopyHeroRecord(*heroInfo);
}

// The base runs first so that the total is updated after this unit's own HP. Player units, and
// units that have no record yet, stop before the total; so does a call made while no battle
// manager exists.
void BuBingHeroControl::UpdataHp(float remaingHp) {
    RoleControl::UpdataHp(remaingHp);
    if (!HeroInfo || HeroInfo->IsPlayer) return;
    if (BattleSystemManager* manager = BattleSystemManager::Current()) manager->UpdateTotalHP(RoleHandle(this));
}

void BuBingHeroControl::DieEffect() {
    RoleControl::DieEffect();
    if (BattleSystemManager* manager = BattleSystemManager::Current())
        if (manager->CameraCtrl) manager->CameraCtrl->Shake();
}

void BuBingHeroControl::AttackSkillFreeUI() {
    if (heroskillfreeUI) heroskillfreeUI->InActive();
}

void BuBingSoliderControl::Awake() { AwakeOnCenterPoint(); }
void BuBingSoliderControl::OnDestroy() { ClearReferences(); }
Vector2 BuBingSoliderControl::movePosition() const { return OwnPosition(*this); }

void BuBingSoliderControl::InitData(std::shared_ptr<ActorProperty> heroInfo) {
    if (heroInfo) CopySoldierRecord(*heroInfo);
}

// ---- Medics ----

void YiLiaoHeroControl::Awake() { AwakeOnCenterPoint(); }
void YiLiaoHeroControl::OnDestroy() { ClearReferences(); }
Vector2 YiLiaoHeroControl::movePosition() const { return OwnPosition(*this); }

// HeroInfo is tested again because CopyHeroRecord returns without setting it when the entry lacks
// a hero record. The popup receives the unit's own copy, not the entry's record.
void YiLiaoHeroControl::InitData(std::shared_ptr<ActorProperty> heroInfo) {
    if (!heroInfo) return;
    CopyHeroRecord(*heroInfo);
    if (HeroInfo) InitSkillFreeUI(HeroInfo->HeroProperty);
}

// Replaces the handle on every call, so a unit without a popup ends with an empty one and
// AttackSkillFreeUI does nothing.
void YiLiaoHeroControl::InitSkillFreeUI(std::shared_ptr<HeroProperty> prop) {
    heroskillfreeUI = GetComponentInChildren<HeroSkillFreeUI>();
    if (!heroskillfreeUI) return;
    // Local coordinates are copied unchanged, so the popup meets the centre point when both hang
    // under the same parent. Without a centre point it keeps its own position.
    if (centerObject) heroskillfreeUI->transform().SetLocalPosition(centerObject->localPosition());
    heroskillfreeUI->InitUI(std::move(prop));
}

void YiLiaoHeroControl::AttackSkillFreeUI() {
    if (heroskillfreeUI) heroskillfreeUI->InActive();
}

void YiLiaoSoliderControl::Awake() { AwakeOnCenterPoint(); }
void YiLiaoSoliderControl::OnDestroy() { ClearReferences(); }
Vector2 YiLiaoSoliderControl::movePosition() const { return OwnPosition(*this); }

void YiLiaoSoliderControl::InitData(std::shared_ptr<ActorProperty> heroInfo) {
    if (heroInfo) CopySoldierRecord(*heroInfo);
}

// ---- The arm table ----

Handle<RoleControl> AddArmControl(SceneObject& unit, std::span<const ArmControlRow> table, int number, bool hero) {
    // The first matching row wins, so a number repeated further down is never reached. With
    // kArmControls, hero type 10 finds row 2 and adds TanKeHeroControl, while soldier type 10
    // matches nothing and returns an empty handle.
    for (const ArmControlRow& row : table) {
        // The test against 0 matters: without it hero type 0 would equal the unused alias of row 1
        // and become infantry instead of being reported as unknown.
        const bool matches = row.number == number || (hero && row.heroAlias != 0 && row.heroAlias == number);
        if (!matches) continue;
        AddControlFn add = hero ? row.hero : row.soldier;
        // A matching row without a function for this kind ends the search with an empty handle,
        // which the caller can't tell from an unknown number.
        return add ? add(unit) : Handle<RoleControl>();
    }
    return {};
}

namespace {

// The array size is deduced from the rows, so a new arm needs just one more line with an unused
// number.
constexpr std::array kArms{
    ArmControlRow{1, 0, &AddControl<BuBingHeroControl>, &AddControl<BuBingSoliderControl>},
    ArmControlRow{2, 10, &AddControl<TanKeHeroControl>, &AddControl<TanKeSoliderControl>},
    ArmControlRow{3, 0, &AddControl<FeiJiHeroControl>, &AddControl<FeiJiSoliderControl>},
    ArmControlRow{4, 0, &AddControl<ZhuangJiaHeroControl>, &AddControl<ZhuangJiaSoliderControl>},
    ArmControlRow{5, 0, &AddControl<DiPaoHeroControl>, &AddControl<DiPaoSoliderControl>},
    ArmControlRow{6, 0, &AddControl<GaoSheHeroControl>, &AddControl<GaoSheSoliderControl>},
    ArmControlRow{7, 0, &AddControl<YunShuHeroControl>, &AddControl<YunShuSoliderControl>},
    ArmControlRow{8, 0, &AddControl<YiLiaoHeroControl>, &AddControl<YiLiaoSoliderControl>},
};

} // namespace

// The span only points at kArms, which has static storage and therefore outlives every user. The
// extern declaration in the header is what gives this const object external linkage.
const std::span<const ArmControlRow> kArmControls{kArms};

// ---- Reflection ----

GARRISON_REFLECT(BuBingHeroControl) {
    r.Base<RoleControl>();
    // Reflected so that a template can fill the handle; the infantry code never looks for the
    // popup itself.
    r.Field("heroskillfreeUI", &BuBingHeroControl::heroskillfreeUI);
}
GARRISON_REFLECT(BuBingSoliderControl) { r.Base<RoleControl>(); }
// The derived arms add no members. Each names its infantry class as base, which links it to the
// field registered there.
GARRISON_REFLECT(TanKeHeroControl) { r.Base<BuBingHeroControl>(); }
GARRISON_REFLECT(FeiJiHeroControl) { r.Base<BuBingHeroControl>(); }
GARRISON_REFLECT(ZhuangJiaHeroControl) { r.Base<BuBingHeroControl>(); }
GARRISON_REFLECT(DiPaoHeroControl) { r.Base<BuBingHeroControl>(); }
GARRISON_REFLECT(GaoSheHeroControl) { r.Base<BuBingHeroControl>(); }
GARRISON_REFLECT(YunShuHeroControl) { r.Base<BuBingHeroControl>(); }
GARRISON_REFLECT(TanKeSoliderControl) { r.Base<BuBingSoliderControl>(); }
GARRISON_REFLECT(FeiJiSoliderControl) { r.Base<BuBingSoliderControl>(); }
GARRISON_REFLECT(ZhuangJiaSoliderControl) { r.Base<BuBingSoliderControl>(); }
GARRISON_REFLECT(DiPaoSoliderControl) { r.Base<BuBingSoliderControl>(); }
GARRISON_REFLECT(GaoSheSoliderControl) { r.Base<BuBingSoliderControl>(); }
GARRISON_REFLECT(YunShuSoliderControl) { r.Base<BuBingSoliderControl>(); }
GARRISON_REFLECT(HpCarControl) { r.Base<RoleControl>(); }
// Registers its own heroskillfreeUI because the medic hero descends from HpCarControl and shares
// no field with the infantry hero.
GARRISON_REFLECT(YiLiaoHeroControl) {
    r.Base<HpCarControl>();
    r.Field("heroskillfreeUI", &YiLiaoHeroControl::heroskillfreeUI);
    r.Method("InitSkillFreeUI", &YiLiaoHeroControl::InitSkillFreeUI);
}
GARRISON_REFLECT(YiLiaoSoliderControl) { r.Base<HpCarControl>(); }

} // namespace garrison
