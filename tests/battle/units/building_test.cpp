// Buildings, camps and walls as units: idle from creation with Die as their only way out, attack slots from
// "Poss", death at the hit that empties them, the path cells they free when they go, the camp that skills do not
// touch, and the wall that takes its towers down with it.

#include "battle/core/wall_control.h"
#include "battle/units/a_star.h"
#include "battle/units/building_control.h"
#include "battle/units/defense_control.h"
#include "battle/units/stun_die_states.h"
#include "common/transform_helper.h"
#include "engine/layers.h"
#include "engine/log.h"
#include "engine/physics/collider2d.h"
#include "engine/reflect.h"
#include "unit_fixture.h"

#include <gtest/gtest.h>

#include <vector>

namespace garrison::testing {
namespace {

using S = FSMStateID;
using T = FSMStateTranstion;

// Building only puts together the object and its component. The set-up call, InitBuilding or
// InitWall, is left to the test, so that a unit can also be looked at before it has a record.
// Record and Attacker supply the two sides of a hit, and Frames lets a removal at the end of a
// frame take place.
class Buildings : public UnitTest {
protected:
    // A building object at `at` with a "Centre" and a "Poss" holding one child per slot offset (none: no "Poss").
    template <class C = BuildingControl>
    Handle<C> Building(const std::string& name, Vector3 at, const std::vector<Vector3>& slots) {
        Handle<SceneObject> object = SceneObject::Create(name);
        object->transform().SetPosition(at);
        SceneObject::Create("Centre", &object->transform())->transform().SetLocalPosition({0, 0.5f, 0});
        if (!slots.empty()) {
            Handle<SceneObject> poss = SceneObject::Create("Poss", &object->transform());
            for (size_t i = 0; i < slots.size(); ++i) {
                Handle<SceneObject> slot = SceneObject::Create("Pos" + std::to_string(i), &poss->transform());
                // Offsets are local to the building, which is neither turned nor scaled: with the
                // building at (5, 2, 0), the offset (1, 0, 0) stands at (6, 2, 0) in the world.
                slot->transform().SetLocalPosition(slots[i]);
            }
        }
        // The component comes last, so the children it looks up are already there when it is
        // created.
        return object->AddComponent<C>();
    }
    // Hp and MaxHP start equal, so a building begins at full health. A test that wants to see a
    // heal has to lower Hp first.
    static std::shared_ptr<BuildingData> Record(float hp, float def = 0) {
        auto record = std::make_shared<BuildingData>();
        record->Hp = record->MaxHP = hp;
        record->Def = def;
        return record;
    }
    // A player soldier with an attack and no passives.
    Handle<BuBingSoliderControl> Attacker(Vector3 at, float attack = 100) {
        // The entry is changed before InitData takes it. Without true shots and passives, the hit
        // depends on the attack given here and the target's defence.
        std::shared_ptr<ActorProperty> entry = SideEntry(0, true);
        entry->SoliderProperty->Attack = attack;
        entry->SoliderProperty->TrueShotTypeList->clear();
        entry->SoliderProperty->PassiveSkillDictionary->clear();
        Handle<BuBingSoliderControl> unit = Unit<BuBingSoliderControl>("Soldier", at);
        unit->InitData(entry);
        return unit;
    }
    static float Hp(const RoleControl& unit) { return unit.HeroInfo->Hp(); }
};

TEST_F(Buildings, EveryKindIsIdleFromItsCreationAndLeavesOnlyToDie) {
    Handle<BuildingControl> building = Building("Barracks", {}, {});
    Handle<HedgingBuildingControl> camp = Building<HedgingBuildingControl>("EnemyBuild", {}, {});
    Handle<WallControl> wall = Building<WallControl>("CityWall", {}, {});
    for (RoleControl* unit : std::vector<RoleControl*>{building.Get(), camp.Get(), wall.Get()}) {
        const auto& states = unit->GetFSMMachine().FSMStateDict;
        // The checks below walk the states in the container's order, Idle first and then Die, so
        // the count is asserted before the iterator is moved.
        ASSERT_EQ(states.size(), 2u);
        auto it = states.begin();
        EXPECT_EQ(it->first, S::IdleState);
        EXPECT_EQ(&DynamicTypeOf(it->second.get()), &ClassType<BuildingIdleState>());
        ASSERT_EQ(it->second->FsmStateDict.size(), 1u);
        EXPECT_EQ(it->second->FsmStateDict.begin()->first, T::Die);
        ++it;
        EXPECT_EQ(it->first, S::DieState);
        EXPECT_EQ(&DynamicTypeOf(it->second.get()), &ClassType<RoleDieState>());
        // Death is final: with no transition out of DieState, nothing sent to the machine
        // afterwards can bring the building back to idle.
        EXPECT_TRUE(it->second->FsmStateDict.empty());

        // Before its set-up: idle, no record, and stepping it does nothing.
        EXPECT_EQ(unit->curFsmStateId, S::IdleState);
        EXPECT_FALSE(unit->HeroInfo);
        unit->OnUpdate();
        // Idle has no entry for these transitions, so the machine must drop them and stay where it
        // is rather than fail or change state.
        for (T ignored : {T::WaitAnimation, T::Ready, T::Walk, T::Attack, T::Dizziness, T::TargetPosition}) {
            unit->GetFSMMachine().SetCurrentStateTransition(ignored);
            EXPECT_EQ(unit->curFsmStateId, S::IdleState);
        }
    }
}

TEST_F(Buildings, TheGameMakesTheIdleStateByName) {
    Handle<BuildingControl> building = Building("Barracks", {}, {});
    // The lookup goes by the full string, so renaming the type or its registration breaks creation
    // by name without any compile error.
    const TypeInfo* type = TypeInfo::Find("BattleSystemMachine.BuildingIdleState");
    ASSERT_TRUE(type);
    EXPECT_EQ(type->base, &TypeOf<FSMState<RoleControl>>());
    for (const char* step : {"Enter", "Excutor", "Exit"}) EXPECT_FALSE(type->FindMethods(step).empty()) << step;
    // The arguments are boxed in the order of the constructor's parameters: first the state's ID,
    // then the unit it serves.
    std::vector<Value> args{ToValue(S::IdleState), ToValue(RoleHandle(building))};
    // The empty Value stands where a method call would have its object, since a constructor has
    // none yet. The 2 picks the overload by its number of parameters.
    auto state = FromValue<std::shared_ptr<FSMState<RoleControl>>>(type->FindMethod(".ctor", 2)->Invoke(Value(), args));
    ASSERT_TRUE(state);
    EXPECT_EQ(state->ID(), S::IdleState);
    EXPECT_EQ(state->mTarget, RoleHandle(building));
}

TEST_F(Buildings, TheSlotsAreWherePossChildrenStoodAndPossGoes) {
    Handle<BuildingControl> building = Building("Barracks", {5, 2, 0}, {{1, 0, 0}, {0, 1, 0}, {-1, 0, 0}});
    auto record = Record(800, 10);
    building->attackTarget = Handle<Transform>(&building->transform());
    building->InitBuilding(record, false);

    ASSERT_TRUE(building->HeroInfo);
    EXPECT_EQ(building->HeroInfo->AcotrType, ActorType::Building);
    EXPECT_FALSE(building->HeroInfo->IsPlayer);
    // Both are shared pointers, so this checks identity and not equal contents: the building works
    // on the caller's record, and HP lost in a hit shows up there.
    EXPECT_EQ(building->HeroInfo->buildingProperty, record);
    EXPECT_EQ(Hp(*building), 800);
    ASSERT_TRUE(building->atkPosArr);
    // World positions in the order of the children, for example (5, 2, 0) + (0, 1, 0) = (5, 3, 0).
    // They are stored as plain points, so they outlast the removal of "Poss".
    EXPECT_EQ(*building->atkPosArr, (std::vector<Vector3>{{6, 2, 0}, {5, 3, 0}, {4, 2, 0}}));
    EXPECT_FALSE(TransformHelper::FindChild(Handle<Transform>(&building->transform()), "Poss"));
    EXPECT_EQ(building->centerObject->sceneObject().name, "Centre");
    EXPECT_EQ(building->movePosition(), Vector2(5, 2));

    // An attacker aims at the slot nearest to it.
    Handle<BuBingSoliderControl> attacker = Attacker({5, 6, 0});
    // From (5, 6) the slot at (5, 3) is 3 away, the other two about 4.1 each.
    EXPECT_EQ(attacker->GetRecenAtkPos(RoleHandle(building)), Vector2(5, 3));

    // A camp of the player side; a building without "Poss" has no slots and is aimed at on its own point.
    Handle<HedgingBuildingControl> camp = Building<HedgingBuildingControl>("PlayerBuild", {-3, 1, 0}, {});
    // Errors are counted as a difference, because earlier steps may already have logged some.
    const int errors = Log::Count(Log::Level::Error);
    camp->InitBuilding(Record(5000), true);
    EXPECT_EQ(Log::Count(Log::Level::Error), errors + 1); // one line says so
    EXPECT_TRUE(camp->HeroInfo->IsPlayer);
    // The array exists but is empty, so code that goes through the slots needs no null check for a
    // building that has been set up.
    ASSERT_TRUE(camp->atkPosArr);
    EXPECT_TRUE(camp->atkPosArr->empty());
    EXPECT_EQ(attacker->GetRecenAtkPos(RoleHandle(camp)), Vector2(-3, 1));

    // Without a record nothing is set up.
    Handle<BuildingControl> bare = Building("Bare", {}, {{1, 0, 0}});
    bare->InitBuilding(nullptr, false);
    EXPECT_FALSE(bare->HeroInfo);
    // "Poss" is still there, which shows that the set-up gave up before it touched the children.
    EXPECT_TRUE(TransformHelper::FindChild(Handle<Transform>(&bare->transform()), "Poss"));
}

TEST_F(Buildings, AHitThatBringsTheHpToExactlyZeroKillsTheBuildingAtOnce) {
    Handle<BuBingSoliderControl> attacker = Attacker({0, 3, 0});
    // The loss of one hit, measured on a building that survives it.
    Handle<BuildingControl> probe = Building("Probe", {}, {});
    // The defence of 5 must match the building below, since the loss depends on it. Measuring the
    // loss keeps this test independent of the damage formula.
    probe->InitBuilding(Record(10000, 5), false);
    probe->CaulateAttackDamage(RoleHandle(attacker));
    const float loss = 10000 - Hp(*probe);
    ASSERT_GT(loss, 0);
    EXPECT_EQ(probe->curFsmStateId, S::IdleState);

    Handle<BuildingControl> building = Building("Barracks", {}, {});
    // The HP equals the measured loss, so the hit leaves exactly 0. A death check with "below 0"
    // instead of "at or below 0" would fail here.
    building->InitBuilding(Record(loss, 5), false);
    // Taken before the hit: the handle turns false once the object is gone, while the building
    // itself can still be read until the end of the frame.
    Handle<SceneObject> object = building->sceneObjectHandle();
    building->CaulateAttackDamage(RoleHandle(attacker));
    EXPECT_EQ(Hp(*building), 0);
    EXPECT_EQ(building->curFsmStateId, S::DieState);
    EXPECT_TRUE(building->isDied);
    EXPECT_EQ(building->killRole, RoleHandle(attacker));
    Frames(1);
    EXPECT_FALSE(object); // no fade: gone at the end of the frame
}

TEST_F(Buildings, AStepOfABuildingWhoseHpRanOutSendsDie) {
    struct Case {
        float hp;
        bool dies;
    };
    for (const Case& c : {Case{0.5f, false}, Case{0, true}, Case{-3, true}}) {
        Handle<BuildingControl> building = Building("Barracks", {}, {});
        building->InitBuilding(Record(100), false);
        // Written straight into the record, with no hit involved, so only the check in OnUpdate
        // can notice it. A remainder of 0.5 still counts as alive.
        building->HeroInfo->buildingProperty->Hp = c.hp;
        building->OnUpdate();
        EXPECT_EQ(building->isDied, c.dies) << c.hp;
        EXPECT_EQ(building->curFsmStateId, c.dies ? S::DieState : S::IdleState) << c.hp;
    }
}

TEST_F(Buildings, SkillsDoNothingToAHedgingCampButNormalAttacksDo) {
    Handle<BuBingSoliderControl> attacker = Attacker({0, 3, 0});
    Handle<HedgingBuildingControl> camp = Building<HedgingBuildingControl>("EnemyBuild", {}, {});
    camp->InitBuilding(Record(5000), false);
    // Below the maximum on purpose: at full health a heal would change nothing anyway, and the
    // check of HPType::Add would prove nothing.
    camp->HeroInfo->buildingProperty->Hp = 4000;
    camp->CalculateSkillDamage(500, HPType::Sub, RoleHandle(attacker), nullptr);
    EXPECT_EQ(Hp(*camp), 4000);
    camp->CalculateSkillDamage(500, HPType::Add, RoleHandle(), nullptr);
    EXPECT_EQ(Hp(*camp), 4000);
    camp->CaulateAttackDamage(RoleHandle(attacker));
    EXPECT_LT(Hp(*camp), 4000);

    // An ordinary building does take the skill.
    Handle<BuildingControl> building = Building("Barracks", {}, {});
    building->InitBuilding(Record(5000), false);
    building->CalculateSkillDamage(500, HPType::Sub, RoleHandle(attacker), nullptr);
    EXPECT_EQ(Hp(*building), 4500);
}

TEST_F(Buildings, ABuildingThatFallsFreesItsOwnCellsAndTheWayThroughIt) {
    // A building whose collider closes the whole height of the map at x = 0, beside a gate elsewhere; the path
    // finder made after them records their cells under their names.
    auto blocker = [](const std::string& name, float x) {
        Handle<SceneObject> holder = SceneObject::Create(name);
        Handle<SceneObject> collider = SceneObject::Create("collider", &holder->transform());
        collider->layer = Layers::NameToLayer("Wall");
        collider->transform().SetPosition({x, 5, 0});
        // Centred on y = 5 and 20 high, the box reaches from -5 to 15, so no path can lead around
        // it above or below.
        collider->AddComponent<BoxCollider2D>()->SetSize({0.5f, 20});
        return holder;
    };
    Handle<SceneObject> barracks = blocker("Barracks", 0);
    blocker("Gate", 6);
    Handle<BuildingControl> building = barracks->AddComponent<BuildingControl>();
    building->InitBuilding(Record(10), false);
    // Fetched only after both blockers stand, because the grid takes in the colliders when it is
    // made.
    AStar& grid = AStar::Instance();
    ASSERT_FALSE(grid.IsEnable({0, 5}));
    ASSERT_FALSE(grid.IsEnable({6, 5}));

    building->HeroInfo->buildingProperty->Hp = 0;
    building->OnUpdate();
    // The frame lets the object be removed, so the grid is checked with the collider gone.
    Frames(1);
    EXPECT_FALSE(barracks);
    EXPECT_TRUE(grid.IsEnable({0, 5}));
    EXPECT_FALSE(grid.IsEnable({6, 5})); // only the building's own cells
    std::shared_ptr<AStar::AStarPath> path = grid.FindPath({-3, 5}, {3, 5});
    ASSERT_TRUE(path);
    // Only start and end remain: the straight line at y = 5 crosses x = 0, which was closed before
    // the fall, and needs no corner.
    EXPECT_EQ(path->listPos, (std::vector<Vector2>{{-3, 5}, {3, 5}}));
}

TEST_F(Buildings, AFallingWallTakesTheTowersStandingOnItToTheirDeath) {
    Handle<WallControl> wall = Building<WallControl>("CityWall", {0, 4, 0}, {{1, 0, 0}, {-1, 0, 0}});
    wall->InitWall(Record(300));
    EXPECT_EQ(wall->HeroInfo->AcotrType, ActorType::Wall);
    EXPECT_FALSE(wall->HeroInfo->IsPlayer);
    EXPECT_EQ(wall->atkPosArr->size(), 2u);

    std::vector<Handle<DefenseControl>> towers;
    for (int i = 0; i < 2; ++i) {
        Handle<DefenseControl> tower = Unit<DefenseControl>("Tower" + std::to_string(i), {i * 2.0f, 4, 0});
        auto td = std::make_shared<TDData>();
        td->Hp = td->MaxHP = 400;
        tower->InitTD(td);
        // The tower is put into Ready and led on to Idle by a regular transition, so it stands in
        // a state it would really have when the wall falls.
        tower->GetFSMMachine().SetCurrentFSMState(S::ReadyState);
        tower->GetFSMMachine().SetCurrentStateTransition(T::WaitAnimation);
        ASSERT_EQ(tower->curFsmStateId, S::IdleState);
        // The wall reaches its towers through this list and not by their position, so a tower left
        // out of it would not be taken along.
        wall->listTD->push_back(RoleHandle(tower));
        towers.push_back(tower);
    }
    // An attack of 100000 against 300 HP makes sure that a single hit brings the wall down.
    Handle<BuBingSoliderControl> attacker = Attacker({0, 1, 0}, 100000);
    wall->CaulateAttackDamage(RoleHandle(attacker));
    EXPECT_TRUE(wall->isDied);
    // No frame runs in between: the towers die inside the very call that kills the wall.
    for (const Handle<DefenseControl>& tower : towers) {
        EXPECT_TRUE(tower->isDied);
        EXPECT_EQ(tower->curFsmStateId, S::DieState);
        EXPECT_EQ(tower->HeroInfo->TDProperty->Hp, 0);
        // The wall's attacker does not become the towers' killer, although its hit caused their
        // death.
        EXPECT_FALSE(tower->killRole);
    }
}

} // namespace
} // namespace garrison::testing
