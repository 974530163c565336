// Medics: their table, the friend choice, the walk to a friend, the heal and the pause after it, and the ways a
// medic's HP running out ends it.

#include "battle/units/arm_controls.h"
#include "battle/units/medic_states.h"
#include "battle/units/steering.h"
#include "engine/layers.h"
#include "engine/random.h"
#include "engine/reflect.h"
#include "engine/render/sprite_animator.h"
#include "engine/render/sprite_renderer.h"
#include "unit_fixture.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace garrison::testing {
namespace {

using S = FSMStateID;
using T = FSMStateTranstion;

// One recorded call of AttackEffect: the unit it was sent at and the point it was aimed for. The
// float argument is dropped, so no test can check it through this record.
struct Shot {
    RoleHandle at;
    Vector3 aim;
};

// The real medics, their shots recorded instead of flown.
class ShootingMedic : public YiLiaoSoliderControl {
public:
    using YiLiaoSoliderControl::AttackEffect;
    // Declaring this override would hide any other AttackEffect overloads of the base, hence the
    // using-declaration above. Nothing flies here and nothing is healed here, so HP changes seen
    // by the tests come from the attack state itself.
    void AttackEffect(RoleHandle emenyer, Vector3 aim, float) override { shots.push_back({std::move(emenyer), aim}); }
    std::vector<Shot> shots;
};
class ShootingMedicHero : public YiLiaoHeroControl {
public:
    using YiLiaoHeroControl::AttackEffect;
    void AttackEffect(RoleHandle emenyer, Vector3 aim, float) override { shots.push_back({std::move(emenyer), aim}); }
    std::vector<Shot> shots;
};

constexpr float kReach = 2.5f; // the side entry's soldier AttackDist; medics have no size margin
// Each clip frame is shown for two engine frames, so one unit step sees each.
constexpr float kStepPaced = 22.5f;

// Fixture for the medic states on real components. Units stand still unless a test moves them, and
// a test enters a state by id and then advances the unit with Step, so distances and step counts
// stay exact.
class Medic : public UnitTest {
protected:
    void SetUp() override {
        UnitTest::SetUp();
        // A fixed seed makes the random pick among wounded units repeat from run to run.
        Random::InitState(7);
        // The scene and the tests share this one list, so clearing or erasing here changes what
        // the medic can choose from.
        players = std::make_shared<std::vector<RoleHandle>>();
        scene->SetplayerRoles(players);
        scene->SetenemyRoles(std::make_shared<std::vector<RoleHandle>>());
    }

    // A unit object of the player side with the clips, locomotion, seek force and dust of a unit template.
    template <class C>
    Handle<C> Body(const std::string& name, Vector3 at, int attackFrames = 5) {
        // Under a group object, as spawned units stand: a dying unit moves out to the topmost object above it.
        Handle<SceneObject> group = SceneObject::Create("Group");
        Handle<SceneObject> object = SceneObject::Create(name, &group->transform());
        object->transform().SetPosition(at);
        object->layer = Layers::NameToLayer("Player");
        object->AddComponent<SpriteRenderer>();
        Handle<SpriteAnimator> animator = object->AddComponent<SpriteAnimator>();
        // Five drawn directions for each of attack, idle and run. The names must match what the
        // states ask for, since the tests recognise a facing by the clip that plays.
        for (const char* clipName :
             {"atkup", "atkdown", "atk180", "atk45-up", "atk45-down", "idleup", "idledown", "idle180", "idle45-up",
              "idle45-down", "runup", "rundown", "run180", "run45-up", "run45-down"}) {
            auto clip = std::make_shared<SpriteAnimationClip>();
            clip->name = clipName;
            // Attack clips play once, because the end of the clip is what ends the heal. Idle and
            // run clips loop, so they can still be playing however many steps a test takes.
            const bool attack = std::string(clipName).starts_with("atk");
            clip->frames.resize(static_cast<size_t>(attack ? attackFrames : 5));
            // At 45 engine frames a second, 22.5 clip frames a second gives 45 / 22.5 = 2 engine
            // frames per clip frame, which is what one Step advances.
            clip->fps = kStepPaced;
            clip->wrapMode = attack ? SpriteWrapMode::Once : SpriteWrapMode::Loop;
            animator->library.push_back(clip);
        }
        Handle<LocomotionController> locomotion = object->AddComponent<LocomotionController>();
        // Off at the start, so a later enabled() shows that a state switched it on. The dust
        // object below begins inactive for the same reason.
        locomotion->SetEnabled(false);
        locomotion->maxForce = 1; // maxSpeed stays 0: the tests move units by hand
        Handle<SteeringForSeek> seek = object->AddComponent<SteeringForSeek>();
        seek->YRate = BattleSystemManager::YRate();
        Handle<SceneObject> dust = SceneObject::Create("Dust", &object->transform());
        dust->SetActive(false);

        Handle<C> unit = object->AddComponent<C>();
        std::shared_ptr<ActorProperty> entry = SideEntry(0, true);
        // Passive skills are removed from both records so that nothing but the attack value
        // decides how much is healed.
        entry->HeroProperty->PassiveSkillDictionary->clear();
        entry->SoliderProperty->PassiveSkillDictionary->clear();
        // The fraction is there to tell truncation from rounding: 37.9 must heal 37, where
        // rounding would give 38. Soldier and hero records get the same value, so either kind of
        // medic heals alike.
        entry->SoliderProperty->Attack = 37.9f;
        entry->HeroProperty->Attack = 37.9f;
        // The record has to be finished before this call, and atkDist and roleSize are read from
        // the unit after it, for the stop distance below.
        unit->InitData(entry);
        unit->locomotion = locomotion;
        unit->yanCenEffect = dust;
        seek->stopDistance = unit->atkDist + unit->roleSize;
        // The medic itself goes on the list it chooses from, which is how it can become its own
        // patient.
        players->push_back(RoleHandle(unit));
        scene->File(RoleHandle(unit));
        return unit;
    }
    // A medic at full HP (of 320).
    template <class C = ShootingMedic>
    Handle<C> MakeMedic(const std::string& name, Vector3 at, int attackFrames = 5) {
        // Full HP matters: a medic below its maximum counts as wounded and could pick itself
        // instead of the friend a test is about.
        Handle<C> unit = Body<C>(name, at, attackFrames);
        unit->HeroInfo->SetHp(unit->HeroInfo->MaxHP());
        return unit;
    }
    // A soldier friend with the given HP of a maximum of 100.
    Handle<BuBingSoliderControl> Friend(const std::string& name, Vector3 at, float hp) {
        // With a maximum of 100, an hp of 100 makes a healthy friend and anything lower a wounded
        // one.
        Handle<BuBingSoliderControl> unit = Body<BuBingSoliderControl>(name, at);
        unit->HeroInfo->SetMaxHP(100);
        unit->HeroInfo->SetHp(hp);
        return unit;
    }

    // Null stands for a machine that has no current state, so a comparison fails cleanly instead
    // of dereferencing nothing.
    static FSMStateID Current(RoleControl& unit) {
        auto state = unit.GetFSMMachine().GetCurrentState();
        return state ? state->ID() : FSMStateID::Null;
    }
    // Gives null when the machine has no such state or when the state is of another class, so the
    // cast doubles as a type check.
    template <class St>
    static std::shared_ptr<St> StateOf(RoleControl& unit, FSMStateID id) {
        return std::dynamic_pointer_cast<St>(unit.GetFSMMachine().GetFSMState(id));
    }
    // The frames come first so that the animator has moved on one clip frame before the unit's
    // state looks at it.
    static void Step(RoleControl& unit) {
        Frames(2);
        unit.OnUpdate();
    }
    // Returns how many steps the state lasted. The limit keeps a state that does not end from
    // hanging the run; the caller's next check of the state then fails.
    static int StepWhileIn(RoleControl& unit, FSMStateID state, int limit = 500) {
        int steps = 0;
        for (; Current(unit) == state && steps < limit; ++steps)
            Step(unit);
        return steps;
    }
    // Goes from the target's transform back to the unit on the same object. A target that was not
    // set or has been destroyed comes back as null.
    static RoleControl* TargetOf(const RoleControl& unit) {
        Transform* t = unit.attackTarget.Alive();
        return t ? t->GetComponent<RoleControl>().Alive() : nullptr;
    }

    RoleList players;
};

TEST_F(Medic, TheTableAcceptsWhatThePartListsPlusAttackFromIdleAndDieFromTheStun) {
    Handle<ShootingMedic> medic = MakeMedic("Medic", {});
    // The transitions are compared as vectors, so their order within a state counts as well as
    // which ones are present.
    const std::map<S, std::vector<T>> expected{
        {S::ReadyState, {T::WaitAnimation, T::Die, T::TargetPosition, T::Dizziness}},
        {S::WaitAnimationState, {T::Idle, T::Die}},
        // A wounded friend already in reach is healed straight from Idle.
        {S::IdleState, {T::Die, T::Walk, T::TargetPosition, T::Dizziness, T::Attack}},
        {S::WalkState, {T::Attack, T::Die, T::Idle, T::TargetPosition, T::Dizziness}},
        {S::AttackState, {T::Die, T::Walk, T::WaitAttack, T::Idle, T::TargetPosition, T::Dizziness}},
        {S::WaitAttackState, {T::Die, T::Idle, T::TargetPosition, T::Dizziness}},
        {S::TargetPositionState, {T::Die, T::Idle, T::Walk, T::Dizziness}},
        // A medic whose HP runs out while stunned dies.
        {S::DizzinessState, {T::Idle, T::Die}},
        {S::DieState, {}},
    };
    std::vector<S> order;
    for (const auto& [id, state] : medic->GetFSMMachine().FSMStateDict) {
        order.push_back(id);
        SCOPED_TRACE(static_cast<int>(id));
        // Stops at an unexpected state, because at() below would throw for an id that is not in
        // the map.
        ASSERT_TRUE(expected.contains(id));
        std::vector<T> accepted;
        for (const auto& [transition, to] : state->FsmStateDict) {
            accepted.push_back(transition);
            // A transition and the state it leads to share the same number, so the table needs no
            // separate list of targets.
            EXPECT_EQ(static_cast<int>(to), static_cast<int>(transition));
        }
        EXPECT_EQ(accepted, expected.at(id));
    }
    // The order in which the machine yields its states is pinned too, separately from what each
    // one accepts.
    EXPECT_EQ(order, (std::vector<S>{S::ReadyState, S::TargetPositionState, S::IdleState, S::WalkState, S::AttackState,
                                     S::WaitAttackState, S::DieState, S::DizzinessState, S::WaitAnimationState}));
    EXPECT_TRUE(std::dynamic_pointer_cast<HpCarIdleState>(medic->GetFSMMachine().GetFSMState(S::IdleState)));
}

TEST_F(Medic, AWoundedFriendInReachIsHealedByTheTruncatedAttackUpToItsBaseMaximum) {
    struct Case {
        const char* what;
        float x;      // the friend's distance along x
        float hp;     // of 100
        bool walks;   // out of reach: Walk first
        float healed; // HP after the heal
    };
    // The heal is 37: 50 + 37 = 87, and 95 + 37 = 132 is held at 100. Reach includes its limit, so
    // 2.5 attacks at once while 2.51 has to walk.
    for (const Case& c : {Case{"at exactly the stop distance", kReach, 50, false, 87},
                          Case{"near, the heal capped at the maximum", 1, 95, false, 100},
                          Case{"just out of reach", kReach + 0.01f, 50, true, 50}}) {
        SCOPED_TRACE(c.what);
        // Units of the previous case must leave the list, or the new medic could be offered a
        // destroyed one.
        players->clear();
        Handle<ShootingMedic> medic = MakeMedic("Medic", {});
        Handle<BuBingSoliderControl> hurt = Friend("Hurt", {c.x, 0, 0}, c.hp);
        // A buff's extra maximum is not healed into.
        hurt->HeroInfo->BuffProperty->MaxHP = 50;
        // Entering Idle by id skips the opening states, and the first step then makes the choice.
        medic->GetFSMMachine().SetCurrentFSMState(S::IdleState);
        Step(*medic);
        EXPECT_EQ(TargetOf(*medic), hurt.Raw());
        EXPECT_EQ(Current(*medic), c.walks ? S::WalkState : S::AttackState);
        // A walking medic has not healed yet, so the checks below do not apply. This is the last
        // case, so skipping the cleanup affects no later one.
        if (c.walks) continue;
        // The friend lies along positive x, which gives the facing Right and the sideways clip.
        EXPECT_EQ(medic->actorDirectionId, ActorDirectionID::Right);
        EXPECT_TRUE(medic->spriteAnim->IsPlaying("atk180"));
        StepWhileIn(*medic, S::AttackState);
        EXPECT_EQ(hurt->HeroInfo->Hp(), c.healed);
        ASSERT_EQ(medic->shots.size(), 1u);
        EXPECT_EQ(medic->shots[0].at, RoleHandle(hurt));
        // The shot is aimed at the friend's centre object and not at the position of its root
        // transform.
        EXPECT_EQ(medic->shots[0].aim, hurt->centerObject->position());
        EXPECT_EQ(Current(*medic), S::WaitAttackState);
        Destroy(&medic->sceneObject());
        Destroy(&hurt->sceneObject());
    }
}

// Three clip frames are numbered 0 to 2, so the weapon frame, 3, does not come up and no shot
// leaves. The heal hangs on the end of the clip and is given anyway: 10 + 37 = 47.
TEST_F(Medic, AHealClipTooShortForTheShotStillHeals) {
    Handle<ShootingMedic> medic = MakeMedic("Medic", {}, 3);
    Handle<BuBingSoliderControl> hurt = Friend("Hurt", {1, 0, 0}, 10);
    medic->GetFSMMachine().SetCurrentFSMState(S::IdleState);
    Step(*medic);
    ASSERT_EQ(Current(*medic), S::AttackState);
    StepWhileIn(*medic, S::AttackState);
    EXPECT_TRUE(medic->shots.empty());
    EXPECT_EQ(hurt->HeroInfo->Hp(), 47);
}

// The same state object serves one heal after another, so what it remembers of a fired shot has to
// be reset when a heal is cut off, or the next clip would pass its weapon frame in silence.
TEST_F(Medic, AHealCutShortAfterItsShotDoesNotSwallowTheNextHealsShot) {
    Handle<ShootingMedic> medic = MakeMedic("Medic", {});
    Handle<BuBingSoliderControl> hurt = Friend("Hurt", {1, 0, 0}, 10);
    medic->GetFSMMachine().SetCurrentFSMState(S::IdleState);
    Step(*medic);
    ASSERT_EQ(Current(*medic), S::AttackState);
    // Stops at the step that fires, while the clip still has frames to go. The bound of 20 is well
    // above the five clip frames.
    for (int step = 0; step < 20 && medic->shots.empty(); ++step)
        Step(*medic);
    ASSERT_EQ(medic->shots.size(), 1u);
    // A stun takes the medic out mid-clip, and back to Idle when it ends.
    medic->GetFSMMachine().SetCurrentFSMState(S::DizzinessState);
    // Both changes are made by id and so do not depend on which transitions the states accept.
    medic->GetFSMMachine().SetCurrentFSMState(S::IdleState);
    Step(*medic);
    ASSERT_EQ(Current(*medic), S::AttackState);
    StepWhileIn(*medic, S::AttackState);
    EXPECT_EQ(medic->shots.size(), 2u);
    // One heal and not two: the first clip fired but did not finish, so 10 + 37 = 47. Healing at
    // the shot would have given 84.
    EXPECT_EQ(hurt->HeroInfo->Hp(), 47);
}

TEST_F(Medic, AFriendDestroyedDuringTheClipIsNotHealedAndTheMedicGoesBackToIdle) {
    Handle<ShootingMedic> medic = MakeMedic("Medic", {});
    Handle<BuBingSoliderControl> hurt = Friend("Hurt", {1, 0, 0}, 10);
    medic->GetFSMMachine().SetCurrentFSMState(S::IdleState);
    Step(*medic);
    ASSERT_EQ(Current(*medic), S::AttackState);
    // The friend goes after the choice was made, so the attack state is left holding a target that
    // no longer exists when its clip ends.
    Destroy(&hurt->sceneObject());
    StepWhileIn(*medic, S::AttackState);
    // The test's handle still reaches the unit's data after the destruction, which lets it see
    // that HP did not move.
    EXPECT_EQ(hurt->HeroInfo->Hp(), 10);
    // Without a heal there is no pause to sit out, so WaitAttack is skipped.
    EXPECT_EQ(Current(*medic), S::IdleState);
}

TEST_F(Medic, AfterAHealTheWaitIsTheRecordsAndCountsStepsThenIdleChoosesAgain) {
    // One frame's delta comes off per step: WaitAtkTime 1.4 (soldier) and 1.1 (hero) take that many 1/45 s.
    struct Case {
        bool hero;
        int steps;
    };
    // In steps: 1.4 x 45 = 63, and 1.1 x 45 = 49.5, which runs out on the 50th.
    for (const Case& c : {Case{false, 63}, Case{true, 50}}) {
        SCOPED_TRACE(c.hero ? "hero" : "soldier");
        players->clear();
        // Both classes are held through the common base handle so that the rest of the case is
        // written once.
        Handle<RoleControl> medic = c.hero ? Handle<RoleControl>(MakeMedic<ShootingMedicHero>("Medic", {}))
                                           : Handle<RoleControl>(MakeMedic("Medic", {}));
        Handle<BuBingSoliderControl> hurt = Friend("Hurt", {1, 0, 0}, 10);
        medic->GetFSMMachine().SetCurrentFSMState(S::IdleState);
        Step(*medic);
        StepWhileIn(*medic, S::AttackState);
        ASSERT_EQ(Current(*medic), S::WaitAttackState);
        // One step of tolerance absorbs the rounding of repeated float subtraction.
        EXPECT_NEAR(StepWhileIn(*medic, S::WaitAttackState), c.steps, 1);
        // Still wounded: Idle's first step heals again.
        ASSERT_EQ(Current(*medic), S::IdleState);
        // The first heal brought the friend from 10 to 47 of 100, so it is still the wounded one.
        Step(*medic);
        EXPECT_EQ(Current(*medic), S::AttackState);
        Destroy(&medic->sceneObject());
        Destroy(&hurt->sceneObject());
    }
}

TEST_F(Medic, TheChoiceIsARandomWoundedUnitElseTheNearestNonMedicElseNobody) {
    Handle<ShootingMedic> medic = MakeMedic("Medic", {});
    // The closest unit of all, yet passed over while healthy, because the fallback to the nearest
    // skips medics.
    Handle<ShootingMedic> otherMedic = MakeMedic("Other medic", {0.5f, 0, 0});
    // Vertical distance is divided by 0.7: 1.5 / 0.7 is about 2.14, so this friend is farther than
    // the ones at 2 although its plain distance is shorter.
    Handle<BuBingSoliderControl> high = Friend("High", {0, 1.5f, 0}, 100); // 1.5 / 0.7 away
    Handle<BuBingSoliderControl> side = Friend("Side", {2, 0, 0}, 100);
    // As far away as Side but later in the list, which makes the tie visible.
    Handle<BuBingSoliderControl> sideTwin = Friend("Side twin", {-2, 0, 0}, 100);
    medic->GetFSMMachine().SetCurrentFSMState(S::IdleState);
    auto idle = StateOf<HpCarIdleState>(*medic, S::IdleState);

    // Nobody wounded: the nearest non-medic by battle distance, the first of equals.
    idle->FindNeedHpTarget();
    EXPECT_EQ(TargetOf(*medic), side.Raw());
    // For a medic the list it picks targets from is its own side's.
    EXPECT_EQ(medic->enemyList, players);

    // Two wounded: each is chosen now and then; a dead one never.
    high->HeroInfo->SetHp(50);
    // One missing point is enough to count as wounded, and a wounded medic is a candidate like any
    // other unit.
    otherMedic->HeroInfo->SetHp(otherMedic->HeroInfo->MaxHP() - 1);
    side->HeroInfo->SetHp(20);
    // Flagged as dead while its HP is still 20, the lowest of all, so a choice that looked at HP
    // alone would take it.
    side->isDied = true;
    std::map<RoleControl*, int> chosen;
    // Two candidates in 60 draws come to about 30 each, so more than 10 leaves wide room for
    // chance.
    for (int i = 0; i < 60; ++i) {
        idle->FindNeedHpTarget();
        ++chosen[TargetOf(*medic)];
    }
    // Must come before the lookups below, since operator[] adds missing keys. Two keys also mean
    // that nobody healthy, dead or null was picked in the 60 draws.
    EXPECT_EQ(chosen.size(), 2u);
    EXPECT_GT(chosen[high.Raw()], 10);
    EXPECT_GT(chosen[otherMedic.Raw()], 10);

    // Only medics, none wounded: nobody; the medic stands still.
    for (auto unit : {high, side, sideTwin}) {
        // Off the list first, so that the choice is not offered a destroyed unit.
        std::erase(*players, RoleHandle(unit));
        Destroy(&unit->sceneObject());
    }
    otherMedic->HeroInfo->SetHp(otherMedic->HeroInfo->MaxHP());
    // Switched on by hand so that the check below can see Idle switch it off.
    medic->locomotion->SetEnabled(true);
    idle->waitTime = 0;
    Step(*medic);
    EXPECT_EQ(medic->attackTarget, nullptr);
    EXPECT_FALSE(medic->locomotion->enabled());
    EXPECT_EQ(Current(*medic), S::IdleState);

    // No side list at all: the target stays, the medic faces the other side.
    players->clear();
    // Target and facing are set by hand to tell what the call leaves alone from what it
    // overwrites: the target survives, while Left becomes RightUp.
    medic->attackTarget = Handle<Transform>(&otherMedic->transform());
    medic->actorDirectionId = ActorDirectionID::Left;
    idle->FindNeedHpTarget();
    EXPECT_EQ(TargetOf(*medic), otherMedic.Raw());
    EXPECT_EQ(medic->actorDirectionId, ActorDirectionID::RightUp);
    EXPECT_TRUE(medic->spriteAnim->IsPlaying("idle45-up"));
}

TEST_F(Medic, AWoundedMedicHealsItself) {
    Handle<ShootingMedic> medic = MakeMedic("Medic", {});
    medic->HeroInfo->SetHp(100);
    medic->GetFSMMachine().SetCurrentFSMState(S::IdleState);
    Step(*medic);
    // The distance to itself is zero, so it goes straight to the attack without a walk.
    EXPECT_EQ(TargetOf(*medic), medic.Raw());
    ASSERT_EQ(Current(*medic), S::AttackState);
    StepWhileIn(*medic, S::AttackState);
    EXPECT_EQ(medic->HeroInfo->Hp(), 137); // of 320
}

TEST_F(Medic, TheWalkReachesItsFriendAndHealsOrChoosesAgainWhenSomeoneElseHealedItFirst) {
    Handle<ShootingMedic> medic = MakeMedic("Medic", {});
    // 6 away against a reach of 2.5, so the medic has to walk.
    Handle<BuBingSoliderControl> far = Friend("Far", {6, 0, 0}, 50);
    medic->GetFSMMachine().SetCurrentFSMState(S::IdleState);
    Step(*medic);
    ASSERT_EQ(Current(*medic), S::WalkState);
    EXPECT_TRUE(medic->locomotion->enabled());
    EXPECT_TRUE(medic->yanCenEffect->activeSelf());
    EXPECT_EQ(medic->GetComponent<SteeringForSeek>()->target, Handle<Transform>(&far->transform()));
    EXPECT_TRUE(medic->spriteAnim->IsPlaying("run180"));

    // Healed to full by someone else on the way: a new choice, and the walk heads for the new friend.
    far->HeroInfo->SetHp(100);
    // With Far back at 100, this is the one wounded unit, so the random pick has a single outcome.
    Handle<BuBingSoliderControl> next = Friend("Next", {-6, 0, 0}, 40);
    Step(*medic);
    EXPECT_EQ(TargetOf(*medic), next.Raw());
    EXPECT_EQ(medic->GetComponent<SteeringForSeek>()->target, Handle<Transform>(&next->transform()));
    EXPECT_EQ(Current(*medic), S::WalkState);

    // Arrived: the heal.
    medic->transform().SetPosition({-4, 0, 0});
    // From -4 to -6 is 2, inside the reach of 2.5. The medic was put there by hand because its top
    // speed is 0.
    Step(*medic);
    EXPECT_EQ(Current(*medic), S::AttackState);
    EXPECT_FALSE(medic->locomotion->enabled());
    EXPECT_FALSE(medic->yanCenEffect->activeSelf());
    StepWhileIn(*medic, S::AttackState);
    // 40 + 37 = 77.
    EXPECT_EQ(next->HeroInfo->Hp(), 77);
}

// Two measures of distance are at work: battle distance, with its stretched vertical, decides when
// the walk ends, and plain distance decides whether the facing is renewed. A friend straight above
// can be near by one and far by the other.
TEST_F(Medic, TheWalkKeepsItsFacingWhileTheFriendIsWithinPlainReach) {
    Handle<ShootingMedic> medic = MakeMedic("Medic", {});
    // 2 straight up: within plain reach, out of battle reach (2 / 0.7).
    Handle<BuBingSoliderControl> hurt = Friend("Hurt", {0, 2, 0}, 50);
    medic->GetFSMMachine().SetCurrentFSMState(S::IdleState);
    Step(*medic);
    ASSERT_EQ(Current(*medic), S::WalkState);
    EXPECT_EQ(medic->actorDirectionId, ActorDirectionID::UpRight);
    EXPECT_TRUE(medic->spriteAnim->IsPlaying("runup"));

    // Up and to the left, still within plain reach: the facing stays.
    hurt->transform().SetPosition({-1.5f, 1.5f, 0});
    // At (-1.5, 1.5) the plain distance is about 2.12, below 2.5, while the battle distance is
    // about 2.61, so the walk goes on with its old facing. The seek point is moved along with the
    // friend by hand.
    medic->GetComponent<SteeringForSeek>()->targetPosition = hurt->transform().position();
    Step(*medic);
    ASSERT_EQ(Current(*medic), S::WalkState);
    EXPECT_EQ(medic->actorDirectionId, ActorDirectionID::UpRight);

    // Out of plain reach: the new facing and its run clip.
    hurt->transform().SetPosition({-4, 4, 0});
    // The plain distance is now about 5.66, beyond 2.5, so the facing is worked out again.
    Step(*medic);
    EXPECT_EQ(medic->actorDirectionId, ActorDirectionID::LeftUp);
    EXPECT_TRUE(medic->spriteAnim->IsPlaying("run45-up"));
    // The diagonal clip is drawn facing left, so LeftUp shows it unmirrored.
    EXPECT_FALSE(medic->sprite->flipX);
}

TEST_F(Medic, AFriendThatDiesOnTheWaySendsTheMedicBackToIdle) {
    // Two different losses: at HP 0 the friend's object is still there to be asked, while after
    // destruction the target handle leads nowhere.
    for (bool destroyed : {false, true}) {
        SCOPED_TRACE(destroyed ? "destroyed" : "HP 0");
        players->clear();
        Handle<ShootingMedic> medic = MakeMedic("Medic", {});
        Handle<BuBingSoliderControl> far = Friend("Far", {6, 0, 0}, 50);
        medic->GetFSMMachine().SetCurrentFSMState(S::IdleState);
        Step(*medic);
        ASSERT_EQ(Current(*medic), S::WalkState);
        if (destroyed)
            Destroy(&far->sceneObject());
        else
            far->HeroInfo->SetHp(0);
        // One step has to notice the loss; the medic must not go on walking to where the friend
        // was.
        Step(*medic);
        EXPECT_EQ(Current(*medic), S::IdleState);
        EXPECT_FALSE(medic->locomotion->enabled());
        Destroy(&medic->sceneObject());
        Destroy(&far->sceneObject());
    }
}

TEST_F(Medic, AMedicWhoseHpRunsOutDiesFromEveryStateEvenStunned) {
    for (S from : {S::IdleState, S::WalkState, S::AttackState, S::WaitAttackState, S::DizzinessState}) {
        SCOPED_TRACE(static_cast<int>(from));
        players->clear();
        Handle<ShootingMedic> medic = MakeMedic("Medic", {});
        Handle<BuBingSoliderControl> far = Friend("Far", {6, 0, 0}, 50);
        // Some of the states are entered directly, without Idle's choice before them, so the
        // target is supplied here.
        medic->attackTarget = Handle<Transform>(&far->transform());
        medic->GetFSMMachine().SetCurrentFSMState(from);
        // Far more than the 320 HP of a medic, with no attacker given.
        medic->CalculateSkillDamage(10000, HPType::Sub, {}, nullptr);
        // The damage sends Die at once; a state that let it pass dies at its own HP check.
        Step(*medic);
        EXPECT_EQ(Current(*medic), S::DieState);
        EXPECT_TRUE(medic->isDied);
        // A dead medic must leave the list of its side, or others could still choose it.
        EXPECT_TRUE(std::find(players->begin(), players->end(), RoleHandle(medic)) == players->end());
        // Gives the death time to run its course before the next case sets up its units.
        Frames(200);
    }
}

// The states must be registered by name with a two-argument constructor and their members, so that
// they can be created and reached through reflection alone.
TEST_F(Medic, TheGameCanMakeEachMedicStateByNameAndReachItsMembers) {
    struct Row {
        const char* name;
        S id;
        std::vector<const char*> members;
    };
    const Row rows[] = {
        {"HpCarReadyState", S::ReadyState, {"Enter", "Excutor", "Exit", "Action", "SetActorDirection"}},
        {"HpCarIdleState", S::IdleState, {"waitTime", "seek", "FindNeedHpTarget", "FindRecentlyAtkRole", "Action"}},
        {"HpCarWalkState", S::WalkState, {"enemyCtl", "seek", "FindTargetDirection", "Action"}},
        {"HpCarAttackState", S::AttackState, {"enemyCtl", "isUseWeapon", "weaponFrame", "ActorDirectionChange"}},
        {"HpCarWaitAttackState", S::WaitAttackState, {"attWaitTime", "attTime", "enemyCtl", "ActorDirectionObserver"}},
    };
    Handle<ShootingMedic> medic = MakeMedic("Medic", {});
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const TypeInfo* type = TypeInfo::Find(std::string("BattleSystemMachine.") + row.name);
        ASSERT_TRUE(type);
        EXPECT_EQ(type->base, &TypeOf<FSMState<RoleControl>>());
        // A name may be registered as a field or as a method; either will do.
        for (const char* member : row.members)
            EXPECT_TRUE(type->FindField(member) || !type->FindMethods(member).empty()) << member;
        const MethodInfo* make = type->FindMethod(".ctor", 2);
        ASSERT_TRUE(make);
        std::vector<Value> args{ToValue(row.id), ToValue(RoleHandle(medic))};
        // A constructor has no instance to be called on, so an empty Value stands in that place.
        auto state = FromValue<std::shared_ptr<FSMState<RoleControl>>>(make->Invoke(Value(), args));
        ASSERT_TRUE(state);
        EXPECT_EQ(state->ID(), row.id);
        EXPECT_EQ(state->mTarget, RoleHandle(medic));
    }
    // A static field, read without an instance. This 3 is the frame index that the short-clip test
    // relies on.
    EXPECT_EQ(
        FromValue<int>(TypeInfo::Find("BattleSystemMachine.HpCarAttackState")->FindField("weaponFrame")->Get(Value())),
        3);
}

} // namespace
} // namespace garrison::testing
