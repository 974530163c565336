// The city boss's HP bar on the troop counters: the enemy heroes' summed HP at set-up, the player's unit count,
// and what removals and HP updates do to them.

#include "battle/modes/city_boss_battle_scene.h"
#include "log_capture.h"
#include "standard_mode_fixture.h"

namespace garrison::testing {
namespace {

// Fills a city boss scene by hand with player units, enemy heroes, soldiers and towers, then reads
// the troop counters in the shared battle data. Registry comes first in each test, Add files the
// units, and InitTotalActorNum takes the starting totals. After that the tests change HP or remove
// units and check that the enemy side of the counters is a sum of hero HP, while the player side
// is a number of units.
class CityBossBar : public StandardModeTest {
protected:
    void SetUp() override {
        StandardModeTest::SetUp();
        data->battleType = BattleType::CityBoss;
        scene = std::make_shared<CityBossBattleScene>(Manager());
        scene->battleSystemData = data;
    }
    // Files a unit in its side's group map and all-unit list, as the spawner does.
    RoleHandle Add(ActorType kind, bool isPlayer, int group, float hp = 0, float maxHp = 0) {
        RoleHandle unit = Unit(kind, isPlayer, group, 0, hp, maxHp);
        // A tower goes into the tower list alone and returns early, so it never appears in a group
        // map or in a side's unit list.
        if (kind == ActorType::TD) {
            scene->TDRoleCtrls_->push_back(unit);
            return unit;
        }
        FileUnit(*scene, unit);
        return unit;
    }
    // Replaces both group maps and all the unit lists with new empty ones. Call it before Add,
    // which writes into them.
    void Registry() {
        scene->playerRoleMap_ = Groups({});
        scene->enemyRoleMap_ = Groups({});
        for (RoleList* list :
             {&scene->playerRoles_, &scene->enemyRoles_, &scene->playerHeroRoles_, &scene->enemyHeroRoles_,
              &scene->playerSoldierRoles_, &scene->enemySoldierRoles_, &scene->TDRoleCtrls_})
            *list = List();
    }
    TotalActorCount& Count() { return data->TotalActorCount; }

    std::shared_ptr<CityBossBattleScene> scene;
};

TEST_F(CityBossBar, TheBarsTotalIsTheEnemyHeroesHpAndThePlayersCountIsTheirGroupsUnits) {
    Registry();
    Add(ActorType::Hero, true, 0);
    Add(ActorType::Soldier, true, 0);
    Add(ActorType::Hero, true, 1);
    Add(ActorType::Hero, false, 0, 800, 1000);
    Add(ActorType::Soldier, false, 0, 50, 50);
    Add(ActorType::Hero, false, 1, 150, 200);
    Add(ActorType::TD, false, 0, 70, 70);
    LogCapture log;
    // The player has two units in group 0 and one in group 1, which makes 3. The enemy maximum is
    // 1000 + 200 = 1200 and the current HP is 800 + 150 = 950.
    scene->InitTotalActorNum();
    EXPECT_EQ(Count().PlayerCount, 3);
    EXPECT_EQ(Count().CurPlayerCount, 3);
    EXPECT_FLOAT_EQ(Count().EnemyCount, 1200) << "soldiers and towers add nothing";
    EXPECT_FLOAT_EQ(Count().CurEnemyCount, 950);
    EXPECT_TRUE(log.Contains("总兵力:3,1200"));

    // With no enemy map a second set-up still counts the player's units, but zeroes both enemy
    // values and skips the totals log line.
    scene->enemyRoleMap_ = nullptr;
    LogCapture quiet;
    scene->InitTotalActorNum();
    EXPECT_EQ(Count().PlayerCount, 3);
    EXPECT_EQ(Count().EnemyCount, 0);
    EXPECT_EQ(Count().CurEnemyCount, 0);
    EXPECT_FALSE(quiet.Contains("总兵力"));
}

TEST_F(CityBossBar, AFallenSoldierOrTowerLeavesTheBossBarAndTheBossesFallEmptiesIt) {
    Registry();
    RoleHandle player = Add(ActorType::Hero, true, 0);
    RoleHandle boss = Add(ActorType::Hero, false, 0, 900, 1000);
    RoleHandle guard = Add(ActorType::Soldier, false, 0, 50, 50);
    RoleHandle tower = Add(ActorType::TD, false, 0, 70, 70);
    scene->InitTotalActorNum();

    LogCapture log;
    scene->RemoveBattleActor(guard);
    EXPECT_FLOAT_EQ(Count().CurEnemyCount, 900) << "a healthy boss keeps its HP on the bar";
    EXPECT_TRUE(log.Contains("UPDATE_TOP_UI"));
    scene->RemoveBattleActor(tower);
    EXPECT_FLOAT_EQ(Count().CurEnemyCount, 900);

    // HP is written straight into the property record, so the bar changes only once UpdateTotalHP
    // is called.
    boss->HeroInfo->HeroProperty->Hp = 400;
    scene->UpdateTotalHP(boss);
    EXPECT_FLOAT_EQ(Count().CurEnemyCount, 400);
    // The negative HP of a killing hit counts as 0 on the bar, which therefore never shows -30.
    boss->HeroInfo->HeroProperty->Hp = -30; // the killing hit
    scene->UpdateTotalHP(boss);
    EXPECT_FLOAT_EQ(Count().CurEnemyCount, 0);
    scene->RemoveBattleActor(boss);
    EXPECT_FLOAT_EQ(Count().CurEnemyCount, 0);

    scene->RemoveBattleActor(player);
    EXPECT_EQ(Count().CurPlayerCount, 0);
}

TEST_F(CityBossBar, WithTwoEnemyHeroesTheBarShowsWhatTheHeroesLeftHaveTogether) {
    Registry();
    RoleHandle first = Add(ActorType::Hero, false, 0, 300, 300);
    RoleHandle second = Add(ActorType::Hero, false, 1, 500, 700);
    scene->InitTotalActorNum();
    EXPECT_FLOAT_EQ(Count().CurEnemyCount, 800);
    second->HeroInfo->HeroProperty->Hp = 200;
    scene->UpdateTotalHP(second);
    // The sum is taken over both heroes, 300 + 200, and not from the updated hero alone. Once the
    // first is removed, only the second's 200 is left.
    EXPECT_FLOAT_EQ(Count().CurEnemyCount, 500) << "the bar's total is the heroes' sum, so is its value";
    scene->RemoveBattleActor(first);
    EXPECT_FLOAT_EQ(Count().CurEnemyCount, 200);
}

TEST_F(CityBossBar, ThePlayersCountStopsAtZeroAndPlayerHpChangesTouchNothing) {
    Registry();
    RoleHandle hero = Add(ActorType::Hero, true, 0, 100, 100);
    Add(ActorType::Hero, false, 0, 600, 600);
    scene->InitTotalActorNum();
    // 123 matches no real total. A recount would put 600 here, so finding 123 afterwards proves
    // that a player's HP change leaves the bar alone.
    Count().CurEnemyCount = 123;
    LogCapture log;
    scene->UpdateTotalHP(hero);
    EXPECT_FLOAT_EQ(Count().CurEnemyCount, 123);
    EXPECT_FALSE(log.Contains("UPDATE_TOP_UI"));
    // The single player unit is counted out twice: the first call takes the count from 1 to 0, the
    // second must leave it there.
    scene->CalucalateTotalActorNum(hero);
    scene->CalucalateTotalActorNum(hero);
    EXPECT_EQ(Count().CurPlayerCount, 0);
    EXPECT_TRUE(log.Contains("UPDATE_TOP_UI"));
}

} // namespace
} // namespace garrison::testing
