#include "engine/command_line.h"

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

} // namespace garrison
