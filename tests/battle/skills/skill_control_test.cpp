/*
 * Runs the skill controls against a small battle with four buttons, two sides of skills and time
 * stepped by hand. SetUp builds the button bar first, because a control has its buttons in hand as
 * soon as it is made. InitJobSkill then turns each side's records into skills on the player's and
 * enemy's managers, and Start lets their cooldowns run. Releases are observed through the static
 * counters of the test areas, so each test reads how many skills went off after a stretch of time.
 * The plain, story and team controls differ in what they do with a skill that has become ready.
 */
#include "battle/skills/skill_control.h"

#include "battle/skills/hero_skill_manager.h"
#include "battle/skills/skill_area.h"
#include "battle/skills/skill_behavior.h"
#include "counting_areas.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "skill_fixture.h"

#include <gtest/gtest.h>

namespace garrison {
namespace {

constexpr int kCountedArea = 902;
using testing::CountingArea;
using testing::NoPointArea;

class SkillControlTest : public testing::SkillTest {
protected:
    void SetUp() override {
        SkillTest::SetUp();
        // The counter is static and outlives a test, so releases of an earlier one would be
        // counted here without this.
        CountingArea::releases = 0;
        testing::RegisterArea<CountingArea>(kCountedArea);
        // The battle interface's country-skill bar, its buttons made out of name order.
        Handle<SceneObject> bar = CountrySkillBar();
        // If the control kept the order of creation, "2" would come first in its list; the tests
        // rely on the list running from "0" to "3".
        for (const char* name : {"2", "0", "3", "1"}) {
            Handle<SceneObject> object = SceneObject::Create(name, &bar->transform(), true);
            Handle<HeroSkillManager> button = object->AddComponent<HeroSkillManager>();
            button->icon = SceneObject::Create("icon", &object->transform(), true)->AddComponent<Image>();
            button->mask = SceneObject::Create("mask", &object->transform(), true)->AddComponent<Image>();
            button->lvLimmit = SceneObject::Create("lock", &object->transform(), true);
            SceneObject::Create("text", &button->lvLimmit->transform(), true)->AddComponent<Text>();
            button->lvLimmit->SetActive(false);
        }
        NewSchedulers();
    }

    // Hides the base helper of the same name and fixes its area argument, so that a release of any
    // skill made here raises CountingArea::releases.
    static SkillRecord Job(int id, int open, float aloneCD) { return SkillTest::Job(id, open, aloneCD, kCountedArea); }
};

TEST_F(SkillControlTest, TheRatioIsTheShareLeftOfTheLongerRunningCooldown) {
    struct Row {
        float curPrivate, curPublic, privateCD, publicCD, ratio;
    };
    // In the second row the private cooldown has more left, 3 against 1, so the answer is 3 / 6 =
    // 0.5 and the public 1 / 10 plays no part. A public pair of -1 leaves the private 2 / 8 =
    // 0.25. With all zeros the ratio must be 0, since the NaN of 0 / 0 would compare unequal.
    for (const Row& r : {Row{2, 5, 4, 10, 0.5f}, Row{3, 1, 6, 10, 0.5f}, Row{2, -1, 8, -1, 0.25f}, Row{0, -1, 5, -1, 0},
                         Row{0, 0, 0, 0, 0}}) {
        SkillData data;
        data.curPrivateCD = r.curPrivate;
        data.curPublicCD = r.curPublic;
        data.privateCD = r.privateCD;
        data.publicCD = r.publicCD;
        EXPECT_EQ(SkillControl::CooldownRatio(data), r.ratio) << r.curPrivate << " " << r.curPublic;
    }
}

TEST_F(SkillControlTest, OpenSkillsAreRegisteredOnTheirButtonsAndLockedOnesOnlyShown) {
    auto control = std::make_shared<SkillControl>();
    ASSERT_EQ(control->skillList.size(), 4u);
    EXPECT_EQ(control->skillList[0]->sceneObject().name, "0");
    EXPECT_EQ(control->skillList[3]->sceneObject().name, "3");
    // Making the control hides the whole bar; InitJobSkill later shows just the buttons it fills.
    for (const auto& button : control->skillList)
        EXPECT_FALSE(button->sceneObject().activeSelf());

    // Without the game the player's level is 1.
    auto player = Side({Job(11, 1, 5), Job(12, 1, 5)}, {Job(13, 2, 5), Job(14, 1, 5)});
    auto enemy = Side({Job(21, 9, 5)});
    control->InitJobSkill(player, enemy);

    ASSERT_EQ(player->JobSkillList->size(), 3u); // the first mount skill became the last job skill
    EXPECT_EQ(player->JobSkillList->back()->Id, 13);
    ASSERT_EQ(player->MountSkillList->size(), 1u);
    // Three job skills are shown but two are registered: skill 13 opens at level 2, above the
    // player's level of 1.
    EXPECT_EQ(Player().otherListSkill->size(), 2u);
    for (int i : {0, 1, 2})
        EXPECT_TRUE(control->skillList[i]->sceneObject().activeSelf()) << i;
    EXPECT_FALSE(control->skillList[3]->sceneObject().activeSelf());
    EXPECT_EQ(control->skillList[1]->skillData->skillData->ID, 1);
    EXPECT_TRUE(control->skillList[1]->action);
    EXPECT_FALSE(control->skillList[2]->skillData); // locked: nothing bound
    EXPECT_TRUE(control->skillList[2]->lvLimmit->activeSelf());
    EXPECT_FALSE(control->skillList[0]->lvLimmit->activeSelf());
    ASSERT_EQ(Enemy().otherListSkill->size(), 1u); // the enemy's skills need no level
    EXPECT_EQ(Enemy().otherListSkill->front()->ID, 1);
}

TEST_F(SkillControlTest, EnemySkillsGoOffWhenReadyAndPlayerSkillsWaitForTheirButton) {
    auto control = std::make_shared<SkillControl>();
    control->InitJobSkill(Side({Job(11, 1, 3)}), Side({Job(21, 1, 8)}));
    Player().Start();
    Enemy().Start();
    // Just past the enemy's cooldown of 8 s and well short of its second release at 16 s.
    Seconds(8.2f);
    EXPECT_EQ(CountingArea::releases, 1); // the enemy's, at 8 s; the player's waits in manual mode
    Handle<HeroSkillManager> button = control->skillList[0];
    EXPECT_FALSE(button->mask->sceneObject().activeSelf()); // ready: no cooldown cover
    SkillDataRef playerSkill = Player().otherListSkill->front();
    EXPECT_TRUE(playerSkill->IsReady());

    button->SkillOnClick();
    EXPECT_EQ(CountingArea::releases, 2);
    // Compared exactly, because no frame has run since the click and nothing has yet been taken
    // off the 3 s.
    EXPECT_EQ(playerSkill->curPrivateCD, 3); // a release that counts restarts the cooldown
    Seconds(0.1f);
    EXPECT_TRUE(button->mask->sceneObject().activeSelf());
    // After 0.1 s of 3 s the share left is 2.9 / 3, about 0.97; the tolerance covers the length of
    // a frame.
    EXPECT_NEAR(button->mask->fillAmount(), 0.97f, 0.03f);
    // This brings the total to 16.3 s. The player's cooldown has long run out again by then, yet
    // only the enemy's release is added.
    Seconds(8);
    EXPECT_EQ(CountingArea::releases, 3); // the enemy's again at 16 s
}

TEST_F(SkillControlTest, ASkillThatFindsNoPointStaysReadyAndIsTriedOnEveryTick) {
    constexpr int kNoPointArea = 904;
    NoPointArea::misses = 0;
    testing::RegisterArea<NoPointArea>(kNoPointArea);
    auto control = std::make_shared<SkillControl>();
    SkillRecord nowhere = Job(21, 1, 1);
    nowhere->SelectAreaType = kNoPointArea;
    // A control can be set up with one side missing; here it has no player skills at all.
    control->InitJobSkill(nullptr, Side({nowhere}));
    Enemy().Start();
    Seconds(1.15f); // ready at 1 s, tried on the first tick after
    EXPECT_GE(NoPointArea::misses, 1);
    EXPECT_LE(NoPointArea::misses, 2);
    Seconds(1);
    // A release that does not count leaves the cooldown over, so every tick (one in three frames) tries again.
    EXPECT_GE(NoPointArea::misses, 14);
    EXPECT_TRUE(Enemy().otherListSkill->front()->IsReady());
}

TEST_F(SkillControlTest, TheStoryCopyOpensThePlotForTheFirstReadySkillInsteadOfReleasingIt) {
    auto control = std::make_shared<FBSkillControl>();
    control->InitJobSkill(Side({Job(11, 1, 1)}), nullptr);
    Player().Start();
    Seconds(1.1f);
    // The cleared flag shows that the ready skill was noticed, and the zero count below that it
    // was not released.
    EXPECT_FALSE(control->IsFirstInvoke);
    EXPECT_EQ(CountingArea::releases, 0);
}

TEST_F(SkillControlTest, ATeamBattleShowsOnlyTheLocalMembersSkillAndReleasesEveryMembersWhenReady) {
    BattleSystemManager::Instance().battleSystemData->TeamData = std::make_shared<TeamData>();
    BattleSystemManager::Instance().battleSystemData->TeamData->Group = 1;
    auto control = std::make_shared<TeamSkillControl>();
    control->InitJobSkill(Side({Job(11, 1, 2), Job(12, 1, 2), Job(13, 1, 2)}, {Job(14, 1, 2)}), nullptr);
    EXPECT_EQ(Player().otherListSkill->size(), 3u); // no mount skill is moved
    std::vector<int> ids;
    for (const SkillDataRef& skill : *Player().otherListSkill)
        ids.push_back(skill->ID);
    // The entries keep the order of the records, and the middle one carries the local player's id.
    // Its record is 12, the one expected on the last button below.
    EXPECT_EQ(ids, (std::vector{0, TeamSkillControl::PlayerUid(), 2}));
    for (int i : {0, 1, 2})
        EXPECT_FALSE(control->skillList[i]->sceneObject().activeSelf());
    EXPECT_TRUE(control->skillList[3]->sceneObject().activeSelf());
    EXPECT_EQ(control->skillList[3]->skillData->skillData->skillProperty->Id, 12);

    Player().Start();
    // Long enough for one cooldown of 2 s but not for two, so three releases mean one for each
    // member, with no button clicked.
    Seconds(2.1f);
    EXPECT_EQ(CountingArea::releases, 3);
}

} // namespace
} // namespace garrison
