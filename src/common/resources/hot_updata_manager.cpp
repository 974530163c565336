#include "common/resources/hot_updata_manager.h"

#include "common/resources/hot_data_context.h"
#include "engine/log.h"
#include "engine/reflect.h"
#include "engine/scene_object.h"

namespace garrison {

Handle<HotUpdataManager> HotUpdataManager::_instance;
std::function<int()> HotUpdataManager::currentNetType;

namespace {

// Base addresses of the three servers; scheme and host, without a final '/'. Build configuration may override.
#ifndef GARRISON_DEBUG_SERVER
#define GARRISON_DEBUG_SERVER "http://192.168.1.100"
#endif
#ifndef GARRISON_TEST_SERVER
#define GARRISON_TEST_SERVER "http://test.garrison.invalid"
#endif
#ifndef GARRISON_RELEASE_SERVER
#define GARRISON_RELEASE_SERVER "https://garrison.invalid"
#endif

constexpr const char* kServers[] = {GARRISON_DEBUG_SERVER, GARRISON_TEST_SERVER, GARRISON_RELEASE_SERVER};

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

std::string HotUpdataManager::ResourcesIPAddress(int netType) {
    if (netType < 0 || netType >= static_cast<int>(std::size(kServers))) return "";
    return kServers[netType];
}

std::string HotUpdataManager::ResourcesIPAddress() {
    return ResourcesIPAddress(NetTypeNow());
}

void HotUpdataManager::Awake() {
    HotDataContext::IsHotUpdate = openHotUpdata;
}

void HotUpdataManager::Start() {
    _instance = HandleOf(this);
    DontDestroyOnLoad(sceneObject());
    int type = NetTypeNow();
    Log::Info("==================调试模式开启成功==================:{}", NetTypeName(type));
    if (!ResourcesIPAddress(type).empty()) payIPAddrees = ResourcesIPAddress(type) + kPayAddressQuery;
}

GARRISON_ENUM(NetType, IsDebug, IsTest, IsRelease)

GARRISON_REFLECT(HotUpdataManager) {
    r.Base<Behaviour>();
    r.Field("openHotUpdata", &HotUpdataManager::openHotUpdata);
    r.Field("enableDebugLog", &HotUpdataManager::enableDebugLog);
    r.Field("disablePlot", &HotUpdataManager::disablePlot);
    r.Field("payIPAddrees", &HotUpdataManager::payIPAddrees);
    r.StaticProperty("Instance", [] { return HotUpdataManager::Instance(); });
    r.StaticProperty("ResourcesIPAddress", [] { return HotUpdataManager::ResourcesIPAddress(); });
}

} // namespace garrison
