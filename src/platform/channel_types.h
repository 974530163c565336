#pragma once
// The enumerations of the distribution channels: how a build is distributed, which channel publishes it and
// which servers it talks to (NetType, shared with the hot-update switch, which chooses the addresses by it).

#include "common/resources/hot_updata_manager.h"

#include <cstdint>

namespace garrison::ChannelSystem {

enum class ChannelType : int32_t {
    AndroidAndCrackIphone = 1, // Android, and iPhones outside the App Store
    AppStore = 2,
};

enum class ChannelCode : int32_t {
    MyCompany = 1010,          // the developers' own account channel
    AggregatorAndroid = 10000, // defined, but no channel is made for the two aggregator codes
    AggregatorIPhone = 10001,
    QV = 50000,     // the operator's Android channel
    QVIOS = 50001,  // the operator's iOS channel
    YueNan = 60000, // the regional Android channel
};

} // namespace garrison::ChannelSystem
