/*
 * Registers the version codes and a default constructor for reflection, each code under its
 * member's name.
 */
#include "launch/version_info.h"

#include "engine/reflect.h"

namespace garrison {

GARRISON_REFLECT(VersionInfo) {
    r.Constructor<>();
    r.Property("channelID", &VersionInfo::channelID);
    r.Property("versionBigCode", &VersionInfo::versionBigCode);
    r.Property("versionSmallCode", &VersionInfo::versionSmallCode);
}

} // namespace garrison
