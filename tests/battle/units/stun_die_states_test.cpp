// The stunned unit's facing and clip, and a death: its bookkeeping in the scene and the orders, the hero's
// soldier count, the dying clips, and what the game is told.

#include "battle/core/battle_notify.h"
#include "battle/units/role_order.h"
#include "battle/units/steering.h"
#include "battle/units/stun_die_states.h"
#include "engine/physics/collider2d.h"
#include "engine/render/sprite_animator.h"
#include "engine/render/sprite_renderer.h"
#include "scripthost/script_host_manager.h"
#include "test_files.h"
#include "unit_fixture.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace garrison::testing {
namespace {

using D = ActorDirectionID;
using S = FSMStateID;
using T = FSMStateTranstion;

// Does nothing beyond recording its ID on the unit, so while a unit rests in this state no step of
// it touches facing, clip or position. Whatever the tests see change there comes from the stun and
// death states.
class Marker : public RoleState {
public:
    Marker(FSMStateID id, RoleHandle unit) : RoleState(id, std::move(unit)) {}
    void Enter(RoleHandle) override {
        if (RoleControl* unit = Unit()) unit->curFsmStateId = ID();
    }
    void Excutor(RoleHandle) override {}
    void Exit(RoleHandle) override {}
};

// A scene that counts the deaths it is told of.
class DeathScene : public UnitScene {
public:
    // The call is passed on after counting, so the scene's own handling of a death still runs and
    // the tests can check both the lists and the count.
    void OnActorDie(RoleHandle role) override {
        ++deaths;
        UnitScene::OnActorDie(role);
    }
    int deaths = 0;
};

// Member builds a unit resting in Idle. The tests then enter the stun directly or fire Die through
// Kill, and read the results from the unit, the scene's lists and the death count.
class StunDie : public UnitTest {
protected:
    void SetUp() override {
        UnitTest::SetUp();
        // Clears any script game left loaded, so that notifications find no facade unless a
        // derived fixture loads one afterwards.
        ScriptHostManager::Reset();
        deathScene = std::make_shared<DeathScene>();
        deathScene->battleSystemMgr = manager;
        deathScene->battleSystemData = data;
        // The manager, the base fixture's scene and deathScene must all name the same object.
        // Otherwise a death would be handled in one scene while the tests look at the lists or the
        // count of another.
        manager->battleScene = deathScene;
        scene = deathScene;
    }
    void TearDown() override {
        UnitTest::TearDown();
        ScriptHostManager::Reset();
    }

    // A unit of class C standing at `at`, with the clips `clips`, filed in the scene's lists like the set-up
    // does, in Idle with a table around the stun and death states.
    template <class C>
    Handle<C> Member(int groupIndex, bool player, Vector3 at, std::vector<std::string> clips = DefaultClips()) {
        // Units stand under their group's object; a dead one moves out to the root.
        Handle<SceneObject> group = SceneObject::Create("Group");
        Handle<SceneObject> object = SceneObject::Create(player ? "Player" : "Enemy", &group->transform());
        object->transform().SetPosition(at);
        object->AddComponent<SpriteRenderer>();
        object->AddComponent<BoxCollider2D>();
        Handle<SpriteAnimator> animator = object->AddComponent<SpriteAnimator>();
        for (const std::string& name : clips) {
            auto clip = std::make_shared<SpriteAnimationClip>();
            clip->name = name;
            // Five frames at 10 fps make a clip of half a second. Advancing it by 0.25 s covers
            // two and a half frames, which leaves it visibly past frame 0 and short of its end.
            clip->frames.resize(5);
            clip->fps = 10;
            animator->library.push_back(clip);
        }
        Handle<C> unit = object->AddComponent<C>();
        unit->InitData(SideEntry(groupIndex, player));
        unit->locomotion = object->AddComponent<LocomotionController>();
        unit->locomotion->SetEnabled(false); // as the spawner leaves it
        unit->yanCenEffect = SceneObject::Create("Dust", &object->transform());
        unit->stateMachine = nullptr;
        // The third column lists the transitions a state accepts. Dizziness accepts Die, which the
        // unit killed while stunned depends on, and DieState accepts none. WaitAttack and
        // TargetPosition have no state in this table, so the tests here must not fire them.
        const StateRow rows[] = {
            {S::IdleState, MakeState<Marker>, {T::Die, T::Dizziness}},
            {S::DieState, MakeState<RoleDieState>, {}},
            {S::DizzinessState,
             MakeState<RoleDizzinessState>,
             {T::Idle, T::Die, T::WaitAttack, T::TargetPosition, T::Dizziness}},
        };
        AddStates(*unit, rows);
        unit->GetFSMMachine().SetCurrentFSMState(S::IdleState);

        RoleHandle handle(unit);
        scene->File(handle);
        // The record's type decides the list, not the template class, and whatever is not a Hero
        // is filed as a soldier. Changing AcotrType after this call does not refile the unit.
        const bool hero = unit->HeroInfo->AcotrType == ActorType::Hero;
        RoleList& all = player ? scene->playerRoles_ : scene->enemyRoles_;
        RoleList& kind = hero ? (player ? scene->playerHeroRoles_ : scene->enemyHeroRoles_)
                              : (player ? scene->playerSoldierRoles_ : scene->enemySoldierRoles_);
        for (RoleList* list : {&all, &kind}) {
            // A side's list may still be null before its first unit, so it is created on demand.
            if (!*list) *list = std::make_shared<std::vector<RoleHandle>>();
            (*list)->push_back(handle);
        }
        // The count has to match what was filed, because a death is expected to lower it: a hero
        // and a soldier make 2, and one death leaves 1.
        if (player)
            ++data->TotalActorCount.CurPlayerCount;
        else
            data->TotalActorCount.CurEnemyCount += 1;
        return unit;
    }
    static std::vector<std::string> DefaultClips() { return {"idleup", "idle180", "die45-up", "die45-down"}; }
    // Fires a transition instead of setting the state, so the current state must accept Die; Idle
    // and Dizziness both do. HP is left as it was.
    static void Kill(RoleControl& unit) { unit.GetFSMMachine().SetCurrentStateTransition(T::Die); }
    // Compares by address, so the unit must still exist when this is called. A null list counts as
    // not holding it.
    static bool Holds(const RoleList& list, const RoleControl& unit) {
        if (!list) return false;
        for (const RoleHandle& h : *list)
            if (h.Raw() == &unit) return true;
        return false;
    }
    static SpriteAnimator& Animator(RoleControl& unit) { return *unit.spriteAnim; }

    std::shared_ptr<DeathScene> deathScene;
};

TEST_F(StunDie, TheStunFacesTheTargetAndRestartsItsIdleClipEvenWhenTheFacingStaysTheSame) {
    Handle<BuBingSoliderControl> unit = Member<BuBingSoliderControl>(0, true, {});
    Handle<SceneObject> target = SceneObject::Create("Target");
    target->transform().SetPosition({0, 4, 0}); // straight up: the idle variant says UpLeft, "idleup" mirrored
    unit->attackTarget = Handle<Transform>(&target->transform());
    // The facing already has the value the target will produce, so the stun sees no change of
    // direction. The clip is also moved off frame 0, since otherwise a restart could not be told
    // from a clip left alone.
    unit->actorDirectionId = unit->preActorDirectionId = D::UpLeft;
    ASSERT_TRUE(Animator(*unit).Play("idleup"));
    Animator(*unit).UpdateAnimation(0.25f);
    ASSERT_GT(Animator(*unit).CurrentFrame(), 0);

    // Sets the state directly, so Idle needs no Dizziness transition in its row.
    unit->GetFSMMachine().SetCurrentFSMState(S::DizzinessState);
    EXPECT_EQ(unit->curFsmStateId, S::DizzinessState);
    EXPECT_EQ(unit->actorDirectionId, D::UpLeft);
    EXPECT_EQ(unit->preActorDirectionId, D::UpLeft);
    EXPECT_TRUE(Animator(*unit).IsPlaying("idleup"));
    EXPECT_EQ(Animator(*unit).CurrentFrame(), 0) << "restarted although the facing did not change";
    EXPECT_TRUE(unit->sprite->flipX);
}

TEST_F(StunDie, WithoutATargetTheStunClearsTheFacingAndKeepsWhateverClipItHad) {
    Handle<BuBingSoliderControl> unit = Member<BuBingSoliderControl>(0, true, {});
    unit->actorDirectionId = unit->preActorDirectionId = D::Left;
    ASSERT_TRUE(Animator(*unit).Play("idle180"));
    Animator(*unit).UpdateAnimation(0.25f);
    const int frame = Animator(*unit).CurrentFrame();

    unit->GetFSMMachine().SetCurrentFSMState(S::DizzinessState);
    EXPECT_EQ(unit->actorDirectionId, D::Null);
    EXPECT_EQ(unit->preActorDirectionId, D::Left) << "only the facing is cleared";
    EXPECT_TRUE(Animator(*unit).IsPlaying("idle180"));
    EXPECT_EQ(Animator(*unit).CurrentFrame(), frame);

    // With the clip stopped by hand, only the state's own step can have set it playing again.
    Animator(*unit).Stop();
    unit->GetFSMMachine().FSMStateUpdate();
    EXPECT_TRUE(Animator(*unit).IsPlaying("idle180")) << "the step keeps the clip going";
    const Vector3 before = unit->transform().position();
    unit->GetFSMMachine().FSMStateUpdate();
    EXPECT_EQ(unit->transform().position(), before);
}

TEST_F(StunDie, ADeadSoldierLeavesTheBattleAndTheOrdersAndCountsForItsLivingHero) {
    Handle<BuBingHeroControl> hero = Member<BuBingHeroControl>(1, true, {0, 0, 0});
    Handle<BuBingSoliderControl> soldier = Member<BuBingSoliderControl>(1, true, {1, 0, 0});
    soldier->SetHeroCtl(RoleHandle(hero));
    // Separate handles are kept to the two objects so that their removal can be checked after the
    // death, without going through the soldier's fields.
    Handle<LocomotionController> locomotion = soldier->locomotion;
    Handle<SceneObject> dust = soldier->yanCenEffect;
    RoleOrderExecute& orders = RoleOrderExecute::Instance();
    // Both units get an order, so the checks show that the death drops the soldier's entry and
    // leaves the hero's in place.
    orders.dicRoleTargetPos[RoleHandle(soldier)] = {4, 4};
    orders.dicRoleTargetPos[RoleHandle(hero)] = {4, 4};
    ASSERT_GT(soldier->HeroInfo->Hp(), 0); // a death without a path comes with HP left

    Kill(*soldier);
    EXPECT_EQ(soldier->curFsmStateId, S::DieState);
    EXPECT_TRUE(soldier->isDied);
    EXPECT_FALSE(Holds(scene->playerRoles_, *soldier));
    EXPECT_FALSE(Holds(scene->playerSoldierRoles_, *soldier));
    EXPECT_FALSE(Holds(scene->GetBattleGroupList(1, true), *soldier));
    EXPECT_TRUE(Holds(scene->GetBattleGroupList(1, true), *hero));
    EXPECT_EQ(data->TotalActorCount.CurPlayerCount, 1);
    EXPECT_EQ(deathScene->deaths, 1);
    EXPECT_FALSE(orders.dicRoleTargetPos.contains(RoleHandle(soldier)));
    EXPECT_TRUE(orders.dicRoleTargetPos.contains(RoleHandle(hero)));
    EXPECT_EQ(hero->HadDieSoliderNum(), 1);
    EXPECT_FALSE(soldier->GetComponent<BoxCollider2D>()->enabled()) << "the death presentation has begun";
    // The locomotion and the dust are checked only after a frame has run. The soldier itself must
    // outlast that frame, because its fade is still going on.
    Frames(1);
    EXPECT_FALSE(locomotion);
    EXPECT_FALSE(dust);
    ASSERT_TRUE(soldier);
    Frames(140); // the fade of 3 s
    EXPECT_FALSE(soldier);

    // A hero that is gone or dead counts nothing.
    Handle<BuBingSoliderControl> second = Member<BuBingSoliderControl>(1, true, {2, 0, 0});
    second->SetHeroCtl(RoleHandle(hero));
    // Only the flag is set and the hero's own death never runs, so the flag alone keeps the count
    // at 1 when the second soldier dies.
    hero->isDied = true;
    Kill(*second);
    EXPECT_EQ(hero->HadDieSoliderNum(), 1);
}

TEST_F(StunDie, TheDyingClipFollowsTheFacingTowardsTheTargetOrFacesDownRightWithoutOne) {
    struct Case {
        Vector3 target; // relative to the unit; none when zero
        D facing;
        const char* clip;
        bool flip;
    };
    // The up clip serves the level and upward facings and is mirrored for the right side. The down
    // clip serves the downward ones and is mirrored for the left. So (3, 0) gives Right with
    // die45-up mirrored, while (2, -2) gives RightDown with die45-down as drawn. The offsets of
    // 0.1 against 3 pick the steep sectors: (0.1, 3) is UpRight, where (2, 2) is RightUp.
    const Case cases[] = {
        {{3, 0, 0}, D::Right, "die45-up", true},           {{2, 2, 0}, D::RightUp, "die45-up", true},
        {{0.1f, 3, 0}, D::UpRight, "die45-up", true},      {{-0.1f, 3, 0}, D::UpLeft, "die45-up", false},
        {{-3, 0, 0}, D::Left, "die45-up", false},          {{-2, 2, 0}, D::LeftUp, "die45-up", false},
        {{-2, -2, 0}, D::LeftDown, "die45-down", true},    {{2, -2, 0}, D::RightDown, "die45-down", false},
        {{-0.1f, -3, 0}, D::DownLeft, "die45-down", true}, {{0.1f, -3, 0}, D::DownRight, "die45-down", false},
        {{}, D::RightDown, "die45-down", false},
    };
    for (const Case& c : cases) {
        Handle<BuBingSoliderControl> unit = Member<BuBingSoliderControl>(0, false, {5, 5, 0});
        // Starts with the opposite mirroring, so a death that left flipX alone would fail in every
        // case.
        unit->sprite->flipX = !c.flip;
        if (c.target != Vector3{}) {
            Handle<SceneObject> target = SceneObject::Create("Target");
            // The offset is added to the unit's place at (5, 5), so (-2, 2) puts the target at (3,
            // 7). This shows that the facing is taken from the difference and not from the
            // target's absolute position.
            target->transform().SetPosition(Vector3{5, 5, 0} + c.target);
            unit->attackTarget = Handle<Transform>(&target->transform());
        }
        Kill(*unit);
        EXPECT_EQ(unit->actorDirectionId, c.facing) << c.target.x << "," << c.target.y;
        EXPECT_EQ(unit->preActorDirectionId, c.facing);
        EXPECT_TRUE(Animator(*unit).IsPlaying(c.clip)) << c.target.x << "," << c.target.y;
        EXPECT_EQ(unit->sprite->flipX, c.flip) << c.target.x << "," << c.target.y;
    }
}

TEST_F(StunDie, AnAnimatorWithoutTheDyingClipStopsWhereItIsButStillMirrors) {
    Handle<BuBingSoliderControl> unit = Member<BuBingSoliderControl>(0, false, {}, {"idle180"});
    ASSERT_TRUE(Animator(*unit).Play("idle180"));
    Animator(*unit).UpdateAnimation(0.25f);
    const int frame = Animator(*unit).CurrentFrame();
    ASSERT_GT(frame, 0);
    Handle<SceneObject> target = SceneObject::Create("Target");
    target->transform().SetPosition({3, 0, 0}); // Right: "die45-up" mirrored
    unit->attackTarget = Handle<Transform>(&target->transform());
    unit->sprite->flipX = false;
    Kill(*unit);
    EXPECT_FALSE(Animator(*unit).Playing());
    EXPECT_EQ(Animator(*unit).CurrentFrame(), frame) << "stopped, not rewound";
    EXPECT_TRUE(unit->sprite->flipX);
    EXPECT_TRUE(unit->isDied) << "the death goes on without its clip";
}

TEST_F(StunDie, AUnitKilledWhileStunnedDies) {
    Handle<BuBingSoliderControl> unit = Member<BuBingSoliderControl>(0, true, {});
    unit->GetFSMMachine().SetCurrentFSMState(S::DizzinessState);
    // One point more than the HP left, with no attacker given. The death comes through the damage
    // path here, not through Kill, and has to leave from Dizziness.
    unit->CalculateSkillDamage(unit->HeroInfo->Hp() + 1, HPType::Sub, RoleHandle(), nullptr);
    EXPECT_EQ(unit->curFsmStateId, S::DieState);
    EXPECT_FALSE(Holds(scene->playerRoles_, *unit));
}

TEST_F(StunDie, WithoutAGameTheNotificationsAreSkippedAndTheDeathStillCompletes) {
    ASSERT_FALSE(BattleNotify::HasFacade());
    Handle<BuBingHeroControl> hero = Member<BuBingHeroControl>(0, false, {});
    // The counter is compared with its value before the death, because building the unit or
    // earlier tests may already have raised it.
    const int before = BattleNotify::SkippedCount();
    Kill(*hero);
    EXPECT_TRUE(hero->isDied);
    EXPECT_EQ(deathScene->deaths, 1);
    // The scene's top-bar refresh, the mini-map and the hero's death.
    EXPECT_EQ(BattleNotify::SkippedCount(), before + 3);
}

#ifdef GARRISON_BATTLE_GAME_FIXTURE
class StunDieWithGame : public StunDie {
protected:
    void SetUp() override {
        StunDie::SetUp();
        // Must follow the base SetUp, whose reset of the script host would otherwise discard the
        // game loaded here.
        ScriptHostManager::InstanceAppDomain(ReadBytes(GARRISON_BATTLE_GAME_FIXTURE),
                                             ReadBytes(std::string(GARRISON_BATTLE_GAME_FIXTURE) + ".mdb"));
        Game("Reset");
    }
    static Value Game(const std::string& method) {
        // A single call step with an empty argument list, invoked on AppFacade.
        auto steps = std::array{InvokeStack{.Name = method, .param = std::make_shared<std::vector<Value>>()}};
        return ScriptHostManager::Invoke(std::string_view("AppFacade"), steps);
    }
    // Taking the notes also empties them: the second exact comparison in the test below holds the
    // enemy's notes without the player's.
    static std::string TakeNotes() { return Game("TakeNotes").AsString(); }
};

TEST_F(StunDieWithGame, HeroesAreAnnouncedBySideAndOtherKindsOnlyLeaveTheMiniMap) {
    ASSERT_TRUE(BattleNotify::HasFacade());
    Handle<BuBingHeroControl> player = Member<BuBingHeroControl>(0, true, {});
    Kill(*player);
    EXPECT_EQ(TakeNotes(), "UPDATE_TOP_UI|body:DELETE_LITTLE_MAP_ACTOR:null:null|body:PLAYER_HERO_DIE_UI:set:null");

    Handle<BuBingHeroControl> enemy = Member<BuBingHeroControl>(0, false, {});
    // With a target set, the first field of the mini-map note reads "set", where the player
    // without one gave "null". The hero's death note reads the same in both cases.
    Handle<SceneObject> target = SceneObject::Create("Target");
    enemy->attackTarget = Handle<Transform>(&target->transform());
    Kill(*enemy);
    EXPECT_EQ(TakeNotes(), "UPDATE_TOP_UI|body:DELETE_LITTLE_MAP_ACTOR:set:null|body:ENEMY_HERO_DIE_UI:set:null");

    for (ActorType kind : {ActorType::Soldier, ActorType::TD, ActorType::Building, ActorType::Wall}) {
        Handle<BuBingSoliderControl> unit = Member<BuBingSoliderControl>(0, false, {});
        // The kind is changed after Member has filed the unit, so all four stay in the soldier
        // lists and only the type seen at death differs. None has a target, hence null:null in the
        // mini-map note.
        unit->HeroInfo->AcotrType = kind;
        Kill(*unit);
        const std::string notes = TakeNotes();
        EXPECT_NE(notes.find("body:DELETE_LITTLE_MAP_ACTOR:null:null"), std::string::npos) << notes;
        EXPECT_EQ(notes.find("HERO_DIE"), std::string::npos) << notes;
    }
}
#endif

} // namespace
} // namespace garrison::testing
