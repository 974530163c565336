/*
 * Formats a shop item description as one line of text and publishes the three record types by
 * name, so that the game assembly can construct and fill them.
 */
#include "platform/channel_records.h"

#include "engine/numbers.h"
#include "engine/reflect.h"

#include <fmt/format.h>

namespace garrison {

namespace {

std::string Price(float v) {
    // Zero, negative zero included, gives "0" directly; other values go through FormatNumber, as
    // 4.5 to "4.5" in the header's example.
    return v == 0 ? "0" : FormatNumber(v);
}

} // namespace

std::string ChannelSystem::ChannelData::ToString() const {
    // Diamon, Give, ProductId and PayUrl are left out of the text. isHave is spelled out by hand,
    // because fmt itself would print a bool as "true" or "false".
    return fmt::format("ID:{}, Name:{}, Icon:{}, DefaultPrice:{}, NewPrice:{}, Type:{}, isHave:{},VipExp:{}", ID, Name,
                       Icon, Price(DefaultPrice), Price(NewPrice), Type, isHave ? "True" : "False", VipExp);
}

// The default constructor is registered so that an item can be made by type and then filled
// property by property. The strings repeat the member names, odd spellings included, and a lookup
// by name depends on them.
GARRISON_REFLECT(RechargeItemVo) {
    r.Constructor<>();
    r.Property("ID", &RechargeItemVo::ID);
    r.Property("Name", &RechargeItemVo::Name);
    r.Property("Discribe", &RechargeItemVo::Discribe);
    r.Property("Diamon", &RechargeItemVo::Diamon);
    r.Property("Money", &RechargeItemVo::Money);
    r.Property("Uint", &RechargeItemVo::Uint);
    r.Property("Give", &RechargeItemVo::Give);
    r.Property("Type", &RechargeItemVo::Type);
    r.Property("Icon", &RechargeItemVo::Icon);
    r.Property("isHad", &RechargeItemVo::isHad);
    r.Property("isRedFlag", &RechargeItemVo::isRedFlag);
    r.Property("VipExp", &RechargeItemVo::VipExp);
    r.Property("SdkId", &RechargeItemVo::SdkId);
}

GARRISON_REFLECT(ChannelSystem::ChannelData) {
    using ChannelSystem::ChannelData;
    r.Constructor<>();
    r.Property("ID", &ChannelData::ID);
    r.Property("Name", &ChannelData::Name);
    r.Property("Diamon", &ChannelData::Diamon);
    r.Property("Give", &ChannelData::Give);
    r.Property("Type", &ChannelData::Type);
    r.Property("Icon", &ChannelData::Icon);
    r.Property("DefaultPrice", &ChannelData::DefaultPrice);
    r.Property("NewPrice", &ChannelData::NewPrice);
    r.Property("ProductId", &ChannelData::ProductId);
    r.Property("PayUrl", &ChannelData::PayUrl);
    r.Property("isHave", &ChannelData::isHave);
    r.Property("VipExp", &ChannelData::VipExp);
    r.Method("ToString", &ChannelData::ToString);
}

GARRISON_REFLECT(ChannelSystem::AppstoreItemVo) {
    using ChannelSystem::AppstoreItemVo;
    r.Constructor<>();
    r.Property("Id", &AppstoreItemVo::Id);
    r.Property("ProductId", &AppstoreItemVo::ProductId);
    r.Property("Url", &AppstoreItemVo::Url);
}

} // namespace garrison
