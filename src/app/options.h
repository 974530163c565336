#pragma once
// The client's command line: the client's own options and, after a lone "--", the game's options, which the
// client keeps for the game code without reading them.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace garrison {

// Exit statuses of the client.
enum ExitStatus : int {
    kExitOk = 0,         // a normal end
    kExitFailure = 1,    // start-up failed, or an error escaped a step or callback
    kExitBadOptions = 2, // the command line was wrong
};

// One `--set Class.field=value`: a stored field of the first scene's components of that class. The class may be
// given with its namespace ("HotUpdata.HotUpdataManager.isHot=true"); the field is the part after the last dot.
struct FieldOverride {
    std::string className;
    std::string field;
    std::string value;

    std::string Text() const { return className + "." + field + "=" + value; }
};

struct ClientOptions {
    std::filesystem::path content; // the shipped folder
    std::filesystem::path data;    // the writable folder
    std::string master;            // the master server's base address; empty when not given
    std::vector<FieldOverride> overrides;
    std::string scene; // empty: the content's first scene
    bool headless = false;
    bool fast = false;
    std::optional<int32_t> seed;
    int frames = 0; // 0 runs until the game quits
    std::filesystem::path screenshot;
    std::filesystem::path stats;
    // Platform settings given on the command line; those not given come from <data>/settings.json.
    std::optional<std::string> platform;
    std::optional<bool> editor;
    std::optional<std::string> reachability;
    std::vector<std::string> gameArguments;
};

struct ParsedOptions {
    ClientOptions options;
    // Set when the client must stop at once: 0 after --help, 2 after a bad option. The message is printed.
    std::optional<int> exitNow;
};

// Parses the command line. Defaults: the content folder is ../sample/app beside the program, the data folder
// is the XDG data folder.
ParsedOptions ParseOptions(int argc, const char* const* argv);

// $XDG_DATA_HOME/garrison, or ~/.local/share/garrison when that is unset or not absolute.
std::filesystem::path DefaultDataFolder();

} // namespace garrison
