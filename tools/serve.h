#pragma once
// The local server: a master server, a resource server and a game server on the loopback address, for ./run
// and for tests that need the client to talk to something real, faults included.
//
// Each listens on 127.0.0.1 only, on a free port unless one is given. Once all three listen it prints
//
//     serve: master http://127.0.0.1:PORT
//     serve: resource http://127.0.0.1:PORT
//     serve: game 127.0.0.1:PORT
//
// writes the same into the ports file, when asked, as {"master": URL, "resource": URL, "game": "HOST:PORT",
// "masterPort": N, "resourcePort": N, "gamePort": N}, prints "serve: ready", and then one line a request. It
// runs until SIGINT or SIGTERM and then exits 0.
//
// The config file (JSON; every key optional, unknown keys refused) holds the master server's answers, the game
// server's settings and faults. A text value is sent as it stands, any other value as its JSON:
//
//     "channelId": 1010                 the channel id of every package ...
//     "channelIds": {"PKG": 7}          ... but these
//     "master": {...}                   merged over the master-address record; an array or a text is the answer
//     "servers": [{...}]                each merged over a default entry (ip and port: the game server's);
//                                       a text is the answer
//     "account": {...}                  the account record of every account ...
//     "accounts": {"ACCOUNT": {...}}    ... but these
//     "login": {...}                    the login check's answer (default {"success": true, "message": "ok"})
//     "tokens": {"USER": "TOKEN"}       the login check fails unless a listed user's own token comes; without
//                                       it the one user listed is the desktop SDK's default identity
//     "game": {"hello": T, "reply": T, "closeAtOnce": B, "badLength": N}
//     "faults": [{"path": P, "cut": N | "ignoreRanges": true | "flip": N | "error": STATUS, "body": T |
//                 "delay": MS, "times": N}]
//
// A fault's path is a decoded request path ("/androidRes/LevelVersion.xml") or a prefix ending in "*"; with
// "times" it concerns only that many matching requests. The command-line options add faults of their own.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace garrison::tool {

struct ServeJob {
    std::filesystem::path root;      // the resource server's folder
    std::filesystem::path config;    // empty: none
    std::filesystem::path portsFile; // empty: none
    uint16_t masterPort = 0;         // 0: a free port
    uint16_t resourcePort = 0;
    uint16_t gamePort = 0;
    std::optional<std::string> channelId;

    // Faults as written on the command line.
    std::vector<std::string> cuts;         // PATH=BYTES: the connection closes after that much of the body
    std::vector<std::string> ignoreRanges; // PATH: ranges are answered with the whole body (200)
    std::vector<std::string> flips;        // PATH[=OFFSET]: that byte of the body (default 0) is inverted
    std::vector<std::string> errors;       // PATH=STATUS[:BODY]: an error page in place of the answer
    std::vector<std::string> delays;       // PATH=MS: the answer waits that long

    std::optional<std::string> gameHello;
    std::optional<std::string> gameReply;
    bool gameCloseAtOnce = false;
    std::optional<int> gameBadLength;
};

// Runs the three servers until a signal; the exit status: 0 after a signal, 1 when a port can't be taken or
// the ports file written, 2 for a bad config or fault.
int Serve(const ServeJob& job);

} // namespace garrison::tool
