// What the server cannot make the version check do: write outside the hot folder, leave half-written files
// or an unreadable list, or report a failed update as done.

#include "version_fixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <random>
#include <sstream>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

extern char** environ;

namespace garrison::testing {
namespace {

using HotFolderSafety = VersionTest;

// Starts this test program again as a child running only `test`, in this test's folder (see IsChild), with
// `extraEnv` added to the environment. With `output` its standard output and error go to that file.
pid_t StartChild(const std::string& test, std::vector<std::string> extraEnv, const fs::path& output = {}) {
    extraEnv.push_back("GARRISON_VERSION_CHILD_ROOT=" + VersionTest::Root().string());
    std::vector<char*> env;
    for (char** e = environ; *e; ++e)
        env.push_back(*e);
    for (std::string& e : extraEnv)
        env.push_back(e.data());
    env.push_back(nullptr);
    std::string filter = "--gtest_filter=HotFolderSafety." + test;
    char* argv[] = {const_cast<char*>("test_launch"), filter.data(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (!output.empty()) {
        posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
    }
    pid_t child = 0;
    int error = posix_spawn(&child, "/proc/self/exe", &actions, nullptr, argv, env.data());
    posix_spawn_file_actions_destroy(&actions);
    EXPECT_EQ(error, 0);
    return error == 0 ? child : -1;
}

TEST_F(HotFolderSafety, HostileNamesAreSkippedAndTheRestIsInstalled) {
    // An absolute name is not among them: its leading separator is dropped (see listed_names_test.cpp).
    std::vector<std::string> hostile = {"../escape.ab",       "a/../../escape2.ab", "/../escape5.ab",
                                        "LevelVersion.xml",   "./LevelVersion.xml", "appversion",
                                        ".writing/x.ab",      "a\\..\\..\\escape3.ab", "a/",
                                        "\\LevelVersion.xml", "c:/escape6.ab"};
    std::vector<HotFile> good = NumberedFiles(2);
    std::string list = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<levelversion>\n"
                       "<appversion name=\"appversion\">1.0</appversion>\n";
    for (const std::string& name : hostile)
        list += "<level name=\"" + name + "\" sizeKB=\"1\" md5=\"" + Tool::Md5String("evil") +
                "\" IsUseEncryption=\"False\" IsMd5Name=\"False\">1</level>\n";
    // An md5-named entry whose "md5" walks out.
    list += "<level name=\"m/evil.ab\" sizeKB=\"1\" md5=\"../../../escape4\" IsUseEncryption=\"False\" "
            "IsMd5Name=\"True\">1</level>\n";
    for (const HotFile& f : good)
        list += "<level name=\"" + f.name + "\" sizeKB=\"1\" md5=\"" + f.Md5() +
                "\" IsUseEncryption=\"False\" IsMd5Name=\"False\">1</level>\n";
    list += "</levelversion>";
    server.Put("/LevelVersion.xml", list);
    for (const HotFile& f : good)
        server.Put("/" + f.name, f.bytes);
    server.SetFault([](const httplib::Request& req, httplib::Response& res) {
        res.set_content("evil", "application/octet-stream"); // whatever is asked for besides the good files
        return req.path != "/LevelVersion.xml" && req.path.rfind("/res/", 0) != 0;
    });
    PlayerPrefs::SetInt("appversion", 1);

    ASSERT_TRUE(RunCheck());
    ExpectInstalled(good);
    EXPECT_EQ(LocalEntries().size(), 3u);
    for (const char* escaped : {"escape.ab", "escape2.ab", "escape3.ab", "escape4", "escape5.ab", "escape6.ab"}) {
        EXPECT_FALSE(fs::exists(Root() / escaped)) << escaped;
        EXPECT_FALSE(fs::exists(Root() / "data" / escaped)) << escaped;
    }
    EXPECT_FALSE(fs::exists(HotFolder() / "appversion"));
    for (const auto& request : server.Requests())
        EXPECT_TRUE(request.find("res/") != std::string::npos || request == "GET /LevelVersion.xml") << request;
    EXPECT_TRUE(Logged("\"../escape.ab\""));
    EXPECT_TRUE(Logged("\"m/evil.ab\""));
}

TEST_F(HotFolderSafety, AFileFailingFiveTimesInARowEndsTheUpdateWithTheDownloadBox) {
    struct Row {
        const char* what;
        int failures;
        bool wrongBytes;
        bool done;
    };
    for (Row row : {Row{"four errors", 4, false, true}, Row{"five errors", 5, false, false},
                    Row{"four wrong bodies", 4, true, true}, Row{"five wrong bodies", 5, true, false}}) {
        SCOPED_TRACE(row.what);
        fs::remove_all(HotFolder());
        PlayerPrefs::SetInt("appversion", 1);
        std::vector<HotFile> files = NumberedFiles(3);
        Publish(files);
        auto failed = std::make_shared<std::atomic<int>>(0);
        server.SetFault([row, failed](const httplib::Request& req, httplib::Response& res) {
            if (req.path != "/res/f1" || req.method != "GET" || failed->load() >= row.failures) return false;
            ++*failed;
            if (row.wrongBytes) {
                res.set_content("damaged in transit", "application/octet-stream");
            } else {
                res.status = 500;
                res.set_content("server error", "text/plain");
            }
            return true;
        });
        mutual = std::make_shared<RecordingMutual>();
        EXPECT_EQ(RunCheck(), row.done);
        if (row.done) {
            ExpectInstalled(files);
            EXPECT_TRUE(mutual->boxes.empty());
        } else {
            ASSERT_EQ(mutual->boxes.size(), 1u);
            EXPECT_EQ(mutual->boxes[0].code, ErrorCode::DownloadFailed);
            EXPECT_NE(mutual->boxes[0].msg.find("url:" + server.Url() + "/res/f1"), std::string::npos);
            // Nothing after the failing file; what came before is kept and listed.
            ExpectInstalled({files[0]});
            EXPECT_FALSE(LocalEntries().contains("res/f1"));
            EXPECT_EQ(server.Count("GET /res/f2"), 0);
            for (int i = 0; i < 20; ++i)
                Engine::RunFrame();
            EXPECT_TRUE(check->keepWaiting());
        }
        EXPECT_EQ(server.Count("GET /res/f1"), row.done ? row.failures + 1 : 5);
        server.SetFault(nullptr);
        server.ClearRequests();
        check.reset();
    }
}

TEST_F(HotFolderSafety, AFileMissingOnTheServerEndsTheUpdateWithTheNotFoundBox) {
    for (const char* method : {"HEAD", "GET"}) {
        SCOPED_TRACE(method);
        fs::remove_all(HotFolder());
        PlayerPrefs::SetInt("appversion", 1);
        std::vector<HotFile> files = NumberedFiles(3);
        Publish(files);
        std::string only = method;
        server.SetFault([only](const httplib::Request& req, httplib::Response& res) {
            if (req.path != "/res/f1" || req.method != only) return false;
            res.status = 404;
            return true;
        });
        mutual = std::make_shared<RecordingMutual>();
        EXPECT_FALSE(RunCheck());
        ASSERT_EQ(mutual->boxes.size(), 1u);
        EXPECT_EQ(mutual->boxes[0].code, ErrorCode::DownloadFailed);
        EXPECT_EQ(mutual->boxes[0].msg, "404 NotFound  url:" + server.Url() + "/res/f1");
        ExpectInstalled({files[0]});
        server.SetFault(nullptr);
        check.reset();
    }
}

// A write that fails (here: a file-size limit, as a full disk fails it) is an error, never a success. The
// limit holds for a whole process, so the failing check runs in a child of its own (below); this process
// keeps writing its output freely and looks at what the child left.
TEST_F(HotFolderSafety, AFailedWriteIsAnErrorBoxAndTheNextStartCompletes) {
    if (IsChild()) GTEST_SKIP();
    std::vector<HotFile> files = NumberedFiles(3, "res/f", 4096);
    std::string archive = MakeArchive(Root(), ListText("1.0.0", files), files);
    for (bool withArchive : {false, true}) {
        SCOPED_TRACE(withArchive ? "archive, then single files" : "single files");
        fs::remove_all(HotFolder());
        PlayerPrefs::SetInt("appversion", withArchive ? 0 : 1);
        ASSERT_TRUE(PlayerPrefs::Save());
        Install({}, "1.0.0");
        if (withArchive) {
            Publish(files, "1.0.0", " sizeKB=\"" + std::to_string(archive.size() / 1024 + 1) + "\" md5=\"a\"");
            server.Put("/appversion", archive);
        } else {
            Publish(files);
        }
        fs::remove(Root() / "limited.result");
        pid_t child = StartChild("ChildRunsTheCheckUnderAFileSizeLimit",
                                 {"GARRISON_VERSION_CHILD_URL=" + server.Url()}, Root() / "limited.log");
        ASSERT_GT(child, 0);
        int status = 0;
        waitpid(child, &status, 0);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << Read(Root() / "limited.log");
        std::istringstream result(Read(Root() / "limited.result"));
        int done = -1, boxes = -1, code = -1, appVersion = -1;
        std::string msg;
        result >> done >> boxes >> code >> appVersion;
        std::getline(result >> std::ws, msg, '\0');
        ASSERT_FALSE(result.bad());

        EXPECT_EQ(done, 0);
        ASSERT_EQ(boxes, 1) << Read(Root() / "limited.log");
        EXPECT_EQ(code, static_cast<int>(ErrorCode::DownloadFailed));
        EXPECT_NE(msg.find("res/f0"), std::string::npos) << msg;
        EXPECT_FALSE(fs::exists(HotFolder() / "res" / "f0"));
        EXPECT_FALSE(LocalEntries().contains("res/f0"));
        if (withArchive) EXPECT_EQ(appVersion, 0);

        mutual = std::make_shared<RecordingMutual>();
        ASSERT_TRUE(RunCheck());
        ExpectInstalled(files);
        EXPECT_TRUE(!fs::exists(HotFolder() / ".writing") || fs::is_empty(HotFolder() / ".writing"));
        check.reset();
    }
}

// Run by the test above in a child process: the check against the parent's server with no file allowed past
// 2 KB (a write past it fails instead of ending the process), then what it showed into "limited.result".
TEST_F(HotFolderSafety, ChildRunsTheCheckUnderAFileSizeLimit) {
    const char* url = std::getenv("GARRISON_VERSION_CHILD_URL");
    if (!IsChild() || !url) GTEST_SKIP() << "started by AFailedWriteIsAnErrorBoxAndTheNextStartCompletes";
    rlimit previous{};
    getrlimit(RLIMIT_FSIZE, &previous);
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = previous;
    small.rlim_cur = 2048;
    if (setrlimit(RLIMIT_FSIZE, &small) != 0) std::_Exit(2);
    check = std::make_shared<LevelVersion>(url, mutual, 20.0f);
    bool done = RunUntilSettled();
    if (setrlimit(RLIMIT_FSIZE, &previous) != 0) std::_Exit(3);
    std::ofstream out(Root() / "limited.result", std::ios::binary);
    out << (done ? 1 : 0) << ' ' << mutual->boxes.size() << ' '
        << (mutual->boxes.empty() ? -1 : static_cast<int>(mutual->boxes[0].code)) << ' '
        << PlayerPrefs::GetInt("appversion") << ' ' << (mutual->boxes.empty() ? "" : mutual->boxes[0].msg);
    out.close();
    std::_Exit(out ? 0 : 4);
}

// ---- kills at any moment

// Run by the kill test in a child process: the whole check against the parent's server.
TEST_F(HotFolderSafety, ChildRunsTheCheck) {
    const char* url = std::getenv("GARRISON_VERSION_CHILD_URL");
    if (!IsChild() || !url) GTEST_SKIP() << "started by KillsAtAnyMomentLeaveAFolderTheNextStartCompletes";
    check = std::make_shared<LevelVersion>(url, mutual, 1e6f);
    RunUntilSettled();
    std::_Exit(0);
}

// Every listed file is there with its md5, and every file of the server's at its place has its bytes.
void ExpectConsistent(const std::vector<HotFile>& files, const std::string& shippedBytes, const std::string& when) {
    SCOPED_TRACE(when);
    if (!fs::exists(VersionTest::LocalList())) return;
    VersionMap local = VersionTest::LocalEntries();
    for (auto& [name, entry] : local) {
        if (name == "appversion") continue;
        fs::path path = VersionTest::HotFolder() / entry->RealName();
        ASSERT_TRUE(fs::exists(path)) << name << " is listed but missing";
        EXPECT_EQ(Tool::Md5File(path.string()), entry->md5) << name;
    }
    for (const HotFile& f : files) {
        fs::path path = VersionTest::HotFolder() / f.RealName();
        if (!fs::exists(path)) continue;
        std::string bytes = VersionTest::Read(path);
        EXPECT_TRUE(bytes == f.bytes || bytes == shippedBytes) << f.name << " is half-written";
    }
}

TEST_F(HotFolderSafety, KillsAtAnyMomentLeaveAFolderTheNextStartCompletes) {
    if (IsChild()) GTEST_SKIP();
    // Half the files come in the archive, the rest singly; the server is slowed so that a kill lands
    // everywhere: copying, downloading the archive, unpacking, downloading, saving.
    std::vector<HotFile> files = NumberedFiles(300, "res/f", 3000);
    for (size_t i = 0; i < files.size(); i += 7)
        files[i].md5Name = true;
    for (HotFile& f : files)
        f.sizeKB = 100; // a list save every eleven files
    std::vector<HotFile> packed(files.begin(), files.begin() + 150);
    std::string archive = MakeArchive(Root(), ListText("1.0.0", packed), packed);
    Publish(files, "1.0.0", " sizeKB=\"" + std::to_string(archive.size() / 1024 + 1) + "\" md5=\"a1\"");
    server.Put("/appversion", archive);
    server.SetFault([](const httplib::Request&, httplib::Response&) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        return false;
    });
    // Something shipped with the application, so that the first run has something to copy.
    HotFile older = files[200];
    older.bytes = "an older copy of f200";
    Write(StreamingFolder() / "LevelVersion.xml", ListText("0.9", {files[0], older}));
    Write(StreamingFolder() / files[0].RealName(), files[0].bytes);
    Write(StreamingFolder() / older.RealName(), older.bytes);

    std::mt19937 random(7);
    bool sawFinished = false;
    for (int run = 0; run < 12; ++run) {
        pid_t child = StartChild("ChildRunsTheCheck", {"GARRISON_VERSION_CHILD_URL=" + server.Url()});
        ASSERT_GT(child, 0);
        int delayMs = std::uniform_int_distribution<int>(20, 600)(random);
        std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        sawFinished |= WIFEXITED(status);
        ExpectConsistent(files, older.bytes, "after a kill at " + std::to_string(delayMs) + " ms");
        if (::testing::Test::HasFailure()) break;
        // A run that got to the end starts the next one from an empty folder again.
        if (WIFEXITED(status) || (fs::exists(LocalList()) && LocalEntries().size() == files.size() + 1)) {
            fs::remove_all(HotFolder());
            fs::remove(Root() / "data" / "prefs.json");
        }
    }
    // The next start completes the update.
    server.SetFault(nullptr);
    PlayerPrefs::SetFile((Root() / "data" / "prefs.json").string());
    ASSERT_TRUE(RunCheck(1e6f));
    ExpectInstalled(files);
    EXPECT_EQ(LocalEntries().size(), files.size() + 1);
    RecordProperty("childrenThatFinished", sawFinished ? 1 : 0);
}

} // namespace
} // namespace garrison::testing
