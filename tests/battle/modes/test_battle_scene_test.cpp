// The skill-test battle on the real engine, headless: its built-in battle input from the skill file and the
// test tool, a missing skill file, and the whole battle through the manager's test routine, without a game
// assembly and with the hedging game side answering the notifications.

#include "../core/battle_manager_fixture.h"
#include "../core/game_calls.h"
#include "../core/spawn_scene.h"
#include "battle/core/battle_notify.h"
#include "battle/core/battle_scene_control.h"
#include "battle/core/battle_system_control.h"
#include "battle/core/battle_system_data.h"
#include "battle/core/battle_system_manager.h"
#include "battle/core/game_data.h"
#include "battle/modes/mode_catalog.h"
#include "battle/modes/test_battle_scene.h"
#include "battle/skills/skill_editor_tools.h"
#include "battle/units/role_control.h"
#include "common/resources/hot_data_context.h"
#include "engine/message_codec.h"
#include "engine/platform/application.h"
#include "engine/scene_object.h"
#include "engine/transform.h"
#include "log_capture.h"
#include "scripthost/script_host_manager.h"
#include "world_fixture.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace garrison {
namespace {

using testing::LogCapture;
using testing::SpawnScene;

constexpr int kTestedSkill = 141020;
constexpr int kSecondSkill = 141015;

// The hot folder is fixed on its first use in the process: give the test programs one of their own first.
class HotFolderEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        if (Application::persistentDataPath().empty())
            Application::SetPersistentDataPath(
                (std::filesystem::temp_directory_path() / ("garrison_modes_" + std::to_string(::getpid()))).string());
    }
};
[[maybe_unused]] ::testing::Environment* const kHotFolder =
    ::testing::AddGlobalTestEnvironment(new HotFolderEnvironment);

SkillRecord Record(int id, int level, int type) {
    auto skill = std::make_shared<PBSkillProperty>();
    skill->Id = id;
    skill->Lv = level;
    skill->Type = type;
    return skill;
}

class TestBattleSceneTest : public testing::BattleManagerTest {
protected:
    void SetUp() override {
        BattleManagerTest::SetUp();
        const std::string temp = std::filesystem::temp_directory_path().string();
        if (HotDataContext::FileReadPath().rfind(temp, 0) != 0)
            GTEST_SKIP() << "the hot folder " << HotDataContext::FileReadPath() << " is outside " << temp;
        WriteSkillFile({Record(kSecondSkill, 1, 2), Record(kSecondSkill, 5, 0), Record(kTestedSkill, 1, 9)});

        // The battle scene: its controller, the map, the three point holders with their anchors.
        MakeBattleObject();
        SceneObject::Create("Map", &battleObject->transform());
        for (const char* holder : {"PlayerPoints", "EnemyPoints", "TDPoints"}) {
            Handle<SceneObject> points = SceneObject::Create(holder, &battleObject->transform());
            points->AddComponent<RoleSpawn>();
            for (int g = 0; g < 9; ++g)
                SceneObject::Create(std::to_string(g), &points->transform());
        }
        Handle<SceneObject> screen = SceneObject::Create("BattleScreen");
        Handle<SceneObject> map = SceneObject::Create("Map", &screen->transform());
        wall = SceneObject::Create("Wall_10001", &map->transform());
        wall->SetActive(false);
        SceneObject::Create("Wall", &wall->transform());

        // The unit templates of the built-in input's models, held as the preload would leave them.
        Handle<ActorCacheManager> cache = BattleSystemManager::Instance().ActorCacheMgr();
        for (int model : {110006, 151001, 110001, 110071, 220201, 151202})
            (*cache->ActorMap)[fmt::format("Actor{}", model)] =
                SpawnScene::UnitTemplate(fmt::format("Model{}", model), SpawnScene::kSoldierBox);
        SpawnScene::WarmDustEffects("10001");

        tool = SceneObject::Create("SkillTool")->AddComponent<SkillTestTool>();
        tool->ID = kTestedSkill;
        tool->Lv = 1;
        tool->Type = 3;
    }
    void TearDown() override {
        BattleManagerTest::TearDown();
        std::filesystem::remove(HotTablePath("PBSkill"));
    }

    static void WriteSkillFile(std::vector<SkillRecord> records) {
        auto table = std::make_shared<PBSkill>();
        table->PBSkillList = std::move(records);
        const std::filesystem::path file = HotTablePath("PBSkill");
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << Serialize(table);
    }

    void StepScene() const { control->GetFSMMachine()->FSMStateUpdate(); }
    // The manager's test routine, as the driver starts it without a game manager; returns the scene it added.
    TestBattleScene* StartTest() {
        control->StartRoutine(Manager().StartTestBattleScene());
        return battleObject->GetComponent<TestBattleScene>().Alive();
    }
    // Frames until the scene has loaded (at most ten seconds of frames); whether it did.
    static bool RunUntilLoaded(const TestBattleScene& scene) {
        for (int i = 0; i < 600 && !scene.isLoadFinish; ++i)
            Frames(1);
        return scene.isLoadFinish;
    }

    Handle<SceneObject> wall;
    Handle<SkillTestTool> tool;
};

SkillList Dictionary(const HeroProperty& hero, int type) {
    auto it = hero.PassiveSkillDictionary->find(type);
    return it != hero.PassiveSkillDictionary->end() ? it->second : nullptr;
}

TEST_F(TestBattleSceneTest, TheBattleInputIsBuiltInWithTheSkillsOfTheFileAtTheHeroesLevels) {
    TestBattle test = TestBattleEntry().create(*battleObject);
    ASSERT_TRUE(test.scene);
    test.Init(Manager());
    auto* scene = dynamic_cast<TestBattleScene*>(test.scene.get());
    ASSERT_NE(scene, nullptr);
    const BattleSystemData& data = *Manager().battleSystemData;
    EXPECT_EQ(scene->battleSystemData.get(), &data);
    EXPECT_EQ(data.UserLV, 10);
    EXPECT_EQ(data.BackGroundImg, "10001");
    EXPECT_EQ(data.battleType, BattleType::PVE);
    EXPECT_TRUE(data.IsBattling);

    // The tested record is the file's, overwritten by the tool.
    ASSERT_EQ(scene->LocalPBSkill->PBSkillList.size(), 3u);
    const SkillRecord tested = scene->LocalPBSkill->PBSkillList[2];
    EXPECT_EQ(tested->Type, 3);

    ASSERT_EQ(data.PlayerActorProperty->size(), 1u);
    const ActorProperty& player = *data.PlayerActorProperty->front();
    EXPECT_EQ(player.Group, 6);
    EXPECT_TRUE(player.IsPlayer);
    EXPECT_EQ(player.BattleCount, 100);
    const HeroProperty& playerHero = *player.HeroProperty;
    EXPECT_EQ(playerHero.ID, 110007);
    EXPECT_EQ(playerHero.Name, "Hero6");
    EXPECT_FLOAT_EQ(playerHero.SkillCastRatio, 5.5f);
    EXPECT_FLOAT_EQ(playerHero.Hp, 500);
    EXPECT_FLOAT_EQ(playerHero.MaxHP, 50000);
    // Level 1 of both skills: the tested one under its type, 141015 at level 1 under type 2.
    ASSERT_TRUE(Dictionary(playerHero, 3));
    EXPECT_EQ(Dictionary(playerHero, 3)->front(), tested);
    ASSERT_TRUE(Dictionary(playerHero, 2));
    EXPECT_EQ(Dictionary(playerHero, 2)->front()->Lv, 1);
    EXPECT_TRUE(playerHero.HeroPassiveDamageSkillList->empty());
    ASSERT_EQ(playerHero.HeroLuckSkillList->size(), 1u);
    EXPECT_EQ(playerHero.HeroLuckSkillList->front()->Id, 145001);
    const SoliderProperty& playerSoldiers = *player.SoliderProperty;
    EXPECT_EQ(playerSoldiers.SoliderNum, 10);
    EXPECT_EQ(playerSoldiers.WeaponAtk, "mofaqiu_Golden");
    EXPECT_EQ(*playerSoldiers.TrueShotTypeList, (std::vector<int>{1, 2}));
    EXPECT_FLOAT_EQ(playerSoldiers.PassiveSkillDictionary->at(7)->front()->Range, 1);

    ASSERT_TRUE(data.EnemyActorProperty->contains(0));
    ASSERT_EQ(data.EnemyActorProperty->at(0)->size(), 1u);
    const ActorProperty& enemy = *data.EnemyActorProperty->at(0)->front();
    EXPECT_EQ(enemy.Group, 1);
    EXPECT_FALSE(enemy.IsPlayer);
    // 141015 at level 5 is of type 0: the hero's passive damage list.
    ASSERT_EQ(enemy.HeroProperty->HeroPassiveDamageSkillList->size(), 1u);
    EXPECT_EQ(enemy.HeroProperty->HeroPassiveDamageSkillList->front()->Lv, 5);
    EXPECT_FALSE(Dictionary(*enemy.HeroProperty, 2));
    EXPECT_FLOAT_EQ(enemy.SoliderProperty->PassiveSkillDictionary->at(7)->front()->Range, 2);
    EXPECT_EQ(enemy.SoliderProperty->SoliderNum, 6);

    EXPECT_EQ(data.PlayerSkillData->JobSkillList->back()->Id, 142001);
    EXPECT_EQ(data.EnemySkillData->JobSkillList->back()->Id, 142003);
    ASSERT_EQ(data.TDData->size(), 5u);
    for (int pos = 0; pos < 5; ++pos) {
        EXPECT_EQ((*data.TDData)[pos]->Pos, pos);
        EXPECT_EQ((*data.TDData)[pos]->stage, 2);
    }
    ASSERT_TRUE(data.mNpcHelpPlayerData);
    EXPECT_EQ(data.mNpcHelpPlayerData->NpcTalkID, 1001);
    ASSERT_EQ(data.mNpcHelpPlayerData->ActorPropertyList->size(), 1u);
    EXPECT_EQ(data.mNpcHelpPlayerData->ActorPropertyList->front()->HeroProperty->Name, "Hero20");
    EXPECT_FALSE(scene->isLoadFinish) << "the units come with OnInit, after the preload";
}

TEST_F(TestBattleSceneTest, ASkillMissingFromTheFileIsAppendedAndReachesAHeroOnlyAtLevelOne) {
    WriteSkillFile({Record(kSecondSkill, 1, 2)});
    tool->Lv = 2;
    TestBattle test = TestBattleEntry().create(*battleObject);
    test.Init(Manager());
    auto* scene = dynamic_cast<TestBattleScene*>(test.scene.get());
    ASSERT_EQ(scene->LocalPBSkill->PBSkillList.size(), 2u);
    EXPECT_EQ(scene->LocalPBSkill->PBSkillList.back()->Id, kTestedSkill);
    EXPECT_EQ(scene->LocalPBSkill->PBSkillList.back()->Lv, 2);
    const HeroProperty& hero = *Manager().battleSystemData->PlayerActorProperty->front()->HeroProperty;
    EXPECT_FALSE(Dictionary(hero, 3)) << "the hero's level of the tested skill is 1";
    EXPECT_TRUE(Dictionary(hero, 2));
}

TEST_F(TestBattleSceneTest, WithoutASkillFileNothingIsSetUpAndTheBattleNeverOpens) {
    std::filesystem::remove(HotTablePath("PBSkill"));
    LogCapture log;
    TestBattleScene* scene = StartTest();
    ASSERT_NE(scene, nullptr);
    Frames(200);
    EXPECT_TRUE(log.Contains("PBSkill"));
    EXPECT_FALSE(scene->isLoadFinish);
    EXPECT_FALSE(scene->playerRoles_);
    EXPECT_TRUE(Manager().battleSystemData->PlayerActorProperty == nullptr ||
                Manager().battleSystemData->PlayerActorProperty->empty());
    EXPECT_EQ(SceneState(), FSMStateID::ReadyState);
}

TEST_F(TestBattleSceneTest, WithoutAGameTheDriverRunsTheWholeBattleFromTheBuiltInInputToItsResult) {
    LogCapture log;
    battleObject->AddComponent<BattleSystemControl>(); // no game manager: its start runs the test routine
    Frames(1);
    TestBattleScene* scene = battleObject->GetComponent<TestBattleScene>().Alive();
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(Manager().battleScene.get(), static_cast<IBattleScene*>(scene));
    ASSERT_TRUE(RunUntilLoaded(*scene));

    // One hero and ten soldiers against one hero, six soldiers and five two-tower points.
    ASSERT_TRUE(scene->playerRoles_ && scene->enemyRoles_ && scene->TDRoleCtrls_);
    EXPECT_EQ(scene->playerRoles_->size(), 11u);
    EXPECT_EQ(scene->enemyRoles_->size(), 7u);
    EXPECT_EQ(scene->TDRoleCtrls_->size(), 10u);
    const TotalActorCount& count = scene->battleSystemData->TotalActorCount;
    EXPECT_EQ(count.PlayerCount, 11);
    EXPECT_EQ(count.CurPlayerCount, 11);
    EXPECT_FLOAT_EQ(count.EnemyCount, 17);
    EXPECT_TRUE(scene->playerRoleMap_->contains(6));
    EXPECT_TRUE(scene->enemyRoleMap_->contains(1));
    EXPECT_TRUE(Manager().playerSkillManager && Manager().enemySkillManager);
    EXPECT_TRUE(wall->activeSelf());
    EXPECT_TRUE(log.Contains("总兵力:11,17"));
    // Tower slot 0 on background 10001 has two attack points.
    for (const RoleHandle& tower : *scene->TDRoleCtrls_) {
        ASSERT_TRUE(tower->atkPosArr);
        EXPECT_EQ(tower->atkPosArr->size(), tower->HeroInfo->TDProperty->Pos % 4 == 0 ? 2u : 1u);
    }

    Frames(10); // the manager's poll, then the opening (no game: its callback runs at once)
    EXPECT_EQ(SceneState(), FSMStateID::PlayingState);
    EXPECT_FALSE(scene->WaitBattleEnd());

    // The player's side falls: the battle ends with its result line.
    for (const RoleHandle& unit : std::vector(*scene->playerRoles_))
        scene->RemoveBattleActor(unit);
    EXPECT_EQ(count.CurPlayerCount, 0);
    Frames(4);
    EXPECT_EQ(SceneState(), FSMStateID::EndState);
    EXPECT_TRUE(log.Contains("Player is Fail !!!"));
    EXPECT_FALSE(log.Contains("Player is Win !!!"));

    // The close leaves the scene as it was; destroying the component drops the references to it.
    Manager().OnClose();
    EXPECT_EQ(scene->playerRoles_->size(), 0u);
    EXPECT_EQ(scene->enemyRoles_->size(), 7u);
    DestroyImmediate(scene);
    EXPECT_FALSE(control->battleScene);
}

TEST_F(TestBattleSceneTest, AClosedBattleMakesNoUnitsWhileItLoadsAndIsLeftAsItWasOnceLoaded) {
    TestBattleScene* scene = StartTest();
    ASSERT_NE(scene, nullptr);
    Frames(2); // the preload runs
    Manager().OnClose();
    Frames(200); // past the delayed OnInit
    EXPECT_FALSE(scene->isLoadFinish);
    EXPECT_FALSE(scene->playerRoles_) << "no units for a closed battle";
    EXPECT_EQ(SceneState(), FSMStateID::Null);

    // Loaded and waiting in Ready: the close stops the machine and changes nothing of the scene.
    TestBattleScene* second = nullptr;
    {
        DestroyImmediate(scene);
        second = StartTest();
        ASSERT_NE(second, nullptr);
        ASSERT_TRUE(RunUntilLoaded(*second));
    }
    EXPECT_EQ(SceneState(), FSMStateID::ReadyState);
    Manager().OnClose();
    EXPECT_EQ(SceneState(), FSMStateID::Null);
    EXPECT_EQ(second->playerRoles_->size(), 11u);
    EXPECT_TRUE(second->isInitEnd);

    // Playing: the close stops the machine before any result, and the battle stays where it was.
    DestroyImmediate(second);
    TestBattleScene* third = StartTest();
    ASSERT_NE(third, nullptr);
    ASSERT_TRUE(RunUntilLoaded(*third));
    Frames(10); // the manager's poll and its opening notification
    StepScene();
    ASSERT_EQ(SceneState(), FSMStateID::PlayingState);
    LogCapture log;
    Manager().OnClose();
    EXPECT_EQ(SceneState(), FSMStateID::Null);
    for (const RoleHandle& unit : std::vector(*third->playerRoles_))
        third->RemoveBattleActor(unit); // a unit that dies after the close
    Frames(10);
    EXPECT_FALSE(log.Contains("Player is")) << "no result for a closed battle";
    EXPECT_EQ(SceneState(), FSMStateID::Null);
}

#ifdef GARRISON_HEDGING_GAME_FIXTURE
// The hedging game side's facade records the notifications and runs the opening callback at once.
TEST_F(TestBattleSceneTest, WithAGameItsFacadeHearsTheOpeningAndTheTopBarAndTheBattleIsWon) {
    testing::LoadGame(GARRISON_HEDGING_GAME_FIXTURE);
    auto call = [](const char* method) { return testing::CallGame("AppFacade", method); };
    call("Reset");
    LogCapture log;
    TestBattleScene* scene = StartTest();
    ASSERT_NE(scene, nullptr);
    ASSERT_TRUE(RunUntilLoaded(*scene));
    Frames(10);
    StepScene(); // with a game manager no driver runs: the scene machine is stepped here
    EXPECT_EQ(SceneState(), FSMStateID::PlayingState);
    std::string notes = call("TakeNotes").AsString();
    EXPECT_NE(notes.find("OPEN_TEST_BATTLE_UI"), std::string::npos) << notes;
    EXPECT_NE(notes.find("OPEN_BATTLE_TWEEN"), std::string::npos) << notes;

    // Every tower and the enemy hero fall: the player wins although enemy soldiers remain.
    for (const RoleHandle& tower : std::vector(*scene->TDRoleCtrls_))
        scene->RemoveBattleActor(tower);
    EXPECT_FALSE(scene->WaitBattleEnd()) << "the enemy hero still stands";
    scene->RemoveBattleActor(scene->enemyHeroRoles_->front());
    EXPECT_TRUE(scene->WaitBattleEnd());
    notes = call("TakeNotes").AsString();
    EXPECT_NE(notes.find("UPDATE_TOP_UI"), std::string::npos) << notes;
    StepScene();
    EXPECT_EQ(SceneState(), FSMStateID::EndState);
    EXPECT_TRUE(log.Contains("Player is Win !!!"));
}
#endif

} // namespace
} // namespace garrison
