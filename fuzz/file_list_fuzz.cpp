// The hot-file list LevelVersion.xml, as downloaded from the resource server or read from the hot folder. A list
// is either read or refused with std::runtime_error; a list that is read must write back to a text that reads as
// the same entries, since the client rewrites its local list from what it read.

#include "fuzz_support.h"

#include "launch/level_version.h"

#include <stdexcept>

using namespace garrison;

namespace {

// The local list keeps only the version of the whole-package line: its size and md5 matter in the server's list.
bool SameEntry(LevelVersionData& a, LevelVersionData& b) {
    if (a.name == LevelVersion::kAppVersion) return b.name == a.name && b.version == a.version;
    return a.name == b.name && a.size == b.size && a.md5 == b.md5 && a.IsUseEncryption == b.IsUseEncryption &&
           a.IsMd5Name == b.IsMd5Name && a.version == b.version && a.RealName() == b.RealName();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::QuietLog();
    VersionMap entries;
    try {
        entries = LevelVersion::XmlToVerDictionary(std::string(fuzz::Text(data, size)));
    } catch (const std::runtime_error&) {
        return 0;
    }
    VersionMap again = LevelVersion::XmlToVerDictionary(LevelVersion::ListTextOf(entries));
    fuzz::Check(again.size() == entries.size(), "a written list reads back with another number of entries");
    for (auto& [name, entry] : entries) {
        auto found = again.find(name);
        fuzz::Check(found != again.end() && SameEntry(*entry, *found->second),
                    "a written list reads back with another entry");
    }
    return 0;
}
