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
    float tier_Z = 0;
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
    std::string WeaponSound;
    PersonRecord HeroInfo;

    int HadDieSoliderNum() const { return hadDieSoliderNum_; }
    void SetHadDieSoliderNum(int value) { hadDieSoliderNum_ = value; }

    // One step of the unit: the state machine's, when the component is active and enabled.
    void OnUpdate();
    FSMStateManager<RoleControl>& GetFSMMachine();

    // ---- Virtual operations, in slot order ----
    virtual Vector2 movePosition() const;
    virtual void InitData(std::shared_ptr<ActorProperty> heroInfo) {}
    virtual void InitTD(std::shared_ptr<TDData> tdInfo) {}
    virtual void InitHUD();
    virtual void SetHeroCtl(RoleHandle ctl) { heroCtl = std::move(ctl); }
    virtual void SetSkillBehavior(std::shared_ptr<ISkillBehavior> behavior);
    virtual void DieEffect();
    virtual void InitBattleFsmMachine();

    // The repeating passive of trigger kind 6; the caller runs it on the routine host.
    Routine PassiveCD(float cdTime, SkillRecord skill);

    // Energy: a hero's attack, a hit taken, and the gain itself.
    void CalEneryAtkPoint();
    void CalEnerySkillPoint(bool skillordie);
    void HeroEnerySkillPoint(float point, bool skillordie);

    void Awake() override;

private:
    int hadDieSoliderNum_ = 0;
};

} // namespace garrison
