// The unit component's own operations: the step, reach and aim, the arm table and the battle distance.

#include "battle/units/building_control.h"
#include "battle/units/defense_control.h"
#include "battle/units/steering.h"
#include "engine/physics/collider.h"
#include "engine/reflect.h"
#include "unit_fixture.h"

#include <gtest/gtest.h>

namespace garrison::testing {
namespace {

class RoleControlTest : public UnitTest {};

// A state that counts its steps.
class CountingState : public FSMState<RoleControl> {
public:
    // Registers as the idle state, so the machine can select it by an ordinary id.
    explicit CountingState(RoleHandle unit) : FSMState(FSMStateID::IdleState, std::move(unit)) {}
    void Enter(RoleHandle) override {}
    void Excutor(RoleHandle) override { ++steps; }
    void Exit(RoleHandle) override {}
    // Public because the test keeps a shared pointer to the state and reads the count while the
    // machine is using it.
    int steps = 0;
};

TEST_F(RoleControlTest, OnUpdateStepsTheMachineOnlyWhileTheUnitIsActiveAndEnabled) {
    Handle<BuBingSoliderControl> unit = Unit<BuBingSoliderControl>("Soldier");
    auto state = std::make_shared<CountingState>(RoleHandle(unit));
    // A fresh machine replaces the unit's own state table, so a step cannot lead to a transition
    // or touch the battle.
    unit->stateMachine = std::make_shared<FSMStateManager<RoleControl>>(RoleHandle(unit)); // this test's state only
    unit->GetFSMMachine().AddFSMState(FSMStateID::IdleState, state);
    // A new machine has no current state, so without this line OnUpdate would have nothing to
    // step.
    unit->GetFSMMachine().SetCurrentFSMState(FSMStateID::IdleState);

    unit->OnUpdate();
    EXPECT_EQ(state->steps, 1);
    unit->SetEnabled(false);
    unit->OnUpdate();
    // Enabled again before the object is switched off, so that each of the two conditions is
    // tested alone.
    unit->SetEnabled(true);
    unit->sceneObject().SetActive(false);
    unit->OnUpdate();
    EXPECT_EQ(state->steps, 1);
    unit->sceneObject().SetActive(true);
    unit->stateMachine = nullptr;
    unit->OnUpdate(); // no machine: nothing
    EXPECT_EQ(state->steps, 1);
}

TEST_F(RoleControlTest, TheBaseKindStandsOnItsCentreAndSizesItselfFromItsBox) {
    Handle<SceneObject> object = SceneObject::Create("Unit");
    object->transform().SetPosition({2, 3, 0});
    Handle<BoxCollider> box = object->AddComponent<BoxCollider>();
    box->SetSize({0.6f, 1.0f, 0.2f});
    Handle<SceneObject> centre = SceneObject::Create("centre", &object->transform());
    centre->transform().SetLocalPosition({0, 0.5f, 0});
    Handle<RoleControl> unit = object->AddComponent<RoleControl>();
    // A quarter of width plus height, which is half of their average: (0.6 + 1.0) / 4 = 0.4. The
    // box's depth of 0.2 does not count. The box has to be there before the unit is added, as the
    // size is read at that point.
    EXPECT_EQ(unit->roleSize, (0.6f + 1.0f) * 0.25f);
    EXPECT_EQ(unit->cacheTransform.Raw(), &object->transform());
    EXPECT_TRUE(unit->stateMachine);
    unit->centerObject = Handle<Transform>(&centre->transform());
    // The centre's world position: 3 from the object plus 0.5 from the child.
    EXPECT_EQ(unit->movePosition(), Vector2(2, 3.5f));
    // The arms stand on their own position, not on their centre point.
    Handle<BuBingHeroControl> hero = Unit<BuBingHeroControl>("Hero", {2, 3, 0});
    // A hero makes itself a centre point 0.15 higher, so taking the centre here would give 3.15.
    EXPECT_EQ(hero->movePosition(), Vector2(2, 3));
}

TEST_F(RoleControlTest, IsReachMeasuresTheBattleDistanceFromTheUnitToThePoint) {
    Handle<BuBingSoliderControl> unit = Unit<BuBingSoliderControl>("Soldier", {0, 0, 0.7f});
    // The reach is attack distance plus the unit's size: 1 + 0.4 = 1.4.
    unit->atkDist = 1;
    unit->roleSize = 0.4f;
    const float yRate = BattleSystemManager::YRate();
    // Straight up, y counts 1 / yRate: 1.4 / 0.7 = 2 is beyond 1.4; 0.98 / 0.7 = 1.4 is just within.
    EXPECT_FALSE(unit->IsReach({0, 1.4f, 0}));
    EXPECT_TRUE(unit->IsReach({0, 1.4f * yRate, 0}));
    // The limit itself is within reach. It also shows that the unit's depth of 0.7 is left out:
    // with it the distance would be about 1.57.
    EXPECT_TRUE(unit->IsReach({1.4f, 0, 0}));
    EXPECT_FALSE(unit->IsReach({1.41f, 0, 0}));
    // The unit is taken at z 0 whatever its depth; the point's z counts.
    EXPECT_FALSE(unit->IsReach({1.4f, 0, 0.5f}));
}

TEST_F(RoleControlTest, GetRecenAtkPosAimsAtTheNearestSlotTheFirstOfEqualOnes) {
    Handle<BuBingSoliderControl> attacker = Unit<BuBingSoliderControl>("Attacker", {0, 0, 0});
    // The target stands at (5, 5), far from the slots used below, so the result tells whether a
    // slot or the target's own point was taken.
    Handle<DefenseControl> target = Unit<DefenseControl>("Target", {5, 5, 0});
    EXPECT_EQ(attacker->GetRecenAtkPos(RoleHandle(target)), Vector2(5, 5)); // no slots: its own point
    target->atkPosArr = std::make_shared<std::vector<Vector3>>();
    EXPECT_EQ(attacker->GetRecenAtkPos(RoleHandle(target)), Vector2(5, 5)); // empty slots too

    // (0, 2) is 2 / 0.7 away by battle distance, farther than (2.5, 0) and (-2.5, 0), which tie.
    *target->atkPosArr = {{0, 2, 0}, {2.5f, 0, 9}, {-2.5f, 0, 0}, {3, 0, 0}};
    // The slot at depth 9 still wins, so depth plays no part in the choice. It ties with (-2.5, 0)
    // at 2.5 and is listed first; (0, 2) comes to 2.86.
    EXPECT_EQ(attacker->GetRecenAtkPos(RoleHandle(target)), Vector2(2.5f, 0));
    *target->atkPosArr = {{-2.5f, 0, 0}, {2.5f, 0, 0}};
    // The same two slots in the other order give the other answer, so the list decides a tie and
    // not the side.
    EXPECT_EQ(attacker->GetRecenAtkPos(RoleHandle(target)), Vector2(-2.5f, 0));
}

TEST_F(RoleControlTest, DistanceDividesOnlyTheVerticalOffsetByTheFactor) {
    struct Case {
        Vector3 a, b;
        float yRate, expected;
    };
    // The fourth case is a 3-4-5 triangle: 1.6 up, divided by 0.4, is 4, and with 3 across the
    // distance is 5. The fifth shows that depth counts at its full value, undivided.
    for (const Case& c : {
             Case{{0, 0, 0}, {0, 1, 0}, 0.7f, 1 / 0.7f},
             Case{{0, 0, 0}, {1, 0, 0}, 0.7f, 1},
             Case{{1, 1, 0}, {1, 0, 0}, 0.6f, 1 / 0.6f},
             Case{{0, 0, 0}, {3, 0.4f * 4, 0}, 0.4f, 5},
             Case{{0, 0, 2}, {0, 0, 0}, 0.7f, 2},
             Case{{2, 2, 2}, {2, 2, 2}, 0.7f, 0},
         }) {
        EXPECT_FLOAT_EQ(SteeringForSeek::Distance(c.a, c.b, c.yRate), c.expected);
        // Swapping the two points must not change the result.
        EXPECT_FLOAT_EQ(SteeringForSeek::Distance(c.b, c.a, c.yRate), c.expected);
    }
}

TEST_F(RoleControlTest, TheSeekArrivesWithinItsStopDistanceFlatOnAPlane) {
    Handle<SceneObject> object = SceneObject::Create("Unit");
    object->transform().SetPosition({1, 1, 0.1f});
    Handle<LocomotionController> vehicle = object->AddComponent<LocomotionController>();
    Handle<SteeringForSeek> seek = object->AddComponent<SteeringForSeek>();
    // The vehicle, the factor and the stop distance are set by hand, so the numbers below depend
    // on nothing else.
    seek->m_vehicle = vehicle;
    seek->YRate = 0.5f;
    seek->stopDistance = 1;
    EXPECT_FALSE(seek->IsReach()); // no target position yet
    seek->targetPosition = Vector3{1, 1.5f, 0.1f};
    EXPECT_TRUE(seek->IsReach()); // 0.5 / 0.5 = 1
    // 0.51 / 0.5 = 1.02, just over the stop distance of 1, while exactly 1 still counts as
    // arrived.
    seek->targetPosition = Vector3{1, 1.51f, 0.1f};
    EXPECT_FALSE(seek->IsReach());
    seek->targetPosition = Vector3{1.8f, 1, 0.9f}; // 0.8 across, 0.8 deep
    // The depth counts here: the root of 0.64 + 0.64 is 1.13, more than 1.
    EXPECT_FALSE(seek->IsReach());
    vehicle->isPlane = true;
    // On a plane the depth is dropped, and the 0.8 across is within the stop distance.
    EXPECT_TRUE(seek->IsReach());
}

TEST_F(RoleControlTest, TheArmTableAddsTheNamedClassOfEveryArmAndNothingForUnknownNumbers) {
    struct Arm {
        int number;
        const char* hero;
        const char* soldier;
    };
    // The table runs from 1 to 8 and then 10. Number 10 reuses the class of arm 2 for its hero and
    // has no soldier.
    for (const Arm& arm : {Arm{1, "BuBingHeroControl", "BuBingSoliderControl"},
                           Arm{2, "TanKeHeroControl", "TanKeSoliderControl"},
                           Arm{3, "FeiJiHeroControl", "FeiJiSoliderControl"},
                           Arm{4, "ZhuangJiaHeroControl", "ZhuangJiaSoliderControl"},
                           Arm{5, "DiPaoHeroControl", "DiPaoSoliderControl"},
                           Arm{6, "GaoSheHeroControl", "GaoSheSoliderControl"},
                           Arm{7, "YunShuHeroControl", "YunShuSoliderControl"},
                           Arm{8, "YiLiaoHeroControl", "YiLiaoSoliderControl"},
                           Arm{10, "TanKeHeroControl", nullptr}}) {
        Handle<SceneObject> heroObject = SceneObject::Create("Hero");
        RoleHandle hero = AddArmControl(*heroObject, kArmControls, arm.number, true);
        ASSERT_TRUE(hero) << arm.number;
        // Compares the name of the object's real class, so an arm that fell back to a base class
        // such as the infantry one would fail.
        EXPECT_EQ(DynamicTypeOf(hero.Get()).name, arm.hero);
        // Exactly one control may land on the object; a second one would also run the unit.
        EXPECT_EQ(heroObject->GetComponents<RoleControl>().size(), 1u);

        Handle<SceneObject> soldierObject = SceneObject::Create("Soldier");
        RoleHandle soldier = AddArmControl(*soldierObject, kArmControls, arm.number, false);
        if (!arm.soldier) {
            EXPECT_FALSE(soldier) << "10 is a hero type only";
            continue;
        }
        ASSERT_TRUE(soldier) << arm.number;
        EXPECT_EQ(DynamicTypeOf(soldier.Get()).name, arm.soldier);
    }
    // The other arms are the infantry behaviour; the medics stand on the medic base.
    Handle<SceneObject> tank = SceneObject::Create("Tank");
    // As succeeds for a derived class, so this checks the inheritance that the exact names above
    // cannot show.
    EXPECT_TRUE(AddArmControl(*tank, kArmControls, 2, true).As<BuBingHeroControl>());
    Handle<SceneObject> medic = SceneObject::Create("Medic");
    EXPECT_TRUE(AddArmControl(*medic, kArmControls, 8, false).As<HpCarControl>());

    // The gap at 9 and the numbers on either side of the table. An unknown number must give an
    // empty handle and leave no component behind on the object.
    for (int unknown : {0, 9, 11, -1}) {
        Handle<SceneObject> object = SceneObject::Create("Unknown");
        EXPECT_FALSE(AddArmControl(*object, kArmControls, unknown, true));
        EXPECT_FALSE(AddArmControl(*object, kArmControls, unknown, false));
        EXPECT_TRUE(object->GetComponents<RoleControl>().empty());
    }
}

TEST_F(RoleControlTest, TheControlsCarryTheirReflectedNamesAndNamespaces) {
    Handle<BuBingHeroControl> hero = Unit<BuBingHeroControl>("Hero");
    // The hero's class derives directly from the role class, so one step up its type information
    // must arrive there.
    const TypeInfo& role = *DynamicTypeOf(hero.Get()).base;
    EXPECT_EQ(role.name, "RoleControl");
    EXPECT_EQ(role.nameSpace, "BattleSystemMachine");
    EXPECT_EQ(DynamicTypeOf(hero.Get()).nameSpace, "");
    // Asserted before the next line dereferences the result, since the lookup gives null for an
    // unknown name.
    ASSERT_TRUE(role.FindField("HadDieSoliderNum"));
    // Reflection tells a property from a plain field, and the two members checked here stand for
    // one of each.
    EXPECT_TRUE(role.FindField("HadDieSoliderNum")->isProperty);
    ASSERT_TRUE(role.FindField("atkDist"));
    EXPECT_FALSE(role.FindField("atkDist")->isProperty);
}

TEST_F(RoleControlTest, HeroesAndSoldiersGetTheirStateTableInOrderWithTheOpeningStateLast) {
    Handle<BuBingHeroControl> unit = Unit<BuBingHeroControl>("Hero");
    const FSMStateManager<RoleControl>& machine = unit->GetFSMMachine();
    std::vector<int> ids;
    for (const auto& [id, state] : machine.FSMStateDict)
        ids.push_back(static_cast<int>(id));
    // The ids are not sorted, so the dictionary keeps the order in which the states were added,
    // and that order is what is pinned here. The numbers are enum values, so renumbering the enum
    // breaks this list too.
    EXPECT_EQ(ids, (std::vector<int>{15, 2, 4, 6, 5, 7, 8, 9, 10, 11, 13, 14, 1}));
    EXPECT_EQ(machine.GetCurrentState(), nullptr); // the spawner and the battle start choose the first state
    // Lists the transitions a state accepts, in the order they were added. The state must be
    // registered, because its pointer is used unchecked.
    auto accepts = [&](FSMStateID id) {
        std::vector<int> out;
        for (const auto& [t, to] : machine.GetFSMState(id)->FsmStateDict)
            out.push_back(static_cast<int>(t));
        return out;
    };
    // Transitions 13, 5 and 14 are in each of the five lists from here on; the rest differ from
    // state to state.
    EXPECT_EQ(accepts(FSMStateID::ReadyState), (std::vector<int>{1, 13, 5, 14}));
    EXPECT_EQ(accepts(FSMStateID::WalkState), (std::vector<int>{6, 13, 2, 7, 5, 14}));
    EXPECT_EQ(accepts(FSMStateID::WaitAttackState), (std::vector<int>{13, 4, 6, 2, 7, 5, 14}));
    EXPECT_EQ(accepts(FSMStateID::NorLinkAtkThreeState), (std::vector<int>{13, 11, 2, 5, 14}));
    EXPECT_EQ(accepts(FSMStateID::DizzinessState), (std::vector<int>{2, 13, 11, 5, 14}));
    // No transition leads out of the dying state, so a unit in it cannot be moved on by one.
    EXPECT_TRUE(accepts(FSMStateID::DieState).empty());
}

} // namespace
} // namespace garrison::testing
