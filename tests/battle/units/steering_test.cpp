// Steering forces, the vehicle's force sum, the locomotion's integration and the radars, on real frames
// (fast mode: 1/45 s a frame) and the real physics queries.

#include "battle/units/steering.h"
#include "engine/physics/character_controller.h"
#include "engine/physics/collider.h"
#include "engine/physics/collider2d.h"
#include "engine/random.h"
#include "engine/reflect.h"
#include "log_capture.h"
#include "world_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace garrison::testing {
namespace {

// Builds small scenes out of units, walls and neighbours, advances the world by counted frames,
// and checks the forces, velocities and lists that result. A vehicle gathers the forces on its
// object at start and sums them on a timer, the locomotion turns that sum into velocity and
// movement, and the forces read or even reset that same velocity. Many cases therefore depend on
// order: what is set before creation, before the first frame or after a disable. Some tests call
// GetForce or ComputeFinalSteeringForce directly, so that they need not wait for the timer.
constexpr int kWallLayer = 8;
constexpr int kPlayerLayer = 10;
constexpr LayerMask kWalls{1 << kWallLayer};
// One frame in seconds. The frame counts below follow from it: 0.2 s lies between 8 and 10 frames,
// 0.5 s is 22.5 frames and so needs 23, and 2 s is 90.
constexpr float kFrame = 1.0f / 45;

// A force that pushes with a fixed vector while enabled, and counts how often it was asked.
class ConstantForce : public Steering {
public:
    // The count goes up before the enabled check, so it measures how often the vehicle asks,
    // including requests that a disabled force answers with zero.
    Vector3 GetForce() override {
        Steering::GetForce();
        ++asked;
        // The value of -1 marks a missing vehicle, so a test that expects a zero velocity cannot
        // pass merely because no vehicle was found.
        seenVelocity = vehicle() ? vehicle()->velocity : Vector3(-1);
        return enabled() ? force : Vector3(0);
    }
    Vector3 force{0};
    Vector3 seenVelocity{0};
    int asked = 0;
};

// Places objects and default forces for the tests. Start-up work happens in the first Frames call,
// so values written after a helper returns still count for it, while values needed at creation
// require HoldActivation.
class SteeringTest : public WorldTest {
protected:
    static Handle<SceneObject> Place(const std::string& name, Vector3 position, int layer = 0) {
        Handle<SceneObject> object = SceneObject::Create(name);
        object->transform().SetPosition(position);
        object->layer = layer;
        return object;
    }
    // A solid box on the wall layer, from its lower to its upper corner.
    static Handle<SceneObject> Wall(Vector3 from, Vector3 to) {
        // The box is centred on the midpoint and sized by the difference: corners (2.9, -0.5, -1)
        // and (3.1, 0.5, 1) give centre (3, 0, 0) and size (0.2, 1, 2). Each component of `from`
        // must be the lower one, or the size turns negative.
        Handle<SceneObject> wall = Place("Wall", (from + to) * 0.5f, kWallLayer);
        wall->AddComponent<BoxCollider>()->SetSize(to - from);
        return wall;
    }
    // A started vehicle with a seek force, as the unit templates have them.
    static Handle<LocomotionController> Mover(Handle<SceneObject> object, float maxSpeed = 1.2f, float maxForce = 20) {
        // The limits are written before any frame runs, so code that copies them at start, such as
        // the seek's maxSpeed, sees these values and not the defaults.
        Handle<LocomotionController> mover = object->AddComponent<LocomotionController>();
        mover->maxSpeed = maxSpeed;
        mover->maxForce = maxForce;
        return mover;
    }
    // Signed degrees from the x axis in the xy plane, positive towards +y. Depth is ignored, so
    // results that turn about y need another check.
    static float AngleOf(Vector3 v) { return std::atan2(v.y, v.x) * math::kRad2Deg; }
};

TEST_F(SteeringTest, TheBattleDistanceCountsVerticalOffsetsMoreByOneOverTheRate) {
    // A purely vertical offset of 1 at a rate of 0.7 counts as 1 / 0.7 = 1.4286, while a
    // horizontal offset of 1 stays 1.
    EXPECT_NEAR(SteeringForSeek::Distance({0, 1, 0}, {0, 0, 0}, 0.7f), 1.4286f, 1e-4f);
    EXPECT_FLOAT_EQ(SteeringForSeek::Distance({1, 0, 0}, {0, 0, 0}, 0.7f), 1);
}

TEST_F(SteeringTest, TheSeekHeadsForItsTargetAndOnArrivalStopsTheVehicleForGood) {
    Handle<SceneObject> unit = Place("Unit", {0, 0, 0});
    Handle<LocomotionController> mover = Mover(unit);
    Handle<SteeringForSeek> seek = unit->AddComponent<SteeringForSeek>();
    seek->YRate = 0.7f;
    seek->stopDistance = 0.5f;
    Frames(1);
    EXPECT_EQ(seek->m_vehicle.Raw(), mover.Raw());
    EXPECT_FLOAT_EQ(seek->maxSpeed, 1.2f) << "taken from the vehicle at start";
    EXPECT_EQ(seek->GetForce(), Vector3(0)) << "no target position";

    // The offset (3, 4) has length 5, so the desired velocity at speed 1.2 is (0.72, 0.96).
    // Subtracting the current (0.5, 0) leaves a force of (0.22, 0.96).
    seek->targetPosition = Vector3{3, 4, 0};
    mover->velocity = {0.5f, 0, 0};
    Vector3 force = seek->GetForce();
    EXPECT_NEAR(seek->expectationVelocity.x, 0.72f, 1e-5f);
    EXPECT_NEAR(seek->expectationVelocity.y, 0.96f, 1e-5f);
    EXPECT_NEAR(force.x, 0.22f, 1e-5f) << "the desired velocity less the vehicle's";
    EXPECT_NEAR(force.y, 0.96f, 1e-5f);
    seek->SetEnabled(false);
    EXPECT_EQ(seek->GetForce(), Vector3(0));
    seek->SetEnabled(true);

    // Within the stop distance by battle distance (0.3 / 0.7 = 0.43), not by plain distance alone.
    seek->targetPosition = Vector3{0.2f, 0.3f, 0};
    EXPECT_TRUE(seek->IsReach());
    EXPECT_EQ(seek->GetForce(), Vector3(0));
    // The velocity was still (0.5, 0, 0) up to this point and no frame has run since, so it is
    // GetForce itself that clears it on arrival.
    EXPECT_EQ(mover->velocity, Vector3(0));
    // The plain distance hardly differs from the previous target's, 0.36 against 0.3606, yet this
    // one is outside the stop distance because its whole offset is vertical.
    seek->targetPosition = Vector3{0, 0.36f, 0}; // 0.514 by battle distance, 0.36 plainly
    EXPECT_FALSE(seek->IsReach());
    EXPECT_NE(seek->GetForce(), Vector3(0));

    // On a plane vehicle depth does not count, for the force as for IsReach.
    seek->targetPosition = Vector3{0.1f, 0, 3};
    EXPECT_NE(seek->GetForce(), Vector3(0));
    // The same target changes from not reached to reached: with depth the offset is about 3,
    // without it 0.1, which is below the stop distance of 0.5.
    mover->isPlane = true;
    EXPECT_TRUE(seek->IsReach());
    EXPECT_EQ(seek->GetForce(), Vector3(0));
}

TEST_F(SteeringTest, AFollowedTargetRefreshesThePositionOnlyWhileItsObjectIsActive) {
    Handle<SceneObject> unit = Place("Unit", {0, 0, 0});
    Mover(unit);
    Handle<SteeringForSeek> seek = unit->AddComponent<SteeringForSeek>();
    Handle<SceneObject> leader = Place("Leader", {5, 0, 0});
    seek->target = Handle<Transform>(&leader->transform());
    Frames(1);
    // GetForce is what copies the followed transform into targetPosition, so the stored position
    // is only as fresh as the last call.
    seek->GetForce();
    EXPECT_EQ(seek->targetPosition, Vector3(5, 0, 0));
    // The leader moves after being deactivated. The seek keeps the last position it saw while the
    // leader was active and neither follows it to x = 7 nor loses its target.
    leader->SetActive(false);
    leader->transform().SetPosition({7, 0, 0});
    seek->GetForce();
    EXPECT_EQ(seek->targetPosition, Vector3(5, 0, 0));
}

TEST_F(SteeringTest, TheVehicleSortsItsForcesOnceAndSumsThemByWeightOverMassClamped) {
    Handle<SceneObject> unit = Place("Unit", {0, 0, 0});
    // The forces are added in the order 5, fan, -3, so the expected list can only come from
    // sorting and not from the order of the components.
    Handle<ConstantForce> late = unit->AddComponent<ConstantForce>();
    late->sort = 5;
    late->force = {1, 0, 0};
    late->weight = 2;
    Handle<SteeringForSectorObstacle> sector = unit->AddComponent<SteeringForSectorObstacle>();
    Handle<ConstantForce> early = unit->AddComponent<ConstantForce>();
    early->sort = -3;
    early->force = {0, 3, 0};
    Handle<Vehicle> vehicle = unit->AddComponent<Vehicle>();
    vehicle->maxForce = 100;
    vehicle->mass = 2;
    // The vehicle collects and sorts its forces at start, so all of them have to be on the object
    // before this frame.
    Frames(1);
    ASSERT_EQ(vehicle->steerings.size(), 3u);
    EXPECT_EQ(vehicle->steerings[0].Raw(), early.Raw());
    EXPECT_EQ(vehicle->steerings[1].Raw(), late.Raw());
    EXPECT_EQ(vehicle->steerings[2].Raw(), sector.Raw()) << "the fan force sorts last (999)";
    EXPECT_EQ(late->asked, 1) << "computed at once";
    // The weighted sum is 2 * (1, 0) + (0, 3) = (2, 3), and dividing by the mass of 2 gives (1,
    // 1.5). The fan adds nothing because the vehicle stands still.
    EXPECT_EQ(vehicle->steeringForce, Vector3(1, 1.5f, 0));
    EXPECT_EQ(vehicle->acceleratedSpeed, Vector3(1, 1.5f, 0));

    // Every 0.2 s of game time, not every frame.
    Frames(8);
    // Eight frames after the first computation only 0.178 s have passed. Two more make 0.222 s,
    // which crosses the interval once.
    EXPECT_EQ(late->asked, 1);
    Frames(2);
    EXPECT_EQ(late->asked, 2);

    // The limit applies to acceleratedSpeed alone: steeringForce keeps the full (2, 3) of length
    // 3.6, while the acceleration is shortened to 0.5 in the same direction.
    vehicle->maxForce = 0.5f;
    vehicle->mass = 0; // counts as 1 rather than making the force infinite
    vehicle->ComputeFinalSteeringForce();
    EXPECT_EQ(vehicle->steeringForce, Vector3(2, 3, 0));
    EXPECT_NEAR(math::Magnitude(vehicle->acceleratedSpeed), 0.5f, 1e-6f);
    EXPECT_NEAR(AngleOf(vehicle->acceleratedSpeed), AngleOf({2, 3, 0}), 1e-4f);

    // A disabled vehicle keeps its last result; a zero sum gives zero acceleration.
    vehicle->SetEnabled(false);
    // With the forces now zero, a computation that ignored the disabled state would drop the
    // acceleration to zero. The unchanged 0.5 shows that the call returned early.
    early->force = late->force = Vector3(0);
    vehicle->ComputeFinalSteeringForce();
    EXPECT_NEAR(math::Magnitude(vehicle->acceleratedSpeed), 0.5f, 1e-6f);
    vehicle->SetEnabled(true);
    vehicle->ComputeFinalSteeringForce();
    EXPECT_EQ(vehicle->acceleratedSpeed, Vector3(0));
}

TEST_F(SteeringTest, AVehicleWithoutMaximumForceNeverAcceleratesAndSaysSoAtStart) {
    // The capture has to exist before the first frame, because the warning is written when the
    // vehicle starts.
    LogCapture log(Log::Level::Warning);
    Handle<SceneObject> unit = Place("Stuck", {0, 0, 0});
    Handle<LocomotionController> mover = Mover(unit, 1, 0);
    Handle<ConstantForce> push = unit->AddComponent<ConstantForce>();
    push->force = {5, 0, 0};
    // Twenty frames are 0.44 s, long enough for the timer to compute the force more than once and
    // for any acceleration to show as movement.
    Frames(20);
    EXPECT_EQ(mover->acceleratedSpeed, Vector3(0));
    EXPECT_EQ(unit->transform().position(), Vector3(0));
    EXPECT_TRUE(log.Contains("Stuck: the vehicle's maxForce is 0"));
    // Scaling the push's direction to a length of -2 would send the unit backwards, so a negative
    // limit has to count as none.
    mover->maxForce = -2; // not a reversed push either
    mover->ComputeFinalSteeringForce();
    EXPECT_EQ(mover->acceleratedSpeed, Vector3(0));
}

TEST_F(SteeringTest, ForcesRunInOrderSoAnArrivedSeekHidesTheVelocityFromTheForcesAfterIt) {
    Handle<SceneObject> unit = Place("Unit", {0, 0, 0});
    Handle<LocomotionController> mover = Mover(unit);
    Handle<SteeringForSeek> seek = unit->AddComponent<SteeringForSeek>();
    seek->stopDistance = 1;
    Handle<ConstantForce> after = unit->AddComponent<ConstantForce>();
    // This places the force behind the seek in the sorted list. The test depends on that order,
    // since the velocity it records is whatever the earlier forces left.
    after->sort = 1;
    Frames(1);
    seek->targetPosition = Vector3{0.5f, 0, 0};
    mover->velocity = {0.3f, 0, 0};
    mover->ComputeFinalSteeringForce();
    // The vehicle had 0.3 when the computation began. The seek found its target 0.5 away, inside
    // the stop distance of 1, and cleared the velocity before this force was asked.
    EXPECT_EQ(after->seenVelocity, Vector3(0));
    EXPECT_EQ(mover->acceleratedSpeed, Vector3(0));
}

TEST_F(SteeringTest, TheShellSortOrdersByTheComparisonAlsoByName) {
    // The inputs cover the empty and the single list, an odd count, repeated values and a fully
    // reversed list of eleven, where elements have to travel the whole length.
    for (std::vector<int> values :
         {std::vector<int>{}, {4}, {5, 1, 4, 2, 3}, {9, 8, 7, 6, 5, 4, 3, 2, 1, 0, -1}, {2, 2, 1, 3, 1}}) {
        std::vector<int> sorted = values;
        std::sort(sorted.begin(), sorted.end());
        Vehicle::Sort(values, [](int a, int b) { return a < b; });
        EXPECT_EQ(values, sorted);
    }

    Handle<SceneObject> unit = Place("Unit", {0, 0, 0});
    std::vector<Handle<Steering>> forces;
    for (int sort : {3, -1, 7, 0}) {
        Handle<ConstantForce> force = unit->AddComponent<ConstantForce>();
        force->sort = sort;
        // The list is typed as handles to the base class because that is the element type the
        // reflected Sort is called with. A list of the derived handles would be a different type.
        forces.emplace_back(force.Raw());
    }
    // The lookup takes the name and the parameter count, here the list and the comparison. The
    // checks on the result come first because Invoke is called through this pointer.
    const MethodInfo* byName = ClassType<Vehicle>().FindMethod("Sort", 2);
    ASSERT_NE(byName, nullptr);
    EXPECT_TRUE(byName->isStatic);
    std::function<bool(Handle<Steering>, Handle<Steering>)> descending = [](Handle<Steering> a, Handle<Steering> b) {
        return a->sort > b->sort;
    };
    Value args[2] = {ToValue(forces), ToValue(descending)};
    byName->Invoke(Value(), args);
    // The result is read back from args[0] and not from `forces`: the boxed list is what Invoke
    // works on, and the local vector keeps its old order.
    std::vector<Handle<Steering>> result = FromValue<std::vector<Handle<Steering>>>(args[0]);
    std::vector<int> order;
    for (const Handle<Steering>& force : result)
        order.push_back(force->sort);
    EXPECT_EQ(order, (std::vector<int>{7, 3, 0, -1})) << "the caller's array is sorted";
}

TEST_F(SteeringTest, TheLocomotionClampsAgainstTheSpeedOfItsFirstStartAndStopsWhenDisabled) {
    Handle<SceneObject> unit = Place("Unit", {0, 0, 0});
    Handle<LocomotionController> mover = Mover(unit, 2, 100);
    Handle<ConstantForce> push = unit->AddComponent<ConstantForce>();
    push->force = {45, 0, 0}; // one unit per second more each frame
    // Disabling before the first frame postpones the start, and with it the capture of
    // sqrMaxSpeed. That is why the later speed of 3 is captured as 9 and not the earlier 2 as 4.
    mover->SetEnabled(false);
    mover->maxSpeed = 2; // the spawner's speed, then the state's
    Frames(1);
    EXPECT_FALSE(mover->HasStarted()) << "the start waits for the first enable";
    mover->maxSpeed = 3;
    mover->SetEnabled(true);
    Frames(1); // the first force is computed after this frame's move
    EXPECT_FLOAT_EQ(mover->sqrMaxSpeed, 9);
    EXPECT_EQ(mover->velocity, Vector3(0));
    EXPECT_EQ(mover->acceleratedSpeed, Vector3(45, 0, 0));
    const float before = unit->transform().position().x;
    // From here each frame adds 45 / 45 = 1 to the speed, so the expected values are 1, then 3
    // after two more frames. The next step would give 4, whose square of 16 exceeds 9.
    Frames(1);
    EXPECT_NEAR(mover->velocity.x, 1, 1e-5f);
    EXPECT_NEAR(unit->transform().position().x - before, kFrame, 1e-6f) << "moved by velocity x frame time";
    Frames(2);
    EXPECT_NEAR(mover->velocity.x, 3, 1e-5f);
    Frames(1);
    EXPECT_NEAR(mover->velocity.x, 3, 1e-5f) << "clamped to maxSpeed";

    // A lower maxSpeed clamps only once the speed's square passes the one captured at start.
    mover->maxSpeed = 1;
    push->force = Vector3(0);
    // The explicit call puts the zero push into effect at once. Waiting for the timer would leave
    // the old acceleration of 45 active for some of the next frames.
    mover->ComputeFinalSteeringForce();
    Frames(10);
    EXPECT_NEAR(mover->velocity.x, 3, 1e-5f) << "3 squared is not above 9";
    push->force = {45, 0, 0};
    mover->ComputeFinalSteeringForce();
    // One push raises the speed from 3 to 4. Now 16 is above the captured 9, and the clamp uses
    // the current maxSpeed of 1, so the unit slows down although it is pushed forward.
    Frames(1);
    EXPECT_FLOAT_EQ(mover->sqrMaxSpeed, 9) << "frozen";
    EXPECT_NEAR(mover->velocity.x, 1, 1e-5f) << "then the new maxSpeed";

    mover->SetEnabled(false);
    EXPECT_EQ(mover->velocity, Vector3(0));
    const Vector3 stopped = unit->transform().position();
    // The last push was forward, so a stopped position over five frames shows that no movement is
    // applied while the component is disabled.
    Frames(5);
    EXPECT_EQ(unit->transform().position(), stopped);
}

TEST_F(SteeringTest, ThePlaneDropsDepthAndACharacterControllerDoesTheMoving) {
    Handle<SceneObject> unit = Place("Unit", {0, 0, 0});
    Handle<CharacterController> controller = unit->AddComponent<CharacterController>();
    Handle<LocomotionController> mover = Mover(unit, 10, 1000);
    mover->isPlane = true;
    Handle<ConstantForce> push = unit->AddComponent<ConstantForce>();
    // The push is equal in x and z, so the only reason for z to stay zero is the plane setting.
    // The limits of 10 and 1000 are too high to clamp anything here.
    push->force = {45, 0, 45};
    // The first frame only computes the force, the second moves: one frame at speed 1 covers 1 /
    // 45 of a unit.
    Frames(2);
    EXPECT_EQ(mover->ch.Raw(), controller.Raw());
    EXPECT_EQ(mover->velocity.z, 0);
    EXPECT_NEAR(controller->velocity().x, 1, 1e-4f) << "the simple move is per second";
    EXPECT_NEAR(unit->transform().position().x, kFrame, 1e-5f);
    EXPECT_NEAR(unit->transform().position().z, 0, 1e-6f);
    EXPECT_LT(unit->transform().position().y, 0) << "the controller's gravity";
}

TEST_F(SteeringTest, AUnitWalksToItsTargetAroundAFriendInTheWayAndStopsThere) {
    // The template's set: seek, fan of rays on the own side's layer, radar; the spawner's values.
    auto unitAt = [](const std::string& name, Vector3 position) {
        Handle<SceneObject> unit = Place(name, position, kPlayerLayer);
        Handle<BoxCollider> box = unit->AddComponent<BoxCollider>();
        box->isTrigger = true;
        box->SetSize({0.4f, 0.4f, 0.1f});
        Handle<LocomotionController> mover = Mover(unit, 1.2f, 20);
        unit->AddComponent<SteeringForSeek>();
        Handle<SteeringForSectorObstacle> sector = unit->AddComponent<SteeringForSectorObstacle>();
        sector->weight = 0.6f;
        sector->maxSeeAhead = 0.7f;
        sector->viewAngle = 120;
        // The mask is the layer both units stand on, which makes the friend an obstacle for the
        // walker's rays.
        sector->mask = LayerMask{1 << kPlayerLayer};
        return mover;
    };
    Handle<LocomotionController> walker = unitAt("Walker", {0, 0, 0});
    Handle<LocomotionController> friendUnit = unitAt("Friend", {2, 0, 0});
    Handle<SteeringForSeek> seek = walker->GetComponent<SteeringForSeek>();
    seek->stopDistance = 0.3f;
    seek->YRate = 0.7f;
    seek->targetPosition = Vector3{5, 0, 0};
    Frames(1);
    // The step between rays is the angle whose arc is 0.3 long at the look-ahead distance: 0.3 /
    // 0.7 = 0.4286 radians, or about 24.6 degrees.
    EXPECT_FLOAT_EQ(walker->GetComponent<SteeringForSectorObstacle>()->intervalAngle, 0.3f / 0.7f * 57.29578f);

    float closest = 100;
    int frames = 0;
    // The limit of 675 frames, 15 s, keeps a stuck walker from looping without end. The direct way
    // takes about 4 s at speed 1.2, which leaves ample time for the detour.
    for (; frames < 45 * 15 && !seek->IsReach(); ++frames) {
        Frames(1);
        // The distance is sampled after every frame, since the closest approach happens somewhere
        // on the way and cannot be read from the end position.
        closest = std::min(closest, math::Distance(walker->transform().position(), friendUnit->transform().position()));
    }
    EXPECT_TRUE(seek->IsReach()) << "after " << frames << " frames";
    // Straight through, the centres would pass within 0.02 of each other; around, they keep 0.28 apart.
    EXPECT_GT(closest, 0.2f) << "went around the friend rather than through it";
    // The friend has a seek too but was given no target position, so it must not move, not even
    // while the walker passes close by.
    EXPECT_EQ(friendUnit->transform().position(), Vector3(2, 0, 0));
    Frames(45);
    EXPECT_TRUE(seek->IsReach()) << "no drift after arrival";
    EXPECT_EQ(walker->velocity, Vector3(0));
}

TEST_F(SteeringTest, TheFanForceTakesTheFirstFreeDirectionInTurnAndGivesUpAtHalfTheViewAngle) {
    Handle<SceneObject> unit = Place("Unit", {0, 0, 0});
    Handle<LocomotionController> mover = Mover(unit, 1, 6);
    // Activation is held so that the fields are in place before the component's creation step
    // runs, as they would be when loaded from a template. The sort of 3 is then overwritten with
    // 999.
    World::Get().HoldActivation();
    Handle<SteeringForSectorObstacle> sector = unit->AddComponent<SteeringForSectorObstacle>();
    sector->mask = kWalls;
    sector->sort = 3; // as a template may have it
    World::Get().ReleaseActivation();
    Frames(1);
    // Repeats the component's own derivation for a look-ahead of 5: 0.3 / 5 = 0.06 radians, or
    // 3.4377 degrees. The expected directions below are whole multiples of this step.
    const float a = 0.3f / 5 * 57.29578f;
    EXPECT_NEAR(sector->intervalAngle, 3.4377f, 1e-4f);
    EXPECT_EQ(sector->sort, 999);
    EXPECT_FLOAT_EQ(sector->expandRate, 6) << "lowered to the vehicle's maxForce";

    mover->SetEnabled(false); // holds the velocity the test gives it through the frames below
    // This has to follow the disable, which itself sets the velocity to zero.
    mover->velocity = {1, 0, 0};
    EXPECT_EQ(sector->GetForce(), Vector3(0)) << "nothing ahead";

    // A box ahead, even about the way: up to ±2a blocked, and of ±3a the positive turn comes first.
    Handle<SceneObject> even = Wall({2.9f, -0.5f, -1}, {3.1f, 0.5f, 1});
    EXPECT_NEAR(AngleOf(sector->GetForce()), 3 * a, 1e-3f);
    Destroy(even.Get());
    // A frame passes after the Destroy so that the old box is gone before the next one is placed
    // and the rays are cast again.
    Frames(1);

    // A box ahead reaching higher than lower: +a, -a and +2a are blocked, -2a is free.
    Handle<SceneObject> box = Wall({2.9f, -0.2f, -1}, {3.1f, 0.8f, 1});
    Vector3 force = sector->GetForce();
    EXPECT_EQ(sector->obstacleObj.Raw(), box.Raw());
    EXPECT_NEAR(math::Magnitude(force), 6, 1e-5f);
    EXPECT_NEAR(AngleOf(force), -2 * a, 1e-3f);
    sector->SetEnabled(false);
    EXPECT_EQ(sector->GetForce(), Vector3(0));
    sector->SetEnabled(true);
    Destroy(box.Get());
    Frames(1);

    // Walled in on three sides, with a gap low on the right that only the 26th pair (-89.38) finds.
    Wall({1, -2, -1}, {1.5f, 2, 1});
    Wall({-0.5f, 1, -1}, {1.5f, 1.5f, 1});
    // The bottom starts at x = 0.05. At -89.38 degrees the ray is only 0.016 to the right when it
    // leaves the box's depth at y = -1.5, so it slips past, while the step before, at -85.94, is
    // already at 0.07 when it reaches y = -1.
    Handle<SceneObject> bottom = Wall({0.05f, -1.5f, -1}, {1.5f, -1, 1});
    force = sector->GetForce();
    EXPECT_EQ(mover->velocity, Vector3(1, 0, 0));
    EXPECT_NEAR(AngleOf(force), -26 * a, 1e-3f);
    // These two lines guard the test's own arithmetic: with a view of 180 degrees the last pair
    // allowed is the 26th, at 89.38, since the 27th would be at 92.8.
    EXPECT_LT(26 * a, 90.0f);
    EXPECT_GT(27 * a, 90.0f);

    // Closed: nothing ahead of the wall of 90 degrees is free, and the scan ends there although the back is open.
    Destroy(bottom.Get());
    Frames(1);
    Wall({-0.5f, -1.5f, -1}, {1.5f, -1, 1});
    EXPECT_EQ(sector->GetForce(), Vector3(0));
    // Half of 360 lets the scan turn past the left edge of the walls at x = -0.5, which begins
    // about 117 degrees from the heading.
    sector->viewAngle = 360;
    EXPECT_NE(sector->GetForce(), Vector3(0)) << "a wider view finds the way back";
    sector->viewAngle = 180;

    // A step of 0 or less (or none at all) scans the velocity's own direction alone instead of without end.
    for (float step : {0.0f, -3.0f, std::nanf(""), INFINITY}) {
        sector->intervalAngle = step;
        // The heading itself points at the wall at x = 1, so a scan of that one direction gives
        // zero. The test would hang here if one of these steps kept the loop from reaching its
        // end.
        EXPECT_EQ(sector->GetForce(), Vector3(0));
    }
}

TEST_F(SteeringTest, TheSingleRayPushesAlongTheNormalOfWhatItHits) {
    Handle<SceneObject> unit = Place("Unit", {0, 0, 0});
    Handle<LocomotionController> mover = Mover(unit, 1, 4);
    Handle<SteeringForColideObstacle> ray = unit->AddComponent<SteeringForColideObstacle>();
    ray->mask = kWalls;
    ray->maxSeeAhead = 3;
    Frames(1);
    // The push strength is lowered to the vehicle's maxForce of 4 at start, which sets the length
    // expected below.
    EXPECT_FLOAT_EQ(ray->expandRate, 4);
    Handle<SceneObject> wall = Place("Wall", {2, 0, 0}, kWallLayer);
    wall->AddComponent<BoxCollider2D>()->SetSize({1, 4});
    EXPECT_EQ(ray->GetForce(), Vector3(0)) << "standing still";
    // The large depth component does not turn the ray away: the wall's near side at x = 1.5 is
    // still hit, and the force is its normal (-1, 0) times 4, without any z.
    mover->velocity = {1, 0, 5};
    EXPECT_EQ(ray->GetForce(), Vector3(-4, 0, 0));
    mover->velocity = {-1, 0, 0};
    EXPECT_EQ(ray->GetForce(), Vector3(0));
    // A miss also clears the stored desired velocity, so the value from the previous hit does not
    // stay behind.
    EXPECT_EQ(ray->expectationVelocity, Vector3(0));
}

TEST_F(SteeringTest, TheWallForceTurnsOnlyWhenAWallStandsBetweenTheUnitAndItsTarget) {
    Handle<SceneObject> unit = Place("Unit", {0, 0, 0});
    Handle<LocomotionController> mover = Mover(unit, 1, 20);
    // Here the component is created at once, while its look-ahead is still 0, and the division by
    // it gives an infinite step. Setting maxSeeAhead afterwards would come too late for
    // intervalAngle.
    EXPECT_TRUE(std::isinf(unit->AddComponent<SteeringWallObstacle>()->intervalAngle)) << "no look-ahead by default";

    // Set before creation, as a template does.
    Handle<SceneObject> other = Place("Other", {0, 0, 0});
    mover = Mover(other, 1, 20);
    World::Get().HoldActivation();
    Handle<SteeringWallObstacle> force = other->AddComponent<SteeringWallObstacle>();
    force->maxSeeAhead = 5;
    force->mask = kWalls;
    World::Get().ReleaseActivation();
    EXPECT_EQ(force->sort, 1000);
    // Checked before any frame has run, so the step is derived at creation and not at start as in
    // the fan test above.
    EXPECT_NEAR(force->intervalAngle, 3.4377f, 1e-4f);
    Frames(1);
    EXPECT_EQ(force->GetForce(), Vector3(0)) << "no target";
    Handle<SceneObject> targetObject = Place("Target", {10, 0, 0});
    force->target = Handle<Transform>(&targetObject->transform());
    mover->velocity = {1, 0, 0};
    EXPECT_EQ(force->GetForce(), Vector3(0)) << "the way is clear";

    // A wall across the way, deep in z to the near side: the scan turns about y, away from it.
    Handle<SceneObject> wall = Wall({3, -1, -0.3f}, {3.5f, 1, 2});
    Vector3 result = force->GetForce();
    EXPECT_EQ(force->obstacleObj.Raw(), wall.Raw());
    EXPECT_NEAR(math::Magnitude(result), 10, 1e-4f);
    EXPECT_NEAR(result.y, 0, 1e-5f);
    EXPECT_LT(result.z, 0) << "past the wall's shallow end";

    // The target before the wall: no turning.
    targetObject->transform().SetPosition({2, 0, 0});
    EXPECT_EQ(force->GetForce(), Vector3(0));
}

TEST_F(SteeringTest, TheRadarListsOtherVehiclesOnItsMaskAndAScatterFleesTheirCentre) {
    Handle<SceneObject> unit = Place("Unit", {0, 0, 0}, kPlayerLayer);
    unit->AddComponent<SphereCollider>();
    Handle<LocomotionController> mover = Mover(unit, 2, 20);
    // The radar is added before the scatter, which looks for it when it is created.
    Handle<Radar> radar = unit->AddComponent<Radar>();
    radar->mask = LayerMask{1 << kPlayerLayer};
    radar->detectRadius = 3;
    Handle<SteeringForScatter> scatter = unit->AddComponent<SteeringForScatter>();
    EXPECT_EQ(scatter->radar.Raw(), radar.Raw()) << "found on creation";

    // Each object differs from an accepted neighbour in one respect: Enemy by layer, Rock by
    // having no vehicle, Far by distance. The unit itself also has a matching layer, collider and
    // vehicle, yet must not appear in its own list.
    auto other = [](const std::string& name, Vector3 at, int layer, bool vehicle) {
        Handle<SceneObject> object = Place(name, at, layer);
        object->AddComponent<SphereCollider>()->radius();
        if (vehicle) object->AddComponent<Vehicle>()->maxForce = 1;
        return object;
    };
    Handle<SceneObject> left = other("Left", {-1, 0, 0}, kPlayerLayer, true);
    Handle<SceneObject> below = other("Below", {0, -2, 0}, kPlayerLayer, true);
    other("Enemy", {1, 0, 0}, kWallLayer, true);
    other("Rock", {0, 1, 0}, kPlayerLayer, false);
    other("Far", {6, 0, 0}, kPlayerLayer, true);
    Frames(1);
    ASSERT_EQ(radar->neighbors.size(), 2u);
    EXPECT_EQ(radar->neighbors[0].Raw(), left.Raw());
    EXPECT_EQ(radar->neighbors[1].Raw(), below.Raw());

    Vector3 force = scatter->GetForce();
    // The mean of (-1, 0) and (0, -2) is (-0.5, -1). The unit at the origin flees the opposite
    // way, along (0.5, 1), at its maxSpeed of 2.
    EXPECT_NEAR(scatter->centerPosition.x, -0.5f, 1e-6f);
    EXPECT_NEAR(scatter->centerPosition.y, -1, 1e-6f);
    EXPECT_NEAR(AngleOf(force), AngleOf({0.5f, 1, 0}), 1e-4f);
    EXPECT_NEAR(math::Magnitude(force), 2, 1e-5f) << "at the vehicle's speed";

    // Neighbours gone since the last tick are left out; when none is left the force is zero.
    Destroy(below.Get());
    Frames(1);
    // Only one frame has passed since the radar's tick, so its list still holds the destroyed
    // object. The centre is right only because the scatter skips it.
    force = scatter->GetForce();
    EXPECT_EQ(scatter->centerPosition, Vector3(-1, 0, 0));
    EXPECT_NEAR(AngleOf(force), 0, 1e-4f);
    Destroy(left.Get());
    Frames(1);
    EXPECT_EQ(scatter->GetForce(), Vector3(0));

    // A disabled radar empties its list at its next tick (every 0.5 s) and keeps it empty.
    Frames(21);
    EXPECT_TRUE(radar->neighbors.empty());
    other("Again", {-1, 0, 0}, kPlayerLayer, true);
    radar->SetEnabled(false);
    Frames(23);
    EXPECT_TRUE(radar->neighbors.empty());
    radar->SetEnabled(true);
    Frames(23);
    EXPECT_EQ(radar->neighbors.size(), 1u);
    scatter->SetEnabled(false);
    EXPECT_EQ(scatter->GetForce(), Vector3(0));
}

TEST_F(SteeringTest, AScatterOnItsNeighboursCentreFleesInARandomDirectionOfNonNegativeComponents) {
    Handle<SceneObject> unit = Place("Unit", {0, 0, 0});
    Mover(unit, 1, 20);
    Handle<Radar> radar = unit->AddComponent<Radar>();
    Handle<SteeringForScatter> scatter = unit->AddComponent<SteeringForScatter>();
    Handle<SceneObject> a = Place("A", {1, 1, 0});
    Handle<SceneObject> b = Place("B", {-1, -1, 0});
    Frames(1);
    Random::InitState(7);
    for (int i = 0; i < 20; ++i) {
        // The list is written by hand because these objects have neither collider nor vehicle. No
        // frame runs afterwards, so no radar tick replaces it. The two positions average to the
        // unit's own, which leaves no direction to flee in.
        radar->neighbors = {a, b};
        Vector3 force = scatter->GetForce();
        EXPECT_GE(force.x, 0);
        EXPECT_GE(force.y, 0);
        EXPECT_GE(force.z, 0);
        EXPECT_NEAR(math::Magnitude(force), 1, 1e-5f);
    }
    Random::InitState(7);
    radar->neighbors = {a, b};
    Vector3 first = scatter->GetForce();
    // Restoring the seed makes the generator repeat its draws, so an equal force shows that the
    // direction comes from it alone.
    Random::InitState(7);
    EXPECT_EQ(scatter->GetForce(), first) << "drawn from the rules' seeded generator";
}

TEST_F(SteeringTest, ACollisionRadarFiresOnAHitAndIsSilentForTwoSeconds) {
    Handle<SceneObject> unit = Place("Unit", {0, 0, 0});
    Handle<LocomotionController> mover = Mover(unit);
    Handle<RadarColideEvent> radar = unit->AddComponent<RadarColideEvent>();
    EXPECT_EQ(radar->m_vehicle.Raw(), mover.Raw());
    radar->mask = kWalls;
    radar->maxSeeAhead = 3;
    int fired = 0;
    radar->eventAction = [&] { ++fired; };
    Frames(1);
    Handle<SceneObject> wall = Place("Wall", {2, 0, 0}, kWallLayer);
    wall->AddComponent<BoxCollider2D>();
    Frames(45);
    EXPECT_EQ(fired, 0) << "standing still";

    mover->SetEnabled(false); // keeps the velocity the test sets
    // Set after the disable, which would otherwise clear it. The radar still reads the velocity of
    // a disabled vehicle.
    mover->velocity = {1, 0, 0};
    Frames(23);
    EXPECT_EQ(fired, 1);
    Frames(80); // 1.8 s
    EXPECT_EQ(fired, 1) << "silent";
    // The 80 frames before are 1.78 s of the silence. These 12 bring it to 92 frames, just past
    // the 90 that make 2 s.
    Frames(12);
    EXPECT_EQ(fired, 2) << "again after 2 s";

    // Disabled during the silence: quiet until enabled, then at once.
    radar->SetEnabled(false);
    // Longer than the silence, so a radar that kept counting and detecting while disabled would
    // have fired by now.
    Frames(150);
    EXPECT_EQ(fired, 2);
    radar->SetEnabled(true);
    Frames(1);
    EXPECT_EQ(fired, 3);
    // Switching off and on drops the rest of the silence, so the next frame fires again. If the
    // old repetition survived beside the new one, the count would exceed 4 during the 80 frames
    // that follow.
    radar->SetEnabled(false);
    radar->SetEnabled(true); // one repetition, not two
    Frames(1);
    EXPECT_EQ(fired, 4);
    Frames(80);
    EXPECT_EQ(fired, 4);

    radar->eventAction = nullptr; // without an action a hit only silences
    // Three seconds outlast the 2 s silence, so at least one hit happens while the action is empty
    // and must not call it.
    Frames(45 * 3);
}

TEST_F(SteeringTest, ADisablingRadarSwitchesItsNamedBehavioursWhileSomethingIsNear) {
    Handle<SceneObject> unit = Place("Unit", {0, 0, 0});
    Handle<SteeringForSeek> seek = unit->AddComponent<SteeringForSeek>();
    Handle<Radar> radar = unit->AddComponent<Radar>();
    unit->AddComponent<BoxCollider>();
    // The names are resolved to components when the radar is created, so the list has to be filled
    // while activation is held.
    World::Get().HoldActivation();
    Handle<RadarListenDisable> listen = unit->AddComponent<RadarListenDisable>();
    listen->compontNanes = {"SteeringForSeek", "NoSuchComponent", "BoxCollider", "Radar"};
    listen->detectRadius = 1;
    listen->mask = kWalls;
    World::Get().ReleaseActivation();
    // Three of the four names resolve, and the order is kept: with the unknown name left out, the
    // collider takes index 1 and the radar index 2.
    ASSERT_EQ(listen->behaviours.size(), 3u) << "names without a component are skipped";
    EXPECT_EQ(listen->behaviours[0].Raw(), seek.Raw());
    EXPECT_EQ(listen->behaviours[2].Raw(), radar.Raw());
    EXPECT_TRUE(listen->preEnable);

    Frames(23);
    EXPECT_TRUE(seek->enabled());
    Handle<SceneObject> rock = Place("Rock", {0.5f, 0, 0}, kWallLayer);
    rock->AddComponent<CircleCollider2D>()->SetRadius(0.2f);
    Frames(23);
    EXPECT_FALSE(seek->enabled());
    EXPECT_FALSE(radar->enabled());
    // This field remembers the state last applied. Comparing with it is what lets the radar act
    // only when something arrives or leaves.
    EXPECT_FALSE(listen->preEnable);
    seek->SetEnabled(true); // switched by someone else: the radar only acts on a change
    Frames(23);
    EXPECT_TRUE(seek->enabled());
    // The rock's edge is now 2.8 away, outside the radius of 1. That is a change from near to
    // clear, so the named components are switched on again.
    rock->transform().SetPosition({3, 0, 0});
    Frames(23);
    EXPECT_TRUE(radar->enabled());
    EXPECT_TRUE(listen->preEnable);

    // Disabled: no ticks.
    listen->SetEnabled(false);
    rock->transform().SetPosition({0.5f, 0, 0});
    // Two intervals pass with the rock back in range. The radar component stays enabled because
    // the listener no longer checks.
    Frames(45);
    EXPECT_TRUE(radar->enabled());
}

// Compares the reflection tables with literal names, since data and lookups by name depend on the
// exact spelling, odd ones included. Renaming or reordering a member must be matched here.
TEST_F(SteeringTest, EveryClassAndMemberIsReflectedUnderItsNameAndKind) {
    using Names = std::vector<std::string>;
    // Each row lists what the class itself declares. Inherited members appear only in the row of
    // their base, which is why GetForce stands under Steering alone.
    struct Row {
        const char* type;
        Names fields, properties, methods, statics;
    };
    const Row rows[] = {
        {"Steering",
         {"sort", "target", "expectationVelocity", "maxSpeed", "m_vehicle", "weight"},
         {},
         {"GetForce"},
         {}},
        {"SteeringForSeek", {"YRate", "stopDistance"}, {"IsReach"}, {}, {"Distance"}},
        {"SteeringForScatter", {"radar", "centerPosition"}, {}, {}, {}},
        {"SteeringForColideObstacle", {"maxSeeAhead", "mask", "expandRate"}, {}, {}, {}},
        {"SteeringForSectorObstacle",
         {"interval", "viewAngle", "intervalAngle", "maxSeeAhead", "mask", "expandRate", "obstacleObj"},
         {},
         {},
         {}},
        {"SteeringWallObstacle",
         {"mask", "interval", "viewAngle", "intervalAngle", "expandRate", "maxSeeAhead", "obstacleObj"},
         {},
         {},
         {}},
        {"Vehicle",
         {"steerings", "steeringForce", "isPlane", "mass", "acceleratedSpeed", "maxSpeed", "maxForce", "velocity",
          "intervalComputeForce"},
         {},
         {"ComputeFinalSteeringForce"},
         {"Sort"}},
        {"LocomotionController",
         {"rorationSpeed", "ch", "anim", "sqrMaxSpeed", "mask", "timer", "tar"},
         {},
         {"Movement"},
         {}},
        {"Radar", {"detectRadius", "mask", "detectInterval", "neighbors"}, {}, {"DetectNeighbors"}, {}},
        {"RadarColideEvent", {"eventAction", "maxSeeAhead", "mask", "detectInterval", "m_vehicle"}, {}, {"Detect"}, {}},
        {"RadarListenDisable",
         {"detectRadius", "mask", "detectInterval", "compontNanes", "behaviours", "preEnable"},
         {},
         {"DetectNeighbors"},
         {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.type);
        const TypeInfo* type = TypeInfo::Find(row.type);
        // The type is dereferenced right below, so a missing one ends the whole test here, and the
        // trace names the row.
        ASSERT_NE(type, nullptr);
        // Fields in the declared order, which the loader sets them in, then the properties.
        Names fields, properties;
        // Properties share the table with fields and differ by a flag, so they are separated
        // first. An unexpected property then fails its own check and does not disturb the field
        // order.
        for (const FieldInfo& f : type->fields)
            (f.isProperty ? properties : fields).push_back(f.name);
        EXPECT_EQ(fields, row.fields);
        EXPECT_EQ(properties, row.properties);
        Names methods, statics;
        for (const MethodInfo& m : type->methods)
            (m.isStatic ? statics : methods).push_back(m.name);
        EXPECT_EQ(methods, row.methods);
        EXPECT_EQ(statics, row.statics);
    }
    // The bases are compared by address, so each class must have a single type record that derived
    // records point to.
    EXPECT_EQ(ClassType<SteeringForScatter>().base, &ClassType<Steering>());
    EXPECT_EQ(ClassType<LocomotionController>().base, &ClassType<Vehicle>());
}

} // namespace
} // namespace garrison::testing
