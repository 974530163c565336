// The scripted battlefield skills on a battlefield of two groups of nine formation points: traps laid on the
// other side's points and set off by the units the record targets, their hand-over and fade, and the two
// reinforcement skills.

#include "battle/skills/scripted_skills.h"

#include "battle/core/battle_scene.h"
#include "battle/core/battle_system_data.h"
#include "battle/core/cache_object_manager.h"
#include "battle/core/camera_control.h"
#include "battle/skills/skill_area.h"
#include "common/data_helper.h"
#include "common/object_pool.h"
#include "engine/physics/collider.h"
#include "engine/reflect.h"
#include "engine/render/material.h"
#include "engine/render/sprite_renderer.h"
#include "skill_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>

namespace garrison {
namespace {

// SetUp registers WeaponArea under this type and Trap writes it into each record's SelectAreaType.
// That link is how a weapon going off ends up in `strikes`.
constexpr int kWeaponArea = 905;
// One number serves as the record's Effects, the template's object name and the pool's prefab key.
// The three have to agree, or a trap would ask the pool for a prefab that SetUp did not add.
constexpr int kTrapEffect = 147101;
// Tolerance per axis around a formation point. It has to stay below 1, half the distance between
// neighbouring points, so that PointNear can match one point at most.
constexpr float kWeaponScatter = 0.4f;
constexpr float kSummonScatter = 0.5f;

// Where the skills released by weapons were centred.
std::vector<Vector3> strikes;

// Stands in for a real area so that a weapon's release leaves a trace without needing units to
// hit. AreaRole gives an empty list, so the release strikes nobody and changes no unit.
class WeaponArea : public ISkillArea {
public:
    bool ReleasePos(Vector3Box& posObj, Vector3Box&) override {
        // A release that brings no centre is refused and not logged, so each entry in `strikes` is
        // a position that the releasing code supplied itself.
        if (!posObj) return false;
        strikes.push_back(posObj->vec);
        return true;
    }
    RoleList AreaRole() override { return std::make_shared<std::vector<RoleHandle>>(); }
    void Init(SkillRecord, RoleHandle, bool) override {}
};

// A scene base that records the soldiers it is asked to call in.
class SummonScene : public BattleScene {
public:
    struct Call {
        std::shared_ptr<ActorProperty> record;
        int index;
        Handle<Transform> root;
        Vector3 at;
    };
    // Kept in call order. The tests read the soldier index and the summoning point from the
    // position in this list.
    std::vector<Call> calls;
    std::shared_ptr<ActorProperty> InitHelpSolider(std::shared_ptr<ActorProperty> actorProp, int i,
                                                   Handle<Transform> root, Vector3 pos) override {
        // The base method is not called, so no soldier is built. The record goes back unchanged,
        // as if the summons had worked.
        calls.push_back({actorProp, i, root, pos});
        return actorProp;
    }
};

// Compares x and y separately, so the accepted region is a square and not a circle, and z is
// ignored. The extra 1e-4 absorbs float rounding for a point scattered to the very edge.
bool Near(Vector3 a, Vector3 b, float within) {
    return std::abs(a.x - b.x) <= within + 1e-4f && std::abs(a.y - b.y) <= within + 1e-4f;
}

// Each test runs on a fresh battlefield whose scene records summons instead of spawning. Time
// moves only through Seconds and Frames, so the expected counts depend on how much of it a test
// has let pass.
class ScriptedSkillTest : public testing::SkillTest {
protected:
    // Also called by hand, once per row, in the test of the missing parts. Everything it sets must
    // therefore stand being set again within one test.
    void SetUp() override {
        SkillTest::SetUp();
        // `strikes` lives at namespace scope and would otherwise carry the hits of one test into
        // the next. The same goes for the values kept in DataHelper.
        strikes.clear();
        DataHelper::Clear();
        SKillAreaFactory::Register(kWeaponArea,
                                   [] { return std::shared_ptr<ISkillArea>(std::make_shared<WeaponArea>()); });
        scene = std::make_shared<SummonScene>();
        if (!scene->poolListObj_) scene->poolListObj_ = std::make_shared<std::vector<Handle<SceneObject>>>();
        BattleSystemManager::Instance().battleScene = scene;
        // The two groups hang below this object, so destroying it takes all eighteen points away
        // at once. One row of the missing-parts test relies on that.
        Handle<SceneObject> screen = SceneObject::Create("BattleScreen");
        // Player points along y = 0, enemy points along y = 10, two units apart.
        for (const char* side : {"PlayerPoints", "EnemyPoints"}) {
            Handle<SceneObject> group = SceneObject::Create(side, &screen->transform());
            for (int i = 0; i < 9; ++i) {
                Handle<SceneObject> point = SceneObject::Create(std::to_string(i), &group->transform());
                // Wrapping the name in std::string compares the text. Two `const char*` values
                // would be compared by address.
                point->transform().SetPosition(PointAt(side == std::string("PlayerPoints"), i));
            }
        }
        // The weapon template: a trigger, and a particle renderer that the fade can tint.
        // Kept under an inactive holder, so that the template itself lies on no field.
        Handle<SceneObject> templates = SceneObject::Create("Templates");
        templates->SetActive(false);
        Handle<SceneObject> weapon = SceneObject::Create(std::to_string(kTrapEffect), &templates->transform());
        Handle<BoxCollider> trigger = weapon->AddComponent<BoxCollider>();
        // The trigger flag is what Weapons() recognises a weapon by. The colliders of Walker units
        // leave it unset, so they are not counted.
        trigger->isTrigger = true;
        trigger->SetSize({0.5f, 0.5f, 1});
        Handle<SpriteRenderer> renderer = weapon->AddComponent<SpriteRenderer>();
        renderer->SetSharedMaterial(std::make_shared<Material>("Particles/Alpha Blended"));
        ObjectPool::Instance().AddPrefab(std::to_string(kTrapEffect), weapon, 40);
    }
    void TearDown() override {
        DataHelper::Clear();
        // Current() can return null, so the scene is detached only if there still is a manager.
        // This happens before the base TearDown.
        if (BattleSystemManager* manager = BattleSystemManager::Current()) manager->battleScene = nullptr;
        SkillTest::TearDown();
    }

    // Index 3 on the enemy side gives (6, 10, 0). SetUp places the points with this same function,
    // so expectation and layout cannot drift apart.
    static Vector3 PointAt(bool playerSide, int index) {
        return Vector3{2.0f * static_cast<float>(index), playerSide ? 0.0f : 10.0f, 0};
    }
    // The formation point that `at` was scattered around; -1 for none.
    static int PointNear(bool playerSide, Vector3 at, float scatter) {
        // With scatter 0.4, (4.3, 10.2) on the enemy side is 0.3 and 0.2 away from point 2, so the
        // answer is 2. Asked for the player side, the same position is 10.2 off in y everywhere
        // and gives -1.
        for (int i = 0; i < 9; ++i)
            if (Near(at, PointAt(playerSide, i), scatter)) return i;
        return -1;
    }
    // TargetType 12 means units of the other side, so a player's trap goes off under enemies.
    // SelectAreaType routes the release to WeaponArea.
    static SkillRecord Trap(int id, float weapons) {
        SkillRecord skill = Skill(id);
        // The number of weapons, as a float whose fraction buys no extra weapon: the tests expect
        // 3.7 to lay three and 0.5 to lay none.
        skill->PassiveValue = weapons;
        skill->Effects = kTrapEffect;
        skill->SelectAreaType = kWeaponArea;
        skill->BeatCount = 1;
        skill->HarmRepeat = 1;
        skill->EffectDuration = 1;
        skill->TargetType = 12;
        return skill;
    }
    // The weapons on the field: the active trigger colliders.
    static std::vector<Handle<SceneObject>> Weapons() {
        std::vector<Handle<SceneObject>> found;
        // The tests count on inactive objects being left out: neither the template under its
        // inactive holder nor a weapon returned to the pool may show up here.
        for (const Handle<BoxCollider>& collider : SceneObject::FindObjectsOfType<BoxCollider>())
            if (collider->isTrigger) found.push_back(collider->sceneObjectHandle());
        return found;
    }
    // A unit whose collider can set off a weapon.
    static RoleHandle Walker(const char* name, Vector3 at, bool isPlayer) {
        // The collider is not a trigger, so a unit standing on a weapon does not change what
        // Weapons() returns.
        RoleHandle unit = Unit(name, at, isPlayer);
        unit->sceneObject().AddComponent<BoxCollider>()->SetSize({0.3f, 0.3f, 1});
        return unit;
    }
    // Executes a behaviour and drops it, as every caller does; the answer tells when it is over.
    static std::weak_ptr<ISkillBehavior> Release(std::shared_ptr<ISkillBehavior> behavior, int* finishes) {
        // The callback is set before Execute because some skills finish inside it, the
        // reinforcements for example. It keeps the raw pointer, so the counter must outlive the
        // skill.
        behavior->SetSkillOverCallback([finishes] { ++*finishes; });
        EXPECT_TRUE(behavior->Execute());
        // The result is weak and the parameter dies with this call. From then on the skill lives
        // only as long as its own running work, or another holder, keeps it, which is what the
        // expired() checks measure.
        return behavior;
    }

    std::shared_ptr<SummonScene> scene;
};

TEST_F(ScriptedSkillTest, TheFactoryBuildsTheScriptedBehavioursByIdWithoutTheCaster) {
    RoleHandle caster = Unit("Caster", {0, 0, 0}, true);
    struct Row {
        int id;
        const char* hitEffect;
    };
    for (Row row : {Row{147101, "147101_Hit"}, Row{147112, "147112_Hit"}, Row{147118, "147112_Hit"}, Row{147113, ""}}) {
        // The caster is passed in, yet the trap must come back without it and on the enemy side
        // given by `false`. The general behaviours at the end of this test do keep their caster.
        auto trap =
            std::dynamic_pointer_cast<Skill_147101>(SkillBehaviorMachine::Create(Trap(row.id, 3.7f), false, caster));
        ASSERT_TRUE(trap) << row.id;
        EXPECT_EQ(trap->hitEffect, row.hitEffect);
        EXPECT_FALSE(trap->actorAICtl);
        EXPECT_FALSE(trap->IsPlayer());
        EXPECT_EQ(trap->Effects(), std::to_string(kTrapEffect));
        // 3.7 * 0.2 = 0.74: the length is taken from the unrounded value, although such a trap
        // lays three weapons.
        EXPECT_NEAR(trap->PlayTime(), 0.74f, 1e-5f); // the nominal length: 0.2 s a weapon
    }
    for (int id : {147111, 147114})
        EXPECT_TRUE(std::dynamic_pointer_cast<Skill_147111>(SkillBehaviorMachine::Create(Skill(id), true, caster)));
    EXPECT_TRUE(std::dynamic_pointer_cast<Skill_147115>(SkillBehaviorMachine::Create(Skill(147115), true, caster)));
    EXPECT_TRUE(std::dynamic_pointer_cast<Skill_147119>(SkillBehaviorMachine::Create(Skill(147119), true, caster)));
    // These ids have no scripted class of their own and must fall through to the general
    // behaviour.
    for (int id : {147116, 147117, 147120}) {
        auto general =
            std::dynamic_pointer_cast<GeneralSkillBehavior>(SkillBehaviorMachine::Create(Skill(id), true, caster));
        ASSERT_TRUE(general) << id;
        EXPECT_EQ(general->actorAICtl, caster);
    }
}

TEST_F(ScriptedSkillTest, ATrapLaysItsWeaponsAtDistinctPointsOfTheOtherSideAndFinishesASecondAfterTheLast) {
    // Run for both sides, since the side decides which row of points is mined. The second pass
    // expects to start from a field without weapons.
    for (bool isPlayer : {true, false}) {
        int finishes = 0;
        std::weak_ptr<ISkillBehavior> trap =
            Release(SkillBehaviorMachine::Create(Trap(147101, 3.7f), isPlayer), &finishes);
        // Weapons come at 0, 0.2 and 0.4 s. The counts are read at 0, 0.1, 0.3 and 0.5 s, so the
        // timed checks fall midway between two steps and a frame of rounding cannot tip them.
        EXPECT_EQ(Weapons().size(), 1u); // the first step runs inside Execute
        Seconds(0.1f);
        EXPECT_EQ(Weapons().size(), 1u);
        Seconds(0.2f);
        EXPECT_EQ(Weapons().size(), 2u);
        Seconds(0.2f);
        ASSERT_EQ(Weapons().size(), 3u);
        // The set folds equal indices together, so a size of 3 proves three different points. A
        // weapon off the other side's row would enter as -1.
        std::set<int> points;
        for (const Handle<SceneObject>& weapon : Weapons())
            points.insert(PointNear(!isPlayer, weapon->transform().position(), kWeaponScatter));
        EXPECT_EQ(points.size(), 3u) << "three different points";
        EXPECT_FALSE(points.count(-1)) << "on the other side's ground";

        // The clock moves from 0.5 to 1.5 s. The end at 1.6 s is the last weapon's 0.4, its pause
        // of 0.2 and one more second.
        Seconds(1.0f); // the last weapon came at 0.4 s, the skill ends at 1.6 s
        EXPECT_EQ(finishes, 0);
        Seconds(0.2f);
        EXPECT_EQ(finishes, 1);
        EXPECT_TRUE(trap.expired()) << "nothing holds the finished skill";
        // Unfired weapons outlive their trap. They are removed here, and the frame that follows
        // lets the destruction take effect, so that the next pass counts from zero.
        for (const Handle<SceneObject>& weapon : Weapons())
            Destroy(weapon.Get());
        Frames(1);
    }
}

TEST_F(ScriptedSkillTest, AWeaponIgnoresUnitsItsTargetTypeRefusesAndFiresOnceForTheFirstItAccepts) {
    int finishes = 0;
    Release(SkillBehaviorMachine::Create(Trap(147101, 1), true), &finishes);
    Seconds(0.3f);
    ASSERT_EQ(Weapons().size(), 1u);
    // Held as a handle because the later checks ask whether this very object still exists. The
    // handle turns false once the object is destroyed.
    Handle<SceneObject> weapon = Weapons().front();
    // Copied now, since the weapon is gone by the time the strike's position is compared with it.
    const Vector3 at = weapon->transform().position();
    ASSERT_TRUE(weapon->GetComponent<WeaponRadar>());
    EXPECT_EQ(weapon->GetComponent<WeaponRadar>()->Effects, "147101_Hit");

    // Target type 12 of a player trap: the player's own unit walks over it.
    RoleHandle own = Walker("Own", at, true);
    // The player's unit stays on the weapon for the rest of the test, so the strike that follows
    // cannot be put down to an empty trap.
    Frames(3);
    EXPECT_TRUE(strikes.empty());
    EXPECT_TRUE(weapon);

    // Both enemies stand on the weapon before the next frame. A weapon that did not mark itself
    // spent could go off once for each.
    RoleHandle enemy = Walker("Enemy", at, false);
    RoleHandle second = Walker("Second", at, false);
    Frames(3);
    ASSERT_EQ(strikes.size(), 1u) << "spent by the first unit it accepts";
    EXPECT_NEAR(strikes[0].x, at.x, 1e-5f); // the released skill is centred on the weapon
    EXPECT_NEAR(strikes[0].y, at.y, 1e-5f);
    EXPECT_FALSE(weapon) << "the armed trap destroys its weapon";
}

// Sees the weapon's contacts from the unit's side. The weapon is the older collider, so it hears each contact
// first: what this probe finds is what the weapon did with the same contact.
class ContactProbe : public Behaviour {
public:
    // 99 is a count no check expects, so a callback that never ran fails the comparison instead of
    // passing as zero.
    size_t strikesAtEnter = 99, strikesAtFirstStay = 99;
    int stays = 0;
    void OnTriggerEnter(Collider&) override { strikesAtEnter = strikes.size(); }
    void OnTriggerStay(Collider&) override {
        // Only the first stay is recorded. Later ones would also see one strike and hide on which
        // step it came.
        if (stays++ == 0) strikesAtFirstStay = strikes.size();
    }
};

TEST_F(ScriptedSkillTest, AWeaponGoesOffWhileAUnitStaysOnItNotOnTheStepItCameIn) {
    int finishes = 0;
    Release(SkillBehaviorMachine::Create(Trap(147101, 1), true), &finishes);
    Seconds(0.3f);
    ASSERT_EQ(Weapons().size(), 1u);
    RoleHandle enemy = Walker("Enemy", Weapons().front()->transform().position(), false);
    // Added before any frame runs, so the probe is in place for the very first contact between
    // unit and weapon.
    Handle<ContactProbe> probe = enemy->sceneObject().AddComponent<ContactProbe>();
    Frames(3);
    EXPECT_EQ(probe->strikesAtEnter, 0u);
    // Asserted first, because without a stay the next value would still be the initial 99 and say
    // nothing about the order.
    ASSERT_GT(probe->stays, 0);
    EXPECT_EQ(probe->strikesAtFirstStay, 1u);
    EXPECT_EQ(strikes.size(), 1u);
}

TEST_F(ScriptedSkillTest, AWeaponBackInThePoolIsDisarmedBeforeItIsLaidAgain) {
    int finishes = 0;
    Release(SkillBehaviorMachine::Create(Trap(147101, 1), true), &finishes);
    Seconds(0.3f);
    ASSERT_EQ(Weapons().size(), 1u);
    Handle<SceneObject> weapon = Weapons().front();
    // Takes the armed weapon off the field through the cache manager, the way a played effect is
    // ended, instead of setting it off. The weapon's object survives for reuse.
    BattleSystemManager::Instance().CacheManager()->Stop(Handle<Transform>(&weapon->transform()));
    Seconds(1);
    ASSERT_TRUE(Weapons().empty());

    // Laid again for a next skill, so unarmed.
    auto again = SkillBehaviorMachine::Create(Trap(147101, 1), true);
    // A trap with a next skill lays its weapons unarmed. If the object still carried its earlier
    // arming, the enemy placed below would set it off.
    again->SetchildSkillBehavior(SkillBehaviorMachine::Create(Skill(147111), true));
    Release(std::move(again), &finishes);
    // Read straight after the release, since the first weapon is laid inside Execute.
    ASSERT_EQ(Weapons().size(), 1u);
    // The test proves something only if the same object comes back. A fresh one could not carry
    // anything over from the first trap.
    ASSERT_EQ(Weapons().front(), weapon) << "the pool lends the same object";
    Walker("Enemy", weapon->transform().position(), false);
    Frames(3);
    EXPECT_TRUE(strikes.empty()) << "the old record went off from a weapon laid unarmed";
}

TEST_F(ScriptedSkillTest, ATrapWithANextSkillHandsItsWeaponsOverUnarmedAndTheFadeClearsThemAfterAPause) {
    int trapFinishes = 0, fadeFinishes = 0;
    auto trap = SkillBehaviorMachine::Create(Trap(147112, 2), true);
    auto fade = SkillBehaviorMachine::Create(Skill(147111), true);
    fade->SetSkillOverCallback([&] { ++fadeFinishes; });
    trap->SetchildSkillBehavior(fade);
    // Leaves the trap as the only owner of the fade, so the chain must keep the next skill alive
    // by itself until its turn comes.
    fade.reset();
    Release(std::move(trap), &trapFinishes);
    Seconds(0.3f);
    ASSERT_EQ(Weapons().size(), 2u);
    std::vector<Handle<SceneObject>> weapons = Weapons();
    for (const Handle<SceneObject>& weapon : weapons) {
        EXPECT_FALSE(weapon->GetComponent<WeaponRadar>()) << "handed over unarmed";
        // An enemy is left on each weapon for the rest of the test. This gives the closing check
        // on `strikes` its meaning.
        Walker("Enemy", weapon->transform().position(), false);
    }
    auto material = [](const Handle<SceneObject>& weapon) {
        return weapon->GetComponent<SpriteRenderer>()->material();
    };
    auto tint = [&](const Handle<SceneObject>& weapon) { return material(weapon)->GetColor("_TintColor").a; };
    const float before = tint(weapons[0]);
    ASSERT_GT(before, 0);

    // The tween runs from the first weapon's main colour to the same colour cleared, written as the tint.
    Seconds(0.2f); // the list is handed over after the last weapon's pause
    // At 0.5 s, past the second weapon's pause that ends at 0.4 s. The trap parks its list under
    // TempKey and the fade collects it there later.
    const Value stashed = DataHelper::Get(DataHelper::DataKey::TempKey);
    // The key can hold a value of another type, as the missing-parts test shows, so the type is
    // asserted before the value is converted.
    ASSERT_EQ(stashed.Type(), &TypeOf<std::vector<Handle<Transform>>>());
    const auto laid = FromValue<std::vector<Handle<Transform>>>(stashed);
    ASSERT_EQ(laid.size(), 2u);
    // The two weapons get different main colours. Finding this one on both later shows that the
    // first weapon's colour drives the whole fade.
    const Color main{1, 0.5f, 0.25f, 1};
    material(laid[0]->sceneObjectHandle())->SetColor(main);
    material(laid[1]->sceneObjectHandle())->SetColor(Color{0, 1, 0, 1});

    Seconds(1.0f); // the trap finishes at 1.4 s and releases the fade
    EXPECT_EQ(trapFinishes, 1);
    EXPECT_TRUE(DataHelper::Get(DataHelper::DataKey::TempKey).IsNothing()) << "the fade took the list";
    // The fade starts at 1.4 s and pauses until 2.4 s. This brings the clock to 2.3 s, where the
    // tint must still be untouched.
    Seconds(0.8f); // the one-second pause
    EXPECT_FLOAT_EQ(tint(weapons[0]), before);
    // The clock reads 2.9 s, half a second into a tween that runs from 2.4 to 3.4 s.
    Seconds(0.6f); // about half way
    for (const Handle<SceneObject>& weapon : weapons) {
        const Color now = material(weapon)->GetColor("_TintColor");
        // Alpha is replaced by the expected one so that this line compares red, green and blue
        // alone. The moving alpha is checked next, with a band around the 0.5 due at half time.
        EXPECT_EQ((Color{now.r, now.g, now.b, main.a}), main);
        EXPECT_GT(now.a, 0.3f);
        EXPECT_LT(now.a, 0.7f);
    }
    EXPECT_EQ(fadeFinishes, 0);
    // The clock reaches 3.5 s, just past the tween's end at 3.4 s.
    Seconds(0.6f);
    EXPECT_EQ(fadeFinishes, 1);
    for (const Handle<SceneObject>& weapon : weapons) {
        EXPECT_TRUE(weapon) << "the objects are left where they are";
        EXPECT_LE(tint(weapon), 0.02f);
    }
    EXPECT_TRUE(strikes.empty()) << "no unit could set them off";
}

// The battle's start waits for every scripted skill, so each one finishes whatever is missing.
TEST_F(ScriptedSkillTest, EveryScriptedSkillFinishesWhateverIsMissing) {
    // `finishedBy` lies 0.1 s after the expected end. Each row is checked 0.2 s before it, when
    // the skill must still run, and 0.1 s after it.
    struct Row {
        const char* what;
        std::function<std::shared_ptr<ISkillBehavior>()> make;
        float finishedBy;
        size_t weapons;
        std::function<void()> prepare = [] {};
    };
    // A trap takes 0.2 s a weapon plus one second: none laid gives 1.0 s, and twelve asked but
    // nine laid gives 9 * 0.2 + 1 = 2.8 s. A fade takes its pause and its tween, 2.0 s, even with
    // nothing to fade.
    const std::vector<Row> rows = {
        {"a trap without weapons", [] { return SkillBehaviorMachine::Create(Trap(147101, 0.5f), true); }, 1.1f, 0},
        {"a trap asked for more weapons than there are points",
         [] { return SkillBehaviorMachine::Create(Trap(147113, 12), true); }, 2.9f, 9},
        {"a trap without a battlefield", [] { return SkillBehaviorMachine::Create(Trap(147101, 3), true); }, 1.1f, 0,
         [] { Destroy(SceneObject::Find("BattleScreen").Get()); }},
        {"a fade without a trap before it", [] { return SkillBehaviorMachine::Create(Skill(147111), false); }, 2.1f, 0},
        {"a fade handed something that is not a weapon list",
         [] {
             // Stored while the skill is being made, because SetUp runs before each row and clears
             // DataHelper.
             DataHelper::Add(DataHelper::DataKey::TempKey, Value(7));
             return SkillBehaviorMachine::Create(Skill(147114), true);
         },
         2.1f, 0},
    };
    for (const Row& row : rows) {
        // Comes on top of the SetUp the test framework has already run, and the TearDown at the
        // end of the loop comes before the framework's own. Each row thus gets a field without the
        // weapons or the damage of the row before.
        SetUp();
        // The damage is done before the skill is made, so the skill meets the incomplete
        // battlefield from its first step.
        row.prepare();
        Frames(1); // a destroyed battlefield is gone at the end of the frame
        int finishes = 0;
        std::weak_ptr<ISkillBehavior> skill = Release(row.make(), &finishes);
        Seconds(row.finishedBy - 0.2f);
        EXPECT_EQ(finishes, 0) << row.what;
        EXPECT_EQ(Weapons().size(), row.weapons) << row.what;
        if (row.weapons == 9) {
            std::set<int> points;
            for (const Handle<SceneObject>& weapon : Weapons())
                points.insert(PointNear(false, weapon->transform().position(), kWeaponScatter));
            EXPECT_EQ(points.size(), 9u) << "one weapon a point";
        }
        Seconds(0.3f);
        EXPECT_EQ(finishes, 1) << row.what;
        EXPECT_TRUE(skill.expired()) << row.what;
        TearDown();
    }
}

TEST_F(ScriptedSkillTest, ReinforcementOnLossesComesOnceWhenTheLivingShareFallsToTheThreshold) {
    for (bool isPlayer : {true, false}) {
        scene->calls.clear();
        // A reference into the live battle data. Changing it later in the test is how the running
        // watch learns of losses.
        TotalActorCount& count = BattleSystemManager::Instance().battleSystemData->TotalActorCount;
        // 11 of 20 is 0.55, just above the threshold of 0.5 set below, and 10 of 20 meets it
        // exactly. Both sides start alike so that only the skill's own side can make the
        // difference.
        count = TotalActorCount{.CurPlayerCount = 11, .PlayerCount = 20, .CurEnemyCount = 11, .EnemyCount = 20};
        SkillRecord skill = Skill(147115);
        skill->AreaValue = 0.5f;
        // Three soldiers are expected from 3.9: the fraction is dropped, not rounded up. HarmType
        // carries the ID of the soldier to call.
        skill->HarmValue = 3.9f;
        skill->HarmType = 4021;
        int finishes = 0;
        std::vector<Vector3> focus;
        auto behavior = SkillBehaviorMachine::Create(skill, isPlayer);
        // Notes where the skill wants the view to go and returns a null routine, so there is
        // nothing to play.
        behavior->SetEffectPlayCallback([&focus](Vector3 at) -> UnstartedRoutine {
            focus.push_back(at);
            return nullptr;
        });
        Release(std::move(behavior), &finishes);
        EXPECT_EQ(finishes, 1) << "finished at once, so a chain goes on";
        Frames(20);
        EXPECT_TRUE(scene->calls.empty()) << "11 of 20 still live";

        // Only the skill's own side loses a unit. The other stays at 11, so a watch on the wrong
        // side would not fire.
        if (isPlayer)
            count.CurPlayerCount = 10;
        else
            count.CurEnemyCount = 10;
        Frames(1);
        ASSERT_EQ(scene->calls.size(), 3u);
        const Vector3 point = isPlayer ? Vector3{1.132f, -0.428f, 0} : Vector3{13.526f, 8.24f, 0};
        for (int i = 0; i < 3; ++i) {
            const SummonScene::Call& call = scene->calls[static_cast<size_t>(i)];
            EXPECT_EQ(call.index, i);
            EXPECT_TRUE(Near(call.at, point, kSummonScatter));
            ASSERT_TRUE(call.record);
            EXPECT_EQ(call.record->SoliderProperty->ID, 4021);
            EXPECT_EQ(call.record->IsPlayer, isPlayer);
            // The group drawn is the group point the soldiers join, on the skill's own side.
            ASSERT_TRUE(call.root);
            EXPECT_EQ(call.root->sceneObject().name, std::to_string(call.record->Group));
            EXPECT_EQ(call.root->parent()->sceneObject().name, isPlayer ? "PlayerPoints" : "EnemyPoints");
        }
        ASSERT_EQ(focus.size(), 1u);
        EXPECT_EQ(focus[0], point);

        // Both sides drop far below the threshold. A watch that were still running would call
        // three more soldiers here.
        count.CurPlayerCount = count.CurEnemyCount = 1;
        Frames(10);
        EXPECT_EQ(scene->calls.size(), 3u) << "never again for that release";
    }
}

TEST_F(ScriptedSkillTest, AReinforcementWhoseConditionHoldsComesAtTheEndOfTheFrameItWasReleasedIn) {
    TotalActorCount& count = BattleSystemManager::Instance().battleSystemData->TotalActorCount;
    // 20 of 20 is a share of 1, which already meets the AreaValue of 1 set below. The empty hero
    // list meets the second skill's condition in the same way.
    count = TotalActorCount{.CurPlayerCount = 20, .PlayerCount = 20, .CurEnemyCount = 20, .EnemyCount = 20};
    SkillRecord losses = Skill(147115);
    losses->AreaValue = 1;
    losses->HarmValue = 1;
    SkillRecord heroes = Skill(147119);
    heroes->HarmValue = 1;
    scene->enemyHeroRoles_ = std::make_shared<std::vector<RoleHandle>>();
    int finishes = 0;
    Release(SkillBehaviorMachine::Create(losses, true), &finishes);
    Release(SkillBehaviorMachine::Create(heroes, true), &finishes);
    // Execute has returned for both skills and both conditions hold, but the summons must wait for
    // the end of the frame.
    EXPECT_TRUE(scene->calls.empty());
    Frames(1);
    EXPECT_EQ(scene->calls.size(), 3u); // one soldier, and one at each of the two points
}

TEST_F(ScriptedSkillTest, ReinforcementAfterTheEnemyHeroesComesAtTheTwoPointsOfTheMapAndSide) {
    struct Row {
        const char* map;
        bool isPlayer;
        Vector3 first, second;
    };
    const Row rows[] = {
        {"10001", true, {8.08f, 7.6f, 0}, {14.58f, 4.56f, 0}},
        {"10001", false, {4.24f, 5.37f, 0}, {12.02f, 1.87f, 0}},
        {"10002", true, {6.21f, 8.18f, 0}, {14.77f, 3.77f, 0}},
        {"", false, {3.16f, 5.53f, 0}, {11.2f, 1.38f, 0}},
    };
    for (const Row& row : rows) {
        scene->calls.clear();
        BattleSystemManager::Instance().battleSystemData->BackGroundImg = row.map;
        // The hero stands on the enemy side in each row, also when the skill itself is an enemy's.
        // The condition looks at this one list whatever side released the skill.
        RoleHandle hero = Unit("EnemyHero", {0, 0, 0}, false);
        scene->enemyHeroRoles_ = std::make_shared<std::vector<RoleHandle>>(1, hero);
        SkillRecord skill = Skill(147119);
        // Three soldiers at each of the two points, so six calls per release.
        skill->HarmValue = 3;
        skill->HarmType = 4031;
        int finishes = 0;
        Release(SkillBehaviorMachine::Create(skill, row.isPlayer), &finishes);
        EXPECT_EQ(finishes, 1);
        Frames(10);
        EXPECT_TRUE(scene->calls.empty()) << "an enemy hero still stands";
        // Empties the list in place. The watch holds this list, so swapping in a new one would not
        // show it that the heroes are gone.
        scene->enemyHeroRoles_->clear();
        Frames(1);
        ASSERT_EQ(scene->calls.size(), 6u) << row.map;
        for (size_t k = 0; k < 6; ++k) {
            const SummonScene::Call& call = scene->calls[k];
            // The indices run 0, 1, 2, 0, 1, 2, while the calls 0 to 2 belong to the first point
            // and 3 to 5 to the second.
            EXPECT_EQ(call.index, static_cast<int>(k % 3)) << "the index starts again at the second point";
            EXPECT_TRUE(Near(call.at, k < 3 ? row.first : row.second, kSummonScatter)) << row.map << " " << k;
            EXPECT_EQ(call.root, scene->calls[0].root) << "all into one group";
            EXPECT_EQ(call.root->parent()->sceneObject().name, row.isPlayer ? "PlayerPoints" : "EnemyPoints");
        }
        Frames(5);
        EXPECT_EQ(scene->calls.size(), 6u);
    }
}

TEST_F(ScriptedSkillTest, ReinforcementAfterTheEnemyHeroesFocusesWhereTheBattleCameraLooks) {
    // An empty list satisfies the condition at once, so a single frame is enough in both passes.
    scene->enemyHeroRoles_ = std::make_shared<std::vector<RoleHandle>>();
    for (bool withCamera : {true, false}) {
        if (withCamera) {
            Handle<CameraControl> camera = SceneObject::Create("Main Camera")->AddComponent<CameraControl>();
            camera->m_targetPos = Vector3{5, 6, 0};
            BattleSystemManager::Instance().CameraCtrl = camera;
        } else {
            BattleSystemManager::Instance().CameraCtrl = {};
        }
        BattleSystemManager::Instance().battleSystemData->BackGroundImg = "10001";
        std::vector<Vector3> focus;
        auto behavior = SkillBehaviorMachine::Create(Skill(147119), true);
        behavior->SetEffectPlayCallback([&focus](Vector3 at) -> UnstartedRoutine {
            focus.push_back(at);
            return nullptr;
        });
        int finishes = 0;
        Release(std::move(behavior), &finishes);
        Frames(1);
        ASSERT_EQ(focus.size(), 1u) << "the focus comes without summons too";
        // Without a camera the focus falls back to the first summoning point of map 10001 for the
        // player's side.
        EXPECT_EQ(focus[0], withCamera ? Vector3(5, 6, 0) : Vector3(8.08f, 7.6f, 0));
    }
}

TEST_F(ScriptedSkillTest, AReinforcementWatchEndsWithItsBattle) {
    RoleHandle hero = Unit("EnemyHero", {0, 0, 0}, false);
    scene->enemyHeroRoles_ = std::make_shared<std::vector<RoleHandle>>(1, hero);
    SkillRecord skill = Skill(147119);
    skill->HarmValue = 2;
    int finishes = 0;
    Release(SkillBehaviorMachine::Create(skill, true), &finishes);
    // Lets the watch run for two frames with the hero alive, so that it is really waiting when the
    // battle closes.
    Frames(2);
    BattleSystemManager::Instance().battleScene = nullptr;
    BattleSystemManager::Instance().OnClose();
    // A new scene takes the manager's place, so a watch that survived would have somewhere to put
    // its soldiers. Both scenes are checked for that reason.
    auto next = std::make_shared<SummonScene>();
    BattleSystemManager::Instance().battleScene = next;
    scene->enemyHeroRoles_->clear(); // the old scene's list, which the watch holds
    Frames(5);
    EXPECT_TRUE(scene->calls.empty());
    EXPECT_TRUE(next->calls.empty()) << "a later battle gets no soldiers from an earlier one";
}

} // namespace
} // namespace garrison
