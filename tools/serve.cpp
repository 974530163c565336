/*
 * Runs three local TCP servers (master, resource and game) on one event loop until a signal
 * arrives. Settings come from a JSON file and from the job's options; they are merged and checked
 * before a socket is opened, and a bad one ends the run with status 2. Both HTTP sites share one
 * list of faults, while the game server has its own settings. The listeners open before the
 * master's answers are built, because those answers need the ports really bound. Connections refer
 * to Serve's locals, so these must outlive the loop.
 */
#include "serve.h"

#include "serve_answers.h"
#include "serve_game.h"
#include "serve_http.h"

#include <asio/co_spawn.hpp>
#include <asio/detached.hpp>
#include <asio/io_context.hpp>
#include <asio/redirect_error.hpp>
#include <asio/signal_set.hpp>
#include <asio/use_awaitable.hpp>

#include <csignal>
#include <fstream>
#include <iostream>
#include <set>
#include <stdexcept>

namespace garrison::tool {

namespace {

namespace fs = std::filesystem;
using asio::ip::tcp;
using json = nlohmann::ordered_json;

// The loopback address: the servers can be reached from this machine only. It is also the host
// written into the published addresses.
constexpr char kHost[] = "127.0.0.1";

// A config or fault that can't be used: exit status 2.
struct BadSetting : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Top-level config keys meant for the master's answers. ReadConfig accepts them and Serve keeps
// them when it strips the rest, so a new answer key has to be added here to get through both.
const std::set<std::string> kAnswerKeys = {"channelId", "channelIds", "master", "servers",
                                           "account",   "accounts",   "login",  "tokens"};

// No config file is a valid choice and gives an empty object. An unknown key is refused, so a
// misspelt setting cannot go unnoticed.
json ReadConfig(const fs::path& file) {
    if (file.empty()) return json::object();
    std::ifstream in(file, std::ios::binary);
    if (!in) throw BadSetting(file.string() + ": cannot read");
    // With exceptions turned off, a syntax error comes back as a discarded value, which the next
    // line turns into a BadSetting.
    json config = json::parse(in, nullptr, false);
    if (config.is_discarded() || !config.is_object()) throw BadSetting(file.string() + ": not a JSON object");
    for (const auto& [key, value] : config.items())
        if (!kAnswerKeys.count(key) && key != "game" && key != "faults")
            throw BadSetting(file.string() + ": unknown key \"" + key + "\"");
    // Only these three have their type checked here; the other answer keys pass through with
    // whatever value they hold.
    for (const char* map : {"channelIds", "accounts", "tokens"})
        if (config.contains(map) && !config[map].is_object())
            throw BadSetting(file.string() + ": \"" + map + "\" must be an object");
    return config;
}

// Accepts the text only if stoll consumes it to the end and the value lies within both bounds,
// which are inclusive. "12x" fails because 2 of its 3 characters are used; an empty or overflowing
// text makes stoll throw, which leaves `used` at 0.
int64_t Integer(const std::string& text, int64_t low, int64_t high, const std::string& what) {
    size_t used = 0;
    int64_t value = 0;
    try {
        value = std::stoll(text, &used);
    } catch (const std::exception&) {
        used = 0;
    }
    if (used == 0 || used != text.size() || value < low || value > high)
        throw BadSetting(what + ": expected a whole number from " + std::to_string(low) + " to " +
                         std::to_string(high) + ", not \"" + text + "\"");
    return value;
}

// Turns one entry of the config's "faults" into an HttpFault. Each kind's key sets both the kind
// and its value, and `kinds` counts them, because a second kind would silently overwrite the
// first.
HttpFault ConfigFault(const json& entry) {
    if (!entry.is_object() || !entry.contains("path") || !entry["path"].is_string())
        throw BadSetting("a fault needs a \"path\": " + entry.dump());
    HttpFault fault;
    fault.pattern = entry["path"].get<std::string>();
    int kinds = 0;
    // Goes through text so that Integer does the range check and words the error. Fractions such
    // as 1.5 are refused before that.
    auto number = [&](const char* key, int64_t low, int64_t high) {
        if (!entry[key].is_number_integer()) throw BadSetting(std::string("fault \"") + key + "\" needs a number");
        return Integer(std::to_string(entry[key].get<int64_t>()), low, high, std::string("fault \"") + key + "\"");
    };
    for (const auto& [key, value] : entry.items()) {
        if (key == "path" || key == "body") continue;
        if (key == "times")
            fault.times = static_cast<int>(number("times", 1, INT32_MAX));
        else if (key == "cut")
            fault.kind = HttpFault::Kind::Cut, fault.value = number("cut", 0, INT64_MAX), ++kinds;
        else if (key == "flip")
            fault.kind = HttpFault::Kind::Flip, fault.value = number("flip", 0, INT64_MAX), ++kinds;
        else if (key == "error")
            fault.kind = HttpFault::Kind::Error, fault.value = number("error", 400, 599), ++kinds;
        else if (key == "delay")
            fault.kind = HttpFault::Kind::Delay, fault.value = number("delay", 0, 3600000), ++kinds;
        else if (key == "ignoreRanges") {
            // Compared as JSON, so false, 1 and "true" are all refused.
            if (value != true) throw BadSetting("fault \"ignoreRanges\" is true or absent: " + entry.dump());
            fault.kind = HttpFault::Kind::IgnoreRanges, ++kinds;
        } else
            throw BadSetting("unknown fault key \"" + key + "\" in " + entry.dump());
    }
    // Rejects an entry with no kind as well as one with several: {"path": "/a", "cut": 10,
    // "delay": 5} counts 2.
    if (kinds != 1)
        throw BadSetting("a fault needs exactly one of cut, ignoreRanges, flip, error, delay: " + entry.dump());
    // Checked after the loop, when the kind is known wherever "body" stands in the entry.
    if (entry.contains("body")) {
        if (fault.kind != HttpFault::Kind::Error || !entry["body"].is_string())
            throw BadSetting("only an error fault has a text \"body\": " + entry.dump());
        fault.body = entry["body"].get<std::string>();
    }
    return fault;
}

// PATH=VALUE as written after an option; the value is optional only where `valueOptional`.
std::pair<std::string, std::string> Split(const std::string& text, const char* option, bool valueOptional) {
    // The last "=" separates, so a path may hold one: "/a=b=5" gives "/a=b" and "5". An empty path
    // is refused even where the value is optional, so "=5" fails.
    size_t equals = text.rfind('=');
    if (equals == std::string::npos && valueOptional) return {text, ""};
    if (equals == std::string::npos || equals == 0)
        throw BadSetting(std::string(option) + ": expected PATH=VALUE, not \"" + text + "\"");
    return {text.substr(0, equals), text.substr(equals + 1)};
}

// Gathers the faults in a fixed order: the config's entries first, then the options grouped by
// kind, not in the order they were typed.
std::vector<HttpFault> Faults(const ServeJob& job, const json& config) {
    std::vector<HttpFault> faults;
    if (auto list = config.find("faults"); list != config.end()) {
        if (!list->is_array()) throw BadSetting("\"faults\" must be an array");
        for (const json& entry : *list)
            faults.push_back(ConfigFault(entry));
    }
    using Kind = HttpFault::Kind;
    for (const std::string& text : job.cuts) {
        auto [path, value] = Split(text, "--cut", false);
        faults.push_back({Kind::Cut, path, Integer(value, 0, INT64_MAX, "--cut " + text), {}, -1});
    }
    for (const std::string& path : job.ignoreRanges)
        faults.push_back({Kind::IgnoreRanges, path, 0, {}, -1});
    for (const std::string& text : job.flips) {
        auto [path, value] = Split(text, "--flip", true);
        // "/a" and "/a=" both give 0 here. For --cut and --delay an empty value reaches Integer
        // and is refused.
        faults.push_back(
            {Kind::Flip, path, value.empty() ? 0 : Integer(value, 0, INT64_MAX, "--flip " + text), {}, -1});
    }
    for (const std::string& text : job.errors) {
        // PATH=STATUS[:BODY]; the body may hold "=", the path may not.
        size_t equals = text.find('=');
        if (equals == std::string::npos || equals == 0)
            throw BadSetting("--error: expected PATH=STATUS[:BODY], not \"" + text + "\"");
        std::string rest = text.substr(equals + 1);
        size_t colon = rest.find(':');
        int64_t status = Integer(rest.substr(0, colon), 400, 599, "--error " + text);
        // "/x=503:a=b" gives status 503 and body "a=b". Without a colon the status itself becomes
        // the body, so "/x=404" answers "404" and a line break; "/x=404:" asks for an empty body.
        std::string body = colon == std::string::npos ? std::to_string(status) + "\n" : rest.substr(colon + 1);
        faults.push_back({Kind::Error, text.substr(0, equals), status, body, -1});
    }
    for (const std::string& text : job.delays) {
        auto [path, value] = Split(text, "--delay", false);
        faults.push_back({Kind::Delay, path, Integer(value, 0, 3600000, "--delay " + text), {}, -1});
    }
    // Runs over the merged list, so config entries and options obey the same path rule.
    for (const HttpFault& fault : faults)
        if (fault.pattern.empty() || (fault.pattern[0] != '/' && fault.pattern != "*"))
            throw BadSetting("a fault's path starts with \"/\" or is \"*\": \"" + fault.pattern + "\"");
    return faults;
}

// Reads the config's "game" object first and lets the job's options override it. A known key with
// a value of the wrong type falls through to the same error as an unknown key.
GameSettings Game(const ServeJob& job, const json& config) {
    GameSettings game;
    if (auto given = config.find("game"); given != config.end()) {
        if (!given->is_object()) throw BadSetting("\"game\" must be an object");
        for (const auto& [key, value] : given->items()) {
            if (key == "hello" && value.is_string())
                game.hello = value.get<std::string>();
            else if (key == "reply" && value.is_string())
                game.reply = value.get<std::string>();
            else if (key == "closeAtOnce" && value.is_boolean())
                game.closeAtOnce = value.get<bool>();
            else if (key == "badLength" && value.is_number_integer())
                game.badLength =
                    static_cast<int>(Integer(std::to_string(value.get<int64_t>()), 0, 0xFFFF, "\"badLength\""));
            else
                throw BadSetting("\"game\": bad or unknown key \"" + key + "\"");
        }
    }
    if (job.gameHello) game.hello = job.gameHello;
    if (job.gameReply) game.reply = job.gameReply;
    // The option can only switch this on; a true from the config stays true without it.
    if (job.gameCloseAtOnce) game.closeAtOnce = true;
    if (job.gameBadLength)
        game.badLength = static_cast<int>(Integer(std::to_string(*job.gameBadLength), 0, 0xFFFF, "--game-bad-length"));
    // Checked after merging, so the limit applies to the bodies that will really be used, wherever
    // they came from.
    for (const auto& body : {game.hello, game.reply})
        if (body && body->size() > kMaxGameBody)
            throw BadSetting("a game frame's body is at most " + std::to_string(kMaxGameBody) + " bytes");
    return game;
}

// Opens a listening socket, running each step only if the one before succeeded, so `ec` keeps the
// first failure. Port 0 lets the system choose a free port, which callers read back from
// local_endpoint(). Failure throws a plain runtime_error, not a BadSetting, and Serve answers it
// with status 1.
tcp::acceptor Listen(asio::io_context& io, uint16_t port, const char* what) {
    tcp::acceptor acceptor(io);
    tcp::endpoint at(asio::ip::make_address(kHost), port);
    std::error_code ec;
    acceptor.open(at.protocol(), ec);
    // Lets a restarted server bind its port again while old connections still linger in TIME_WAIT.
    if (!ec) acceptor.set_option(tcp::acceptor::reuse_address(true), ec);
    if (!ec) acceptor.bind(at, ec);
    if (!ec) acceptor.listen(asio::socket_base::max_listen_connections, ec);
    if (ec)
        throw std::runtime_error(std::string("cannot listen for the ") + what + " server on " + kHost + ":" +
                                 std::to_string(port) + ": " + ec.message());
    return acceptor;
}

// Accepts sockets until the acceptor is closed or its wait is cancelled. `connection` is taken by
// value so that it lives in the coroutine's frame; the acceptor is a reference and must outlive
// the loop.
template <typename Connection>
asio::awaitable<void> AcceptLoop(tcp::acceptor& acceptor, Connection connection) {
    while (acceptor.is_open()) {
        std::error_code ec;
        tcp::socket socket = co_await acceptor.async_accept(asio::redirect_error(asio::use_awaitable, ec));
        if (ec == asio::error::operation_aborted) co_return;
        if (ec) continue;
        std::error_code ignored;
        // Sends small writes at once instead of letting Nagle's algorithm hold them back. Failure
        // is harmless to the exchange, so the error is dropped.
        socket.set_option(tcp::no_delay(true), ignored);
        // Detached, so the loop goes straight back to accepting and a slow connection does not
        // hold up the next one.
        asio::co_spawn(acceptor.get_executor(), connection(std::move(socket)), asio::detached);
    }
}

// Writes beside the target and renames over it, so a program polling for the file does not see it
// half written. "ports.json" is first "ports.json.new", in the same folder, which keeps the rename
// within one file system. The inner block closes the stream before the rename.
bool WritePortsFile(const fs::path& file, const json& ports) {
    fs::path temporary = file;
    temporary += ".new";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << ports.dump(2) << "\n";
        if (!out.flush()) return false;
    }
    std::error_code ec;
    fs::rename(temporary, file, ec);
    return !ec;
}

} // namespace

int Serve(const ServeJob& job) {
    json config;
    std::vector<HttpFault> faults;
    GameSettings game;
    try {
        config = ReadConfig(job.config);
        faults = Faults(job, config);
        game = Game(job, config);
    } catch (const BadSetting& e) {
        std::cerr << "garrison-tool serve: " << e.what() << "\n";
        return 2;
    }
    // Set before the filter below and after the config was read, so the option replaces the file's
    // value.
    if (job.channelId) config["channelId"] = *job.channelId;
    // "game" and "faults" have been turned into their own structures by now and are dropped,
    // leaving only answer keys for the master. erase returns the next element, and end() is asked
    // for again each round because erasing invalidates iterators.
    for (auto it = config.begin(); it != config.end();)
        it = kAnswerKeys.count(it.key()) ? std::next(it) : config.erase(it);
    // A write to a connection the peer has closed then fails with an error instead of ending the
    // process.
    std::signal(SIGPIPE, SIG_IGN);
    if (std::error_code ec; !fs::is_directory(job.root, ec))
        std::cout << "serve: no resource folder " << job.root.string() << "; every file is missing" << std::endl;

    // Declared before the loop, whose end destroys the connections still open, which refer to these.
    std::optional<MasterAnswers> masterAnswers;
    ResourceFolder folder(job.root);
    // `masterAnswers` is still empty here. The lambda looks at it only when a request arrives,
    // which cannot happen before io.run(), well after it is filled.
    HttpSite masterSite{"master", [&](const HttpRequest& r) { return masterAnswers->Answer(r); }, &faults};
    HttpSite resourceSite{"resource", [&](const HttpRequest& r) { return folder.Answer(r); }, &faults};

    asio::io_context io;
    // Optional, because an acceptor cannot exist without its io_context and Listen may throw.
    // Being declared after `io`, they are destroyed before it.
    std::optional<tcp::acceptor> master, resource, gameListener;
    try {
        master.emplace(Listen(io, job.masterPort, "master"));
        resource.emplace(Listen(io, job.resourcePort, "resource"));
        gameListener.emplace(Listen(io, job.gamePort, "game"));
    } catch (const std::exception& e) {
        std::cerr << "garrison-tool serve: " << e.what() << "\n";
        return 1;
    }
    auto address = [](const tcp::acceptor& a) {
        return std::string(kHost) + ":" + std::to_string(a.local_endpoint().port());
    };
    // The ports come from the bound sockets, not from the job, so a requested port of 0 appears
    // here as the port the system chose.
    MasterAnswers::Addresses addresses{address(*master), "http://" + address(*resource), kHost,
                                       gameListener->local_endpoint().port()};
    masterAnswers.emplace(std::move(config), addresses);

    json ports = {{"master", "http://" + addresses.master},
                  {"resource", addresses.resource},
                  {"game", address(*gameListener)},
                  {"masterPort", master->local_endpoint().port()},
                  {"resourcePort", resource->local_endpoint().port()},
                  {"gamePort", gameListener->local_endpoint().port()}};
    std::cout << "serve: master " << ports["master"].get<std::string>() << "\n"
              << "serve: resource " << ports["resource"].get<std::string>() << "\n"
              << "serve: game " << ports["game"].get<std::string>() << std::endl;
    // All three sockets already listen, so a client that reads this file and connects at once is
    // queued by the system until the accept loops run.
    if (!job.portsFile.empty() && !WritePortsFile(job.portsFile, ports)) {
        std::cerr << "garrison-tool serve: cannot write " << job.portsFile.string() << "\n";
        return 1;
    }

    // Only queues the coroutine; nothing is accepted until io.run(). The lambdas capture by
    // reference, which holds because Serve does not return while the loop runs.
    asio::co_spawn(io,
                   AcceptLoop(*master, [&](tcp::socket s) { return ServeHttpConnection(std::move(s), masterSite); }),
                   asio::detached);
    asio::co_spawn(
        io, AcceptLoop(*resource, [&](tcp::socket s) { return ServeHttpConnection(std::move(s), resourceSite); }),
        asio::detached);
    asio::co_spawn(io,
                   AcceptLoop(*gameListener, [&](tcp::socket s) { return ServeGameConnection(std::move(s), game); }),
                   asio::detached);

    // A signal stops the loop; connections still open are dropped with the loop's pending work.
    asio::signal_set signals(io, SIGINT, SIGTERM);
    signals.async_wait([&](const std::error_code& ec, int signal) {
        // An error means the wait was cancelled, not that a signal came.
        if (ec) return;
        std::cout << "serve: stopped by signal " << signal << std::endl;
        io.stop();
    });
    // Printed once the sockets listen and the signal handlers are in place; endl flushes it, so a
    // program reading the output through a pipe can wait for this line.
    std::cout << "serve: ready" << std::endl;
    // Blocks here and runs the accept loops and connections on this one thread until the signal
    // handler calls stop().
    io.run();
    return 0;
}

} // namespace garrison::tool
