/*
 * Builds each army of the intro from a list of position objects and the first id in the army's
 * model list. InitAnimation runs both creators, which check that the entries they need exist and
 * hand the rest to CreateArmy. That one loads the unit template once, instantiates it under each
 * position and appends the started animators to the army's list. The position lists are only read
 * here, so they must be filled before InitAnimation runs.
 */
#include "battle/core/hero_story_battle_animation.h"

#include "battle/units/steering.h"
#include "common/resources/hot_resources.h"
#include "engine/content/template.h"
#include "engine/log.h"
#include "engine/reflect.h"
#include "engine/render/sprite_animator.h"
#include "engine/render/sprite_renderer.h"
#include "engine/scene_object.h"
#include "engine/transform.h"

namespace garrison {

namespace {

constexpr char kActorTemplatePrefix[] = "NewPrefabs/BattleSystem/Actor/Actor";
constexpr int kPlayerModel = 151101;
constexpr int kEnemyModel = 220001;
constexpr char kPlayerClip[] = "atk45-up";
constexpr char kEnemyClip[] = "atk45-down";
constexpr int kFigureSortingOrder = 12;
// Each figure stands this far up and to the left of the one before it.
constexpr Vector3 kFileStep{-0.2f, 0.17f, 0};

template <class T>
void Disable(SceneObject& figure) {
    if (Handle<T> component = figure.GetComponent<T>()) component->SetEnabled(false);
}

} // namespace

HeroStoryBattleAnimation::HeroStoryBattleAnimation() {
    animationArr.reserve(3);
    animationArr = {kPlayerClip, kEnemyClip};
    myRoleIdArr = {kPlayerModel};
    enemyRoleIdArr = {kEnemyModel};
}

void HeroStoryBattleAnimation::InitAnimation() {
    CreateMyArmy();
    CreateEnemyArmy();
}

void HeroStoryBattleAnimation::CreateMyArmy() {
    // The lists are public, reflected fields, so their contents may differ from the constructor's;
    // the check keeps index 0 valid.
    if (myRoleIdArr.empty() || animationArr.empty()) return;
    CreateArmy(m_myposlist, myRoleIdArr[0], animationArr[0], false, m_myanimlist);
}

void HeroStoryBattleAnimation::CreateEnemyArmy() {
    // The enemy's clip is the second entry, so a single clip is enough for the player's army but
    // not for this one.
    if (enemyRoleIdArr.empty() || animationArr.size() < 2) return;
    CreateArmy(m_enemyposlist, enemyRoleIdArr[0], animationArr[1], true, m_enemyanimlist);
}

void HeroStoryBattleAnimation::CreateArmy(const std::vector<Handle<SceneObject>>& positions, int modelId,
                                          const std::string& clip, bool enemy,
                                          std::vector<Handle<SpriteAnimator>>& animators) {
    const std::string path = kActorTemplatePrefix + std::to_string(modelId);
    std::shared_ptr<Template> figureTemplate = HotResources::Load<Template>(path);
    if (!figureTemplate) {
        Log::Error("HeroStoryBattleAnimation: no unit template {}", path);
        return;
    }
    for (const Handle<SceneObject>& position : positions) {
        if (!position) continue;
        for (int i = 0; i < kFiguresPerPosition; ++i) {
            Handle<SceneObject> figure = Instantiate(*figureTemplate, &position->transform());
            // With steering and locomotion off, the figure keeps the place it is given below.
            Disable<SteeringForSectorObstacle>(*figure);
            Disable<LocomotionController>(*figure);
            figure->layer = sceneObject().layer;
            // The figure is a child of the position, so the offset is relative to it: figure 0
            // stands on the position, figure 5 at (-1.0, 0.85, 0).
            figure->transform().SetLocalPosition(kFileStep * static_cast<float>(i));
            if (Handle<SpriteRenderer> sprite = figure->GetComponentInChildren<SpriteRenderer>(true)) {
                sprite->sortingOrder = kFigureSortingOrder;
                // Only the enemy's flip is cleared; a player's figure keeps the template's
                // setting.
                if (enemy) sprite->flipX = false;
            }
            Handle<SpriteAnimator> animator = figure->GetComponentInChildren<SpriteAnimator>(true);
            // A figure without an animator stays in the scene but gets no entry in the list, so
            // list indexes need not match figure numbers.
            if (!animator) continue;
            if (auto looped = animator->GetClipByName(clip)) looped->wrapMode = SpriteWrapMode::Loop;
            animator->Play(clip);
            animators.push_back(animator);
        }
    }
}

GARRISON_REFLECT(HeroStoryBattleAnimation) {
    r.Base<Behaviour>();
    r.Field("m_myposlist", &HeroStoryBattleAnimation::m_myposlist);
    r.Field("m_enemyposlist", &HeroStoryBattleAnimation::m_enemyposlist);
    r.Field("m_myanimlist", &HeroStoryBattleAnimation::m_myanimlist);
    r.Field("m_enemyanimlist", &HeroStoryBattleAnimation::m_enemyanimlist);
    r.Field("animationArr", &HeroStoryBattleAnimation::animationArr);
    r.Field("myRoleIdArr", &HeroStoryBattleAnimation::myRoleIdArr);
    r.Field("enemyRoleIdArr", &HeroStoryBattleAnimation::enemyRoleIdArr);
    r.Method("InitAnimation", &HeroStoryBattleAnimation::InitAnimation);
    r.Method("CreateMyArmy", &HeroStoryBattleAnimation::CreateMyArmy);
    r.Method("CreateEnemyArmy", &HeroStoryBattleAnimation::CreateEnemyArmy);
}

} // namespace garrison
