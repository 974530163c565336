#include "battle/modes/hero_story_battle_scene.h"

#include "battle/core/battle_notify.h"
#include "battle/core/battle_system_data.h"
#include "battle/core/hero_story_battle_animation.h"
#include "engine/log.h"
#include "engine/reflect.h"
#include "engine/scene_object.h"
#include "engine/time.h"

namespace garrison {

const ModeTraits HeroStoryBattleScene::kTraits{
    .skillControl = ModeTraits::Skills::Dungeon,
    .enemyHarem = false,
    .towerAttackPositions = true,
    .walls = true,
    .soundFirst = true,
};

HeroStoryBattleScene::HeroStoryBattleScene(BattleSystemManager& manager) : ModeScene(manager, kTraits) {}

SceneRef HeroStoryBattleScene::Create(BattleSystemManager& manager) {
    return std::make_shared<HeroStoryBattleScene>(manager);
}

void HeroStoryBattleScene::CreateAnimationNpcs() {
    Handle<HeroStoryBattleAnimation> animation = SceneObject::FindObjectOfType<HeroStoryBattleAnimation>();
    if (!animation) return Log::Warning("battle: the hero-story scene has no story animation; no intro armies");
    animation->InitAnimation();
}

// The game shows the story plot and answers the callback when the fight may start.
void HeroStoryBattleScene::StartStep() {
    const std::weak_ptr<BattleScene> weak = weak_from_this();
    const bool shared = !weak.expired();
    BattleNotify::SendWithCallback("OPEN_HEROSTORY_PLOT_UI", [this, weak, shared] {
        if (shared && weak.expired()) return; // answered after the battle was closed
        isStart = true;
    });
}

// A story that plays the fight at once leaves Ready on this answer without the play step, which would set the
// clock; the clock starts here instead. The play step, when it runs, sets it again.
bool HeroStoryBattleScene::WaitBattleStart() {
    if (!isStart) return false;
    if (battleSystemData && battleSystemData->BattleTime && battleSystemData->BattleTime->StartTime == 0)
        battleSystemData->BattleTime->StartTime = static_cast<float>(Time::time());
    return true;
}

// The standard end rule; a battle that is over first moves every unit out of the ready state.
bool HeroStoryBattleScene::WaitBattleEnd() {
    if (!ModeScene::WaitBattleEnd()) return false;
    SetPlayerIdleState(FSMStateTranstion::WaitAnimation);
    SetEnemyIdleState(FSMStateTranstion::WaitAnimation);
    SetTDIdleState(FSMStateTranstion::WaitAnimation);
    return true;
}

// The base finish; the finish hook gets no data.
void HeroStoryBattleScene::OnFinish() {
    BaseFinish(Value());
}

GARRISON_REFLECT_NAMED(HeroStoryBattleScene, "BattleSystemMachine::HeroStoryBattleScene") {
    ReflectModeFrame(r);
    r.Method("CreateAnimationNpcs", &HeroStoryBattleScene::CreateAnimationNpcs);
}

} // namespace garrison
