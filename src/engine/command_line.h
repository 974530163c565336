#pragma once
// CommandLine: what the client was started with that the code above the engine acts on later in the run: the
// game's own options (those after a lone "--"), the master server's base address and the rules' seed. The
// client sets them once at start-up, before the first scene loads. The game reads its own options through
// reflection, as CommandLine.GameArguments().

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace garrison {

class CommandLine {
public:
    static const std::vector<std::string>& GameArguments();
    // Empty when --master was not given.
    static const std::string& MasterUrl();
    // The --seed value, when given.
    static std::optional<int32_t> Seed();

    static void Set(std::vector<std::string> gameArguments, std::string masterUrl, std::optional<int32_t> seed);
};

} // namespace garrison
