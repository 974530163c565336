/*
 * Publishes the state machine templates to reflection for their two targets, RoleControl and
 * BattleSceneControl. Templates have no single type to register, so each instantiation gets its
 * own named entry, and both targets draw their member lists from the same two helpers. A member
 * added to a helper therefore appears for both targets at once.
 */
#include "battle/core/fsm.h"

#include "battle/core/battle_scene_control.h"
#include "battle/units/role_control.h"
#include "engine/reflect.h"

namespace garrison {

namespace {

// The members the game reaches on a machine and its states; one declaration for both targets.
template <class T, class R>
void DeclareState(R& r) {
    using S = FSMState<T>;
    // ID goes through its getter and setter because the value behind it is private. The transition
    // table is not declared; reflection reaches it through the three methods below, which refuse a
    // Null transition.
    r.Property("ID", &S::ID, &S::SetID);
    r.Field("mTarget", &S::mTarget);
    r.Method("GetFSMStateID", &S::GetFSMStateID);
    r.Method("AddFSMState", &S::AddFSMState);
    r.Method("DeleteFSMState", &S::DeleteFSMState);
}

template <class T, class R>
void DeclareMachine(R& r) {
    using M = FSMStateManager<T>;
    r.Field("mTarget", &M::mTarget);
    // These are plain fields: writing one through reflection swaps the state without running Exit
    // or Enter, unlike the Set methods below.
    r.Field("curFSMState", &M::curFSMState);
    r.Field("preFSMState", &M::preFSMState);
    r.Field("globalFSMState", &M::globalFSMState);
    r.Method("FSMStateUpdate", &M::FSMStateUpdate);
    r.Method("AddFSMState", &M::AddFSMState);
    r.Method("DeleteFSMState", &M::DeleteFSMState);
    r.Method("SetCurrentFSMState", &M::SetCurrentFSMState);
    r.Method("SetGlobalFSMState", &M::SetGlobalFSMState);
    r.Method("SetCurrentStateTransition", &M::SetCurrentStateTransition);
    r.Method("LoadPreFSMState", &M::LoadPreFSMState);
    r.Method("SetForcedState", &M::SetForcedState);
    r.Method("GetFSMState", &M::GetFSMState);
    r.Method("GetCurrentState", &M::GetCurrentState);
    r.Method("GetGlobalState", &M::GetGlobalState);
    r.Method("GetPreState", &M::GetPreState);
    r.Method("ClearAnyFSM", &M::ClearAnyFSM);
}

} // namespace

// The quoted string is the registered name and differs from the C++ spelling, so renaming the C++
// type leaves it unchanged.
GARRISON_REFLECT_NAMED(FSMState<RoleControl>, "BattleSystemMachine::FSMState<BattleSystemMachine.RoleControl>") {
    DeclareState<RoleControl>(r);
}
GARRISON_REFLECT_NAMED(FSMState<BattleSceneControl>,
                       "BattleSystemMachine::FSMState<BattleSystemMachine.BattleSceneControl>") {
    DeclareState<BattleSceneControl>(r);
}
GARRISON_REFLECT_NAMED(FSMStateManager<RoleControl>,
                       "BattleSystemMachine::FSMStateManager<BattleSystemMachine.RoleControl>") {
    DeclareMachine<RoleControl>(r);
}
GARRISON_REFLECT_NAMED(FSMStateManager<BattleSceneControl>,
                       "BattleSystemMachine::FSMStateManager<BattleSystemMachine.BattleSceneControl>") {
    DeclareMachine<BattleSceneControl>(r);
}

} // namespace garrison
