#pragma once
// The records that the channels and the game assembly exchange: the recharge (shop) item handed to a payment,
// and two descriptions of shop items that only the game assembly uses. Plain data; text that was never set is
// empty.

#include <cstdint>
#include <string>

namespace garrison {

// One recharge item, made and filled by the game assembly and handed to Channel::Pay. The channels read ID,
// Name, Discribe, Money and Type.
struct RechargeItemVo {
    int32_t ID = 0;
    std::string Name;
    std::string Discribe; // the description
    int32_t Diamon = 0;
    float Money = 0; // the price
    std::string Uint;
    int32_t Give = 0;
    int32_t Type = 0;
    std::string Icon;
    bool isHad = false;
    bool isRedFlag = false;
    int32_t VipExp = 0;
    std::string SdkId;
};

namespace ChannelSystem {

// One shop item as a channel describes it.
struct ChannelData {
    int32_t ID = 0;
    std::string Name;
    int32_t Diamon = 0;
    int32_t Give = 0;
    int32_t Type = 0;
    std::string Icon;
    float DefaultPrice = 0;
    float NewPrice = 0;
    std::string ProductId;
    std::string PayUrl;
    bool isHave = false;
    int32_t VipExp = 0;

    // "ID:1, Name:Gems, Icon:gem, DefaultPrice:6, NewPrice:4.5, Type:2, isHave:True,VipExp:10".
    std::string ToString() const;
};

// An App Store product.
struct AppstoreItemVo {
    int32_t Id = 0;
    std::string ProductId;
    std::string Url;
};

} // namespace ChannelSystem

} // namespace garrison
