/*
 * Checks how SkillFeature carries a skill and its counter: it announces the skill by a banner,
 * releases the head behaviour, gives the chain a camera callback and reports when the show is
 * over. CountingBehavior takes the place of real skills, so results are read from its fields. No
 * game is loaded, so a banner only raises BattleNotify's skipped count. The callback returns a
 * routine that does nothing until Routines::Start gets it; Frames then moves it on.
 */
#include "battle/skills/skill_feature.h"

#include "battle/core/battle_notify.h"
#include "battle/core/camera_control.h"
#include "skill_fixture.h"

#include <gtest/gtest.h>

namespace garrison {
namespace {

using SkillFeatureTest = testing::SkillTest;

// Returns the concrete type so that tests can reach executed, over and callback. A free function
// can call Skill only because the fixture makes it public.
std::shared_ptr<testing::CountingBehavior> Carry(int id, bool isPlayer, int type = 0) {
    SkillRecord skill = testing::SkillTest::Skill(id);
    skill->Type = type;
    return std::make_shared<testing::CountingBehavior>(skill, isPlayer);
}

TEST_F(SkillFeatureTest, WithoutAGameABannerIsSkippedAndTheSkillGoesOffAtOnceOnEitherSide) {
    for (bool isPlayer : {true, false}) {
        auto head = Carry(1001, isPlayer);
        auto counter = Carry(2001, !isPlayer, 8);
        head->SetchildSkillBehavior(counter);
        SkillFeature feature(head, isPlayer);
        // Compared as a difference, since the second pass of the loop may start from the first
        // pass's count.
        const int skipped = BattleNotify::SkippedCount();
        feature.Execute();
        EXPECT_EQ(BattleNotify::SkippedCount(), skipped + 1);
        EXPECT_EQ(head->executed, 1) << isPlayer;
        EXPECT_EQ(counter->executed, 0); // the counter goes off when the head behaviour finishes
    }
}

TEST_F(SkillFeatureTest, AFeaturedChainCarriesTheCameraCallbackAndIsOverOnlyWhenAllAre) {
    auto head = Carry(1, true);
    auto second = Carry(2, false, 8);
    head->SetchildSkillBehavior(second);
    // Construction alone installs the callbacks, on the child as well as the head; Execute is not
    // called in this test.
    SkillFeature featured(head, true);
    EXPECT_TRUE(head->callback);
    EXPECT_TRUE(second->callback);
    EXPECT_FALSE(featured.IsOver());
    head->over = true;
    EXPECT_FALSE(featured.IsOver());
    second->over = true;
    EXPECT_TRUE(featured.IsOver());

    auto plain = Carry(3, false);
    // plain->over stays false, so the true answer below comes from building the feature with
    // false, not from the behaviour.
    SkillFeature unfeatured(plain, false);
    EXPECT_FALSE(plain->callback);
    EXPECT_TRUE(unfeatured.IsOver()); // the show does not wait for it
}

TEST_F(SkillFeatureTest, TheCameraCallbackChecksTheBannerOnceAndOutlivesNoFeature) {
    auto head = Carry(1, true);
    auto feature = std::make_shared<SkillFeature>(head, true);
    UnstartedRoutine camera = head->callback(Vector3{4, 2, 0});
    ASSERT_TRUE(camera);
    RoutineHandle run = Routines::Start(std::move(*camera));
    // No frame has run since Start, so the routine reached its end inside that call.
    EXPECT_TRUE(run->finished); // with no battle camera there is no move to wait for
    EXPECT_TRUE(feature->moveFinish);
    EXPECT_TRUE(feature->isPlayFlag);
    EXPECT_EQ(head->executed, 0); // the banner check does not release the skill again

    // The head still holds the callback after the feature is gone. An empty result shows that the
    // callback neither keeps the feature alive nor works without it.
    feature.reset();
    EXPECT_FALSE(head->callback(Vector3{0}));
}

TEST_F(SkillFeatureTest, TheCameraCallbackEndsWhenTheBattleCameraArrivesOrIsGone) {
    for (bool destroyMidway : {false, true}) {
        Handle<SceneObject> holder = SceneObject::Create("Main Camera");
        Handle<CameraControl> camera = holder->AddComponent<CameraControl>();
        holder->transform().SetPosition(camera->pos1);
        BattleSystemManager::Instance().CameraCtrl = camera;
        auto head = Carry(1, true);
        SkillFeature feature(head, true);
        const Vector3 target = camera->pos2; // about 17 units away: under a second at speed 20
        RoutineHandle run = Routines::Start(std::move(*head->callback(target)));
        // Ten frames of 1/45 s at speed 20 cover about 4.4 of the 17 units, so the move is still
        // under way. The whole trip takes about 39 frames, which the 45 further on complete.
        Frames(10);
        EXPECT_FALSE(run->finished);
        EXPECT_FALSE(feature.moveFinish);
        if (destroyMidway) {
            Destroy(holder.Get());
            Frames(2);
            EXPECT_TRUE(run->finished) << "a camera gone during the move holds the skill up";
            continue;
        }
        Frames(45);
        EXPECT_TRUE(feature.moveFinish);
        EXPECT_TRUE(run->finished);
        const Vector3 at = holder->transform().position();
        EXPECT_NEAR(at.x, target.x, 0.01f);
        EXPECT_NEAR(at.y, target.y, 0.01f);
        Destroy(holder.Get());
    }
}

TEST_F(SkillFeatureTest, AFeatureWithoutABehaviourIgnoresExecute) {
    SkillFeature empty(nullptr, true);
    const int skipped = BattleNotify::SkippedCount();
    empty.Execute();
    EXPECT_EQ(BattleNotify::SkippedCount(), skipped);
    EXPECT_TRUE(empty.IsOver());
}

} // namespace
} // namespace garrison
