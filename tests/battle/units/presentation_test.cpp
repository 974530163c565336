// A unit's presentation: the HP bar it gets by its kind and side and how it shows the HP, the floating numbers,
// and the projectile of a shot.

#include "battle/core/hp_font_effect.h"
#include "battle/core/hud.h"
#include "battle/skills/skill_buff_manager.h"
#include "common/object_pool.h"
#include "engine/ui/text.h"
#include "battle/core/cache_pool_helper.h"
#include "battle/units/building_control.h"
#include "battle/units/defense_control.h"
#include "common/resources/hot_data_context.h"
#include "engine/content.h"
#include "engine/platform/resources.h"
#include "engine/ui/selectable.h"
#include "battle/skills/hero_energy_skill_item.h"
#include "battle/skills/skill_manager.h"
#include "engine/ui/text.h"
#include "unit_fixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace garrison::testing {
namespace {

// Bar templates of our own, each naming itself in a child so that the test can tell them apart.
class HpBars : public UnitTest {
protected:
    // The base fixture comes up first, then the templates are written, and the content root moves
    // to them last. The root and the hot-update flag are static and outlive one test, so their old
    // values are kept here for TearDown to put back.
    void SetUp() override {
        UnitTest::SetUp();
        previousRoot_ = Content::Root();
        // The directory name depends on the process id alone, so each test of one process uses the
        // same one. Clearing it first keeps a template that an earlier test rewrote, or an aborted
        // run left behind, out of this one.
        std::filesystem::remove_all(Root());
        hotUpdate_ = HotDataContext::IsHotUpdate;
        HotDataContext::IsHotUpdate = false;
        // The children are passed as a bare JSON fragment, and Bar puts the brackets round them.
        // This bar is the hero one with a "Buff" child; the enemy hero's below has none, and the
        // buff engine test relies on that difference.
        Bar("PlayerHeroHUD", R"({"name": "Slider_HP", "components": [{"type": "RectTransform"}, {"type": "Slider"}]},
                               {"name": "Buff", "components": [{"type": "RectTransform"}]})",
            false);
        Bar("EnemyHeroHUD", R"({"name": "Slider_HP", "components": [{"type": "RectTransform"}, {"type": "Slider"}]})",
            false);
        Bar("PlayerSoliderHP", R"({"name": "Buff", "components": [{"type": "RectTransform"}]})", true);
        // Both parts start inactive, so a test that finds them active knows that the unit switched
        // them on.
        Bar("EnemySoliderHP", R"({"name": "Background", "active": false, "components": [{"type": "RectTransform"}]},
                                {"name": "Fill", "active": false, "components": [{"type": "RectTransform"}]})",
            true);
        Bar("BuildingHP", "", true);
        // One popup template for each pair of side and colour. Each carries the Text that Popups
        // reads back.
        for (const char* popup : {"PlayerGreen", "EnemyGreen", "PlayerRed", "EnemyRed"})
            Asset("NewPrefabs/BattleSystem/UI/" + std::string(popup),
                  std::string(R"({"name": ")") + popup +
                      R"(", "components": [{"type": "RectTransform"}, {"type": "Text"}, {"type": "HpFontEffect"}]})");
        Asset("NewPrefabs/BattleSystem/UI/SkillName",
              R"({"name": "SkillName", "components": [{"type": "RectTransform"}, {"type": "Text"}]})");
        Asset("NewPrefabs/BattleSystem/Weapon/bullet", R"({"name": "bullet", "components": []})");
        Asset("SkillPrefabs/spark", R"({"name": "spark", "components": []})");
        Content::SetRoot(Root());
        // Anything loaded under the previous root is dropped, so the next load reads the files
        // just written.
        Resources::Clear();
    }
    // Undoes SetUp in reverse: the cache goes before the root changes, so no template of this
    // directory stays loaded for later tests, and the base fixture is torn down last.
    void TearDown() override {
        Resources::Clear();
        Content::SetRoot(previousRoot_);
        HotDataContext::IsHotUpdate = hotUpdate_;
        std::filesystem::remove_all(Root());
        UnitTest::TearDown();
    }
    // The process id keeps test processes that run at the same time out of each other's files.
    static std::filesystem::path Root() {
        return std::filesystem::temp_directory_path() / ("garrison_unit_bars_" + std::to_string(::getpid()));
    }
    // Writes one template. The path is relative to the hot-update resources, may contain folders,
    // and leaves out the extension, which is added here.
    static void Asset(const std::string& path, const std::string& json) {
        std::filesystem::path file = Root() / "Resources" / "HotUpdate" / (path + ".template.json");
        std::filesystem::create_directories(file.parent_path());
        // The temporary stream closes at the end of this statement, so the file is complete when
        // the function returns.
        std::ofstream(file) << json;
    }
    // A bar template; `ownSlider` puts the slider on the bar itself, as the soldier and building bars have it.
    static void Bar(const std::string& name, const std::string& children, bool ownSlider) {
        // An existing file is truncated, so a test can call Bar again to replace a template that
        // SetUp wrote. An empty `children` gives an empty array, as for "BuildingHP".
        std::filesystem::path file =
            Root() / "Resources" / "HotUpdate" / "NewPrefabs" / "BattleSystem" / "UI" / (name + ".template.json");
        std::filesystem::create_directories(file.parent_path());
        std::ofstream out(file);
        out << R"({"name": ")" << name << R"(", "components": [{"type": "RectTransform"}, {"type": "HUD"})"
            << (ownSlider ? R"(, {"type": "Slider"})" : "") << R"(], "children": [)" << children << "]}";
    }
    // A unit with its "HUDFix" child.
    template <class T>
    Handle<T> UnitWithFix(const std::string& name) {
        // The child has to exist before the test calls InitHUD or one of the Init methods that
        // build the bar, because the bar takes it as its target while it is being set up.
        Handle<T> unit = Unit<T>(name);
        SceneObject::Create("HUDFix", &unit->transform());
        return unit;
    }
    // Dereferences the bar, so the caller must first have asserted that the unit has one.
    static std::string BarName(const RoleControl& unit) { return unit.hud->sceneObject().name; }

    std::filesystem::path previousRoot_;
    bool hotUpdate_ = false;
};

TEST_F(HpBars, EachKindAndSideGetsItsBarFollowingItsHudFix) {
    // The kind and the side are the sole inputs that vary. Towers share the enemy soldiers' bar,
    // mines the player soldiers', and walls and buildings share one of their own.
    struct Case {
        ActorType kind;
        bool player;
        std::string bar;
    };
    for (const Case& c : {Case{ActorType::Hero, true, "PlayerHeroHUD"}, Case{ActorType::Hero, false, "EnemyHeroHUD"},
                          Case{ActorType::Soldier, true, "PlayerSoliderHP"},
                          Case{ActorType::Soldier, false, "EnemySoliderHP"}, Case{ActorType::TD, false, "EnemySoliderHP"},
                          Case{ActorType::Mine, true, "PlayerSoliderHP"}, Case{ActorType::Wall, false, "BuildingHP"},
                          Case{ActorType::Building, true, "BuildingHP"}}) {
        // The plain base class is used with a hand-made record, so the choice of bar can come from
        // the record's kind and side and not from a subclass.
        Handle<RoleControl> unit = UnitWithFix<RoleControl>("Unit");
        unit->HeroInfo = std::make_shared<PersonProperty>();
        unit->HeroInfo->AcotrType = c.kind;
        unit->HeroInfo->IsPlayer = c.player;
        unit->InitHUD();
        ASSERT_TRUE(unit->hud) << c.bar;
        // rfind with position 0 is a prefix test, which allows the instance's name to carry
        // something after the template's name.
        EXPECT_EQ(BarName(*unit).rfind(c.bar, 0), 0u) << BarName(*unit);
        ASSERT_TRUE(unit->hud->target);
        EXPECT_EQ(unit->hud->target->sceneObject().name, "HUDFix");
        EXPECT_EQ(unit->hud->target->parent(), &unit->transform());
        ASSERT_TRUE(unit->hud->slider);
        // Heroes' sliders sit on "Slider_HP", the others' on the bar itself.
        EXPECT_EQ(unit->hud->slider->sceneObject().name == "Slider_HP", c.kind == ActorType::Hero);
    }
}

TEST_F(HpBars, AHerosBarCarriesItsEnergySkillAndShowsItsHp) {
    Bar("EnemyHeroHUD",
        R"({"name": "Slider_HP", "components": [{"type": "RectTransform"}, {"type": "Slider"}]},
           {"name": "Text_Hp", "components": [{"type": "RectTransform"}, {"type": "Text"}]})",
        false);
    // The energy part sits on the bar itself.
    std::filesystem::path file = Root() / "Resources" / "HotUpdate" / "NewPrefabs" / "BattleSystem" / "UI" /
                                 "EnemyHeroHUD.template.json";
    // The component has to go on the bar's root object, which Bar cannot express, so the file is
    // read back, patched as text and written again. The inner block closes the input stream before
    // the file is reopened for writing.
    std::string json;
    {
        std::ifstream in(file);
        json.assign(std::istreambuf_iterator<char>(in), {});
    }
    // The 15 is the length of {"type": "HUD"} with its braces, and the text must match what Bar
    // writes character for character. If find failed, replace would throw std::out_of_range.
    json.replace(json.find(R"({"type": "HUD"})"), 15, R"({"type": "HUD"}, {"type": "HeroEnergySkillItem"})");
    std::ofstream(file) << json;
    Resources::Clear();
    // The energy skill is registered with its own side's scheduler. The hero below is an enemy, so
    // this scheduler has to be in place before InitData.
    manager->enemySkillManager = std::make_shared<SkillManager>(false);

    auto entry = SideEntry(1, false);
    SkillRecord energy = Skill(5001, 1);
    // The energy skill goes to the front of the passive list, ahead of whatever SideEntry put
    // there, and the bar's item is expected to pick up exactly this record.
    entry->HeroProperty->HeroPassiveDamageSkillList->insert(entry->HeroProperty->HeroPassiveDamageSkillList->begin(),
                                                            energy);
    // Set before InitData, because the hero copies its record from the entry there. The half point
    // shows that the label keeps a fraction, while 700 further down is printed without decimals.
    entry->HeroProperty->Hp = 812.5f;
    Handle<BuBingHeroControl> hero = UnitWithFix<BuBingHeroControl>("EnemyHero");
    hero->InitData(entry);
    ASSERT_TRUE(hero->hud);
    Handle<HeroEnergySkillItem> item = hero->hud->GetComponent<HeroEnergySkillItem>();
    ASSERT_TRUE(item);
    EXPECT_EQ(item->heroRole, RoleHandle(hero));
    ASSERT_TRUE(item->energySkillData);
    EXPECT_EQ(item->energySkillData->skillProperty, energy); // registered on the enemy side's scheduler
    ASSERT_TRUE(item->text_Hp);
    EXPECT_EQ(item->text_Hp->text, "812.5");
    hero->UpdataHp(700);
    EXPECT_EQ(item->text_Hp->text, "700");
}

TEST_F(HpBars, ATowersBarShowsItsBackgroundAndFill) {
    auto td = std::make_shared<TDData>();
    // Current and maximum HP are equal, so the bar must read 400 / 400 = 1.
    td->Hp = td->MaxHP = 400;
    Handle<DefenseControl> tower = UnitWithFix<DefenseControl>("Tower");
    tower->InitTD(td);
    ASSERT_TRUE(tower->hud);
    // The template has both parts inactive, so finding them active shows that setting up the tower
    // turned them on.
    for (const char* part : {"Background", "Fill"}) {
        Transform* child = tower->hud->transform().Find(part);
        ASSERT_TRUE(child);
        EXPECT_TRUE(child->sceneObject().activeSelf()) << part;
    }
    EXPECT_FLOAT_EQ(tower->hud->value(), 1);
}

TEST_F(HpBars, TheBarShowsHpOverTheMaximumWithBuffsAndGoesAtZeroOrDeath) {
    std::shared_ptr<ActorProperty> entry = SideEntry(0, true); // hero 900 of 1000
    Handle<BuBingHeroControl> hero = UnitWithFix<BuBingHeroControl>("Hero");
    hero->InitData(entry);
    ASSERT_TRUE(hero->hud);
    EXPECT_FLOAT_EQ(hero->hud->value(), 0.9f);
    // The buff's 200 is added to the record's 1000, so 600 HP gives 600 / 1200 = 0.5 and not 0.6.
    hero->HeroInfo->BuffProperty->MaxHP = 200;
    hero->UpdataHp(600);
    EXPECT_FLOAT_EQ(hero->hud->value(), 0.5f);
    // A handle of its own watches the bar object itself, whatever the unit does with its hud
    // field.
    Handle<HUD> bar = hero->hud;
    hero->UpdataHp(0);
    // The bar's removal is checked after a frame has run, when the handle to the destroyed object
    // reads as empty.
    Frames(1);
    EXPECT_FALSE(bar);

    Handle<BuBingSoliderControl> soldier = UnitWithFix<BuBingSoliderControl>("Soldier");
    // The hero's changes did not reach this entry, since the hero worked on its own copy, so the
    // same entry can serve the soldier.
    soldier->InitData(entry);
    Handle<HUD> soldierBar = soldier->hud;
    ASSERT_TRUE(soldierBar);
    // The flag is set directly while the HP stays positive, so the bar can go for no reason other
    // than the death.
    soldier->isDied = true;
    soldier->UpdataHp(150); // a dead unit loses its bar whatever its HP
    Frames(1);
    EXPECT_FALSE(soldierBar);
    soldier->UpdataHp(100); // and later updates show nothing
}

// An HP passive that heals the hit which would have killed the unit: the unit lives on with its bar showing the
// healed HP, and with the buff engine on that bar.
TEST_F(HpBars, APassiveHealOfALethalHitKeepsTheBarAndItsBuffEngine) {
    std::shared_ptr<ActorProperty> entry = SideEntry(0, true); // hero 900 of 1000, attack 150
    // The skill is built by hand to heal its caster once. Its HarmValue of 2 multiplies the attack
    // of 150, which gives the 300 used in the sum below.
    SkillRecord heal = Skill(46, 3, 0.2f);
    heal->AddHP = true;
    heal->TargetType = 1; // the caster itself
    heal->IsGroup = true;
    heal->BeatCount = 1;
    heal->HarmRepeat = 1;
    heal->Range = 1;
    heal->HarmValue = 2; // 300
    (*entry->HeroProperty->PassiveSkillDictionary)[3] = std::make_shared<std::vector<SkillRecord>>(1, heal);
    Handle<BuBingHeroControl> hero = UnitWithFix<BuBingHeroControl>("Hero");
    hero->InitData(entry);
    // The scene's player list is filled with the hero before the hit, so the heal, a group skill
    // aimed at its own side, has the hero there to find.
    scene->SetplayerRoles(std::make_shared<std::vector<RoleHandle>>(1, RoleHandle(hero)));
    ASSERT_TRUE(hero->hud && hero->buffSkillMgr);

    std::shared_ptr<ActorProperty> foe = SideEntry(1, false);
    // 950 is more than the hero's 900 HP, so the hit alone would leave 900 - 950 = -50 and kill
    // it.
    foe->SoliderProperty->Attack = 950;
    Handle<BuBingSoliderControl> attacker = Unit<BuBingSoliderControl>("Foe");
    attacker->InitData(foe);
    // With defence ignored the damage is the full attack, which keeps the sum exact whatever
    // defence the hero's record holds.
    attacker->HeroInfo->BuffProperty->SetIgnoreDef(true);
    hero->CaulateAttackDamage(RoleHandle(attacker));
    // A bar destroyed by the hit would be gone after this frame, so the checks below can tell a
    // bar that was kept from one still waiting for its removal.
    Frames(1);
    EXPECT_EQ(hero->HeroInfo->Hp(), 250); // -50 healed by 300
    ASSERT_TRUE(hero->hud);
    // 250 of 1000. The value follows the healed HP and not the -50 in between.
    EXPECT_FLOAT_EQ(hero->hud->value(), 0.25f);
    EXPECT_TRUE(hero->buffSkillMgr);
    EXPECT_FALSE(hero->isDied);
}

TEST_F(HpBars, OnlyBarsWithABuffChildGiveTheUnitABuffEngine) {
    std::shared_ptr<ActorProperty> player = SideEntry(0, true);
    std::shared_ptr<ActorProperty> enemy = SideEntry(0, false);
    Handle<BuBingHeroControl> withBuff = UnitWithFix<BuBingHeroControl>("PlayerHero");
    withBuff->InitData(player);
    ASSERT_TRUE(withBuff->buffSkillMgr);
    // The engine sits on the "Buff" child, so it shares the life of the bar: when the bar is
    // destroyed, the engine goes with it.
    EXPECT_EQ(withBuff->buffSkillMgr->sceneObject().name, "Buff");
    EXPECT_EQ(withBuff->buffSkillMgr->actorRole.Raw(), withBuff.Get());

    Handle<BuBingHeroControl> without = UnitWithFix<BuBingHeroControl>("EnemyHero");
    without->InitData(enemy);
    // The bar itself is there, so the missing engine comes from the missing child and not from a
    // failed load.
    EXPECT_TRUE(without->hud);
    EXPECT_FALSE(without->buffSkillMgr);
    // Buffs on a unit without an engine do nothing.
    without->SkillBuff(Skill(1, 0), RoleHandle(withBuff), 1, "", "", false);
}

TEST_F(HpBars, AMissingTemplateLeavesTheUnitWithoutABar) {
    // The file is removed before the cache is cleared, so a copy already loaded cannot stand in
    // for the missing template.
    std::filesystem::remove(Root() / "Resources" / "HotUpdate" / "NewPrefabs" / "BattleSystem" / "UI" /
                            "BuildingHP.template.json");
    Resources::Clear();
    Handle<BuildingControl> building = UnitWithFix<BuildingControl>("Barracks");
    auto data = std::make_shared<BuildingData>();
    data->MaxHP = data->Hp = 100;
    building->InitBuilding(data, false);
    EXPECT_FALSE(building->hud);
    // An HP update has to cope with the missing bar. The test passes here simply by returning.
    building->UpdataHp(50);
}

// The popups now on a unit's bar, by their text.
std::vector<std::string> Popups(const RoleControl& unit) {
    // Popups hang under the bar as children named "HpFontEffect", although their templates are
    // named by side and colour. Inactive children are skipped, since a popup handed back to the
    // pool may still hang there. The texts come in child order, and the unit must have a bar.
    std::vector<std::string> texts;
    for (Transform* child : unit.hud->transform().Children())
        if (child->sceneObject().name == "HpFontEffect" && child->sceneObject().activeSelf())
            texts.push_back(child->sceneObject().GetComponent<Text>()->text);
    return texts;
}

TEST_F(HpBars, FloatingNumbersShowTheTruncatedAmountWithTheirSign) {
    Handle<BuBingSoliderControl> soldier = UnitWithFix<BuBingSoliderControl>("Soldier");
    soldier->InitData(SideEntry(0, true));
    soldier->HpFontEffect(0.7f); // truncated to 0: nothing
    soldier->HpFontEffect(-0.9f);
    EXPECT_TRUE(Popups(*soldier).empty());
    // The fraction is cut towards zero on both sides: 12.9 gives "+12", and -34.6 gives "-34", not
    // the -35 that rounding down would give.
    soldier->HpFontEffect(12.9f);
    soldier->HpFontEffect(-34.6f);
    EXPECT_EQ(Popups(*soldier), (std::vector<std::string>{"+12", "-34"}));
    // The pool knows a template once it has been used, so these checks show which one was picked:
    // green for a gain, red for a loss, and the prefix by the unit's side. "EnemyRed" must still
    // be unknown here for the check after the enemy's hit to mean anything.
    EXPECT_TRUE(ObjectPool::Instance().ExsitPrefab("PlayerGreen"));
    EXPECT_TRUE(ObjectPool::Instance().ExsitPrefab("PlayerRed"));
    EXPECT_FALSE(ObjectPool::Instance().ExsitPrefab("EnemyRed"));

    Handle<BuBingSoliderControl> enemy = UnitWithFix<BuBingSoliderControl>("Enemy");
    enemy->InitData(SideEntry(0, false));
    enemy->HpFontEffect(-5);
    EXPECT_EQ(Popups(*enemy), (std::vector<std::string>{"-5"}));
    EXPECT_TRUE(ObjectPool::Instance().ExsitPrefab("EnemyRed"));
}

TEST_F(HpBars, HitsWithinHalfASecondShareOnePopup) {
    Handle<BuBingSoliderControl> soldier = UnitWithFix<BuBingSoliderControl>("Soldier");
    soldier->InitData(SideEntry(0, true));
    soldier->HpFontEffect(-10);
    // A frame lasts 1/45 s in this fixture, so 14 frames are 0.31 s, inside the half second. The
    // second hit therefore rewrites the first popup, and "-10" is gone.
    Frames(14); // 0.31 s
    soldier->HpFontEffect(-20);
    EXPECT_EQ(Popups(*soldier), (std::vector<std::string>{"-20"}));
    // 27 frames are 27 / 45 = 0.6 s, past the half second, so the third hit takes a new popup.
    Frames(27); // 0.6 s after the second hit
    soldier->HpFontEffect(-30);
    std::vector<std::string> shown = Popups(*soldier);
    // Counts the new text alone, because the earlier popup may or may not still be visible at this
    // moment.
    EXPECT_EQ(std::count(shown.begin(), shown.end(), "-30"), 1);
    EXPECT_EQ(soldier->dicHpFontGo.size(), 1u);
}

TEST_F(HpBars, AUnitWithoutABarShowsNoNumbers) {
    Handle<BuBingSoliderControl> soldier = Unit<BuBingSoliderControl>("Soldier");
    // A record is supplied, so it is the missing bar and not a missing record that keeps the
    // number from showing.
    soldier->HeroInfo = std::make_shared<PersonProperty>();
    soldier->HpFontEffect(-10);
    EXPECT_FALSE(ObjectPool::Instance().ExsitPrefab("EnemyRed"));
}

TEST_F(HpBars, AFiredPassiveNamesItselfOverPlayerUnitsForTwoSeconds) {
    // Both sides run the same steps, and AttackSkill has to succeed for each. The enemy's missing
    // label is thus a matter of display and not of a passive that failed to fire.
    for (bool player : {true, false}) {
        std::shared_ptr<ActorProperty> entry = SideEntry(0, player);
        // The map is emptied so that the named skill is the one passive that can fire.
        entry->HeroProperty->PassiveSkillDictionary->clear();
        SkillRecord skill = Skill(50, 2, 1);
        skill->Name = "Volley";
        (*entry->HeroProperty->PassiveSkillDictionary)[2] = std::make_shared<std::vector<SkillRecord>>(1, skill);
        Handle<BuBingHeroControl> hero = UnitWithFix<BuBingHeroControl>(player ? "PlayerHero" : "EnemyHero");
        hero->InitData(entry);
        ASSERT_TRUE(hero->AttackSkill());
        Transform* label = hero->hud->transform().Find("SkillName");
        if (!player) {
            EXPECT_FALSE(label) << "enemy passives fire without a label";
            continue;
        }
        ASSERT_TRUE(label);
        EXPECT_EQ(label->sceneObject().GetComponent<Text>()->text, "Volley");
        // 80 frames are 1.78 s and the 15 after them make 2.11 s, so the two checks stand on
        // either side of the two seconds.
        Frames(80);
        EXPECT_TRUE(label->sceneObject().activeSelf());
        Frames(15);
        EXPECT_FALSE(label->sceneObject().activeSelf()); // back in the pool
    }
}

// Shots run on the HpBars templates, which include the projectile and its hit effect. Each test
// starts with a player hero whose energy is 0 and an enemy soldier as its target.
class Shots : public HpBars {
protected:
    void SetUp() override {
        HpBars::SetUp();
        shooter = UnitWithFix<BuBingHeroControl>("Hero");
        std::shared_ptr<ActorProperty> entry = SideEntry(0, true);
        // Zeroed before InitData, because the hero copies the entry's record there and a later
        // change to the entry would not reach it. Energy gained can then be read as an absolute
        // number.
        entry->HeroProperty->SkillPointCount = 0;
        shooter->InitData(entry);
        target = UnitWithFix<BuBingSoliderControl>("Target");
        target->InitData(SideEntry(0, false));
    }
    // Reads the hero's own copy of the record; the side entry does not see what its shots earn.
    float Energy() const { return shooter->HeroInfo->HeroProperty->SkillPointCount; }
    // The instance of a pooled template (not the template's own prototype object).
    static Handle<SceneObject> Find(const std::string& name) {
        // `at` throws for a name the pool does not know, so it is called only when the pool has
        // the template. Otherwise the prototype stays empty and nothing is excluded.
        Handle<SceneObject> prototype = ObjectPool::Instance().ExsitPrefab(name)
                                            ? ObjectPool::Instance().dicPoolData.at(name).prefab
                                            : Handle<SceneObject>();
        Handle<SceneObject> found;
        // Returning true goes on to the next object and false stops at the first match. The last
        // argument brings inactive objects into the search, which the tests need to find a
        // projectile that is still hidden. Without a match the handle comes back empty.
        SceneObject::ForEach(
            [&](SceneObject& o) {
                if (o.name != name || &o == prototype.Raw()) return true;
                found = HandleOf(&o);
                return false;
            },
            true);
        return found;
    }

    Handle<BuBingHeroControl> shooter;
    Handle<BuBingSoliderControl> target;
};

TEST_F(Shots, TheProjectileFliesAfterItsDelayAndLeavesItsHitEffectWhereItLands) {
    shooter->AttackEffect(RoleHandle(target), {3, 0, 5}, 0.5f);
    EXPECT_EQ(Energy(), 5); // a hero's shot
    Handle<SceneObject> bullet = Find("bullet");
    ASSERT_TRUE(bullet);
    EXPECT_FALSE(bullet->activeSelf()); // hidden until the flight starts
    // 30 frames are 0.67 s, just past the 0.5 s delay.
    Frames(30);
    EXPECT_TRUE(bullet->activeSelf());
    // The bound of 200 frames, about 4.4 s, makes a projectile that never lands fail the next
    // check instead of hanging the test.
    for (int i = 0; i < 200 && bullet->activeSelf(); ++i) Frames(1);
    EXPECT_FALSE(bullet->activeSelf()); // back in the pool
    Handle<SceneObject> spark = Find("spark");
    ASSERT_TRUE(spark);
    // The effect appears at the point handed to AttackEffect, with its depth of 5 flattened to 0.
    EXPECT_EQ(spark->transform().position(), Vector3(3, 0, 0));
}

TEST_F(Shots, NoProjectileForADeadTargetOrOneTooClose) {
    target->isDied = true;
    shooter->AttackEffect(RoleHandle(target), {3, 0, 0}, 0);
    Handle<SceneObject> bullet = Find("bullet");
    ASSERT_TRUE(bullet);
    EXPECT_FALSE(bullet->activeSelf());
    EXPECT_FALSE(Find("spark")); // no hit effect for a dead target
    // The energy is counted for the shot itself, even though nothing flies.
    EXPECT_EQ(Energy(), 5);

    target->isDied = false;
    shooter->AttackEffect(RoleHandle(target), shooter->centerObject->position() + Vector3{0.05f, 0, 0}, 0);
    // 60 frames are 1.33 s, time enough for a wrongly started projectile to cover the 0.05 and
    // leave its effect.
    Frames(60);
    EXPECT_FALSE(Find("spark")); // within 0.1 of the shooter's centre: nothing flies
    EXPECT_EQ(Energy(), 10);

    shooter->AttackEffect(RoleHandle(), {3, 0, 0}, 0); // no target: no shot, no energy
    EXPECT_EQ(Energy(), 10);
}

TEST_F(Shots, SoldiersShotsGiveNoEnergy) {
    Handle<BuBingSoliderControl> soldier = UnitWithFix<BuBingSoliderControl>("Soldier");
    std::shared_ptr<ActorProperty> entry = SideEntry(0, true);
    soldier->InitData(entry);
    soldier->AttackEffect(RoleHandle(target), {3, 0, 0}, 0);
    // Soldiers share the entry's hero record instead of copying it, so energy given to a soldier's
    // shot would show up here. 10 is the value SideEntry starts with.
    EXPECT_EQ(entry->HeroProperty->SkillPointCount, 10);
}

} // namespace
} // namespace garrison::testing
