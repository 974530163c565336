#pragma once
// ChannelFactory: the channel of a channel type and code (VersionInfo::channelID), or null for a pair that names
// none. AppStore: 50001 → QVIOSChannel. AndroidAndCrackIphone: 60000 → YueNanChannel, 50000 → QVChannel,
// 1010 → KepChannel.

#include "launch/version_info.h"
#include "platform/channel_types.h"

#include <cstdint>
#include <memory>
#include <string>

namespace garrison::ChannelSystem {

class Channel;

class ChannelFactory {
public:
    static std::shared_ptr<Channel> InitChannel(ChannelType channelType, const VersionInfo& versionInfo);
    static std::shared_ptr<Channel> SelectAndroidChannel(const std::string& url, const VersionInfo& versionInfo);
    static std::shared_ptr<Channel> SelectIphoneChannel(const std::string& url, const VersionInfo& versionInfo);
    // The pay address, whatever the code: the pay host + "/GamePay/index.php/RMPay/OnPay/?". The pay host is
    // the preference kPayHostKey (a scheme and host, as "http://pay.example"); unset, the master server's base
    // address of the current network type (HotUpdataManager::ResourcesIPAddress). "" when neither is known.
    static std::string SelectUrl(int32_t Code);

    static constexpr const char* kPayHostKey = "ChannelFactory.payHost";
};

} // namespace garrison::ChannelSystem
