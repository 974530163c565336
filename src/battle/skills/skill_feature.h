#pragma once
// SkillFeature: a carry skill of the battle's opening show, with its counter skill as child. Execute sends the
// game the banner ("BattleCarry_PLAYER_CARRY" with an action that releases the skill, or "BattleCarry_ENEMY_CARRY"
// followed by the release). A featured skill (the player's) also moves the battle camera to every effect point of
// its chain before the hits, and counts as over only when every behaviour of the chain is; an unfeatured one
// counts as over at once.

#include "battle/skills/skill_behavior.h"
#include "engine/math.h"
#include "engine/routine.h"

#include <memory>

namespace garrison {

class CarrySkillVo;

class SkillFeature {
public:
    // The camera's move speed towards an effect point.
    static constexpr float kCameraSpeed = 20;

    SkillFeature(std::shared_ptr<ISkillBehavior> skillBehavior, bool feature = true);

    std::shared_ptr<ISkillBehavior> m_skillBehavior;
    bool m_Feature = true;
    bool moveFinish = false;
    bool isPlayFlag = false;

    // Sends the banner and releases the head behaviour (at once on the enemy side, through the game's action
    // on the player side); nothing without a behaviour.
    void Execute();
    bool IsOver() const;
    // The effect callback of a featured chain: moves the camera to the point, runs the banner check and waits
    // until the move has completed.
    Routine FeatureCamera(Vector3 pos);
    // Once per feature: sends the banner again when the game shows none, then asks the game's banner mediator to
    // destroy itself.
    void CarrySkillUI();

private:
    std::shared_ptr<CarrySkillVo> Banner(const std::shared_ptr<ISkillBehavior>& behavior) const;
    void SendBanner(std::shared_ptr<CarrySkillVo> banner);

    // Expires with the feature; the callbacks it puts on the behaviours test it before touching the feature.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

} // namespace garrison
