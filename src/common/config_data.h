#pragma once
// ConfigData: run-time configuration filled by the launcher, the channel callbacks and the game assembly.
// Main thread only.

#include <string>

namespace garrison {

class ConfigData {
public:
    static constexpr float Width = 1280.0f;
    static constexpr float Height = 720.0f;
    // The game server until the launcher has the address from the master record: the stored setting
    // kLoginServerSetting, read by LoadSettings, or else the development server.
    static constexpr const char* kDevelopmentServer = "192.168.1.100";
    static constexpr const char* kLoginServerSetting = "IP_Extranet_Login";

    static inline std::string IP_Extranet_Login = kDevelopmentServer;
    static inline int Port_Login = 12002;
    // When set, the TCP client adds an "OnInitLogin" event after it connects.
    static inline bool isResetLogin = false;
    static inline int BattleSpeed = 0;
    static inline bool IsMultiServerDebug = false;
    // The logged-in account; empty until the channel's login answer.
    static inline std::string acount;

    // Takes the configured values from the stored settings; the client calls it once the data folder is known.
    static void LoadSettings();

    // The channel id of this installation.
    static int platform() { return platform_; }
    static void SetPlatform(int value) { platform_ = value; }

private:
    static inline int platform_ = 0;
};

} // namespace garrison
