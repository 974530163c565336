#pragma once
// VersionInfo: the installation's channel and version codes, built by the channel manager and handed to each
// channel it creates.

#include <cstdint>

namespace garrison {

struct VersionInfo {
    int32_t channelID = 0;
    int32_t versionBigCode = 0;
    int32_t versionSmallCode = 0;
};

} // namespace garrison
