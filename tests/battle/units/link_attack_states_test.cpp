// Link attacks: the four rows (slots, search, shot frame, delays, aim), the search around the main enemy, the
// hits at the clip's end and the guards.

#include "attack_fixture.h"
#include "battle/units/link_attack_states.h"

#include <gtest/gtest.h>

namespace garrison::testing {
namespace {

using T = FSMStateTranstion;
using S = FSMStateID;

// Transitions given to the machine for whichever link state is under test. The tests leave a link
// state by Die, WaitAttack or Idle, so those three have to stay in the list.
const std::vector<T> kLinkAccepts{T::Die, T::WaitAttack, T::Idle, T::TargetPosition, T::Dizziness};

// One link class under test: the id and the maker go to the machine in Enter, while the name only
// labels failures through SCOPED_TRACE.
struct LinkClass {
    const char* name;
    S id;
    StateMaker make;
};
const LinkClass kLink{"RoleLinkAttackState", S::LinkAttackState, MakeState<RoleLinkAttackState>};
const LinkClass kNorLink{"RoleNorLinkAttackState", S::NorLinkAtkState, MakeState<RoleNorLinkAttackState>};
const LinkClass kNorTwo{"RoleNorTwoLinkAttackState", S::NorLinkAtkTwoState, MakeState<RoleNorTwoLinkAttackState>};
const LinkClass kNorThree{"RoleNorThreeLinkAttackState", S::NorLinkAtkThreeState,
                          MakeState<RoleNorThreeLinkAttackState>};

class LinkAttacks : public AttackTest {
protected:
    // The unit's machine with one link state, entered.
    static LinkAttackState& Enter(RoleControl& unit, const LinkClass& link) {
        // The machine gets just the one link state, so the next state a test sees was chosen by
        // that class and not by a neighbour.
        Machine(unit, {{link.id, link.make, kLinkAccepts}});
        unit.GetFSMMachine().SetCurrentFSMState(link.id);
        // Callers may keep this reference after the unit has moved on to another state, as the
        // first test does when it reads isUseWeapon, but not past a reset of stateMachine.
        return *StateOf<LinkAttackState>(unit, link.id);
    }
    // Gives a braced list a concrete type, since a bare one cannot be compared inside EXPECT_EQ,
    // and converts the soldier handles to RoleHandle on the way.
    static std::vector<RoleHandle> Slots(std::initializer_list<RoleHandle> units) { return units; }
};

TEST_F(LinkAttacks, EachClassStrikesALoneEnemyAsItsRowSays) {
    struct Case {
        LinkClass link;
        int hits;
        int shotFrame;
        std::vector<float> delays;
        bool aimsAtStoredAtkPos;
    };
    // The length of delays doubles as the expected number of shots, so a row with 3 hits and
    // delays 0, 0.1 and 0.2 expects three shots.
    const Case cases[] = {
        // The main enemy is found by its own search too, so a lone enemy fills every slot.
        {kLink, 2, 3, {0, 0.2f}, false},
        {kNorLink, 2, 3, {0, 0.2f}, true},
        {kNorTwo, 2, 2, {0, 0.2f}, true},
        {kNorThree, 3, 2, {0, 0.1f, 0.2f}, false},
    };
    float y = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.link.name);
        y += 20; // far from the pairs before
        Handle<ShootingSoldier> unit = Fighter("Linker", true, {0, y, 0});
        Handle<ShootingSoldier> enemy = Fighter("Lone", false, {1.5f, y, 0});
        // Chosen to differ from the enemy's position, so the aim of a shot tells which source it
        // came from: in the first row the enemy stands at (1.5, 20, 0), not (7, 7, 0).
        unit->atkPos = {7, 7, 0}; // as a focus order might have left it
        Target(*unit, *enemy);
        LinkAttackState& state = Enter(*unit, c.link);
        EXPECT_EQ(unit->curFsmStateId, c.link.id);
        EXPECT_TRUE(unit->spriteAnim->IsPlaying("atk180")) << "the full variant's facing of the main enemy";
        EXPECT_EQ(unit->atkPos, Vector3(7, 7, 0)) << "the aim point on entry is not stored";
        ASSERT_EQ(state.enemyCtls.size(), static_cast<size_t>(c.hits));

        int firstShotFrame = -1;
        // The cap of 20 steps turns a state that never ends into a failed expectation instead of a
        // hang.
        for (int step = 0; step < 20 && Current(*unit) == c.link.id; ++step) {
            Step(*unit);
            if (firstShotFrame < 0 && !unit->shots.empty()) firstShotFrame = unit->spriteAnim->CurrentFrame();
            // Checked only while the link state is still current, because the step that leaves it
            // is also the one that lands the hits.
            if (Current(*unit) == c.link.id) EXPECT_EQ(enemy->HeroInfo->Hp(), kSoldierHp) << "hits wait for the end";
        }
        EXPECT_EQ(firstShotFrame, c.shotFrame);
        // Fatal on a mismatch, because the loop below indexes shots by the length of delays.
        ASSERT_EQ(unit->shots.size(), c.delays.size());
        for (size_t i = 0; i < c.delays.size(); ++i) {
            EXPECT_EQ(unit->shots[i].at, RoleHandle(enemy));
            EXPECT_EQ(unit->shots[i].delay, c.delays[i]);
            EXPECT_EQ(unit->shots[i].aim, c.aimsAtStoredAtkPos ? Vector3(7, 7, 0) : Vector3(1.5f, y, 0));
        }
        EXPECT_EQ(Current(*unit), S::WaitAttackState);
        // Damage counts slots, not distinct units: the lone enemy filling three slots loses three
        // times SoldierHit.
        EXPECT_EQ(enemy->HeroInfo->Hp(), kSoldierHp - c.hits * SoldierHit());
        EXPECT_FALSE(state.isUseWeapon);
    }
}

// Distances from the main enemy at x = 3 are 0.2 for the dying unit, 0.5 for the friend, 1 for the
// other enemy and 2.5 for the far one. Without the tests for death and side, one of the first two
// would take the slot expected to go to the other enemy.
TEST_F(LinkAttacks, TheSearchTakesLivingUnitsOfTheOtherSideAroundTheMainEnemy) {
    Handle<ShootingSoldier> unit = Fighter("Linker", true, {0, 0, 0});
    Handle<ShootingSoldier> main = Fighter("Main", false, {3, 0, 0});
    Handle<ShootingSoldier> dying = Fighter("Dying", false, {3.2f, 0, 0});
    dying->isDied = true; // its collider still stands
    Fighter("Friend", true, {3.5f, 0, 0});
    Handle<ShootingSoldier> other = Fighter("Other", false, {4, 0, 0});
    Fighter("Far", false, {5.5f, 0, 0});
    Target(*unit, *main);

    EXPECT_EQ(Enter(*unit, kNorThree).enemyCtls, Slots({main, main, other}));
    // Drops the previous class's machine so that the same units can be entered again with the next
    // class. No reference from the earlier Enter is kept across this.
    unit->stateMachine = nullptr;
    // Two slots: the main enemy first, then the nearest unit found, which is the main enemy again
    // at distance 0.
    EXPECT_EQ(Enter(*unit, kLink).enemyCtls, Slots({main, main}));
    unit->stateMachine = nullptr;
    EXPECT_EQ(Enter(*unit, kNorLink).enemyCtls, Slots({main, main})) << "no search";
}

TEST_F(LinkAttacks, WithoutAMainEnemyTheSlotsCycleThroughTheUnitsAroundTheUnitItself) {
    struct Case {
        LinkClass link;
        int found;
        std::vector<int> slots; // indexes into the units found, nearest first
    };
    // Slot i takes the unit at i modulo the number found: with three slots and two units, slots 0,
    // 1 and 2 give units 0, 1 and 0.
    const Case cases[] = {
        {kNorTwo, 2, {0, 1}},      {kNorTwo, 1, {0, 0}},      {kNorThree, 3, {0, 1, 2}},
        {kNorThree, 2, {0, 1, 0}}, {kNorThree, 1, {0, 0, 0}}, {kLink, 2, {0, 1}},
    };
    float y = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.link.name << " with " << c.found);
        y += 20;
        // An enemy-side unit searches the player layer; a nearer unit of its own side is passed over.
        Handle<ShootingSoldier> unit = Fighter("Lonely", false, {0, y, 0});
        // At 0.2 it is closer than the first opponent at 0.5, so it would head the slots if sides
        // were ignored.
        Fighter("Comrade", false, {0.2f, y, 0});
        std::vector<RoleHandle> found;
        // Units are created at x = 0.5, 0.9 and 1.3, so creation order is also order of distance
        // and the indexes in slots can be used directly.
        for (int i = 0; i < c.found; ++i)
            found.push_back(Fighter("Around", true, {0.5f + 0.4f * i, y, 0}));
        std::vector<RoleHandle> expected;
        for (int i : c.slots)
            expected.push_back(found[static_cast<size_t>(i)]);
        EXPECT_EQ(Enter(*unit, c.link).enemyCtls, expected);
    }
}

TEST_F(LinkAttacks, EverySlotTakesItsHitAtTheEndTheOneThatDiedMeanwhileIncluded) {
    Handle<ShootingSoldier> unit = Fighter("Linker", true, {0, 0, 0});
    Handle<ShootingSoldier> main = Fighter("Main", false, {2, 0, 0});
    Handle<ShootingSoldier> other = Fighter("Other", false, {3, 0, 0});
    // A bonus of 31 on targets at or below 0 HP shows the hit on the unit that is already dead.
    auto bonus = std::make_shared<BuffAttribute>();
    bonus->AtkBuffValue = 31;
    unit->HeroInfo->BuffProperty->hpValueAttckBuff = bonus;
    Target(*unit, *main);
    LinkAttackState& state = Enter(*unit, kNorThree);
    // Fatal, because the HP expected at the end depends on the main enemy holding two slots and
    // the other unit one.
    ASSERT_EQ(state.enemyCtls, Slots({main, main, other}));
    Step(*unit);
    // Set after entry, when the slots are already filled, so the unit is dead by HP yet keeps its
    // slot.
    other->HeroInfo->SetHp(0);
    StepWhileIn(*unit, S::NorLinkAtkThreeState, 20);
    EXPECT_EQ(Current(*unit), S::WaitAttackState);
    EXPECT_EQ(main->HeroInfo->Hp(), kSoldierHp - 2 * SoldierHit());
    // HP is not clamped at zero: from 0, one hit plus the bonus of 31 leaves it negative by that
    // sum.
    EXPECT_EQ(other->HeroInfo->Hp(), -(SoldierHit() + 31));
}

TEST_F(LinkAttacks, WallsAndBuildingsCountAsDeadOnlyInTheNormalLinkStates) {
    struct Case {
        LinkClass link;
        S next;
        bool struck;
    };
    float y = 0;
    // Naming Case in each element lets the loop deduce the list's type, and the list lives until
    // the loop ends.
    for (const Case& c : {Case{kLink, S::WaitAttackState, true}, Case{kNorLink, S::IdleState, false},
                          Case{kNorThree, S::IdleState, false}}) {
        SCOPED_TRACE(c.link.name);
        y += 20;
        Handle<ShootingSoldier> unit = Fighter("Sapper", true, {0, y, 0});
        Handle<ShootingSoldier> building = Fighter("Building", false, {1, y, 0});
        auto record = std::make_shared<PersonProperty>();
        record->AcotrType = ActorType::Building;
        record->buildingProperty = std::make_shared<BuildingData>();
        record->buildingProperty->Hp = record->buildingProperty->MaxHP = 500;
        // Replaces the soldier's record before the link state is entered, so the unit already
        // counts as a building when the slots are filled.
        building->HeroInfo = record;
        building->atkPosArr = std::make_shared<std::vector<Vector3>>(std::vector<Vector3>{{0.8f, y, 0}});
        // Matches the building's only attack slot at x = 0.8 and differs from its centre at x = 1,
        // so the aim check below can tell the two apart.
        unit->atkPos = {0.8f, y, 0};
        Target(*unit, *building);
        Enter(*unit, c.link);
        StepWhileIn(*unit, c.link.id, 20);
        EXPECT_EQ(Current(*unit), c.next);
        // Compares whether any HP was lost with what the row expects, leaving the amount open.
        EXPECT_EQ(record->Hp() < 500, c.struck);
        // The buff's link attack aims at a struck unit with attack slots through the unit's atkPos.
        if (c.link.id == S::LinkAttackState) {
            ASSERT_EQ(unit->shots.size(), 2u);
            for (const Shot& shot : unit->shots)
                EXPECT_EQ(shot.aim, Vector3(0.8f, y, 0));
        }
    }
}

TEST_F(LinkAttacks, TheBuffsLinkAttackTestsDeathAndEmptySlotsBeforeItsClipTheOthersAfter) {
    struct Case {
        LinkClass link;
        bool atOnce; // else only once the clip has stopped
    };
    float y = 0;
    for (const Case& c : {Case{kLink, true}, Case{kNorTwo, false}}) {
        SCOPED_TRACE(c.link.name);
        y += 20;
        Handle<ShootingSoldier> unit = Fighter("Doomed", true, {0, y, 0});
        Handle<ShootingSoldier> enemy = Fighter("Enemy", false, {1, y, 0});
        Target(*unit, *enemy);
        Enter(*unit, c.link);
        // Done after Enter, so the clip has been entered normally and only the later steps see the
        // death.
        unit->HeroInfo->SetHp(0);
        const int steps = StepWhileIn(*unit, c.link.id, 20);
        if (c.atOnce)
            EXPECT_EQ(steps, 1);
        else
            EXPECT_GE(steps, kClipFrames);
        EXPECT_EQ(Current(*unit), S::DieState);
        // Whichever moment the class tests for death, the test comes before the hits, so the enemy
        // keeps full HP.
        EXPECT_EQ(enemy->HeroInfo->Hp(), kSoldierHp);
    }
}

TEST_F(LinkAttacks, EmptySlotsSendTheUnitToIdle) {
    // Nothing to attack and nobody around.
    Handle<ShootingSoldier> unit = Fighter("Alone", true, {0, 0, 0});
    // No main enemy and no unit found means there is nothing to cycle through, and the slots stay
    // empty.
    Enter(*unit, kLink);
    Step(*unit);
    EXPECT_EQ(Current(*unit), S::IdleState);

    // The struck units are destroyed during the clip: the slots count as empty.
    for (const LinkClass& link : {kLink, kNorThree}) {
        SCOPED_TRACE(link.name);
        // Both rounds can share this spot: the first victim is destroyed, and the first attacker
        // is on the same side as the second, so the search passes over it.
        Handle<ShootingSoldier> victim = Fighter("Victim", false, {1, 40, 0});
        Handle<ShootingSoldier> attacker = Fighter("Attacker", true, {0, 40, 0});
        Target(*attacker, *victim);
        Enter(*attacker, link);
        // One step before the destruction, so that the slots were filled with a living unit and
        // become empty only afterwards.
        Step(*attacker);
        Destroy(&victim->sceneObject());
        StepWhileIn(*attacker, link.id, 20);
        EXPECT_EQ(Current(*attacker), S::IdleState);
    }
}

} // namespace
} // namespace garrison::testing
