// The fallen-hero list of the king-way and tower-pass battles: one entry per hero of the player's side removed,
// in order, and the removal itself as the base's.

#include "battle/modes/king_way_battle_scene.h"
#include "battle/modes/tower_pass_battle_scene.h"
#include "standard_mode_fixture.h"

namespace garrison::testing {
namespace {

// Runs one removal sequence against a scene class given as a template argument, so both modes must
// meet the same expectations. Check fills the scene's registries by hand, removes the units one
// after another, and compares the fallen list with what is left in the group maps.
class FallenHeroes : public StandardModeTest {
protected:
    template <class Scene>
    void Check() {
        auto scene = std::make_shared<Scene>(Manager());
        scene->battleSystemData = data;
        ASSERT_TRUE(scene->dieHeros);
        EXPECT_TRUE(scene->dieHeros->empty());
        RoleHandle first = Unit(ActorType::Hero, true, 0, 101);
        RoleHandle soldier = Unit(ActorType::Soldier, true, 0, 102);
        RoleHandle enemy = Unit(ActorType::Hero, false, 0, 103);
        RoleHandle second = Unit(ActorType::Hero, true, 1, 104);
        // The two heroes stand in different groups, so the list has to collect across groups.
        scene->SetplayerRoleMap(Groups({{0, List({first, soldier})}, {1, List({second})}}));
        scene->SetenemyRoleMap(Groups({{0, List({enemy})}}));
        scene->SetplayerHeroRoles(List({first, second}));
        scene->SetplayerRoles(List({first, soldier, second}));
        scene->SetenemyHeroRoles(List({enemy}));
        scene->SetenemyRoles(List({enemy}));

        // A soldier and an enemy hero fall between the two player heroes. Neither may leave an
        // entry, so four removals give exactly 101, then 104.
        for (const RoleHandle& unit : {first, soldier, enemy, second})
            scene->RemoveBattleActor(unit);
        scene->RemoveBattleActor(RoleHandle()); // nothing to remove: nothing listed

        // Asserted, not expected, because the lines below index the list.
        ASSERT_EQ(scene->dieHeros->size(), 2u);
        EXPECT_EQ((*scene->dieHeros)[0]->id, 101);
        EXPECT_EQ((*scene->dieHeros)[1]->id, 104);
        EXPECT_EQ((*scene->dieHeros)[0]->soldierid, 0);
        EXPECT_TRUE(scene->playerRoleMap()->empty()) << "the base removed them too";
        EXPECT_TRUE(scene->enemyRoleMap()->empty());
        // With both group maps emptied, the scene must also report the battle as over.
        EXPECT_TRUE(scene->WaitBattleEnd());
    }
};

TEST_F(FallenHeroes, TheKingWayListsThePlayersFallenHeroesInOrder) {
    Check<KingWayBattleScene>();
}

TEST_F(FallenHeroes, TheTowerPassListsThePlayersFallenHeroesInOrder) {
    Check<TowerPassBattleScene>();
}

} // namespace
} // namespace garrison::testing
