// The facing rule every unit state shares, its clip switch, and the state table routine.

#include "battle/units/role_state.h"
#include "engine/render/sprite_animator.h"
#include "engine/render/sprite_renderer.h"
#include "unit_fixture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace garrison::testing {
namespace {

using D = ActorDirectionID;
using V = FacingVariant;

// A direction at `degrees` from straight up, on the left (x < 0) or the right.
Vector2 At(float degrees, bool right) {
    const float radians = degrees / 57.29578f;
    return {(right ? 1.0f : -1.0f) * std::sin(radians), std::cos(radians)};
}

TEST(FacingRule, SectorsBoundariesAndVariants) {
    const Vector3 up{0, 1, 0};
    struct Row {
        Vector2 direction;
        V variant;
        D facing;
    };
    const Row rows[] = {
        // Straight along the up vector (a = 0): the zero cross product counts as right.
        {{0, 1}, V::Full, D::UpRight},
        {{0, 1}, V::Attack, D::UpLeft},
        {{0, 1}, V::Idle, D::UpLeft},
        {{0, 1}, V::Wait, D::UpRight},
        // Straight against it (a = 180).
        {{0, -1}, V::Full, D::DownRight},
        {{0, -1}, V::Attack, D::DownRight},
        {{0, -1}, V::Wait, D::DownLeft},
        {{0, -1}, V::Idle, D::DownRight},
        // No direction at all: a = 90, on the right.
        {{0, 0}, V::Full, D::Right},
        {{0, 0}, V::Wait, D::Right},
        // The straight sectors split by side in the full variant only, and down also in the idle one.
        {At(10, false), V::Full, D::UpLeft},
        {At(10, true), V::Full, D::UpRight},
        {At(170, false), V::Idle, D::DownLeft},
        {At(170, false), V::Attack, D::DownRight},
        // Diagonals and sides.
        {At(45, false), V::Attack, D::LeftUp},
        {At(45, true), V::Wait, D::RightUp},
        {{-1, 0}, V::Full, D::Left},
        {At(135, true), V::Full, D::RightDown},
        {At(135, false), V::Idle, D::LeftDown},
    };
    for (const Row& row : rows)
        EXPECT_EQ(FacingOf(row.direction, up, row.variant), row.facing)
            << row.direction.x << "," << row.direction.y << " variant " << static_cast<int>(row.variant);
}

TEST(FacingRule, BoundariesBelongWhereTheRuleSays) {
    const Vector3 up{0, 1, 0};
    // Exactly on a boundary the angle comes out of acos in single precision; step just inside each side.
    EXPECT_EQ(FacingOf(At(19.99f, false), up, V::Full), D::UpLeft);
    EXPECT_EQ(FacingOf(At(20.01f, false), up, V::Full), D::LeftUp);
    EXPECT_EQ(FacingOf(At(69.99f, true), up, V::Full), D::RightUp);
    EXPECT_EQ(FacingOf(At(70.01f, true), up, V::Full), D::Right);
    EXPECT_EQ(FacingOf(At(109.99f, true), up, V::Full), D::Right);
    EXPECT_EQ(FacingOf(At(110.01f, true), up, V::Full), D::RightDown);
    EXPECT_EQ(FacingOf(At(159.99f, false), up, V::Full), D::LeftDown);
    EXPECT_EQ(FacingOf(At(160.01f, false), up, V::Full), D::DownLeft);
    // A direction that is not a number has no length above the zero limit: it counts as no direction.
    EXPECT_EQ(FacingOf({NAN, 1}, up, V::Full), D::Right);
}

TEST(FacingRule, ARotatedUnitTakesItsOwnUpVector) {
    // A unit turned a quarter to the left: its up points along -x, so a target at -x is straight ahead.
    const Vector3 up{-1, 0, 0};
    EXPECT_EQ(FacingOf({-1, 0}, up, V::Attack), D::UpLeft);
    EXPECT_EQ(FacingOf({0, 1}, up, V::Full), D::Right);  // cross((0,1,0), (-1,0,0)).z = 1: right
    EXPECT_EQ(FacingOf({0, -1}, up, V::Full), D::Left);
}

TEST(FacingRule, ClipFamiliesAndTheirFlips) {
    EXPECT_STREQ(ClipOf(ClipFamily::Attack, D::UpLeft).name, "atkup");
    EXPECT_FALSE(ClipOf(ClipFamily::Attack, D::UpLeft).flip);
    EXPECT_TRUE(ClipOf(ClipFamily::Idle, D::UpLeft).flip);
    EXPECT_STREQ(ClipOf(ClipFamily::Run, D::RightDown).name, "run45-down");
    EXPECT_TRUE(ClipOf(ClipFamily::Run, D::RightDown).flip);
    EXPECT_STREQ(ClipOf(ClipFamily::Idle, D::DownLeft).name, "idledown");
    EXPECT_FALSE(ClipOf(ClipFamily::Idle, D::DownLeft).flip);
    EXPECT_TRUE(ClipOf(ClipFamily::Attack, D::DownLeft).flip);
    for (D none : {D::Null, D::Up, D::Down})
        EXPECT_EQ(ClipOf(ClipFamily::Run, none).name, nullptr);
}

// A state with nothing of its own, to drive the facing operations.
class PlainState : public RoleState {
public:
    PlainState(FSMStateID id, RoleHandle unit) : RoleState(id, std::move(unit), V::Attack, ClipFamily::Attack) {}
    void Enter(RoleHandle) override { ++entered; }
    void Excutor(RoleHandle) override {}
    void Exit(RoleHandle) override {}
    int entered = 0;
};

class RoleStateTest : public UnitTest {
protected:
    void SetUp() override {
        UnitTest::SetUp();
        unit = Unit<BuBingSoliderControl>("Soldier");
        unit->sceneObject().AddComponent<SpriteRenderer>();
        Handle<SpriteAnimator> animator = unit->sceneObject().AddComponent<SpriteAnimator>();
        for (const char* name : {"atkup", "atk180", "atk45-up", "idle180"}) {
            auto clip = std::make_shared<SpriteAnimationClip>();
            clip->name = name;
            clip->frames.resize(5);
            clip->fps = 10;
            clip->wrapMode = SpriteWrapMode::Once;
            animator->library.push_back(clip);
        }
        unit->sprite = unit->GetComponent<SpriteRenderer>();
        unit->spriteAnim = animator;
        target = SceneObject::Create("Target");
    }
    SpriteAnimator& Animator() { return *unit->spriteAnim; }

    Handle<BuBingSoliderControl> unit;
    Handle<SceneObject> target;
};

TEST_F(RoleStateTest, TheClipStartsOnAChangeAndOnlyReplaysWhenItHasStopped) {
    PlainState state(FSMStateID::AttackState, RoleHandle(unit));
    Handle<Transform> self(&unit->transform());
    unit->preActorDirectionId = D::Null;

    state.FindTargetDirection(self, {1, 0, 0}); // Right: "atk180" mirrored
    EXPECT_EQ(unit->actorDirectionId, D::Right);
    EXPECT_EQ(unit->preActorDirectionId, D::Right);
    EXPECT_TRUE(Animator().IsPlaying("atk180"));
    EXPECT_TRUE(unit->sprite->flipX);

    Animator().UpdateAnimation(0.2f); // two frames in
    const int frame = Animator().CurrentFrame();
    EXPECT_GT(frame, 0);
    state.FindTargetDirection(self, {2, 0, 0}); // the same facing: a running clip is left alone
    EXPECT_EQ(Animator().CurrentFrame(), frame);

    Animator().UpdateAnimation(1.0f); // a clip that plays once has ended
    ASSERT_FALSE(Animator().Playing());
    state.FindTargetDirection(self, {2, 0, 0});
    EXPECT_TRUE(Animator().IsPlaying("atk180"));
    EXPECT_EQ(Animator().CurrentFrame(), 0);

    Animator().UpdateAnimation(0.2f);
    state.FindTargetDirection(self, {-1, 1, 0}); // a change: "atk45-up" unmirrored, from its first frame
    EXPECT_EQ(unit->actorDirectionId, D::LeftUp);
    EXPECT_TRUE(Animator().IsPlaying("atk45-up"));
    EXPECT_FALSE(unit->sprite->flipX);
    EXPECT_EQ(Animator().CurrentFrame(), 0);
}

TEST_F(RoleStateTest, AFacingWithoutArtStopsTheAnimator) {
    PlainState state(FSMStateID::AttackState, RoleHandle(unit));
    unit->actorDirectionId = D::Right;
    state.ActorDirectionChange();
    ASSERT_TRUE(Animator().Playing());
    unit->actorDirectionId = D::Up; // written by other code; never produced by the rule
    state.ActorDirectionChange();
    EXPECT_FALSE(Animator().Playing());
}

TEST_F(RoleStateTest, AddStatesRegistersRowsAndTheirTransitionsInOrder) {
    unit->stateMachine = nullptr;
    const StateRow rows[] = {
        {FSMStateID::IdleState, MakeState<PlainState>, {FSMStateTranstion::Die, FSMStateTranstion::Walk}},
        {FSMStateID::WalkState, MakeState<PlainState>, {FSMStateTranstion::Idle}},
        {FSMStateID::DieState, MakeState<PlainState>, {}},
    };
    AddStates(*unit, rows);
    FSMStateManager<RoleControl>& machine = unit->GetFSMMachine();
    ASSERT_EQ(machine.FSMStateDict.size(), 3u);
    EXPECT_EQ(machine.FSMStateDict.begin()->first, FSMStateID::IdleState);
    auto idle = machine.GetFSMState(FSMStateID::IdleState);
    ASSERT_EQ(idle->FsmStateDict.size(), 2u);
    EXPECT_EQ(idle->FsmStateDict.begin()->first, FSMStateTranstion::Die);
    EXPECT_EQ(idle->GetFSMStateID(FSMStateTranstion::Walk), FSMStateID::WalkState);
    EXPECT_EQ(idle->GetFSMStateID(FSMStateTranstion::Attack), FSMStateID::Null);
    EXPECT_EQ(machine.GetCurrentState(), nullptr); // nothing is entered

    machine.SetCurrentFSMState(FSMStateID::IdleState);
    machine.SetCurrentStateTransition(FSMStateTranstion::Walk);
    EXPECT_EQ(machine.GetCurrentState()->ID(), FSMStateID::WalkState);
    EXPECT_EQ(std::static_pointer_cast<PlainState>(machine.GetCurrentState())->entered, 1);
}

} // namespace
} // namespace garrison::testing
