/*
 * Runs the version check against a local server that offers the files both singly and packed in
 * one archive, and checks which way each file arrived. The served list announces the archive's
 * size and md5, while the PlayerPrefs values appversion and appversion_md5 carry the state of the
 * archive step from one start to the next. Whatever the archive cannot supply is left to the
 * comparison of the lists, which downloads it file by file. Results are read from the server's
 * request log, the hot folder, the local list and the reports kept by the mutual.
 */
#include "version_fixture.h"

#include <gtest/gtest.h>

namespace garrison::testing {
namespace {

class PackageInstall : public VersionTest {
protected:
    // Serves `files` singly and as an archive, announced with `md5`.
    void PublishWithArchive(const std::vector<HotFile>& files, const std::string& archive,
                            const std::string& md5 = "archive-1") {
        // The size in KB is rounded up past the division: 2500 bytes give 2500 / 1024 + 1 = 3, and
        // exactly 2048 bytes also give 3, so it is never zero or below the real size.
        Publish(files, "1.0.0", " sizeKB=\"" + std::to_string(archive.size() / 1024 + 1) + "\" md5=\"" + md5 + "\"");
        server.Put("/appversion", archive);
    }
    // Counts under RealName, because an md5-named file is requested by its stored name. The
    // archive's own GET is not included.
    int SingleGets(const std::vector<HotFile>& files) {
        int n = 0;
        for (const HotFile& f : files)
            n += server.Count("GET /" + f.RealName());
        return n;
    }
};

TEST_F(PackageInstall, AFirstStartInstallsTheArchiveAndDownloadsOnlyWhatItLacks) {
    std::vector<HotFile> files = NumberedFiles(4);
    files[1].md5Name = true;
    // Listed by the server but not packed, so this is the one file that has to come by a single
    // GET.
    HotFile late{.name = "late.ab", .bytes = "added after the archive was made"};
    std::vector<HotFile> served = files;
    served.push_back(late);
    PublishWithArchive(served, MakeArchive(Root(), ListText("1.0.0", files), files));

    ASSERT_TRUE(RunCheck());
    ExpectInstalled(served);
    EXPECT_EQ(SingleGets(files), 0);
    EXPECT_EQ(server.Count("GET /late.ab"), 1);
    // 1 marks the archive step as done, which is what keeps the second start below from asking for
    // the archive again.
    EXPECT_EQ(PlayerPrefs::GetInt("appversion"), 1);
    EXPECT_EQ(PlayerPrefs::GetString("appversion_md5"), "archive-1");
    EXPECT_FALSE(fs::exists(HotFolder() / "appversion"));
    // The md5-named entry lies under its md5 name, where the comparison looks.
    EXPECT_TRUE(fs::exists(HotFolder() / files[1].RealName()));
    EXPECT_FALSE(fs::exists(HotFolder() / files[1].name));
    ASSERT_FALSE(mutual->archiveProgress.empty());
    EXPECT_EQ(mutual->archiveProgress.back(), 1.0f);
    // Entries count on the second half of the bar; the decoder's reports, which may come between them, on the
    // first.
    std::vector<int> entriesCounted;
    for (const auto& report : mutual->unpackProgress) {
        if (report.begin == 0.5f && report.end == 1.0f)
            entriesCounted.push_back(report.cur);
        else
            EXPECT_TRUE(report.begin == 0.0f && report.end == 0.5f && report.cur <= report.total);
    }
    // Four files give the reports 0 to 4 in order, with none skipped or repeated.
    EXPECT_EQ(entriesCounted, (std::vector<int>{0, 1, 2, 3, 4}));

    // A later start does not run the step again.
    server.ClearRequests();
    mutual = std::make_shared<RecordingMutual>();
    ASSERT_TRUE(RunCheck());
    EXPECT_EQ(server.Requests(), std::vector<std::string>{"GET /LevelVersion.xml"});
}

TEST_F(PackageInstall, UsesOnlyEntriesOnWhichArchiveServerAndBytesAgreeAndWritesOnlyWhatChanged) {
    std::vector<HotFile> files = NumberedFiles(4);
    // The archive carries an older f1, a f2 whose bytes do not match its own list, and f3 as installed.
    HotFile oldF1 = files[1];
    // The archive's own list is built from these older bytes, so f1 is consistent within the
    // archive and only the server's list can rule it out.
    oldF1.bytes = "older f1";
    HotFile badF2 = files[2];
    std::vector<HotFile> packed = {files[0], oldF1, files[2], files[3]};
    std::string list = ListText("1.0.0", packed);
    // Changed after `list` was built: both lists agree on f2, and only a look at the packed bytes
    // themselves shows the mismatch.
    badF2.bytes = "not the listed bytes";
    // The two extra entries stand in neither list. The path of the second leads out of the hot
    // folder to its parent, which is where the test looks for it afterwards.
    std::string archive = MakeArchive(Root(), list, {files[0], oldF1, badF2, files[3]},
                                      {{"stranger.ab", "listed nowhere"}, {"../escape.ab", "hostile"}});
    Install({files[3]}, "0.9");
    // At 0 the archive step runs even though a local list is already there.
    PlayerPrefs::SetInt("appversion", 0);
    // Taken before the check, because a rewrite with equal bytes would show only in the write
    // time.
    auto placed = fs::last_write_time(HotFolder() / files[3].RealName());
    PublishWithArchive(files, archive);

    ASSERT_TRUE(RunCheck());
    ExpectInstalled(files);
    // f0 comes from the archive and f3 is already in place, so neither is requested. f1 and f2
    // were turned down and are fetched singly.
    EXPECT_EQ(server.Count("GET /res/f0"), 0);
    EXPECT_EQ(server.Count("GET /res/f1"), 1);
    EXPECT_EQ(server.Count("GET /res/f2"), 1);
    EXPECT_EQ(server.Count("GET /res/f3"), 0);
    EXPECT_EQ(fs::last_write_time(HotFolder() / files[3].RealName()), placed);
    EXPECT_FALSE(fs::exists(HotFolder() / "stranger.ab"));
    EXPECT_FALSE(fs::exists(Root() / "data" / "escape.ab"));
    EXPECT_EQ(PlayerPrefs::GetInt("appversion"), 1);
}

TEST_F(PackageInstall, AnArchiveThatMatchesEverythingWritesNothingButStillCounts) {
    std::vector<HotFile> files = NumberedFiles(3);
    Install(files);
    std::map<std::string, fs::file_time_type> before;
    for (const HotFile& f : files)
        before[f.name] = fs::last_write_time(HotFolder() / f.RealName());
    PublishWithArchive(files, MakeArchive(Root(), ListText("1.0.0", files), files));
    ASSERT_TRUE(RunCheck());
    for (const HotFile& f : files)
        EXPECT_EQ(fs::last_write_time(HotFolder() / f.RealName()), before[f.name]);
    // Three files and the appversion entry.
    EXPECT_EQ(LocalEntries().size(), 4u);
    EXPECT_EQ(PlayerPrefs::GetInt("appversion"), 1);
    EXPECT_EQ(SingleGets(files), 0);
}

// The archive need not hold every file: what it lacks of the local list stays listed, so that the comparison
// keeps what the server still has and deletes what it dropped, instead of fetching the one again and leaving
// the other unlisted for good.
TEST_F(PackageInstall, LocalFilesTheArchiveLacksAreKeptOrDeletedByTheComparison) {
    std::vector<HotFile> files = NumberedFiles(3);
    HotFile dropped{.name = "res/dropped.ab", .bytes = "no longer served"};
    Install({files[0], dropped}, "0.9");
    PlayerPrefs::SetInt("appversion", 0);
    std::vector<HotFile> packed = {files[1], files[2]};
    PublishWithArchive(files, MakeArchive(Root(), ListText("1.0.0", packed), packed));

    ASSERT_TRUE(RunCheck());
    ExpectInstalled(files);
    // f0 is not in the archive and was not requested either: it remains because its old list entry
    // outlived the archive step.
    EXPECT_EQ(SingleGets(files), 0);
    EXPECT_FALSE(fs::exists(HotFolder() / dropped.RealName()));
    EXPECT_FALSE(LocalEntries().contains(dropped.name));
    EXPECT_EQ(LocalEntries().size(), files.size() + 1);
}

TEST_F(PackageInstall, ABrokenArchiveIsDeletedAndTheSingleDownloadsTakeOver) {
    std::vector<HotFile> files = NumberedFiles(40, "res/f", 3000);
    std::string good = MakeArchive(Root(), ListText("1.0.0", files), files);
    struct Row {
        const char* what;
        std::function<void(ResourceServer&)> serve;
    };
    std::string garbage = good;
    // Flips bits in every seventh byte from offset 20 on. The first 20 bytes stay as they were, so
    // the data still begins like a real archive.
    for (size_t i = 20; i < garbage.size(); i += 7)
        garbage[i] = static_cast<char>(garbage[i] ^ 0x5a);
    std::vector<Row> rows = {
        {"missing on the server", [](ResourceServer& s) { s.Remove("/appversion"); }},
        {"cut", [&](ResourceServer& s) { s.Put("/appversion", good.substr(0, good.size() / 2)); }},
        {"corrupt", [&](ResourceServer& s) { s.Put("/appversion", garbage); }},
        {"not an archive", [](ResourceServer& s) { s.Put("/appversion", "<html>error page</html>"); }},
        {"an error page every time",
         [](ResourceServer& s) {
             // Returning true answers the request here instead of from the stored entries; all
             // other paths return false and are served as usual.
             s.SetFault([](const httplib::Request& req, httplib::Response& res) {
                 if (req.path != "/appversion") return false;
                 res.status = 500;
                 res.set_content("<html>down for maintenance</html>", "text/html");
                 return true;
             });
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // The row before ended with a complete installation, which would leave this one nothing to
        // do.
        fs::remove_all(HotFolder());
        // The earlier local list, as a first run copied it.
        std::vector<HotFile> earlier = {files[0]};
        Install(earlier, "0.9");
        std::string earlierList = Read(LocalList());
        PlayerPrefs::SetInt("appversion", 0);
        mutual = std::make_shared<RecordingMutual>();
        server.ClearRequests();
        PublishWithArchive(files, good);
        // Must follow PublishWithArchive, which would otherwise put the good archive back over the
        // row's damage.
        row.serve(server);

        // The step alone: nothing of the old list is lost, nothing is marked installed, no archive is kept.
        check = std::make_shared<LevelVersion>("", mutual, 20.0f);
        check->webUrl = server.Url();
        // The routine holds the check by reference, so `check` may be reset only after the loop
        // below has seen it finish.
        auto step = [](LevelVersion& c) -> Routine {
            // Both lists are loaded before the archive step, which weighs the packed files against
            // the server's list and must leave the local one as it was.
            co_await c.DownLevelVersionXml();
            co_await c.LoadLocalVersionXml();
            co_await c.DownDeCompressionPackage();
        };
        RoutineHandle routine = check->behaviour->StartRoutine(step(*check));
        // The deadline turns a step that never ends into a failed assertion instead of a hanging
        // test.
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!routine->finished && std::chrono::steady_clock::now() < until)
            Engine::RunFrame();
        ASSERT_TRUE(routine->finished);
        // A failed archive raises no message box, since the single downloads can still do the
        // work.
        EXPECT_TRUE(mutual->boxes.empty());
        EXPECT_EQ(PlayerPrefs::GetInt("appversion"), 0);
        EXPECT_FALSE(fs::exists(HotFolder() / "appversion"));
        EXPECT_EQ(Read(LocalList()), earlierList);
        // The appversion entry and files[0], as installed above.
        EXPECT_EQ(check->localVerDataDic.size(), 2u);
        EXPECT_TRUE(check->levelVersionXML.empty());
        check.reset();

        // The whole check then fetches the rest singly.
        mutual = std::make_shared<RecordingMutual>();
        server.SetFault(nullptr);
        // In the last row the good archive still lies behind the fault, and lifting the fault
        // would bring it back. With the entry removed, the files can only come singly.
        server.Remove("/appversion");
        ASSERT_TRUE(RunCheck());
        ExpectInstalled(files);
        // Still 0 although every file is in place: single downloads do not set the mark, only an
        // installed archive does.
        EXPECT_EQ(PlayerPrefs::GetInt("appversion"), 0);
        check.reset();
    }
}

TEST_F(PackageInstall, AnInterruptedDownloadResumesTheSameArchiveAndDropsAnother) {
    std::vector<HotFile> files = NumberedFiles(3);
    std::string archive = MakeArchive(Root(), ListText("1.0.0", files), files);
    // Leaves a local list without files. Without any list the check would count as a first run,
    // which clears the hot folder and the partial archive with it.
    Install({}, "0.9");
    struct Row {
        const char* storedMd5;
        int64_t expectedRangeStart; // where the archive's GET starts
    };
    // The server announces archive-1. A matching stored md5 lets the download go on at byte 10;
    // with archive-0 it has to start over, which the -1 stands for.
    for (Row row : {Row{"archive-1", 10}, Row{"archive-0", -1}}) {
        SCOPED_TRACE(row.storedMd5);
        PlayerPrefs::SetInt("appversion", 0);
        PlayerPrefs::SetString("appversion_md5", row.storedMd5);
        Write(HotFolder() / "appversion", archive.substr(0, 10));
        // Ten bytes again, so the length cannot tell the two apart; only the stored md5 can.
        if (row.expectedRangeStart < 0) Write(HotFolder() / "appversion", "0123456789"); // another archive's start
        std::vector<std::string> ranges;
        std::mutex lock;
        server.SetFault([&](const httplib::Request& req, httplib::Response&) {
            if (req.path == "/appversion" && req.method == "GET") {
                // The handler runs on the server's threads while the test's thread is inside
                // RunCheck.
                std::lock_guard guard(lock);
                ranges.push_back(req.get_header_value("Range"));
            }
            return false;
        });
        mutual = std::make_shared<RecordingMutual>();
        PublishWithArchive(files, archive);
        ASSERT_TRUE(RunCheck());
        ExpectInstalled(files);
        EXPECT_EQ(PlayerPrefs::GetString("appversion_md5"), "archive-1");
        // Only the first request tells where the download began; later ones, if there are any, may
        // ask for other ranges.
        ASSERT_FALSE(ranges.empty());
        if (row.expectedRangeStart > 0)
            EXPECT_EQ(ranges[0], "bytes=10-");
        else
            EXPECT_TRUE(ranges[0].empty() || ranges[0] == "bytes=0-") << ranges[0];
        // The handler refers to `ranges` and `lock`, which end with this pass of the loop, so it
        // has to be removed first.
        server.SetFault(nullptr);
        check.reset();
        fs::remove_all(HotFolder());
        Install({}, "0.9");
    }
}

} // namespace
} // namespace garrison::testing
