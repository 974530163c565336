/*
 * Checks how the spawner turns battle records into placed, configured units: formation slots,
 * heroes, soldiers, helpers and towers. Expected positions are worked out here from an origin and
 * two axis vectors, then compared with what the spawner returns or leaves in the scene. The
 * fixtures build on one another: the basic one fills the caches and makes point holders on demand,
 * and two more add tower entries or a loaded game. Battle type, background and game have to be in
 * place before a holder is made, because its formations and tower points depend on them. Spawning
 * also writes a grown attack reach back into the records, so most cases build a fresh entry.
 */
#include "cache_fixture.h"
#include "game_calls.h"
#include "spawn_scene.h"

#include "battle/units/arm_controls.h"
#include "battle/units/defense_control.h"
#include "battle/units/role_order.h"
#include "engine/layers.h"
#include "engine/physics/collider2d.h"
#include "scripthost/script_host_manager.h"

#include <cmath>
#include <typeinfo>

namespace garrison::testing {
namespace {

// An absolute tolerance for positions, which come out of several float additions and products and
// need not match bit for bit.
constexpr float kEps = 1e-5f;

void ExpectNear(Vector3 actual, Vector3 expected) {
    EXPECT_NEAR(actual.x, expected.x, kEps);
    EXPECT_NEAR(actual.y, expected.y, kEps);
    EXPECT_NEAR(actual.z, expected.z, kEps);
}

// Copies only the first `size` elements, keeping their order, so that the tests can compare counts
// and walk the result like a plain vector.
std::vector<Vector3> Slots(const BetterList<Vector3>& list) {
    std::vector<Vector3> out;
    for (int i = 0; i < list.size; ++i)
        out.push_back(list[i]);
    return out;
}

// A full row of n slots stands at origin + r * vertical + (k - (n - 1) / 2) * horizontal.
Vector3 Slot(Vector3 origin, Vector3 horizontal, Vector3 vertical, int row, int k, int n) {
    // Dividing by 2.0f keeps the half step of an even row. With n = 2 the slots stand at -0.5 and
    // +0.5 of `horizontal`; with n = 5 they run from -2 to +2. Integer division would shift every
    // even row by half a slot.
    return origin + vertical * static_cast<float>(row) + horizontal * (static_cast<float>(k) - (n - 1) / 2.0f);
}

TEST(FormationSlots, RowsAreCentredOnTheirOwnStartAndAShortLastRowOnItsOwnCount) {
    const Vector3 o{1, 2, 0}, h{0.5f, -0.25f, 0}, v{-0.3f, 0.4f, 0};
    // Each row carries its own slot count, so the expected centring is spelled out per case rather
    // than computed with the rule under test.
    struct Case {
        int columns, count;
        std::vector<std::pair<int, int>> rows; // (row, slots in it)
    };
    // Four slots in 3 columns give a row at offsets -1, 0, +1 and then a single slot at offset 0,
    // centred and not left-aligned. Three slots in 5 columns are centred as a row of three, as if
    // the two empty columns did not exist.
    const Case cases[] = {
        {3, 4, {{0, 3}, {1, 1}}}, {5, 10, {{0, 5}, {1, 5}}}, {5, 3, {{0, 3}}}, {2, 5, {{0, 2}, {1, 2}, {2, 1}}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.columns << " columns, " << c.count << " slots");
        // The axes are skewed and of unequal length, so swapping them or dropping a sign would
        // move the slots by far more than the tolerance.
        std::vector<Vector3> got = Slots(RoleSpawn::ComputeSoliderPos(o, h, v, c.columns, c.count));
        std::vector<Vector3> want;
        for (auto [row, n] : c.rows)
            for (int k = 0; k < n; ++k)
                want.push_back(Slot(o, h, v, row, k, n));
        // Fatal on a mismatch, because the loop below uses the length of `got` to index `want`.
        ASSERT_EQ(got.size(), want.size());
        for (size_t i = 0; i < got.size(); ++i)
            ExpectNear(got[i], want[i]);
    }
    // A count of zero is accepted and gives an empty list.
    EXPECT_EQ(RoleSpawn::ComputeSoliderPos(o, h, v, 5, 0).size, 0);
}

TEST(TowerRecord, CopyTakesEveryTowerFieldButThePassives) {
    auto tower = std::make_shared<TDData>();
    // Every number differs from the others, so two fields swapped in the copy would show up as a
    // mismatch.
    tower->ID = 1, tower->ModelID = 2, tower->Pos = 3, tower->Name = "gate", tower->SoldierType = 4, tower->stage = 5;
    tower->AttackType = 6, tower->Attack = 7, tower->Def = 8, tower->Hp = 9, tower->MaxHP = 10, tower->AttackDist = 11;
    tower->AttackSpeed = 12, tower->MaxAttkOffset = 13, tower->WaitAtkTime = 14, tower->WeaponAtk = "a";
    tower->WeaponHit = "b", tower->AtkSound = "c";
    // The source needs a list of its own here: with a null one, a copy that leaves the passives
    // out would compare equal to it and fail the inequality below.
    tower->PassiveDamageSkillList = std::make_shared<std::vector<SkillRecord>>();
    std::shared_ptr<TDData> copy = RoleSpawn::CopyTDData(tower);
    // If the same object came back, the field comparisons below would hold trivially, so the test
    // stops here.
    ASSERT_NE(copy, tower);
    EXPECT_EQ(
        std::tie(copy->ID, copy->ModelID, copy->Pos, copy->Name, copy->SoldierType, copy->stage, copy->AttackType),
        std::tie(tower->ID, tower->ModelID, tower->Pos, tower->Name, tower->SoldierType, tower->stage,
                 tower->AttackType));
    EXPECT_EQ(std::tie(copy->Attack, copy->Def, copy->Hp, copy->MaxHP, copy->AttackDist, copy->AttackSpeed,
                       copy->MaxAttkOffset, copy->WaitAtkTime),
              std::tie(tower->Attack, tower->Def, tower->Hp, tower->MaxHP, tower->AttackDist, tower->AttackSpeed,
                       tower->MaxAttkOffset, tower->WaitAtkTime));
    EXPECT_EQ(std::tie(copy->WeaponAtk, copy->WeaponHit, copy->AtkSound),
              std::tie(tower->WeaponAtk, tower->WeaponHit, tower->AtkSound));
    // Compares pointers, not contents. It passes whether the copy has no list or a separate one,
    // and rules out only sharing the source's list.
    EXPECT_NE(copy->PassiveDamageSkillList, tower->PassiveDamageSkillList);
    EXPECT_EQ(RoleSpawn::CopyTDData(nullptr), nullptr);
}

// Gives each test warmed caches and up to two holders, the player's at x = -3 and the enemy's at x
// = 3, both with nine anchors.
class Spawn : public CacheTest {
protected:
    void SetUp() override {
        CacheTest::SetUp();
        data->battleType = BattleType::PVE;
        // The same background string goes to the cache warming below, which builds the pooled dust
        // effects' names from it, such as yan_10000_Hero.
        data->BackGroundImg = "10000";
        SpawnScene::WarmCaches("10000");
    }
    // The assignment belongs to the last branch of the conditional, so the holder is made on the
    // first call and reused afterwards. A test that needs another battle type must therefore set
    // it before its first call.
    Handle<RoleSpawn> Player() { return player ? player : player = SpawnScene::PointHolder("PlayerPoints", -3); }
    Handle<RoleSpawn> Enemy() { return enemy ? enemy : enemy = SpawnScene::PointHolder("EnemyPoints", 3); }
    Handle<RoleSpawn> player, enemy;
};

TEST_F(Spawn, EverySoldierTypeOfASideSharesOneFormationOfTenSlots) {
    struct Case {
        BattleType type;
        Vector3 playerOrigin, playerH, playerV, enemyOrigin, enemyH, enemyV;
    };
    // In PVE the enemy keeps the player's horizontal axis and negates the vertical one; in Invade
    // both axes are negated. The origins follow no such mirror rule and are listed for each side.
    const Case cases[] = {
        {BattleType::PVE,
         {-0.478f, -0.512f, 0},
         {0.2777002f, -0.2226005f, 0},
         {-0.3519991f, -0.2493007f, 0},
         {0.573f, 0.3714f, 0},
         {0.2777002f, -0.2226005f, 0},
         {0.3519991f, 0.2493007f, 0}},
        {BattleType::Invade,
         {0.527f, -0.757f, 0},
         {0.2777002f, 0.2226005f, 0},
         {0.3519991f, -0.2493007f, 0},
         {-0.278f, 0.204f, 0},
         {-0.2777002f, -0.2226005f, 0},
         {-0.3519991f, 0.2493007f, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.type));
        data->battleType = c.type;
        // A new holder per case, made after the battle type is set, since the formations differ
        // between the two types.
        Handle<RoleSpawn> spawn = SpawnScene::PointHolder("Points", 0);
        for (bool isPlayer : {true, false}) {
            const auto& map = isPlayer ? spawn->playerSoliderPos : spawn->enemySoliderPos;
            std::vector<int> keys;
            for (const auto& [type, slots] : *map)
                keys.push_back(type);
            // Compared as a sequence, so the map's iteration order counts as well as its keys, and
            // that order is not ascending.
            EXPECT_EQ(keys, (std::vector<int>{1, 3, 7, 2, 4, 5, 6, 8}));
            for (const auto& [type, slots] : *map)
                EXPECT_EQ(slots, map->at(1));
            const BetterList<Vector3>& slots = *map->at(1);
            ASSERT_EQ(slots.size, 10);
            const Vector3 o = isPlayer ? c.playerOrigin : c.enemyOrigin, h = isPlayer ? c.playerH : c.enemyH,
                          v = isPlayer ? c.playerV : c.enemyV;
            // Ten slots make two rows of five, so the first is o - 2h and the last o + v + 2h. For
            // the PVE player the first x is -0.478 - 2 * 0.2777002, about -1.0334.
            ExpectNear(slots[0], Slot(o, h, v, 0, 0, 5));
            ExpectNear(slots[9], Slot(o, h, v, 1, 4, 5));
        }
    }
}

TEST_F(Spawn, WithoutTheGameTheTowerPointsAreTheTestBattles) {
    // The stand-alone test battle has no game manager: background "10001" whatever the record says.
    Handle<RoleSpawn> spawn = SpawnScene::PointHolder("TDPoints", 0);
    ASSERT_EQ(spawn->TDSpawnPosList->size, 5);
    // The fixture's record says "10000", whose first point with the game loaded is {5.096, 6.054}.
    // Getting the "10001" point instead shows that the record is not followed here.
    EXPECT_EQ((*spawn->TDSpawnPosList)[0], Vector2(5.234f, 6.478f));
    EXPECT_EQ((*spawn->TDSpawnPosList)[4], Vector2(12.028f, 2.873f));
}

TEST_F(Spawn, AHeroStandsAtItsGroupAnchorOnItsSideWithItsReachGrownByItsBox) {
    for (bool isPlayer : {true, false}) {
        SCOPED_TRACE(isPlayer ? "player" : "enemy");
        std::shared_ptr<ActorProperty> entry = SpawnScene::Group(isPlayer, 3, 1, 1, 0);
        Handle<RoleSpawn> spawn = isPlayer ? Player() : Enemy();
        RoleHandle hero = spawn->InitHeroActor(entry);
        ASSERT_TRUE(hero);
        SceneObject& object = hero->sceneObject();
        // The child index equals the group number because the holder creates its anchors in
        // ascending order.
        EXPECT_EQ(hero->transform().parent(), spawn->transform().GetChild(3));
        const Vector3 anchor = spawn->transform().GetChild(3)->position();
        // The unit's z is a tenth of its y. The anchor of group 3 stands at y = 3, so the hero
        // gets z = 0.3 although the anchor itself has z = 0.
        ExpectNear(hero->transform().position(), {anchor.x, anchor.y, anchor.y / 10});
        EXPECT_EQ(object.name, isPlayer ? "PlayerHero3" : "EnemyHero3");
        EXPECT_EQ(object.tag, isPlayer ? "PlayerHero" : "EnemyHero");
        EXPECT_EQ(object.layer, Layers::NameToLayer(isPlayer ? "Player" : "Enemy"));
        // Width and height stay as in the template, while the depth goes from 1 to 0.1.
        EXPECT_EQ(object.GetComponent<BoxCollider>()->size(), Vector3(0.4f, 0.8f, 0.1f));

        Handle<SpriteAnimator> animator = object.GetComponent<SpriteAnimator>();
        const char* idle = isPlayer ? "idle45-up" : "idle45-down";
        EXPECT_TRUE(animator->IsPlaying(idle));
        EXPECT_EQ(animator->GetClipByName(idle)->wrapMode, SpriteWrapMode::Once);
        EXPECT_EQ(object.GetComponent<SpriteRenderer>()->flipX, isPlayer);

        // The reach grows by a quarter of the box's width plus height: 1 + 1.2 * 0.25 = 1.3.
        const float reach = 1 + (0.4f + 0.8f) * 0.25f;
        // The grown value is stored in the record too, not just in the control, so whoever reads
        // the entry after the spawn sees 1.3.
        EXPECT_FLOAT_EQ(entry->HeroProperty->AttackDist, reach);
        EXPECT_FLOAT_EQ(hero->atkDist, reach);
        // Heroes carry -1, which keeps them apart from soldiers, whose indices count from 0.
        EXPECT_EQ(hero->Index, -1);
        EXPECT_EQ(hero->HeroInfo->AcotrType, ActorType::Hero);

        Handle<LocomotionController> mover = object.GetComponent<LocomotionController>();
        EXPECT_EQ(hero->locomotion, mover);
        // The mover is fully set up but left switched off, so a freshly spawned hero does not move
        // by itself.
        EXPECT_FALSE(mover->enabled());
        EXPECT_FLOAT_EQ(mover->maxSpeed, hero->moveSpeed);
        Handle<SteeringForSeek> seek = object.GetComponent<SteeringForSeek>();
        // The seek stops at the reach plus the unit's own size, so it depends on the reach after
        // it has grown.
        EXPECT_FLOAT_EQ(seek->stopDistance, hero->atkDist + hero->roleSize);
        EXPECT_FLOAT_EQ(seek->YRate, BattleSystemManager::YRate());
        // Both the obstacle fan and the radar look at the unit's own side: the mask holds the
        // single bit of the layer the unit itself is on.
        const int32_t side = 1 << Layers::NameToLayer(isPlayer ? "Player" : "Enemy");
        EXPECT_EQ(object.GetComponent<SteeringForSectorObstacle>()->mask.value, side);
        EXPECT_EQ(object.GetComponent<Radar>()->mask.value, side);

        // The dust effect waits, switched off, under the unit.
        ASSERT_TRUE(hero->yanCenEffect);
        // Compares against this hero's own transform, so an effect still parented to the pool or
        // to another unit would fail.
        EXPECT_EQ(hero->yanCenEffect->transform().parent(), &hero->transform());
        EXPECT_FALSE(hero->yanCenEffect->activeSelf());
    }
}

TEST_F(Spawn, TheArmTableGivesEachHeroAndSoldierTypeItsControl) {
    struct Case {
        int type;
        const std::type_info& hero;
        const std::type_info& soldier;
    };
    // Type 10 is known for heroes and gives the same control as type 2, while soldiers of that
    // type fall back to the control of type 1. Types 9 and 0 are unknown to both tables and also
    // end at type 1, so an unknown type still yields a unit.
    const Case cases[] = {{1, typeid(BuBingHeroControl), typeid(BuBingSoliderControl)},
                          {2, typeid(TanKeHeroControl), typeid(TanKeSoliderControl)},
                          {3, typeid(FeiJiHeroControl), typeid(FeiJiSoliderControl)},
                          {4, typeid(ZhuangJiaHeroControl), typeid(ZhuangJiaSoliderControl)},
                          {5, typeid(DiPaoHeroControl), typeid(DiPaoSoliderControl)},
                          {6, typeid(GaoSheHeroControl), typeid(GaoSheSoliderControl)},
                          {7, typeid(YunShuHeroControl), typeid(YunShuSoliderControl)},
                          {8, typeid(YiLiaoHeroControl), typeid(YiLiaoSoliderControl)},
                          {10, typeid(TanKeHeroControl), typeid(BuBingSoliderControl)},
                          {9, typeid(BuBingHeroControl), typeid(BuBingSoliderControl)},
                          {0, typeid(BuBingHeroControl), typeid(BuBingSoliderControl)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        // A new capture for each case, so the error of one type is not mistaken for that of the
        // next.
        LogCapture log;
        std::shared_ptr<ActorProperty> entry = SpawnScene::Group(true, 0, c.type, c.type, 1);
        RoleHandle hero = Player()->InitHeroActor(entry);
        ASSERT_TRUE(hero);
        // Applied to a reference to a polymorphic object, typeid gives the dynamic type, which is
        // the control class the table chose.
        RoleControl& heroControl = *hero.Get();
        EXPECT_EQ(typeid(heroControl), c.hero);
        const bool unknownHero = c.type == 0 || c.type == 9;
        // The 100 is the hero's id, built as 100 + group with group 0. The line is expected for
        // types 0 and 9 and must be absent for the rest, type 10 included.
        EXPECT_EQ(log.Contains(fmt::format("ERROR RoleControl:100,{}", c.type)), unknownHero);
        // Soldiers of a group have only the eight formation types; help soldiers take any type.
        RoleHandle help = Player()->InitHelpSoliderActor(0, entry, HandleOf(&Player()->transform()), {0, 0});
        ASSERT_TRUE(help);
        RoleControl& helpControl = *help.Get();
        EXPECT_EQ(typeid(helpControl), c.soldier);
        EXPECT_FALSE(log.Contains("ERROR RoleControl:100,10"));
    }
}

TEST_F(Spawn, SoldiersTakeTheFirstSlotsAndTheirSharedRecordsReachGrowsWithEach) {
    std::shared_ptr<ActorProperty> entry = SpawnScene::Group(false, 2, 1, 5, 3);
    RoleHandle hero = Enemy()->InitHeroActor(entry);
    RoleList soldiers = Enemy()->InitSoliderActor(entry, hero);
    ASSERT_TRUE(soldiers);
    ASSERT_EQ(soldiers->size(), 3u);
    const BetterList<Vector3>& slots = *Enemy()->enemySoliderPos->at(5);
    Transform* anchor = Enemy()->transform().GetChild(2);
    // A quarter of the soldier box's width plus height, 0.6 * 0.25 = 0.15, added once per spawned
    // soldier.
    const float step = (0.2f + 0.4f) * 0.25f;
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const RoleHandle& soldier = (*soldiers)[static_cast<size_t>(i)];
        EXPECT_EQ(soldier->transform().parent(), anchor);
        // Slots are offsets from the group anchor, so the same list serves every group.
        const Vector3 at = anchor->position() + slots[i];
        ExpectNear(soldier->transform().position(), {at.x, at.y, at.y / 10});
        EXPECT_EQ(soldier->sceneObject().name, fmt::format("Soldier{}", i));
        EXPECT_EQ(soldier->sceneObject().tag, "EnemySoldier");
        EXPECT_EQ(soldier->Index, i);
        EXPECT_EQ(soldier->heroCtl, hero);
        // The soldiers share one record, and each takes its reach after adding its own step: 0.65,
        // 0.8 and 0.95 for the three. The order of spawning therefore decides a soldier's reach.
        EXPECT_FLOAT_EQ(soldier->atkDist, 0.5f + static_cast<float>(i + 1) * step);
        EXPECT_FALSE(soldier->locomotion->enabled());
    }
    EXPECT_FLOAT_EQ(entry->SoliderProperty->AttackDist, 0.5f + 3 * step);

    // A second spawn from the same record grows the reach again.
    Enemy()->InitHeroActor(entry);
    // Two spawns from one hero record add 0.3 twice, giving 1.6. Callers that reuse an entry get a
    // longer reach every time.
    EXPECT_FLOAT_EQ(entry->HeroProperty->AttackDist, 1 + 2 * (0.4f + 0.8f) * 0.25f);
}

TEST_F(Spawn, InputThatDoesNotFitIsLoggedAndSkippedAndTheRestIsSpawned) {
    struct Case {
        const char* what;
        // Damages one aspect of an otherwise valid entry, so the logged line and the counts can be
        // traced to that single change.
        std::function<void(ActorProperty&)> spoil;
        const char* line;
        size_t heroes, soldiers;
    };
    // Nine is the first group past the anchors 0 to 8. Hero and soldiers fail independently:
    // without a hero record the two soldiers still appear, and with a missing soldier template the
    // hero still does. A request for 12 soldiers is cut to the 10 slots instead of being refused.
    const Case cases[] = {
        {"group without an anchor", [](ActorProperty& e) { e.Group = 9; }, "no anchor for group 9", 0, 0},
        {"negative group", [](ActorProperty& e) { e.Group = -1; }, "no anchor for group -1", 0, 0},
        {"soldier type without formation", [](ActorProperty& e) { e.SoliderProperty->SoldierType = 9; },
         "soldier type 9, which has no formation", 1, 0},
        {"more soldiers than slots", [](ActorProperty& e) { e.SoliderProperty->SoliderNum = 12; },
         "asks for 12 soldiers, the formation holds 10", 1, 10},
        {"no soldier record", [](ActorProperty& e) { e.SoliderProperty = nullptr; }, "has no soldier record", 1, 0},
        {"no hero record", [](ActorProperty& e) { e.HeroProperty = nullptr; }, "has no hero record", 0, 2},
        {"missing template", [](ActorProperty& e) { e.SoliderProperty->ModelID = 77; }, "no unit template Actor77", 1,
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LogCapture log;
        std::shared_ptr<ActorProperty> entry = SpawnScene::Group(true, 1, 1, 1, 2);
        c.spoil(*entry);
        RoleHandle hero = Player()->InitHeroActor(entry);
        // The hero handle may be empty here, and the soldiers are still spawned if their own
        // record and group allow it.
        RoleList soldiers = Player()->InitSoliderActor(entry, hero);
        EXPECT_TRUE(log.Contains(c.line));
        EXPECT_EQ(hero ? 1u : 0u, c.heroes);
        // Bad input inside an entry gives a list, possibly empty; a null entry gives no list at
        // all, as the end of the test shows.
        ASSERT_TRUE(soldiers);
        EXPECT_EQ(soldiers->size(), c.soldiers);
        // The next group is spawned as usual.
        std::shared_ptr<ActorProperty> next = SpawnScene::Group(true, 4, 1, 1, 2);
        EXPECT_TRUE(Player()->InitHeroActor(next));
    }
    EXPECT_FALSE(Player()->InitHeroActor(nullptr));
    EXPECT_FALSE(Player()->InitSoliderActor(nullptr, {}));
    EXPECT_FALSE(Player()->InitHelpSoliderActor(0, nullptr, {}, {}));
}

class TowerSpawn : public Spawn {
protected:
    // `pos` picks the tower point and `stage` is the number of towers the entry stands for. Attack
    // and hit points are totals, to be shared among those towers.
    static std::shared_ptr<TDData> Tower(int pos, int stage) {
        auto tower = std::make_shared<TDData>();
        tower->ModelID = SpawnScene::kTowerModel;
        tower->Pos = pos;
        tower->stage = stage;
        tower->Attack = 100;
        tower->Hp = tower->MaxHP = 1000;
        tower->AttackDist = 3;
        return tower;
    }
    // The method hides the base class of the same name, so Spawn({...}) in these tests calls it
    // and does not construct a fixture. Repeated calls in one test add to the same holder.
    RoleList Spawn(std::vector<std::shared_ptr<TDData>> towers) {
        // Made without group anchors, because tower points are looked up as children by number and
        // an anchor named "2" would be taken for point 2.
        if (!points) points = SpawnScene::PointHolder("TDPoints", 0, 0);
        return points->InitTD(std::make_shared<std::vector<std::shared_ptr<TDData>>>(std::move(towers)));
    }
    Handle<RoleSpawn> points;
};

TEST_F(TowerSpawn, AnEntrySplitsItsAttackAndHitPointsOverItsTowersInRowsOfAtMostHalf) {
    RoleList towers = Spawn({Tower(2, 5)});
    ASSERT_EQ(towers->size(), 5u);
    Transform* point = points->transform().Find("2");
    ASSERT_NE(point, nullptr);
    EXPECT_EQ(point->sceneObject().tag, "TD");
    const Vector2 local = (*points->TDSpawnPosList)[2];
    EXPECT_EQ(point->localPosition(), Vector3(local.x, local.y, 0));
    // Towers use axes of their own, which differ from the soldiers' formation axes.
    const Vector3 h{0.2777002f, -0.2026005f, 0}, v{0.3519991f, 0.248f, 0};
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        const RoleHandle& tower = (*towers)[static_cast<size_t>(i)];
        RoleControl& control = *tower.Get();
        EXPECT_EQ(typeid(control), typeid(DefenseControl));
        EXPECT_EQ(tower->transform().parent(), point);
        // Half of five is rounded up to three columns, so the rows hold 3 and 2. Tower 0 stands at
        // -h, tower 3 at v - 0.5h and tower 4 at v + 0.5h from the point.
        const Vector3 slot = i < 3 ? Slot({}, h, v, 0, i, 3) : Slot({}, h, v, 1, i - 3, 2);
        const Vector3 at = point->position() + slot;
        ExpectNear(tower->transform().position(), {at.x, at.y, at.y / 10});
        // Name and index come from the entry's place in the list, not from the tower's place in
        // the entry, so all five share 0.
        EXPECT_EQ(tower->sceneObject().name, "0");
        EXPECT_EQ(tower->sceneObject().tag, "TD");
        EXPECT_EQ(tower->sceneObject().layer, Layers::NameToLayer("Enemy"));
        EXPECT_EQ(tower->Index, 0);
        // Unlike heroes, soldiers and helpers, towers keep their mover switched on.
        EXPECT_TRUE(tower->locomotion->enabled());
        const std::shared_ptr<TDData>& record = tower->HeroInfo->TDProperty;
        // The entry's totals are divided by its five towers: 100 / 5 = 20 attack and 1000 / 5 =
        // 200 hit points.
        EXPECT_FLOAT_EQ(record->Attack, 20);
        EXPECT_FLOAT_EQ(record->Hp, 200);
        EXPECT_FLOAT_EQ(record->MaxHP, 200);
    }
}

TEST_F(TowerSpawn, AnEntryWithoutAPointOrWithABadStageIsSkippedAndTheNextOneStands) {
    LogCapture log;
    // The table has points 0 to 4, so 5 and -1 lie just outside it. The bad entries and the null
    // come first, so the valid one is reached only if none of them ends the loop.
    RoleList towers = Spawn({Tower(0, 0), Tower(5, 1), Tower(-1, 1), Tower(1, 11), nullptr, Tower(4, 2)});
    EXPECT_TRUE(log.Contains("箭塔阶段不能为0"));
    EXPECT_TRUE(log.Contains("tower position 5 has no point"));
    EXPECT_TRUE(log.Contains("tower position -1 has no point"));
    EXPECT_TRUE(log.Contains("stage 11"));
    EXPECT_NE(points->transform().Find("0"), nullptr); // its point exists, without a tower
    // Both towers come from the last entry, whose stage is 2.
    ASSERT_EQ(towers->size(), 2u);
    // Skipped entries still count, the null one too, so the index matches the position in the
    // input list.
    EXPECT_EQ((*towers)[0]->Index, 5);
    EXPECT_EQ((*towers)[0]->transform().parent(), points->transform().Find("4"));
    EXPECT_EQ(points->InitTD(nullptr), nullptr);

    // A point the scene template already holds needs no table entry.
    SceneObject::Create("7", &points->transform());
    // Position 7 is beyond the five table points and works only because a child with that name is
    // found under the holder.
    EXPECT_EQ(Spawn({Tower(7, 1)})->size(), 1u);
}

TEST_F(Spawn, AHelpSoldierIsPlacedInTheWorldThenParentedWithItsMoverOff) {
    // The entry asks for zero soldiers; a helper is spawned all the same, since it is requested by
    // its own call.
    std::shared_ptr<ActorProperty> entry = SpawnScene::Group(true, 0, 1, 3, 0);
    Handle<SceneObject> parent = SceneObject::Create("Helpers");
    parent->transform().SetPosition({10, 10, 0});
    RoleHandle help = Player()->InitHelpSoliderActor(4, entry, HandleOf(&parent->transform()), {2, 3});
    ASSERT_TRUE(help);
    EXPECT_EQ(help->transform().parent(), &parent->transform());
    // The point is a world position: a parent at {10, 10} does not shift it to {12, 13}. The z is
    // again a tenth of y, 3 / 10.
    ExpectNear(help->transform().position(), {2, 3, 0.3f});
    EXPECT_EQ(help->sceneObject().name, "Soldier4");
    EXPECT_EQ(help->Index, 4);
    EXPECT_FALSE(help->heroCtl);
    EXPECT_FALSE(help->locomotion->enabled());
    EXPECT_FLOAT_EQ(help->locomotion->maxSpeed, help->moveSpeed);
    EXPECT_FLOAT_EQ(entry->SoliderProperty->AttackDist, 0.5f + (0.2f + 0.4f) * 0.25f);
}

TEST_F(Spawn, InvadeUnitsListenForOrdersAndCarryATriggerTheSizeOfTheirBox) {
    // Set before the first use of the player's holder, which is built on demand.
    data->battleType = BattleType::Invade;
    Handle<SceneObject> trigger = SceneObject::Create("Tier2D_Trigger", &SpawnScene::Holder()->transform());
    trigger->AddComponent<BoxCollider2D>();
    // Handed over before the hero is spawned, as the hero gets its own copy of the trigger during
    // that call.
    Player()->invate_Tier2d_TriggerPrefab = trigger;
    std::shared_ptr<ActorProperty> entry = SpawnScene::Group(true, 0, 1, 1, 1);
    RoleHandle hero = Player()->InitHeroActor(entry);
    ASSERT_TRUE(hero);
    EXPECT_TRUE(hero->GetComponent<RoleOrderListen>());
    // The unit's own box is a 3D collider, so the search for a 2D one finds the trigger on the
    // child.
    Handle<BoxCollider2D> box = hero->sceneObject().GetComponentInChildren<BoxCollider2D>();
    ASSERT_TRUE(box);
    EXPECT_EQ(box->size(), Vector2(0.4f, 0.8f));
    EXPECT_EQ(box->transform().parent(), &hero->transform());
}

// ---- With the game loaded ----

class SpawnWithGame : public Spawn {
protected:
    void SetUp() override {
        Spawn::SetUp();
        // Clears the script host before loading, so each test starts from a newly loaded game.
        // Holders are made later, in the test bodies, and thus see the game.
        ScriptHostManager::Reset();
        LoadGame(GARRISON_BATTLE_GAME_FIXTURE);
        CallGame("AppFacade", "Reset");
    }
    void TearDown() override {
        ScriptHostManager::Reset();
        Spawn::TearDown();
    }
    // Mini-map announcements since the last call.
    static int Announced() {
        int count = 0;
        const std::string notes = CallGame("AppFacade", "TakeNotes").AsString();
        // Counts the occurrences of one exact message in the drained notes; other notes are
        // ignored.
        for (size_t at = notes.find("body:ADD_LITTLE_MAP_ACTOR:set:null"); at != std::string::npos;
             at = notes.find("body:ADD_LITTLE_MAP_ACTOR:set:null", at + 1))
            ++count;
        return count;
    }
    static Handle<SceneObject> DrumLight(const RoleHandle& hero) {
        // Looks at direct children only and gives an empty handle if none has the name.
        for (Transform* child : hero->transform().Children())
            if (child->sceneObject().name == "WarDrumLight_3") return child->sceneObjectHandle();
        return {};
    }
};

TEST_F(SpawnWithGame, EveryUnitIsAnnouncedToTheMiniMap) {
    std::shared_ptr<ActorProperty> entry = SpawnScene::Group(true, 0, 1, 1, 2);
    RoleHandle hero = Player()->InitHeroActor(entry);
    Player()->InitSoliderActor(entry, hero);
    Player()->InitHelpSoliderActor(5, entry, HandleOf(&Player()->transform()), {1, 1});
    auto tower = std::make_shared<TDData>();
    tower->ModelID = SpawnScene::kTowerModel;
    tower->stage = 1;
    SpawnScene::PointHolder("TDPoints", 0, 0)->InitTD(std::make_shared<std::vector<std::shared_ptr<TDData>>>(1, tower));
    // One hero, two soldiers, one helper and one tower make five announcements.
    EXPECT_EQ(Announced(), 5);
}

TEST_F(SpawnWithGame, AHeroWithAWarDrumGetsItsLightWhileTheGameHasTheModuleOpen) {
    Pool().AddPrefab("WarDrumLight_3", SceneObject::Create("WarDrumLight_3", &SpawnScene::Holder()->transform()), 20);
    struct Case {
        bool open;
        int wardrum;
        bool lit;
    };
    // The light needs both conditions: it stays away with drum 3 while the module is closed, and
    // with drum 0 while it is open.
    for (Case c : {Case{true, 3, true}, Case{false, 3, false}, Case{true, 0, false}}) {
        SCOPED_TRACE(::testing::Message() << "open " << c.open << ", drum " << c.wardrum);
        CallGame("ModuleHelper", "SetOpen", {Value(c.open)});
        std::shared_ptr<ActorProperty> entry = SpawnScene::Group(true, 0, 1, 1, 0);
        entry->HeroProperty->wardrumId = c.wardrum;
        RoleHandle hero = Player()->InitHeroActor(entry);
        ASSERT_TRUE(hero);
        Handle<SceneObject> light = DrumLight(hero);
        EXPECT_EQ(static_cast<bool>(light), c.lit);
        if (light) {
            EXPECT_TRUE(light->activeSelf());
            EXPECT_EQ(light->transform().localPosition(), Vector3(0, 0, 0));
            EXPECT_EQ(CallGame("ModuleHelper", "LastAsked").AsInt(), 30);
        }
    }
}

TEST_F(SpawnWithGame, TheTowerPointsFollowTheBattlesBackground) {
    const Vector2 first{5.096f, 6.054f}, test{5.234f, 6.478f};
    struct Case {
        const char* background;
        int points;
        Vector2 point0;
    };
    // Backgrounds "10000" and "10002" share their first point, "10001" has the one used without a
    // game, and an unlisted or empty background gives an empty table, not a default one.
    for (Case c : {Case{"10000", 5, first}, Case{"10002", 5, first}, Case{"10001", 5, test}, Case{"20000", 0, {}},
                   Case{"", 0, {}}}) {
        SCOPED_TRACE(c.background);
        data->BackGroundImg = c.background;
        // A new holder for each background, made after the record is changed, so that its table is
        // built from the new value.
        Handle<RoleSpawn> points = SpawnScene::PointHolder("TDPoints", 0, 0);
        ASSERT_EQ(points->TDSpawnPosList->size, c.points);
        // An empty table has no element 0, so the point is compared only where one is expected.
        if (c.points > 0) EXPECT_EQ((*points->TDSpawnPosList)[0], c.point0);
    }
}

} // namespace
} // namespace garrison::testing
