/*
 * Drives the buff engine of a single unit and checks its records, pooled objects and timing. Apply
 * sends a skill through SkillBuff, which files a record, takes an icon or body effect from the
 * object pool and keeps one tick routine going that spends the records' time in passes a second
 * apart. Shields and attack triggers are also held in lists of their own, which OnDamageShield and
 * OnAttackTrigger are tested against. Since a record can be tied to several lists, a pooled icon
 * and the tick, the tests check after each removal that these parts were released too.
 */
#include "battle/skills/skill_buff_manager.h"

#include "common/object_pool.h"
#include "engine/random.h"
#include "engine/world.h"
#include "skill_fixture.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace garrison {
namespace {

// The timing, icon and death tests use this type, so that no shield, trigger or stun plays a part
// in them.
constexpr int kNoEffectType = 21;
constexpr int kShieldType = 27;
constexpr int kTriggerType = 28;
constexpr int kStunType = 12;
// Not 0, so that an icon placed around the origin instead of around the holder gives a wrong
// position.
constexpr float kHolderX = 5;

class BuffEngineTest : public testing::SkillTest {
protected:
    void SetUp() override {
        SkillTest::SetUp();
        // The stun test counts random outcomes; a fixed seed gives it the same draws on each run.
        Random::InitState(7);
        BattleSystemManager::Instance(); // a battle is on: its effect cache hands out the icons
        unit = Unit("Hero", {0, 0, 0}, true);
        Handle<SceneObject> bar = SceneObject::Create("HeroHUD");
        Handle<SceneObject> holder = SceneObject::Create("Buff", &bar->transform());
        holder->transform().SetLocalPosition({kHolderX, 0, 0});
        engine = holder->AddComponent<SkillBuffManager>();
        // The link is needed both ways: the engine reaches its unit through actorRole, and the
        // unit finds its engine through buffSkillMgr.
        engine->actorRole = unit;
        unit->buffSkillMgr = engine;
        // Icons come from the one SkillBuffIcon prefab whatever icon name a test passes, while the
        // body effect asked for as "Glow" is counted under Glow_Hero. The prefabs are inactive, so
        // they do not act as objects of the scene themselves.
        for (const char* name : {"SkillBuffIcon", "Glow_Hero"}) {
            Handle<SceneObject> prefab = SceneObject::Create(name);
            prefab->SetActive(false);
            ObjectPool::Instance().AddPrefab(name, prefab, 40);
        }
    }

    static SkillRecord Buff(int id, float duration) {
        SkillRecord skill = Skill(id);
        skill->BuffDuration = duration;
        return skill;
    }
    // The unit is its own caster: its HeroInfo goes in as the source of the skill.
    void Apply(const SkillRecord& skill, int type, std::string icon = "", std::string body = "") {
        engine->SkillBuff(unit->HeroInfo, skill, {}, type, std::move(icon), std::move(body), true);
    }
    // A record is filed in one of two lists; the tests that only ask how many exist need not know
    // which.
    size_t Records() const { return engine->BuffSkillList->size() + engine->debuffList->size(); }
    // Objects the pool has created less those lying free in its list, which leaves the ones in
    // use. With 2 created and 1 returned the result is 1.
    int LiveInPool(const char* name) {
        return ObjectPool::Instance().dicPoolData[name].createTotal -
               static_cast<int>(ObjectPool::Instance().dicPoolData[name].listGameObject.size());
    }

    RoleHandle unit;
    Handle<SkillBuffManager> engine;
};

TEST_F(BuffEngineTest, TheSameSkillRefreshesItsRecordAndAnotherSkillAddsOne) {
    SkillRecord first = Buff(1, 5);
    Apply(first, kNoEffectType, "atk");
    Seconds(2.05f);
    // The same skill id comes again with a changed value. The existing record must take over the
    // new value and its full 5 s, although about 2 s were already spent, and must not get a second
    // icon.
    first->AtkBufValue = 3;
    Apply(first, kNoEffectType, "atk");
    ASSERT_EQ(Records(), 1u);
    EXPECT_EQ(engine->IconList->size(), 1u);
    EXPECT_EQ(engine->BuffSkillList->front()->DurationTime, 5);
    EXPECT_EQ(engine->BuffSkillList->front()->AtkBuffValue, 3);

    Apply(Buff(2, 5), kNoEffectType, "atk");
    EXPECT_EQ(Records(), 2u);
    EXPECT_EQ(engine->IconList->size(), 2u);
    EXPECT_EQ(LiveInPool("SkillBuffIcon"), 2);
}

// Time is only taken off at a pass, so a record can outlive its duration by up to a second: one of
// 2.5 s goes at the pass at 3 s. The last record to go ends the tick as well.
TEST_F(BuffEngineTest, ARecordRunsOutAtThePassThatFindsItsTimeSpent) {
    Apply(Buff(1, 2.5f), kNoEffectType, "atk");
    ASSERT_TRUE(engine->enumeratorUpdate);
    Seconds(2.9f); // passes at 0, 1 and 2 s leave 0.5 s
    EXPECT_EQ(Records(), 1u);
    Seconds(0.2f); // the pass at 3 s
    EXPECT_EQ(Records(), 0u);
    EXPECT_TRUE(engine->IconList->empty());
    EXPECT_EQ(LiveInPool("SkillBuffIcon"), 0);
    EXPECT_FALSE(engine->enumeratorUpdate);
}

// The first pass runs inside SkillBuff, so a record of 0 s is gone before Apply returns. The
// handle of that finished tick must not stay behind in enumeratorUpdate.
TEST_F(BuffEngineTest, ABuffOfNoDurationEndsInsideItsApplicationAndALaterOneStartsANewTick) {
    Apply(Buff(1, 0), kNoEffectType, "atk");
    EXPECT_EQ(Records(), 0u);
    EXPECT_FALSE(engine->enumeratorUpdate);
    EXPECT_EQ(LiveInPool("SkillBuffIcon"), 0);

    Apply(Buff(2, 1.5f), kNoEffectType);
    EXPECT_TRUE(engine->enumeratorUpdate);
    // The 1.5 s record has 0.5 s left after the pass at 1 s and goes at the pass at 2 s.
    Seconds(1.1f);
    EXPECT_EQ(Records(), 1u);
    Seconds(1);
    EXPECT_EQ(Records(), 0u);
}

TEST_F(BuffEngineTest, ATickRoutineThatAnErrorEndedIsReplacedByTheNextApplication) {
    Apply(Buff(1, 30), kNoEffectType);
    bool fail = true;
    (*engine->BuffSkillList)[0]->action = [&fail](float) {
        if (fail) throw std::runtime_error("a tick that breaks");
    };
    const int errors = World::Get().ErrorCount();
    // The action was set after the pass inside Apply, so the pass at 1 s is the first to call it.
    // The exception ends the routine and is counted by the world as one error.
    Seconds(1.05f);
    EXPECT_EQ(World::Get().ErrorCount(), errors + 1);
    fail = false;
    Apply(Buff(2, 1.5f), kNoEffectType); // starts a new routine: the records run out again
    Seconds(2.05f);
    EXPECT_EQ(Records(), 1u);
    // A set handle alone proves nothing, since a routine ended by an error can leave one behind;
    // finished has to be checked too.
    EXPECT_TRUE(engine->enumeratorUpdate && !engine->enumeratorUpdate->finished);
}

// A pass takes the same time off every record, including one that joined between passes. The buff
// applied at 0.9 s has lived only 0.1 s at the next pass but loses about 1 s: 1.5 - 1 = 0.5, not
// 1.4.
TEST_F(BuffEngineTest, APassTakesTheMeasuredTimeSinceTheLastPassOffALateBuff) {
    Apply(Buff(1, 10), kNoEffectType);
    Seconds(0.9f);
    Apply(Buff(2, 1.5f), kNoEffectType);
    BuffRecord late = engine->BuffSkillList->back();
    Seconds(0.15f); // the pass at 1 s
    EXPECT_NEAR(late->DurationTime, 0.5f, 0.03f);
}

// With a small DefBufValue the shield counts hits, here 3, and the size of a hit does not matter.
// The third hit uses up the last charge but leaves the record in place; the fourth removes it and
// passes through in full.
TEST_F(BuffEngineTest, ACountingShieldTakesWholeHitsAndIsRemovedAtTheNextOne) {
    SkillRecord charges = Buff(1, 30);
    charges->DefBufValue = 3;
    Apply(charges, kShieldType, "shield");
    for (int hit = 0; hit < 3; ++hit)
        EXPECT_EQ(engine->OnDamageShield(50), 0);
    EXPECT_EQ(Records(), 1u);
    EXPECT_EQ(engine->OnDamageShield(50), 50);
    EXPECT_EQ(Records(), 0u);
    EXPECT_TRUE(engine->onDamageBuffList->empty());
    EXPECT_EQ(LiveInPool("SkillBuffIcon"), 0);
    EXPECT_FALSE(engine->enumeratorUpdate); // emptied lists stop the tick
}

TEST_F(BuffEngineTest, AnAmountShieldAbsorbsUpToWhatIsLeft) {
    struct Case {
        float hit;
        float passes;
        float left; // -1: removed
    };
    // First row: 100 - 30 leaves 70, then 120 - 70 lets 50 through and the shield goes. Second
    // row: a hit of exactly 100 lets nothing through, yet the shield goes at once and does not
    // wait for another hit as a counter does.
    for (auto [hits, expected] : std::vector<std::pair<std::vector<float>, std::vector<Case>>>{
             {{30, 120}, {{30, 0, 70}, {120, 50, -1}}},
             {{100}, {{100, 0, -1}}},
         }) {
        // The number of hits serves as the skill id, 2 and then 1, so the second row applies a
        // different skill.
        SkillRecord amount = Buff(static_cast<int>(hits.size()), 30);
        amount->DefBufValue = 100;
        Apply(amount, kShieldType);
        BuffRecord shield = engine->BuffSkillList->back();
        for (const Case& c : expected) {
            EXPECT_EQ(engine->OnDamageShield(c.hit), c.passes);
            if (c.left < 0)
                EXPECT_TRUE(engine->onDamageBuffList->empty());
            else
                EXPECT_EQ(shield->DefBuffValue, c.left);
        }
    }
}

// The first hit uses the single charge and leaves the amount at 100. The second finds the counter
// spent, removes it and goes on to the amount shield in the same call: 100 - 40 = 60.
TEST_F(BuffEngineTest, ASpentCountingShieldPassesTheHitOnToTheAmountShield) {
    SkillRecord charges = Buff(1, 30);
    charges->DefBufValue = 1;
    SkillRecord amount = Buff(2, 30);
    amount->DefBufValue = 100;
    Apply(charges, kShieldType);
    Apply(amount, kShieldType);
    EXPECT_EQ(engine->OnDamageShield(40), 0);
    EXPECT_EQ(engine->OnDamageShield(40), 0); // the spent counter goes, the amount shield takes it
    EXPECT_EQ(engine->onDamageBuffList->size(), 1u);
    EXPECT_EQ(engine->BuffSkillList->front()->DefBuffValue, 60);
}

TEST_F(BuffEngineTest, ASecondCountingShieldIsNoAmountAndANegativeHitLeavesShieldsAlone) {
    SkillRecord first = Buff(1, 30);
    first->DefBufValue = 0; // spent at once: the next hit removes it
    SkillRecord second = Buff(2, 30);
    second->DefBufValue = 2; // counts two hits, never an amount
    SkillRecord amount = Buff(3, 30);
    amount->DefBufValue = 100;
    Apply(first, kShieldType);
    Apply(second, kShieldType);
    Apply(amount, kShieldType);
    EXPECT_EQ(engine->OnDamageShield(40), 0); // the first counter goes; the amount shield takes the hit
    // Two shields remain: the hit that removed the first counter went to the amount shield and not
    // to the second counter, which still has both its charges.
    EXPECT_EQ(engine->onDamageBuffList->size(), 2u);
    EXPECT_EQ(engine->BuffSkillList->back()->DefBuffValue, 60);
    EXPECT_EQ(engine->OnDamageShield(-25), 0); // the second counter takes a whole hit, whatever it is
    EXPECT_EQ(engine->OnDamageShield(40), 0);
    // The second counter's two charges went on -25 and 40, so this hit removes it. Taking -25 off
    // the amount shield would raise it from 60 to 85; it must stay at 60.
    EXPECT_EQ(engine->OnDamageShield(-25), -25); // now no counter is left: a negative hit passes untouched
    EXPECT_EQ(engine->BuffSkillList->back()->DefBuffValue, 60);
}

TEST_F(BuffEngineTest, TriggersAddARatioOfTheHitOrAnAmountWhere30CountsAsAnAmount) {
    for (auto [value, expected] : {std::pair{0.5f, 150.0f}, {40.0f, 140.0f}, {30.0f, 130.0f}}) {
        // The ids come out as 5, 400 and 300, so each row is a new skill and never a refresh.
        SkillRecord trigger = Buff(static_cast<int>(value * 10), 30);
        trigger->PassiveValue = 1;
        trigger->AtkBufValue = value;
        Apply(trigger, kTriggerType);
        EXPECT_EQ(engine->OnAttackTrigger(100), expected) << value;
        // The attack trigger list is separate from the two record lists, and emptying those does
        // not touch it. ClearBuffSkill has to take the trigger out, or it would add to the next
        // row's result.
        engine->ClearBuffSkill(engine->BuffSkillList->empty() ? engine->debuffList->back()
                                                              : engine->BuffSkillList->back());
        engine->BuffSkillList->clear();
        engine->debuffList->clear();
        EXPECT_TRUE(engine->onAttackTriggerBuffList->empty());
    }
    // Two skills' triggers add up, each on the hit as it came in.
    for (int id : {1, 2}) {
        SkillRecord trigger = Buff(id, 30);
        trigger->PassiveValue = 1;
        trigger->AtkBufValue = 0.5f;
        Apply(trigger, kTriggerType);
    }
    // 100 + 50 + 50. Were the second trigger to work on the first one's result, this would be 225.
    EXPECT_EQ(engine->OnAttackTrigger(100), 200);
}

TEST_F(BuffEngineTest, StunResistanceAndTheChanceGateFailTheirShareOfStuns) {
    auto resistance = std::make_shared<BuffAttribute>();
    resistance->Type = 16;
    resistance->DefBuffValue = 0.4f;
    resistance->DurationTime = 1000;
    // The resistance goes straight into the list, without a skill or an icon. It is the one record
    // that Records() - 1 leaves out of the count below.
    engine->BuffSkillList->push_back(resistance);
    constexpr int kTries = 2000;
    for (int i = 0; i < kTries; ++i) {
        // Each try has its own id, because a repeated one would refresh a record instead of adding
        // it. No time runs during the loop, so no stun that landed is lost from the count.
        SkillRecord stun = Buff(1000 + i, 100);
        stun->AtkBufValue = 1; // the chance gate always passes at 1
        Apply(stun, kStunType);
    }
    const double landed = static_cast<double>(Records() - 1) / kTries;
    EXPECT_NEAR(landed, 0.6, 0.04);

    engine->BuffSkillList->clear();
    engine->debuffList->clear(); // the stuns that landed
    // The same record returns with resistance 0, so only the chance of 0.25 decides, and
    // subtracting 1 from the count still holds.
    engine->BuffSkillList->push_back(resistance);
    resistance->DefBuffValue = 0;
    for (int i = 0; i < kTries; ++i) {
        SkillRecord stun = Buff(5000 + i, 100);
        stun->AtkBufValue = 0.25f;
        Apply(stun, kStunType);
    }
    EXPECT_NEAR(static_cast<double>(Records() - 1) / kTries, 0.25, 0.04);
}

TEST_F(BuffEngineTest, DeathReturnsIconsAndBodyEffectsAndKeepsRecords) {
    Apply(Buff(1, 30), kNoEffectType, "atk", "Glow");
    Apply(Buff(2, 30), kNoEffectType, "def");
    BuffRecord first = engine->BuffSkillList->front();
    ASSERT_TRUE(first->bodyEffect);
    EXPECT_EQ(first->bodyEffect->transform().parent(), &unit->transform());
    EXPECT_EQ(LiveInPool("SkillBuffIcon"), 2);
    EXPECT_EQ(LiveInPool("Glow_Hero"), 1);

    unit->isDied = true;
    engine->OnDie();
    EXPECT_EQ(LiveInPool("SkillBuffIcon"), 0);
    EXPECT_EQ(LiveInPool("Glow_Hero"), 0);
    EXPECT_EQ(Records(), 2u);

    Apply(Buff(3, 30), kNoEffectType, "atk"); // nothing reaches a dead unit
    EXPECT_EQ(Records(), 2u);
    // The next pass finds the unit dead and ends the tick without removing the records.
    Seconds(1.1f);
    EXPECT_FALSE(engine->enumeratorUpdate);
    EXPECT_EQ(Records(), 2u);
}

TEST_F(BuffEngineTest, AShieldSpentAfterDeathDoesNotReturnItsIconToThePoolTwice) {
    SkillRecord charges = Buff(1, 30);
    // With no charges left, the very next hit removes the shield, which is the step that would
    // return its icon again after OnDie already has.
    charges->DefBufValue = 0;
    Apply(charges, kShieldType, "shield");
    Handle<SceneObject> icon = engine->BuffSkillList->front()->buffIcon;
    unit->isDied = true;
    engine->OnDie();
    EXPECT_EQ(engine->OnDamageShield(10), 10); // a late hit on the dead unit spends the shield
    EXPECT_TRUE(icon) << "a free pooled icon was destroyed by a second return";
    // The pool hands out the very same icon, which shows that it lay there free and intact.
    Handle<SceneObject> again = ObjectPool::Instance().CreateGameObject("SkillBuffIcon", false);
    EXPECT_EQ(again, icon);
}

TEST_F(BuffEngineTest, IconsLineUpAroundTheHoldersPosition) {
    Apply(Buff(1, 30), kNoEffectType, "atk");
    BuffRecord first = engine->BuffSkillList->back();
    EXPECT_EQ(first->buffIcon->transform().localPosition(), (Vector3{kHolderX, 0, 0}));
    Apply(Buff(2, 30), kNoEffectType, "def");
    BuffRecord second = engine->BuffSkillList->back();
    // The second icon moves the first one as well: from 5 to 5 - 30 = -25, with the new one at 5 +
    // 20 = 25. The two stand 50 apart.
    EXPECT_EQ(first->buffIcon->transform().localPosition(), (Vector3{kHolderX - 30, 0, 0}));
    EXPECT_EQ(second->buffIcon->transform().localPosition(), (Vector3{kHolderX + 20, 0, 0}));
    EXPECT_EQ(second->buffIcon->transform().parent(), &engine->transform());
}

} // namespace
} // namespace garrison
