#pragma once
// The hero and soldier controls of the arms. Infantry (BuBing) carries all the behaviour; the other arms are the
// same two behaviours under their own reflected names, so the game and the templates can tell them apart. The
// medic arm (YiLiao) stands on the medic base HpCarControl.
//
// Which number takes which class is a table of rows (kArmControls); the spawner asks AddArmControl for the
// control of a hero type or soldier type and decides itself what an unknown number gets.

#include "battle/units/role_control.h"
#include "engine/scene_object.h"

#include <span>

namespace garrison {

class HeroSkillFreeUI;

// Infantry hero: the hero record copy, the battle HP total for enemy heroes, the skill-release popup that comes
// set on the hero's template (or stays empty).
class BuBingHeroControl : public RoleControl {
public:
    Handle<HeroSkillFreeUI> heroskillfreeUI;

    void Awake() override;
    void OnDestroy() override;
    Vector2 movePosition() const override;
    void InitData(std::shared_ptr<ActorProperty> heroInfo) override;
    void UpdataHp(float remaingHp) override;
    // The base death presentation, then the battle camera shakes.
    void DieEffect() override;
    // Plays the popup when the hero has one.
    void AttackSkillFreeUI() override;
};

// Infantry soldier: the soldier record copy, sharing the side entry's hero record and passives.
class BuBingSoliderControl : public RoleControl {
public:
    void Awake() override;
    void OnDestroy() override;
    Vector2 movePosition() const override;
    void InitData(std::shared_ptr<ActorProperty> heroInfo) override;
};

// The other arms: the infantry behaviour under their own names.
class TanKeHeroControl : public BuBingHeroControl {};
class FeiJiHeroControl : public BuBingHeroControl {};
class ZhuangJiaHeroControl : public BuBingHeroControl {};
class DiPaoHeroControl : public BuBingHeroControl {};
class GaoSheHeroControl : public BuBingHeroControl {};
class YunShuHeroControl : public BuBingHeroControl {};
class TanKeSoliderControl : public BuBingSoliderControl {};
class FeiJiSoliderControl : public BuBingSoliderControl {};
class ZhuangJiaSoliderControl : public BuBingSoliderControl {};
class DiPaoSoliderControl : public BuBingSoliderControl {};
class GaoSheSoliderControl : public BuBingSoliderControl {};
class YunShuSoliderControl : public BuBingSoliderControl {};

// The medic base: medics heal their own side instead of fighting; their states tell them apart by this class.
// Its table: the medic states with the shared opening, ordered-move, stun and death states.
class HpCarControl : public RoleControl {
public:
    void InitBattleFsmMachine() override;
};

// Medic hero: the infantry hero's record, which includes a soldier record carrying its soldiers' SoldierType.
// Unlike the infantry hero it finds its skill popup itself, among its children, when it gets its record.
class YiLiaoHeroControl : public HpCarControl {
public:
    Handle<HeroSkillFreeUI> heroskillfreeUI;

    void Awake() override;
    void OnDestroy() override;
    Vector2 movePosition() const override;
    void InitData(std::shared_ptr<ActorProperty> heroInfo) override;
    // The first popup on the unit or its children, placed on the centre point and filled from the record.
    void InitSkillFreeUI(std::shared_ptr<HeroProperty> prop);
    // Plays the popup when the hero has one.
    void AttackSkillFreeUI() override;
};

// Medic soldier: exactly the infantry soldier's record.
class YiLiaoSoliderControl : public HpCarControl {
public:
    void Awake() override;
    void OnDestroy() override;
    Vector2 movePosition() const override;
    void InitData(std::shared_ptr<ActorProperty> heroInfo) override;
};

// Adds a control of class T to a unit object.
using AddControlFn = Handle<RoleControl> (*)(SceneObject& unit);
template <class T>
Handle<RoleControl> AddControl(SceneObject& unit) {
    return Handle<RoleControl>(unit.AddComponent<T>());
}

// One arm of the spawner's table: the hero type and soldier type numbers it stands for (a hero type may have
// a second number, as tanks have 2 and 10) and how to add its hero and soldier controls.
struct ArmControlRow {
    int number = 0;
    int heroAlias = 0; // a second HeroType number for the same arm; 0 for none
    AddControlFn hero = nullptr;
    AddControlFn soldier = nullptr;
};

// The control of a hero type (hero = true) or soldier type added to the unit from the table's matching row;
// null (nothing added) when no row matches, so that the caller can log the number and fall back.
Handle<RoleControl> AddArmControl(SceneObject& unit, std::span<const ArmControlRow> table, int number, bool hero);

// The arms: 1 infantry, 2 (and hero type 10) tank, 3 aircraft, 4 armour, 5 artillery, 6 anti-air,
// 7 transport, 8 medic.
extern const std::span<const ArmControlRow> kArmControls;

} // namespace garrison
