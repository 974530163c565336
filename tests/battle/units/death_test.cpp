// A unit's death presentation: the knock-back, the collider, the fade and the removal; the infantry hero's
// report of its HP to the battle.

#include "battle/units/arm_controls.h"
#include "engine/physics/collider2d.h"
#include "engine/render/sprite_renderer.h"
#include "unit_fixture.h"

#include <gtest/gtest.h>

namespace garrison::testing {
namespace {

class Death : public UnitTest {
protected:
    Handle<BuBingSoliderControl> Victim(Vector3 at, ActorDirectionID facing) {
        Handle<SceneObject> holder = SceneObject::Create("Battlefield");
        Handle<SceneObject> group = SceneObject::Create("Group", &holder->transform());
        Handle<SceneObject> object = SceneObject::Create("Soldier", &group->transform());
        object->transform().SetPosition(at);
        object->AddComponent<SpriteRenderer>();
        object->AddComponent<BoxCollider2D>();
        Handle<BuBingSoliderControl> unit = object->AddComponent<BuBingSoliderControl>();
        unit->actorDirectionId = facing;
        return unit;
    }
    // The move ends once it is within a tenth of its end; its direction is exact.
    static void ExpectPushed(Vector3 from, Vector3 now, Vector2 offset) {
        EXPECT_NEAR(now.x, from.x + offset.x, 0.1f);
        EXPECT_NEAR(now.y, from.y + offset.y, 0.1f);
        Vector2 moved = math::Normalized(Vector2{now.x - from.x, now.y - from.y});
        Vector2 expected = math::Normalized(offset);
        EXPECT_NEAR(moved.x, expected.x, 1e-3f);
        EXPECT_NEAR(moved.y, expected.y, 1e-3f);
    }
};

TEST_F(Death, TheKnockBackFollowsTheKillerOrElseTheFacing) {
    struct Case {
        ActorDirectionID facing;
        Vector2 offset;
    };
    for (const Case& c : {Case{ActorDirectionID::Down, {0, -1.5f}}, Case{ActorDirectionID::Null, {0, -1.5f}},
                          Case{ActorDirectionID::Right, {1.5f, 0}}, Case{ActorDirectionID::Left, {-1.5f, 0}},
                          Case{ActorDirectionID::UpLeft, {-0.260f, -1.477f}},
                          Case{ActorDirectionID::RightDown, {1.061f, 1.061f}}}) {
        Handle<BuBingSoliderControl> unit = Victim({1, 1, 0.1f}, c.facing);
        unit->DiePopup();
        Frames(300);
        ExpectPushed({1, 1, 0}, unit->transform().position(), c.offset);
        Destroy(&unit->sceneObject());
    }
    // Killed by a normal attack: straight away from the killer, whatever the facing.
    Handle<BuBingSoliderControl> killer = Unit<BuBingSoliderControl>("Killer", {-2, 5, 0});
    Handle<BuBingSoliderControl> unit = Victim({1, 1, 0}, ActorDirectionID::Right);
    unit->killRole = RoleHandle(killer);
    unit->DiePopup();
    Frames(300);
    ExpectPushed({1, 1, 0}, unit->transform().position(), {0.9f, -1.2f});
}

TEST_F(Death, TheDeadUnitLeavesItsGroupFadesAndGoesAfterThreeSeconds) {
    Handle<BuBingSoliderControl> unit = Victim({2, 2, 0.2f}, ActorDirectionID::Down);
    Handle<SceneObject> object = unit->sceneObjectHandle();
    unit->DieEffect();
    EXPECT_FALSE(unit->GetComponent<BoxCollider2D>()->enabled());
    // Out of its group, straight under the topmost object above it.
    ASSERT_TRUE(unit->transform().parent());
    EXPECT_EQ(unit->transform().parent()->sceneObject().name, "Battlefield");
    EXPECT_EQ(unit->transform().localPosition().z, 1);
    Frames(68); // 1.5 s
    ASSERT_TRUE(object);
    EXPECT_NEAR(unit->sprite->color.a, 0.5f, 0.05f);
    Frames(72);
    EXPECT_FALSE(object);
}

// A scene that counts the HP-total refreshes.
class CountingScene : public UnitScene {
public:
    void UpdateTotalHP(RoleHandle) override { ++refreshes; }
    int refreshes = 0;
};

TEST_F(Death, OnlyEnemyHeroesRefreshTheBattlesHpTotal) {
    auto counting = std::make_shared<CountingScene>();
    manager->battleScene = counting;
    Handle<BuBingHeroControl> player = Unit<BuBingHeroControl>("PlayerHero");
    player->InitData(SideEntry(0, true));
    Handle<BuBingHeroControl> enemy = Unit<BuBingHeroControl>("EnemyHero");
    enemy->InitData(SideEntry(0, false));
    Handle<YiLiaoHeroControl> medic = Unit<YiLiaoHeroControl>("EnemyMedic");
    medic->InitData(SideEntry(0, false));
    player->UpdataHp(10);
    medic->UpdataHp(10); // the medic hero keeps the base step
    EXPECT_EQ(counting->refreshes, 0);
    enemy->UpdataHp(10);
    EXPECT_EQ(counting->refreshes, 1);
}

} // namespace
} // namespace garrison::testing
