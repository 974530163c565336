#pragma once
// The sample's client program for the benchmarks that start it: the sample packed, garrison-tool serve on free
// ports, and a data folder that a first start has already brought up to date, so that each measured start is an
// up-to-date one. Also the battle figures of the client's --stats file.

#include "sample_servers.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

namespace garrison::testing {

class SampleClient {
public:
    // `name` names the folder in the temporary directory; `video` is the logo video to ship ("" for none);
    // `options` go before every start's own client options (headless, fast, seed...).
    SampleClient(const std::string& name, const std::string& video, std::vector<std::string> options)
        : folder_(std::filesystem::temp_directory_path() / (name + "_" + std::to_string(getpid()))),
          options_(std::move(options)) {
        std::filesystem::remove_all(folder_);
        std::filesystem::create_directories(folder_);
        if (!PackSample({GARRISON_TOOL, GARRISON_SAMPLE_PACK, GARRISON_SAMPLE_GAME_DIR, video}, folder_)) {
            problem_ = "sample/pack failed: " + FileText(folder_ / "pack.log");
            return;
        }
        servers_ =
            std::make_unique<LocalServers>(GARRISON_TOOL, folder_ / "server", folder_,
                                           std::vector<std::string>{"--config", GARRISON_SAMPLE_DIR "/serve.json"});
        if (servers_->Master().empty()) {
            problem_ = "garrison-tool serve did not start: " + servers_->Log();
            return;
        }
        std::vector<std::string> update = {"--frames", "4000"};
        if (std::find(options_.begin(), options_.end(), "--fast") == options_.end()) update.push_back("--fast");
        std::string said;
        if (Start(update, {"--quit"}, said) != 0 || said.find("sample: server selection") == std::string::npos)
            problem_ = "the first start did not update the data folder:\n" + said;
    }
    ~SampleClient() {
        servers_.reset();
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }
    SampleClient(const SampleClient&) = delete;
    SampleClient& operator=(const SampleClient&) = delete;

    // Empty once everything is ready; else what went wrong.
    const std::string& problem() const { return problem_; }
    std::filesystem::path Stats() const { return folder_ / "stats.json"; }

    // One start, logged in as "bench", with the client's and the game's options; its exit status, and its
    // output in `said`.
    int Start(const std::vector<std::string>& client, const std::vector<std::string>& game, std::string& said) {
        std::vector<std::string> all = {GARRISON_CLIENT, "--content", (folder_ / "app").string()};
        all.insert(all.end(), {"--data", (folder_ / "data").string(), "--master", servers_->Master()});
        all.insert(all.end(), options_.begin(), options_.end());
        all.insert(all.end(), client.begin(), client.end());
        all.insert(all.end(), {"--", "--login", "bench"});
        all.insert(all.end(), game.begin(), game.end());
        std::filesystem::path output = folder_ / "client.txt";
        int status = ExitStatusOf(Spawn(all, output));
        said = FileText(output);
        return status;
    }

private:
    std::filesystem::path folder_;
    std::vector<std::string> options_;
    std::unique_ptr<LocalServers> servers_;
    std::string problem_;
};

// The figures of the frames in which a battle played, from a --stats file.
struct BattleStats {
    int frames = 0;
    double meanMs = 0;
    double p99Ms = 0;
};

// Nothing when the file is missing, is no JSON, or counted no battle frames.
inline std::optional<BattleStats> ReadBattleStats(const std::filesystem::path& file) {
    nlohmann::json stats = nlohmann::json::parse(FileText(file), nullptr, false);
    if (!stats.is_object() || stats.value("battle_frames", 0) <= 0) return std::nullopt;
    return BattleStats{stats["battle_frames"].get<int>(), stats["frame_ms_mean"].get<double>(),
                       stats["frame_ms_p99"].get<double>()};
}

} // namespace garrison::testing
