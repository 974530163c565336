// The ordered-move state: legs that change by the distance travelled, arrival within 0.3 on the last leg, the
// seek left at the unit's reach for the walk that follows, and a unit that dies on the way.

#include "battle/units/a_star.h"
#include "battle/units/idle_walk_states.h"
#include "battle/units/steering.h"
#include "battle/units/target_position_state.h"
#include "engine/layers.h"
#include "engine/physics/collider2d.h"
#include "engine/render/sprite_animator.h"
#include "engine/render/sprite_renderer.h"
#include "unit_fixture.h"

#include <gtest/gtest.h>

#include <vector>

namespace garrison::testing {
namespace {

using T = FSMStateTranstion;

class DeathMark : public RoleState {
public:
    DeathMark(FSMStateID id, RoleHandle unit) : RoleState(id, std::move(unit)) {}
    void Enter(RoleHandle) override { ++entered; }
    void Excutor(RoleHandle) override {}
    void Exit(RoleHandle) override {}
    int entered = 0;
};

class OrderedMove : public UnitTest {
protected:
    void SetUp() override {
        UnitTest::SetUp();
        unit = Unit<BuBingSoliderControl>("Soldier", {0, 5, 0});
        SceneObject& object = unit->sceneObject();
        auto record = std::make_shared<PersonProperty>();
        record->AcotrType = ActorType::Soldier;
        record->IsPlayer = true;
        record->SoliderProperty = std::make_shared<SoliderProperty>();
        record->SoliderProperty->Hp = 100;
        unit->HeroInfo = record;
        unit->atkDist = 1;
        unit->roleSize = 0.2f;
        unit->sprite = object.AddComponent<SpriteRenderer>();
        Handle<SpriteAnimator> animator = object.AddComponent<SpriteAnimator>();
        for (const char* name : {"run180", "runup", "rundown", "idle180"}) {
            auto clip = std::make_shared<SpriteAnimationClip>();
            clip->name = name;
            clip->frames.resize(4);
            animator->library.push_back(clip);
        }
        unit->spriteAnim = animator;
        Handle<LocomotionController> locomotion = object.AddComponent<LocomotionController>();
        locomotion->isPlane = true;
        locomotion->maxForce = 1; // and no speed: only the tests move units
        locomotion->SetEnabled(false);
        unit->locomotion = locomotion;
        seek = object.AddComponent<SteeringForSeek>();
        seek->YRate = BattleSystemManager::YRate();
        seek->m_vehicle = locomotion;
        seek->target = Handle<Transform>(&SceneObject::Create("Followed")->transform());
        unit->yanCenEffect = SceneObject::Create("dust", &unit->transform());
        unit->yanCenEffect->SetActive(false);

        unit->stateMachine = nullptr;
        const StateRow rows[] = {
            {FSMStateID::TargetPositionState,
             MakeState<RoleTargetPositionState>,
             {T::Die, T::Idle, T::Walk, T::Dizziness}},
            {FSMStateID::IdleState, MakeState<RoleIdleState>, {T::Die, T::Walk, T::TargetPosition, T::Dizziness}},
            {FSMStateID::DieState, MakeState<DeathMark>, {}},
        };
        AddStates(*unit, rows);
        state = std::dynamic_pointer_cast<RoleTargetPositionState>(
            unit->GetFSMMachine().GetFSMState(FSMStateID::TargetPositionState));
    }

    // The order executor's hand-over: enter the state, then give it the path and start the first leg.
    void Order(std::vector<Vector2> waypoints) {
        unit->GetFSMMachine().SetCurrentFSMState(FSMStateID::TargetPositionState);
        state->astarPath = std::make_shared<AStar::AStarPath>(std::move(waypoints));
        state->NewTargetPos();
    }
    FSMStateID Current() const { return unit->GetFSMMachine().GetCurrentState()->ID(); }
    void Step() {
        Frames(2);
        unit->OnUpdate();
    }
    void MoveTo(Vector2 p) { unit->transform().SetPosition({p.x, p.y, 0}); }
    static float Battle(Vector2 a, Vector2 b) {
        return SteeringForSeek::Distance({a.x, a.y, 0}, {b.x, b.y, 0}, BattleSystemManager::YRate());
    }

    Handle<BuBingSoliderControl> unit;
    Handle<SteeringForSeek> seek;
    std::shared_ptr<RoleTargetPositionState> state;
};

TEST_F(OrderedMove, ASingleLegEndsIdleWithinAThirdByBattleDistanceAndLeavesTheSeekAtReach) {
    Order({{0, 5}, {3, 5}});
    EXPECT_EQ(unit->curFsmStateId, FSMStateID::TargetPositionState);
    EXPECT_EQ(unit->targetPos, Vector3(3, 5, 0));
    EXPECT_FALSE(seek->target); // the seek heads for the point, not for an object
    EXPECT_EQ(seek->targetPosition, Vector3(3, 5, 0));
    EXPECT_FLOAT_EQ(seek->stopDistance, 0.3f);
    EXPECT_EQ(state->originalPos, Vector2(0, 5));
    EXPECT_FLOAT_EQ(state->originalDistance, 2.9f);
    EXPECT_TRUE(unit->locomotion->enabled());
    EXPECT_TRUE(unit->yanCenEffect->activeSelf());

    // 0.25 above the point is 0.36 away by battle distance: not yet.
    MoveTo({3, 5.25f});
    Step();
    EXPECT_EQ(Current(), FSMStateID::TargetPositionState);
    // The depth follows the height.
    EXPECT_FLOAT_EQ(unit->transform().position().z, 0.525f);
    MoveTo({2.75f, 5});
    Step();
    ASSERT_EQ(Current(), FSMStateID::IdleState);
    EXPECT_FLOAT_EQ(seek->stopDistance, 1.2f);
    EXPECT_FALSE(unit->locomotion->enabled());
    EXPECT_FALSE(unit->yanCenEffect->activeSelf());
    // Idle notes where the unit came from, for the walk's shared paths.
    auto idle = std::dynamic_pointer_cast<RoleIdleState>(unit->GetFSMMachine().GetCurrentState());
    EXPECT_TRUE(idle->preIstargetPostion);
}

TEST_F(OrderedMove, AnIntermediateLegEndsByTheDistanceTravelledFromItsStartNotByNearness) {
    // A wall hides the goal from the start, so the path's middle waypoint is a leg of its own.
    Handle<SceneObject> wall = SceneObject::Create("Rampart");
    wall->layer = Layers::NameToLayer("Wall");
    wall->transform().SetPosition({2, 5, 0});
    wall->AddComponent<BoxCollider2D>()->SetSize({0.6f, 3});

    Order({{0, 5}, {2, 7}, {4, 5}});
    EXPECT_EQ(unit->targetPos, Vector3(2, 7, 0));
    EXPECT_FLOAT_EQ(seek->stopDistance, 0.01f);
    const float leg = Battle({0, 5}, {2, 7}) - 0.1f;
    EXPECT_FLOAT_EQ(state->originalDistance, leg);

    // Pushed the other way: what counts is how far it is from where the leg began.
    MoveTo({-(leg - 0.05f), 5});
    Step();
    EXPECT_EQ(unit->targetPos, Vector3(2, 7, 0));
    MoveTo({-(leg + 0.05f), 5});
    Step();
    EXPECT_EQ(unit->targetPos, Vector3(4, 5, 0));
    EXPECT_FLOAT_EQ(seek->stopDistance, 0.3f);
    EXPECT_EQ(state->originalPos, Vector2(-(leg + 0.05f), 5));
    EXPECT_EQ(Current(), FSMStateID::TargetPositionState);
}

TEST_F(OrderedMove, WithoutAPathTheUnitFacesItsOldPointAndWaits) {
    unit->targetPos = {-3, 5, 0};
    unit->actorDirectionId = unit->preActorDirectionId = ActorDirectionID::Left;
    unit->GetFSMMachine().SetCurrentFSMState(FSMStateID::TargetPositionState);
    // Entry starts the clip even though the facing did not change.
    EXPECT_EQ(unit->actorDirectionId, ActorDirectionID::Left);
    EXPECT_TRUE(unit->spriteAnim->IsPlaying("run180"));
    EXPECT_FALSE(unit->sprite->flipX);
    for (int i = 0; i < 10; ++i)
        Step();
    EXPECT_EQ(Current(), FSMStateID::TargetPositionState);
    EXPECT_EQ(unit->transform().position(), Vector3(0, 5, 0));

    // A new order to a unit already in the state: Enter runs again and faces the old point first.
    Order({{0, 5}, {3, 5}});
    EXPECT_EQ(unit->targetPos, Vector3(3, 5, 0));
    unit->GetFSMMachine().SetCurrentFSMState(FSMStateID::TargetPositionState);
    EXPECT_EQ(unit->actorDirectionId, ActorDirectionID::Right);
}

TEST_F(OrderedMove, AUnitWhoseHpRunsOutOnTheWayDiesAndLosesItsTarget) {
    Order({{0, 5}, {3, 5}});
    unit->attackTarget = Handle<Transform>(&SceneObject::Create("Enemy")->transform());
    unit->HeroInfo->SetHp(0);
    Step();
    EXPECT_EQ(Current(), FSMStateID::DieState);
    EXPECT_FALSE(unit->attackTarget);
    EXPECT_FALSE(unit->locomotion->enabled());
}

} // namespace
} // namespace garrison::testing
