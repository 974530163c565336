/*
 * Tests the editor's helpers for skills: a profiler that adds up what each caster's skills did and
 * logs it, an outline component placed on effects, and a tool component whose fields replace those
 * of a skill record. Damage resolution and buffs feed the profiler's static map, and the report at
 * the end of a battle empties it. The profiler and the drawing depend on the Application's
 * platform and editor flag, so the fixture switches the editor on and the tests switch it off to
 * see the work stop. Map and flag are shared by the whole process and are put back around each
 * test.
 */
#include "battle/skills/skill_editor_tools.h"

#include "battle/core/battle_scene.h"
#include "battle/core/cache_object_manager.h"
#include "battle/skills/skill_area.h"
#include "battle/skills/skill_buff_manager.h"
#include "common/object_pool.h"
#include "engine/numbers.h"
#include "engine/platform/application.h"
#include "engine/reflect.h"
#include "engine/render/camera.h"
#include "engine/render/debug_draw.h"
#include "engine/render/graphics.h"
#include "engine/scene.h"
#include "log_capture.h"
#include "skill_fixture.h"

#include <gtest/gtest.h>

namespace garrison {
namespace {

using testing::LogCapture;

// Serves as the area type of a skill and is expected again as the type of the outline, which takes
// it over from the record.
constexpr int kPointArea = 902;

// A target area that lands at a fixed point and hands back a rotation of 30 degrees about z.
class PointArea : public ISkillArea {
public:
    bool ReleasePos(Vector3Box& posObj, Vector3Box& euler) override {
        // A point the caller already has is kept; only an empty box gets the fixed one. The
        // rotation below is replaced every time.
        if (!posObj) posObj = std::make_shared<Vector3Ref>(Vector3{1, 2, 0});
        euler = std::make_shared<Vector3Ref>(Vector3{0, 0, 30});
        return true;
    }
    // An empty list rather than null: the area finds nobody, so a release through it has no target
    // to hit.
    RoleList AreaRole() override { return std::make_shared<std::vector<RoleHandle>>(); }
    void Init(SkillRecord, RoleHandle, bool) override {}
};

class EditorToolsTest : public testing::SkillTest {
protected:
    void SetUp() override {
        SkillTest::SetUp();
        Application::Reset();
        // Without the flag StoreData would drop what it is given, and most of the tests below
        // would find an empty map.
        Application::SetEditor(true);
        SkillSystemProfiler::skillDamageMap->clear();
        SKillAreaFactory::Register(kPointArea,
                                   [] { return std::shared_ptr<ISkillArea>(std::make_shared<PointArea>()); });
    }
    void TearDown() override {
        // The map and the Application settings are static and would otherwise reach the next test.
        SkillSystemProfiler::skillDamageMap->clear();
        Application::Reset();
        SkillTest::TearDown();
    }

    // Gives the scene object and the hero record the same name. The record's name is the one that
    // matters here, since the profiler's map and EntriesOf go by it.
    static RoleHandle Named(const char* name, bool isPlayer, ActorType kind = ActorType::Hero) {
        RoleHandle role = Unit(name, {0, 0, 0}, isPlayer, kind);
        role->HeroInfo->HeroProperty->Name = name;
        return role;
    }
    static SkillRecord Named(int id, const char* name, int lv) {
        SkillRecord skill = Skill(id);
        skill->Name = name;
        skill->Lv = lv;
        return skill;
    }
    // The entries recorded under the caster of that name.
    static SkillSystemProfiler::DataList EntriesOf(const std::string& name) {
        // Keys are objects, so a caster is found by the name inside the key, and keys without a
        // hero record are passed over. The list returned is the live one: later StoreData calls
        // show through it. It is null when nothing was recorded, which callers must check first.
        for (const auto& [key, list] : *SkillSystemProfiler::skillDamageMap)
            if (key->HeroProperty && key->HeroProperty->Name == name) return list;
        return nullptr;
    }
    static std::vector<std::string> Report() {
        // The capture has to be in place before the report is written, and it lasts until the
        // captured texts have been copied into the return value. Calling this also empties the
        // map, so a second call finds nothing.
        LogCapture log(Log::Level::Error);
        SkillSystemProfiler::LogProfilerResult();
        return LogCapture::Captured();
    }
};

TEST_F(EditorToolsTest, HitsOfASkillAddUpAndBuffAmountsAddUpElementByElementOrAppend) {
    RoleHandle hero = Named("Zhao", true);
    SkillRecord skill = Named(7, "Spear", 2);
    auto behavior = SkillBehaviorMachine::Create(skill, true, hero);
    auto abstract = std::dynamic_pointer_cast<AbstractSkillBehavior>(behavior);
    // The form with two arguments takes caster and skill from the behaviour and adds to the
    // immediate values: 120 + 80 = 200 in a single element.
    SkillSystemProfiler::StoreData(abstract, {120});
    SkillSystemProfiler::StoreData(abstract, {80});
    // The third argument tells the player's side from the enemy's. The fourth picks the list:
    // false adds to the lasting values, true to the immediate ones. Two calls of {10, 0, 5} give
    // {20, 0, 10}.
    SkillSystemProfiler::StoreData(hero, skill, true, false, {10, 0, 5});
    SkillSystemProfiler::StoreData(hero, skill, true, false, {10, 0, 5});
    ASSERT_EQ(SkillSystemProfiler::skillDamageMap->size(), 1u);
    auto entries = EntriesOf("Zhao");
    ASSERT_TRUE(entries);
    ASSERT_EQ(entries->size(), 1u);
    EXPECT_EQ(*(*entries)[0]->ImmdediaEffectValue, std::vector<float>{200});
    EXPECT_EQ(*(*entries)[0]->EffectValue, (std::vector<float>{20, 0, 10}));
    // Two amounts do not line up with the three already stored, so they are appended and the list
    // grows to five.
    SkillSystemProfiler::StoreData(hero, skill, true, false, {3, 4});
    EXPECT_EQ(*(*entries)[0]->EffectValue, (std::vector<float>{20, 0, 10, 3, 4}));

    // Another skill of the same caster is a second entry; a second caster of the same name shares the key.
    RoleHandle twin = Named("Zhao", true);
    SkillSystemProfiler::StoreData(twin, Named(8, "Bow", 1), true, true, {5});
    SkillSystemProfiler::StoreData(twin, skill, true, true, {1});
    EXPECT_EQ(SkillSystemProfiler::skillDamageMap->size(), 1u);
    ASSERT_EQ(entries->size(), 2u);
    // The twin's 1 was added to the first caster's 200 for the same skill, although it came from a
    // different role object.
    EXPECT_EQ(*(*entries)[0]->ImmdediaEffectValue, std::vector<float>{201});
    EXPECT_EQ(*(*entries)[1]->ImmdediaEffectValue, std::vector<float>{5});
}

TEST_F(EditorToolsTest, TheReportListsEachSidesHeroesSoldiersAndLordsAndEmptiesTheMap) {
    RoleHandle hero = Named("Zhao", true);
    RoleHandle soldier = Named("Zhao's pike", true, ActorType::Soldier);
    // The report names a soldier by this record, so "pike" is expected below and not the "Zhao's
    // pike" of the hero record.
    soldier->HeroInfo->SoliderProperty->Name = "pike";
    RoleHandle tower = Unit("tower", {0, 0, 0}, false, ActorType::TD); // no name: the enemy's lord stands in
    RoleHandle building = Named("hall", false, ActorType::Building);   // a kind the report leaves out
    SkillSystemProfiler::StoreData(hero, Named(7, "Spear", 2), true, true, {120.5f});
    SkillSystemProfiler::StoreData(hero, Named(7, "Spear", 2), true, false, {3});
    SkillSystemProfiler::StoreData(soldier, Named(9, "Charge", 1), true, true, {40});
    // A missing caster is accepted and put down to the lord of the side given by the third
    // argument, here the player's.
    SkillSystemProfiler::StoreData(RoleHandle(), Named(11, "Mount", 3), true, true, {0.25f, 8});
    SkillSystemProfiler::StoreData(tower, Named(12, "Volley", 1), false, false, {6});
    SkillSystemProfiler::StoreData(building, Named(13, "Bell", 1), false, true, {1});

    const std::vector<std::string> texts = Report();
    // One text for each side, the player's first.
    ASSERT_EQ(texts.size(), 2u);
    const std::string rule = "-----------------------------------------------------\n";
    // Each amount is followed by a bar, so {0.25, 8} is written as 0.25|8| and an empty list
    // leaves its heading with nothing after it. Amounts carry no trailing zeros.
    EXPECT_EQ(texts[0], "我方技能使用情况\n"
                        "----------------------武将技能使用情况-----------------------\n"
                        "武将->Zhao  技能使用及伤害值如下: \n"
                        "技能名称->Spear  技能ID->7  等级->2,  直接技能效果:120.5|     持续技能效果:3| \n" +
                            rule +
                            "----------------------兵种技能使用情况---------------\n"
                            "技能释放者->pike  技能使用及伤害值如下: \n"
                            "技能名称->Charge  技能ID->9  等级->1,  直接技能效果:40|     持续技能效果: \n" +
                            rule +
                            "----------------------天赋、坐骑技能使用情况---------------\n"
                            "技能释放者->我方主公  技能使用及伤害值如下: \n"
                            "技能名称->Mount  技能ID->11  等级->3,  直接技能效果:0.25|8|     持续技能效果: \n" +
                            rule);
    // The enemy has neither heroes nor soldiers to list, so both of those headings are missing,
    // while one rule still stands before the lords' section. The building's entry appears nowhere.
    EXPECT_EQ(texts[1], "敌方技能使用情况\n" + rule +
                            "----------------------天赋、坐骑技能使用情况---------------\n"
                            "技能释放者->敌方主公  技能使用及伤害值如下: \n"
                            "技能名称->Volley  技能ID->12  等级->1,  直接技能效果:     持续技能效果:6| \n" +
                            rule);
    // The whole map is emptied, including the building's entry that neither text listed.
    EXPECT_TRUE(SkillSystemProfiler::skillDamageMap->empty());
    EXPECT_TRUE(Report().empty()) << "a battle that recorded nothing writes nothing";
}

TEST_F(EditorToolsTest, OnlyTheEditorFlagOrADesktopEditorPlatformKeepsStatistics) {
    struct Row {
        RuntimePlatform platform;
        bool editor;
        bool active;
    };
    // The third row is the odd one: the Linux editor platform does not count by itself and needs
    // the flag, unlike the Windows and macOS ones.
    const Row rows[] = {
        {RuntimePlatform::LinuxPlayer, false, false},  {RuntimePlatform::Android, false, false},
        {RuntimePlatform::LinuxEditor, false, false},  {RuntimePlatform::LinuxPlayer, true, true},
        {RuntimePlatform::WindowsEditor, false, true}, {RuntimePlatform::OSXEditor, false, true},
    };
    RoleHandle hero = Named("Zhao", true);
    for (const Row& row : rows) {
        Application::SetPlatform(row.platform);
        Application::SetEditor(row.editor);
        // A different number for every pair of platform and flag, so that a failure tells which
        // row it came from.
        const int label = static_cast<int>(row.platform) * 2 + row.editor;
        EXPECT_EQ(SkillEditorToolsActive(), row.active) << label;
        SkillSystemProfiler::StoreData(hero, Named(7, "Spear", 2), true, true, {1});
        EXPECT_EQ(SkillSystemProfiler::skillDamageMap->size(), row.active ? 1u : 0u) << label;
        // An active row writes one text and not two, because only the player's side has an entry.
        EXPECT_EQ(Report().size(), row.active ? 1u : 0u) << label;
        SkillSystemProfiler::skillDamageMap->clear();
    }
}

TEST_F(EditorToolsTest, ASkillHitIsRecordedByDamageResolutionAndReportedWhenTheBattleFinishes) {
    RoleHandle hero = Named("Zhao", true);
    RoleHandle foe = Named("Lu", false);
    // The three hits add up to 230, so 500 HP keeps the target alive through all of them.
    foe->HeroInfo->HeroProperty->MaxHP = 500;
    foe->HeroInfo->HeroProperty->Hp = 500;
    auto behavior = std::dynamic_pointer_cast<AbstractSkillBehavior>(
        SkillBehaviorMachine::Create(Named(7, "Spear", 2), true, hero));
    foe->CalculateSkillDamage(120, HPType::Sub, hero, behavior);
    foe->CalculateSkillDamage(80, HPType::Sub, hero, behavior);
    foe->CalculateSkillDamage(30, HPType::Sub, hero, nullptr); // no behaviour: nothing to record it under
    auto entries = EntriesOf("Zhao");
    ASSERT_TRUE(entries);
    // 120 + 80; the 30 dealt without a behaviour is missing from the sum.
    EXPECT_EQ(*(*entries)[0]->ImmdediaEffectValue, std::vector<float>{200});

    auto scene = std::make_shared<BattleScene>();
    // OnFinish writes the report to the error log, so the capture must begin before it is called.
    LogCapture log(Log::Level::Error);
    scene->OnFinish();
    EXPECT_TRUE(LogCapture::Holds("武将->Zhao  技能使用及伤害值如下: \n技能名称->Spear  技能ID->7  等级->2,  "
                                  "直接技能效果:200|"));
    EXPECT_TRUE(SkillSystemProfiler::skillDamageMap->empty());
}

// A new buff record reports its amounts; a refresh does not, nor do the types that report on their ticks.
TEST_F(EditorToolsTest, EachNewBuffRecordAddsItsAmountsToTheCastersLastingValues) {
    RoleHandle hero = Named("Zhao", true);
    SkillRecord skill = Named(7, "Spear", 2);
    skill->AtkBufValue = 40; // above 30: amounts as they stand
    skill->MaxHpBufValue = 50;
    skill->BuffDuration = 5;
    auto buffed = [](const char* name) {
        RoleHandle role = Named(name, false);
        // The role and its buff manager have to know each other before a buff is applied, so both
        // links are set here.
        role->buffSkillMgr = role->sceneObject().AddComponent<SkillBuffManager>();
        role->buffSkillMgr->actorRole = role;
        return role;
    };
    RoleHandle first = buffed("A"), second = buffed("B");
    first->buffSkillMgr->SkillBuff(first->HeroInfo, skill, hero, 1, "", "", true);
    first->buffSkillMgr->SkillBuff(first->HeroInfo, skill, hero, 1, "", "", true); // a refresh
    second->buffSkillMgr->SkillBuff(second->HeroInfo, skill, hero, 1, "", "", true);
    second->buffSkillMgr->SkillBuff(second->HeroInfo, skill, hero, 21, "", "", true);
    auto entries = EntriesOf("Zhao");
    ASSERT_TRUE(entries);
    // The order is attack, defence, HP, maximum HP. Two new records of type 1 count, one on each
    // target: 2 x 40 = 80 and 2 x 50 = 100. The refresh adds nothing, and type 21 has not ticked
    // because no time passes in this test.
    EXPECT_EQ(*(*entries)[0]->EffectValue, (std::vector<float>{80, 0, 0, 100}));
    EXPECT_TRUE((*entries)[0]->ImmdediaEffectValue->empty());
}

// The types that act on their ticks report each tick's change, in the place of a new record's amount it
// changes (attack, defence, HP, maximum HP), and nothing at their application; the energy type the other way
// round.
TEST_F(EditorToolsTest, BuffTicksReportWhatEachTickAppliedUnderTheCasterAndSkill) {
    struct Row {
        int type;
        float atk, def, hp;
        std::vector<float> lasting;
    };
    // 2.5 s: the step at application (not for type 8), the tick routine's pass at once, then passes at 1 and 2 s.
    const Row rows[] = {
        {3, 20, 0, 0, {80, 0, 0, 0}}, {4, 0, 5, 0, {0, 20, 0, 0}},
        {5, 0, 0, 50, {0, 0, 10, 0}}, // from 990 of 1000 HP: 10, then nothing left to heal
        {8, 10, 0, 0, {90, 0, 0, 0}}, // three dead soldiers: 30 at each pass
        {23, 2, 0, 0, {2, 0, 0, 0}},  // its application reports, its ticks do not
    };
    RoleHandle hero = Named("Zhao", true);
    std::vector<SkillRecord> skills;
    int id = 100;
    for (const Row& row : rows) {
        // A new target for every row, so that one buff's changes to HP or attack do not alter the
        // next row's amounts.
        RoleHandle unit = Named("Lu", false);
        HeroProperty& record = *unit->HeroInfo->HeroProperty;
        record.MaxHP = 1000;
        // Only 10 HP are missing, so of the 50 that type 5 offers just 10 can be applied and
        // reported.
        record.Hp = 990;
        record.DefaultSkillPointCount = 100;
        unit->HeroInfo->BuffProperty = std::make_shared<BuffProperty>();
        // Type 8 scales with this count: an attack value of 10 gives 30 at each pass, and three
        // passes make the 90 in its row.
        unit->SetHadDieSoliderNum(3);
        unit->buffSkillMgr = unit->sceneObject().AddComponent<SkillBuffManager>();
        unit->buffSkillMgr->actorRole = unit;
        // All rows share one caster and therefore one list, so each needs a skill id of its own to
        // get a separate entry.
        SkillRecord skill = Named(++id, "Drum", 1);
        skill->BuffDuration = 2.5f;
        skill->AtkBufValue = row.atk;
        skill->DefBufValue = row.def;
        skill->HpBufValue = row.hp;
        unit->buffSkillMgr->SkillBuff(unit->HeroInfo, skill, hero, row.type, "", "", true);
        skills.push_back(skill);
    }
    // Well beyond the 2.5 s of the buffs, so a pass made after the end would show up in the sums.
    Seconds(4);
    auto entries = EntriesOf("Zhao");
    ASSERT_TRUE(entries);
    for (size_t r = 0; r < std::size(rows); ++r) {
        SCOPED_TRACE(rows[r].type);
        std::shared_ptr<SkillSystemProfiler::SkillProFilerData> found;
        // The entry is found by its record rather than by its position, so the order in which the
        // buffs first reported does not matter.
        for (const auto& entry : *entries)
            if (entry->PBSkillData == skills[r]) found = entry;
        ASSERT_TRUE(found);
        // Type 3 applies 20 four times, at application, at once when the routine starts, and at 1
        // and 2 s, which gives 80. Type 4 likewise reaches 4 x 5 = 20. Type 23 reports its 2 once,
        // at application.
        EXPECT_EQ(*found->EffectValue, rows[r].lasting);
        EXPECT_TRUE(found->ImmdediaEffectValue->empty());
    }
}

TEST_F(EditorToolsTest, TheOutlineIsACircleOrARectangleTurnedAboutZ) {
    Handle<EffectPlayDraw> draw = SceneObject::Create("effect")->AddComponent<EffectPlayDraw>();
    const Vector3 p{1, 2, 0};
    // For the circle this is the radius; for the rectangle further down it is the full width, 1 to
    // each side of p.
    draw->Range = 2;
    draw->type = 0;
    auto circle = draw->Outline(p);
    ASSERT_EQ(circle.size(), static_cast<size_t>(EffectPlayDraw::kCircleSegments));
    for (size_t i = 0; i < circle.size(); ++i) {
        EXPECT_NEAR(math::Distance(circle[i].a, p), 2, 1e-5f) << i;
        // Each segment ends exactly where the next begins, and the last one returns to the first.
        EXPECT_EQ(circle[i].b, circle[(i + 1) % circle.size()].a) << "closed";
    }

    // Length 4 turned a quarter: from p up the y axis, 2 wide.
    draw->type = 1;
    draw->leng = 4;
    draw->angle = 90;
    auto box = draw->Outline(p);
    ASSERT_EQ(box.size(), 4u);
    // Unturned, the corners would be (1,1), (1,3), (5,3) and (5,1): p is the middle of the short
    // side and not the centre. The quarter turn about p sends the length up the y axis, from y = 2
    // to y = 6.
    const Vector3 corners[4] = {{2, 2, 0}, {0, 2, 0}, {0, 6, 0}, {2, 6, 0}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(box[i].a.x, corners[i].x, 1e-5f) << i;
        EXPECT_NEAR(box[i].a.y, corners[i].y, 1e-5f) << i;
        EXPECT_EQ(box[i].b, box[(i + 1) % 4].a) << i;
    }
    // Types other than the circle and the rectangle have no outline, which is an empty list and
    // not an error.
    for (int type : {2, 3, -1}) {
        draw->type = type;
        EXPECT_TRUE(draw->Outline(p).empty()) << type;
    }
}

// Drawn on a small screen: a blue circle outline where the effect is, in the editor only.
TEST_F(EditorToolsTest, TheOutlineIsDrawnEachFrameWithTheDebugLinesInTheEditorOnly) {
    ASSERT_TRUE(Graphics::Init(true, 160, 120));
    Handle<SceneObject> eye = SceneObject::Create("Camera");
    eye->tag = "MainCamera";
    eye->transform().SetPosition({0, 0, -10});
    Handle<Camera> camera = eye->AddComponent<Camera>();
    camera->orthographic = true;
    // Half the height of the view is 60 units, so 120 units fill the 120 rows. The world's origin
    // falls on the pixel (80, 60).
    camera->orthographicSize = 60; // one unit a pixel
    camera->clearFlags = CameraClearFlags::SolidColor;
    camera->backgroundColor = Color::Black();
    Handle<EffectPlayDraw> draw = SceneObject::Create("effect")->AddComponent<EffectPlayDraw>();
    // The effect stands at the origin, so a radius of 30 puts the circle through (110, 60) and
    // (80, 30).
    draw->Range = 30;
    // Blue within a pixel of the point: the lines are thin.
    auto blueAt = [](int x, int y) {
        for (int dx = -1; dx <= 1; ++dx)
            for (int dy = -1; dy <= 1; ++dy)
                if (Graphics::ReadPixel(x + dx, y + dy).b > 0.5f) return true;
        return false;
    };

    Frames(1);
    EXPECT_TRUE(blueAt(110, 60));
    EXPECT_TRUE(blueAt(80, 30));
    EXPECT_FALSE(blueAt(80, 60)) << "an outline, not a disc";
    // A type without an outline clears the picture on the next frame: lines are queued anew for
    // each frame and do not linger.
    draw->type = 3;
    Frames(1);
    EXPECT_FALSE(blueAt(110, 60));
    draw->type = 0;
    draw->sceneObject().SetActive(false);
    Frames(1);
    EXPECT_FALSE(blueAt(110, 60)) << "only while its object is active";
    draw->sceneObject().SetActive(true);
    Application::SetEditor(false);
    Frames(1);
    EXPECT_FALSE(blueAt(110, 60));
    // Outside the editor nothing is even queued, so no lines are left waiting for a later frame.
    EXPECT_EQ(DebugDraw::pendingCount(), 0);

    // The test tool's gizmo: a line from its fixed origin along dire, 2 x Range long (here 40 to the right).
    Handle<SkillTestTool> tool = SceneObject::Create("control")->AddComponent<SkillTestTool>();
    tool->Range = 20;
    // Looks up and down but not sideways, because the checks below measure where the line begins
    // and ends in x. It reads red, since the effect's blue circle is drawn again once the editor
    // flag returns.
    auto litAt = [](int x, int y) {
        for (int dy = -1; dy <= 1; ++dy)
            if (Graphics::ReadPixel(x, y + dy).r > 0.5f) return true;
        return false;
    };
    Frames(1);
    EXPECT_FALSE(litAt(100, 57)) << "not outside the editor";
    Application::SetEditor(true);
    Frames(1);
    EXPECT_TRUE(litAt(100, 57));
    EXPECT_TRUE(litAt(80, 57));
    EXPECT_FALSE(litAt(70, 57)) << "it starts at the origin";
    EXPECT_FALSE(litAt(116, 57)) << "and ends 40 further";
    Graphics::Shutdown();
}

TEST_F(EditorToolsTest, AGeneralSkillPutsItsAreaOutlineOnItsPooledEffectInTheEditorOnly) {
    BattleSystemManager::Instance().battleScene = std::make_shared<BattleScene>();
    Handle<SceneObject> prefab = SceneObject::Create("140001");
    ObjectPool::Instance().AddPrefab("140001", prefab, 40);
    SkillRecord skill = Skill(5);
    skill->SelectAreaType = kPointArea;
    skill->Effects = 140001;
    skill->BeatCount = 1;
    skill->HarmRepeat = 1;
    skill->EffectDuration = 0.2f;
    skill->Range = 3;
    skill->AreaValue = 6;

    // Makes one full release and gives back the effect it used. The wait of 0.5 s outlasts the
    // effect's 0.2 s, so the object is in the pool again and the next call can pick up the same
    // one; the comparisons of identity below depend on that.
    auto released = [&] {
        auto behavior = SkillBehaviorMachine::Create(skill, true);
        behavior->Execute();
        Handle<Transform> effect; // the active copy, not the template
        for (const Handle<Transform>& t : SceneObject::FindObjectsOfType<Transform>())
            if (t->sceneObject().name == "140001" && &t->sceneObject() != prefab.Raw()) effect = t;
        Seconds(0.5f); // back to the pool
        return effect;
    };
    Handle<Transform> effect = released();
    ASSERT_TRUE(effect);
    Handle<EffectPlayDraw> draw = effect->GetComponent<EffectPlayDraw>();
    ASSERT_TRUE(draw);
    // The outline takes its range from the record's Range, its length from AreaValue and its type
    // from SelectAreaType. The angle is the z part of the rotation that PointArea hands back.
    EXPECT_EQ(draw->Range, 3);
    EXPECT_EQ(draw->leng, 6);
    EXPECT_EQ(draw->type, kPointArea);
    EXPECT_EQ(draw->angle, 30);

    // The pooled object keeps its outline, and the next use updates it.
    skill->Range = 5;
    EXPECT_EQ(released(), effect);
    EXPECT_EQ(effect->GetComponent<EffectPlayDraw>(), draw);
    EXPECT_EQ(draw->Range, 5);

    Application::SetEditor(false);
    // The component has to go first, because a pooled effect keeps the one it has. The frame that
    // follows lets the destruction take place before the effect is used again.
    Destroy(draw.Raw());
    Frames(1);
    EXPECT_EQ(released(), effect);
    EXPECT_FALSE(effect->GetComponent<EffectPlayDraw>()) << "on a device no outline is added";
}

TEST_F(EditorToolsTest, TheTestToolWritesEverySettingIntoTheRecordItIsGiven) {
    Handle<SkillTestTool> tool = SceneObject::Create("control")->AddComponent<SkillTestTool>();
    tool->ID = 147;
    tool->Type = 2;
    tool->PassiveValue = 0.5f;
    tool->Name = "Test";
    tool->SelectAreaType = 1;
    tool->AreaValue = 4;
    tool->TargetType = 11;
    tool->HarmType = 3;
    tool->HarmValue = 1.5f;
    tool->HarmDelay = 0.3f;
    tool->EffectDuration = 2;
    tool->IsGroup = true;
    tool->IsRandom = true;
    tool->BeatCount = 3;
    tool->BeatInterval = 0.4f;
    tool->HarmRepeat = 2;
    tool->HarmInterval = 0.1f;
    tool->AddHP = true;
    tool->Range = 2.5f;
    tool->EffectOffestRadius = 0.2f;
    tool->Consumption = "c";
    tool->Description = "d";
    tool->AloneCD = 9;
    tool->PublicCD = 8;
    tool->Lv = 4;
    tool->Open = 1;
    tool->Effects = 140001;
    tool->SkillSound = 33;
    tool->Campid = "1|2";
    tool->Bufficon = "icon";
    tool->BodyEffect = "body";
    tool->BufType = "1|12";
    tool->BufTargetType = 13;
    tool->BuffDuration = 5;
    tool->AtkBufValue = 1.2f;
    tool->DefBufValue = 0.8f;
    tool->HpBufValue = 40;
    tool->MaxHpBufValue = 1.1f;

    SkillRecord record = Skill(1);
    // The tool has no field for these two, so they get recognisable values to show that the copy
    // leaves them alone.
    record->PublicCDType = 6;
    record->pos = 3;
    // The same record comes back: the tool writes into the caller's object and makes no copy.
    ASSERT_EQ(tool->NewSkillProper(record), record);
    const PBSkillProperty& s = *record;
    EXPECT_EQ(s.Id, 147);
    EXPECT_EQ(s.Type, 2);
    EXPECT_EQ(s.PassiveValue, 0.5f);
    EXPECT_EQ(s.Name, "Test");
    EXPECT_EQ(s.SelectAreaType, 1);
    EXPECT_EQ(s.AreaValue, 4);
    EXPECT_EQ(s.TargetType, 11);
    EXPECT_EQ(s.HarmType, 3);
    EXPECT_EQ(s.HarmValue, 1.5f);
    EXPECT_EQ(s.HarmDelay, 0.3f);
    EXPECT_EQ(s.EffectDuration, 2);
    EXPECT_TRUE(s.IsGroup);
    EXPECT_TRUE(s.IsRandom);
    EXPECT_EQ(s.BeatCount, 3);
    EXPECT_EQ(s.BeatInterval, 0.4f);
    EXPECT_EQ(s.HarmRepeat, 2);
    EXPECT_EQ(s.HarmInterval, 0.1f);
    EXPECT_TRUE(s.AddHP);
    EXPECT_EQ(s.Range, 2.5f);
    EXPECT_EQ(s.EffectOffestRadius, 0.2f);
    EXPECT_EQ(s.Consumption, "c");
    EXPECT_EQ(s.Description, "d");
    EXPECT_EQ(s.AloneCD, 9);
    EXPECT_EQ(s.PublicCD, 8);
    EXPECT_EQ(s.Lv, 4);
    EXPECT_EQ(s.Open, 1);
    EXPECT_EQ(s.Effects, 140001);
    EXPECT_EQ(s.SkillSound, 33);
    EXPECT_EQ(s.Campid, "1|2");
    EXPECT_EQ(s.Bufficon, "icon");
    EXPECT_EQ(s.BodyEffect, "body");
    EXPECT_EQ(s.BufType, "1|12");
    // The tool holds this one as a number and the record as text, so 13 becomes "13".
    EXPECT_EQ(s.BufTargetType, "13");
    EXPECT_EQ(s.BuffDuration, 5);
    EXPECT_EQ(s.AtkBufValue, 1.2f);
    EXPECT_EQ(s.DefBufValue, 0.8f);
    EXPECT_EQ(s.HpBufValue, 40);
    EXPECT_EQ(s.MaxHpBufValue, 1.1f);
    EXPECT_EQ(s.PublicCDType, 6) << "left as it was";
    EXPECT_EQ(s.pos, 3) << "left as it was";

    LogCapture log(Log::Level::Error);
    EXPECT_EQ(tool->NewSkillProper(nullptr), nullptr) << "it makes no record";
    // A null record is reported with one error in the log, and null is returned.
    EXPECT_EQ(log.Captured().size(), 1u);
}

// The tool comes from the battle scene with its stored fields; while it exists every general skill released
// without the game takes its values, and once it is gone none does.
TEST_F(EditorToolsTest, TheSceneToolOverridesGeneralSkillsUntilItIsGone) {
    SceneLoader::AddFinder([](const std::string& name, std::string& json, std::string& origin) {
        // Other scene names are declined here, leaving them to whatever else can supply them.
        if (name != "SkillTestScene") return false;
        json = R"({"objects": [{"name": "BattleSystemControl", "components": [{"type": "SkillTestTool",
            "ID": 147, "Name": "Under test", "Range": 1.5, "BufTargetType": 2, "dire": [0, 1, 0]}]}]})";
        origin = name;
        return true;
    });
    // Time moves on before the scene is loaded, so a start time left at zero would fail the check
    // below.
    Seconds(1);
    SceneLoader::LoadNow("SkillTestScene", LoadSceneMode::Single);
    Handle<SkillTestTool> tool = SkillTestTool::Instance;
    ASSERT_TRUE(tool);
    EXPECT_EQ(tool->Range, 1.5f);
    EXPECT_EQ(tool->dire, Vector3(0, 1, 0));
    EXPECT_NEAR(tool->startTime, Time::time(), 1e-4);
    Seconds(0.5f);
    EXPECT_EQ(tool->ElapsedText(), FormatNumber(static_cast<float>(Time::time()) - tool->startTime));
    EXPECT_NEAR(std::stof(tool->ElapsedText()), 0.5f, 0.03f);

    SkillRecord skill = Named(3, "Own", 1);
    auto behavior = SkillBehaviorMachine::Create(skill, true);
    // The released skill's own id was 3; the tool's 147 has taken its place, and so have the name
    // and the target type, again turned into text.
    EXPECT_EQ(behavior->skillProperty()->Id, 147);
    EXPECT_EQ(behavior->skillProperty()->Name, "Under test");
    EXPECT_EQ(behavior->skillProperty()->BufTargetType, "2");

    Destroy(tool.Raw());
    // Destruction takes effect with the frame, after which the tool must no longer be offered to
    // general skills.
    Frames(1);
    EXPECT_FALSE(SkillTestTool::ForGeneralSkills());
    SkillRecord other = Named(4, "Other", 1);
    EXPECT_EQ(SkillBehaviorMachine::Create(other, true)->skillProperty()->Id, 4);
}

TEST_F(EditorToolsTest, TheGameSeesTheToolsMembersByTheirNames) {
    const TypeInfo* tool = TypeInfo::Find("SkillTestTool");
    ASSERT_NE(tool, nullptr);
    // Lookup is by string, so each spelling here has to match the member's exactly, and renaming a
    // member breaks whoever asks for it by name. All of these must be plain instance fields,
    // neither properties nor statics.
    for (const char* name : {"ID",
                             "Type",
                             "PassiveValue",
                             "Name",
                             "SelectAreaType",
                             "AreaValue",
                             "TargetType",
                             "HarmType",
                             "HarmValue",
                             "HarmDelay",
                             "EffectDuration",
                             "IsGroup",
                             "IsRandom",
                             "BeatCount",
                             "BeatInterval",
                             "HarmRepeat",
                             "HarmInterval",
                             "AddHP",
                             "Range",
                             "EffectOffestRadius",
                             "Consumption",
                             "Description",
                             "AloneCD",
                             "PublicCD",
                             "Lv",
                             "Open",
                             "Effects",
                             "SkillSound",
                             "Campid",
                             "Bufficon",
                             "BodyEffect",
                             "BufType",
                             "BufTargetType",
                             "BuffDuration",
                             "AtkBufValue",
                             "DefBufValue",
                             "HpBufValue",
                             "MaxHpBufValue",
                             "dire",
                             "startTime"}) {
        const FieldInfo* field = tool->FindField(name);
        ASSERT_NE(field, nullptr) << name;
        EXPECT_FALSE(field->isProperty || field->isStatic) << name;
    }
    ASSERT_NE(tool->FindField("Instance"), nullptr);
    EXPECT_TRUE(tool->FindField("Instance")->isStatic);
    EXPECT_NE(tool->FindMethod("NewSkillProper", 1), nullptr);

    const TypeInfo* draw = TypeInfo::Find("EffectPlayDraw");
    ASSERT_NE(draw, nullptr);
    for (const char* name : {"angle", "leng", "Range", "type"})
        EXPECT_NE(draw->FindField(name), nullptr) << name;

    const TypeInfo* profiler = TypeInfo::Find("SkillSystemProfiler");
    ASSERT_NE(profiler, nullptr);
    EXPECT_TRUE(profiler->FindField("skillDamageMap")->isStatic);
    // The number is the count of parameters, which is what tells the two StoreData overloads
    // apart.
    EXPECT_NE(profiler->FindMethod("StoreData", 2), nullptr);
    EXPECT_NE(profiler->FindMethod("StoreData", 5), nullptr);
    EXPECT_NE(profiler->FindMethod("LogProfilerResult", 0), nullptr);
    EXPECT_NE(profiler->FindMethod("SkillLogout", 4), nullptr);
    EXPECT_NE(profiler->FindMethod("SkillValueFromat", 3), nullptr);
    // A nested type is registered under its outer type's name, joined by a dot.
    const TypeInfo* data = TypeInfo::Find("SkillSystemProfiler.SkillProFilerData");
    ASSERT_NE(data, nullptr);
    for (const char* name : {"PBSkillData", "EffectValue", "ImmdediaEffectValue"})
        EXPECT_NE(data->FindField(name), nullptr) << name;
}

} // namespace
} // namespace garrison
