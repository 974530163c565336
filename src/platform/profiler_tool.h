#pragma once
// The analytics hooks: the points at which the game reports player events (login, levels, rewards, purchases,
// spending). Every hook only writes an information line to the log; no analytics service is called. The hooks
// are virtual so that a channel's own tool can replace them; GameAnalyticsTool is such a tool, log-only too.
//
// The channel manager holds one ProfilerTool for the run; the game assembly calls its hooks by name.
// Numbers are written in their shortest default text (30, 2.5).

#include <cstdint>
#include <string>

namespace garrison {

namespace ProfilerTools {

// The story levels of the newcomers' guide.
enum class NewHandStoryLevel : int32_t {
    // clang-format off
    Story1 = 1, Story2, Story3, Story4, Story5, Story6, Story7, Story8, Story9, Story10,
    Story11, Story12, Story13, Story14, Story15, Story16, Story17, Story18, Story19, Story20,
    Story21, Story22, Story23, Story24, Story25, Story26, Story27, Story28, Story29, Story30,
    Story31, Story32, Story33, Story34, Story35, Story36, Story37, Story38, Story39, Story40,
    Story41, Story42, Story43, Story44, Story45, Story46, Story47, Story48, Story49, Story50,
    Story51, Story52, Story53, Story54, Story55, Story56, Story57, Story58, Story59, Story60,
    Story61, Story62, Story63, Story64, Story65, Story66, Story67, Story68, Story69, Story70,
    Story71, Story72, Story73, Story74, Story75, Story76, Story77, Story78, Story79, Story80,
    Story81, Story82, Story83, Story84, Story85, Story86, Story87, Story88, Story89, Story90,
    Story91, Story92, Story93, Story94, Story95, Story96, Story97, Story98, Story99, Story100,
    Story101, Story102, Story103, Story104, Story105, Story106, Story107, Story108, Story109, Story110,
    Story111, Story112, Story113, Story114, Story115,
    // clang-format on
};

class ProfilerTool {
public:
    virtual ~ProfilerTool() = default;

    virtual void Init(std::string channelId);
    virtual void LoginObserve(std::string uid, std::string channelID);
    virtual void LogOutObserve();
    virtual void RegisterObserve(std::string accoutid);
    virtual void SetAccountInfo(std::string data);
    virtual void StartStoryLevel(NewHandStoryLevel level);
    virtual void FinishStoryLevel(NewHandStoryLevel level);
    virtual void StartLevel(std::string level);
    virtual void FinishLevel(std::string level);
    virtual void FailLevel(std::string level);
    virtual void GiveItemBonus(int32_t itemId, int32_t amount);
    virtual void GiveCoinBonus(double coin);
    virtual void GiveDiamonBonus(double coin);
    virtual void GiveFoodBonus(double coin);
    virtual void EventObserve(std::string name, std::string battleMapLevel);
    virtual void SetUserLevel(int32_t level);
    virtual void LevelUp(int32_t level);
    virtual void Pay(double money, double coin, std::string accountId);
    virtual void PayMoreInfor(std::string orderId, std::string productName, std::string money);
    virtual void ChargeRequest(std::string orderId, std::string iapId, double currencyAmount, std::string currencyType,
                               double virtualCurrencyAmount, std::string paymentType);
    virtual void onChargeSuccess(std::string orderId);
    // The price is written rounded to 2 decimals, halves to even (0.125 gives 0.12).
    virtual void Buy(int32_t itemid, int32_t amount, double price);
    // The price is written as it is; the item as "Item" and its id.
    virtual void Use(int32_t itemid, int32_t amount, double price);
    virtual void PayDiamon(std::string type, double price);
    virtual void PayGold(std::string type, double price);
    virtual void PayFood(std::string type, double price);
};

// Writes the same lines as ProfilerTool, and an error line "调用升级" after each level-up.
class GameAnalyticsTool : public ProfilerTool {
public:
    void Init(std::string channelId) override;
    void LoginObserve(std::string uid, std::string channelID) override;
    void LogOutObserve() override;
    void SetAccountInfo(std::string data) override;
    void LevelUp(int32_t level) override;
    void PayMoreInfor(std::string orderId, std::string productName, std::string money) override;
};

} // namespace ProfilerTools

} // namespace garrison
