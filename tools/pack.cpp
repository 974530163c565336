/*
 * Builds the shipped folder, then validates what was built rather than the sources. Pack drives
 * the steps in a fixed order: files are written, the content root moves to the output, templates
 * and scenes are checked from there, and the tables and the hot folder follow. The steps share one
 * PackJob and report by appending to its two error lists instead of stopping, so one run can show
 * many problems. The same lists decide the exit status.
 */
#include "pack.h"

#include "files.h"
#include "hot_folder.h"
#include "tables.h"

#include "engine/content.h"
#include "engine/content/template.h"
#include "engine/platform/resources.h"
#include "engine/world.h"

#include <SDL_image.h>

#include <iostream>

namespace garrison::tool {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kSceneExtension = ".scene.json";
constexpr std::string_view kTemplateExtension = ".template.json";
// Compared with the first component of a path only: "HotUpdate/hot.json" is held back, while
// "Resources/HotUpdate/a.png" is still shipped.
const fs::path kHotSourceFolder = "HotUpdate";

// Writes only when the bytes differ, so an unchanged output keeps its file untouched.
bool CopyBytes(const fs::path& from, const fs::path& to) {
    auto bytes = ReadBytes(from);
    return bytes && WriteIfChanged(to, *bytes);
}

bool ReadText(const fs::path& file, std::string& text) {
    auto bytes = ReadBytes(file);
    if (!bytes) return false;
    text.assign(bytes->begin(), bytes->end());
    return true;
}

bool RasteriseSvg(const fs::path& from, const fs::path& to, std::string& error) {
    SDL_Surface* image = IMG_Load(from.string().c_str());
    if (image == nullptr) {
        error = IMG_GetError();
        return false;
    }
    int saved = IMG_SavePNG(image, to.string().c_str());
    // The loaded surface belongs to this function, so it is freed before the result is examined,
    // whether or not the save worked.
    SDL_FreeSurface(image);
    if (saved != 0) error = IMG_GetError();
    return saved == 0;
}

} // namespace

void WriteFiles(PackJob& job) {
    for (const fs::path& relative : SortedFiles(job.source)) {
        // The hot sources become the hot folder, not shipped files of their own.
        if (*relative.begin() == kHotSourceFolder) continue;
        fs::path from = job.source / relative;
        fs::path to = job.out / relative;
        std::error_code ec;
        fs::create_directories(to.parent_path(), ec);
        if (ec) {
            job.ioErrors.push_back(to.parent_path().string() + ": " + ec.message());
            continue;
        }
        if (Lower(relative.extension().string()) == ".svg") {
            std::string error;
            // Folder and stem stay: "Icons/a.svg" becomes "Icons/a.png". A failed conversion
            // counts as bad content, which also holds back the hot folder.
            to.replace_extension(".png");
            if (!RasteriseSvg(from, to, error)) job.contentErrors.push_back(relative.generic_string() + ": " + error);
            continue;
        }
        if (!CopyBytes(from, to)) job.ioErrors.push_back(relative.generic_string() + ": cannot copy to " + to.string());
    }
}

void CheckTemplates(PackJob& job) {
    fs::path resources = job.out / "Resources";
    for (const fs::path& relative : SortedFiles(resources)) {
        std::string name = relative.generic_string();
        if (!EndsWith(name, kTemplateExtension)) continue;
        // The loader gets the path below Resources without the suffix: "Units/tank.template.json"
        // is loaded as "Units/tank".
        std::string path = name.substr(0, name.size() - kTemplateExtension.size());
        try {
            Template::Load(path)->Check();
        } catch (const ContentError& e) {
            job.contentErrors.push_back(e.what());
        }
    }
}

void CheckScenes(PackJob& job) {
    fs::path scenes = job.out / "Scenes";
    for (const fs::path& relative : SortedFiles(scenes)) {
        std::string name = relative.generic_string();
        if (!EndsWith(name, kSceneExtension)) continue;
        std::string json;
        std::string origin = "Scenes/" + name;
        if (!ReadText(scenes / relative, json)) {
            job.ioErrors.push_back(origin + ": cannot read");
            continue;
        }
        try {
            Content::CheckScene(json, origin);
        } catch (const ContentError& e) {
            job.contentErrors.push_back(e.what());
        }
    }
}

int Pack(PackJob& job) {
    WriteFiles(job);
    // Scenes and templates are checked as the client will load them: from the shipped folder.
    Content::SetRoot(job.out);
    Resources::Clear();
    CheckTemplates(job);
    CheckScenes(job);
    World::Get().Reset();
    EncodeTables(job);
    // Only bad content holds this step back; unwritable files do not. EncodeTables runs before it
    // so that the encoded tables can join the hot folder.
    if (job.contentErrors.empty()) WriteHotFolder(job);
    for (const std::string& e : job.ioErrors)
        std::cerr << "garrison-tool pack: " << e << "\n";
    for (const std::string& e : job.contentErrors)
        std::cerr << "garrison-tool pack: " << e << "\n";
    // Looked at after WriteHotFolder, which may add errors of its own. With both kinds present,
    // bad content wins and the status is 2.
    if (!job.contentErrors.empty()) return 2;
    return job.ioErrors.empty() ? 0 : 1;
}

} // namespace garrison::tool
