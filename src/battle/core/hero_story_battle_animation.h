#pragma once
// HeroStoryBattleAnimation: the two decorative armies of the hero-story battle's intro. For each army position
// it puts a diagonal file of six figures of the army's unit model that stand still and loop their attack clip.

#include "engine/component.h"

#include <string>
#include <vector>

namespace garrison {

class SceneObject;
class SpriteAnimator;

class HeroStoryBattleAnimation : public Behaviour {
public:
    // Figures per army position.
    static constexpr int kFiguresPerPosition = 6;

    std::vector<Handle<SceneObject>> m_myposlist;
    std::vector<Handle<SceneObject>> m_enemyposlist;
    std::vector<Handle<SpriteAnimator>> m_myanimlist;
    std::vector<Handle<SpriteAnimator>> m_enemyanimlist;
    std::vector<std::string> animationArr;
    std::vector<int> myRoleIdArr;
    std::vector<int> enemyRoleIdArr;

    HeroStoryBattleAnimation();

    // The player's army, then the enemy's.
    void InitAnimation();
    void CreateMyArmy();
    void CreateEnemyArmy();

private:
    void CreateArmy(const std::vector<Handle<SceneObject>>& positions, int modelId, const std::string& clip,
                    bool enemy, std::vector<Handle<SpriteAnimator>>& animators);
};

} // namespace garrison
