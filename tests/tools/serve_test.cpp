// garrison-tool serve, run as the real program: HTTP through libcurl, as the client speaks it, and the game
// server through a plain TCP socket.

#include "platform/desktop_native_side.h"
#include "tool_run.h"

#include <curl/curl.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

// POSIX leaves it to the program to declare this variable. It is passed to posix_spawn so that the
// tool inherits the test's environment.
extern char** environ;

namespace {

namespace fs = std::filesystem;
using garrison::DesktopNativeSide;
using garrison::testing::Read;
using nlohmann::json;

constexpr char kMasterPrefix[] = "/GamePay/index.php/";

// One running `garrison-tool serve`, its output in a file; stopped by SIGTERM unless a test stops it itself.
class Server {
public:
    // Starts the tool and returns once the ports file exists, the process has ended, or about 5
    // seconds (500 waits of 10 ms) have passed. It does not fail by itself: tests look at `ports`
    // or the exit status to learn how the start went.
    Server(const fs::path& dir, std::vector<std::string> arguments) : dir_(dir) {
        fs::path ports = dir / "ports.json";
        // Some tests start several servers in one folder. A ports file left by the one before
        // would end the wait below at once and hand out old ports.
        fs::remove(ports);
        std::vector<std::string> all = {GARRISON_TOOL,           "serve",        "--root",
                                        (dir / "root").string(), "--ports-file", ports.string()};
        all.insert(all.end(), arguments.begin(), arguments.end());
        // argv points into the strings of `all`, so that vector must not change or go away before
        // the spawn. posix_spawn wants a null pointer at the end, and takes argv[0] as a path
        // without searching PATH.
        std::vector<char*> argv;
        for (std::string& a : all)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t files;
        posix_spawn_file_actions_init(&files);
        // The order counts: output goes to the file first, then descriptor 2 becomes a copy of 1,
        // so both streams land in serve.out. Truncating drops the text of an earlier server in the
        // same folder.
        posix_spawn_file_actions_addopen(&files, 1, (dir / "serve.out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_adddup2(&files, 1, 2);
        posix_spawn(&pid_, argv[0], &files, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&files);
        // The ports file appears whole, once all three servers listen; a refused start exits instead.
        for (int i = 0; i < 500 && !fs::exists(ports) && Running(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        // Without the file `ports` stays a JSON null, which is how a test recognises a refused
        // start.
        if (fs::exists(ports)) this->ports = json::parse(Read(ports));
    }
    // Stop and ExitStatus set pid_ to -1, so a server already stopped by its test is not signalled
    // again. When Running has collected the process, pid_ is still set, but Stop then returns the
    // kept status before it reaches kill.
    ~Server() {
        if (pid_ > 0) Stop(SIGTERM);
    }

    // The exit status after `signal`, -1 when it did not exit by itself.
    int Stop(int signal) {
        // A collected process no longer owns its id, and the system may give that id to another
        // process, so no signal is sent here.
        if (exited_) return ExitStatus();
        kill(pid_, signal);
        int raw = 0;
        waitpid(pid_, &raw, 0);
        pid_ = -1;
        return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    }
    // Waits without a time limit for the process to end by itself, so it suits starts that are
    // expected to fail. When Running has already collected the process, the kept status is used,
    // as a process can be waited for only once.
    int ExitStatus() {
        int raw = status_;
        if (!exited_) waitpid(pid_, &raw, 0);
        pid_ = -1;
        return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    }
    bool Running() {
        int raw = 0;
        if (exited_) return false;
        // With WNOHANG waitpid returns 0 while the process runs, and its id once it has ended.
        // That second answer also collects the process, so the raw status must be kept here for
        // Stop and ExitStatus.
        if (waitpid(pid_, &raw, WNOHANG) == pid_) {
            exited_ = true;
            status_ = raw;
        }
        return !exited_;
    }
    std::string Output() const { return Read(dir_ / "serve.out"); }
    std::string Master(const std::string& request) const {
        return ports["master"].get<std::string>() + kMasterPrefix + request;
    }
    std::string Resource(const std::string& path) const { return ports["resource"].get<std::string>() + path; }

    json ports;

private:
    fs::path dir_;
    pid_t pid_ = -1;
    bool exited_ = false;
    int status_ = 0;
};

// `code` tells how the transfer went and `status` what the server answered. An error page such as
// 404 still gives CURLE_OK, because Get does not ask libcurl to fail on HTTP errors. A status of 0
// means that no answer arrived.
struct Reply {
    CURLcode code = CURLE_OK;
    long status = 0;
    std::string headers;
    std::string body;
    double seconds = 0;
};

// libcurl calls this for each piece of a body and for each header line. Returning a number other
// than the bytes handed in would make it abort the transfer.
size_t Append(char* data, size_t size, size_t count, void* out) {
    static_cast<std::string*>(out)->append(data, size * count);
    return size * count;
}

// `range` takes the form libcurl expects, without "bytes=": "5-9", "5-" or "-4". Empty means that
// no range is asked for. `pathAsIs` keeps ".." in the URL, which libcurl would otherwise resolve
// before sending.
struct Fetch {
    std::string range;
    bool head = false;
    bool pathAsIs = false;
    long timeoutMs = 10000;
};

// With `reuse` the caller keeps the handle and must clean it up; its connection then stays open
// for the next request. Without it a handle is made and freed for this one call.
Reply Get(const std::string& url, const Fetch& fetch = {}, CURL* reuse = nullptr) {
    CURL* curl = reuse ? reuse : curl_easy_init();
    Reply reply;
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, Append);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &reply.body);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, Append);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &reply.headers);
    // A handle remembers its options between transfers, so each one is set on every call, even to
    // its off value. Otherwise a HEAD or a range from the call before would carry over. The null
    // pointer below switches the range off.
    curl_easy_setopt(curl, CURLOPT_NOBODY, fetch.head ? 1L : 0L);
    curl_easy_setopt(curl, CURLOPT_PATH_AS_IS, fetch.pathAsIs ? 1L : 0L);
    curl_easy_setopt(curl, CURLOPT_RANGE, fetch.range.empty() ? nullptr : fetch.range.c_str());
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, fetch.timeoutMs);
    reply.code = curl_easy_perform(curl);
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &reply.status);
    curl_easy_getinfo(curl, CURLINFO_TOTAL_TIME, &reply.seconds);
    if (!reuse) curl_easy_cleanup(curl);
    return reply;
}

// Looks for the name right after a line break, so it cannot match inside another header's name or
// value. The status line comes first, so even the first header has a break before it. The
// comparison is case-sensitive, and a missing header gives an empty string.
std::string HeaderValue(const std::string& headers, const std::string& name) {
    size_t at = headers.find("\r\n" + name + ": ");
    if (at == std::string::npos) return "";
    // The 4 are the two characters of the line break plus the colon and the space.
    at += name.size() + 4;
    return headers.substr(at, headers.find("\r\n", at) - at);
}

class Serve : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("garrison-serve-" + std::to_string(getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir / "root" / "androidRes" / "sub");
        WriteFile("root/androidRes/a.bin", kBytes);
        WriteFile("root/androidRes/LevelVersion.xml", "<levelversion/>");
        // This file lies beside the served root, and a symbolic link inside the root points to it.
        // Its text, "outside", must not turn up in any answer of NoPathLeavesTheFolder.
        WriteFile("secret.txt", "outside");
        fs::create_symlink(dir / "secret.txt", dir / "root" / "androidRes" / "link");
    }
    void TearDown() override { fs::remove_all(dir); }

    void WriteFile(const std::string& relative, const std::string& text) const {
        std::ofstream(dir / relative, std::ios::binary) << text;
    }
    // Writes the config and returns its path for --config. There is one such file per test folder,
    // so a new call replaces the text of the one before.
    std::string Config(const json& config) const {
        WriteFile("config.json", config.dump());
        return (dir / "config.json").string();
    }

    // The characters make offsets easy to read: "0" to "9" stand at 0 to 9, "a" at 10 and "j" at
    // 19.
    static constexpr char kBytes[] = "0123456789abcdefghij"; // 20 bytes
    fs::path dir;
};

TEST_F(Serve, WritesItsAddressesAndStopsCleanlyOnEitherSignal) {
    for (int signal : {SIGINT, SIGTERM}) {
        Server server(dir, {});
        ASSERT_TRUE(server.ports.is_object()) << server.Output();
        for (const char* name : {"master", "resource", "game"}) {
            std::string address = server.ports[name];
            int port = server.ports[std::string(name) + "Port"];
            EXPECT_GT(port, 0);
            // The game server speaks plain TCP, so its address is host and port without a scheme.
            std::string expected =
                std::string(name == std::string("game") ? "" : "http://") + "127.0.0.1:" + std::to_string(port);
            EXPECT_EQ(address, expected);
            // The line break at the end makes the whole port count: 4000 would otherwise also be
            // found in 40001.
            EXPECT_NE(server.Output().find(std::string("serve: ") + name + " " + expected + "\n"), std::string::npos)
                << server.Output();
        }
        EXPECT_EQ(Get(server.Resource("/androidRes/a.bin")).status, 200);
        EXPECT_EQ(server.Stop(signal), 0) << server.Output();
    }
}

TEST_F(Serve, RefusesBadConfigsAndFaultsWithStatusTwo) {
    // Each entry pairs a config with extra options, and one of the two is wrong. The 70000 cases
    // do not fit a frame, whose two-byte length field ends at 65535.
    const std::vector<std::pair<const char*, std::vector<std::string>>> bad = {
        {R"({"chanelId": 5})", {}},                                    // a misspelt key
        {R"({"channelIds": 5})", {}},                                  // a map that is not one
        {R"({"faults": [{"path": "/a"}]})", {}},                       // a fault of no kind
        {R"({"faults": [{"path": "/a", "cut": 1, "delay": 1}]})", {}}, // of two kinds
        {R"({"faults": [{"path": "/a", "error": 200}]})", {}},         // an error page that is no error
        {R"({"faults": [{"path": "/a", "cut": 1, "times": 0}]})", {}},
        {R"({"game": {"badLength": 70000}})", {}},
        {"{}", {"--cut", "/a=many"}},
        {"{}", {"--delay", "a=5"}}, // a path starts with "/"
        {"{}", {"--error", "/a=302"}},
        {"{}", {"--game-reply", std::string(70000, 'x')}},
    };
    for (const auto& [config, options] : bad) {
        // Config gets parsed and dumped JSON, so the syntax is right in each case and the refusal
        // is about the meaning.
        std::vector<std::string> arguments = {"--config", Config(json::parse(config))};
        arguments.insert(arguments.end(), options.begin(), options.end());
        Server server(dir, arguments);
        EXPECT_EQ(server.ExitStatus(), 2) << config << " " << server.Output();
        EXPECT_TRUE(server.ports.is_null());
    }
}

TEST_F(Serve, APortTakenAlreadyIsStatusOne) {
    Server first(dir, {});
    // The second server needs its own folder, or it would delete the first one's ports file and
    // write over its output. Its root exists, which leaves the taken port as the reason for the
    // failure.
    fs::create_directories(dir / "second");
    fs::create_directories(dir / "second" / "root");
    Server second(dir / "second", {"--game-port", std::to_string(first.ports["gamePort"].get<int>())});
    EXPECT_EQ(second.ExitStatus(), 1);
    EXPECT_NE(second.Output().find("cannot listen for the game server"), std::string::npos) << second.Output();
    EXPECT_EQ(Get(first.Resource("/androidRes/a.bin")).status, 200);
}

TEST_F(Serve, MasterRecordLeadsBackToItselfAndToTheResourceAndGameServers) {
    Server server(dir, {});
    Reply channel = Get(server.Master("svrconfigApi/getchannelid?pkg=com.example.game"));
    EXPECT_EQ(channel.status, 200);
    EXPECT_EQ(channel.body, "1010");

    json record = json::parse(Get(server.Master("svrconfigApi/svrpath_new?pt=1010&ver=1.0.0")).body);
    ASSERT_TRUE(record.is_array() && record.size() == 1u) << record;
    EXPECT_EQ(record[0]["ip"], server.ports["master"].get<std::string>().substr(7));
    EXPECT_EQ(record[0]["port"], server.ports["gamePort"]);
    EXPECT_EQ(record[0]["resourceaddress"], server.ports["resource"]);
    for (const char* member : {"id", "photoip", "noticeText", "HostServerMap"})
        EXPECT_TRUE(record[0].contains(member)) << member;

    // The client asks its later questions of "http://" + ip, and appends "androidRes" to the resource address.
    std::string later = "http://" + record[0]["ip"].get<std::string>() + kMasterPrefix;
    // This question goes to the address taken from the record and not through server.Master, so it
    // shows that a client can go on with nothing but the first answer.
    json servers = json::parse(Get(later + "svrconfigApi/getsvrinfo").body);
    ASSERT_EQ(servers.size(), 1u);
    EXPECT_EQ(servers[0]["ip"], "127.0.0.1");
    EXPECT_EQ(servers[0]["port"], server.ports["gamePort"]);
    for (const char* member :
         {"zoneid", "svrid", "svrname", "state", "opentime", "closestarttime", "closeendtime", "comsvrid"})
        EXPECT_TRUE(servers[0].contains(member)) << member;
    EXPECT_EQ(Get(record[0]["resourceaddress"].get<std::string>() + "/androidRes/LevelVersion.xml").body,
              "<levelversion/>");

    // An escaped account comes back decoded as the role's name; by default the login check passes the desktop
    // SDK's default identity only.
    json account = json::parse(Get(later + "globalaccountApi/getaccountinfo?accountid=ann%26bob%20c&cid=1010").body);
    EXPECT_EQ(account["code"], 0);
    ASSERT_EQ(account["data"].size(), 1u);
    EXPECT_EQ(account["data"][0]["name"], "ann&bob c");
    EXPECT_EQ(account["data"][0]["svrid"], servers[0]["svrid"]);
    // The app_id and channel_userid parameters are extra: the check must pass on the user id and
    // token with others present.
    std::string identity = std::string("juhe_userid=") + DesktopNativeSide::kDefaultUserId +
                           "&juhe_token=" + DesktopNativeSide::kDefaultToken + "&app_id=1&channel_userid=c";
    json login = json::parse(Get(later + "velkorPay/checklogin?" + identity).body);
    EXPECT_EQ(login, json::parse(R"({"success": true, "message": "ok"})"));
    // The user id is right here and only the token differs, so the token must be compared as well.
    json wrong = json::parse(
        Get(later + "velkorPay/checklogin?juhe_userid=" + DesktopNativeSide::kDefaultUserId + "&juhe_token=t").body);
    EXPECT_EQ(wrong["success"], false);

    EXPECT_EQ(Get(server.Master("svrconfigApi/nothing")).status, 404);
    Reply head = Get(server.Master("svrconfigApi/getsvrinfo"), {.head = true});
    EXPECT_EQ(head.status, 200);
    EXPECT_TRUE(head.body.empty());
}

TEST_F(Serve, MasterAnswersComeFromTheConfig) {
    // nlohmann reads a braced list as an object when each element is a pair that starts with a
    // string, and as an array otherwise. That is why "servers" needs the additional braces around
    // each server, and why the empty list is spelt json::array().
    json config = {
        {"channelId", 77},
        {"channelIds", {{"com.other", "not a number"}}},
        {"master", {{"noticeText", "Hello"}, {"resourceaddress", "http://elsewhere"}}},
        {"servers", {{{"svrid", 4}, {"svrname", "Four"}}, {{"svrid", 5}, {"ip", "10.0.0.5"}, {"port", 99}}}},
        {"accounts", {{"black", {{"code", 2}, {"data", json::array()}}}}},
        {"tokens", {{"u1", "right"}}},
    };
    Server server(dir, {"--config", Config(config)});
    ASSERT_TRUE(server.ports.is_object()) << server.Output();
    // com.example is not listed under "channelIds" and falls back to "channelId". The listed
    // com.other gets its own text, which need not be a number.
    EXPECT_EQ(Get(server.Master("svrconfigApi/getchannelid?pkg=com.example")).body, "77");
    EXPECT_EQ(Get(server.Master("svrconfigApi/getchannelid?pkg=com.other")).body, "not a number");

    json record = json::parse(Get(server.Master("svrconfigApi/svrpath_new?pt=77&ver=1.0.0")).body)[0];
    EXPECT_EQ(record["noticeText"], "Hello");
    EXPECT_EQ(record["resourceaddress"], "http://elsewhere");
    EXPECT_EQ(record["ip"], server.ports["master"].get<std::string>().substr(7)); // kept where not given

    json servers = json::parse(Get(server.Master("svrconfigApi/getsvrinfo")).body);
    ASSERT_EQ(servers.size(), 2u);
    // The configured servers are filled up one by one: the first gives no port and gets the game
    // server's, the second keeps its own ip and port.
    EXPECT_EQ(servers[0]["svrname"], "Four");
    EXPECT_EQ(servers[0]["port"], server.ports["gamePort"]);
    EXPECT_EQ(servers[1]["ip"], "10.0.0.5");
    EXPECT_EQ(servers[1]["port"], 99);

    EXPECT_EQ(json::parse(Get(server.Master("globalaccountApi/getaccountinfo?accountid=black&cid=77")).body)["code"],
              2);
    EXPECT_EQ(json::parse(Get(server.Master("globalaccountApi/getaccountinfo?accountid=white&cid=77")).body)["code"],
              0);

    // A token counts only together with its own user. "right" fails for u2, who is not in the
    // table, and fails again when no user is named.
    const std::pair<const char*, bool> logins[] = {
        {"juhe_userid=u1&juhe_token=right", true},
        {"juhe_userid=u1&juhe_token=wrong", false},
        {"juhe_userid=u2&juhe_token=right", false},
        {"juhe_token=right", false},
    };
    for (const auto& [query, success] : logins)
        EXPECT_EQ(json::parse(Get(server.Master(std::string("velkorPay/checklogin?") + query)).body)["success"],
                  success)
            << query;
    // The request log keeps the tokens out.
    EXPECT_EQ(server.Output().find("right"), std::string::npos) << server.Output();
    // The mask must be there too: an absent token alone would also be the result of a log that
    // leaves the request out.
    EXPECT_NE(server.Output().find("juhe_token=***"), std::string::npos);
}

TEST_F(Serve, ConfiguredTextsAreSentAsTheyStand) {
    // An answer escaped as a JSON text, and one that is no JSON at all.
    std::string escaped = R"([{\"id\":1,\"ip\":\"h:1\"}])";
    // In the config a JSON string stands for a finished answer and is sent byte by byte, whether
    // it parses or not. Here "master", "servers" and "login" are such strings.
    Server server(dir, {"--config", Config({{"master", escaped}, {"servers", "{broken"}, {"login", "<html>"}}),
                        "--channel-id", "12"});
    EXPECT_EQ(Get(server.Master("svrconfigApi/svrpath_new?pt=1&ver=1")).body, escaped);
    EXPECT_EQ(Get(server.Master("svrconfigApi/getsvrinfo")).body, "{broken");
    EXPECT_EQ(Get(server.Master(std::string("velkorPay/checklogin?juhe_userid=") + DesktopNativeSide::kDefaultUserId +
                                "&juhe_token=" + DesktopNativeSide::kDefaultToken))
                  .body,
              "<html>");
    EXPECT_EQ(Get(server.Master("svrconfigApi/getchannelid?pkg=p")).body, "12");
}

TEST_F(Serve, ServesFilesWithSingleByteRanges) {
    Server server(dir, {});
    struct Case {
        const char* range;
        long status;
        const char* contentRange;
        std::string body;
    };
    const std::string all = kBytes;
    // The ranges are inclusive and the file has 20 bytes, so the last offset is 19. "15-100" is
    // cut down to 15-19. "-4" means the last four bytes, 20 - 4 = 16 up to 19. A start at 20, or a
    // suffix of no bytes, cannot be met and gives 416 with the size alone.
    const Case cases[] = {
        {"", 200, "", all},
        {"0-", 206, "bytes 0-19/20", all},
        {"5-", 206, "bytes 5-19/20", all.substr(5)},
        {"5-9", 206, "bytes 5-9/20", "56789"},
        {"19-19", 206, "bytes 19-19/20", "j"},
        {"15-100", 206, "bytes 15-19/20", all.substr(15)},
        {"-4", 206, "bytes 16-19/20", "ghij"},
        {"-100", 206, "bytes 0-19/20", all},
        {"20-", 416, "bytes */20", ""},
        {"-0", 416, "bytes */20", ""},
        {"1-2,4-5", 200, "", all}, // several ranges: the whole file, as a server may
        {"9-3", 200, "", all},     // an invalid range is ignored
    };
    // One handle serves all cases, so they can share a connection. An answer whose length did not
    // match its body would upset the next request on it.
    CURL* curl = curl_easy_init();
    for (const Case& c : cases) {
        Reply reply = Get(server.Resource("/androidRes/a.bin"), {.range = c.range}, curl);
        EXPECT_EQ(reply.code, CURLE_OK) << c.range;
        EXPECT_EQ(reply.status, c.status) << c.range;
        EXPECT_EQ(HeaderValue(reply.headers, "Content-Range"), c.contentRange) << c.range;
        EXPECT_EQ(reply.body, c.body) << c.range;
    }
    // All of them went over one connection.
    long connects = -1;
    Get(server.Resource("/androidRes/a.bin"), {}, curl);
    // The number covers only the latest transfer: 0 means that it opened no new connection and
    // used the one left by the loop.
    curl_easy_getinfo(curl, CURLINFO_NUM_CONNECTS, &connects);
    EXPECT_EQ(connects, 0);
    curl_easy_cleanup(curl);

    Reply head = Get(server.Resource("/androidRes/a.bin"), {.head = true});
    EXPECT_EQ(head.status, 200);
    // A HEAD answer has no body but still announces the length that a GET would deliver.
    EXPECT_EQ(HeaderValue(head.headers, "Content-Length"), "20");
    EXPECT_EQ(HeaderValue(head.headers, "Accept-Ranges"), "bytes");
    EXPECT_EQ(Get(server.Resource("/androidRes/missing.bin"), {.head = true}).status, 404);
}

TEST_F(Serve, LargeFilesCrossTheirChunksWhole) {
    // The pattern repeats every 251 bytes, and since 251 is odd it does not line up with blocks
    // whose size is a power of two. A block sent twice, left out or out of place therefore changes
    // the content.
    std::string large(150000, '\0');
    for (size_t i = 0; i < large.size(); ++i)
        large[i] = static_cast<char>(i * 7 % 251);
    WriteFile("root/androidRes/large.bin", large);
    Server server(dir, {"--flip", "/androidRes/large.bin=140000"});
    std::string flipped = large;
    // The server's flip inverts all eight bits of a byte, which ~ does here as well.
    flipped[140000] = static_cast<char>(~flipped[140000]);
    EXPECT_EQ(Get(server.Resource("/androidRes/large.bin")).body, flipped);
    // Both ends are included, so this asks for 131081 - 65530 = 65551 bytes, a stretch across the
    // offsets 65536 and 131072. It stops before the flipped byte, so the unchanged data is
    // expected.
    EXPECT_EQ(Get(server.Resource("/androidRes/large.bin"), {.range = "65530-131080"}).body,
              large.substr(65530, 131081 - 65530));
    // Three bytes with the flipped one in the middle: the flip's offset counts from the start of
    // the file, not of the range.
    EXPECT_EQ(Get(server.Resource("/androidRes/large.bin"), {.range = "139999-140001"}).body,
              flipped.substr(139999, 3));
}

TEST_F(Serve, OnlyGetAndHeadAreAnsweredAndARequestBodyIsSkipped) {
    Server server(dir, {});
    CURL* curl = curl_easy_init();
    // This turns the handle into a POST, and Get does not turn it back. libcurl keeps only the
    // pointer to the text, which is fine for a literal.
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, "a=1&b=2");
    Reply post = Get(server.Resource("/androidRes/a.bin"), {}, curl);
    EXPECT_EQ(post.status, 405);
    EXPECT_EQ(HeaderValue(post.headers, "Allow"), "GET, HEAD");
    // The same connection goes on with the next request.
    curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
    // If the server had left the 7 bytes "a=1&b=2" unread, they would now be taken for the start
    // of this request.
    Reply get = Get(server.Resource("/androidRes/a.bin"), {}, curl);
    long connects = -1;
    curl_easy_getinfo(curl, CURLINFO_NUM_CONNECTS, &connects);
    EXPECT_EQ(get.body, kBytes);
    EXPECT_EQ(connects, 0);
    curl_easy_cleanup(curl);
}

TEST_F(Serve, NoPathLeavesTheFolder) {
    Server server(dir, {});
    for (const char* path :
         {"/androidRes/../../secret.txt", "/../secret.txt", "/androidRes/%2e%2e/%2e%2e/secret.txt", "/androidRes/link",
          "/androidRes/sub", "/androidRes/", "/androidRes/missing", "/androidRes/a.bin%00.txt", "/androidRes/%zz"}) {
        // Without pathAsIs libcurl would remove the ".." parts itself, and the server would not
        // see the paths under test.
        Reply reply = Get(server.Resource(path), {.pathAsIs = true});
        EXPECT_TRUE(reply.status == 404 || reply.status == 400) << path << " " << reply.status;
        // The status alone could hide a leak, so the body is searched for the text of the file
        // outside the root.
        EXPECT_EQ(reply.body.find("outside"), std::string::npos) << path;
    }
    // ".." is refused even where it would stay inside; other escapes are decoded.
    EXPECT_EQ(Get(server.Resource("/androidRes/sub/../a.bin"), {.pathAsIs = true}).status, 404);
    // %61 is the letter "a", so this asks for a.bin.
    EXPECT_EQ(Get(server.Resource("/androidRes/%61.bin")).body, kBytes);
}

TEST_F(Serve, CutsConnectionsAfterTheGivenBytesAsManyTimesAsAsked) {
    json config = {{"faults", {{{"path", "/androidRes/a.bin"}, {"cut", 7}, {"times", 2}}}}};
    // The two faults come from different places, the config and the command line, and must both
    // hold. The star lets one fault cover each path below /GamePay/; without "times" the cut is
    // not limited in this way.
    Server server(dir, {"--config", Config(config), "--cut", "/GamePay/*=0"});
    Reply first = Get(server.Resource("/androidRes/a.bin"));
    // The headers promise the full length and the connection ends after 7 bytes, which libcurl
    // reports as a partial file. A client can thus tell a cut from a short file.
    EXPECT_EQ(first.code, CURLE_PARTIAL_FILE);
    EXPECT_EQ(first.body, std::string(kBytes).substr(0, 7));
    // A resumed range is cut as well, from its own start; HEAD has no body to cut and leaves the count alone.
    EXPECT_EQ(Get(server.Resource("/androidRes/a.bin"), {.head = true}).code, CURLE_OK);
    // This is the second and last cut. Seven bytes from offset 7 give "789abcd", and the third GET
    // then comes through whole.
    Reply resumed = Get(server.Resource("/androidRes/a.bin"), {.range = "7-"});
    EXPECT_EQ(resumed.code, CURLE_PARTIAL_FILE);
    EXPECT_EQ(resumed.body, std::string(kBytes).substr(7, 7));
    Reply third = Get(server.Resource("/androidRes/a.bin"));
    EXPECT_EQ(third.code, CURLE_OK);
    EXPECT_EQ(third.body, kBytes);

    Reply master = Get(server.Master("svrconfigApi/getchannelid?pkg=p"));
    // A cut at 0 still sends the headers, so this too is a partial file and not a refused
    // connection.
    EXPECT_EQ(master.code, CURLE_PARTIAL_FILE);
    EXPECT_EQ(master.body, "");
    EXPECT_EQ(Get(server.Resource("/androidRes/LevelVersion.xml")).code, CURLE_OK); // another path
}

TEST_F(Serve, IgnoredRangesAnswerTheWholeFile) {
    Server server(dir, {"--ignore-ranges", "/androidRes/*"});
    Reply reply = Get(server.Resource("/androidRes/a.bin"), {.range = "5-"});
    // A client that asked for offset 5 gets the file from offset 0. Only the status 200 and the
    // missing Content-Range tell it so.
    EXPECT_EQ(reply.status, 200);
    EXPECT_EQ(HeaderValue(reply.headers, "Content-Range"), "");
    EXPECT_EQ(reply.body, kBytes);
}

TEST_F(Serve, FlipsOneByteOfANamedFile) {
    // The second flip gives no offset, and the first byte is then the one changed.
    Server server(dir, {"--flip", "/androidRes/a.bin=6", "--flip", "/androidRes/LevelVersion.xml"});
    std::string flipped = kBytes;
    flipped[6] = static_cast<char>(~flipped[6]);
    EXPECT_EQ(Get(server.Resource("/androidRes/a.bin")).body, flipped);
    // Offset 6 is the middle one of the three bytes asked for. The next range starts at 8, behind
    // the flipped byte, and must be unchanged.
    EXPECT_EQ(Get(server.Resource("/androidRes/a.bin"), {.range = "5-7"}).body, flipped.substr(5, 3));
    EXPECT_EQ(Get(server.Resource("/androidRes/a.bin"), {.range = "8-"}).body, std::string(kBytes).substr(8));
    std::string xml = Get(server.Resource("/androidRes/LevelVersion.xml")).body;
    ASSERT_EQ(xml.size(), 15u);
    EXPECT_EQ(xml[0], static_cast<char>(~'<'));
    EXPECT_EQ(xml.substr(1), "levelversion/>");
}

TEST_F(Serve, ErrorPagesReplaceTheAnswerOfTheirPath) {
    // The value is a status with an optional page after a colon. The second page has a colon and
    // an equals sign of its own, and both must arrive as part of the text. Without a page the body
    // is the status and a line break.
    Server server(dir, {"--error", "/androidRes/a.bin=404", "--error",
                        "/GamePay/index.php/svrconfigApi/getchannelid=500:<h1>down: a=b</h1>"});
    Reply file = Get(server.Resource("/androidRes/a.bin"));
    EXPECT_EQ(file.status, 404);
    EXPECT_EQ(file.body, "404\n");
    EXPECT_EQ(Get(server.Resource("/androidRes/a.bin"), {.head = true}).status, 404);
    // The fault names the path without a query, yet it applies to this request with "?pkg=p".
    Reply channel = Get(server.Master("svrconfigApi/getchannelid?pkg=p"));
    EXPECT_EQ(channel.status, 500);
    EXPECT_EQ(channel.body, "<h1>down: a=b</h1>");
    EXPECT_EQ(Get(server.Master("svrconfigApi/getsvrinfo")).status, 200);
}

TEST_F(Serve, LateAnswersDelayOnlyTheirOwnRequests) {
    Server server(dir, {"--delay", "/GamePay/index.php/svrconfigApi/getchannelid=800"});
    // The thread writes this and the test reads it only after join, so no lock is needed.
    Reply late;
    std::thread slow([&] { late = Get(server.Master("svrconfigApi/getchannelid?pkg=p")); });
    // Gives the slow request time to reach the server first. Were requests answered one after
    // another, the quick one would wait for the remaining 700 ms or so, well over the 0.5 seconds
    // allowed below.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    Reply quick = Get(server.Master("svrconfigApi/getsvrinfo"));
    slow.join();
    EXPECT_EQ(late.body, "1010");
    EXPECT_GE(late.seconds, 0.8);
    EXPECT_EQ(quick.status, 200);
    EXPECT_LT(quick.seconds, 0.5);
    // A client that gives up early gets no answer at all.
    EXPECT_EQ(Get(server.Master("svrconfigApi/getchannelid?pkg=p"), {.timeoutMs = 200}).code, CURLE_OPERATION_TIMEDOUT);
}

// ---- the game server ------------------------------------------------------------------------------------

int Connect(int port) {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // No read waits longer than 5 seconds, so a silent server fails the test and does not hang it.
    // recv then returns -1, which ReadBytes takes as the end and ClosedByPeer as not closed.
    timeval timeout{5, 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

// The length goes first, high byte first, and counts its own two bytes: "first" has 5 characters
// and is sent as 00 07 and the text. The largest body is therefore 65533 bytes.
std::string Frame(const std::string& body) {
    size_t length = body.size() + 2;
    return std::string{static_cast<char>(length >> 8), static_cast<char>(length & 0xFF)} + body;
}

void SendAll(int fd, const std::string& bytes) {
    // MSG_NOSIGNAL turns a write to a closed connection into an error; by default SIGPIPE would
    // end the whole test program. A failed ASSERT leaves only this function, and the calling test
    // goes on.
    ASSERT_EQ(send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL), static_cast<ssize_t>(bytes.size()));
}

// Exactly n bytes, or fewer when the peer closes first.
std::string ReadBytes(int fd, size_t n) {
    std::string bytes;
    char buffer[4096];
    while (bytes.size() < n) {
        // TCP keeps no message borders, so one recv may bring part of a frame or several. Asking
        // for no more than is missing leaves the bytes of the next frame for the next call.
        ssize_t got = recv(fd, buffer, std::min(sizeof buffer, n - bytes.size()), 0);
        if (got <= 0) break;
        bytes.append(buffer, static_cast<size_t>(got));
    }
    return bytes;
}

// "<closed>" marks a connection that ended before a full length field, which keeps it apart from
// an empty frame, read as "". The length counts its own two bytes, so 00 07 is followed by 5 more.
std::string ReadFrame(int fd) {
    std::string head = ReadBytes(fd, 2);
    if (head.size() < 2) return "<closed>";
    size_t length = size_t(uint8_t(head[0])) << 8 | uint8_t(head[1]);
    return ReadBytes(fd, length - 2);
}

bool ClosedByPeer(int fd) {
    char byte;
    // recv returns 0 only after an orderly close. A byte that still arrives, a timeout or a reset
    // all give false.
    return recv(fd, &byte, 1, 0) == 0;
}

TEST_F(Serve, GameServerEchoesEachFrameHoweverItArrives) {
    Server server(dir, {});
    int fd = Connect(server.ports["gamePort"]);
    ASSERT_GE(fd, 0);
    // Two frames in one segment, then one a byte at a time, then an empty one and one of a large body.
    SendAll(fd, Frame("first") + Frame("second"));
    EXPECT_EQ(ReadFrame(fd), "first");
    EXPECT_EQ(ReadFrame(fd), "second");
    for (char byte : Frame("slow")) {
        SendAll(fd, std::string(1, byte));
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(ReadFrame(fd), "slow");
    SendAll(fd, Frame(""));
    // An empty body comes back as the length field alone, with the value 2. The explicit size is
    // needed because the literal starts with a zero byte, where a plain C string would end.
    EXPECT_EQ(ReadBytes(fd, 2), std::string("\x00\x02", 2));
    std::string large(10000, 'x');
    // The different last byte shows that the end of the body arrives too, in its place.
    large[9999] = 'y';
    SendAll(fd, Frame(large));
    EXPECT_EQ(ReadFrame(fd), large);
    // A length field below 2 carries no body: the server closes.
    SendAll(fd, std::string("\x00\x01", 2));
    // ClosedByPeer also rules out an answer to the bad frame, as a single byte received would make
    // it false.
    EXPECT_TRUE(ClosedByPeer(fd));
    close(fd);
}

TEST_F(Serve, GameServerGreetsAndRepliesAsConfigured) {
    Server server(dir, {"--game-hello", "welcome", "--game-reply", "pong"});
    int fd = Connect(server.ports["gamePort"]);
    ASSERT_GE(fd, 0);
    // The greeting is read before the client has sent anything, so the server must speak first.
    // After that each frame gets the same reply whatever it says.
    EXPECT_EQ(ReadFrame(fd), "welcome");
    SendAll(fd, Frame("ping"));
    EXPECT_EQ(ReadFrame(fd), "pong");
    SendAll(fd, Frame("anything"));
    EXPECT_EQ(ReadFrame(fd), "pong");
    close(fd);
}

TEST_F(Serve, GameServerFaults) {
    {
        Server server(dir, {"--game-close"});
        int fd = Connect(server.ports["gamePort"]);
        ASSERT_GE(fd, 0);
        EXPECT_TRUE(ClosedByPeer(fd));
        close(fd);
    }
    // 0 and 1 are less than the length field itself takes up, and 40000 promises far more than is
    // sent. A client has to cope with both kinds.
    for (int length : {0, 1, 40000}) {
        Server server(dir, {"--config", Config({{"game", {{"badLength", length}}}})});
        int fd = Connect(server.ports["gamePort"]);
        ASSERT_GE(fd, 0);
        SendAll(fd, Frame("body"));
        // Reads 2 + 4 bytes directly, because ReadFrame would trust the false length. The body
        // behind it is still the echoed "body"; only the length field is wrong.
        std::string bytes = ReadBytes(fd, 6);
        ASSERT_EQ(bytes.size(), 6u) << length;
        EXPECT_EQ(size_t(uint8_t(bytes[0])) << 8 | uint8_t(bytes[1]), size_t(length));
        EXPECT_EQ(bytes.substr(2), "body");
        close(fd);
    }
}

} // namespace
