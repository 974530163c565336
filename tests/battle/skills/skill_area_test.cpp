/*
 * Checks how a skill picks its centre and which units it then strikes, for the four kinds of area
 * the factory makes. A test fills the scene's unit lists, makes an area from a record and calls
 * ReleasePos, which chooses or accepts a centre, and then AreaRole, which collects the units
 * around it. The centre is a shared box, so a position changed through one holder is seen by the
 * area too. Target types and sides are covered first, then each kind of area, then missing data
 * and the hit list that areas share. The last test looks up the reflected names.
 */
#include "battle/skills/skill_area.h"

#include "battle/core/battle_scene.h"
#include "battle/core/battle_scene_control.h"
#include "battle/skills/skill_behavior.h"
#include "battle/skills/skill_harm.h"
#include "battle/units/steering.h"
#include "engine/layers.h"
#include "engine/physics/collider.h"
#include "engine/random.h"
#include "engine/reflect.h"
#include "engine/render/camera.h"
#include "skill_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

namespace garrison {

// Units print by their object names.
static void PrintTo(const RoleHandle& role, std::ostream* os) {
    *os << (role ? role->sceneObject().name : std::string("(none)"));
}

namespace {

using Roles = std::vector<RoleHandle>;

// Each call makes a list of its own, so lists built in a test share nothing with the scene's.
RoleList ListOf(Roles roles) {
    return std::make_shared<Roles>(std::move(roles));
}

// A null list and an empty one compare alike through this. Checks for null have to look at the
// RoleList itself.
Roles Of(const RoleList& list) {
    return list ? *list : Roles();
}

// A unit that counts the skill hits it takes and, on its first one, runs another area computation: what a
// passive fired by the hit would do to the shared hit list.
class RefillingUnit : public RoleControl {
public:
    // Replaces the damage step, so a hit costs no HP and the unit stays a valid target. The count
    // goes up before the callback runs, so a hit arriving from inside it could not start it again.
    void CalculateSkillDamage(float, HPType, RoleHandle, std::shared_ptr<AbstractSkillBehavior>) override {
        if (++hits == 1 && onFirstHit) onFirstHit();
    }
    int hits = 0;
    std::function<void()> onFirstHit;
};

// The lists of the scene start out missing and are filled by List. Expected results are compared
// in order, so the order in which a test creates its units matters.
class SkillAreaTest : public testing::SkillTest {
protected:
    void SetUp() override {
        SkillTest::SetUp();
        // A fixed seed makes the random choices repeat from run to run, so the tests that collect
        // random picks do not flicker.
        Random::InitState(7);
        scene = std::make_shared<BattleScene>();
        BattleSystemManager::Instance().battleScene = scene;
    }

    // A unit of a side, kind and formation group, listed in the scene's lists of its side.
    RoleHandle Listed(const char* name, Vector3 at, bool isPlayer, ActorType kind = ActorType::Hero, int group = 0) {
        RoleHandle role = Unit(name, at, isPlayer, kind);
        // Must be set before List, which uses the group as the key into the side's map.
        role->HeroInfo->Group = group;
        List(role);
        return role;
    }
    void List(const RoleHandle& role) {
        const bool isPlayer = role->HeroInfo->IsPlayer;
        const ActorType kind = role->HeroInfo->AcotrType;
        // Towers go into the tower list alone. They appear in no side list and no group, which is
        // why the areas have to add them separately.
        if (kind == ActorType::TD) {
            Add(scene->TDRoleCtrls_, role);
            return;
        }
        Add(isPlayer ? scene->playerRoles_ : scene->enemyRoles_, role);
        if (kind == ActorType::Hero) Add(isPlayer ? scene->playerHeroRoles_ : scene->enemyHeroRoles_, role);
        if (kind == ActorType::Soldier) Add(isPlayer ? scene->playerSoldierRoles_ : scene->enemySoldierRoles_, role);
        RoleMap& map = isPlayer ? scene->playerRoleMap_ : scene->enemyRoleMap_;
        if (!map) map = std::make_shared<OrderedMap<int, RoleList>>();
        const int group = role->HeroInfo->Group;
        // The list is created before the push below, since operator[] on a new group would leave a
        // null list there.
        if (map->find(group) == map->end()) (*map)[group] = ListOf({});
        (*map)[group]->push_back(role);
    }
    static void Add(RoleList& list, const RoleHandle& role) {
        if (!list) list = ListOf({});
        list->push_back(role);
    }
    RoleHandle Tower(const char* name, Vector3 at) {
        RoleHandle tower = Unit(name, at, true, ActorType::TD);
        List(tower);
        return tower;
    }

    // The meaning of areaValue depends on the kind of area: a reach from the caster for a sphere,
    // half the box's length for a line, and an HP threshold for an HP area. `range` is the size of
    // the strike around the centre.
    static SkillRecord Record(int selectAreaType, int targetType, float areaValue = 0, float range = 0) {
        SkillRecord skill = Skill(1);
        skill->SelectAreaType = selectAreaType;
        skill->TargetType = targetType;
        skill->AreaValue = areaValue;
        skill->Range = range;
        return skill;
    }
    // Gives null if the factory made another kind than the one asked for. The default serves tests
    // that need the shared members and not those of one kind.
    template <class Area = AbstractSkillArea>
    static std::shared_ptr<Area> Make(SkillRecord skill, RoleHandle caster, bool isPlayer) {
        return std::dynamic_pointer_cast<Area>(
            SKillAreaFactory::ConditionCreate(std::move(skill), std::move(caster), isPlayer));
    }

    std::shared_ptr<BattleScene> scene;
};

TEST_F(SkillAreaTest, TheFactoryMakesTheKindOfSelectAreaTypeBoundToItsSide) {
    struct Row {
        int selectAreaType;
        std::string kind;
    };
    // 7 and -1 name no kind of their own and must fall back to the sphere.
    for (const Row& row :
         {Row{0, "sphere"}, Row{1, "line"}, Row{2, "hp"}, Row{3, "drag"}, Row{7, "sphere"}, Row{-1, "sphere"}}) {
        std::shared_ptr<ISkillArea> area = SKillAreaFactory::ConditionCreate(Record(row.selectAreaType, 12), {}, true);
        // The specific kinds are asked for first and the sphere last, so a match with the sphere
        // cannot hide one of the others.
        std::string kind = std::dynamic_pointer_cast<LineSkillArea>(area)       ? "line"
                           : std::dynamic_pointer_cast<HPValueSkillArea>(area)  ? "hp"
                           : std::dynamic_pointer_cast<HandDragSkillArea>(area) ? "drag"
                           : std::dynamic_pointer_cast<SphereSkillArea>(area)   ? "sphere"
                                                                                : "none";
        EXPECT_EQ(kind, row.kind) << row.selectAreaType;
    }
    EXPECT_EQ(SKillAreaFactory::ConditionCreate(nullptr, {}, true), nullptr);

    // Types up to 9 search the caster's own side, 10 and above the other side.
    struct Side {
        int targetType;
        bool isPlayer;
        bool searchesEnemy;
    };
    // Read isFinalIsPlayer as "searches enemy units". A player with type 12 and an enemy with type
    // 9 both get true, one looking across and the other at its own side, while an enemy with type
    // 12 gets false.
    for (const Side& side : {Side{12, true, true}, Side{2, true, false}, Side{0, true, false}, Side{-3, true, false},
                             Side{9, false, true}, Side{10, false, false}, Side{12, false, false}}) {
        auto area = Make(Record(0, side.targetType), {}, side.isPlayer);
        EXPECT_EQ(area->isFinalIsPlayer, side.searchesEnemy) << side.targetType << " " << side.isPlayer;
        EXPECT_EQ(area->IsPlayer, side.isPlayer);
        // A new area has not chosen a point yet. ReleasePos clears this flag once it has one.
        EXPECT_TRUE(area->isFirst);
        EXPECT_FALSE(area->firstPos);
    }
}

TEST_F(SkillAreaTest, TheTargetFilterFollowsTargetType) {
    RoleHandle caster = Unit("Caster", {0, 0, 0}, true, ActorType::Hero);
    RoleHandle allyHero = Unit("AllyHero", {1, 0, 0}, true, ActorType::Hero);
    RoleHandle allySoldier = Unit("AllySoldier", {2, 0, 0}, true, ActorType::Soldier);
    RoleHandle enemyHero = Unit("EnemyHero", {3, 0, 0}, false, ActorType::Hero);
    RoleHandle enemySoldier = Unit("EnemySoldier", {4, 0, 0}, false, ActorType::Soldier);
    // The groups exist for type 5, which wants the caster's group on its own side. The enemy hero
    // gets the same group number, so a filter that forgot to compare sides would let it through.
    caster->HeroInfo->Group = 1;
    allyHero->HeroInfo->Group = 2;
    allySoldier->HeroInfo->Group = 1;
    enemyHero->HeroInfo->Group = 1;
    caster->attackTarget = Handle<Transform>(&enemySoldier->transform());
    // The order matches the letters used below, so each index stands for the same unit in both
    // arrays.
    const Roles all{caster, allyHero, allySoldier, enemyHero, enemySoldier};

    // Passing units as letters of "caster allyHero allySoldier enemyHero enemySoldier": c h s H S.
    struct Row {
        int targetType;
        std::string withCaster;
        std::string withoutCaster;
    };
    // Type 5 passes "cs": the caster and its soldier share group 1, the allied hero is in group 2,
    // and the enemy hero is on the other side. Types 1, 5 and 15 depend on the caster and pass
    // nobody without one. Types 0, -2, 6, 9, 10, 11 and 16 let everyone through.
    for (const Row& row : {Row{1, "c", ""}, Row{2, "chs", "chs"}, Row{3, "ch", "ch"}, Row{4, "s", "s"},
                           Row{5, "cs", ""}, Row{6, "chsHS", "chsHS"}, Row{7, "chH", "chH"}, Row{8, "sS", "sS"},
                           Row{9, "chsHS", "chsHS"}, Row{10, "chsHS", "chsHS"}, Row{11, "chsHS", "chsHS"},
                           Row{12, "HS", "HS"}, Row{13, "H", "H"}, Row{14, "S", "S"}, Row{15, "S", ""},
                           Row{0, "chsHS", "chsHS"}, Row{-2, "chsHS", "chsHS"}, Row{16, "chsHS", "chsHS"}}) {
        SkillRecord skill = Record(0, row.targetType);
        for (bool withCaster : {true, false}) {
            std::string passing;
            const char letters[] = {'c', 'h', 's', 'H', 'S'};
            for (size_t i = 0; i < all.size(); ++i)
                if (AbstractSkillArea::IsTarget(withCaster ? caster : RoleHandle(), all[i], skill, true))
                    passing += letters[i];
            EXPECT_EQ(passing, withCaster ? row.withCaster : row.withoutCaster)
                << "type " << row.targetType << (withCaster ? " with" : " without") << " caster";
        }
    }
    // The one-argument filter is the area's own caster, record and side.
    auto area = Make(Record(0, 13), caster, false);
    // The area belongs to the enemy side, so type 13, the heroes of the other side, accepts the
    // player's hero and refuses the enemy's own.
    EXPECT_TRUE(area->IsTarget(allyHero));
    EXPECT_FALSE(area->IsTarget(enemyHero));
    EXPECT_FALSE(area->IsTarget(RoleHandle()));
}

TEST_F(SkillAreaTest, CandidatesFollowTargetTypeWithTheReadyRule) {
    RoleHandle caster = Listed("Caster", {0, 0, 0}, true, ActorType::Hero, 1);
    RoleHandle ownSoldier = Listed("OwnSoldier", {1, 0, 0}, true, ActorType::Soldier, 1);
    RoleHandle deadSoldier = Listed("DeadSoldier", {1, 1, 0}, true, ActorType::Soldier, 1);
    RoleHandle otherGroup = Listed("OtherGroup", {2, 0, 0}, true, ActorType::Soldier, 2);
    RoleHandle enemyHero = Listed("EnemyHero", {5, 0, 0}, false, ActorType::Hero, 1);
    RoleHandle readyHero = Listed("ReadyHero", {6, 0, 0}, false, ActorType::Hero, 1);
    RoleHandle enemySoldier = Listed("EnemySoldier", {7, 0, 0}, false, ActorType::Soldier, 1);
    RoleHandle tower = Tower("Tower", {9, 0, 0});
    // Created with Unit and not Listed, so it is in none of the scene's lists. Type 7 can reach it
    // only through the caster's heroCtl.
    RoleHandle hero = Unit("OwnHero", {0, 3, 0}, true, ActorType::Hero);
    // A dead unit stays among the candidates of most types here. Type 8 is the one that drops it.
    deadSoldier->isDied = true;
    // Units in the Ready state are left out of the candidates as long as the scene itself is not
    // Ready. The end of this test turns that round.
    readyHero->curFsmStateId = FSMStateID::ReadyState;
    caster->heroCtl = hero;
    caster->attackTarget = Handle<Transform>(&enemySoldier->transform());

    struct Row {
        int targetType;
        bool isPlayer;
        Roles candidates;
    };
    for (const Row& row : {
             Row{1, true, {caster}},
             Row{12, true, {enemyHero, enemySoldier, tower}}, // the scene leaves out its Ready units; towers follow
             Row{2, false, {enemyHero, enemySoldier}},        // an enemy skill on its own side: no towers
             Row{12, false, {caster, ownSoldier, deadSoldier, otherGroup}},
             Row{2, true, {caster, ownSoldier, deadSoldier, otherGroup}},
             Row{13, true, {enemyHero}},
             Row{3, false, {enemyHero}},
             Row{14, true, {enemySoldier}},
             Row{4, true, {ownSoldier, deadSoldier, otherGroup}},
             Row{5, true, {caster, ownSoldier, deadSoldier}},
             Row{7, true, {hero}},
             Row{8, true, {ownSoldier}}, // living soldiers of the caster's group
             Row{15, true, {enemySoldier}},
             Row{6, true, {}},
             Row{9, true, {}},
             Row{10, true, {}},
             Row{11, true, {}},
             Row{0, true, {}},
         }) {
        // Finding candidates is stricter than the filter: types 0, 6, 9, 10 and 11 pass every unit
        // in IsTarget, yet yield no candidates here.
        auto area = Make(Record(0, row.targetType), caster, row.isPlayer);
        EXPECT_EQ(Of(area->FindTargetEnemy()), row.candidates) << row.targetType << " " << row.isPlayer;
    }
    // While the scene itself is Ready, the hero lists keep their Ready units.
    Handle<SceneObject> control = SceneObject::Create("BattleSceneControl");
    // The scene's state is read through this static instance. No control existed during the rows
    // above, and the Ready units were left out then.
    BattleSceneControl::instance = control->AddComponent<BattleSceneControl>();
    BattleSceneControl::instance->curFsmStateId = FSMStateID::ReadyState;
    EXPECT_EQ(Of(Make(Record(0, 13), caster, true)->FindTargetEnemy()), (Roles{enemyHero, readyHero}));

    // Without a caster the caster's own types find nobody.
    for (int type : {1, 5, 7, 8, 15})
        EXPECT_TRUE(Of(Make(Record(0, type), {}, true)->FindTargetEnemy()).empty()) << type;
}

TEST_F(SkillAreaTest, TheNearestUnitCountsTheCasterAndScalesTheVerticalDistance) {
    RoleHandle caster = Unit("Caster", {0, 0, 0}, true);
    // The raw distance of 0.65 would beat the 0.9 of the others. Dividing y by 0.7 gives about
    // 0.93, so this unit is the farthest of the three.
    RoleHandle up = Unit("Up", {0, 0.65f, 0}, false); // 0.65 / 0.7 = 0.93 on the battlefield
    RoleHandle right = Unit("Right", {0.9f, 0, 0}, false);
    RoleHandle left = Unit("Left", {-0.9f, 0, 0}, false); // a tie keeps the earlier unit
    auto area = Make(Record(0, 12), caster, true);
    EXPECT_EQ(area->FindRecentlyRole(ListOf({up, right, left})), right);
    // Left and right are equally far. Swapping their order swaps the answer, which shows that a
    // later unit has to be strictly nearer to win.
    EXPECT_EQ(area->FindRecentlyRole(ListOf({left, right})), left);
    // A missing entry is passed over, even in first place.
    EXPECT_EQ(area->FindRecentlyRole(ListOf({RoleHandle(), up})), up);
    // The area's nearest unit may be the caster itself, unlike the behaviour's.
    EXPECT_EQ(area->FindRecentlyRole(ListOf({right, caster})), caster);
    auto behavior =
        std::dynamic_pointer_cast<GeneralSkillBehavior>(SkillBehaviorMachine::Create(Skill(2), true, caster));
    // The behaviour's search of the same name leaves its own caster out, so the two must not be
    // exchanged for each other.
    EXPECT_EQ(behavior->FindRecentlyRole(ListOf({right, caster})), right);

    EXPECT_EQ(area->FindRecentlyRole(nullptr), RoleHandle());
    EXPECT_EQ(area->FindRecentlyRole(ListOf({})), RoleHandle());
    // There is nothing to measure from, so the first unit of the list is taken, although the other
    // one is nearer to the origin.
    EXPECT_EQ(Make(Record(0, 12), {}, true)->FindRecentlyRole(ListOf({up, right})), up);
}

TEST_F(SkillAreaTest, ASphereCentresOnTheNearestCandidateInReachAndStrikesEveryTower) {
    RoleHandle caster = Listed("Caster", {0, 0, 0}, true);
    RoleHandle near = Listed("Near", {4, 0, 0}, false, ActorType::Soldier);
    RoleHandle edge = Listed("Edge", {5, 0, 0}, false);
    RoleHandle far = Listed("Far", {8, 0, 0}, false);
    // The farther tower is listed first, so the expected results below also show that struck
    // towers keep the list's order and are not sorted by distance.
    RoleHandle farTower = Tower("FarTower", {30, 0, 0});
    RoleHandle nearTower = Tower("NearTower", {1, 0, 0});

    // A player-side skill of type 12 with AreaValue 5: the nearest candidate within 5 of the caster is a tower.
    auto area = Make(Record(0, 12, 5, 1.5f), caster, true);
    // Both boxes start empty, which asks the area to choose. A box that already holds a position
    // is taken as the centre.
    Vector3Box pos, euler;
    ASSERT_TRUE(area->ReleasePos(pos, euler));
    ASSERT_TRUE(pos);
    // The same object and not a copy: the caller's box, firstPos and targetPos all point to one
    // position, so moving it through any of them moves the strike.
    EXPECT_EQ(pos, area->firstPos);
    EXPECT_EQ(pos, area->targetPos);
    EXPECT_EQ(pos->vec, (Vector3{1, 0, 0}));
    EXPECT_FALSE(euler);
    // Enemy units strictly within 1.5 of (1, 0) — none — then every tower, whatever its distance.
    EXPECT_EQ(Of(area->AreaRole()), (Roles{farTower, nearTower}));

    // Given a position, the area takes that very object as its centre.
    auto given = Make(Record(0, 12, 5, 1.5f), caster, true);
    Vector3Box at = std::make_shared<Vector3Ref>(Vector3{4.5f, 0, 0});
    Vector3Box held = at;
    ASSERT_TRUE(given->ReleasePos(at, euler));
    EXPECT_EQ(at, held);
    // From (4.5, 0) the units at 4 and 5 are 0.5 away and inside the radius of 1.5, while the one
    // at 8 is 3.5 away. The towers come after the units.
    EXPECT_EQ(Of(given->AreaRole()), (Roles{near, edge, farTower, nearTower}));

    // A candidate at exactly AreaValue stays, one beyond is dropped; with none left nothing is chosen.
    scene->TDRoleCtrls_->clear();
    // The far unit is still counted: FindTargetEnemy returns every candidate, and the reach is
    // applied later, in ReleasePos.
    EXPECT_EQ(Make(Record(0, 12, 5), caster, true)->FindTargetEnemy()->size(), 3u);
    auto random = Make(Record(0, 12, 5), caster, true);
    random->skillProper->IsRandom = true;
    std::set<std::string> chosen;
    for (int i = 0; i < 40; ++i) {
        // A fresh area for each draw, because an area keeps its first point and would not choose
        // again. The record is shared, so IsRandom stays set.
        random = Make(random->skillProper, caster, true);
        Vector3Box p;
        ASSERT_TRUE(random->ReleasePos(p, euler));
        // Any position other than the two in reach is collected as "other" and fails the
        // comparison, the far unit at 8 included.
        chosen.insert(p->vec.x == 4 ? "near" : p->vec.x == 5 ? "edge" : "other");
    }
    EXPECT_EQ(chosen, (std::set<std::string>{"near", "edge"}));

    // A reach of 3 ends short of the nearest unit at 4. The failed call must leave both the
    // caller's box and the area as they were.
    auto reachless = Make(Record(0, 12, 3), caster, true);
    Vector3Box none;
    EXPECT_FALSE(reachless->ReleasePos(none, euler));
    EXPECT_FALSE(none);
    EXPECT_FALSE(reachless->firstPos);
    EXPECT_TRUE(reachless->isFirst);
    // The area stays unchosen, so a later call tries again.
    near->transform().SetPosition({2, 0, 0});
    // The unit now stands at 2, within the reach of 3, and the area that failed before picks it
    // up.
    ASSERT_TRUE(reachless->ReleasePos(none, euler));
    EXPECT_EQ(none->vec, (Vector3{2, 0, 0}));
}

TEST_F(SkillAreaTest, TargetTypeZeroSearchesTheOwnSideAndAnEnemyCircleStillStrikesEveryTower) {
    RoleHandle enemyCaster = Listed("EnemyCaster", {0, 0, 0}, false);
    RoleHandle enemyNear = Listed("EnemyNear", {1, 0, 0}, false);
    RoleHandle enemyReady = Listed("EnemyReady", {1, 0.5f, 0}, false);
    Listed("EnemyFar", {3, 0, 0}, false);
    Listed("PlayerNear", {0.5f, 0, 0}, true);
    RoleHandle tower = Tower("Tower", {20, 20, 0});
    enemyReady->curFsmStateId = FSMStateID::ReadyState;

    auto area = Make(Record(0, 0, 0, 2), enemyCaster, false);
    // Type 0 yields no candidates on any side, so the area can strike only around a centre that is
    // handed to it.
    EXPECT_TRUE(Of(area->FindTargetEnemy()).empty());
    Vector3Box none, euler;
    EXPECT_FALSE(area->ReleasePos(none, euler)); // nobody to centre on

    Vector3Box at = std::make_shared<Vector3Ref>(Vector3{0, 0, 0});
    ASSERT_TRUE(area->ReleasePos(at, euler));
    // Of the units within 2 of the origin the Ready one is left out, and the player's unit belongs
    // to the side that is not searched. The unit at 3 is out of range, while the tower is struck
    // from far away.
    EXPECT_EQ(Of(area->AreaRole()), (Roles{enemyCaster, enemyNear, tower}));

    // A player-side circle of type 0 strikes its own side, without towers.
    RoleHandle player = scene->playerRoles_->front();
    auto own = Make(Record(0, 0, 0, 2), {}, true);
    Vector3Box there = std::make_shared<Vector3Ref>(Vector3{0, 0, 0});
    ASSERT_TRUE(own->ReleasePos(there, euler));
    // The tower is still in the scene but is not struck: a player's circle takes in towers only
    // when it searches the enemy side.
    EXPECT_EQ(Of(own->AreaRole()), (Roles{player}));
}

TEST_F(SkillAreaTest, TypeFifteenStrikesTheAttackTargetOnlyAndNeedsACaster) {
    RoleHandle caster = Listed("Caster", {0, 0, 0}, true);
    RoleHandle target = Listed("Target", {40, 0, 0}, false);
    Listed("Beside", {0.1f, 0, 0}, false); // beside the centre, but not the attack target
    Tower("Tower", {0, 0, 0});
    caster->attackTarget = Handle<Transform>(&target->transform());

    // A reach of 100 lets the target at 40 become the centre. The strike radius of 1 would then
    // find the unit beside the caster once the centre is moved, if type 15 searched the circle at
    // all.
    auto area = Make(Record(0, 15, 100, 1), caster, true);
    Vector3Box pos, euler;
    ASSERT_TRUE(area->ReleasePos(pos, euler));
    EXPECT_EQ(pos->vec, (Vector3{40, 0, 0}));
    // Written through the caller's box, which is the area's own centre.
    pos->vec = Vector3{0, 0, 0}; // no distance test: the target is struck wherever the centre is
    EXPECT_EQ(Of(area->AreaRole()), (Roles{target}));

    // With no caster there is no attack target to follow. A given centre is still accepted, but
    // the strike finds nobody, even with a radius of 100.
    auto casterless = Make(Record(0, 15, 100, 100), {}, true);
    EXPECT_TRUE(Of(casterless->FindTargetEnemy()).empty());
    Vector3Box none;
    EXPECT_FALSE(casterless->ReleasePos(none, euler));
    Vector3Box at = std::make_shared<Vector3Ref>(Vector3{0, 0, 0});
    ASSERT_TRUE(casterless->ReleasePos(at, euler));
    EXPECT_TRUE(Of(casterless->AreaRole()).empty());
}

TEST_F(SkillAreaTest, TheCentreDriftsByUpToTheOffsetRadiusFromPassToPass) {
    Listed("Target", {2, 1, 0}, false);
    // Radius 0 proves that later passes leave the point alone. Radius 1 proves that they move it
    // and that each move starts from the place the last one reached.
    for (float radius : {0.0f, 1.0f}) {
        SkillRecord skill = Record(0, 12, 10, 1);
        skill->EffectOffestRadius = radius;
        auto area = Make(skill, {}, true);
        Vector3Box pos, euler;
        ASSERT_TRUE(area->ReleasePos(pos, euler));
        EXPECT_FALSE(area->isFirst);
        EXPECT_EQ(pos->vec, (Vector3{2, 1, 0})); // the first pass strikes the chosen point itself
        Vector3 previous = pos->vec;
        float wandered = 0;
        for (int pass = 0; pass < 30; ++pass) {
            // Copies the pointer and not the position, so `again` and `pos` stay one object. The
            // last place is kept separately by value in `previous`, or each step would measure as
            // zero.
            Vector3Box again = pos;
            ASSERT_TRUE(area->ReleasePos(again, euler));
            EXPECT_EQ(again, area->firstPos); // always the same object
            EXPECT_LE(std::abs(again->vec.x - previous.x), radius);
            EXPECT_LE(std::abs(again->vec.y - previous.y), radius);
            EXPECT_EQ(again->vec.z, 0);
            previous = again->vec;
            // Keeps the greatest offset from the chosen point (2, 1), both axes added, since the
            // walk may well have come back by the last pass.
            wandered = std::max(wandered, std::abs(previous.x - 2) + std::abs(previous.y - 1));
        }
        if (radius == 0)
            EXPECT_EQ(previous, (Vector3{2, 1, 0}));
        else
            EXPECT_GT(wandered, 1.0f); // the offsets accumulate past a single step
    }
}

TEST_F(SkillAreaTest, AnHpAreaChoosesAndStrikesOnlyUnitsPastTheThreshold) {
    auto hp = [](const RoleHandle& role, float value, float max) {
        role->HeroInfo->SetMaxHP(max);
        role->HeroInfo->SetHp(value);
        return role;
    };
    RoleHandle caster = Listed("Caster", {0, 0, 0}, true);
    // Nearest to the caster, so a choice that looked at distance before the threshold would land
    // on it.
    hp(Listed("Weak", {1, 0, 0}, false), 40, 100);                   // 0.4: the nearest, but below the share
    RoleHandle half = hp(Listed("Half", {3, 0, 0}, false), 50, 100); // 0.5
    RoleHandle strong = hp(Listed("Strong", {4, 0, 0}, false), 600, 1000);
    RoleHandle sized = hp(Listed("Sized", {6, 0, 0}, false), 100, 100);
    hp(Listed("NoMax", {3, 0, 0}, false), 10, 0); // no maximum: no share to pass
    // Widens the strike for this unit alone: it counts as hit up to Range + 0.5 from the centre.
    sized->roleSize = 0.5f;

    // A share threshold: the nearest unit at half its maximum or more is the centre.
    auto share = Make(Record(2, 12, 0.5f, 1), caster, true);
    Vector3Box pos, euler;
    ASSERT_TRUE(share->ReleasePos(pos, euler));
    EXPECT_EQ(pos->vec, (Vector3{3, 0, 0}));
    // Within Range + roleSize of the centre (at most), past the threshold: not the weak one, not the one
    // without a maximum.
    EXPECT_EQ(Of(share->AreaRole()), (Roles{half, strong}));
    // Moves the centre between two strikes of the same area. AreaRole reads the position anew each
    // time, so ReleasePos is not needed again.
    pos->vec = Vector3{4.5f, 0, 0};
    EXPECT_EQ(Of(share->AreaRole()), (Roles{strong, sized})); // "Half" is 1.5 away, "Sized" exactly 1 + 0.5

    // A whole-number threshold: units with that much HP or more.
    auto absolute = Make(Record(2, 12, 300, 100), caster, true);
    // Assigning null inside the argument empties the box first, so the area chooses a centre
    // instead of reusing the one above. The assignment yields the box itself, as the reference
    // parameter requires.
    ASSERT_TRUE(absolute->ReleasePos(pos = nullptr, euler));
    EXPECT_EQ(pos->vec, (Vector3{4, 0, 0}));
    // 600 is the only HP value of at least 300. The units at full health with 100 of 100 would
    // pass a share but not an amount.
    EXPECT_EQ(Of(absolute->AreaRole()), (Roles{strong}));

    EXPECT_FALSE(Make(Record(2, 12, 5000, 100), caster, true)->ReleasePos(pos = nullptr, euler));
}

TEST_F(SkillAreaTest, ALineAreaAimsItsBoxFromTheCasterAtTheNearestTarget) {
    // The box is a physics query on the layer of the searched side, so a unit needs both a
    // collider and this layer to be struck.
    const int enemyLayer = Layers::NameToLayer("Enemy");
    auto boxed = [&](const char* name, Vector3 at) {
        RoleHandle role = Listed(name, at, false);
        role->sceneObject().layer = enemyLayer;
        role->sceneObject().AddComponent<BoxCollider>()->SetSize({0.2f, 0.2f, 0.2f});
        return role;
    };
    RoleHandle caster = Listed("Caster", {0, 0, 0}, true);
    RoleHandle ahead = boxed("Ahead", {0, 2, 0});
    RoleHandle aside = boxed("Aside", {2.5f, 0, 0});
    boxed("Behind", {0, -2.5f, 0}); // behind the box, which reaches back AreaValue / 2 only
    // Stands inside the box, like the unit on the wrong layer. Both must be left out although the
    // query area covers them.
    RoleHandle dead = boxed("Dead", {0, 1, 0});
    RoleHandle wrongLayer = boxed("WrongLayer", {0, 1.5f, 0});
    dead->isDied = true;
    wrongLayer->sceneObject().layer = 0;

    // A given position and rotation of 90 degrees: the box points along +y whatever the units do. Half extents
    // (AreaValue 2, Range 0.5, 1), centred 1 ahead: y from -1 to 3, x within 0.5.
    auto line = Make<LineSkillArea>(Record(1, 12, 2, 0.5f), caster, true);
    Vector3Box at = std::make_shared<Vector3Ref>(Vector3{0, 0, 0});
    Vector3Box euler = std::make_shared<Vector3Ref>(Vector3{0, 0, 90});
    // With both a position and a rotation given, nothing is searched for. The direction is (cos
    // 90, sin 90), which is (0, 1) up to rounding, hence the tolerances.
    ASSERT_TRUE(line->ReleasePos(at, euler));
    EXPECT_FLOAT_EQ(line->angle, 90);
    EXPECT_NEAR(line->dirction.x, 0, 1e-6f);
    EXPECT_NEAR(line->dirction.y, 1, 1e-6f);
    EXPECT_EQ(Of(line->AreaRole()), (Roles{ahead}));

    // Without a position: from the caster's centre towards the nearest target, with the rotation handed back.
    auto aimed = Make<LineSkillArea>(Record(1, 12, 2, 0.5f), caster, true);
    Vector3Box pos, rotation;
    ASSERT_TRUE(aimed->ReleasePos(pos, rotation));
    EXPECT_EQ(pos->vec, (Vector3{0, 0, 0}));
    ASSERT_TRUE(rotation);
    // The direction to (0, 1) is straight up, so 90 degrees. A dead unit can still be aimed at,
    // while the strike itself leaves it out.
    EXPECT_NEAR(rotation->vec.z, 90, 1e-4f); // "Dead" at (0, 1) is the nearest candidate
    EXPECT_EQ(Of(aimed->AreaRole()), (Roles{ahead}));

    // With a position but no rotation: aimed from the given point, and the box turned towards the target.
    auto fromPoint = Make<LineSkillArea>(Record(1, 12, 2, 0.5f), caster, true);
    // Moves the three units above the caster out of the way, so that the one at (2.5, 0) becomes
    // the nearest. The unit at (0, -2.5) stays but is farther.
    dead->transform().SetPosition({0, -10, 0});
    ahead->transform().SetPosition({0, 20, 0});
    wrongLayer->transform().SetPosition({0, 30, 0});
    Vector3Box point = std::make_shared<Vector3Ref>(Vector3{0.5f, 0, 0});
    Vector3Box noRotation;
    ASSERT_TRUE(fromPoint->ReleasePos(point, noRotation));
    ASSERT_TRUE(noRotation);
    EXPECT_NEAR(noRotation->vec.z, 0, 1e-4f); // towards "Aside" at (2.5, 0)
    // Centred 1 ahead of (0.5, 0), the box covers x from -0.5 to 3.5 and y within 0.5. That holds
    // the unit at (2.5, 0) and misses the one at (0, -2.5).
    EXPECT_EQ(Of(fromPoint->AreaRole()), (Roles{aside}));

    // Without a position, rotation or target: false, and a zero rotation handed back.
    auto nobody = Make<LineSkillArea>(Record(1, 6, 2, 0.5f), caster, true);
    Vector3Box nowhere, zero;
    EXPECT_FALSE(nobody->ReleasePos(nowhere, zero));
    EXPECT_FALSE(nowhere);
    ASSERT_TRUE(zero);
    EXPECT_EQ(zero->vec, (Vector3{0, 0, 0}));
    // A zero direction leaves the box on the centre, and it still finds no one outside it.
    Vector3Box given = std::make_shared<Vector3Ref>(Vector3{2.5f, 0, 0});
    Vector3Box none;
    ASSERT_TRUE(nobody->ReleasePos(given, none));
    EXPECT_EQ(nobody->dirction, (Vector3{0, 0, 0}));
    // The record and the side are changed after the release. AreaRole reads both when it is
    // called, so the same area now strikes enemy units around the centre it already has.
    nobody->skillProper->TargetType = 12;
    nobody->isFinalIsPlayer = true; // now searching the enemy layer
    EXPECT_EQ(Of(nobody->AreaRole()), (Roles{aside}));
}

TEST_F(SkillAreaTest, AHandDragAreaDropsAtThePlayersPointOrARandomCandidate) {
    RoleHandle a = Listed("A", {1, 0, 0}, false);
    RoleHandle b = Listed("B", {2, 0, 0}, false);
    RoleHandle p = Listed("P", {3, 0, 0}, true);

    // An enemy-side skill picks a random candidate even while the player plays by hand.
    std::set<float> picked;
    // Type 12 from the enemy side has one candidate, the player's unit at 3, so each of the draws
    // must give 3.
    for (int i = 0; i < 40; ++i) {
        auto area = Make(Record(3, 12, 0, 0.5f), {}, false);
        Vector3Box pos, euler;
        ASSERT_TRUE(area->ReleasePos(pos, euler));
        picked.insert(pos->vec.x);
        EXPECT_EQ(Of(area->AreaRole()), (Roles{p}));
    }
    EXPECT_EQ(picked, (std::set<float>{3}));
    auto enemyOnOwn = Make(Record(3, 2, 0, 0), {}, false);
    for (int i = 0; i < 40; ++i) {
        // A new area per draw, as an area would hold on to the first point it chose.
        enemyOnOwn = Make(enemyOnOwn->skillProper, {}, false);
        Vector3Box pos, euler;
        ASSERT_TRUE(enemyOnOwn->ReleasePos(pos, euler));
        picked.insert(pos->vec.x);
    }
    // The 3 is left over from the loop above. The second loop adds 1 and 2, the two units on the
    // enemy's own side.
    EXPECT_EQ(picked, (std::set<float>{1, 2, 3}));
    // ReleasePos takes its boxes by non-const reference, which a temporary cannot bind to.
    // Dereferencing the unique_ptr gives an lvalue that lives until the end of the expression.
    EXPECT_FALSE(
        Make(Record(3, 6), {}, false)->ReleasePos(*std::make_unique<Vector3Box>(), *std::make_unique<Vector3Box>()));

    // The player's skill lands where the button was dropped, through the main camera; no camera, no point.
    auto manual = Make(Record(3, 12, 0, 1.5f), {}, true);
    BattleSystemManager::Instance().battleSystemData->mousePosition = Vector3{200, 100, 0};
    Vector3Box pos, euler;
    // There are candidates on the field, but a hand-played skill does not fall back to one of them
    // when the screen point cannot be turned into a position.
    EXPECT_FALSE(manual->ReleasePos(pos, euler));
    Handle<SceneObject> cameraObject = SceneObject::Create("Main Camera");
    // The tag is what makes this the main camera. The area that failed above works as soon as one
    // exists.
    cameraObject->tag = "MainCamera";
    Handle<Camera> camera = cameraObject->AddComponent<Camera>();
    camera->orthographic = true;
    cameraObject->transform().SetPosition({0, 0, -10});
    ASSERT_TRUE(manual->ReleasePos(pos, euler));
    // Converted by the same camera, so the check does not depend on the size of the screen or of
    // the view.
    const Vector3 expected = camera->ScreenToWorldPoint(Vector3{200, 100, 0});
    EXPECT_EQ(pos->vec, expected);
    RoleList struck = manual->AreaRole();
    // Where the point falls depends on the screen, so it is not fixed whether a unit is hit. The
    // same scaled distance is worked out here, and each unit must appear once if it lies within
    // 1.5 and not at all otherwise.
    for (const RoleHandle& role : {a, b})
        EXPECT_EQ(std::count(struck->begin(), struck->end(), role),
                  SteeringForSeek::Distance({role->movePosition().x, 0, 0}, {expected.x, expected.y, 0},
                                            BattleSystemManager::YRate()) < 1.5f
                      ? 1
                      : 0);
}

TEST_F(SkillAreaTest, AScenewithoutTowerOrSideListsFindsNobody) {
    RoleHandle caster = Unit("Caster", {0, 0, 0}, true);
    caster->HeroInfo->Group = 1;
    // The caster is its own hero, so type 7 has a candidate as well. Whatever is found in this
    // scene can then only be the caster.
    caster->heroCtl = caster;
    for (int select : {0, 1, 2, 3}) {
        for (int type : {1, 2, 3, 4, 5, 7, 8, 12, 13, 14, 15, 0}) {
            for (bool isPlayer : {true, false}) {
                auto area = Make(Record(select, type, 10, 10), caster, isPlayer);
                Vector3Box pos, euler;
                area->ReleasePos(pos, euler); // may centre on the caster; must not fail
                Vector3Box at = std::make_shared<Vector3Ref>();
                // Runs whether or not the first call found a centre, so AreaRole is called on an
                // area that was given a position.
                area->ReleasePos(at, euler);
                RoleList struck = area->AreaRole();
                // Finding nobody has to give an empty list and not null, as the loop below walks
                // it without asking.
                ASSERT_TRUE(struck);
                for (const RoleHandle& role : *struck)
                    EXPECT_EQ(role, caster);
            }
        }
    }
    // Missing entries in the lists are skipped everywhere.
    scene->enemyRoles_ = ListOf({RoleHandle()});
    scene->enemyHeroRoles_ = ListOf({RoleHandle()});
    scene->TDRoleCtrls_ = ListOf({RoleHandle()});
    auto area = Make(Record(0, 12, 10, 10), caster, true);
    EXPECT_TRUE(Of(area->FindTargetEnemy()).empty());
    Vector3Box at = std::make_shared<Vector3Ref>();
    Vector3Box euler;
    ASSERT_TRUE(area->ReleasePos(at, euler));
    EXPECT_TRUE(Of(area->AreaRole()).empty());
    // And no battle at all finds nobody too.
    BattleSystemManager::Instance().OnClose();
    // The area outlives the battle it was made in. Closing it takes the scene away, and both
    // searches must cope with that.
    EXPECT_TRUE(Of(area->FindTargetEnemy()).empty());
    EXPECT_TRUE(Of(area->AreaRole()).empty());
}

TEST_F(SkillAreaTest, TheHitStepWalksItsOwnCopyOfTheSharedHitList) {
    // Built by hand because Unit() returns a plain RoleControl handle. The record and its two
    // property objects are filled in before the unit is listed, as List reads the side and kind
    // from it.
    auto refilling = [&](const char* name, Vector3 at) {
        Handle<SceneObject> object = SceneObject::Create(name);
        object->transform().SetPosition(at);
        Handle<RefillingUnit> unit = object->AddComponent<RefillingUnit>();
        unit->centerObject = Handle<Transform>(&object->transform());
        auto record = std::make_shared<PersonProperty>();
        record->IsPlayer = false;
        record->HeroProperty = std::make_shared<HeroProperty>();
        record->SoliderProperty = std::make_shared<SoliderProperty>();
        unit->HeroInfo = record;
        List(RoleHandle(unit));
        return unit;
    };
    Handle<RefillingUnit> first = refilling("First", {0, 0, 0});
    Handle<RefillingUnit> second = refilling("Second", {0.5f, 0, 0});
    Handle<RefillingUnit> third = refilling("Third", {1, 0, 0});
    // Far from the first three, and within 0.4 of their own centre, so neither of the two circles
    // can reach the units of the other.
    std::vector<Handle<RefillingUnit>> bystanders{refilling("B1", {50, 50, 0}), refilling("B2", {50.2f, 50, 0}),
                                                  refilling("B3", {50.4f, 50, 0})};
    // The first hit runs another skill's circle elsewhere, which refills the one hit list with three others.
    first->onFirstHit = [] {
        auto other = SKillAreaFactory::ConditionCreate(Record(0, 12, 0, 1), {}, true);
        Vector3Box at = std::make_shared<Vector3Ref>(Vector3{50, 50, 0});
        Vector3Box euler;
        // Runs in the middle of the first skill's hit step. AreaRole refills the shared hit list
        // while that step still has two units to go.
        other->ReleasePos(at, euler);
        EXPECT_EQ(other->AreaRole()->size(), 3u);
    };
    // A radius of 2 around the first unit at the origin holds the units at 0.5 and 1 as well.
    SkillRecord skill = Record(0, 12, 0, 2);
    skill->IsGroup = true;
    skill->BeatCount = 1;
    skill->HarmRepeat = 1;
    skill->EffectDuration = 1;
    // Without a caster the circle centres on the first candidate, "First", and holds all three.
    EXPECT_TRUE(SkillBehaviorMachine::Create(skill, true)->Execute());
    Frames(3);
    // A step that walked the shared list itself would go on with the bystanders after the first
    // hit. One hit on each of the three and none on the bystanders shows that it keeps its own
    // copy.
    EXPECT_EQ(first->hits, 1);
    EXPECT_EQ(second->hits, 1);
    EXPECT_EQ(third->hits, 1);
    for (const Handle<RefillingUnit>& bystander : bystanders)
        EXPECT_EQ(bystander->hits, 0);
}

// Uses TEST and no fixture, since looking up type information needs no battle. A renamed or
// unregistered member shows up here by its name.
TEST(SkillAreaReflection, TheGameSeesTheAreasMembersByTheirNames) {
    const TypeInfo* area = TypeInfo::Find("AbstractSkillArea");
    ASSERT_NE(area, nullptr);
    for (const char* name :
         {"skillProper", "selfAICtl", "isFinalIsPlayer", "IsPlayer", "firstPos", "isFirst", "targetPos"}) {
        const FieldInfo* field = area->FindField(name);
        ASSERT_NE(field, nullptr) << name;
        // These must be plain fields of each area, neither properties nor shared, unlike the two
        // lists checked next.
        EXPECT_FALSE(field->isProperty || field->isStatic) << name;
    }
    // Static, so all areas use the same lists and one area's search overwrites the result of
    // another. The hit step test above guards against the effect of this.
    for (const char* name : {"list", "TargetEnemyList"}) {
        ASSERT_NE(area->FindField(name), nullptr) << name;
        EXPECT_TRUE(area->FindField(name)->isStatic) << name;
    }
    for (const char* name :
         {"SkillPos", "FindTargetEnemy", "FindAllEnemy", "FindAllHeroEnemy", "FindAllSoliderEnemy",
          "FindHeroSelfGroups", "FindTeamSolider", "CurAttackTarget", "FindAllTDEnemy", "FindTeamHero"})
        EXPECT_NE(area->FindMethod(name, 0), nullptr) << name;
    // The second argument is the number of parameters. It is what tells the two forms of IsTarget
    // apart below, the member with one and the static with four.
    EXPECT_NE(area->FindMethod("FindRecentlyRole", 1), nullptr);
    EXPECT_NE(area->FindMethod("OverlapSphere", 3), nullptr);
    EXPECT_NE(area->FindMethod("IsTarget", 1), nullptr);
    ASSERT_NE(area->FindMethod("IsTarget", 4), nullptr);
    EXPECT_TRUE(area->FindMethod("IsTarget", 4)->isStatic);

    const TypeInfo* line = TypeInfo::Find("LineSkillArea");
    ASSERT_NE(line, nullptr);
    for (const char* name : {"angle", "dirction"})
        EXPECT_NE(line->FindField(name), nullptr) << name;
    for (const char* name : {"SphereSkillArea", "LineSkillArea", "HPValueSkillArea", "HandDragSkillArea"}) {
        const TypeInfo* kind = TypeInfo::Find(name);
        ASSERT_NE(kind, nullptr) << name;
        // `.ctor` is the name constructors are reflected under. Having one without parameters lets
        // a kind be created from its type name and bound afterwards through Init.
        EXPECT_NE(kind->FindMethod(".ctor", 0), nullptr) << name;
    }
    const TypeInfo* root = TypeInfo::Find("ISkillArea");
    ASSERT_NE(root, nullptr);
    EXPECT_NE(root->FindMethod("ReleasePos", 2), nullptr);
    EXPECT_NE(root->FindMethod("AreaRole", 0), nullptr);
    EXPECT_NE(root->FindMethod("Init", 3), nullptr);
    EXPECT_NE(TypeInfo::Find("SKillAreaFactory")->FindMethod("ConditionCreate", 3), nullptr);
}

} // namespace
} // namespace garrison
