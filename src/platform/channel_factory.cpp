/*
 * Turns a configured channel type and code into a channel object. InitChannel works out the pay
 * address first and then passes it with the version to the selector for that type; each selector
 * compares the code with the ones it knows and gives null when none fits. A caller must therefore
 * check the result before using it.
 */
#include "platform/channel_factory.h"

#include "common/resources/hot_updata_manager.h"
#include "engine/log.h"
#include "engine/platform/preferences.h"
#include "engine/reflect.h"
#include "platform/channels.h"

namespace garrison::ChannelSystem {

namespace {

constexpr const char* kPayPath = "/GamePay/index.php/RMPay/OnPay/?";

} // namespace

std::shared_ptr<Channel> ChannelFactory::InitChannel(ChannelType channelType, const VersionInfo& versionInfo) {
    switch (channelType) {
    case ChannelType::AppStore:
        // SelectUrl runs before the code is matched, so its warning can appear even when the
        // result is null.
        return SelectIphoneChannel(SelectUrl(versionInfo.channelID), versionInfo);
    case ChannelType::AndroidAndCrackIphone:
        return SelectAndroidChannel(SelectUrl(versionInfo.channelID), versionInfo);
    default:
        return nullptr;
    }
}

std::shared_ptr<Channel> ChannelFactory::SelectAndroidChannel(const std::string& url, const VersionInfo& versionInfo) {
    if (versionInfo.channelID == static_cast<int32_t>(ChannelCode::YueNan))
        return std::make_shared<YueNanChannel>(url, versionInfo);
    if (versionInfo.channelID == static_cast<int32_t>(ChannelCode::QV))
        return std::make_shared<QVChannel>(url, versionInfo);
    // This channel is built with an empty pay address; the url argument goes unused for its code.
    if (versionInfo.channelID == static_cast<int32_t>(ChannelCode::MyCompany))
        return std::make_shared<KepChannel>("", versionInfo);
    return nullptr;
}

std::shared_ptr<Channel> ChannelFactory::SelectIphoneChannel(const std::string& url, const VersionInfo& versionInfo) {
    if (versionInfo.channelID == static_cast<int32_t>(ChannelCode::QVIOS))
        return std::make_shared<QVIOSChannel>(url, versionInfo);
    return nullptr;
}

std::string ChannelFactory::SelectUrl(int32_t) {
    // A stored preference wins over the master server's address. Trailing slashes go because
    // kPayPath brings its own: a host ending in "example//" gives an address with
    // "example/GamePay/index.php/RMPay/OnPay/?".
    std::string host = PlayerPrefs::GetString(kPayHostKey);
    if (host.empty()) host = HotUpdataManager::ResourcesIPAddress();
    while (!host.empty() && host.back() == '/')
        host.pop_back();
    if (host.empty()) {
        Log::Warning("ChannelFactory.SelectUrl: no pay host for this network type");
        return "";
    }
    return host + kPayPath;
}

} // namespace garrison::ChannelSystem

namespace garrison {

GARRISON_REFLECT(ChannelSystem::ChannelFactory) {
    using ChannelSystem::ChannelFactory;
    r.Static("InitChannel", &ChannelFactory::InitChannel);
    r.Static("SelectAndroidChannel", &ChannelFactory::SelectAndroidChannel);
    r.Static("SelectIphoneChannel", &ChannelFactory::SelectIphoneChannel);
    r.Static("SelectUrl", &ChannelFactory::SelectUrl);
}

} // namespace garrison
