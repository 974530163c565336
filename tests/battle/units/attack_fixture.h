#pragma once
// Fighting units built in code: soldiers or heroes with the attack and idle clips, a box collider on their side's
// layer, and a machine made of the states under test plus marker states for where they lead. A unit is stepped
// the way the battle driver steps it: two engine frames (the animator advancing in each), then one unit step.

#include "battle/core/buff_property.h"
#include "battle/units/arm_controls.h"
#include "battle/units/role_state.h"
#include "engine/layers.h"
#include "engine/physics/collider.h"
#include "engine/render/sprite_animator.h"
#include "engine/render/sprite_renderer.h"
#include "unit_fixture.h"

#include <string>
#include <vector>

namespace garrison::testing {

// A shot the unit launched: what it aimed at, where, and after how long.
struct Shot {
    RoleHandle at;
    Vector3 aim;
    float delay;
};

// The real soldier and hero, but their shots are recorded instead of flown.
class ShootingSoldier : public BuBingSoliderControl {
public:
    using BuBingSoliderControl::AttackEffect;
    void AttackEffect(RoleHandle emenyer, Vector3 aim, float delayTime) override {
        shots.push_back({std::move(emenyer), aim, delayTime});
    }
    std::vector<Shot> shots;
};
class ShootingHero : public BuBingHeroControl {
public:
    using BuBingHeroControl::AttackEffect;
    void AttackEffect(RoleHandle emenyer, Vector3 aim, float delayTime) override {
        shots.push_back({std::move(emenyer), aim, delayTime});
    }
    std::vector<Shot> shots;
};

// Where a unit's states lead when the state under test sends it on: it only records that it was entered.
class MarkerState : public RoleState {
public:
    using RoleState::RoleState;
    void Enter(RoleHandle) override {
        ++entered;
        if (RoleControl* unit = Unit()) unit->curFsmStateId = ID();
    }
    void Excutor(RoleHandle) override {}
    void Exit(RoleHandle) override {}
    int entered = 0;
};

inline constexpr int kClipFrames = 5;
// A clip frame a little shorter than two engine frames at 45 a second: each unit step (every second engine frame
// after entry) sees the next frame, and no step falls on a frame's boundary, where rounding would decide.
inline constexpr float kStepPaced = 25;

class AttackTest : public UnitTest {
protected:
    void SetUp() override {
        UnitTest::SetUp();
        Frames(1); // the program's very first frame advances no time: every test starts on a running clock
    }
    // A soldier (or hero) of a side at a position, its record from the side entry without passives.
    template <class T = ShootingSoldier>
    Handle<T> Fighter(const std::string& name, bool player, Vector3 at, float clipFps = kStepPaced,
                      int frames = kClipFrames) {
        Handle<SceneObject> object = SceneObject::Create(name);
        object->transform().SetPosition(at);
        object->layer = Layers::NameToLayer(player ? "Player" : "Enemy");
        object->AddComponent<SpriteRenderer>();
        Handle<SpriteAnimator> animator = object->AddComponent<SpriteAnimator>();
        for (const char* clipName :
             {"atkup", "atkdown", "atk180", "atk45-up", "atk45-down", "idleup", "idledown", "idle180", "idle45-up",
              "idle45-down", "runup", "rundown", "run180", "run45-up", "run45-down"}) {
            auto clip = std::make_shared<SpriteAnimationClip>();
            clip->name = clipName;
            clip->frames.resize(static_cast<size_t>(frames));
            clip->fps = clipFps;
            clip->wrapMode = std::string(clipName).starts_with("atk") ? SpriteWrapMode::Once : SpriteWrapMode::Loop;
            animator->library.push_back(clip);
        }
        Handle<BoxCollider> box = object->AddComponent<BoxCollider>();
        box->SetSize({0.4f, 0.4f, 0.1f});
        Handle<T> unit = object->AddComponent<T>();
        unit->sprite = object->GetComponent<SpriteRenderer>();
        unit->spriteAnim = animator;
        std::shared_ptr<ActorProperty> entry = SideEntry(0, player);
        entry->HeroProperty->PassiveSkillDictionary->clear();
        entry->SoliderProperty->PassiveSkillDictionary->clear();
        entry->SoliderProperty->TrueShotTypeList->clear(); // plain hits: soldiers here counter no one
        unit->InitData(entry);
        unit->stateMachine = nullptr; // only the rows a test gives
        return unit;
    }

    // The unit's machine: the given rows, then a marker for every other state a fight can lead to.
    static void Machine(RoleControl& unit, std::vector<StateRow> rows) {
        for (FSMStateID id : {FSMStateID::IdleState, FSMStateID::WalkState, FSMStateID::TargetPositionState,
                              FSMStateID::AttackState, FSMStateID::LinkAttackState, FSMStateID::WaitAttackState,
                              FSMStateID::DieState, FSMStateID::DizzinessState}) {
            bool given = false;
            for (const StateRow& row : rows)
                given = given || row.id == id;
            if (!given) rows.push_back({id, MakeState<MarkerState>, {}});
        }
        AddStates(unit, rows);
    }
    static FSMStateID Current(RoleControl& unit) {
        auto state = unit.GetFSMMachine().GetCurrentState();
        return state ? state->ID() : FSMStateID::Null;
    }
    template <class S>
    static std::shared_ptr<S> StateOf(RoleControl& unit, FSMStateID id) {
        return std::dynamic_pointer_cast<S>(unit.GetFSMMachine().GetFSMState(id));
    }
    static int Entered(RoleControl& unit, FSMStateID id) {
        auto marker = StateOf<MarkerState>(unit, id);
        return marker ? marker->entered : -1;
    }
    static void Target(RoleControl& unit, const RoleControl& enemy) {
        unit.attackTarget = Handle<Transform>(&enemy.transform());
    }
    // One unit step as the battle driver gives it.
    static void Step(RoleControl& unit) {
        Frames(2);
        unit.OnUpdate();
    }
    // Steps until the unit leaves `state` or `limit` steps have passed; the number of steps taken.
    static int StepWhileIn(RoleControl& unit, FSMStateID state, int limit = 1000) {
        int steps = 0;
        while (Current(unit) == state && steps < limit) {
            Step(unit);
            ++steps;
        }
        return steps;
    }

    // A soldier hitting a soldier of the side entry: attack 60 against defence 20.
    static float SoldierHit() { return 60 - 20 * 60 / (BattleSystemData::formula + 20); }
    static constexpr float kSoldierHp = 300;
};

} // namespace garrison::testing
