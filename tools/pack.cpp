#include "pack.h"

#include "engine/content.h"
#include "engine/content/template.h"
#include "engine/platform/resources.h"
#include "engine/world.h"

#include <SDL_image.h>

#include <algorithm>
#include <fstream>
#include <iostream>
#include <sstream>

namespace garrison::tool {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kSceneExtension = ".scene.json";
constexpr std::string_view kTemplateExtension = ".template.json";

bool EndsWith(const std::string& s, std::string_view tail) {
    return s.size() > tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

std::string Lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

// Every regular file below `root`, relative to it, in sorted order.
std::vector<fs::path> SortedFiles(const fs::path& root) {
    std::vector<fs::path> files;
    if (!fs::is_directory(root)) return files;
    for (const auto& entry : fs::recursive_directory_iterator(root))
        if (entry.is_regular_file()) files.push_back(fs::relative(entry.path(), root));
    std::sort(files.begin(), files.end());
    return files;
}

bool ReadText(const fs::path& file, std::string& text) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return false;
    std::ostringstream buffer;
    buffer << in.rdbuf();
    text = buffer.str();
    return true;
}

// Writes only when the bytes differ, so an unchanged output keeps its file untouched.
bool CopyBytes(const fs::path& from, const fs::path& to) {
    std::string bytes, existing;
    if (!ReadText(from, bytes)) return false;
    if (ReadText(to, existing) && existing == bytes) return true;
    std::ofstream out(to, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

bool RasteriseSvg(const fs::path& from, const fs::path& to, std::string& error) {
    SDL_Surface* image = IMG_Load(from.string().c_str());
    if (image == nullptr) {
        error = IMG_GetError();
        return false;
    }
    int saved = IMG_SavePNG(image, to.string().c_str());
    SDL_FreeSurface(image);
    if (saved != 0) error = IMG_GetError();
    return saved == 0;
}

} // namespace

void WriteFiles(PackJob& job) {
    for (const fs::path& relative : SortedFiles(job.source)) {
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
    for (const std::string& e : job.ioErrors)
        std::cerr << "garrison-tool pack: " << e << "\n";
    for (const std::string& e : job.contentErrors)
        std::cerr << "garrison-tool pack: " << e << "\n";
    if (!job.contentErrors.empty()) return 2;
    return job.ioErrors.empty() ? 0 : 1;
}

} // namespace garrison::tool
