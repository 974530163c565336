/*
 * Drives a battle from its opening to its end by polling the current scene's start and end tests
 * from a state machine. Awake publishes the controller and builds the machine; the states then
 * receive that controller as `enter` and reach the scene through it. Ready leaves either directly
 * or through the opening callback, and Playing leaves when the scene reports its end. The scene is
 * shared by reference count, so the controller and the Playing state each hold a reference that
 * has to be dropped at destruction.
 */
#include "battle/core/battle_scene_control.h"

#include "battle/core/battle_notify.h"
#include "battle/core/battle_system_manager.h"
#include "battle/core/camera_control.h"
#include "common/enum_coroutine.h"
#include "engine/log.h"
#include "engine/reflect.h"
#include "scripthost/script_host_manager.h"

#include <array>

namespace garrison {

Handle<BattleSceneControl> BattleSceneControl::instance;

namespace {

// The hero-story configuration type that starts the fight without the opening animation.
constexpr int64_t kStoryPlaysAtOnce = 2;

// The game's current hero-story configuration type; -1 when there is none (or no game, or no story proxy).
int64_t HeroStoryConfigType() {
    // The type is reached by name in three steps: the proxy, its curHeroStoryConfig, then that
    // object's type. A missing proxy or configuration gives -1, which never equals
    // kStoryPlaysAtOnce, so such a battle takes the animated opening.
    auto retrieve =
        std::array{InvokeStack{"RetrieveProxy", InvokeType::Method, Params({Value::Text("HeroStoryProxy")}), nullptr}};
    Value proxy = BattleNotify::OnFacade(retrieve);
    if (proxy.IsNothing()) return -1;
    auto readConfig = std::array{InvokeStack{"curHeroStoryConfig", InvokeType::Property, nullptr, nullptr}};
    Value config = ScriptHostManager::Invoke(proxy, readConfig);
    if (config.IsNothing()) return -1;
    auto readType = std::array{InvokeStack{"type", InvokeType::Property, nullptr, nullptr}};
    return ScriptHostManager::Invoke(config, readType).AsInt();
}

BattleType CurrentBattleType() {
    BattleSystemManager* manager = BattleSystemManager::Current();
    return manager && manager->battleSystemData ? manager->battleSystemData->battleType : BattleType::None;
}

} // namespace

// ---- The controller ----

void BattleSceneControl::Awake() {
    instance = HandleOf(this);
    InitBattleFsmMachine();
}

void BattleSceneControl::OnDestroy() {
    battleScene = nullptr;
    // The Playing state keeps its own SceneRef from its Enter, so clearing only the controller's
    // would leave the scene alive for as long as the machine exists.
    if (auto machine = stateMachine)
        if (auto playing =
                std::dynamic_pointer_cast<BattleScenePlayingState>(machine->GetFSMState(FSMStateID::PlayingState)))
            playing->battleScene = nullptr;
}

// Each state is registered under the id it was built with. OnDestroy and the opening callback look
// states up by id and cast them to their concrete class, so id and class must stay paired; a
// mismatch makes the cast null and their work is silently skipped.
void BattleSceneControl::InitBattleFsmMachine() {
    Handle<BattleSceneControl> self = HandleOf(this);
    auto ready = std::make_shared<BattleSceneReadyState>(FSMStateID::ReadyState, self);
    ready->AddFSMState(FSMStateTranstion::Playing, FSMStateID::PlayingState);
    auto playing = std::make_shared<BattleScenePlayingState>(FSMStateID::PlayingState, self);
    playing->AddFSMState(FSMStateTranstion::End, FSMStateID::EndState);
    auto end = std::make_shared<BattleSceneEndState>(FSMStateID::EndState, self);
    end->AddFSMState(FSMStateTranstion::Ready, FSMStateID::ReadyState);
    stateMachine = std::make_shared<FSMStateManager<BattleSceneControl>>(self);
    stateMachine->AddFSMState(FSMStateID::ReadyState, ready);
    stateMachine->AddFSMState(FSMStateID::PlayingState, playing);
    stateMachine->AddFSMState(FSMStateID::EndState, end);
}

void BattleSceneControl::OnInit() {
    // The local copy keeps the scene alive until its method returns, even if the call replaces or
    // clears battleScene.
    if (SceneRef scene = battleScene) scene->OnInit();
}

void BattleSceneControl::OnClose() {
    if (auto machine = stateMachine) machine->SetCurrentFSMState(FSMStateID::Null);
    if (SceneRef scene = battleScene) scene->OnClose();
}

// ---- Ready ----

void BattleSceneReadyState::Enter(Handle<BattleSceneControl> enter) {
    enter->curFsmStateId = FSMStateID::ReadyState;
    if (SceneRef scene = enter->GetBattleScene()) EnumCoroutine::Instance().StartRoutine(scene->OnStart());
}

void BattleSceneReadyState::Excutor(Handle<BattleSceneControl> enter) {
    // Once the opening check has passed, further steps stop here; otherwise OPEN_BATTLE_TWEEN
    // would be sent again on each step while the animation is awaited.
    if (isStart) return;
    SceneRef scene = enter->GetBattleScene();
    // Read before WaitBattleStart, since only a count from before the call can reveal a close that
    // happens inside it.
    uint64_t closesBefore = BattleSystemManager::CloseCount();
    if (!scene || !scene->WaitBattleStart()) return;
    if (BattleSystemManager::CloseCount() != closesBefore) return; // the start test closed the battle
    isStart = true;
    // Both conditions must hold: a configuration of type 2 during another kind of battle still
    // gets the opening animation.
    if (HeroStoryConfigType() == kStoryPlaysAtOnce && CurrentBattleType() == BattleType::HeroStory) {
        enter->GetFSMMachine()->SetCurrentStateTransition(FSMStateTranstion::Playing);
        return;
    }
    // The callback may come long after this step, or never: it finds the state through the controller.
    BattleNotify::SendWithCallback("OPEN_BATTLE_TWEEN", [control = enter] {
        if (!control) return;
        auto machine = control->GetFSMMachine();
        auto ready = std::dynamic_pointer_cast<BattleSceneReadyState>(machine->GetFSMState(FSMStateID::ReadyState));
        if (ready) ready->StartBattle();
    });
}

void BattleSceneReadyState::StartBattle() {
    Handle<BattleSceneControl> control = mTarget;
    if (!control) return;
    auto machine = control->GetFSMMachine();
    // A second call of the opening callback must not start the schedulers and the clock again.
    if (machine->GetCurrentState().get() != this) return Log::Info("battle: opening callback outside Ready ignored");
    // OnPlay comes before the transition, so the scene has begun play before Playing first polls
    // its end test.
    if (SceneRef scene = control->GetBattleScene()) scene->OnPlay();
    machine->SetCurrentStateTransition(FSMStateTranstion::Playing);
}

// ---- Playing ----

void BattleScenePlayingState::Enter(Handle<BattleSceneControl> enter) {
    enter->curFsmStateId = FSMStateID::PlayingState;
    // Taken once on entry: a scene set on the controller later is not the one this state polls.
    battleScene = enter->GetBattleScene();
    if (BattleSystemManager* manager = BattleSystemManager::Current())
        if (Handle<CameraControl> camera = manager->CameraCtrl) camera->IsStart = true;
}

void BattleScenePlayingState::Excutor(Handle<BattleSceneControl> enter) {
    SceneRef scene = battleScene;
    // With the reference cleared by OnDestroy, the test is skipped and no transition to End is
    // requested.
    if (scene && scene->WaitBattleEnd()) enter->GetFSMMachine()->SetCurrentStateTransition(FSMStateTranstion::End);
}

// ---- End ----

void BattleSceneEndState::Enter(Handle<BattleSceneControl> enter) {
    enter->curFsmStateId = FSMStateID::EndState;
    if (SceneRef scene = enter->GetBattleScene()) scene->OnFinish();
}

GARRISON_REFLECT_NAMED(BattleSceneControl, "BattleSystemMachine::BattleSceneControl") {
    using C = BattleSceneControl;
    r.Base<Behaviour>();
    r.StaticField("instance", &C::instance);
    r.Field("battleScene", &C::battleScene);
    r.Field("stateMachine", &C::stateMachine);
    r.Field("curFsmStateId", &C::curFsmStateId);
    r.Method("InitBattleFsmMachine", &C::InitBattleFsmMachine);
    r.Method("GetFSMMachine", &C::GetFSMMachine);
    r.Method("SetBattleScene", &C::SetBattleScene);
    r.Method("GetBattleScene", &C::GetBattleScene);
    r.Method("OnInit", &C::OnInit);
    r.Method("OnClose", &C::OnClose);
}

} // namespace garrison
