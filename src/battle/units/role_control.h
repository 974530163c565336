#pragma once
// RoleControl: the behaviour component on the scene object of every battle unit (heroes and soldiers of the
// eight arms, towers, medics, walls and buildings). It owns the unit's state machine, its own record
// (`HeroInfo`), its HP bar and buff engine, its targets, attack slots and passive cooldowns. Units are not
// stepped by the engine: the battle driver calls OnUpdate on every second frame and the unit's states decide
// what it does. The kinds are subclasses that override some of the virtual operations.

#include "battle/core/battle_types.h"
#include "battle/core/fsm.h"
#include "battle/core/unit_records.h"
#include "engine/component.h"
#include "engine/math.h"
#include "engine/ordered_map.h"
#include "engine/routine.h"
#include "engine/value.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace garrison {

class AbstractSkillBehavior;
class HUD;
class HpFontEffect;
class ISkillBehavior;
class LocomotionController;
class SkillBuffManager;
class Sprite;
class SpriteAnimator;
class SpriteRenderer;
class Transform;

enum class ActorDirectionID : uint8_t {
    Null = 0, Up = 1, UpLeft = 2, UpRight = 3, Down = 4, DownLeft = 5, DownRight = 6,
    Left = 7, LeftUp = 8, LeftDown = 9, Right = 10, RightUp = 11, RightDown = 12,
};

class RoleControl : public Behaviour {
public:
    RoleControl();

    std::shared_ptr<FSMStateManager<RoleControl>> stateMachine;
    FSMStateID curFsmStateId = FSMStateID::Null;
    Handle<SpriteAnimator> spriteAnim;
    Handle<SpriteRenderer> sprite;
    Handle<garrison::HUD> hud;
    OrderedMap<int, float> passiveCD;
    float tier_Z = 0; // read by no battle rule; kept for the game
    Handle<LocomotionController> locomotion;
    Handle<SceneObject> yanCenEffect;
    RoleHandle heroCtl;
    Handle<SkillBuffManager> buffSkillMgr;
    std::shared_ptr<AbstractSkillBehavior> skillbehavior;
    ActorDirectionID actorDirectionId = ActorDirectionID::Null;
    ActorDirectionID preActorDirectionId = ActorDirectionID::Null;
    Handle<Transform> cacheTransform;
    float atkDist = 0;
    float atkSpeed = 0;
    float moveSpeed = 0;
    float waitAtkTime = 0;
    Handle<Transform> centerObject;
    float roleSize = 0;
    Vector3 targetPos{};
    Handle<Transform> attackTarget;
    RoleHandle killRole;
    bool lockTarget = false;
    std::shared_ptr<std::vector<Vector3>> atkPosArr;
    Vector3 atkPos{};
    RoleList enemyList;
    bool isDied = false;
    int Index = -1;
    std::string WeaponSound; // read by no battle rule; kept for the game
    PersonRecord HeroInfo;

    // The object name of every floating number, and per floating-number template the game time its popup was
    // made or last reused and the popup itself.
    static constexpr const char* hpFontEffectName = "HpFontEffect";
    OrderedMap<std::string, float> dicHpFontCreateTime;
    OrderedMap<std::string, Handle<garrison::HpFontEffect>> dicHpFontGo;
    // Shared by all units: a popup destroyed outside the pool (with its bar) gives its place in the pool back.
    std::function<void(int)> hpFontEffectDestroyAction;

    int HadDieSoliderNum() const { return hadDieSoliderNum_; }
    void SetHadDieSoliderNum(int value) { hadDieSoliderNum_ = value; }

    // One step of the unit: the state machine's, when the component is active and enabled.
    void OnUpdate();
    FSMStateManager<RoleControl>& GetFSMMachine();

    // ---- Virtual operations, in slot order ----
    // The point the unit stands at: the centre point's (x, y) here; most kinds use their own transform.
    virtual Vector2 movePosition() const;
    virtual void InitData(std::shared_ptr<ActorProperty> heroInfo) {}
    virtual void InitTD(std::shared_ptr<TDData> tdInfo) {}
    // The HP bar of the unit's kind and side, following its child "HUDFix".
    virtual void InitHUD();
    virtual void SetHeroCtl(RoleHandle ctl) { heroCtl = std::move(ctl); }
    // Every HP change: the HP-threshold passives of a living unit, then the HP display (the bar's fill; the bar
    // goes when the unit is dead or empty).
    virtual void UpdataHp(float remaingHp);
    // A shot at `emenyer`: the attack sound, a hero's energy, and the projectile from the unit's centre to atkPos
    // with the hit effect where it lands; empty effect names take the unit's own. Presentation only: the attack
    // states apply the damage.
    virtual void AttackEffect(RoleHandle emenyer, Vector3 atkPos, float delayTime, std::string weaponAtk,
                              std::string weaponHit);
    virtual void AttackEffect(RoleHandle emenyer, Vector3 atkPos, float delayTime);
    // The on-attack passives, before an attack; true when at least one fired.
    virtual bool AttackSkill();
    // Keeps the behaviour as the unit's current skill behaviour; the caller executes it.
    virtual void SetSkillBehavior(std::shared_ptr<ISkillBehavior> behavior);
    // The unit's death sound (only heroes have one).
    virtual void DieSound();
    // The death presentation: knock-back, collider off, out to the root, a 3 s fade, then the object goes.
    virtual void DieEffect();
    // The knock-back: 1.5 away from the killer of a normal attack, else backwards from the unit's facing.
    virtual void DiePopup();
    // The hero's skill-release popup; nothing for the other kinds.
    virtual void AttackSkillFreeUI() {}
    // A skill hit (Sub) or heal (Add) on this unit; enemyRole is the caster or null.
    virtual void CalculateSkillDamage(float damage, HPType type, RoleHandle enemyRole,
                                      std::shared_ptr<AbstractSkillBehavior> skillInfor);
    // Makes the unit's state machine and registers the kind's states in it: here the hero and soldier table,
    // with the opening state of the unit's side and battle type; no state is entered.
    virtual void InitBattleFsmMachine();

    // ---- Damage (the normal hit of EnemyCtl on this unit, reflected damage, the weakened-target bonus) ----
    void CaulateAttackDamage(RoleHandle EnemyCtl);
    void CalculateReflectDamage(RoleHandle enemyRole, float reflect);
    float HpValueExtraDamage(PersonRecord EnemyHeroInfo, float damage);

    // ---- Passives (by trigger kind of the record's passive map) ----
    // Kind 5, after the unit survives a change of HP.
    void OnDamagePassive();
    // Kind 4, on the hero of a soldier that died.
    void OnHeroSoliderDie(RoleHandle dieSoliderRole);
    // The name of a fired passive over a player unit's bar, for 2 s.
    void ShowTriggerSkillName(std::string skillName);

    // True when the target point is within reach: atkDist + roleSize >= the battle distance to it.
    bool IsReach(Vector3 targetPos) const;
    // Where to aim at a target: its attack slot nearest to this unit, or its movePosition when it has none.
    Vector2 GetRecenAtkPos(const RoleHandle& mTarget) const;
    // The buff engine on the HP bar's child "Buff"; none without that child.
    void InitBuffUI();
    // Hands a buff to the unit's buff engine; nothing without one.
    void SkillBuff(SkillRecord skillProperty, RoleHandle skillRole, int buffType, std::string buffIcon,
                   std::string bodyEffect, bool IsPlayer);
    // A floating number on the HP bar: "+12" for a heal, "-34" for damage (truncated; nothing for 0). One popup
    // of a template is reused for hits within half a second.
    void HpFontEffect(float addHp);
    // Plays the unit's attack sound for 2 s.
    void AttackSound();
    // Gives `go` back to the object pool after `delay` seconds of game time.
    Routine DelayDestory(float delay, Handle<SceneObject> go);
    void HeroSceleEffect(float f, Value o);
    // Does nothing: the game calls it by name.
    void ShowHeroSkillEffect(float effectDuration) {}

    // The repeating passive of trigger kind 6; the caller runs it on the routine host.
    Routine PassiveCD(float cdTime, SkillRecord skill);

    // Energy: a hero's shot, a hit taken, and the gain itself.
    void CalEneryAtkPoint();
    void CalEnerySkillPoint(bool skillordie);
    void HeroEnerySkillPoint(float point, bool skillordie);

    void Awake() override;

protected:
    // The creation step of the kinds that stand on their centre point: the child "centerPoint" (made at
    // (0, 0.15, 0) when missing), then the unit's own transform, sprite and animator, then the table.
    void AwakeOnCenterPoint();
    // The destroy step of the kinds: drops the animator, sprite, transform and target.
    void ClearReferences();
    // The hero and soldier record copies (infantry and medic alike).
    void CopyHeroRecord(const ActorProperty& heroInfo);
    void CopySoldierRecord(const ActorProperty& heroInfo);

private:
    // The passive cooldown: a skill's first try is never blocked and stores the time; later tries wait AloneCD
    // from the stored time (of the first try or the last firing).
    bool PassiveReady(const PBSkillProperty& skill, float now);
    void FirePassive(const SkillRecord& skill, float now);
    // The passives of one trigger kind, as a copy: firing one may change the map.
    std::vector<SkillRecord> PassivesOf(int kind) const;
    // A chance roll's passives (kinds 2 and 5); true when one fired.
    bool RollPassives(int kind);
    void HpPassives();
    // The HP clamp of a hit: HP above the maximum with buffs comes down to it.
    void ClampHp();
    void Die();

    int hadDieSoliderNum_ = 0;
};

} // namespace garrison
