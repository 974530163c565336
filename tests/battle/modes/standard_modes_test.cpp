// The nine standard modes that follow the dungeon frame with small differences, as a table: each is made by its
// catalog row and its starter, shown to the game under its own name, set up with its skill control and walls,
// started without an answer from the game (the hero story waits for its plot's callback), and finished with its
// own data for the game's finish hook. Every battle can be closed in any of its states and from inside the hook.

#include "battle/modes/arean_battle_scene.h"
#include "battle/modes/city_boss_battle_scene.h"
#include "battle/modes/city_point_battle_scene.h"
#include "battle/modes/hero_story_battle_scene.h"
#include "battle/modes/king_way_battle_scene.h"
#include "battle/modes/mode_catalog.h"
#include "battle/modes/plunder_battle_scene.h"
#include "battle/modes/plunder_report_battle_scene.h"
#include "battle/modes/tower_pass_battle_scene.h"
#include "battle/modes/union_plunder_battle_scene.h"
#include "battle/skills/skill_control.h"
#include "battle/skills/skill_manager.h"
#include "engine/reflect.h"
#include "engine/time.h"
#include "log_capture.h"
#include "standard_mode_fixture.h"

#include <string>
#include <typeindex>

#include <fmt/format.h>

namespace garrison::testing {
namespace {

// Puts nine battle modes through shared checks, with one table row of expectations per mode. Where
// a battle is run, the fixture starts it through the manager, gives the scene its groups, drives
// it until it plays and ends it by taking the player's groups away, while the recording hooks show
// what the game was told. The rows share one battle data object, so Clear has to close a battle
// and rebuild the battle object before the next row starts. Data tells whether the finish hook
// receives the scene's damage map or nothing.
enum class Data { None, DamageMap };
// Tells the two finishes apart by their effect on the cooldown schedulers: after Own they still
// run until the close, after Base they are already stopped.
enum class Finish { Base, Own };

struct Mode {
    BattleType type;
    // A pointer to member, so that one loop can call a different starter for each row.
    void (BattleSystemManager::*starter)();
    const std::type_info* cls;
    const char* name;
    // True when the set-up must make an FBSkillControl; false means that the control must be of
    // another class.
    bool dungeonSkills;
    bool walls;
    Finish finish;
    Data data;
};

// The order matters: the finish-line test picks the arena, the city point and the city boss by the
// indices 0, 2 and 3. Add new rows at the end or adjust those indices.
const Mode kModes[] = {
    {BattleType::Arena, &BattleSystemManager::StartAreanBattleScene, &typeid(AreanBattleScene), "AreanBattleScene",
     false, false, Finish::Own, Data::None},
    {BattleType::UnionPlunder, &BattleSystemManager::StartUnionPlundertBattleScene, &typeid(UnionPlunderBattleScene),
     "UnionPlunderBattleScene", false, true, Finish::Own, Data::DamageMap},
    {BattleType::CityPoint, &BattleSystemManager::StartCityPointBattleScene, &typeid(CityPointBattleScene),
     "CityPointBattleScene", false, true, Finish::Own, Data::None},
    {BattleType::CityBoss, &BattleSystemManager::StartCityBossBattleScene, &typeid(CityBossBattleScene),
     "CityBossBattleScene", false, true, Finish::Own, Data::None},
    {BattleType::PVP, &BattleSystemManager::StartPlunderBattleScene, &typeid(PlunderBattleScene), "PlunderBattleScene",
     false, true, Finish::Own, Data::DamageMap},
    {BattleType::PlunderReport, &BattleSystemManager::StartPlunderReportBattleScene, &typeid(PlunderReportBattleScene),
     "PlunderReportBattleScene", false, true, Finish::Own, Data::DamageMap},
    {BattleType::HeroStory, &BattleSystemManager::StartHeroStoryBattleScene, &typeid(HeroStoryBattleScene),
     "HeroStoryBattleScene", true, true, Finish::Base, Data::None},
    {BattleType::TowerPass, &BattleSystemManager::StartTowerPassBattleScene, &typeid(TowerPassBattleScene),
     "TowerPassBattleScene", true, true, Finish::Base, Data::DamageMap},
    {BattleType::KingWay, &BattleSystemManager::StartKingWayBattleScene, &typeid(KingWayBattleScene),
     "KingWayBattleScene", true, true, Finish::Base, Data::DamageMap},
};

using DamageMap = std::shared_ptr<OrderedMap<int, int64_t>>;

class StandardModes : public StandardModeTest {
protected:
    // Starts the mode through the manager's starter, with the driver that updates the scene.
    std::shared_ptr<ModeScene> Start(const Mode& mode) {
        data->battleType = mode.type;
        (Manager().*mode.starter)();
        // The cast gives null when no scene was made or it is not a ModeScene, so callers assert
        // the result before using it.
        auto scene = std::dynamic_pointer_cast<ModeScene>(Manager().battleScene);
        return scene;
    }
    // One group a side, so the battle plays until the player's group goes.
    static void GiveGroups(ModeScene& scene) {
        // The player gets two groups and the enemy one. The unequal numbers let the finish lines
        // show which side is printed first.
        scene.SetplayerRoleMap(
            Groups({{0, List({Unit(ActorType::Hero, true)})}, {1, List({Unit(ActorType::Hero, true)})}}));
        scene.SetenemyRoleMap(Groups({{0, List({Unit(ActorType::Hero, false)})}}));
    }
    // Until the carry-skill show has ended and the mode answers ready.
    void WaitForPlay() { Drive(90); }
    // Closes the battle and takes its driver and the given objects away, for the next mode of a table.
    void Clear(std::vector<Handle<SceneObject>> objects = {}) {
        // The close comes before any destruction, while the battle's objects still exist. The
        // frame after it lets the engine run once before the battle object is replaced.
        Manager().OnClose();
        for (Handle<SceneObject>& object : objects)
            if (object) DestroyImmediate(object.Raw());
        Frames(1);
        // The close takes the battle's scene with it: the next battle gets a new one.
        if (battleObject) DestroyImmediate(battleObject.Raw());
        MakeBattleObject();
        // The same data object is put back for the next battle. Clear resets none of its fields
        // itself.
        Manager().battleSystemData = data;
    }
};

TEST_F(StandardModes, EachCatalogRowMakesItsNamedClassWithTheFramesMembers) {
    for (const Mode& mode : kModes) {
        SCOPED_TRACE(mode.name);
        const ModeRow* row = FindMode(mode.type);
        ASSERT_NE(row, nullptr);
        ASSERT_NE(row->create, nullptr);
        EXPECT_EQ(std::string(row->sceneClass), mode.name);
        SceneRef made = row->create(Manager());
        ASSERT_TRUE(made);
        auto* scene = dynamic_cast<ModeScene*>(made.get());
        ASSERT_NE(scene, nullptr);
        // Applied to the dereferenced scene, typeid gives the dynamic type, so a row that creates
        // a subclass or a neighbouring mode fails even though the cast above succeeded.
        EXPECT_EQ(std::type_index(typeid(*scene)), std::type_index(*mode.cls));
        EXPECT_EQ(scene->battleSystemMgr, &Manager());
        EXPECT_FALSE(scene->isStart);
        const TypeInfo* type = TypeInfo::Find(*mode.cls);
        ASSERT_NE(type, nullptr);
        EXPECT_EQ(type->FullName(), std::string("BattleSystemMachine.") + mode.name);
        EXPECT_NE(type->FindField("isStart"), nullptr);
        EXPECT_NE(type->FindMethod("CreateAutoSkill", 0), nullptr);
        EXPECT_NE(type->FindMethod("InitTDAtkPosArr", 0), nullptr);
    }
    // The fallen-hero list is looked up by the registered name, which also shows that the type can
    // be found by string and not just by its C++ type.
    for (const char* name : {"KingWayBattleScene", "TowerPassBattleScene"}) {
        const TypeInfo* type = TypeInfo::Find(std::string("BattleSystemMachine.") + name);
        ASSERT_NE(type, nullptr) << name;
        EXPECT_NE(type->FindField("dieHeros"), nullptr) << name;
    }
    const TypeInfo* story = TypeInfo::Find(typeid(HeroStoryBattleScene));
    ASSERT_NE(story, nullptr);
    EXPECT_NE(story->FindMethod("CreateAnimationNpcs", 0), nullptr);
}

TEST_F(StandardModes, TheSetUpMakesTheModesSkillControlAndShowsTheWallsExceptInTheArena) {
    for (const Mode& mode : kModes) {
        SCOPED_TRACE(mode.name);
        data->BackGroundImg = "10000";
        Handle<SceneObject> screen = SceneObject::Create("BattleScreen");
        Handle<SceneObject> map = SceneObject::Create("Map");
        map->transform().SetParent(&screen->transform());
        Handle<SceneObject> wall = SceneObject::Create("Wall_10000");
        wall->transform().SetParent(&map->transform());
        // The wall starts hidden, so finding it active later proves that the set-up showed it. Its
        // name ends in the background image set above.
        wall->SetActive(false);

        std::shared_ptr<ModeScene> scene = Start(mode);
        ASSERT_TRUE(scene);
        EXPECT_TRUE(data->IsBattling);
        // No frame has been driven yet, so the set-up must be complete and the ready state entered
        // by the time the starter returns.
        EXPECT_EQ(SceneState(), FSMStateID::ReadyState);
        ASSERT_TRUE(Manager().skillControl);
        EXPECT_EQ(static_cast<bool>(std::dynamic_pointer_cast<FBSkillControl>(Manager().skillControl)),
                  mode.dungeonSkills);
        EXPECT_TRUE(Manager().playerSkillManager && Manager().enemySkillManager);
        EXPECT_EQ(wall->activeSelf(), mode.walls);

        // The screen goes too, so the next mode does not meet a second wall of the same name,
        // perhaps already shown.
        Clear({screen});
    }
}

TEST_F(StandardModes, EachModeStartsWithoutTheStartHookAndHandsItsOwnDataToTheFinishHook) {
    for (const Mode& mode : kModes) {
        SCOPED_TRACE(mode.name);
        // A new recorder for each mode keeps the call list free of the previous battle's finish.
        std::shared_ptr<RecordingHooks> hooks = InstallHooks();
        std::shared_ptr<ModeScene> scene = Start(mode);
        ASSERT_TRUE(scene);
        GiveGroups(*scene);
        WaitForPlay();
        EXPECT_TRUE(scene->isStart);
        EXPECT_EQ(SceneState(), FSMStateID::PlayingState);
        EXPECT_TRUE(hooks->calls.empty()) << "only the dungeon waits for the start hook";
        EXPECT_TRUE(Manager().playerSkillManager->updateCoroutine) << "the play step started the schedulers";
        scene->SetHeroBattleDamage(11, 40);

        // Lets battle time build up for the total checked below, which must reach at least 2.
        Drive(120);
        // An empty player map ends the battle; the few steps after it let the scene reach its end
        // state and call the finish hook.
        scene->SetplayerRoleMap(Groups({}));
        Drive(4);
        EXPECT_EQ(SceneState(), FSMStateID::EndState);
        ASSERT_EQ(hooks->calls, (std::vector<std::string>{"OnFinish"}));
        EXPECT_EQ(hooks->finishScene.Ptr(), scene.get());
        // Both sides are shared pointers, so equality means the same map object; a copy with equal
        // entries would fail.
        if (mode.data == Data::DamageMap)
            EXPECT_EQ(FromValue<DamageMap>(hooks->finishData), scene->HeroBattleDamageMap) << "the live map";
        else
            EXPECT_TRUE(hooks->finishData.IsNothing());
        EXPECT_GE(data->BattleTime->TotalTime, 2);
        EXPECT_EQ(Time::timeScale(), 1);
        // The own finish leaves the cooldown schedulers to the close; the base finish stops them.
        EXPECT_EQ(static_cast<bool>(Manager().playerSkillManager->updateCoroutine), mode.finish == Finish::Own);
        Clear();
        EXPECT_FALSE(data->IsBattling);
    }
}

TEST_F(StandardModes, TheFinishLinesOfTheArenaTheCityBossAndTheCityPoint) {
    struct Row {
        const Mode* mode;
        std::string line;
    };
    const Row rows[] = {
        {&kModes[0], "2,1"}, // arena: the groups left on each side
        {&kModes[3], "2,1"}, // city boss
        {&kModes[2], "战斗结束!!!! 总时间:"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.mode->name);
        std::shared_ptr<ModeScene> scene = Start(*row.mode);
        ASSERT_TRUE(scene);
        // These groups are still standing when the finish runs, which gives "2,1": two for the
        // player, one for the enemy.
        GiveGroups(*scene);
        WaitForPlay();
        Drive(150);
        LogCapture log;
        // Called directly, not reached through the end state, so no group has to be removed first.
        // The log capture is made just before it, after the start and play steps.
        scene->OnFinish();
        EXPECT_TRUE(log.Contains(row.line));
        if (row.mode->type == BattleType::CityPoint)
            EXPECT_TRUE(log.Contains(fmt::format("总时间:{}", data->BattleTime->TotalTime)));
        Clear();
    }
}

TEST_F(StandardModes, ABattleClosesInEachOfItsStatesAndFromInsideTheFinishHook) {
    // The order is used by the comparisons below. InFinishHook, the last value, passes both >=
    // tests and so plays to the end, while InReady passes neither and closes after two steps.
    enum When { InSetUp, InReady, InPlaying, InEnd, InFinishHook };
    for (const Mode& mode : kModes) {
        for (When when : {InSetUp, InReady, InPlaying, InEnd, InFinishHook}) {
            SCOPED_TRACE(::testing::Message() << mode.name << ", close " << when);
            std::shared_ptr<RecordingHooks> hooks = InstallHooks();
            if (when == InFinishHook) hooks->insideFinish = [] { Manager().OnClose(); };
            std::shared_ptr<ModeScene> scene = Start(mode);
            ASSERT_TRUE(scene);
            GiveGroups(*scene);
            if (when == InSetUp) Manager().OnClose();
            Drive(2);
            if (when == InReady) Manager().OnClose();
            if (when >= InPlaying) WaitForPlay();
            if (when == InPlaying) Manager().OnClose();
            if (when >= InEnd) {
                // A null map here, where the finish-hook test uses an empty one: both must count
                // as the player having no groups left.
                scene->SetplayerRoleMap(nullptr);
                Drive(4);
            }
            if (when == InEnd) Manager().OnClose();
            Drive(60); // whatever was pending runs against the closed battle
            EXPECT_FALSE(data->IsBattling);
            EXPECT_EQ(Time::timeScale(), 1);
            // An early close may leave the hooks uncalled and a played-out battle calls the finish
            // once; a second finish after the close would make two.
            EXPECT_LE(hooks->calls.size(), 1u);
            // Clear closes again, so these cases also cover OnClose on a battle that is already
            // closed.
            Clear();
        }
    }
}

} // namespace
} // namespace garrison::testing
