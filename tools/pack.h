#pragma once
// The packer: turns a content source tree into the shipped folder.
//
//     SOURCE/Scenes/NAME.scene.json          checked, copied
//     SOURCE/Resources/**/NAME.template.json  checked, copied
//     SOURCE/Resources/**/NAME.svg            rasterised to NAME.png
//     SOURCE/**/anything else                 copied as it is
//     SOURCE/HotUpdate/**                     the hot folder's sources (see hot_folder.h), not copied
//     TABLES/NAME.json (--tables)             encoded into the hot folder as PBData/NAME.pbd (see tables.h)
//
// Files are visited in sorted order and nothing depends on the time, so packing unchanged sources again gives
// the same bytes. Scenes and templates are loaded through the engine's reflection, with the shipped folder as
// the content root, and every unknown component, field, value or reference is reported with its file and key.
// Each output is one function; the hot folder and the resource server's folder are written last.

#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace garrison::tool {

struct PackJob {
    std::filesystem::path source;
    std::filesystem::path out;
    std::filesystem::path server;           // the resource server's folder; empty: not written
    // Built files that join the hot folder (the game assembly and its symbols): listed name and file.
    std::vector<std::pair<std::string, std::filesystem::path>> hotFiles;
    std::filesystem::path tables; // JSON sources of the configuration tables (tables.h); empty: none
    // Encoded tables that join the hot folder: listed name ("PBData/NAME.pbd") and bytes.
    std::vector<std::pair<std::string, std::vector<uint8_t>>> hotTables;
    std::vector<std::string> contentErrors; // bad content: the packer refuses it
    std::vector<std::string> ioErrors;      // files that could not be read or written
};

// Copies and converts every source file into the shipped folder.
void WriteFiles(PackJob& job);
// Loads every template of the shipped folder and builds an instance of it without running a creation step.
void CheckTemplates(PackJob& job);
// Builds every scene of the shipped folder without running a creation step.
void CheckScenes(PackJob& job);

// All of the above in order; the process exit status: 0, 1 for unreadable or unwritable files, 2 for bad content.
int Pack(PackJob& job);

} // namespace garrison::tool
