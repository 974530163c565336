#include "common/resources/http_download.h"

#include "download_server.h"
#include "engine/reflect.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace garrison::testing {
namespace {

namespace fs = std::filesystem;

std::string Blob(size_t size) {
    std::string s(size, '\0');
    uint32_t x = 12345;
    for (auto& c : s) {
        x = x * 1103515245u + 12345u;
        c = static_cast<char>(x >> 24);
    }
    return s;
}

std::string ReadFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

void WriteFile(const fs::path& p, const std::string& s) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << s;
}

class DownloadTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("garrison_download_" + std::to_string(::getpid()) + "_" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        path_ = dir_ / "sub" / "package.bin";
    }
    void TearDown() override { fs::remove_all(dir_); }

    // Runs a download until it is done or failed (or the time is up).
    static void Wait(HttpDownLoad& d, std::chrono::milliseconds limit = std::chrono::seconds(20)) {
        auto until = std::chrono::steady_clock::now() + limit;
        while (!d.isDone() && !d.isFailed() && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }

    fs::path dir_, path_;
    const std::string body_ = Blob(300000);
};

// Each case: what the file holds before, how the server treats ranges and the length probe, and which range
// the first GET must ask for.
TEST_F(DownloadTest, EndsWithExactlyTheServersBytes) {
    struct Case {
        const char* name;
        std::string before; // file content before the download; "-" means no file
        bool honourRange;
        int64_t expectRange; // -1: no Range header
        int headStatus = 0;  // the length probe's answer when not the normal one
    };
    const std::string garbage = Blob(400000).substr(0, 350000); // longer than the server's file
    const std::string half = body_.substr(0, 150000);
    const Case cases[] = {
        {"fresh", "-", true, -1},
        {"resume from half", half, true, 150000},
        {"server ignores the range", half, false, 150000},
        {"file longer than the server's", garbage, true, -1},
        // Servers that refuse HEAD: the GET alone decides, its range answer giving the length.
        {"length probe not allowed", "-", true, -1, 405},
        {"length probe forbidden, resume", half, true, 150000, 403},
        {"length probe not allowed, file whole", body_, true, 300000, 405},
        {"length probe not allowed, file longer", garbage, true, 350000, 405},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(dir_);
        if (c.before != "-") WriteFile(path_, c.before);
        LoopbackServer server([&](const HttpRequest& r) {
            if (r.method == "HEAD" && c.headStatus != 0) return LoopbackServer::Status(c.headStatus);
            return LoopbackServer::Serve(body_, r, c.honourRange);
        });
        HttpDownLoad d;
        d.retryDelayMs = 20;
        d.DownLoad(server.Url("/package.bin"), path_.string());
        Wait(d);
        ASSERT_TRUE(d.isDone());
        EXPECT_FALSE(d.isFailed());
        EXPECT_EQ(d.progress(), 1.0f);
        EXPECT_TRUE(ReadFile(path_) == body_);
        auto gets = server.Gets();
        ASSERT_FALSE(gets.empty());
        EXPECT_EQ(gets.front().rangeStart, c.expectRange);
    }
}

TEST_F(DownloadTest, RangeOfAnotherFileIsNotAppended) {
    // The server's file changed between the length probe and the GET: the first range starts at the file's
    // length but belongs to a shorter file. Appending it would end "done" with a mix of two files.
    const std::string other = Blob(290000);
    WriteFile(path_, body_.substr(0, 150000));
    std::atomic<int> gets{0};
    LoopbackServer server([&](const HttpRequest& r) {
        if (r.method == "GET" && gets++ == 0) return LoopbackServer::Serve(other, r);
        return LoopbackServer::Serve(body_, r);
    });
    HttpDownLoad d;
    d.retryDelayMs = 20;
    d.DownLoad(server.Url("/p"), path_.string());
    Wait(d);
    ASSERT_TRUE(d.isDone());
    EXPECT_TRUE(ReadFile(path_) == body_);
    EXPECT_EQ(server.Gets().back().rangeStart, -1); // fetched anew from byte 0
}

TEST_F(DownloadTest, CompleteFileSendsNoGet) {
    WriteFile(path_, body_);
    LoopbackServer server([&](const HttpRequest& r) { return LoopbackServer::Serve(body_, r); });
    HttpDownLoad d;
    d.DownLoad(server.Url("/package.bin"), path_.string());
    Wait(d);
    EXPECT_TRUE(d.isDone());
    EXPECT_EQ(d.progress(), 1.0f);
    EXPECT_TRUE(server.Gets().empty());
}

TEST_F(DownloadTest, StoppedDownloadResumesWhereItStopped) {
    // The first answer sends half the body and stalls; Close stops it; a second DownLoad continues.
    std::atomic<int> gets{0};
    LoopbackServer server([&](const HttpRequest& r) {
        HttpAnswer a = LoopbackServer::Serve(body_, r);
        if (r.method == "GET" && gets++ == 0) a.stallAfter = a.bytes.size() / 2;
        return a;
    });
    {
        HttpDownLoad d;
        d.DownLoad(server.Url("/p"), path_.string());
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (d.progress() < 0.3f && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        d.Close();
        auto stopAt = std::chrono::steady_clock::now();
        d.thread.join();
        EXPECT_LT(std::chrono::steady_clock::now() - stopAt, std::chrono::seconds(2)); // a stalled read obeys Close
        EXPECT_FALSE(d.isDone());
    }
    const int64_t had = static_cast<int64_t>(fs::file_size(path_));
    ASSERT_GT(had, 0);
    ASSERT_LT(had, static_cast<int64_t>(body_.size()));
    EXPECT_TRUE(ReadFile(path_) == body_.substr(0, static_cast<size_t>(had)));

    HttpDownLoad again;
    again.DownLoad(server.Url("/p"), path_.string());
    Wait(again);
    ASSERT_TRUE(again.isDone());
    EXPECT_EQ(server.Gets().back().rangeStart, had);
    EXPECT_TRUE(ReadFile(path_) == body_);
}

TEST_F(DownloadTest, StalledAndFailedAnswersAreRetriedWithoutStoringThem) {
    // GET 1: an error page; GET 2: stalls after part of the body (times out); GET 3: a range that does not start
    // at the file's length; then normal answers.
    std::atomic<int> gets{0};
    LoopbackServer server([&](const HttpRequest& r) {
        if (r.method != "GET") return LoopbackServer::Serve(body_, r);
        int n = gets++;
        if (n == 0) return LoopbackServer::Status(500, std::string(5000, 'E'));
        HttpAnswer a = LoopbackServer::Serve(body_, r);
        if (n == 1) a.stallAfter = 100000;
        if (n == 2 && r.rangeStart > 0) a = LoopbackServer::Serve(body_, HttpRequest{"GET", r.path, r.rangeStart - 10});
        return a;
    });
    HttpDownLoad d;
    d.stallSeconds = 1;
    d.retryDelayMs = 20;
    d.DownLoad(server.Url("/p"), path_.string());
    Wait(d);
    ASSERT_TRUE(d.isDone());
    EXPECT_TRUE(ReadFile(path_) == body_);
    EXPECT_GE(gets.load(), 4);
}

TEST_F(DownloadTest, UnknownLengthIsDoneOnlyAfterAWholeBody) {
    // The length query has no length; the first GET closes after a third of the announced body.
    std::atomic<int> gets{0};
    LoopbackServer server([&](const HttpRequest& r) {
        if (r.method == "HEAD") return HttpAnswer{"HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n"};
        HttpAnswer a = LoopbackServer::Serve(body_, r);
        if (gets++ == 0) a.bytes.resize(a.bytes.size() / 3);
        return a;
    });
    HttpDownLoad d;
    d.retryDelayMs = 20;
    d.DownLoad(server.Url("/p"), path_.string());
    Wait(d);
    ASSERT_TRUE(d.isDone());
    EXPECT_TRUE(ReadFile(path_) == body_);
    ASSERT_EQ(server.Gets().size(), 2u);
    EXPECT_GT(server.Gets()[1].rangeStart, 0); // the cut body was kept and continued
}

TEST_F(DownloadTest, AFileOneByteShortIsNotDoneThoughItsProgressRoundsToOne) {
    // 39,999,999 of 40,000,000 bytes: the float progress is exactly 1, and the missing byte never comes.
    constexpr int64_t kTotal = 40'000'000;
    WriteFile(path_, "");
    fs::resize_file(path_, kTotal - 1);
    LoopbackServer server([&](const HttpRequest& r) {
        if (r.method == "HEAD")
            return HttpAnswer{"HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(kTotal) +
                              "\r\nConnection: close\r\n\r\n"};
        return LoopbackServer::Status(503);
    });
    HttpDownLoad d;
    d.retryDelayMs = 20;
    d.DownLoad(server.Url("/p"), path_.string());
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (server.Gets().size() < 3 && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_GE(server.Gets().size(), 3u);
    EXPECT_EQ(server.Gets().back().rangeStart, kTotal - 1);
    EXPECT_EQ(d.progress(), 1.0f);
    EXPECT_FALSE(d.isDone());
    EXPECT_FALSE(d.isFailed());
    EXPECT_EQ(static_cast<int64_t>(fs::file_size(path_)), kTotal - 1); // no error page stored
    d.Close();
}

TEST_F(DownloadTest, NotFoundEndsAsFailed) {
    for (bool headFails : {true, false}) {
        SCOPED_TRACE(headFails ? "length query" : "download");
        fs::remove_all(dir_);
        LoopbackServer server([&](const HttpRequest& r) {
            if (r.method == "HEAD" && !headFails) return LoopbackServer::Serve(body_, r);
            return LoopbackServer::Status(404, "missing");
        });
        HttpDownLoad d;
        d.retryDelayMs = 20;
        d.DownLoad(server.Url("/p"), path_.string());
        Wait(d);
        EXPECT_TRUE(d.isFailed());
        EXPECT_FALSE(d.isDone());
        EXPECT_FALSE(d.error().empty());
        EXPECT_EQ(fs::file_size(path_), 0u); // the 404 page is not stored
    }
}

TEST_F(DownloadTest, CloseEndsTheDownloadPromptly) {
    // Waiting between failed attempts (the default one-second pause), and a length query that never answers.
    for (bool stallHead : {false, true}) {
        SCOPED_TRACE(stallHead ? "stalled length query" : "retry pause");
        LoopbackServer server([&](const HttpRequest&) {
            if (!stallHead) return LoopbackServer::Status(503);
            std::string partial = "HTTP/1.1 200 OK\r\n";
            return HttpAnswer{partial, partial.size()};
        });
        HttpDownLoad d;
        d.DownLoad(server.Url("/p"), path_.string());
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        d.Close();
        auto stopAt = std::chrono::steady_clock::now();
        d.thread.join();
        EXPECT_LT(std::chrono::steady_clock::now() - stopAt, std::chrono::milliseconds(500));
        EXPECT_FALSE(d.isDone());
        EXPECT_FALSE(d.isFailed());
        if (!stallHead) EXPECT_EQ(d.error(), "answered 503"); // the retried error names the server's answer
    }
}

TEST_F(DownloadTest, LengthAndExistence) {
    LoopbackServer server([&](const HttpRequest& r) {
        if (r.path == "/missing") return LoopbackServer::Status(404);
        if (r.path == "/nolength") return HttpAnswer{"HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n"};
        return LoopbackServer::Serve(body_, r);
    });
    const fs::path local = dir_ / "local.txt";
    WriteFile(local, "a local file");
    HttpDownLoad d;
    EXPECT_EQ(d.GetLength(server.Url("/file")), static_cast<int64_t>(body_.size()));
    EXPECT_EQ(d.GetLength(server.Url("/nolength")), -1);
    EXPECT_EQ(d.GetLength(server.Url("/missing")), -1); // not the length of the error page
    EXPECT_EQ(d.GetLength("file://" + local.string()), -1);

    int closedPort = 0;
    {
        LoopbackServer gone([](const HttpRequest&) { return HttpAnswer{}; });
        closedPort = gone.port;
    }
    struct Case {
        std::string url;
        bool exists;
    };
    const Case cases[] = {
        {server.Url("/file"), true},
        {server.Url("/missing"), false},
        {"http://127.0.0.1:" + std::to_string(closedPort) + "/file", true}, // unreachable counts as existing
        {"not a url", false},
        {"", false},
        {"file://" + local.string(), false}, // only web addresses are usable
        {"ftp://127.0.0.1:" + std::to_string(server.port) + "/file", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(HttpDownLoad::UrlIsExist(c.url), c.exists) << c.url;
}

TEST_F(DownloadTest, OnlyWebAddressesAreFetched) {
    // The address comes from the server's lists; it must not copy a local file into the hot folder, neither
    // directly nor by a redirect.
    const fs::path secret = dir_ / "secret.txt";
    WriteFile(secret, "not for the hot folder");
    LoopbackServer server([&](const HttpRequest&) {
        return HttpAnswer{"HTTP/1.1 302 Found\r\nLocation: file://" + secret.string() +
                          "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n"};
    });

    HttpDownLoad direct;
    direct.DownLoad("file://" + secret.string(), path_.string());
    Wait(direct);
    EXPECT_TRUE(direct.isFailed());
    EXPECT_FALSE(direct.isDone());

    HttpDownLoad redirected;
    redirected.retryDelayMs = 20;
    redirected.DownLoad(server.Url("/p"), path_.string());
    Wait(redirected, std::chrono::milliseconds(300));
    EXPECT_FALSE(redirected.isDone());
    redirected.Close();
    redirected.thread.join();
    EXPECT_FALSE(fs::exists(path_) && fs::file_size(path_) > 0);
}

TEST_F(DownloadTest, ReachableByName) {
    struct Case {
        const char* type;
        const char* member;
        bool isProperty;
    };
    const Case fields[] = {
        {"HttpDownLoad", "isDone", true},
        {"HttpDownLoad", "progress", true},
        {"HttpDownLoad", "isStop", false},
        {"ZipDecompressAsyncData", "IsFinish", true},
        {"ZipDecompressAsyncData", "fileLength", false},
    };
    for (const Case& c : fields) {
        const TypeInfo* type = TypeInfo::Find(c.type);
        ASSERT_TRUE(type) << c.type;
        const FieldInfo* field = type->FindField(c.member);
        ASSERT_TRUE(field) << c.type << "." << c.member;
        EXPECT_EQ(field->isProperty, c.isProperty) << c.type << "." << c.member;
    }
    for (const char* name : {"HttpDownLoad", "ZipDecompressAsyncData"}) {
        const MethodInfo* ctor = TypeInfo::Find(name)->FindMethod(".ctor", 0);
        ASSERT_TRUE(ctor) << name;
        Value made = ctor->Invoke(Value(), {});
        EXPECT_FALSE(made.IsNull()) << name;
        EXPECT_EQ(made.Type(), TypeInfo::Find(name));
    }
    Value down = TypeInfo::Find("HttpDownLoad")->FindMethod(".ctor", 0)->Invoke(Value(), {});
    const FieldInfo* isStop = TypeInfo::Find("HttpDownLoad")->FindField("isStop");
    isStop->Set(down, Value::Boolean(true));
    EXPECT_TRUE(isStop->Get(down).AsBool());
}

} // namespace
} // namespace garrison::testing
