/*
 * Sets up the records that describe a battle, computes how long a finished one lasted, reads the
 * player's own display data out of the script host, and registers the records with reflection by
 * name. The FightInfoVo readers keep nothing: each call first checks that a game manager exists,
 * then runs a chain of member reads in the script host and checks the kind of the answer. Without
 * a game manager they return 0 or an empty text, while an answer of the wrong kind throws
 * ReflectionError.
 */
#include "battle/core/battle_system_data.h"

#include "battle/units/role_control.h"
#include "engine/numbers.h"
#include "engine/reflect.h"
#include "scripthost/script_host_manager.h"

#include <array>

namespace garrison {

namespace {

// Room reserved up front, not a limit: a fifth tower just makes the vector grow.
constexpr size_t kTowerListCapacity = 4;

// The game's answer as a whole number; any other kind of answer is the game's type error.
int IntegerAnswer(const Value& answer, const char* what) {
    // The kind is tested before AsInt is called, so a text or an absent value ends in an error
    // that names the member. Callers pass the bare member name, since the "FightInfoVo." prefix is
    // added here.
    if (!IsIntegerKind(answer.GetKind()))
        throw ReflectionError(std::string("FightInfoVo.") + what + ": expected a whole number, got " +
                              answer.Describe());
    return static_cast<int>(answer.AsInt());
}

// Runs a chain of one property step on the script host's user info object. The raw Value is
// returned because callers differ in what they accept: HeadRes insists on a whole number, while
// Name also takes an absent value. Both check HasGameManager before calling.
Value ReadUserProperty(const char* name) {
    auto steps = std::array{InvokeStack{.Name = name, .invokeType = InvokeType::Property}};
    return ScriptHostManager::Invoke(ScriptHostManager::UserInfoObj(), steps);
}

} // namespace

// The holders listed here exist from construction, so code can fill them without a null check as
// long as nobody resets them. Records of single modes, such as PvpData or TowerPassData, are not
// created here. The element type is written garrison::TDData because inside this class plain
// TDData means the member.
BattleSystemData::BattleSystemData()
    : BattleTime(std::make_shared<BattleTimeData>()),
      PlayerActorProperty(std::make_shared<std::vector<std::shared_ptr<ActorProperty>>>()),
      EnemyActorProperty(std::make_shared<OrderedMap<int, ActorList>>()),
      PlayerSkillData(std::make_shared<ActorSkillData>()), EnemySkillData(std::make_shared<ActorSkillData>()),
      TDData(std::make_shared<std::vector<std::shared_ptr<garrison::TDData>>>()),
      fightInfoData(std::make_shared<FightInfoVo>()) {
    // Only capacity changes; the tower list still starts with size 0.
    TDData->reserve(kTowerListCapacity);
}

// StartTime must already be set, as the duration is measured from it: a start of 10 and an end of
// 75 give a TotalTime of 65. The difference goes through SaturatingCast because a plain conversion
// from float to int is undefined when the value does not fit.
void BattleTimeData::Finish(float endTime) {
    EndTime = endTime;
    TotalTime = SaturatingCast<int>(EndTime - StartTime);
}

// Gives a new record an empty outer list and an empty dictionary instead of null pointers.
PassData::PassData()
    : npcGeneralIds(std::make_shared<std::vector<std::vector<int>>>()),
      enemyStratagemSkillDic(std::make_shared<OrderedMap<int, int>>()) {}

// Asks the script host anew on each call. A result of 0 can therefore mean that no game is loaded,
// as in the stand-alone test battle.
int FightInfoVo::HeadRes() const {
    if (!ScriptHostManager::HasGameManager()) return 0;
    return IntegerAnswer(ReadUserProperty("resId"), "HeadRes");
}

// Reads a path of five steps, starting from a type name instead of an object: the Instance
// property, a RetrieveProxy call, two fields, then the rahmenid property. The order is the path
// itself, and each step states whether its member is a property, method or field. The call step
// also lists its parameter types, one for each argument.
int FightInfoVo::Rahmenid() const {
    if (!ScriptHostManager::HasGameManager()) return 0;
    auto steps = std::array{
        InvokeStack{.Name = "Instance", .invokeType = InvokeType::Property},
        InvokeStack{.Name = "RetrieveProxy",
                    .invokeType = InvokeType::Method,
                    .param = Params({Value::Text("PersonalSpaceProxy")}),
                    .paramFullName = TypeNames({"System.String"})},
        InvokeStack{.Name = "durableVo", .invokeType = InvokeType::Field},
        InvokeStack{.Name = "useRahmen", .invokeType = InvokeType::Field},
        InvokeStack{.Name = "rahmenid", .invokeType = InvokeType::Property},
    };
    // The explicit string_view passes AppFacade as a name to start from, where ReadUserProperty
    // passes an object.
    return IntegerAnswer(ScriptHostManager::Invoke(std::string_view("AppFacade"), steps), "Rahmenid");
}

std::string FightInfoVo::Name() const {
    if (!ScriptHostManager::HasGameManager()) return {};
    Value answer = ReadUserProperty("name");
    // Must come before the kind check: an absent name is accepted and becomes an empty text,
    // whereas the check below would throw for it.
    if (answer.IsNothing()) return {};
    if (answer.GetKind() != Kind::String)
        throw ReflectionError("FightInfoVo.Name: expected a text, got " + answer.Describe());
    return answer.AsString();
}

// ---- Reflection ----

GARRISON_REFLECT_NAMED(TotalActorCount, "BattleSystemMachine::TotalActorCount") {
    // This record registers no constructor, unlike the others below; only its four counts are
    // reachable by name.
    r.Property("CurPlayerCount", &TotalActorCount::CurPlayerCount);
    r.Property("PlayerCount", &TotalActorCount::PlayerCount);
    r.Property("CurEnemyCount", &TotalActorCount::CurEnemyCount);
    r.Property("EnemyCount", &TotalActorCount::EnemyCount);
}

GARRISON_REFLECT_NAMED(BattleTimeData, "BattleSystemMachine::BattleTimeData") {
    r.Constructor<>();
    // These entries point at the stored values and Finish is not registered, so reaching EndTime
    // by name does not recompute TotalTime.
    r.Property("StartTime", &BattleTimeData::StartTime);
    r.Property("EndTime", &BattleTimeData::EndTime);
    r.Property("TotalTime", &BattleTimeData::TotalTime);
}

GARRISON_REFLECT(PlunderBattleVo) {
    using P = PlunderBattleVo;
    r.Constructor<>();
    r.Property("TeamId", &P::TeamId);
    r.Property("EnemyUid", &P::EnemyUid);
    r.Property("Lv", &P::Lv);
    r.Property("RobotUid", &P::RobotUid);
    r.Property("CountryId", &P::CountryId);
    r.Property("PlunderNum", &P::PlunderNum);
    r.Property("EnterScene", &P::EnterScene);
}

GARRISON_REFLECT_NAMED(ArenaData, "BattleSystemMachine::ArenaData") {
    r.Constructor<>();
    r.Property("Uid", &ArenaData::Uid);
    r.Property("Lv", &ArenaData::Lv);
}

GARRISON_REFLECT_NAMED(CityPointData, "BattleSystemMachine::CityPointData") {
    r.Constructor<>();
    r.Property("EnemyUid", &CityPointData::EnemyUid);
    r.Property("EnemyLv", &CityPointData::EnemyLv);
    r.Property("CityId", &CityPointData::CityId);
}

GARRISON_REFLECT_NAMED(UnionBossData, "BattleSystemMachine::UnionBossData") {
    r.Constructor<>();
    r.Property("RemainingHP", &UnionBossData::RemainingHP);
    r.Property("DefaultHP", &UnionBossData::DefaultHP);
    r.Property("BossID", &UnionBossData::BossID);
}

GARRISON_REFLECT_NAMED(HeroStoryData, "BattleSystemMachine::HeroStoryData") {
    r.Constructor<>();
    r.Property("StoryConfig", &HeroStoryData::StoryConfig);
}

GARRISON_REFLECT_NAMED(TowerPassData, "BattleSystemMachine::TowerPassData") {
    r.Constructor<>();
    r.Property("TowerPassConfig", &TowerPassData::TowerPassConfig);
    r.Property("CurDifficultyType", &TowerPassData::CurDifficultyType);
}

GARRISON_REFLECT_NAMED(KingWayData, "BattleSystemMachine::KingWayData") {
    r.Constructor<>();
    r.Property("KingWayProperty", &KingWayData::KingWayProperty);
}

GARRISON_REFLECT_NAMED(AGCopyBattleData, "BattleSystemMachine::AGCopyBattleData") {
    r.Constructor<>();
    // Fields and properties are separate kinds of entry, and this record mixes them: the round
    // counters and TotalFC are fields, EnterScene is a property.
    r.Field("MaxRound", &AGCopyBattleData::MaxRound);
    r.Field("CurRound", &AGCopyBattleData::CurRound);
    r.Field("TotalFC", &AGCopyBattleData::TotalFC);
    r.Property("EnterScene", &AGCopyBattleData::EnterScene);
}

GARRISON_REFLECT_NAMED(NpcHelpData, "BattleSystemMachine::NpcHelpData") {
    r.Constructor<>();
    r.Property("NpcTalkID", &NpcHelpData::NpcTalkID);
    r.Property("NpcHelpCondition", &NpcHelpData::NpcHelpCondition);
    r.Property("IsJoinHelp", &NpcHelpData::IsJoinHelp);
    r.Field("ActorPropertyList", &NpcHelpData::ActorPropertyList);
}

GARRISON_REFLECT(PassData) {
    using P = PassData;
    r.Constructor<>();
    r.Field("id", &P::id);
    r.Field("name", &P::name);
    r.Field("type", &P::type);
    r.Field("order", &P::order);
    r.Field("copyOpen", &P::copyOpen);
    r.Field("openBackIds", &P::openBackIds);
    // The constructor has already created this list, so a new PassData exposes an empty one here,
    // not null.
    r.Field("npcGeneralIds", &P::npcGeneralIds);
    r.Field("tdIds", &P::tdIds);
    r.Field("plot", &P::plot);
    r.Field("firstFixedResour", &P::firstFixedResour);
    r.Field("obtainPropNum", &P::obtainPropNum);
    r.Field("goodsChanceWeights", &P::goodsChanceWeights);
    r.Field("goodsIds", &P::goodsIds);
    r.Field("bonustipChances", &P::bonustipChances);
    r.Field("bonustips", &P::bonustips);
    r.Field("bonustipNum", &P::bonustipNum);
    r.Field("everyAttNum", &P::everyAttNum);
    r.Field("useDiamondResetAtt", &P::useDiamondResetAtt);
    r.Field("isCanDefend", &P::isCanDefend);
    r.Field("productionNum", &P::productionNum);
    r.Field("productionResType", &P::productionResType);
    r.Field("productionCycle", &P::productionCycle);
    r.Field("description", &P::description);
    r.Field("useFood", &P::useFood);
    r.Field("pos", &P::pos);
    r.Field("copyExp", &P::copyExp);
    r.Field("generalExp", &P::generalExp);
    r.Field("soldierSkilled", &P::soldierSkilled);
    r.Field("generalFeats", &P::generalFeats);
    r.Field("militarySkillId", &P::militarySkillId);
    r.Field("hold", &P::hold);
    r.Field("cityIcon", &P::cityIcon);
    // The quoted text is the lookup key and is independent of the C++ member name. Its spelling
    // has to stay as it is for lookups by this name to keep working, even if the member is
    // renamed.
    r.Field("backgroud", &P::backgroud);
    r.Field("lvLimit", &P::lvLimit);
    r.Field("npchelp", &P::npchelp);
    r.Field("npctalk", &P::npctalk);
    r.Field("npcappear", &P::npcappear);
    r.Field("batType", &P::batType);
    r.Field("image", &P::image);
    r.Field("generalid", &P::generalid);
    r.Field("enemyStratagemSkillDic", &P::enemyStratagemSkillDic);
}

GARRISON_REFLECT_NAMED(FightInfoVo, "BattleSystemMachine::FightInfoVo") {
    r.Constructor<>();
    r.Field("RivalName", &FightInfoVo::RivalName);
    r.Field("RivalRahmenid", &FightInfoVo::RivalRahmenid);
    r.Field("IsLocalRival", &FightInfoVo::IsLocalRival);
    r.Field("RivalHeadRes", &FightInfoVo::RivalHeadRes);
    // This entry and the two after it are bound to the query methods, not to stored values.
    // Reading one runs the script host call and can throw ReflectionError; the Rival entries above
    // are plain data.
    r.Property("HeadRes", &FightInfoVo::HeadRes);
    r.Property("Rahmenid", &FightInfoVo::Rahmenid);
    r.Property("Name", &FightInfoVo::Name);
}

GARRISON_REFLECT_NAMED(BattleSystemData, "BattleSystemMachine::BattleSystemData") {
    using B = BattleSystemData;
    r.Constructor<>();
    // These three are static, so all battle records share them and constructing a new
    // BattleSystemData does not reset them.
    r.StaticField("EneryAtk", &B::EneryAtk);
    r.StaticField("EneryHit", &B::EneryHit);
    r.StaticField("formula", &B::formula);
    r.Property("UserLV", &B::UserLV);
    r.Property("FBData", &B::FBData);
    r.Property("PvpData", &B::PvpData);
    r.Property("TeamData", &B::TeamData);
    // Here B::ArenaData is the member of the battle record, not the ArenaData type registered
    // above; the same holds for the other members named like their types.
    r.Property("ArenaData", &B::ArenaData);
    r.Property("StoryData", &B::StoryData);
    r.Property("TowerPassData", &B::TowerPassData);
    r.Property("KingWayData", &B::KingWayData);
    r.Property("UnionBossData", &B::UnionBossData);
    r.Property("CityPointData", &B::CityPointData);
    r.Property("AGCopyData", &B::AGCopyData);
    r.Property("IsBattling", &B::IsBattling);
    r.Property("IsRobot", &B::IsRobot);
    r.Field("battleType", &B::battleType);
    r.Field("BackGroundImg", &B::BackGroundImg);
    r.Property("BattleWinState", &B::BattleWinState);
    r.Field("BattleTime", &B::BattleTime);
    r.Field("PlayerActorProperty", &B::PlayerActorProperty);
    r.Field("EnemyActorProperty", &B::EnemyActorProperty);
    r.Field("PlayerSkillData", &B::PlayerSkillData);
    r.Field("EnemySkillData", &B::EnemySkillData);
    r.Field("TDData", &B::TDData);
    r.Field("mineData", &B::mineData);
    r.Field("TotalActorCount", &B::TotalActorCount);
    r.Field("mNpcHelpPlayerData", &B::mNpcHelpPlayerData);
    r.Field("fightInfoData", &B::fightInfoData);
    r.Field("mousePosition", &B::mousePosition);
    r.Field("invadeInfoProper", &B::invadeInfoProper);
    r.Method("NormalScene", &B::NormalScene);
}

GARRISON_REFLECT_NAMED(EnergySkillEvenVo, "BattleSystemMachine::EnergySkillEvenVo") {
    // Creation by reflection takes all three values at once, in this order: role handle, float,
    // bool. No constructor without arguments is registered.
    r.Constructor<RoleHandle, float, bool>();
    r.Property("heroAICtl", &EnergySkillEvenVo::heroAICtl);
    r.Property("point", &EnergySkillEvenVo::point);
    r.Property("skillordie", &EnergySkillEvenVo::skillordie);
}

GARRISON_REFLECT(HeroSkillUIVo) {
    // Created without arguments, so its values have to be set afterwards through the entries
    // below, unlike EnergySkillEvenVo.
    r.Constructor<>();
    r.Field("skillName", &HeroSkillUIVo::skillName);
    r.Field("heroModel", &HeroSkillUIVo::heroModel);
    r.Field("effectDuration", &HeroSkillUIVo::effectDuration);
    r.Field("heroRole", &HeroSkillUIVo::heroRole);
}

GARRISON_REFLECT(CarrySkillVo) {
    r.Constructor<>();
    r.Field("skillName", &CarrySkillVo::skillName);
    r.Field("skillIcon", &CarrySkillVo::skillIcon);
    r.Field("restrain", &CarrySkillVo::restrain);
}

GARRISON_REFLECT(OneHeroIdData) {
    r.Constructor<>();
    r.Property("id", &OneHeroIdData::id);
    r.Property("soldierid", &OneHeroIdData::soldierid);
}

GARRISON_REFLECT(TransVo) {
    r.Constructor<>();
    r.Field("spriteName", &TransVo::spriteName);
    r.Field("cityid", &TransVo::cityid);
}

GARRISON_REFLECT(BattleResultTransMitData) {
    r.Constructor<>();
    r.Field("mgr", &BattleResultTransMitData::mgr);
    r.Field("win", &BattleResultTransMitData::win);
}

} // namespace garrison
