// The battle scene set-up: passive skills at creation, the start skills (mount, carry with its counters, harem)
// and the carry-skill show.

#include "game_calls.h"
#include "scene_fixture.h"

#include "battle/core/battle_audio_cache.h"
#include "battle/skills/skill_feature.h"
#include "battle/units/a_star.h"
#include "engine/layers.h"
#include "engine/physics/collider2d.h"
#include "engine/render/sprite_renderer.h"
#include "engine/render/texture.h"
#include "engine/routine.h"
#include "log_capture.h"
#include "scripthost/script_host_manager.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace garrison::testing {
namespace {

// Reduces the releases to their ids in the order they happened. A release without a skill becomes
// -1, so it shows up in a comparison instead of crashing it.
std::vector<int> IdsOf(const std::vector<SkillRelease>& released) {
    std::vector<int> ids;
    for (const SkillRelease& r : released)
        ids.push_back(r.skill ? r.skill->Id : -1);
    return ids;
}

// The list and its records are dereferenced without a check, so neither may be null here.
std::vector<int> IdsOf(const SkillList& skills) {
    std::vector<int> ids;
    for (const SkillRecord& s : *skills)
        ids.push_back(s->Id);
    return ids;
}

using Passives = BattleSceneTest;

// Kinds 1, 6 and 7 are looked at in that order, and the first kind a unit lacks ends the look.
TEST_F(Passives, ChainKindsOneSixSevenAndStopAtTheFirstMissingKind) {
    struct Case {
        const char* name;
        std::vector<int> kinds;
        int soldierType;
        std::vector<int> released; // skill ids: kind 1 is 100, kind 7 is 700
        size_t repeating;          // kind-6 routines started
    };
    // With kinds 1 and 7 the look ends at the absent 6, so 700 is not released although the
    // soldier type matches. With type 3 the kind-7 skill, which carries 2, is held back, but the
    // kind-6 routine has already been started.
    const Case cases[] = {
        {"all three, matching type", {1, 6, 7}, 2, {100, 700}, 1},
        {"all three, other type", {1, 6, 7}, 3, {100}, 1},
        {"kind 6 alone", {6}, 2, {}, 0},
        {"kinds 6 and 7", {6, 7}, 2, {}, 0},
        {"kinds 1 and 7", {1, 7}, 2, {100}, 0},
        {"kind 1 alone", {1}, 2, {100}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        scene->released.clear();
        // The helper makes new lists when the map is null. Dropping the map lets group 0 be filed
        // afresh in each case.
        scene->SetplayerRoleMap(nullptr);
        RoleList group = Group(true, 0, 0);
        RoleHandle hero = group->front();
        hero->HeroInfo->SoliderProperty->SoldierType = c.soldierType;
        hero->HeroInfo->PassiveSkillDictionary = std::make_shared<OrderedMap<int, SkillList>>();
        for (int kind : c.kinds) {
            SkillRecord skill = kind == 1   ? Skill(100, 0, 1.0f) // PassiveValue 1: always fires
                                : kind == 6 ? Skill(600, 0, 30.0f)
                                            : Skill(700, 0, 2.0f);
            hero->HeroInfo->PassiveSkillDictionary->emplace(kind, Skills({skill}));
        }
        // Other routines may already be waiting, so the test counts the difference and not the
        // total.
        const size_t waiting = Routines::SuspendedCount();
        scene->OnCreateRolePassivaSkill(group);
        EXPECT_EQ(IdsOf(scene->released), c.released);
        EXPECT_EQ(Routines::SuspendedCount() - waiting, c.repeating);
        for (const SkillRelease& r : scene->released)
            EXPECT_EQ(r.caster, hero);
        // Where nothing was released there is no behaviour to look at, so those cases are left
        // out.
        if (!c.released.empty()) {
            ASSERT_TRUE(hero->skillbehavior);
            EXPECT_EQ(hero->skillbehavior->skillProperty()->Id, c.released.back()); // the unit's current one
        }
        // The kind-6 routine repeats and would outlive its case, still running while the next one
        // is set up.
        EnumCoroutine::Instance().StopAllRoutines();
    }
}

TEST_F(Passives, KindOneFiresByChance) {
    RoleList group = Group(false, 3, 0);
    RoleHandle hero = group->front();
    hero->HeroInfo->PassiveSkillDictionary = std::make_shared<OrderedMap<int, SkillList>>();
    hero->HeroInfo->PassiveSkillDictionary->emplace(1, Skills({Skill(1, 0, 0.25f)}));
    // A value of 0.25 should give about 500 releases in 2000 tries. The tolerance of 0.05 allows
    // 400 to 600, roughly five standard deviations, so an unlucky run is very unlikely to fail.
    constexpr int kTries = 2000;
    for (int i = 0; i < kTries; ++i)
        scene->OnCreateRolePassivaSkill(group);
    const double share = static_cast<double>(scene->released.size()) / kTries;
    EXPECT_NEAR(share, 0.25, 0.05);
    EXPECT_FALSE(scene->released.front().isPlayer);
}

using StartSkills = BattleSceneTest;

TEST_F(StartSkills, MountSkillsRunThePlayersThenTheEnemysWithoutACaster) {
    data->PlayerSkillData->MountSkillList = Skills({Skill(1, 0), Skill(2, 0)});
    data->EnemySkillData->MountSkillList = Skills({Skill(3, 0)});
    scene->OnMountSkill();
    // The order matters as well as the set: both of the player's skills come before the enemy's,
    // each side in list order.
    EXPECT_EQ(IdsOf(scene->released), (std::vector<int>{1, 2, 3}));
    EXPECT_TRUE(scene->released[1].isPlayer);
    EXPECT_FALSE(scene->released[2].isPlayer);
    for (const SkillRelease& r : scene->released)
        EXPECT_TRUE(r.caster.IsNull());
}

TEST_F(StartSkills, HaremListStopsAtASoldierTypeBuffWhenTheSideHasNoHeroes) {
    // Creates the side's lists but puts nobody in them, which is the situation this test needs.
    Side(true);
    SkillList harem = Skills({Skill(3, 3), Skill(26, 26), Skill(7, 7, 2), Skill(4, 4)});
    scene->HaremSkill(harem, true);
    // Skill 3 runs and 26 leaves no release. The type-7 buff finds no hero and ends the whole
    // list, so skill 4 is never reached.
    EXPECT_EQ(IdsOf(scene->released), (std::vector<int>{3}));
}

TEST_F(StartSkills, SoldierTypeBuffActsOncePerHeroOfThatTypeOnACopy) {
    // The groups lead soldiers of type 2, 3 and 2, and the buff is meant for type 2, so the first
    // and the third hero should get it.
    const int types[] = {2, 3, 2};
    std::vector<RoleHandle> heroes;
    for (int g = 0; g < 3; ++g) {
        heroes.push_back(Group(false, g, 1)->front());
        heroes.back()->HeroInfo->SoliderProperty->SoldierType = types[g];
    }
    SkillRecord buff = Skill(70, 7, 2);
    buff->TargetType = 3;
    buff->BufType = "1";
    // Skill 27 leaves no release but does not end the list. The last skill shows that the list
    // goes on after the buff once the side has heroes.
    scene->HaremSkill(Skills({Skill(27, 27), buff, Skill(5, 5)}), false);

    // The buff runs twice, for groups 0 and 2, and then skill 5 runs once.
    ASSERT_EQ(IdsOf(scene->released), (std::vector<int>{70, 70, 5}));
    EXPECT_EQ(scene->released[0].caster, heroes[0]);
    EXPECT_EQ(scene->released[1].caster, heroes[2]);
    for (int i = 0; i < 2; ++i) {
        const SkillRecord& copy = scene->released[i].skill;
        // Compared as pointers: each hero's release must carry a record of its own, because its
        // target fields are rewritten from 3 to 8. Writing into the shared record would change the
        // configuration for later battles.
        EXPECT_NE(copy, buff);
        EXPECT_EQ(copy->TargetType, 8);
        EXPECT_EQ(copy->BufType, "8");
        EXPECT_EQ(copy->PassiveValue, 2);
        EXPECT_FALSE(scene->released[i].isPlayer);
    }
    EXPECT_EQ(buff->TargetType, 3); // the configuration record itself is left alone
    EXPECT_EQ(buff->BufType, "1");
}

using Carry = BattleSceneTest;

SkillRecord ChildSkill(const std::shared_ptr<SkillFeature>& feature) {
    // A feature without a counter has no child behaviour, which is reported as a null skill.
    auto child = feature->m_skillBehavior->childSkillBehavior();
    return child ? child->skillProperty() : nullptr;
}

// A counter (type 8) names the opposing carry skill it counters in its PassiveValue. It becomes the child of
// that skill's show, leaving its own list; one whose target is not carried is dropped and never shown.
TEST_F(Carry, CountersPairWithTheSkillTheyNameAndTheUnmatchedAreDropped) {
    // Skill 20 counters the enemy's 7, and skill 10 counters the player's 5. Skill 11 names 99,
    // which nobody carries, so it has no partner.
    SkillRecord a = Skill(5, 1), e = Skill(20, 8, 7);
    SkillRecord c = Skill(10, 8, 5), f = Skill(7, 2), d = Skill(11, 8, 99);
    data->PlayerSkillData->CarrySkillList = Skills({a, e});
    data->EnemySkillData->CarrySkillList = Skills({c, f, d});

    // The call also edits both carry lists, as the last two checks show, so a second call would
    // start from the shortened lists.
    auto [player, enemy] = scene->PairCarrySkills();
    ASSERT_EQ(player.size(), 1u);
    ASSERT_EQ(enemy.size(), 1u);
    // The show uses the carried record itself, not a copy.
    EXPECT_EQ(player[0]->m_skillBehavior->skillProperty(), a);
    EXPECT_TRUE(player[0]->m_skillBehavior->IsPlayer());
    EXPECT_EQ(ChildSkill(player[0]), c);
    // The counter keeps its own side: it hangs under the player's skill but still acts for the
    // enemy.
    EXPECT_FALSE(player[0]->m_skillBehavior->childSkillBehavior()->IsPlayer());
    EXPECT_TRUE(player[0]->m_Feature);

    EXPECT_EQ(enemy[0]->m_skillBehavior->skillProperty(), f);
    EXPECT_EQ(ChildSkill(enemy[0]), e);
    EXPECT_TRUE(enemy[0]->m_skillBehavior->childSkillBehavior()->IsPlayer());
    // The player's entry has its feature and the enemy's has none, even though both have a counter
    // attached.
    EXPECT_FALSE(enemy[0]->m_Feature);

    // Skill 20 has moved under the enemy's skill 7 and so left this list.
    EXPECT_EQ(IdsOf(data->PlayerSkillData->CarrySkillList), (std::vector<int>{5}));
    // Skill 10 was paired and 11 was dropped, and both are gone from the list.
    EXPECT_EQ(IdsOf(data->EnemySkillData->CarrySkillList), (std::vector<int>{7}));
}

TEST_F(Carry, FeaturesComeFromTheLastCarrySkillToTheFirst) {
    data->PlayerSkillData->CarrySkillList = Skills({Skill(1, 1), Skill(2, 1), Skill(3, 1)});
    // Skills 5 and 6 both counter the player's skill 2, but a skill can take one child.
    data->EnemySkillData->CarrySkillList = Skills({Skill(4, 1), Skill(5, 8, 2), Skill(6, 8, 2)});
    auto [player, enemy] = scene->PairCarrySkills();
    ASSERT_EQ(player.size(), 3u);
    // The result runs backwards: list 1, 2, 3 becomes 3, 2, 1, so skill 2 sits in the middle at
    // place 1.
    EXPECT_EQ(player[0]->m_skillBehavior->skillProperty()->Id, 3);
    EXPECT_EQ(player[2]->m_skillBehavior->skillProperty()->Id, 1);
    EXPECT_EQ(ChildSkill(player[1])->Id, 5); // the first counter found; the second stays for no one
    EXPECT_EQ(ChildSkill(player[0]), nullptr);
    ASSERT_EQ(enemy.size(), 1u);
    EXPECT_EQ(enemy[0]->m_skillBehavior->skillProperty()->Id, 4);
    // Skill 5 was taken out when it was paired. Skill 6 remains in the list because its target
    // exists, yet it gets no show of its own: the enemy has one feature.
    EXPECT_EQ(IdsOf(data->EnemySkillData->CarrySkillList), (std::vector<int>{4, 6}));
}

// With no carry skills the show still lasts about a second (the camera's pause) and then lets the start go on.
TEST_F(Carry, ShowWithoutCarrySkillsEndsAfterAboutASecond) {
    scene->OnCarrySkill();
    EXPECT_FALSE(scene->onStart);
    const int before = BattleNotify::SkippedCount();
    Frames(40); // 0.89 s
    EXPECT_FALSE(scene->onStart);
    // 48 frames are about 1.07 s, just past the pause of one second.
    Frames(8);
    EXPECT_TRUE(scene->onStart);
    EXPECT_EQ(BattleNotify::SkippedCount() - before, 1); // "BattleCarry_CLOSE"
}

// Unfeatured enemy skills start half a second apart; the start waits for the longest play time after the last.
TEST_F(Carry, EnemySkillsStartHalfASecondApartAndTheStartWaitsForTheLongest) {
    data->EnemySkillData->CarrySkillList = Skills({Skill(1, 1), Skill(2, 1)});
    auto [player, enemy] = scene->PairCarrySkills();
    ASSERT_EQ(enemy.size(), 2u);
    // The features run from last to first, so this long play time belongs to skill 2, which is
    // shown first. The skill shown second is the short one, which makes the longest time differ
    // from the last one.
    enemy[0]->m_skillBehavior->SetPlayTime(2.0f);
    enemy[1]->m_skillBehavior->SetPlayTime(0.5f);
    scene->onStart = false;
    EnumCoroutine::Instance().StartRoutine(scene->PlayCarrySkill(player, enemy));

    Frames(47); // the 1 s pause after the player's part
    EXPECT_EQ(scene->released.size(), 1u);
    // 60 frames are about 1.33 s. The second skill is due at about 1.5 s, so there is still one
    // release.
    Frames(13);
    EXPECT_EQ(scene->released.size(), 1u);
    // 72 frames are 1.6 s, so the second skill has started.
    Frames(12); // 0.5 s after the first
    EXPECT_EQ(scene->released.size(), 2u);
    Frames(98); // 3.8 s: the second was found over at 2 s, and the first plays 2 s
    EXPECT_FALSE(scene->onStart);
    // The wait of 2 s begins at about 2 s, so the start is due near 4 s. The checks at 170 and 190
    // frames, about 3.8 s and 4.2 s, lie on either side of it.
    Frames(20);
    EXPECT_TRUE(scene->onStart);
}

TEST_F(Carry, ShowStopsQuietlyWhenTheBattleIsClosedUnderIt) {
    scene->OnCarrySkill();
    // Counted after the show has started, so that just the notices sent from here on matter.
    const int before = BattleNotify::SkippedCount();
    // The manager and the fixture both hold the scene, so both have to let go for the battle to
    // vanish under the waiting routine.
    manager->battleScene = nullptr;
    scene.reset();
    // About 2.2 s, well beyond the moment when the show would have ended and sent its closing
    // notice.
    EXPECT_NO_THROW(Frames(100));
    EXPECT_EQ(BattleNotify::SkippedCount(), before);
}

using Filing = SpawnSceneTest;

std::vector<RoleHandle> Concat(std::initializer_list<RoleList> lists) {
    std::vector<RoleHandle> all;
    for (const RoleList& l : lists)
        all.insert(all.end(), l->begin(), l->end());
    return all;
}

TEST_F(Filing, FilesEachGroupHeroFirstAndOnlyTheFirstEnemyWave) {
    data->PlayerActorProperty->push_back(Entry(true, 4, 2));
    data->PlayerActorProperty->push_back(Entry(true, 1, 3));
    Enemy(0, {Entry(false, 0, 1)});
    // The second wave has another group number and more soldiers, so filing it too soon would show
    // in the map and in the counts.
    Enemy(1, {Entry(false, 2, 5)});
    scene->CreateHeroAndSolider();

    RoleMap mine = scene->playerRoleMap();
    ASSERT_EQ(mine->size(), 2u);
    EXPECT_EQ(mine->begin()->first, 4); // insertion order
    RoleList four = mine->at(4), one = mine->at(1);
    ASSERT_EQ(four->size(), 3u);
    ASSERT_EQ(one->size(), 4u);
    EXPECT_EQ(four->front()->HeroInfo->AcotrType, ActorType::Hero);
    for (size_t i = 1; i < four->size(); ++i) {
        EXPECT_EQ((*four)[i]->HeroInfo->AcotrType, ActorType::Soldier);
        // Soldiers number themselves from 0 while the hero takes place 0 of the list, so the unit
        // at place i has the index i - 1.
        EXPECT_EQ((*four)[i]->Index, static_cast<int>(i - 1));
    }
    // The side's full list keeps the groups together, each in its own order, in the order in which
    // they were filed.
    EXPECT_EQ(*scene->playerRoles(), Concat({four, one}));
    EXPECT_EQ(*scene->playerHeroRoles(), (std::vector<RoleHandle>{four->front(), one->front()}));
    EXPECT_EQ(scene->playerSoldierRoles()->size(), 5u);

    ASSERT_TRUE(scene->enemyRoleMap());
    EXPECT_EQ(scene->enemyRoleMap()->size(), 1u);
    // One hero and one soldier of wave 0; with wave 1 filed as well there would be 8.
    EXPECT_EQ(scene->enemyRoles()->size(), 2u);
    EXPECT_FALSE(scene->enemyRoles()->front()->HeroInfo->IsPlayer);

    // The manager's troop counters see the same lists.
    scene->InitTotalActorNum();
    // Group 4 has 3 units and group 1 has 4, heroes included.
    EXPECT_EQ(data->TotalActorCount.PlayerCount, 7);
    EXPECT_EQ(data->TotalActorCount.EnemyCount, 2);
}

TEST_F(Filing, WithoutEnemiesTheEnemyRegistryStaysAbsentAndNoPassiveStarts) {
    auto entry = Entry(true, 0, 1);
    entry->HeroProperty->PassiveSkillDictionary = std::make_shared<OrderedMap<int, SkillList>>();
    // With the value 1.0 the passive fires for certain, so the absence of a release below can't be
    // bad luck.
    entry->HeroProperty->PassiveSkillDictionary->emplace(1, Skills({Skill(9, 0, 1.0f)}));
    data->PlayerActorProperty->push_back(entry);
    scene->CreateHeroAndSolider();
    EXPECT_EQ(scene->playerRoles()->size(), 2u);
    // The registry is null here, not empty, so code that reads the enemy side has to allow for
    // that.
    EXPECT_EQ(scene->enemyRoleMap(), nullptr);
    EXPECT_EQ(scene->enemyRoles(), nullptr);
    EXPECT_TRUE(scene->released.empty());

    // With an enemy, the same entry's passive fires at creation.
    data->PlayerActorProperty->clear();
    // Clears the registry of the first build, so the second one starts without group 0 already
    // filed.
    scene->SetplayerRoleMap(nullptr);
    data->PlayerActorProperty->push_back(entry);
    Enemy(0, {Entry(false, 0, 0)});
    scene->CreateHeroAndSolider();
    EXPECT_EQ(IdsOf(scene->released), (std::vector<int>{9}));
}

// Bad entries from the game are logged one line each and skipped; the rest of the battle is built.
TEST_F(Filing, SkipsAGroupGivenTwiceAnEntryWithoutAnchorAndAMissingWave) {
    data->PlayerActorProperty->push_back(Entry(true, 2, 1));
    // The second entry has four soldiers and the first has one, so the size of the group tells
    // which of them was kept.
    data->PlayerActorProperty->push_back(Entry(true, 2, 4));
    // The scene has anchors "0" to "8", so a group 12 has no place to stand.
    data->PlayerActorProperty->push_back(Entry(true, 12, 1));
    data->PlayerActorProperty->push_back(nullptr);
    data->PlayerActorProperty->push_back(Entry(true, 5, 0));
    Enemy(3, {Entry(false, 0, 1)});
    LogCapture log;
    scene->CreateHeroAndSolider();

    EXPECT_TRUE(log.Contains("group 2 of the player side is given twice"));
    EXPECT_TRUE(log.Contains("a missing side entry"));
    EXPECT_TRUE(log.Contains("no wave 0"));
    RoleMap mine = scene->playerRoleMap();
    ASSERT_EQ(mine->size(), 2u);
    EXPECT_EQ(mine->at(2)->size(), 2u); // the first entry of group 2
    EXPECT_EQ(mine->at(5)->size(), 1u);
    // Group 2 gives a hero and a soldier and group 5 a hero alone, three units in all.
    EXPECT_EQ(scene->playerRoles()->size(), 3u);
    EXPECT_EQ(scene->playerHeroRoles()->size(), 2u);
    // Enemy entries exist, but none for wave 0, so the registry is made and stays empty. With no
    // entries at all it would be null.
    ASSERT_TRUE(scene->enemyRoleMap());
    EXPECT_TRUE(scene->enemyRoleMap()->empty());
}

using Battlefield = SpawnSceneTest;

// Background tiles are "Texture/BattleScreen/{name}/{name}_{n}"; each test tile is n + 1 pixels wide.
void WriteTiles(const std::string& name, int count) {
    const auto folder = SpawnSceneTest::Root() / "Resources" / "HotUpdate" / "Texture" / "BattleScreen" / name;
    std::filesystem::create_directories(folder);
    // The stream is a temporary that closes at the end of the statement, so a tile is fully
    // written before the scene loads it.
    for (int n = 0; n < count; ++n)
        std::ofstream(folder / (name + "_" + std::to_string(n) + ".svg"))
            << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << n + 1 << "\" height=\"2\"/>";
}

std::vector<Handle<TextureBackedSprite>> MapSprites(const Handle<SceneObject>& battle) {
    Handle<SceneObject> map = SceneObject::Create("Map", &battle->transform());
    std::vector<Handle<TextureBackedSprite>> sprites;
    for (int n = 0; n < 4; ++n)
        sprites.push_back(SceneObject::Create("bg", &map->transform())->AddComponent<TextureBackedSprite>());
    return sprites;
}

TEST_F(Battlefield, BackgroundFallsBackToTenThousandAndAMissingTileHasNoTexture) {
    WriteTiles("10000", 4);
    // Three tiles for a map of four, so the last one has no file.
    WriteTiles("10002", 3);
    auto sprites = MapSprites(battle);
    scene->CreateMap();
    ASSERT_EQ(scene->backGroundImg->size(), 4u);
    for (int n = 0; n < 4; ++n) {
        ASSERT_TRUE(sprites[n]->texture) << n;
        EXPECT_EQ(sprites[n]->texture->width(), n + 1);
    }

    data->BackGroundImg = "10002";
    scene->CreateMap();
    EXPECT_EQ(sprites[2]->texture->width(), 3);
    // This sprite showed a tile after the first call. The missing file must clear it, or a piece
    // of the old background would remain.
    EXPECT_EQ(sprites[3]->texture, nullptr);

    // The tear-down takes the background objects away.
    scene->BattleSceneOver();
    Frames(1);
    EXPECT_FALSE(sprites[0]);
    EXPECT_EQ(scene->backGroundImg, nullptr);
}

TEST_F(Battlefield, WallPictureShowsWithoutItsWallWhenNoTowerStandsAndThePathsSeeIt) {
    data->BackGroundImg = "10001";
    Handle<SceneObject> screen = SceneObject::Create("BattleScreen");
    Handle<SceneObject> picture =
        SceneObject::Create("Wall_10001", &SceneObject::Create("Map", &screen->transform())->transform());
    Handle<SceneObject> wall = SceneObject::Create("Wall", &picture->transform());
    // Hidden at first, so that its appearance, and that of the collider below it, must come from
    // the set-up.
    picture->SetActive(false);
    AStar& paths = AStar::Instance();
    // The block hangs under the picture and not under "Wall", so it stays in the scene when the
    // wall object is switched off.
    Handle<SceneObject> block = SceneObject::Create("gate", &picture->transform());
    block->layer = Layers::NameToLayer("Wall");
    block->transform().SetPosition({-10, 0, 0});
    block->AddComponent<BoxCollider2D>()->SetSize({2, 2});
    auto walls = [&] {
        // Places in the map may be null, so the pointer is tested before its wall mark.
        return std::count_if(paths.map.begin(), paths.map.end(), [](const PointRef& p) { return p && p->IsWall; });
    };
    const auto before = walls();

    scene->InitTDWall();
    EXPECT_TRUE(picture->activeSelf());
    EXPECT_FALSE(wall->activeSelf());
    EXPECT_GT(walls(), before); // rescanned with the picture's colliders shown
}

TEST_F(Battlefield, MissingWallPictureDoesNotStopTheSetUp) {
    data->BackGroundImg = "none";
    LogCapture log;
    EXPECT_NO_THROW(scene->InitTDWall());
    EXPECT_TRUE(log.Contains("Wall_none"));
    // The path map is still built after the picture could not be found.
    EXPECT_NE(AStar::Current(), nullptr);
}

using HelpSoldiers = SpawnSceneTest;

TEST_F(HelpSoldiers, RecreateAGroupThatDiedOutAndRaiseBothCounts) {
    data->PlayerActorProperty->push_back(Entry(true, 3, 0));
    data->PlayerActorProperty->push_back(Entry(true, 6, 0));
    Enemy(0, {Entry(false, 0, 0)});
    scene->CreateHeroAndSolider();
    scene->InitTotalActorNum();
    // The hero was the group's one unit, so removing it takes the whole group out of the map.
    scene->RemoveBattleActor(scene->playerRoleMap()->at(3)->front());
    ASSERT_FALSE(scene->playerRoleMap()->contains(3));
    ASSERT_EQ(data->TotalActorCount.CurPlayerCount, 1);

    auto help = Entry(true, 3, 1);
    const int notices = BattleNotify::SkippedCount();
    EXPECT_EQ(scene->InitHelpSolider(help, 0, nullptr, {1, 2, 0}), help);
    EXPECT_TRUE(help->SoliderProperty->Release);
    ASSERT_TRUE(scene->playerRoleMap()->contains(3));
    RoleList group = scene->playerRoleMap()->at(3);
    ASSERT_EQ(group->size(), 1u);
    RoleHandle soldier = group->front();
    EXPECT_EQ(scene->playerRoles()->back(), soldier);
    EXPECT_EQ(scene->playerSoldierRoles()->back(), soldier);
    // The current count goes from 1 to 2 and the total from 2 to 3: a helper raises both, while
    // the death before lowered just the current one.
    EXPECT_EQ(data->TotalActorCount.CurPlayerCount, 2);
    EXPECT_EQ(data->TotalActorCount.PlayerCount, 3);
    EXPECT_GE(BattleNotify::SkippedCount() - notices, 1);
    // Targeting finds the group again: it is the only one of row 1.
    EXPECT_EQ(scene->GetBattleActorList(4, true), group);

    // A second help soldier joins the living group; the enemy's counters count in whole units too.
    EXPECT_EQ(scene->InitHelpSolider(Entry(true, 3, 1), 1, nullptr, {2, 2, 0}) != nullptr, true);
    // The list fetched earlier has grown, so the helper was added to the existing group and no new
    // list was put in its place.
    EXPECT_EQ(group->size(), 2u);
    EXPECT_NE(scene->InitHelpSolider(Entry(false, 0, 1), 0, nullptr, {0, 0, 0}), nullptr);
    // One hero from the set-up and one helper.
    EXPECT_EQ(data->TotalActorCount.EnemyCount, 2.0f);
    EXPECT_EQ(data->TotalActorCount.CurEnemyCount, 2.0f);
}

TEST_F(HelpSoldiers, JoinNothingWithoutARecordAnAnchorOrASide) {
    data->PlayerActorProperty->push_back(Entry(true, 0, 0));
    scene->CreateHeroAndSolider();
    const size_t units = scene->playerRoles()->size();
    LogCapture log;
    auto noRecord = Entry(true, 0, 1);
    noRecord->SoliderProperty = nullptr;
    EXPECT_EQ(scene->InitHelpSolider(noRecord, 0, nullptr, {}), nullptr);
    EXPECT_TRUE(log.Contains("has no soldier record"));
    EXPECT_EQ(scene->InitHelpSolider(Entry(true, 11, 1), 0, nullptr, {}), nullptr);
    EXPECT_TRUE(log.Contains("group 11 has no anchor"));
    EXPECT_EQ(scene->InitHelpSolider(Entry(false, 0, 1), 0, nullptr, {}), nullptr); // no enemy side here
    EXPECT_EQ(scene->InitHelpSolider(nullptr, 0, nullptr, {}), nullptr);
    // None of the four refused calls left a unit behind in the side's list.
    EXPECT_EQ(scene->playerRoles()->size(), units);
}

class Sound : public SpawnSceneTest {
protected:
    void TearDown() override {
        ScriptHostManager::Reset(); // the game loaded here must not reach the tests after this one
        SpawnSceneTest::TearDown();
    }
};

// Without the game the battle is silent; with it, the start stops the game's own music and lends the opening
// sound to the scene for five seconds, and the close puts the battle music away.
TEST_F(Sound, StartStopsTheGamesMusicAndPlaysTheOpeningAndTheCloseTakesTheBattleMusic) {
    // Writes the two sound templates the battle asks for, with playback on awake switched off.
    for (const char* name : {"Battle_bg", "beginFight"}) {
        const auto file = Root() / "Resources" / "HotUpdate" / "AudioPrefabs" / "BattleAudio" /
                          (std::string(name) + ".template.json");
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << R"({"components": [{"type": "AudioSource", "playOnAwake": false}]})";
    }
    Handle<BattleAudioCache> audio = manager->BattleAudioCache();
    Handle<Transform> music = audio->PlayBackgroundMusic("Battle_bg");
    ASSERT_TRUE(music);
    ASSERT_EQ(music->sceneObject().name, "Battle_bg");

    // First round without a game: both calls must leave the sound list empty and the battle music
    // playing.
    ScriptHostManager::Reset();
    scene->StartSound();
    scene->StopSound();
    EXPECT_TRUE(scene->poolListObj()->empty());
    EXPECT_EQ(audio->BackgroundMusic(), music);

    LoadGame(GARRISON_BATTLE_GAME_FIXTURE);
    auto stops = [] { return CallGame("GameManager", "MusicStops").AsInt(); };
    // The game counts its own stops, so the test compares with the count before the call.
    const int64_t before = stops();
    scene->StartSound();
    EXPECT_EQ(stops() - before, 1);
    ASSERT_EQ(scene->poolListObj()->size(), 1u);
    EXPECT_EQ((*scene->poolListObj())[0]->name, "beginFight");
    // The opening sound is lent for 5 s. After 200 frames it is still listed; after 230, about 5.1
    // s, it has been taken back.
    Frames(200); // about 4.4 s
    EXPECT_EQ(scene->poolListObj()->size(), 1u);
    Frames(30);
    EXPECT_TRUE(scene->poolListObj()->empty());

    scene->StopSound();
    // The music object is switched off and the cache forgets it, so a later battle does not find
    // it as the current music.
    EXPECT_FALSE(music->sceneObject().activeSelf());
    EXPECT_FALSE(audio->BackgroundMusic());
}

} // namespace
} // namespace garrison::testing
