/*
 * Keeps one constant table from battle type to the names and the create function of that type's
 * scene, and answers lookups in it. ModeCatalog hands out the whole table, while FindMode searches
 * it for a single type. The test battle has no battle type and its create function takes a scene
 * object instead of the manager, so it sits in a row of its own behind TestBattleEntry. Nothing
 * here is written at run time, so the calls need no order and callers may keep the pointers and
 * spans they get.
 */
#include "battle/modes/mode_catalog.h"

#include "battle/modes/ag_copy_battle_scene.h"
#include "battle/modes/arean_battle_scene.h"
#include "battle/modes/city_boss_battle_scene.h"
#include "battle/modes/city_point_battle_scene.h"
#include "battle/modes/death_hedging_battle_scene.h"
#include "battle/modes/fb_battle_scene.h"
#include "battle/modes/hero_story_battle_scene.h"
#include "battle/modes/invade_battle_scene.h"
#include "battle/modes/king_way_battle_scene.h"
#include "battle/modes/plunder_battle_scene.h"
#include "battle/modes/plunder_report_battle_scene.h"
#include "battle/modes/team_copy_battle_scene.h"
#include "battle/modes/test_battle_scene.h"
#include "battle/modes/tower_pass_battle_scene.h"
#include "battle/modes/union_plunder_battle_scene.h"

#include <algorithm>
#include <array>

namespace garrison {

namespace {

// One row a battle type with a mode, in the order of the types.
constexpr std::array<ModeRow, 15> kModes{{
    {BattleType::PVE, "StartFBBattleScene", "StartFBBattleScene", "FBBattleScene", "OPEN_FB_BATTLE_UI",
     &FBBattleScene::Create},
    {BattleType::Arena, "StartAreanBattleScene", "StartAreanBattleScene", "AreanBattleScene", "OPEN_AREAN_BATTLE_UI",
     &AreanBattleScene::Create},
    {BattleType::Team, "StartTeamBattleScene", "StartTeamBattleScene", "TeamCopyBattleScene", "OPEN_TEAM_BATTLE_UI",
     &TeamCopyBattleScene::Create},
    {BattleType::UnionPlunder, "StartUnionPlunderBattleScene", "StartUnionPlundertBattleScene",
     "UnionPlunderBattleScene", "OPEN_PLUNDER_BATTLE_UI", &UnionPlunderBattleScene::Create},
    {BattleType::CityPoint, "StartCityPointBattleScene", "StartCityPointBattleScene", "CityPointBattleScene",
     "OPEN_CITY_POINT_BATTLE_UI", &CityPointBattleScene::Create},
    {BattleType::CityBoss, "StartCityBossBattleScene", "StartCityBossBattleScene", "CityBossBattleScene",
     "OPEN_CITYBOSS_BATTLE_UI", &CityBossBattleScene::Create},
    {BattleType::PVP, "StartPlunderBattleScene", "StartPlunderBattleScene", "PlunderBattleScene",
     "OPEN_PLUNDER_BATTLE_UI", &PlunderBattleScene::Create},
    {BattleType::Invade, "StartInvadeBattleScene", "StartInvadeBattleScene", "InvadeBattleScene",
     "OPEN_INVADE_BATTLE_UI", &InvadeBattleScene::Create},
    {BattleType::Hedging, "StartHedgingBattleScene", "StartHedgingBattleScene", "HedgingBattleScene",
     "OPEN_FB_BATTLE_UI", &HedgingBattleScene::Create},
    {BattleType::DeathHedging, "StartDeathHedgingBattleScene", "StartDeathHedgingBattleScene",
     "DeathHedgingBattleScene", "OPEN_FB_BATTLE_UI", &DeathHedgingBattleScene::Create},
    {BattleType::PlunderReport, "StartPlunderReportBattleScene", "StartPlunderReportBattleScene",
     "PlunderReportBattleScene", "OPEN_PLUNDER_BATTLE_UI", &PlunderReportBattleScene::Create},
    {BattleType::HeroStory, "StartHeroStoryBattleScene", "StartHeroStoryBattleScene", "HeroStoryBattleScene",
     "OPEN_FB_BATTLE_UI", &HeroStoryBattleScene::Create},
    {BattleType::TowerPass, "StartTowerPassBattleScene", "StartTowerPassBattleScene", "TowerPassBattleScene",
     "OPEN_FB_BATTLE_UI", &TowerPassBattleScene::Create},
    {BattleType::KingWay, "StartKingWayBattleScene", "StartKingWayBattleScene", "KingWayBattleScene",
     "OPEN_FB_BATTLE_UI", &KingWayBattleScene::Create},
    {BattleType::AGCopy, "StartAGCopyBattleScene", "StartAGCopyBattleScene", "AGCopyBattleScene", "OPEN_FB_BATTLE_UI",
     &AGCopyBattleScene::Create},
}};

// Kept out of kModes so that FindMode can never return it and a walk over the catalog does not
// meet it.
constexpr TestBattleRow kTestBattle{"TestBattleScene", "OPEN_TEST_BATTLE_UI", &TestBattleScene::Create};

} // namespace

// The span looks straight into the constant table, so it stays valid for the whole run and costs
// no copy.
std::span<const ModeRow> ModeCatalog() {
    return kModes;
}

// A linear search that returns the first match, so a second row of the same type would never be
// found. The size of kModes must match its rows: a spare row would be zero-filled and would answer
// for the battle type of value 0.
const ModeRow* FindMode(BattleType type) {
    auto it = std::find_if(kModes.begin(), kModes.end(), [type](const ModeRow& row) { return row.type == type; });
    // The end iterator must not be dereferenced, so a type without a row becomes null here;
    // callers have to test for it. The pointer refers to the table itself and is not theirs to
    // free.
    return it == kModes.end() ? nullptr : &*it;
}

const TestBattleRow& TestBattleEntry() {
    return kTestBattle;
}

} // namespace garrison
