#include "battle/modes/mode_catalog.h"

#include "battle/modes/fb_battle_scene.h"

#include <algorithm>
#include <array>

namespace garrison {

namespace {

// The mode scene classes join this table as they are built; until then their rows have no create function.
constexpr std::array<ModeRow, 15> kModes{{
    {BattleType::PVE, "StartFBBattleScene", "StartFBBattleScene", "FBBattleScene", "OPEN_FB_BATTLE_UI",
     &FBBattleScene::Create},
    {BattleType::Arena, "StartAreanBattleScene", "StartAreanBattleScene", "AreanBattleScene", "OPEN_AREAN_BATTLE_UI",
     nullptr},
    {BattleType::Team, "StartTeamBattleScene", "StartTeamBattleScene", "TeamCopyBattleScene", "OPEN_TEAM_BATTLE_UI",
     nullptr},
    {BattleType::UnionPlunder, "StartUnionPlunderBattleScene", "StartUnionPlundertBattleScene",
     "UnionPlunderBattleScene", "OPEN_PLUNDER_BATTLE_UI", nullptr},
    {BattleType::CityPoint, "StartCityPointBattleScene", "StartCityPointBattleScene", "CityPointBattleScene",
     "OPEN_CITY_POINT_BATTLE_UI", nullptr},
    {BattleType::CityBoss, "StartCityBossBattleScene", "StartCityBossBattleScene", "CityBossBattleScene",
     "OPEN_CITYBOSS_BATTLE_UI", nullptr},
    {BattleType::PVP, "StartPlunderBattleScene", "StartPlunderBattleScene", "PlunderBattleScene",
     "OPEN_PLUNDER_BATTLE_UI", nullptr},
    {BattleType::Invade, "StartInvadeBattleScene", "StartInvadeBattleScene", "InvadeBattleScene",
     "OPEN_INVADE_BATTLE_UI", nullptr},
    {BattleType::Hedging, "StartHedgingBattleScene", "StartHedgingBattleScene", "HedgingBattleScene",
     "OPEN_FB_BATTLE_UI", nullptr},
    {BattleType::DeathHedging, "StartDeathHedgingBattleScene", "StartDeathHedgingBattleScene",
     "DeathHedgingBattleScene", "OPEN_FB_BATTLE_UI", nullptr},
    {BattleType::PlunderReport, "StartPlunderReportBattleScene", "StartPlunderReportBattleScene",
     "PlunderReportBattleScene", "OPEN_PLUNDER_BATTLE_UI", nullptr},
    {BattleType::HeroStory, "StartHeroStoryBattleScene", "StartHeroStoryBattleScene", "HeroStoryBattleScene",
     "OPEN_FB_BATTLE_UI", nullptr},
    {BattleType::TowerPass, "StartTowerPassBattleScene", "StartTowerPassBattleScene", "TowerPassBattleScene",
     "OPEN_FB_BATTLE_UI", nullptr},
    {BattleType::KingWay, "StartKingWayBattleScene", "StartKingWayBattleScene", "KingWayBattleScene",
     "OPEN_FB_BATTLE_UI", nullptr},
    {BattleType::AGCopy, "StartAGCopyBattleScene", "StartAGCopyBattleScene", "AGCopyBattleScene", "OPEN_FB_BATTLE_UI",
     nullptr},
}};

constexpr TestBattleRow kTestBattle{"TestBattleScene", "OPEN_TEST_BATTLE_UI", nullptr};

} // namespace

std::span<const ModeRow> ModeCatalog() {
    return kModes;
}

const ModeRow* FindMode(BattleType type) {
    auto it = std::find_if(kModes.begin(), kModes.end(), [type](const ModeRow& row) { return row.type == type; });
    return it == kModes.end() ? nullptr : &*it;
}

const TestBattleRow& TestBattleEntry() {
    return kTestBattle;
}

} // namespace garrison
