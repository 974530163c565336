#pragma once
// A content folder of a test's own: made empty under the temporary folder and installed as the content root, with
// the resource cache cleared and hot-update reading off, then removed again with the previous root and flag back.

#include "common/resources/hot_data_context.h"
#include "engine/content.h"
#include "engine/platform/resources.h"

#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

namespace garrison::testing {

// A folder under the temporary folder named `name` and the process id, so that test programs running side by
// side keep apart.
inline std::filesystem::path ScratchFolder(const std::string& name) {
    return std::filesystem::temp_directory_path() / (name + "_" + std::to_string(::getpid()));
}

// Writes a template at a resource path below the content folder's HotUpdate, e.g. "SkillPrefabs/101"; by default
// one with no components.
inline void WriteTemplate(const std::filesystem::path& contentRoot, const std::string& path,
                          const std::string& json = R"({"components": []})") {
    const std::filesystem::path file = contentRoot / "Resources" / "HotUpdate" / (path + ".template.json");
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << json;
}

class ScratchContent {
public:
    void Install(const std::filesystem::path& root) {
        root_ = root;
        previousRoot_ = Content::Root();
        previousHot_ = HotDataContext::IsHotUpdate;
        std::filesystem::remove_all(root_);
        std::filesystem::create_directories(root_ / "Resources" / "HotUpdate");
        Content::SetRoot(root_);
        Resources::Clear();
        HotDataContext::IsHotUpdate = false;
    }
    void Restore() {
        Resources::Clear();
        HotDataContext::IsHotUpdate = previousHot_;
        Content::SetRoot(previousRoot_);
        std::filesystem::remove_all(root_);
    }

private:
    std::filesystem::path root_, previousRoot_;
    bool previousHot_ = false;
};

} // namespace garrison::testing
