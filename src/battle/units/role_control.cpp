/*
 * Sets a battle unit up, steps it and answers where it stands and what it can reach. Both creation
 * steps end in the virtual InitBattleFsmMachine, so a subclass can bring its own state table, and
 * OnUpdate then advances whatever machine that call left. Reach and aim are measured from the
 * virtual movePosition, which here reads centerObject, so that handle must be set before either
 * query unless a subclass overrides the position. Buffs go to the engine that InitBuffUI puts on
 * the HP bar, and a timed passive runs as a chain of routines that ends with the unit. The
 * reflection block at the end exposes these members by name.
 */
#include "battle/units/role_control.h"

#include "battle/core/battle_system_manager.h"
#include "battle/core/hp_font_effect.h"
#include "battle/core/hud.h"
#include "battle/skills/skill_behavior.h"
#include "battle/skills/skill_buff_manager.h"
#include "battle/units/attack_states.h"
#include "battle/units/idle_walk_states.h"
#include "battle/units/link_attack_states.h"
#include "battle/units/opening_states.h"
#include "battle/units/role_state.h"
#include "battle/units/steering.h"
#include "battle/units/stun_die_states.h"
#include "battle/units/target_position_state.h"
#include "common/enum_coroutine.h"
#include "common/object_pool.h"
#include "common/transform_helper.h"
#include "engine/physics/collider.h"
#include "engine/reflect.h"
#include "engine/render/sprite_animator.h"
#include "engine/render/sprite_renderer.h"
#include "engine/scene_object.h"
#include "engine/transform.h"

namespace garrison {

namespace {

// A popup destroyed outside the pool (say with its HP bar) gives its place back, so the pool's limit is not
// used up by popups that no longer exist.
const std::function<void(int)>& SharedHpFontDestroyAction() {
    // Captures nothing, so it stays callable after the unit that handed it to a popup is gone.
    // With no pool there is no count to lower and the call does nothing.
    static const std::function<void(int)> action = [](int instanceId) {
        if (ObjectPool* pool = ObjectPool::GetInstanceRef()) pool->ReduceCreateTotal(instanceId, 1);
    };
    return action;
}

constexpr float kRoleSizeFactor = 0.25f; // of the box collider's width + height
constexpr Vector3 kCenterPointOffset{0, 0.15f, 0};

} // namespace

// Each unit copies the one shared function object, so the member is callable from construction on.
RoleControl::RoleControl() : hpFontEffectDestroyAction(SharedHpFontDestroyAction()) {}

// The plain creation step: it measures roleSize but leaves centerObject, sprite and spriteAnim as
// they are. Without a box collider roleSize keeps its earlier value, 0 by default, and reach is
// then atkDist alone.
void RoleControl::Awake() {
    cacheTransform = Handle<Transform>(&transform());
    if (Handle<BoxCollider> box = GetComponent<BoxCollider>())
        roleSize = (box->size().x + box->size().y) * kRoleSizeFactor;
    InitBattleFsmMachine();
}

// Unlike Awake this does not measure roleSize. The handles are filled before InitBattleFsmMachine,
// so the code that builds the states already finds the centre point, sprite and animator in place.
void RoleControl::AwakeOnCenterPoint() {
    Handle<Transform> self(&transform());
    Handle<SceneObject> center = TransformHelper::FindChild(self, "centerPoint");
    // An existing child keeps its own position; the offset applies only to one made here. For an
    // unrotated unit at (2, 1) with scale 1, the made point gives a movePosition of (2, 1.15).
    if (!center) {
        center = SceneObject::Create("centerPoint", &transform());
        center->transform().SetLocalScale({1, 1, 1});
        center->transform().SetLocalPosition(kCenterPointOffset);
    }
    centerObject = Handle<Transform>(&center->transform());
    cacheTransform = self;
    sprite = GetComponent<SpriteRenderer>();
    spriteAnim = GetComponent<SpriteAnimator>();
    InitBattleFsmMachine();
}

// Drops only these four handles: centerObject, hud, locomotion and the state machine stay set, so
// code running after this must test the cleared ones before use.
void RoleControl::ClearReferences() {
    spriteAnim = nullptr;
    sprite = nullptr;
    cacheTransform = nullptr;
    attackTarget = nullptr;
}

namespace {

// The hero and soldier state table: the states in registration order, each with the transitions it accepts.
// State 1 (the opening) depends on the unit's side and the battle type and is added after them.
const std::vector<StateRow>& HeroSoldierStates() {
    using S = FSMStateID;
    using T = FSMStateTranstion;
    // The accepted list shared by the four link attack states. Walk and Attack are not in it, so a
    // unit in a link attack gets back to them by way of WaitAttack or Idle.
    static const std::vector<T> link = {T::Die, T::WaitAttack, T::Idle, T::TargetPosition, T::Dizziness};
    // Built once and shared by the units that use this table, so it must hold nothing that belongs
    // to a single unit. DieState accepts no transition, which makes death final. WaitAnimation is
    // accepted by ReadyState alone, so no other row leads into the opening. DizzinessState accepts
    // Dizziness itself, so a stunned unit can be stunned again.
    static const std::vector<StateRow> rows = {
        {S::ReadyState, MakeState<RoleReadyState>, {T::WaitAnimation, T::Die, T::TargetPosition, T::Dizziness}},
        {S::IdleState, MakeState<RoleIdleState>, {T::Die, T::Walk, T::TargetPosition, T::Dizziness}},
        {S::WalkState,
         MakeState<RoleWalkState>,
         {T::Attack, T::Die, T::Idle, T::LinkAttack, T::TargetPosition, T::Dizziness}},
        {S::AttackState,
         MakeState<RoleAttackState>,
         {T::Die, T::Walk, T::WaitAttack, T::Idle, T::TargetPosition, T::Dizziness}},
        {S::TargetPositionState, MakeState<RoleTargetPositionState>, {T::Die, T::Idle, T::Walk, T::Dizziness}},
        {S::LinkAttackState, MakeState<RoleLinkAttackState>, link},
        {S::NorLinkAtkState, MakeState<RoleNorLinkAttackState>, link},
        {S::NorLinkAtkTwoState, MakeState<RoleNorTwoLinkAttackState>, link},
        {S::NorLinkAtkThreeState, MakeState<RoleNorThreeLinkAttackState>, link},
        {S::WaitAttackState,
         MakeState<RoleWaitAtkState>,
         {T::Die, T::Walk, T::Attack, T::Idle, T::LinkAttack, T::TargetPosition, T::Dizziness}},
        {S::DieState, MakeState<RoleDieState>, {}},
        {S::DizzinessState,
         MakeState<RoleDizzinessState>,
         {T::Idle, T::Die, T::WaitAttack, T::TargetPosition, T::Dizziness}},
    };
    return rows;
}

} // namespace

void RoleControl::InitBattleFsmMachine() {
    // A second call replaces the whole machine, and states added to the old one do not carry over.
    stateMachine = std::make_shared<FSMStateManager<RoleControl>>(RoleHandle(this));
    AddStates(*this, HeroSoldierStates());
    InitAnimaState(*this);
}

// A disabled unit stays in its current state until it is enabled again, and a unit without a
// machine is skipped quietly, whereas GetFSMMachine throws for it.
void RoleControl::OnUpdate() {
    if (!isActiveAndEnabled()) return;
    // The step may destroy the unit or close the battle: hold the machine through it.
    if (std::shared_ptr<FSMStateManager<RoleControl>> machine = stateMachine) machine->FSMStateUpdate();
}

FSMStateManager<RoleControl>& RoleControl::GetFSMMachine() {
    if (!stateMachine) throw std::logic_error("RoleControl.GetFSMMachine: the unit has no state machine");
    return *stateMachine;
}

// centerObject is read without a test, so a kind that never sets it has to override this. The z
// coordinate is dropped.
Vector2 RoleControl::movePosition() const {
    Vector3 p = centerObject->position();
    return {p.x, p.y};
}

// A behaviour that does not derive from AbstractSkillBehavior casts to null, which also clears the
// one kept before.
void RoleControl::SetSkillBehavior(std::shared_ptr<ISkillBehavior> behavior) {
    skillbehavior = std::dynamic_pointer_cast<AbstractSkillBehavior>(std::move(behavior));
}

bool RoleControl::IsReach(Vector3 target) const {
    Vector2 own = movePosition();
    // The bound is inclusive: with atkDist 1.5 and roleSize 0.5, a target at distance 2.0 is in
    // reach and one at 2.1 is not. Only this unit's own size counts, not the target's. The
    // distance takes the battle's y rate, so it must not be swapped for a plain Euclidean one.
    return atkDist + roleSize >= SteeringForSeek::Distance({own.x, own.y, 0}, target, BattleSystemManager::YRate());
}

Vector2 RoleControl::GetRecenAtkPos(const RoleHandle& mTarget) const {
    const std::shared_ptr<std::vector<Vector3>>& slots = mTarget->atkPosArr;
    // The slots belong to the target, not to this unit; a missing and an empty list are treated
    // alike.
    if (!slots || slots->empty()) return mTarget->movePosition();
    Vector2 own = movePosition();
    Vector3 from{own.x, own.y, 0};
    float yRate = BattleSystemManager::YRate();
    Vector2 best{};
    // Starting at infinity lets the first slot at a finite distance win. With slots at distances
    // 3, 2 and 2, the second is returned.
    float bestDistance = std::numeric_limits<float>::infinity();
    for (const Vector3& slot : *slots) {
        float d = SteeringForSeek::Distance(from, {slot.x, slot.y, 0}, yRate);
        if (d < bestDistance) { // strictly nearer: the first of equal slots stays
            bestDistance = d;
            best = {slot.x, slot.y};
        }
    }
    return best;
}

// Needs hud to be set first. When the bar or its "Buff" child is missing it returns without a
// message, and unless an engine was set earlier, SkillBuff then drops the buffs it is given.
void RoleControl::InitBuffUI() {
    if (!hud) return;
    Handle<SceneObject> slot = TransformHelper::FindChild(Handle<Transform>(&hud->transform()), "Buff");
    if (!slot) return;
    buffSkillMgr = slot->AddComponent<SkillBuffManager>();
    buffSkillMgr->actorRole = RoleHandle(this);
}

void RoleControl::SkillBuff(SkillRecord skillProperty, RoleHandle skillRole, int buffType, std::string buffIcon,
                            std::string bodyEffect, bool IsPlayer) {
    if (!buffSkillMgr) return;
    // The unit's own record goes along as the one the buff acts on, while skillRole is passed on
    // separately.
    buffSkillMgr->SkillBuff(HeroInfo, std::move(skillProperty), std::move(skillRole), buffType, std::move(buffIcon),
                            std::move(bodyEffect), IsPlayer);
}

// Touches no member of the unit, only its own parameters, which live in the coroutine's frame, so
// the wait may outlast the unit.
Routine RoleControl::DelayDestory(float delay, Handle<SceneObject> go) {
    co_await WaitSeconds(delay);
    ObjectPool::Instance().DestoryObj(go, true);
}

// Sets the scale outright instead of multiplying the present one, and z is always 1. The second
// argument is ignored.
void RoleControl::HeroSceleEffect(float f, Value) { transform().SetLocalScale({f, f, 1}); }

// Waits first and fires afterwards: with cdTime 5 the skill runs at about 5, 10 and 15 seconds.
// Each round ends by starting a new routine, so the chain stops by itself at the first round that
// finds the unit dead or gone.
Routine RoleControl::PassiveCD(float cdTime, SkillRecord skill) {
    // The chain lives on the routine host, outside the unit: hold the unit by handle.
    RoleHandle self(this);
    co_await WaitSeconds(cdTime);
    // The unit may have died, been destroyed or lost its record during the wait, so nothing is
    // read through the handle before these tests, and their order matters.
    if (!self || self->isDied || !self->HeroInfo) co_return;
    // When no behaviour can be made for the skill this round does nothing, but the chain still
    // goes on.
    if (std::shared_ptr<ISkillBehavior> behavior = SkillBehaviorMachine::Create(skill, self->HeroInfo->IsPlayer, self))
        behavior->Execute();
    // Tested again because Execute may have killed or destroyed the unit.
    if (self && !self->isDied) EnumCoroutine::Instance().StartRoutine(self->PassiveCD(cdTime, skill));
}

// The strings are what lookups by name match, spelling included, so renaming a C++ member must
// leave its string unchanged.
GARRISON_REFLECT_NAMED(RoleControl, "BattleSystemMachine::RoleControl") {
    r.Base<Behaviour>();
    r.Field("stateMachine", &RoleControl::stateMachine).NotStored();
    r.Field("curFsmStateId", &RoleControl::curFsmStateId);
    r.Field("spriteAnim", &RoleControl::spriteAnim);
    r.Field("sprite", &RoleControl::sprite);
    r.Field("hud", &RoleControl::hud);
    r.Field("passiveCD", &RoleControl::passiveCD).NotStored();
    r.Field("tier_Z", &RoleControl::tier_Z);
    r.Field("locomotion", &RoleControl::locomotion);
    r.Field("yanCenEffect", &RoleControl::yanCenEffect);
    r.Field("heroCtl", &RoleControl::heroCtl);
    r.Field("buffSkillMgr", &RoleControl::buffSkillMgr);
    r.Field("skillbehavior", &RoleControl::skillbehavior).NotStored();
    r.Field("actorDirectionId", &RoleControl::actorDirectionId);
    r.Field("preActorDirectionId", &RoleControl::preActorDirectionId);
    r.Field("cacheTransform", &RoleControl::cacheTransform);
    r.Field("atkDist", &RoleControl::atkDist);
    r.Field("atkSpeed", &RoleControl::atkSpeed);
    r.Field("moveSpeed", &RoleControl::moveSpeed);
    r.Field("waitAtkTime", &RoleControl::waitAtkTime);
    // Goes through the accessors because the counter behind them is private.
    r.Property("HadDieSoliderNum", &RoleControl::HadDieSoliderNum, &RoleControl::SetHadDieSoliderNum);
    r.Field("centerObject", &RoleControl::centerObject);
    r.Field("roleSize", &RoleControl::roleSize);
    r.Field("targetPos", &RoleControl::targetPos);
    r.Field("attackTarget", &RoleControl::attackTarget);
    r.Field("killRole", &RoleControl::killRole);
    r.Field("lockTarget", &RoleControl::lockTarget);
    r.Field("atkPosArr", &RoleControl::atkPosArr).NotStored();
    r.Field("atkPos", &RoleControl::atkPos);
    r.Field("enemyList", &RoleControl::enemyList).NotStored();
    r.Field("isDied", &RoleControl::isDied);
    r.Field("Index", &RoleControl::Index);
    r.Field("WeaponSound", &RoleControl::WeaponSound);
    r.Field("HeroInfo", &RoleControl::HeroInfo).NotStored();
    r.StaticProperty("hpFontEffectName", [] { return std::string(RoleControl::hpFontEffectName); });
    r.Field("dicHpFontCreateTime", &RoleControl::dicHpFontCreateTime).NotStored();
    r.Field("dicHpFontGo", &RoleControl::dicHpFontGo).NotStored();
    r.Field("hpFontEffectDestroyAction", &RoleControl::hpFontEffectDestroyAction).NotStored();

    r.Method("OnUpdate", &RoleControl::OnUpdate);
    // Returns the shared pointer itself, so a caller by name gets null for a unit without a
    // machine where the C++ getter would throw.
    r.Method("GetFSMMachine", [](RoleControl& role) { return role.stateMachine; });
    // A pointer to a virtual member still dispatches on the object's real type, so one
    // registration here also serves the subclasses' overrides.
    r.Property("movePosition", &RoleControl::movePosition);
    r.Method("InitData", &RoleControl::InitData);
    r.Method("InitTD", &RoleControl::InitTD);
    r.Method("InitHUD", &RoleControl::InitHUD);
    r.Method("SetHeroCtl", &RoleControl::SetHeroCtl);
    r.Method("UpdataHp", &RoleControl::UpdataHp);
    // Both overloads share one name and differ only in their parameters; the casts pick which one
    // each entry binds.
    r.Method("AttackEffect", static_cast<void (RoleControl::*)(RoleHandle, Vector3, float, std::string, std::string)>(
                                 &RoleControl::AttackEffect));
    r.Method("AttackEffect",
             static_cast<void (RoleControl::*)(RoleHandle, Vector3, float)>(&RoleControl::AttackEffect));
    r.Method("SetSkillBehavior", &RoleControl::SetSkillBehavior);
    r.Method("DieEffect", &RoleControl::DieEffect);
    r.Method("InitBattleFsmMachine", &RoleControl::InitBattleFsmMachine);
    r.Method("IsReach", &RoleControl::IsReach);
    r.Method("GetRecenAtkPos", &RoleControl::GetRecenAtkPos);
    r.Method("InitBuffUI", &RoleControl::InitBuffUI);
    r.Method("SkillBuff", &RoleControl::SkillBuff);
    r.Method("AttackSound", &RoleControl::AttackSound);
    r.Method("DieSound", &RoleControl::DieSound);
    r.Method("DiePopup", &RoleControl::DiePopup);
    r.Method("AttackSkillFreeUI", &RoleControl::AttackSkillFreeUI);
    r.Method("HpFontEffect", &RoleControl::HpFontEffect);
    // Routines are wrapped in Unstarted instead of being returned bare, here and for PassiveCD
    // below.
    r.Method("DelayDestory", [](RoleControl& role, float delay, Handle<SceneObject> go) {
        return Unstarted(role.DelayDestory(delay, std::move(go)));
    });
    r.Method("HeroSceleEffect", &RoleControl::HeroSceleEffect);
    r.Method("ShowHeroSkillEffect", &RoleControl::ShowHeroSkillEffect);
    r.Method("PassiveCD", [](RoleControl& role, float cdTime, SkillRecord skill) {
        return Unstarted(role.PassiveCD(cdTime, std::move(skill)));
    });
    r.Method("AttackSkill", &RoleControl::AttackSkill);
    r.Method("CalculateSkillDamage", &RoleControl::CalculateSkillDamage);
    r.Method("CaulateAttackDamage", &RoleControl::CaulateAttackDamage);
    r.Method("CalculateReflectDamage", &RoleControl::CalculateReflectDamage);
    r.Method("HpValueExtraDamage", &RoleControl::HpValueExtraDamage);
    r.Method("OnDamagePassive", &RoleControl::OnDamagePassive);
    r.Method("OnHeroSoliderDie", &RoleControl::OnHeroSoliderDie);
    r.Method("ShowTriggerSkillName", &RoleControl::ShowTriggerSkillName);
    r.Method("CalEneryAtkPoint", &RoleControl::CalEneryAtkPoint);
    r.Method("CalEnerySkillPoint", &RoleControl::CalEnerySkillPoint);
    r.Method("HeroEnerySkillPoint", &RoleControl::HeroEnerySkillPoint);
}

// The names stand in the order of the enum's values, Null at 0 to RightDown at 12. A direction
// added to the enum has to be added here too.
GARRISON_ENUM_NAMED(ActorDirectionID, "BattleSystemMachine::ActorDirectionID", Null, Up, UpLeft, UpRight, Down, DownLeft, DownRight, Left,
                    LeftUp, LeftDown, Right, RightUp, RightDown)

} // namespace garrison
