/*
 * Runs WebRequest against a real HTTP server on the loopback address, against local files and
 * against a TLS server started through openssl. Most network tests send a request and then run
 * engine frames until it is done, since the transfers advance as frames run; blocking sends go on
 * worker threads instead. Requests for local files finish within Send and need no frames. The HTTP
 * server is shared by the tests of one suite, while each test builds its own requests.
 */
#include "engine/platform/web_request.h"

#include "engine/engine.h"
#include "engine/time.h"

#include "world_fixture.h"

#include <httplib.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace garrison {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// 1000 bytes whose values follow their offsets, so a wrong range shows in the content.
std::string Pattern() {
    // Offset 0 holds 'a', offset 25 'z', and offset 100 'w', because 100 % 26 is 22.
    std::string s(1000, '\0');
    for (size_t i = 0; i < s.size(); ++i)
        s[i] = static_cast<char>('a' + i % 26);
    return s;
}

// A real HTTP server on the loopback address, on a free port.
class LocalServer {
public:
    LocalServer() {
        // Enough workers for every connection the client may keep open, and for a stalled answer besides.
        server_.new_task_queue = [] { return new httplib::ThreadPool(32); };
        server_.set_tcp_nodelay(true);
        // The client keeps connections open for reuse; the server must not wait long on them when it stops.
        server_.set_keep_alive_timeout(1);
        server_.Get("/hello",
                    [](const httplib::Request&, httplib::Response& res) { res.set_content("hello", "text/plain"); });
        server_.Get("/data", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(Pattern(), "application/octet-stream");
        });
        // Holds its answer back for up to 500 waits of 10 ms, about five seconds, which is longer
        // than the timeout the tests set. It gives up early once the server is being destroyed.
        server_.Get("/stall", [this](const httplib::Request&, httplib::Response& res) {
            for (int i = 0; i < 500 && !stopping_; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            res.set_content("late", "text/plain");
        });
        server_.Post("/echo", [](const httplib::Request& req, httplib::Response& res) {
            res.set_header("X-Seen-Type", req.get_header_value("Content-Type"));
            res.set_content(req.body, "application/octet-stream");
        });
        // Returns two request headers joined by a bar. A header that did not arrive contributes an
        // empty string, so "two|" means that no "Evil" header was received.
        server_.Get("/headers", [](const httplib::Request& req, httplib::Response& res) {
            res.set_content(req.get_header_value("X-Test") + "|" + req.get_header_value("Evil"), "text/plain");
        });
        server_.Get("/redirect", [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/hello"); });
        server_.Get("/to-file",
                    [](const httplib::Request&, httplib::Response& res) { res.set_redirect("file:///etc/hostname"); });
        server_.Get("/teapot", [](const httplib::Request&, httplib::Response& res) {
            res.status = 418;
            res.set_content("short and stout", "text/plain");
        });
        // Binding before the thread starts means that the port number is known, and Url usable, as
        // soon as the constructor returns.
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        // Waits until the server is listening, so that the first request is not refused and a
        // quick destruction does not call stop before the server runs.
        while (!server_.is_running())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~LocalServer() {
        // Set before stop, so that a handler still waiting in "/stall" leaves its loop after at
        // most one more 10 ms wait instead of delaying the join.
        stopping_ = true;
        server_.stop();
        thread_.join();
    }
    std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }

private:
    httplib::Server server_;
    std::thread thread_;
    // Atomic because the destructor writes it while the server's worker threads read it.
    std::atomic<bool> stopping_{false};
    int port_ = 0;
};

// A port that nothing listens on: the one the system picks for a socket bound to port 0.
int FreePort() {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    // The port field keeps its zero from the initializer, which asks the system to choose one;
    // getsockname then tells which it chose.
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(fd);
    // The port comes back in network byte order and must be converted before it is printed into an
    // address.
    return ntohs(address.sin_port);
}

class WebRequestTest : public testing::WorldTest {
protected:
    // Starting a server takes a thread and a wait, so one instance serves the whole suite rather
    // than one per test.
    static void SetUpTestSuite() { server = new LocalServer(); }
    static void TearDownTestSuite() {
        delete server;
        server = nullptr;
    }
    // Runs real frames until `done` or the limit; returns the frames it took.
    static int FramesUntil(const std::function<bool()>& done, int limit = 45 * 10) {
        // A frame runs before the first check, so success is at least 1 even for a request that
        // was already done. The -1 after the limit therefore fails the callers' check for a
        // positive count.
        for (int i = 1; i <= limit; ++i) {
            Frames(1);
            if (done()) return i;
        }
        return -1;
    }
    // Sends the request and runs frames until it is done. A request that never finishes is
    // recorded as a failure with its address, but the request is still returned, so the caller's
    // checks run as well.
    static std::shared_ptr<WebRequest> Finished(std::shared_ptr<WebRequest> request) {
        request->Send();
        EXPECT_GT(FramesUntil([&] { return request->isDone(); }), 0) << request->url();
        return request;
    }
    static inline LocalServer* server = nullptr;
};

TEST_F(WebRequestTest, AnswersCarryStatusHeadersAndBody) {
    struct Case {
        const char* what;
        std::shared_ptr<WebRequest> request;
        long code;
        std::string body;
        bool httpError;
    };
    // These two are kept in variables of their own because their headers are examined after the
    // loop.
    auto ranged = WebRequest::Get(server->Url("/data"));
    // An open range from offset 100 to the end: 1000 - 100 leaves 900 bytes, answered with 206.
    ranged->SetRequestHeader("Range", "bytes=100-");
    auto head = WebRequest::Head(server->Url("/data"));
    std::vector<Case> cases = {
        {"get", WebRequest::Get(server->Url("/hello")), 200, "hello", false},
        {"range", ranged, 206, Pattern().substr(100), false},
        {"head", head, 200, "", false},
        {"missing", WebRequest::Get(server->Url("/nothing-here")), 404, "", true},
        {"error answer keeps its body", WebRequest::Get(server->Url("/teapot")), 418, "short and stout", true},
        {"redirect", WebRequest::Get(server->Url("/redirect")), 200, "hello", false},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.what);
        Finished(c.request);
        EXPECT_FALSE(c.request->isNetworkError()) << c.request->error();
        EXPECT_EQ(c.request->responseCode(), c.code);
        EXPECT_EQ(c.request->text(), c.body);
        EXPECT_EQ(c.request->isHttpError(), c.httpError);
        // An HTTP error also fills the error text, although the transfer itself succeeded and
        // isNetworkError stays false.
        EXPECT_EQ(c.request->error().empty(), !c.httpError);
        EXPECT_FLOAT_EQ(c.request->downloadProgress(), 1.0f);
    }
    // The name is asked for in small letters, so the lookup must ignore case. A HEAD answer
    // announces the 1000 bytes without sending them.
    EXPECT_EQ(head->GetResponseHeader("content-length"), "1000");
    EXPECT_EQ(ranged->GetResponseHeader("Content-Range"), "bytes 100-999/1000");
    EXPECT_EQ(ranged->downloadedBytes(), 900u);
    EXPECT_NE(cases[3].request->error().find("404"), std::string::npos);
}

TEST_F(WebRequestTest, PostSendsItsBodyAndHeaders) {
    std::string body(5000, 'x'); // more than one packet, and more than an interim answer would cover
    auto post = Finished(WebRequest::Post(server->Url("/echo"), body, "application/json"));
    EXPECT_EQ(post->responseCode(), 200);
    EXPECT_EQ(post->text(), body);
    EXPECT_EQ(post->GetResponseHeader("X-Seen-Type"), "application/json");

    auto headers = WebRequest::Get(server->Url("/headers"));
    headers->SetRequestHeader("X-Test", "one");
    headers->SetRequestHeader("x-test", "two"); // replaces, whatever the case
    // Written out as it stands, the line break would end this header and begin another named
    // "Evil". The expected answer shows that the server received no such header.
    headers->SetRequestHeader("X-Other", "a\r\nEvil: injected");
    Finished(headers);
    EXPECT_EQ(headers->text(), "two|");
}

TEST_F(WebRequestTest, StalledServerEndsInTimeoutWithoutBlockingFrames) {
    auto request = WebRequest::Get(server->Url("/stall"));
    // One second, well below the roughly five that "/stall" may wait.
    request->timeout = 1;
    auto start = Clock::now();
    request->Send();
    int frames = FramesUntil([&] { return request->isDone(); });
    double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    EXPECT_TRUE(request->isNetworkError());
    EXPECT_FALSE(request->error().empty());
    // Zero means that no status line was received.
    EXPECT_EQ(request->responseCode(), 0);
    // The lower bound allows for a timer that fires slightly early. The upper one lies below the
    // server's own five seconds, so a late answer cannot pass for a timeout.
    EXPECT_GE(seconds, 0.9);
    EXPECT_LT(seconds, 3.0);
    // Frames went on at the loop's rate while the request waited; none of them blocked for the second.
    EXPECT_GT(frames, 20);
    EXPECT_EQ(WebRequest::ActiveCount(), 0u);
}

// 1,500 small files, each a HEAD and a GET, must not take a frame each.
TEST_F(WebRequestTest, ManyParallelRequestsFinishWithinAFewFrames) {
    std::vector<std::shared_ptr<WebRequest>> requests;
    for (int i = 0; i < 200; ++i) {
        // Odd numbers send a HEAD and even ones a GET, a hundred of each.
        requests.push_back(i % 2 ? WebRequest::Head(server->Url("/data")) : WebRequest::Get(server->Url("/hello")));
        requests.back()->Send();
        // The answer cannot be back before the server had a chance to run.
        if (i == 0)
            EXPECT_TRUE(Time::followsRealTime()) << "fast mode must follow real time while requests are pending";
    }
    int frames = FramesUntil(
        [&] { return std::all_of(requests.begin(), requests.end(), [](const auto& r) { return r->isDone(); }); });
    // One frame a request would be 200 frames; a loaded machine may need a few more than the usual two.
    EXPECT_GT(frames, 0);
    EXPECT_LE(frames, 10);
    for (const auto& r : requests)
        EXPECT_EQ(r->responseCode(), 200) << r->error();
    EXPECT_FALSE(Time::followsRealTime()) << "fast mode must return to simulated time";
}

// On a slow machine a frame's own work can take longer than the frame: the wait for the next frame is over
// before it begins, and the transfers must still move on once a frame.
TEST_F(WebRequestTest, FramesThatRunOverTheirTimeStillMoveTransfersOn) {
    // Both flags are static because the hook stays registered after the test ends and must not
    // refer to dead locals. The second flag keeps a repeated run of this test from adding another
    // hook, which would double the delay.
    static bool slow = false;
    static bool hooked = false;
    if (!hooked) {
        hooked = true;
        Engine::AddHook(FramePhase::Idle, [] {
            if (slow) std::this_thread::sleep_for(std::chrono::milliseconds(40));
        });
    }
    slow = true;
    auto request = WebRequest::Get(server->Url("/hello"));
    request->Send();
    int frames = FramesUntil([&] { return request->isDone(); }, 30);
    // Switched off again so that the hook costs the following tests nothing.
    slow = false;
    EXPECT_GT(frames, 0) << "the request never moved on";
    EXPECT_EQ(request->text(), "hello");
}

// The routine goes on in the same wait in which its request finished, not one frame later.
TEST_F(WebRequestTest, AwaitingRoutineResumesBeforeTheNextFrame) {
    auto request = WebRequest::Get(server->Url("/hello"));
    bool resumed = false;
    std::string seen;
    // What the coroutine needs is passed as parameters, which live in its own frame, rather than
    // captured in the lambda object. The two references point to locals of the test, which outlast
    // the routine once it has resumed.
    auto routine = [](std::shared_ptr<WebRequest> r, bool& resumed, std::string& seen) -> Routine {
        co_await r; // sends it
        seen = r->text();
        resumed = true;
    };
    Routines::Start(routine(request, resumed, seen));
    // Whether the request is already done at this point is left open; what must not happen is a
    // routine that resumed before its request finished.
    EXPECT_TRUE(request->isDone() || !resumed);
    // The loop watches the request and not the routine. If the routine resumed one frame late,
    // resumed would still be false when the loop ends.
    int frames = FramesUntil([&] { return request->isDone(); });
    ASSERT_GT(frames, 0);
    EXPECT_TRUE(resumed) << "the routine must resume inside the frame's wait";
    EXPECT_EQ(seen, "hello");
}

TEST_F(WebRequestTest, AbortEndsTheRequestAtOnce) {
    auto request = WebRequest::Get(server->Url("/stall"));
    request->Send();
    // Two frames let the transfer get under way, so that Abort meets a running request and not one
    // that has just been queued.
    Frames(2);
    ASSERT_FALSE(request->isDone());
    request->Abort();
    // No frame runs between Abort and these checks: the request has to be done, and gone from the
    // active count, when Abort returns.
    EXPECT_TRUE(request->isDone());
    EXPECT_TRUE(request->isNetworkError());
    EXPECT_EQ(request->error(), "Request aborted");
    EXPECT_EQ(WebRequest::ActiveCount(), 0u);
    EXPECT_FALSE(Time::followsRealTime());

    // A request that was never sent ends the same way, with the same error text.
    auto unsent = WebRequest::Get(server->Url("/hello"));
    unsent->Abort();
    EXPECT_TRUE(unsent->isDone());
    EXPECT_EQ(unsent->error(), "Request aborted");
}

TEST_F(WebRequestTest, RedirectsNeverLeadToLocalFiles) {
    // The client follows the redirect as far as the new address and then fails, so the result is a
    // network error and not the 302 answer.
    auto request = Finished(WebRequest::Get(server->Url("/to-file")));
    EXPECT_TRUE(request->isNetworkError());
    EXPECT_TRUE(request->bytes().empty());
}

TEST_F(WebRequestTest, OnlyWebAndFileAddressesAreAccepted) {
    // None of these needs a frame: the address is refused inside Send. The last one contains a
    // file address, but its leading scheme is what counts.
    for (const char* url : {"ftp://127.0.0.1/x", "gopher://127.0.0.1/", "jar:file:///x"}) {
        auto request = WebRequest::Get(url);
        request->Send();
        EXPECT_TRUE(request->isDone()) << url;
        EXPECT_TRUE(request->isNetworkError()) << url;
    }
}

TEST_F(WebRequestTest, BlockingSendServesWorkerThreadsOnly) {
    auto onMain = WebRequest::Get(server->Url("/hello"));
    // Called on the main thread, where waiting for the transfer would hold up the frames, it must
    // throw instead.
    EXPECT_THROW(onMain->SendBlocking(), std::logic_error);

    auto ranged = WebRequest::Get(server->Url("/data"));
    ranged->SetRequestHeader("Range", "bytes=990-");
    auto stalled = WebRequest::Get(server->Url("/stall"));
    // The worker sends the two requests one after the other, so once the first is done the second
    // is next.
    std::thread worker([&] {
        ranged->SendBlocking();
        stalled->SendBlocking();
    });
    // Abort from the main thread stops the worker's transfer.
    while (!ranged->isDone())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // Gives the worker time to enter the stalled transfer, so that Abort interrupts a blocking
    // send already in progress.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    stalled->Abort();
    // The join comes before the results are read, so that the worker has finished writing them.
    worker.join();
    EXPECT_EQ(ranged->responseCode(), 206);
    EXPECT_EQ(ranged->text(), Pattern().substr(990));
    EXPECT_EQ(stalled->error(), "Request aborted");
}

// A download on a worker thread writes the body as it comes and resumes where its file ends.
TEST_F(WebRequestTest, StreamedBodyGoesToItsReceiverAndCanStopIt) {
    std::string file;
    auto stopAfterFirstChunk = WebRequest::Get(server->Url("/data"));
    // Keeps at most 300 bytes of the first chunk and then refuses more. If that chunk holds 300
    // bytes or more, the second request asks for "bytes=300-" and receives the other 700.
    stopAfterFirstChunk->onData = [&](std::span<const uint8_t> chunk) {
        file.append(chunk.begin(), chunk.begin() + std::min<size_t>(chunk.size(), 300));
        return false; // the disk is full, say
    };
    auto resume = WebRequest::Get(server->Url("/data"));
    std::thread worker([&] {
        stopAfterFirstChunk->SendBlocking();
        // The header is set here and not where the request is created, because the file's length
        // is known only after the first transfer has stopped.
        resume->SetRequestHeader("Range", "bytes=" + std::to_string(file.size()) + "-");
        resume->onData = [&](std::span<const uint8_t> chunk) {
            file.append(chunk.begin(), chunk.end());
            return true;
        };
        resume->SendBlocking();
    });
    worker.join();
    EXPECT_TRUE(stopAfterFirstChunk->isNetworkError());
    // A receiver that returns false ends the request as a network error with a text of its own,
    // different from that of Abort.
    EXPECT_EQ(stopAfterFirstChunk->error(), "Download stopped by its receiver");
    EXPECT_EQ(resume->responseCode(), 206) << resume->error();
    EXPECT_TRUE(resume->bytes().empty()) << "the receiver took the body";
    // The two pieces must join without a gap or an overlap; a resume from the wrong offset would
    // break the letter sequence or change the length.
    EXPECT_EQ(file, Pattern());
}

// Needs neither the engine's world nor the server, because a request for a local file completes
// inside Send.
class FileRequestTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("garrison_file_request_" + std::to_string(::getpid()));
        // The space in the folder name checks that a path is used as written, without percent
        // encoding.
        fs::create_directories(dir / "with space");
        file = dir / "with space" / "data.bin";
        std::ofstream(file, std::ios::binary) << Pattern();
    }
    void TearDown() override { fs::remove_all(dir); }
    fs::path dir, file;
};

TEST_F(FileRequestTest, FilesAreReadAtOnceWithRanges) {
    struct Case {
        std::string url;
        std::string method;
        std::string range;
        long code;
        std::string body;
        bool networkError;
    };
    std::string plain = file.string();
    // Ranges count from zero and include both ends, so 2-4 is three bytes. A range of -3 means the
    // last three, from offset 997, and an end of 5000 is cut to the file's last byte. A start of
    // 1000 lies just past the end and gives 416, while an unreadable range is ignored and the
    // whole file comes back. A missing file or a folder has no status at all and counts as a
    // network error.
    std::vector<Case> cases = {
        {"file://" + plain, "GET", "", 200, Pattern(), false},
        {plain, "GET", "", 200, Pattern(), false},
        {"file:///" + plain, "GET", "", 200, Pattern(), false}, // "file:///" + an absolute path
        {"file://localhost" + plain, "GET", "", 200, Pattern(), false},
        {plain, "GET", "bytes=2-4", 206, Pattern().substr(2, 3), false},
        {plain, "GET", "bytes=-3", 206, Pattern().substr(997), false},
        {plain, "GET", "bytes=990-5000", 206, Pattern().substr(990), false},
        {plain, "GET", "bytes=1000-", 416, "", false},
        {plain, "GET", "bytes=nonsense", 200, Pattern(), false},
        {plain, "HEAD", "", 200, "", false},
        {plain + ".missing", "GET", "", 0, "", true},
        {dir.string(), "GET", "", 0, "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url + " " + c.method + " " + c.range);
        auto request = c.method == "HEAD" ? WebRequest::Head(c.url) : WebRequest::Get(c.url);
        if (!c.range.empty()) request->SetRequestHeader("Range", c.range);
        request->Send();
        ASSERT_TRUE(request->isDone());
        EXPECT_EQ(request->responseCode(), c.code);
        EXPECT_EQ(request->text(), c.body);
        EXPECT_EQ(request->isNetworkError(), c.networkError);
        // The 416 case has an error text without being a network error, so this check goes by the
        // code and not by networkError.
        EXPECT_EQ(request->error().empty(), c.code == 200 || c.code == 206);
    }
    auto head = WebRequest::Head(plain);
    head->Send();
    EXPECT_EQ(head->GetResponseHeader("Content-Length"), "1000");
    // A local file can be read but not posted to, so this ends as a network error.
    auto post = WebRequest::Post(plain, std::string("x"));
    post->Send();
    EXPECT_TRUE(post->isNetworkError());

    std::string streamed;
    auto chunked = WebRequest::Get(plain);
    chunked->SetRequestHeader("Range", "bytes=10-");
    // With a receiver set, a file behaves like a network transfer: the chunks go to onData, here
    // from offset 10 on, and bytes() stays empty.
    chunked->onData = [&](std::span<const uint8_t> chunk) {
        streamed.append(chunk.begin(), chunk.end());
        return true;
    };
    chunked->Send();
    EXPECT_EQ(streamed, Pattern().substr(10));
    EXPECT_TRUE(chunked->bytes().empty());
}

// A certificate that no authority signed is refused; there is no switch to accept it.
TEST_F(WebRequestTest, UnverifiableCertificateIsRefused) {
    fs::path dir = fs::temp_directory_path() / ("garrison_tls_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    std::string key = (dir / "key.pem").string(), cert = (dir / "cert.pem").string();
    std::string make = "openssl req -x509 -newkey rsa:2048 -nodes -subj /CN=127.0.0.1 -days 1 -keyout " + key +
                       " -out " + cert + " >/dev/null 2>&1";
    // Without a usable openssl the test is skipped rather than failed, since nothing about
    // WebRequest has been tested yet.
    if (std::system(make.c_str()) != 0) GTEST_SKIP() << "openssl cannot make a certificate here";
    int port = FreePort();
    // The trailing "&" leaves the server running in the background, and its process id goes to a
    // file, from which the kill command below reads it.
    std::string serve = "openssl s_server -quiet -accept 127.0.0.1:" + std::to_string(port) + " -cert " + cert +
                        " -key " + key + " -www >/dev/null 2>&1 & echo $! > " + (dir / "pid").string();
    // Success here means that the shell started the command, not that the server is already
    // listening; the pause that follows gives it time.
    ASSERT_EQ(std::system(serve.c_str()), 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));

    auto request = WebRequest::Get("https://127.0.0.1:" + std::to_string(port) + "/");
    request->timeout = 5;
    request->Send();
    // Stops after 270 frames at the latest, so a request that hangs fails the check below instead
    // of blocking the test program.
    for (int i = 0; i < 45 * 6 && !request->isDone(); ++i)
        Engine::RunFrame();
    // The server is stopped and its folder removed before the checks, because a failing ASSERT
    // leaves the function at once and would skip the cleanup.
    std::system(("kill $(cat " + (dir / "pid").string() + ")").c_str());
    fs::remove_all(dir);

    ASSERT_TRUE(request->isDone());
    EXPECT_TRUE(request->isNetworkError());
    EXPECT_EQ(request->responseCode(), 0);
    EXPECT_TRUE(request->bytes().empty());
    // The text must mention the certificate. A server that failed to start would also give a
    // network error with code 0, and this line tells the two apart.
    EXPECT_NE(request->error().find("certificate"), std::string::npos) << request->error();
}

} // namespace
} // namespace garrison
