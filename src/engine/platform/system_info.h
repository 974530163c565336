#pragma once
// SystemInfo: what the game may ask about the device it runs on.

#include <string>

namespace garrison {

class SystemInfo {
public:
    // An identifier of this device, the same on every run: 32 lower-case hex digits, drawn once from the
    // system's entropy source and kept in the preference store under "SystemInfo.deviceUniqueIdentifier".
    // Nothing about the machine itself goes into it.
    static std::string deviceUniqueIdentifier();

    static constexpr const char* kDeviceIdKey = "SystemInfo.deviceUniqueIdentifier";
};

} // namespace garrison
