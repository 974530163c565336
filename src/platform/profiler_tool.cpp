/*
 * Turns the game's statistics calls into log lines; nothing is sent or stored here. Story levels
 * are logged by name, which LevelName looks up in the reflection data that the kStoryLevels
 * initialiser fills before the game runs. Amounts given as doubles go through Number, so they
 * share one format. GameAnalyticsTool passes its calls on to the ProfilerTool methods of the same
 * name, and by-name callers reach the methods through the tables at the end.
 */
#include "platform/profiler_tool.h"

#include "engine/log.h"
#include "engine/numbers.h"
#include "engine/reflect.h"

#include <cmath>

namespace garrison::ProfilerTools {

namespace {

// Also the upper bound of the loop that registers the level names. The check below stops the build
// if Story115 gets another value. A member added beyond it needs this bound raised too, or it is
// logged as digits.
constexpr int32_t kLastStoryLevel = 115;
static_assert(static_cast<int32_t>(NewHandStoryLevel::Story115) == kLastStoryLevel);

std::string Number(double v) {
    return FormatNumber(v);
}

// The member name of a story level; a value without a member gives its decimal digits.
std::string LevelName(NewHandStoryLevel level) {
    // The number need not belong to a member: 7 gives "Story7", while 116 finds no constant and
    // gives "116".
    const EnumConstant* constant = TypeOf<NewHandStoryLevel>().FindConstant(static_cast<int64_t>(level));
    return constant ? constant->name : std::to_string(static_cast<int32_t>(level));
}

// Two decimals, halves to the even neighbour, as the shop's prices are shown. Beyond 1e16 a double has no
// decimals left to round.
double RoundToCents(double v) {
    // NaN and the infinities also come back unchanged.
    if (!std::isfinite(v) || std::fabs(v) >= 1e16) return v;
    // Relies on the default rounding mode. 0.125 becomes 12.5, then 12, and gives 0.12; 0.375
    // becomes 37.5, then 38, and gives 0.38.
    return std::nearbyint(v * 100) / 100;
}

} // namespace

void ProfilerTool::Init(std::string channelId) {
    Log::Info(" Init channelId ===> {}", channelId);
}

void ProfilerTool::LoginObserve(std::string uid, std::string channelID) {
    Log::Info(" LoginObserve ===> {},channelID: {}", uid, channelID);
}

void ProfilerTool::LogOutObserve() {
    Log::Info(" LogOutObserve ===> ");
}

// The argument has no name and so stays out of the log; the line only marks that the call came.
void ProfilerTool::RegisterObserve(std::string) {
    Log::Info(" RegisterObserve ===> ");
}

// As above, the account data itself is not printed.
void ProfilerTool::SetAccountInfo(std::string) {
    Log::Info("SetAccountInfo");
}

void ProfilerTool::StartStoryLevel(NewHandStoryLevel level) {
    Log::Info(" StartStoryLevel ===> {}", LevelName(level));
}

void ProfilerTool::FinishStoryLevel(NewHandStoryLevel level) {
    Log::Info(" FinishStoryLevel ===> {}", LevelName(level));
}

// The level is free text here, so it is printed as given, without the name lookup of
// StartStoryLevel.
void ProfilerTool::StartLevel(std::string level) {
    Log::Info(" StartFBLevel ===> {}", level);
}

void ProfilerTool::FinishLevel(std::string level) {
    Log::Info(" FinishFBLevel ===> {}", level);
}

void ProfilerTool::FailLevel(std::string level) {
    Log::Info(" FailFbLevel ===> {}", level);
}

// Does nothing, not even log, but stays registered so that a call by name still finds it.
void ProfilerTool::GiveItemBonus(int32_t, int32_t) {}

void ProfilerTool::GiveCoinBonus(double coin) {
    Log::Info(" GiveCoinBonus ===> {}", Number(coin));
}

void ProfilerTool::GiveDiamonBonus(double coin) {
    Log::Info(" GiveDiamonBonus ===> {}", Number(coin));
}

void ProfilerTool::GiveFoodBonus(double coin) {
    Log::Info(" GiveFoodBonus ===> {}", Number(coin));
}

void ProfilerTool::EventObserve(std::string name, std::string battleMapLevel) {
    Log::Info(" EventObserve ===> {},level:{}", name, battleMapLevel);
}

void ProfilerTool::SetUserLevel(int32_t level) {
    Log::Info(" SetUserLv ===> {}", level);
}

void ProfilerTool::LevelUp(int32_t level) {
    Log::Info(" UserLevel ===> {}", level);
}

// The third argument is not logged.
void ProfilerTool::Pay(double money, double coin, std::string) {
    Log::Info(" Pay ===>money: {},coin:{}", Number(money), Number(coin));
}

// Starts with the same words as the line from Pay; the second field, ProductName or coin, tells
// them apart. The money is text here and is printed unchanged, and the first argument is left out.
void ProfilerTool::PayMoreInfor(std::string, std::string productName, std::string money) {
    Log::Info(" Pay ===>money: {},ProductName:{}", money, productName);
}

// Accepts all six arguments but prints none of them.
void ProfilerTool::ChargeRequest(std::string, std::string, double, std::string, double, std::string) {
    Log::Info(" ChargeRequest ===>money");
}

void ProfilerTool::onChargeSuccess(std::string) {
    Log::Info(" onChargeSuccess ===>money");
}

void ProfilerTool::Buy(int32_t itemid, int32_t amount, double price) {
    // The one place where a price is rounded. Use, PayDiamon, PayGold and PayFood log theirs
    // unrounded, so the same price can look different between these lines.
    Log::Info(" Buy ===>itemid: {},amount:{},price:{}", itemid, amount, Number(RoundToCents(price)));
}

void ProfilerTool::Use(int32_t itemid, int32_t amount, double price) {
    // The id carries a prefix here: item 7 is logged as Item7, but by Buy as plain 7.
    Log::Info("Use ===>itemid: Item{},amount:{},price:{}", itemid, amount, Number(price));
}

void ProfilerTool::PayDiamon(std::string type, double price) {
    Log::Info(" =======>PayDiamon : {},price:{}", type, Number(price));
}

void ProfilerTool::PayGold(std::string type, double price) {
    Log::Info(" =======>PayGold : {},price:{}", type, Number(price));
}

void ProfilerTool::PayFood(std::string type, double price) {
    Log::Info(" =======>PayFood : {},price:{}", type, Number(price));
}

void GameAnalyticsTool::Init(std::string channelId) {
    // The ProfilerTool:: prefix is needed here and in the methods below: without it the call would
    // name this same method and never return.
    ProfilerTool::Init(std::move(channelId));
}

void GameAnalyticsTool::LoginObserve(std::string uid, std::string channelID) {
    ProfilerTool::LoginObserve(std::move(uid), std::move(channelID));
}

void GameAnalyticsTool::LogOutObserve() {
    ProfilerTool::LogOutObserve();
}

void GameAnalyticsTool::SetAccountInfo(std::string data) {
    ProfilerTool::SetAccountInfo(std::move(data));
}

void GameAnalyticsTool::LevelUp(int32_t level) {
    ProfilerTool::LevelUp(level);
    Log::Error("调用升级");
}

void GameAnalyticsTool::PayMoreInfor(std::string orderId, std::string productName, std::string money) {
    ProfilerTool::PayMoreInfor(std::move(orderId), std::move(productName), std::move(money));
}

} // namespace garrison::ProfilerTools

namespace garrison {

// Story1 = 1 to Story115 = 115: a regular run of names, registered in a loop rather than spelt out twice.
[[maybe_unused]] static const bool kStoryLevels = [] {
    // Runs during static initialisation; kStoryLevels exists only to trigger it, and its value is
    // not used.
    TypeInfo& type = EnumType<ProfilerTools::NewHandStoryLevel>();
    detail::RegisterName(type, "ProfilerTools::NewHandStoryLevel");
    // The bound is inclusive and counting starts at 1, so each name carries its own value and 0
    // has no name.
    for (int32_t level = 1; level <= ProfilerTools::kLastStoryLevel; ++level)
        type.constants.push_back({"Story" + std::to_string(level), level});
    return true;
}();

GARRISON_REFLECT(ProfilerTools::ProfilerTool) {
    using ProfilerTools::ProfilerTool;
    r.Method("Init", &ProfilerTool::Init);
    r.Method("LoginObserve", &ProfilerTool::LoginObserve);
    r.Method("LogOutObserve", &ProfilerTool::LogOutObserve);
    r.Method("RegisterObserve", &ProfilerTool::RegisterObserve);
    r.Method("SetAccountInfo", &ProfilerTool::SetAccountInfo);
    r.Method("StartStoryLevel", &ProfilerTool::StartStoryLevel);
    r.Method("FinishStoryLevel", &ProfilerTool::FinishStoryLevel);
    r.Method("StartLevel", &ProfilerTool::StartLevel);
    r.Method("FinishLevel", &ProfilerTool::FinishLevel);
    r.Method("FailLevel", &ProfilerTool::FailLevel);
    r.Method("GiveItemBonus", &ProfilerTool::GiveItemBonus);
    r.Method("GiveCoinBonus", &ProfilerTool::GiveCoinBonus);
    r.Method("GiveDiamonBonus", &ProfilerTool::GiveDiamonBonus);
    r.Method("GiveFoodBonus", &ProfilerTool::GiveFoodBonus);
    r.Method("EventObserve", &ProfilerTool::EventObserve);
    r.Method("SetUserLevel", &ProfilerTool::SetUserLevel);
    r.Method("LevelUp", &ProfilerTool::LevelUp);
    r.Method("Pay", &ProfilerTool::Pay);
    r.Method("PayMoreInfor", &ProfilerTool::PayMoreInfor);
    r.Method("ChargeRequest", &ProfilerTool::ChargeRequest);
    r.Method("onChargeSuccess", &ProfilerTool::onChargeSuccess);
    r.Method("Buy", &ProfilerTool::Buy);
    r.Method("Use", &ProfilerTool::Use);
    r.Method("PayDiamon", &ProfilerTool::PayDiamon);
    r.Method("PayGold", &ProfilerTool::PayGold);
    r.Method("PayFood", &ProfilerTool::PayFood);
}

GARRISON_REFLECT(ProfilerTools::GameAnalyticsTool) {
    // Adds no names of its own, only the link to the base class and its table.
    r.Base<ProfilerTools::ProfilerTool>();
}

} // namespace garrison
