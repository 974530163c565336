/*
 * Works out an entry's stored path on the first request and exposes the entry's fields to the
 * reflection system.
 */
#include "common/resources/level_version_data.h"

#include "engine/reflect.h"

namespace garrison {

const std::string& LevelVersionData::RealName() {
    if (!m_realName.empty()) return m_realName;
    if (!IsMd5Name) {
        m_realName = name;
    } else {
        // The slash stays with the folder part: name "ui/a.png" with md5 "9f" gives "ui/9f", while
        // "a.png", which has no folder, gives just "9f".
        size_t slash = name.find_last_of('/');
        m_realName = (slash == std::string::npos ? std::string() : name.substr(0, slash + 1)) + md5;
    }
    return m_realName;
}

GARRISON_REFLECT(LevelVersionData) {
    r.Constructor<>();
    r.Property("name", &LevelVersionData::name);
    r.Property("size", &LevelVersionData::size);
    r.Property("md5", &LevelVersionData::md5);
    r.Property("IsUseEncryption", &LevelVersionData::IsUseEncryption);
    r.Property("IsMd5Name", &LevelVersionData::IsMd5Name);
    r.Property("version", &LevelVersionData::version);
    r.Field("m_realName", &LevelVersionData::m_realName);
    r.Property("RealName", [](LevelVersionData& d) { return d.RealName(); });
}

} // namespace garrison
