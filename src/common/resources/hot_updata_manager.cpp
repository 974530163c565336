#include "common/resources/hot_updata_manager.h"

#include "common/resources/hot_data_context.h"
#include "common/resources/reflected_constant.h"
#include "engine/command_line.h"
#include "engine/log.h"
#include "engine/platform/preferences.h"
#include "engine/reflect.h"
#include "engine/scene_object.h"

namespace garrison::HotUpdata {

Handle<HotUpdataManager> HotUpdataManager::_instance;
std::function<int()> HotUpdataManager::currentNetType;

namespace {

struct Server {
    const char* key;
    const char* address;
};

// By NetType: a private-network development server, a test server and the production server.
constexpr Server kServers[] = {
    {"HotUpdataManager.IsDebug", "http://192.168.1.100"},
    {"HotUpdataManager.IsTest", "http://test.garrison.invalid"},
    {"HotUpdataManager.IsRelease", "https://garrison.invalid"},
};

const Server* ServerOf(int netType) {
    if (netType < 0 || netType >= static_cast<int>(std::size(kServers))) return nullptr;
    return &kServers[netType];
}

int NetTypeNow() {
    return HotUpdataManager::currentNetType ? HotUpdataManager::currentNetType() : -1;
}

std::string NetTypeName(int type) {
    switch (type) {
    case static_cast<int>(NetType::IsDebug):
        return "IsDebug";
    case static_cast<int>(NetType::IsTest):
        return "IsTest";
    case static_cast<int>(NetType::IsRelease):
        return "IsRelease";
    default:
        return std::to_string(type);
    }
}

} // namespace

Handle<HotUpdataManager> HotUpdataManager::Instance() {
    if (!_instance) _instance = SceneObject::FindObjectOfType<HotUpdataManager>();
    return _instance;
}

std::string HotUpdataManager::ServerAddress(int netType) {
    const Server* server = ServerOf(netType);
    if (!server) return "";
    if (std::string given = CommandLine::MasterUrl(); !given.empty()) {
        // Request paths are appended with their own "/".
        while (given.size() > 1 && given.back() == '/')
            given.pop_back();
        return given;
    }
    return PlayerPrefs::GetString(server->key, server->address);
}

std::string HotUpdataManager::ResourcesIPAddress() {
    return ServerAddress(NetTypeNow());
}

void HotUpdataManager::Awake() {
    HotDataContext::IsHotUpdate = openHotUpdata;
}

void HotUpdataManager::Start() {
    _instance = HandleOf(this);
    DontDestroyOnLoad(sceneObject());
    int type = NetTypeNow();
    Log::Info("==================调试模式开启成功==================:{}", NetTypeName(type));
    if (std::string address = ServerAddress(type); !address.empty()) payIPAddrees = address + kPayAddressQuery;
}

} // namespace garrison::HotUpdata

namespace garrison {

GARRISON_ENUM(ChannelSystem::NetType, IsDebug, IsTest, IsRelease)

GARRISON_REFLECT(HotUpdata::HotUpdataManager) {
    r.Base<Behaviour>();
    r.Field("openHotUpdata", &HotUpdataManager::openHotUpdata);
    r.Field("enableDebugLog", &HotUpdataManager::enableDebugLog);
    r.Field("disablePlot", &HotUpdataManager::disablePlot);
    r.Field("payIPAddrees", &HotUpdataManager::payIPAddrees);
    r.StaticProperty("Instance", [] { return HotUpdataManager::Instance(); });
    r.StaticProperty("ResourcesIPAddress", [] { return HotUpdataManager::ResourcesIPAddress(); });
    r.StaticField("currentNetType", &HotUpdataManager::currentNetType);
    r.Static("ServerAddress", &HotUpdataManager::ServerAddress);
    ReflectConstant(r, "kPayAddressQuery", [] { return std::string(HotUpdataManager::kPayAddressQuery); });
}

} // namespace garrison
