#pragma once
// LevelVersionData: one entry of the hot-file list LevelVersion.xml.
//
// `name` is the file's path inside the hot folder ('/' separators). When `IsMd5Name` is set the file is stored
// under its md5 instead of its own file name; `RealName` is that stored path, worked out once on first use.

#include <memory>
#include <string>

namespace garrison {

class LevelVersionData {
public:
    std::string name;
    int size = 0; // KB
    std::string md5;
    bool IsUseEncryption = false;
    bool IsMd5Name = false;
    std::string version;
    std::string m_realName;

    // `name` with its file part replaced by `md5` when `IsMd5Name`; kept once computed, so later changes of
    // the other fields leave it as it was.
    const std::string& RealName();
};

using VersionEntry = std::shared_ptr<LevelVersionData>;

} // namespace garrison
