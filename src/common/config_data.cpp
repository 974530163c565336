#include "common/config_data.h"

#include "engine/reflect.h"

namespace garrison {

GARRISON_REFLECT(ConfigData) {
    r.StaticProperty("Width", [] { return ConfigData::Width; });
    r.StaticProperty("Height", [] { return ConfigData::Height; });
    r.StaticProperty("kDevelopmentServer", [] { return std::string(ConfigData::kDevelopmentServer); });
    r.StaticField("IP_Extranet_Login", &ConfigData::IP_Extranet_Login);
    r.StaticField("Port_Login", &ConfigData::Port_Login);
    r.StaticField("isResetLogin", &ConfigData::isResetLogin);
    r.StaticField("BattleSpeed", &ConfigData::BattleSpeed);
    r.StaticField("IsMultiServerDebug", &ConfigData::IsMultiServerDebug);
    r.StaticField("acount", &ConfigData::acount);
    r.StaticProperty("platform", &ConfigData::platform, &ConfigData::SetPlatform);
}

} // namespace garrison
