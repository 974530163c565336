#include "battle/skills/skill_feature.h"

#include "battle/core/battle_notify.h"
#include "battle/core/battle_system_data.h"
#include "battle/core/battle_system_manager.h"
#include "battle/core/camera_control.h"
#include "engine/reflect.h"
#include "scripthost/script_host_manager.h"

#include <array>

namespace garrison {

namespace {

constexpr int kCounterSkillType = 8;
constexpr const char* kPlayerCarry = "BattleCarry_PLAYER_CARRY";
constexpr const char* kEnemyCarry = "BattleCarry_ENEMY_CARRY";
constexpr const char* kMediatorName = "BattleCarryMediator";

// The game's banner mediator; void without a game.
Value BannerMediator() {
    auto steps = std::array{InvokeStack{.Name = "RetrieveMediator", .param = Params({Value::Text(kMediatorName)})}};
    return BattleNotify::OnFacade(steps);
}

} // namespace

SkillFeature::SkillFeature(std::shared_ptr<ISkillBehavior> skillBehavior, bool feature)
    : m_skillBehavior(std::move(skillBehavior)), m_Feature(feature) {
    if (!m_Feature) return;
    std::weak_ptr<bool> alive = alive_;
    for (auto behavior = m_skillBehavior; behavior; behavior = behavior->childSkillBehavior()) {
        // The behaviours may outlive the feature: the callback looks for it first.
        behavior->SetEffectPlayCallback([this, alive](Vector3 pos) -> UnstartedRoutine {
            if (alive.expired()) return nullptr;
            return Unstarted(FeatureCamera(pos));
        });
    }
}

std::shared_ptr<CarrySkillVo> SkillFeature::Banner(const std::shared_ptr<ISkillBehavior>& behavior) const {
    auto banner = std::make_shared<CarrySkillVo>();
    if (SkillRecord skill = behavior->skillProperty()) {
        banner->skillName = skill->Name;
        banner->skillIcon = std::to_string(skill->Id);
    }
    return banner;
}

void SkillFeature::SendBanner(std::shared_ptr<CarrySkillVo> banner) {
    std::shared_ptr<ISkillBehavior> head = m_skillBehavior;
    if (head->IsPlayer()) {
        // The skill goes off when the game calls the action (at once when there is no game).
        BattleNotify::Send(kPlayerCarry, ToValue(banner), [head] { head->Execute(); });
    } else {
        BattleNotify::Send(kEnemyCarry, ToValue(banner));
        head->Execute();
    }
}

void SkillFeature::Execute() {
    if (!m_skillBehavior) return;
    std::shared_ptr<CarrySkillVo> banner = Banner(m_skillBehavior);
    std::shared_ptr<ISkillBehavior> child = m_skillBehavior->childSkillBehavior();
    if (child && child->skillProperty() && child->skillProperty()->Type == kCounterSkillType)
        banner->restrain = Banner(child);
    SendBanner(std::move(banner));
}

bool SkillFeature::IsOver() const {
    if (!m_Feature) return true;
    for (auto behavior = m_skillBehavior; behavior; behavior = behavior->childSkillBehavior())
        if (!behavior->IsOver()) return false;
    return true;
}

Routine SkillFeature::FeatureCamera(Vector3 pos) {
    std::weak_ptr<bool> alive = alive_;
    moveFinish = false;
    BattleSystemManager* manager = BattleSystemManager::Current();
    Handle<CameraControl> camera = manager ? manager->CameraCtrl : Handle<CameraControl>();
    if (camera) {
        camera->Control(kCameraSpeed, pos, [this, alive] {
            if (!alive.expired()) moveFinish = true;
        });
    } else {
        moveFinish = true; // no camera to wait for
    }
    CarrySkillUI();
    // A camera destroyed during the move never calls back; the skill goes on without it.
    while (!alive.expired() && !moveFinish && camera)
        co_await EndOfFrame();
}

void SkillFeature::CarrySkillUI() {
    if (isPlayFlag) return;
    isPlayFlag = true;
    Value mediator = BannerMediator();
    if (mediator.IsNothing()) return; // no game, so no banner to check
    auto exist = std::array{InvokeStack{.Name = "ExistCarrySkillUI", .invokeType = InvokeType::Property}};
    Value shown = ScriptHostManager::Invoke(mediator, exist);
    if (!shown.IsNothing() && shown.AsBool()) return;
    // The banner is missing: show it again. The skill itself is already playing (this runs inside its pass), so
    // it is not released a second time.
    std::shared_ptr<CarrySkillVo> banner = Banner(m_skillBehavior);
    if (m_skillBehavior->IsPlayer())
        BattleNotify::Send(kPlayerCarry, ToValue(banner), [] {});
    else
        BattleNotify::Send(kEnemyCarry, ToValue(banner));
    auto destroy = std::array{InvokeStack{.Name = "Destroy", .param = Params({ToValue(1)})}};
    ScriptHostManager::Invoke(mediator, destroy);
}

GARRISON_REFLECT(SkillFeature) {
    r.Constructor<std::shared_ptr<ISkillBehavior>, bool>();
    r.Field("m_skillBehavior", &SkillFeature::m_skillBehavior);
    r.Field("m_Feature", &SkillFeature::m_Feature);
    r.Field("moveFinish", &SkillFeature::moveFinish);
    r.Field("isPlayFlag", &SkillFeature::isPlayFlag);
    r.Method("Execute", &SkillFeature::Execute);
    r.Property("IsOver", &SkillFeature::IsOver);
    r.Method("FeatureCamera", [](SkillFeature& f, Vector3 pos) { return Unstarted(f.FeatureCamera(pos)); });
    r.Method("CarrySkillUI", &SkillFeature::CarrySkillUI);
}

} // namespace garrison
