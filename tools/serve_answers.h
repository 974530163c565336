#pragma once
// What the local master server and resource server answer, before the HTTP side applies ranges and faults.

#include "serve_http.h"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <string>

namespace garrison::tool {

// The master server: the channel id of a package, the master-address record, the server list, the account
// record and the login check. `config` holds the answers as the serve config file gives them (see serve.h);
// what it leaves out has a default that lets the client start up against this server.
class MasterAnswers {
public:
    struct Addresses {
        std::string master;   // "127.0.0.1:PORT": the record's `ip`, so later requests come back here
        std::string resource; // "http://127.0.0.1:PORT": the record's `resourceaddress`
        std::string gameHost; // the server list's `ip` and `port`
        int gamePort = 0;
    };

    MasterAnswers(nlohmann::ordered_json config, Addresses addresses);

    HttpAnswer Answer(const HttpRequest& request) const;

private:
    HttpAnswer ChannelId(const HttpRequest& request) const;
    HttpAnswer MasterAddress() const;
    HttpAnswer ServerList() const;
    HttpAnswer AccountRecord(const HttpRequest& request) const;
    HttpAnswer LoginCheck(const HttpRequest& request) const;

    nlohmann::ordered_json config_;
    Addresses addresses_;
};

// The resource server: the files below `root` (the packer's server folder, androidRes/ inside). A path that
// leaves the folder, by "..", by a link or otherwise, is not found.
class ResourceFolder {
public:
    explicit ResourceFolder(const std::filesystem::path& root);

    HttpAnswer Answer(const HttpRequest& request) const;

private:
    std::filesystem::path root_; // canonical
};

} // namespace garrison::tool
