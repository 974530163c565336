#include "serve_answers.h"

#include "platform/desktop_native_side.h"

namespace garrison::tool {

namespace fs = std::filesystem;
using json = nlohmann::ordered_json;

namespace {

constexpr std::string_view kChannelIdPath = "/GamePay/index.php/svrconfigApi/getchannelid";
constexpr std::string_view kMasterAddressPath = "/GamePay/index.php/svrconfigApi/svrpath_new";
constexpr std::string_view kServerListPath = "/GamePay/index.php/svrconfigApi/getsvrinfo";
constexpr std::string_view kAccountPath = "/GamePay/index.php/globalaccountApi/getaccountinfo";
constexpr std::string_view kLoginCheckPath = "/GamePay/index.php/velkorPay/checklogin";

constexpr int kDefaultChannelId = 1010;

// A configured answer: a JSON text is sent as it stands (so that tests can send anything), any other value as
// its JSON.
HttpAnswer Reply(const json& value) {
    if (value.is_string()) return {200, "text/plain; charset=utf-8", value.get<std::string>(), {}};
    return {200, "application/json; charset=utf-8", value.dump(), {}};
}

std::string Field(const HttpRequest& request, const std::string& name) {
    auto it = request.query.find(name);
    return it == request.query.end() ? std::string() : it->second;
}

// The value under `key` of the config's map `mapName`, else the config's `fallbackName`, else `fallback`.
json Pick(const json& config, const char* mapName, const std::string& key, const char* fallbackName, json fallback) {
    if (auto map = config.find(mapName); map != config.end() && map->contains(key)) return map->at(key);
    if (auto value = config.find(fallbackName); value != config.end()) return *value;
    return fallback;
}

} // namespace

MasterAnswers::MasterAnswers(json config, Addresses addresses)
    : config_(std::move(config)), addresses_(std::move(addresses)) {}

HttpAnswer MasterAnswers::Answer(const HttpRequest& request) const {
    if (request.path == kChannelIdPath) return ChannelId(request);
    if (request.path == kMasterAddressPath) return MasterAddress();
    if (request.path == kServerListPath) return ServerList();
    if (request.path == kAccountPath) return AccountRecord(request);
    if (request.path == kLoginCheckPath) return LoginCheck(request);
    return {404, "text/plain; charset=utf-8", "no such request\n", {}};
}

HttpAnswer MasterAnswers::ChannelId(const HttpRequest& request) const {
    json id = Pick(config_, "channelIds", Field(request, "pkg"), "channelId", kDefaultChannelId);
    return {200, "text/plain; charset=utf-8", id.is_string() ? id.get<std::string>() : id.dump(), {}};
}

HttpAnswer MasterAnswers::MasterAddress() const {
    json record = {{"id", 1},
                   {"ip", addresses_.master},
                   {"port", addresses_.gamePort},
                   {"photoip", ""},
                   {"resourceaddress", addresses_.resource},
                   {"noticeText", ""},
                   {"HostServerMap", json::object()}};
    auto given = config_.find("master");
    if (given == config_.end()) return Reply(json::array({record}));
    if (!given->is_object()) return Reply(*given);
    record.update(*given);
    return Reply(json::array({record}));
}

HttpAnswer MasterAnswers::ServerList() const {
    json entry = {{"zoneid", 1},
                  {"svrid", 1},
                  {"svrname", "Garrison 1"},
                  {"ip", addresses_.gameHost},
                  {"port", addresses_.gamePort},
                  {"state", 1},
                  {"opentime", 0},
                  {"closestarttime", 0},
                  {"closeendtime", 0},
                  {"comsvrid", 1}};
    auto given = config_.find("servers");
    if (given == config_.end()) return Reply(json::array({entry}));
    if (!given->is_array()) return Reply(*given);
    json list = json::array();
    for (const json& server : *given) {
        json full = entry;
        if (server.is_object())
            full.update(server);
        else
            full = server;
        list.push_back(full);
    }
    return Reply(list);
}

HttpAnswer MasterAnswers::AccountRecord(const HttpRequest& request) const {
    std::string account = Field(request, "accountid");
    json role = {{"svrid", 1}, {"uid", 1}, {"lv", 1}, {"name", account}, {"lastlogintime", 0}, {"isfinish", 1}};
    return Reply(Pick(config_, "accounts", account, "account", {{"code", 0}, {"data", json::array({role})}}));
}

// The server is the judge of an operator login: only a listed user with its own token passes. Without a token
// list of the config's, the one user listed is the desktop SDK's default identity.
HttpAnswer MasterAnswers::LoginCheck(const HttpRequest& request) const {
    static const json kDefaultTokens = {{DesktopNativeSide::kDefaultUserId, DesktopNativeSide::kDefaultToken}};
    auto configured = config_.find("tokens");
    const json& tokens = configured != config_.end() ? *configured : kDefaultTokens;
    auto token = tokens.find(Field(request, "juhe_userid"));
    if (token == tokens.end() || !token->is_string() || token->get<std::string>() != Field(request, "juhe_token"))
        return Reply({{"success", false}, {"message", "unknown user or token"}});
    auto given = config_.find("login");
    return Reply(given != config_.end() ? *given : json{{"success", true}, {"message", "ok"}});
}

ResourceFolder::ResourceFolder(const fs::path& root) {
    std::error_code ec;
    root_ = fs::weakly_canonical(fs::absolute(root), ec);
    if (ec) root_ = fs::absolute(root);
}

HttpAnswer ResourceFolder::Answer(const HttpRequest& request) const {
    HttpAnswer missing{404, "text/plain; charset=utf-8", "not found\n", {}};
    fs::path relative = fs::path(request.path).relative_path();
    if (request.path.find('\0') != std::string::npos || relative.empty()) return missing;
    for (const fs::path& part : relative)
        if (part == "..") return missing;

    std::error_code ec;
    fs::path file = fs::weakly_canonical(root_ / relative, ec);
    if (ec || !fs::is_regular_file(file, ec)) return missing;
    // A link inside the folder may still lead out of it.
    auto [rootEnd, fileAt] = std::mismatch(root_.begin(), root_.end(), file.begin(), file.end());
    if (rootEnd != root_.end()) return missing;

    std::string type = "application/octet-stream";
    if (file.extension() == ".xml") type = "text/xml; charset=utf-8";
    return {200, type, {}, file};
}

} // namespace garrison::tool
