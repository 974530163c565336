#include "engine/command_line.h"

#include "engine/reflect.h"

namespace garrison {

namespace {
struct Given {
    std::vector<std::string> gameArguments;
    std::string masterUrl;
    std::optional<int32_t> seed;
};

Given& G() {
    static Given* given = new Given();
    return *given;
}
} // namespace

const std::vector<std::string>& CommandLine::GameArguments() {
    return G().gameArguments;
}
const std::string& CommandLine::MasterUrl() {
    return G().masterUrl;
}
std::optional<int32_t> CommandLine::Seed() {
    return G().seed;
}

void CommandLine::Set(std::vector<std::string> gameArguments, std::string masterUrl, std::optional<int32_t> seed) {
    G() = {std::move(gameArguments), std::move(masterUrl), seed};
}

// The game reads its own options; the rest stays with the code above the engine.
GARRISON_REFLECT(CommandLine) {
    r.Static("GameArguments", [] { return CommandLine::GameArguments(); });
}

} // namespace garrison
