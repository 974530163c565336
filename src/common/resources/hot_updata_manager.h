#pragma once
// HotUpdataManager: the hot-update switch placed in the first scene, and the server base address for the
// current network type.
//
// It is never created in code. When created it copies `openHotUpdata` into HotDataContext::IsHotUpdate; when
// it starts it becomes the instance, survives scene loads and builds the master-address query `payIPAddrees`.
// The network type is the channel layer's; it tells this class through `currentNetType`.
//
// The three base addresses are settings of the client in the preference store, under the keys
// "HotUpdataManager.IsDebug", "HotUpdataManager.IsTest" and "HotUpdataManager.IsRelease"; each is a scheme and
// host without a final '/', and a missing key gives the built-in default. A master address given on the command
// line (CommandLine::MasterUrl) replaces all three for the run, without its final '/' when it has one.

#include "engine/component.h"

#include <functional>
#include <string>

namespace garrison {

namespace ChannelSystem {
// Which master and resource server a build talks to; configured on the channel manager.
enum class NetType { IsDebug = 0, IsTest = 1, IsRelease = 2 };
} // namespace ChannelSystem
using ChannelSystem::NetType;

namespace HotUpdata {

class HotUpdataManager : public Behaviour {
public:
    bool openHotUpdata = false;
    bool enableDebugLog = false;
    bool disablePlot = false;
    std::string payIPAddrees;

    // The cached instance, else the first one in the loaded scenes; null when there is none.
    static Handle<HotUpdataManager> Instance();

    // The network type of this run, as an integer so that values outside NetType can be told; installed by the
    // channel layer. Unset, no network type is known.
    static std::function<int()> currentNetType;
    // The configured base address of the current network type, "" for any other value.
    static std::string ResourcesIPAddress();
    // The configured base address of `netType` (the command line's master address when one was given), "" for
    // a value outside NetType.
    static std::string ServerAddress(int netType);

    static constexpr const char* kPayAddressQuery = "/GamePay/index.php/svrconfigApi/svrpath_new?pt={0}&ver={1}";

    void Awake() override;
    void Start() override;

private:
    static Handle<HotUpdataManager> _instance;
};

} // namespace HotUpdata

using HotUpdata::HotUpdataManager;

} // namespace garrison
