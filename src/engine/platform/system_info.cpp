/*
 * Hands out an identifier kept in PlayerPrefs, creating and saving it on first use.
 */
#include "engine/platform/system_info.h"

#include "engine/platform/preferences.h"

#include <fmt/format.h>

#include <random>

namespace garrison {

std::string SystemInfo::deviceUniqueIdentifier() {
    std::string id = PlayerPrefs::GetString(kDeviceIdKey);
    if (!id.empty()) return id;
    std::random_device entropy;
    // Zero padding keeps each number at eight digits, so 4 x 8 gives 32.
    for (int i = 0; i < 4; ++i)
        id += fmt::format("{:08x}", static_cast<uint32_t>(entropy()));
    PlayerPrefs::SetString(kDeviceIdKey, id);
    PlayerPrefs::Save();
    return id;
}

} // namespace garrison
