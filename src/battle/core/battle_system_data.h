#pragma once
// BattleSystemData: the description of one battle, filled by the game before the battle scene loads and read
// by the battle throughout; with it the battle clock, the troop counters, the per-mode input records and the
// small records that travel with battle notifications. Plain data: the game reaches every member by name.

#include "battle/core/battle_types.h"
#include "battle/core/game_data.h"
#include "battle/core/unit_records.h"
#include "engine/math.h"
#include "engine/ordered_map.h"
#include "engine/value_type.h"

#include <memory>
#include <string>
#include <vector>

namespace garrison {

// Living and total units of both sides. A value type: writers change the member of BattleSystemData in place.
struct TotalActorCount {
    int CurPlayerCount = 0;
    int PlayerCount = 0;
    float CurEnemyCount = 0; // the city-boss mode counts HP here
    float EnemyCount = 0;
};
template <>
inline constexpr bool kValueType<TotalActorCount> = true;

class BattleTimeData {
public:
    float StartTime = 0; // game time when the battle begins to play
    float EndTime = 0;
    int TotalTime = 0; // whole seconds, EndTime - StartTime truncated

    // The finish step's clock: EndTime and the whole seconds since StartTime, truncated towards zero.
    void Finish(float endTime);
};

class PlunderBattleVo {
public:
    int TeamId = 0, EnemyUid = 0, Lv = 0, RobotUid = 0, CountryId = 0, PlunderNum = 0;
    std::string EnterScene;
};

class ArenaData {
public:
    int Uid = 0, Lv = 0;
};

class CityPointData {
public:
    int EnemyUid = 0, EnemyLv = 0, CityId = 0;
};

class UnionBossData {
public:
    float RemainingHP = 0, DefaultHP = 0;
    int BossID = 0;
};

class HeroStoryData {
public:
    std::shared_ptr<PBstoryProperty> StoryConfig;
};

class TowerPassData {
public:
    std::shared_ptr<PBtowerPassProperty> TowerPassConfig;
    TowerDifficultyType CurDifficultyType = TowerDifficultyType::Normal;
};

class KingWayData {
public:
    std::shared_ptr<PBclearanceProperty> KingWayProperty;
};

class AGCopyBattleData {
public:
    int MaxRound = 0, CurRound = 0, TotalFC = 0;
    std::string EnterScene;
};

class NpcHelpData {
public:
    int NpcTalkID = 0, NpcHelpCondition = 0;
    bool IsJoinHelp = false;
    ActorList ActorPropertyList; // absent after construction
};

// The stage record of a PVE battle; the battle reads only `id`.
class PassData {
public:
    PassData();

    int id = 0;
    std::string name;
    int type = 0, order = 0, copyOpen = 0;
    std::vector<int> openBackIds;
    std::shared_ptr<std::vector<std::vector<int>>> npcGeneralIds;
    std::vector<int> tdIds;
    int plot = 0;
    std::vector<std::string> firstFixedResour;
    int obtainPropNum = 0;
    std::vector<int> goodsChanceWeights;
    std::vector<std::string> goodsIds;
    std::vector<int> bonustipChances;
    std::vector<std::string> bonustips;
    std::vector<int> bonustipNum;
    int everyAttNum = 0, useDiamondResetAtt = 0;
    bool isCanDefend = false;
    int productionNum = 0, productionResType = 0, productionCycle = 0;
    std::string description;
    int useFood = 0;
    Vector3 pos;
    int copyExp = 0, generalExp = 0, soldierSkilled = 0, generalFeats = 0;
    std::vector<int> militarySkillId;
    int hold = 0;
    std::string cityIcon, backgroud;
    int lvLimit = 0;
    std::string npchelp;
    int npctalk = 0, npcappear = 0, batType = 0, image = 0, generalid = 0;
    std::shared_ptr<OrderedMap<int, int>> enemyStratagemSkillDic;
};

// Display data of both contestants; the local player's three properties ask the game on every read.
class FightInfoVo {
public:
    std::string RivalName;
    int RivalRahmenid = 0;
    bool IsLocalRival = false;
    int RivalHeadRes = 0;

    int HeadRes() const;
    int Rahmenid() const;
    std::string Name() const;
};

class BattleSystemData {
public:
    BattleSystemData();

    // Class-wide constants the game may change.
    static inline int EneryAtk = 5;
    static inline int EneryHit = 2;
    static inline float formula = 100.0f;

    int UserLV = 0;
    std::shared_ptr<PassData> FBData;
    std::shared_ptr<PlunderBattleVo> PvpData;
    std::shared_ptr<garrison::TeamData> TeamData;
    std::shared_ptr<garrison::ArenaData> ArenaData;
    std::shared_ptr<HeroStoryData> StoryData;
    std::shared_ptr<garrison::TowerPassData> TowerPassData;
    std::shared_ptr<garrison::KingWayData> KingWayData;
    std::shared_ptr<garrison::UnionBossData> UnionBossData;
    std::shared_ptr<garrison::CityPointData> CityPointData;
    std::shared_ptr<AGCopyBattleData> AGCopyData;
    bool IsBattling = false;
    bool IsRobot = false;
    BattleType battleType = BattleType::None;
    std::string BackGroundImg;
    BattleWinFailState BattleWinState = BattleWinFailState::Null;
    std::shared_ptr<BattleTimeData> BattleTime;
    ActorList PlayerActorProperty;
    std::shared_ptr<OrderedMap<int, ActorList>> EnemyActorProperty; // batch number -> entries; 0 first
    std::shared_ptr<ActorSkillData> PlayerSkillData;
    std::shared_ptr<ActorSkillData> EnemySkillData;
    std::shared_ptr<std::vector<std::shared_ptr<garrison::TDData>>> TDData;
    std::shared_ptr<std::vector<std::shared_ptr<garrison::MineData>>> mineData;
    garrison::TotalActorCount TotalActorCount;
    std::shared_ptr<NpcHelpData> mNpcHelpPlayerData;
    std::shared_ptr<FightInfoVo> fightInfoData;
    Vector3 mousePosition;
    std::shared_ptr<PBInvadeSceneInfoProperty> invadeInfoProper;

    void NormalScene() { battleType = BattleType::None; }
};
using BattleData = std::shared_ptr<BattleSystemData>;

// Body of "UPDATE_ENERGY_SKILL_UI".
class EnergySkillEvenVo {
public:
    EnergySkillEvenVo(RoleHandle heroAICtl, float point, bool skillordie)
        : heroAICtl(std::move(heroAICtl)), point(point), skillordie(skillordie) {}

    RoleHandle heroAICtl;
    float point = 0;
    bool skillordie = false;
};

class HeroSkillUIVo {
public:
    std::string skillName;
    std::string heroModel;
    float effectDuration = 0;
    RoleHandle heroRole;
};

// Body of the carry-skill banner notifications.
class CarrySkillVo {
public:
    std::string skillName;
    std::string skillIcon;
    std::shared_ptr<CarrySkillVo> restrain;
};

class OneHeroIdData {
public:
    int id = 0;
    int soldierid = 0;
};

class TransVo {
public:
    std::string spriteName;
    int cityid = 0;
};

class BattleResultTransMitData {
public:
    Value mgr;
    bool win = false;
};

} // namespace garrison
