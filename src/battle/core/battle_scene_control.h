#pragma once
// BattleSceneControl: the scene controller of a battle scene. It holds the current battle scene and the scene
// state machine with the three scene states: Ready (start routine, opening check, opening animation), Playing
// (the fight, until the scene reports its end) and End (the scene's finish step). The battle stays in End
// until the game closes it.

#include "battle/core/battle_scene.h"
#include "battle/core/battle_types.h"
#include "battle/core/fsm.h"
#include "engine/component.h"

#include <memory>

namespace garrison {

class BattleSceneControl : public Behaviour {
public:
    // The controller of the loaded battle scene: set on creation, never cleared.
    static Handle<BattleSceneControl> instance;

    SceneRef battleScene;
    std::shared_ptr<FSMStateManager<BattleSceneControl>> stateMachine;
    FSMStateID curFsmStateId = FSMStateID::Null; // the scene state last entered

    void Awake() override;
    // A destroyed controller stays readable through `instance` until the next battle scene's takes its place,
    // so it lets go of its scene: nothing of a closed battle lives on in it.
    void OnDestroy() override;

    // Builds the Ready, Playing and End states and the machine; no state is current afterwards.
    void InitBattleFsmMachine();
    std::shared_ptr<FSMStateManager<BattleSceneControl>> GetFSMMachine() { return stateMachine; }
    void SetBattleScene(SceneRef _scene) { battleScene = std::move(_scene); }
    SceneRef GetBattleScene() { return battleScene; }
    void OnInit();
    // The machine to Null (the current state exits), then the scene's OnClose.
    void OnClose();
};

// Ready: starts the scene's start routine; once the scene lets the battle start it asks for the opening
// animation (or, for a hero-story battle of story type 2, plays at once).
class BattleSceneReadyState : public FSMState<BattleSceneControl> {
public:
    BattleSceneReadyState(FSMStateID id, Handle<BattleSceneControl> target) : FSMState(id, std::move(target)) {}

    bool isStart = false; // the opening check has passed; never reset

    void Enter(Handle<BattleSceneControl> enter) override;
    void Excutor(Handle<BattleSceneControl> enter) override;
    void Exit(Handle<BattleSceneControl> enter) override {}
    // The opening callback: the scene's OnPlay, then the transition to Playing.
    void StartBattle();
};

// Playing: the camera follows; the state polls the scene's end test.
class BattleScenePlayingState : public FSMState<BattleSceneControl> {
public:
    BattleScenePlayingState(FSMStateID id, Handle<BattleSceneControl> target) : FSMState(id, std::move(target)) {}

    SceneRef battleScene;

    void Enter(Handle<BattleSceneControl> enter) override;
    void Excutor(Handle<BattleSceneControl> enter) override;
    void Exit(Handle<BattleSceneControl> enter) override {}
};

// End: the scene's finish step.
class BattleSceneEndState : public FSMState<BattleSceneControl> {
public:
    BattleSceneEndState(FSMStateID id, Handle<BattleSceneControl> target) : FSMState(id, std::move(target)) {}

    void Enter(Handle<BattleSceneControl> enter) override;
    void Excutor(Handle<BattleSceneControl> enter) override {}
    void Exit(Handle<BattleSceneControl> enter) override {}
};

} // namespace garrison
