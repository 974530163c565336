/*
 * Loads the login server address from the stored settings and exposes the configuration by name.
 */
#include "common/config_data.h"

#include "engine/platform/preferences.h"
#include "engine/reflect.h"

namespace garrison {

// Overwrites the current address, so a call made after another address was set replaces that one.
void ConfigData::LoadSettings() {
    IP_Extranet_Login = PlayerPrefs::GetString(kLoginServerSetting, kDevelopmentServer);
}

GARRISON_REFLECT(ConfigData) {
    // Constants get a getter and no setter, so they can be read by name but not assigned.
    r.StaticProperty("Width", [] { return ConfigData::Width; });
    r.StaticProperty("Height", [] { return ConfigData::Height; });
    r.StaticProperty("kDevelopmentServer", [] { return std::string(ConfigData::kDevelopmentServer); });
    r.StaticProperty("kLoginServerSetting", [] { return std::string(ConfigData::kLoginServerSetting); });
    r.Static("LoadSettings", &ConfigData::LoadSettings);
    r.StaticField("IP_Extranet_Login", &ConfigData::IP_Extranet_Login);
    r.StaticField("Port_Login", &ConfigData::Port_Login);
    r.StaticField("isResetLogin", &ConfigData::isResetLogin);
    r.StaticField("BattleSpeed", &ConfigData::BattleSpeed);
    r.StaticField("IsMultiServerDebug", &ConfigData::IsMultiServerDebug);
    r.StaticField("acount", &ConfigData::acount);
    // platform_ is private and is reached through its accessor pair.
    r.StaticProperty("platform", &ConfigData::platform, &ConfigData::SetPlatform);
}

} // namespace garrison
