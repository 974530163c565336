// The generic state machine: tables, jumps, transitions, the previous state, and states that end the machine
// from inside their own step.

#include "battle/core/fsm.h"

#include "engine/component.h"
#include "engine/scene_object.h"
#include "log_capture.h"
#include "world_fixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace garrison {
namespace {

// An empty component. The machine and its states only hand its handle on, so it needs no members
// for these tests.
class Target : public Behaviour {};

using Machine = FSMStateManager<Target>;

// A state that writes "enter:ID", "step:ID" and "exit:ID" into a shared journal, and runs an optional action
// inside its step.
class JournalState : public FSMState<Target> {
public:
    // The journal is borrowed, not owned: states built on the same pointer write into one list,
    // which is what lets a test check the order of calls across states.
    JournalState(FSMStateID id, Handle<Target> target, std::vector<std::string>* journal)
        : FSMState(id, std::move(target)), journal_(journal) {}

    // Left empty by default, in which case a step only writes its line.
    std::function<void()> onStep;

    void Enter(Handle<Target> t) override { Write("enter", t); }
    // The line is written before the action runs, so a step that ends its own state still shows up
    // ahead of the exit it causes.
    void Excutor(Handle<Target> t) override {
        Write("step", t);
        if (onStep) onStep();
    }
    void Exit(Handle<Target> t) override { Write("exit", t); }

private:
    // The number after the colon is the enumerator's integer value: ReadyState is 15, so entering
    // it gives "enter:15".
    void Write(const char* what, const Handle<Target>& t) {
        EXPECT_TRUE(t) << "the machine passes its own target";
        journal_->push_back(std::string(what) + ":" + std::to_string(static_cast<int>(ID())));
    }
    std::vector<std::string>* journal_;
};

class FsmTest : public testing::WorldTest {
protected:
    // The base fixture comes first because the target is a scene object. The target comes before
    // the machine, which takes its handle.
    void SetUp() override {
        WorldTest::SetUp();
        target = SceneObject::Create("target")->AddComponent<Target>();
        machine = std::make_shared<Machine>(target);
    }

    // A registered state with transitions to the listed states (transition k leads to state k).
    std::shared_ptr<JournalState> State(FSMStateID id, std::vector<FSMStateID> to = {}) {
        auto state = std::make_shared<JournalState>(id, target, &journal);
        // The cast works because a transition and the state it leads to share a number: listing
        // PlayingState (16) makes FSMStateTranstion::Playing lead to "enter:16".
        for (FSMStateID next : to)
            state->AddFSMState(static_cast<FSMStateTranstion>(next), next);
        // The machine's table and the caller now share the state, so dropping the returned pointer
        // alone doesn't destroy it.
        machine->AddFSMState(id, state);
        return state;
    }
    // Empties the journal in place. The states point at this very vector, so it has to be the same
    // object afterwards.
    std::vector<std::string> Take() { return std::exchange(journal, {}); }

    Handle<Target> target;
    std::shared_ptr<Machine> machine;
    std::vector<std::string> journal;
};

using Strings = std::vector<std::string>;

// Registering a state doesn't make it current, so the first update finds nothing to step. The jump
// itself enters the state, and the step waits for the next update.
TEST_F(FsmTest, ANewMachineStepsNothingUntilAJump) {
    auto ready = State(FSMStateID::ReadyState);
    machine->FSMStateUpdate();
    EXPECT_TRUE(Take().empty());
    EXPECT_EQ(machine->GetCurrentState(), nullptr);
    machine->SetCurrentFSMState(FSMStateID::ReadyState);
    machine->FSMStateUpdate();
    EXPECT_EQ(Take(), (Strings{"enter:15", "step:15"}));
}

TEST_F(FsmTest, TransitionsFollowOnlyTheCurrentStatesTable) {
    auto ready = State(FSMStateID::ReadyState, {FSMStateID::PlayingState});
    auto playing = State(FSMStateID::PlayingState, {FSMStateID::EndState});
    auto end = State(FSMStateID::EndState, {FSMStateID::ReadyState});
    machine->SetCurrentFSMState(FSMStateID::ReadyState);
    // Drops the "enter:15" of the jump, so that the checks below see only what the transitions
    // write.
    Take();

    testing::LogCapture log;
    machine->SetCurrentStateTransition(FSMStateTranstion::End); // Ready lists only Playing
    machine->SetCurrentStateTransition(FSMStateTranstion::Null);
    EXPECT_EQ(machine->GetCurrentState(), ready);
    EXPECT_TRUE(Take().empty());
    // Two transitions were refused but only one line was logged, so one of the two kinds of
    // refusal is silent. Neither touches the current state.
    EXPECT_EQ(log.Captured(), (Strings{"Error: FSMStateChange is avoid"}));

    machine->SetCurrentStateTransition(FSMStateTranstion::Playing);
    EXPECT_EQ(Take(), (Strings{"exit:15", "enter:16"}));
    EXPECT_EQ(machine->GetPreState(), ready);
    machine->SetCurrentStateTransition(FSMStateTranstion::Playing); // Playing does not list itself
    EXPECT_EQ(machine->GetCurrentState(), playing);

    machine->SetCurrentStateTransition(FSMStateTranstion::End);
    EXPECT_EQ(machine->GetCurrentState(), end);
    EXPECT_EQ(machine->GetPreState(), playing);

    // A jump to Null exits and clears the current state but leaves the previous one as it was.
    machine->SetCurrentFSMState(FSMStateID::Null);
    // No state is registered for Null here; unlike the unknown id in the next test, Null is an
    // order to leave the current state.
    EXPECT_EQ(machine->GetCurrentState(), nullptr);
    EXPECT_EQ(machine->GetPreState(), playing);
    // The journal was last emptied before the End transition, so the first two entries belong to
    // that transition and only "exit:17" to the jump to Null.
    EXPECT_EQ(Take(), (Strings{"exit:16", "enter:17", "exit:17"}));
}

TEST_F(FsmTest, DirectJumpsReenterTheCurrentStateIgnoreUnknownIdsAndKeepThePreviousState) {
    auto walk = State(FSMStateID::WalkState);
    auto idle = State(FSMStateID::IdleState);
    machine->SetCurrentFSMState(FSMStateID::WalkState);
    // A jump to the state that is already current is not skipped: it exits and enters again.
    machine->SetCurrentFSMState(FSMStateID::WalkState);
    EXPECT_EQ(Take(), (Strings{"enter:4", "exit:4", "enter:4"}));
    machine->SetCurrentFSMState(FSMStateID::DieState); // not registered
    EXPECT_TRUE(Take().empty());
    EXPECT_EQ(machine->GetCurrentState(), walk);
    machine->SetCurrentFSMState(FSMStateID::IdleState);
    // Walk was current before this jump, yet it isn't recorded. A transition from the table would
    // have made it the previous state.
    EXPECT_EQ(machine->GetPreState(), nullptr);

    // The global state steps before the current one.
    machine->SetGlobalFSMState(FSMStateID::WalkState);
    // Discards what the jump to Idle and the setting of the global state wrote, leaving one update
    // to check: Walk (4) as the global state, then Idle (2) as the current one.
    Take();
    machine->FSMStateUpdate();
    EXPECT_EQ(Take(), (Strings{"step:4", "step:2"}));
}

TEST_F(FsmTest, TableMaintenanceRejectsWithTheFixedLinesAndChangesNothing) {
    auto first = State(FSMStateID::IdleState);
    machine->SetCurrentFSMState(FSMStateID::IdleState);
    // It has the same id as the registered state but is another object, so the lookup at the end
    // can tell whether the duplicate replaced the first.
    auto second = std::make_shared<JournalState>(FSMStateID::IdleState, target, &journal);

    testing::LogCapture log;
    machine->AddFSMState(FSMStateID::IdleState, second);
    machine->AddFSMState(FSMStateID::Null, second);
    machine->AddFSMState(FSMStateID::WalkState, nullptr);
    machine->DeleteFSMState(FSMStateID::Null);
    machine->DeleteFSMState(FSMStateID::DieState);
    // The one call in this series that succeeds. It logs nothing, and the next line tries to
    // redirect the same transition to DieState.
    first->AddFSMState(FSMStateTranstion::Walk, FSMStateID::WalkState);
    first->AddFSMState(FSMStateTranstion::Walk, FSMStateID::DieState);
    first->AddFSMState(FSMStateTranstion::Null, FSMStateID::DieState);
    first->DeleteFSMState(FSMStateTranstion::Null);
    first->DeleteFSMState(FSMStateTranstion::Hit);
    EXPECT_EQ(first->GetFSMStateID(FSMStateTranstion::Null), FSMStateID::Null);
    EXPECT_EQ(first->GetFSMStateID(FSMStateTranstion::Hit), FSMStateID::Null);
    // Twelve calls give ten lines in call order: the valid Walk entry and the lookup of the
    // unlisted Hit are silent. The texts are compared letter by letter, odd spellings included.
    EXPECT_EQ(log.Captured(),
              (Strings{"Error: AddFSMState is exist", "Error: AddFSMState is null", "Error: AddFSMState is null",
                       "Error: DeleteFSMState is null", "Error: DeleteFSMState is not exist",
                       "Error: AddFSMState state also exsit", "Error: AddFSMState state is null",
                       "Error: DelFSMState state is null", "Error: DelFSMState state isnot exsit",
                       "Error: GetFSMStateAIFlage state is null"}));
    EXPECT_EQ(machine->GetFSMState(FSMStateID::IdleState), first);
    EXPECT_EQ(first->GetFSMStateID(FSMStateTranstion::Walk), FSMStateID::WalkState);

    // Unregistering the current state leaves it current and stepping.
    machine->DeleteFSMState(FSMStateID::IdleState);
    EXPECT_EQ(machine->GetFSMState(FSMStateID::IdleState), nullptr);
    EXPECT_EQ(machine->GetCurrentState(), first);
    // Removes the "enter:2" of the jump at the top, so that only the update's step remains.
    Take();
    machine->FSMStateUpdate();
    EXPECT_EQ(Take(), (Strings{"step:2"}));
}

TEST_F(FsmTest, ReturningAndForcingMoveThePreviousStateAsTheRulesSay) {
    auto idle = State(FSMStateID::IdleState, {FSMStateID::AttackState});
    auto attack = State(FSMStateID::AttackState);
    // The machine has neither a current nor a previous state yet, and the call has to get by
    // without both.
    machine->LoadPreFSMState(); // nothing to return to
    machine->SetCurrentFSMState(FSMStateID::IdleState);
    machine->SetCurrentStateTransition(FSMStateTranstion::Attack);
    Take();
    machine->LoadPreFSMState();
    EXPECT_EQ(Take(), (Strings{"exit:6", "enter:2"}));
    EXPECT_EQ(machine->GetCurrentState(), idle);
    // Returning swaps the two: Idle is current again and Attack, just left, takes its place as the
    // previous state.
    EXPECT_EQ(machine->GetPreState(), attack);

    // A forced state need not be registered; the old current state becomes the previous one.
    auto stunned = std::make_shared<JournalState>(FSMStateID::DizzinessState, target, &journal);
    machine->SetForcedState(stunned);
    EXPECT_EQ(Take(), (Strings{"exit:2", "enter:14"}));
    EXPECT_EQ(machine->GetCurrentState(), stunned);
    EXPECT_EQ(machine->GetPreState(), idle);

    // With a previous state but no current one there is nothing to exit, and nothing happens.
    machine->SetCurrentFSMState(FSMStateID::Null);
    Take();
    machine->LoadPreFSMState();
    EXPECT_TRUE(Take().empty());
    EXPECT_EQ(machine->GetCurrentState(), nullptr);
}

TEST_F(FsmTest, AStateThatEndsTheMachineInsideItsStepStaysAliveThroughIt) {
    // Three owners hold this state: the machine's table, its current state and this pointer. The
    // test removes them one by one, while the weak pointer watches without keeping it alive.
    auto dying = State(FSMStateID::DieState);
    std::weak_ptr<JournalState> watch = dying;
    machine->SetCurrentFSMState(FSMStateID::DieState);
    bool aliveDuringStep = false;
    dying->onStep = [&] {
        // Unregister and leave the state: after this only the running step holds it.
        machine->DeleteFSMState(FSMStateID::DieState);
        // This runs the state's exit while its own step is still on the stack.
        machine->SetCurrentFSMState(FSMStateID::Null);
        aliveDuringStep = !watch.expired();
    };
    // The test's own reference has to go before the update, or it would keep the state alive and
    // hide a machine that doesn't hold it during the step.
    dying.reset();
    machine->FSMStateUpdate();
    EXPECT_TRUE(aliveDuringStep);
    // The hold lasts no longer than the update, so the state is gone as soon as that returns.
    EXPECT_TRUE(watch.expired());
    EXPECT_EQ(machine->GetCurrentState(), nullptr);
}

} // namespace
} // namespace garrison
