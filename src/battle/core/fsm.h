#pragma once
// The generic finite-state machine of the battle: FSMState<T> is one state over a target (its enter, step and
// exit, and the transitions it allows); FSMStateManager<T> holds the registered states of one target with its
// current, previous and global state and performs the changes. The targets in use are BattleSceneControl (the
// scene states Ready, Playing and End) and RoleControl (every unit's states).
//
// A state's step may change the machine's state, close the battle or destroy its unit: callers keep the state
// they run alive through its step (states are shared), and the machine never holds raw pointers to states.

#include "battle/core/battle_types.h"
#include "engine/handle.h"
#include "engine/log.h"
#include "engine/ordered_map.h"

#include <memory>

namespace garrison {

template <class T>
class FSMState {
public:
    virtual ~FSMState() = default;

    // Transition -> the state it leads to.
    OrderedMap<FSMStateTranstion, FSMStateID> FsmStateDict;
    Handle<T> mTarget;

    FSMStateID ID() const { return id_; }
    void SetID(FSMStateID id) { id_ = id; }

    // The state a transition leads to from here; Null when not allowed ("Error: GetFSMStateAIFlage state is
    // null" is logged for a Null transition).
    FSMStateID GetFSMStateID(FSMStateTranstion transition) const {
        if (transition == FSMStateTranstion::Null) {
            Log::Info("Error: GetFSMStateAIFlage state is null");
            return FSMStateID::Null;
        }
        auto it = FsmStateDict.find(transition);
        return it == FsmStateDict.end() ? FSMStateID::Null : it->second;
    }
    void AddFSMState(FSMStateTranstion transition, FSMStateID state) {
        if (transition == FSMStateTranstion::Null) return Log::Info("Error: AddFSMState state is null");
        if (FsmStateDict.contains(transition)) return Log::Info("Error: AddFSMState state also exsit");
        FsmStateDict.emplace(transition, state);
    }
    void DeleteFSMState(FSMStateTranstion transition) {
        if (transition == FSMStateTranstion::Null) return Log::Info("Error: DelFSMState state is null");
        auto it = FsmStateDict.find(transition);
        if (it == FsmStateDict.end()) return Log::Info("Error: DelFSMState state isnot exsit");
        FsmStateDict.erase(it);
    }

    virtual void Enter(Handle<T> enter) = 0;
    virtual void Excutor(Handle<T> enter) = 0; // the per-step operation
    virtual void Exit(Handle<T> enter) = 0;

protected:
    FSMState(FSMStateID id, Handle<T> target) : mTarget(std::move(target)), id_(id) {}

private:
    FSMStateID id_ = FSMStateID::Null;
};

template <class T>
class FSMStateManager {
public:
    using State = std::shared_ptr<FSMState<T>>;

    explicit FSMStateManager(Handle<T> target) : mTarget(std::move(target)) {}

    Handle<T> mTarget;
    State curFSMState;
    State preFSMState;
    State globalFSMState;
    OrderedMap<FSMStateID, State> FSMStateDict;

    // The global state's step, then the current state's.
    void FSMStateUpdate() {
        if (State global = globalFSMState) global->Excutor(mTarget);
        if (State current = curFSMState) current->Excutor(mTarget);
    }

    void AddFSMState(FSMStateID id, State fsmstate) {
        if (id == FSMStateID::Null || !fsmstate) return Log::Info("Error: AddFSMState is null");
        if (FSMStateDict.contains(id)) return Log::Info("Error: AddFSMState is exist");
        FSMStateDict.emplace(id, std::move(fsmstate));
    }
    // Unregisters; the current, previous and global states stay as they are.
    void DeleteFSMState(FSMStateID id) {
        if (id == FSMStateID::Null) return Log::Info("Error: DeleteFSMState is null");
        auto it = FSMStateDict.find(id);
        if (it == FSMStateDict.end()) return Log::Info("Error: DeleteFSMState is not exist");
        FSMStateDict.erase(it);
    }

    // Direct jump: exits the current state and enters the registered one (again when it is current already);
    // Null only exits; an unregistered id changes nothing. The previous state is not touched.
    void SetCurrentFSMState(FSMStateID id) { Jump(curFSMState, id); }
    void SetGlobalFSMState(FSMStateID id) { Jump(globalFSMState, id); }

    // Change by the current state's table; transitions it does not list are ignored.
    void SetCurrentStateTransition(FSMStateTranstion transition) {
        if (transition == FSMStateTranstion::Null) return Log::Info("Error: FSMStateChange is avoid");
        State current = curFSMState;
        if (!current) return;
        State next = GetFSMState(current->GetFSMStateID(transition));
        if (!next) return;
        current->Exit(mTarget);
        preFSMState = current;
        curFSMState = next;
        next->Enter(mTarget);
    }

    // Back to the previous state; needs a current state to exit.
    void LoadPreFSMState() {
        State previous = preFSMState;
        State current = curFSMState;
        if (!previous || !current) return;
        State back = GetFSMState(previous->ID());
        if (!back) return;
        current->Exit(mTarget);
        preFSMState = current;
        curFSMState = back;
        back->Enter(mTarget);
    }

    // Switches to a state object, registered or not, without reading any table.
    void SetForcedState(State fsm) {
        if (State current = curFSMState) {
            preFSMState = current;
            current->Exit(mTarget);
        }
        curFSMState = fsm;
        if (fsm) fsm->Enter(mTarget);
    }

    State GetFSMState(FSMStateID id) const {
        if (id == FSMStateID::Null) return nullptr;
        auto it = FSMStateDict.find(id);
        return it == FSMStateDict.end() ? nullptr : it->second;
    }
    State GetCurrentState() const { return curFSMState; }
    State GetGlobalState() const { return globalFSMState; }
    State GetPreState() const { return preFSMState; }
    void ClearAnyFSM() {}

private:
    void Jump(State& slot, FSMStateID id) {
        if (id == FSMStateID::Null) {
            if (State leaving = slot) {
                leaving->Exit(mTarget);
                if (slot == leaving) slot = nullptr;
            }
            return;
        }
        State next = GetFSMState(id);
        if (!next) return;
        if (State leaving = slot) leaving->Exit(mTarget);
        slot = next;
        next->mTarget = mTarget;
        next->Enter(mTarget);
    }
};

} // namespace garrison
