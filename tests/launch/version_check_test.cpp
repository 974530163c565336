/*
 * Drives the version check from the server's LevelVersion.xml to a hot folder and a local list
 * that agree with it. Some tests take the list format alone, parsing and writing it without a
 * server. The others usually set the local side with Install and the server's side with Publish,
 * let RunCheck run frames, and then read the requests, the files, the local list and what the
 * mutual recorded. Many set the PlayerPrefs value appversion to 1 first, which keeps the archive
 * step out of the way. Tests with several rows give each a new mutual and drop the old check
 * before the next.
 */
#include "version_fixture.h"

#include "common/resources/hot_www.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace garrison::testing {
namespace {

// Encrypts `plain` with `openssl enc` and appends the key, as the packer stores encrypted files.
std::string EncryptWithOpenssl(const fs::path& scratch, const std::string& plain) {
    // Used as key and as initialisation vector alike, so the one copy appended to the file is
    // enough to decrypt it.
    const std::string key = "00112233445566778899aabbccddeeff";
    VersionTest::Write(scratch / "plain.bin", plain);
    std::string command = "openssl enc -aes-128-cbc -K " + key + " -iv " + key + " -in '" +
                          (scratch / "plain.bin").string() + "' -out '" + (scratch / "cipher.bin").string() + "'";
    EXPECT_EQ(std::system(command.c_str()), 0);
    std::string bytes = VersionTest::Read(scratch / "cipher.bin");
    // Two hex digits make one byte: the 32 digits add 16 bytes behind the ciphertext, and the pair
    // "aa", for instance, becomes the single byte 170.
    for (size_t i = 0; i < key.size(); i += 2)
        bytes.push_back(static_cast<char>(std::stoi(key.substr(i, 2), nullptr, 16)));
    return bytes;
}

using VersionCheck = VersionTest;

TEST_F(VersionCheck, ParsesTheListFormatTrimmingValuesAndKeepingTheFirstOfARepeatedName) {
    VersionMap entries = LevelVersion::XmlToVerDictionary(
        "<?xml version=\"1.0\"?>\n<levelversion>\n<appversion name=\"appversion\" sizeKB=\" 300 \" md5=\"abc\"> 2.0.1 "
        "</appversion>\n<other/>\n"
        "<level name=\" a/b.ab \" sizeKB=\"12\" md5=\" m1 \" IsUseEncryption=\"true\" IsMd5Name=\"FALSE\"> v </level>\n"
        "<level name=\"a/b.ab\" sizeKB=\"1\" md5=\"m2\" IsUseEncryption=\"False\" IsMd5Name=\"False\">w</level>\n"
        "<level name=\"c/d.ab\" sizeKB=\"3\" md5=\"m3\" IsUseEncryption=\"False\" IsMd5Name=\"True\">x</level>\n"
        "</levelversion>");
    // appversion, a/b.ab and c/d.ab: the unknown element is passed over and the second a/b.ab is
    // dropped.
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries.at("appversion")->version, "2.0.1");
    EXPECT_EQ(entries.at("appversion")->size, 300);
    EXPECT_EQ(entries.at("appversion")->md5, "abc");
    // The first name is written with spaces around it, so the later one is a repeat only after
    // trimming. The values m1 and 12 show that the first entry won. Its flags, "true" and "FALSE",
    // are read without regard to case.
    const auto& first = entries.at("a/b.ab");
    EXPECT_EQ(first->md5, "m1");
    EXPECT_EQ(first->size, 12);
    EXPECT_TRUE(first->IsUseEncryption);
    EXPECT_FALSE(first->IsMd5Name);
    EXPECT_EQ(first->version, "v");
    // An md5-named file keeps its folder, while its file name, extension included, gives way to
    // the md5: c/d.ab with m3 becomes c/m3.
    EXPECT_EQ(entries.at("c/d.ab")->RealName(), "c/m3");
    EXPECT_TRUE(Logged("重复:a/b.ab"));

    // In turn a cut-off list, plain text, an entry without IsUseEncryption, and a size that is no
    // number. Each throws instead of returning the entries that could be read.
    for (const char* broken :
         {"<levelversion><level name=\"x\"", "not xml at all",
          "<levelversion><level name=\"x\" sizeKB=\"1\" md5=\"m\" IsMd5Name=\"False\"/></levelversion>",
          "<levelversion><level name=\"x\" sizeKB=\"big\" md5=\"m\" IsUseEncryption=\"False\" "
          "IsMd5Name=\"False\"/></levelversion>"})
        EXPECT_THROW(LevelVersion::XmlToVerDictionary(broken), std::runtime_error) << broken;
}

TEST_F(VersionCheck, WritesTheListFormatLineByLine) {
    std::string builder;
    LevelVersionData app;
    app.name = "appversion";
    app.version = "3.1";
    app.size = 99; // an archive's size is never written back
    LevelVersionData level;
    level.name = "a/b.ab";
    level.size = 7;
    level.md5 = "0123";
    level.IsMd5Name = true;
    level.version = "5";
    LevelVersion::AddLevelVersion(builder, app);
    LevelVersion::AddLevelVersion(builder, level);
    // The header appears once for two entries, and the closing tag is not there yet: these calls
    // alone do not make a complete list.
    EXPECT_EQ(builder, "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<levelversion>\n"
                       "<appversion name=\"appversion\">3.1</appversion>\n"
                       "<level name=\"a/b.ab\" sizeKB=\"7\" md5=\"0123\" IsUseEncryption=\"False\" "
                       "IsMd5Name=\"True\">5</level>\n");
}

// The server's list escapes what XML needs escaped; the local list that the check writes must read back the same,
// or every later start would find it unreadable and download everything again.
TEST_F(VersionCheck, NamesAndVersionsWithMarkupCharactersSurviveTheRewrittenList) {
    HotFile odd{.name = "a/R&D.ab", .bytes = "odd"};
    HotFile served = odd;
    // Only the list carries the escaped name. The request path, the file on disk and the parsed
    // entry use the plain one.
    served.name = "a/R&amp;D.ab";
    std::string list = ListText("1.0 &lt;beta&gt;", {served});
    size_t text = list.find(">1</level>");
    ASSERT_NE(text, std::string::npos);
    // 10 is the length of the text searched for above. Parsed, the new version reads 1 "x" & y.
    list.replace(text, 10, ">1 &quot;x&quot; &amp; y</level>");
    server.Put("/LevelVersion.xml", list);
    server.Put("/" + odd.name, odd.bytes);
    PlayerPrefs::SetInt("appversion", 1);

    ASSERT_TRUE(RunCheck());
    ExpectInstalled({odd});
    VersionMap local = LocalEntries();
    EXPECT_EQ(local.at("appversion")->version, "1.0 <beta>");
    EXPECT_EQ(local.at(odd.name)->version, "1 \"x\" & y");

    server.ClearRequests();
    ASSERT_TRUE(RunCheck());
    EXPECT_EQ(server.Requests(), std::vector<std::string>{"GET /LevelVersion.xml"});
}

TEST_F(VersionCheck, TabsAndLineBreaksInAListSurviveItsRewrittenText) {
    // The references stand for a line feed, a tab and a carriage return. Written raw, XML's rules
    // would turn the first two into spaces inside an attribute and the last into a line feed, so
    // only references carry them through.
    const std::string served =
        R"(<levelversion><level name="a&#10;b.ab" sizeKB="1" md5="x&#9;y" IsUseEncryption="False" )"
        R"(IsMd5Name="False">1&#13;2</level></levelversion>)";
    VersionMap read = LevelVersion::XmlToVerDictionary(served);
    ASSERT_EQ(read.size(), 1u);
    ASSERT_TRUE(read.contains("a\nb.ab"));
    EXPECT_EQ(read.at("a\nb.ab")->md5, "x\ty");
    EXPECT_EQ(read.at("a\nb.ab")->version, "1\r2");

    VersionMap again = LevelVersion::XmlToVerDictionary(LevelVersion::ListTextOf(read));
    ASSERT_TRUE(again.contains("a\nb.ab"));
    EXPECT_EQ(again.at("a\nb.ab")->md5, "x\ty");
    EXPECT_EQ(again.at("a\nb.ab")->version, "1\r2");
}

TEST_F(VersionCheck, AFreshInstallationDownloadsEveryFileUnderItsStoredName) {
    std::string plain = "localization,China\nhello,你好\n";
    // Together they cover a plain name, an encrypted file stored under its md5, and a size given
    // by hand: 5000 bytes are about 4.9 KB, listed as 5.
    std::vector<HotFile> files = {
        {.name = "Config/table.pbd", .bytes = "table bytes"},
        {.name = "Assetbundles/ui/login.ab",
         .bytes = EncryptWithOpenssl(Root(), plain),
         .md5Name = true,
         .encrypted = true},
        {.name = "DLL/HotFix_Project.dll", .bytes = std::string(5000, 'd'), .sizeKB = 5},
    };
    PlayerPrefs::SetInt("appversion", 1); // no archive step
    Publish(files);
    ASSERT_TRUE(RunCheck());

    ExpectInstalled(files);
    EXPECT_TRUE(mutual->boxes.empty());
    ASSERT_FALSE(mutual->updateProgress.empty());
    // The last report has to reach the total, one count for each of the three files.
    EXPECT_EQ(mutual->updateProgress.back(), std::make_pair(3, 3));
    EXPECT_EQ(LocalEntries().at("appversion")->version, "1.0.0");
    // The hot-file index finds the md5-named file and decrypts it.
    auto www = std::make_shared<HotWWW>("Assetbundles/ui/login.ab");
    while (!www->isDone())
        Engine::RunFrame();
    EXPECT_EQ(std::string(www->bytes().begin(), www->bytes().end()), plain);
    // The behaviour's object goes with the end of the check.
    Engine::RunFrame();
    EXPECT_FALSE(check->behaviour);
}

TEST_F(VersionCheck, AnUpToDateStartFetchesOnlyTheServerListAndLeavesTheLocalListAlone) {
    std::vector<HotFile> files = NumberedFiles(3);
    PlayerPrefs::SetInt("appversion", 1);
    Publish(files);
    Install(files);
    // The text alone would not reveal a rewrite with the same content, so the write time is
    // compared as well.
    auto before = fs::last_write_time(LocalList());
    std::string text = Read(LocalList());
    ASSERT_TRUE(RunCheck());
    EXPECT_EQ(server.Requests(), std::vector<std::string>{"GET /LevelVersion.xml"});
    EXPECT_EQ(Read(LocalList()), text);
    EXPECT_EQ(fs::last_write_time(LocalList()), before);
}

TEST_F(VersionCheck, ComparesByMd5FlagAndPresenceAndDeletesWhatTheServerDropped) {
    HotFile same{.name = "a/same.ab", .bytes = "same"};
    HotFile gone{.name = "a/gone.ab", .bytes = "on disk, but not in the server's list"};
    HotFile missingOnDisk{.name = "a/missing.ab", .bytes = "listed, deleted by hand"};
    HotFile changed{.name = "a/changed.ab", .bytes = "new bytes"};
    HotFile renamed{.name = "a/renamed.ab", .bytes = "same bytes, now md5-named"};
    HotFile oldChanged = changed;
    oldChanged.bytes = "old bytes";
    HotFile oldRenamed = renamed;
    // Name and md5 equal the served entry's. Only the flag differs, and with it the stored name,
    // so a comparison by md5 alone would miss this file.
    oldRenamed.md5Name = false;
    renamed.md5Name = true;
    PlayerPrefs::SetInt("appversion", 1);
    Install({same, gone, missingOnDisk, oldChanged, oldRenamed});
    // The local list still names the file, so only a look at the disk shows that it is missing.
    fs::remove(HotFolder() / missingOnDisk.RealName());
    Publish({same, missingOnDisk, changed, renamed});

    ASSERT_TRUE(RunCheck());
    std::vector<std::string> fetched;
    // Keeps the downloads and cuts off "GET ", so "GET /a/missing.ab" becomes "/a/missing.ab". The
    // list itself lies outside /a/ and drops out.
    for (const auto& r : server.Requests())
        if (r.rfind("GET /a/", 0) == 0) fetched.push_back(r.substr(4));
    // The downloads follow the order of the published list, and a/same.ab is not among them.
    EXPECT_EQ(fetched, (std::vector<std::string>{"/a/missing.ab", "/a/changed.ab", "/" + renamed.RealName()}));
    ExpectInstalled({same, missingOnDisk, changed, renamed});
    EXPECT_FALSE(fs::exists(HotFolder() / gone.RealName()));
    EXPECT_FALSE(fs::exists(HotFolder() / oldRenamed.RealName()));
    EXPECT_FALSE(LocalEntries().contains(gone.name));
}

TEST_F(VersionCheck, AFileSharedByTwoMd5NamedEntriesStaysWhileAKeptEntryNamesIt) {
    // Equal bytes give equal md5s, and both names lie in folder a, so the two entries share one
    // file on disk.
    HotFile moved{.name = "a/x.ab", .bytes = "equal bytes", .md5Name = true};
    HotFile kept{.name = "a/y.ab", .bytes = "equal bytes", .md5Name = true};
    ASSERT_EQ(moved.RealName(), kept.RealName());
    PlayerPrefs::SetInt("appversion", 1);
    Install({moved, kept});
    // A replaced entry normally loses its old file, but here that file also belongs to `kept`,
    // which has not changed and would not be fetched again.
    moved.md5Name = false; // now stored under its own name: downloaded again
    Publish({moved, kept});

    ASSERT_TRUE(RunCheck());
    ExpectInstalled({moved, kept});
}

TEST_F(VersionCheck, OnlyAServerMajorVersionBelowTheLocalOneAsksForANewApplication) {
    struct Row {
        const char* server;
        const char* local;
        bool asks;
    };
    // Only the first number counts: 2 against 3 asks, 3 against 2 does not, and 3.5 against 3.0.0
    // is a tie. A major version that is no number does not ask either.
    for (Row row : {Row{"2.9.9", "3.0.0", true}, Row{"3.0.0", "2.9.9", false}, Row{"x.1", "3.0.0", false},
                    Row{"3.5", "3.0.0", false}}) {
        SCOPED_TRACE(std::string(row.server) + " against " + row.local);
        mutual = std::make_shared<RecordingMutual>();
        PlayerPrefs::SetInt("appversion", 1);
        std::vector<HotFile> files = NumberedFiles(1);
        Install(files, row.local);
        Publish(files, row.server);
        // The result is not used, because the row that asks never finishes; keepWaiting tells the
        // two outcomes apart below.
        RunCheck();
        EXPECT_EQ(static_cast<bool>(mutual->appVersionHandle), row.asks);
        if (row.asks) {
            // Stopped for good: more frames change nothing.
            for (int i = 0; i < 5; ++i)
                Engine::RunFrame();
            EXPECT_TRUE(check->keepWaiting());
        } else {
            EXPECT_FALSE(check->keepWaiting());
        }
        check.reset();
    }
}

TEST_F(VersionCheck, AsksBeforeDownloadingMoreThanTheLimitOnly) {
    // 20 MB exactly needs no question; one KB more does.
    for (int kb : {20 * 1024, 20 * 1024 + 1}) {
        SCOPED_TRACE(kb);
        mutual = std::make_shared<RecordingMutual>();
        PlayerPrefs::SetInt("appversion", 1);
        // Without this the second pass would find the files of the first installed and have less
        // to download.
        fs::remove_all(HotFolder());
        std::vector<HotFile> files = NumberedFiles(2);
        // The other file counts as 1 KB, so the sum is exactly kb: 20479 + 1 = 20480 stays at the
        // limit, and 20480 + 1 = 20481 goes over it.
        files[0].sizeKB = kb - 1;
        Publish(files);
        ASSERT_TRUE(RunCheck());
        // The question is put in megabytes, so 20481 KB are asked as 20481 / 1024, just over 20. A
        // mutual that was not asked still holds -1.
        if (kb > 20 * 1024)
            EXPECT_FLOAT_EQ(mutual->limitAsked, static_cast<float>(kb) / 1024.0f);
        else
            EXPECT_EQ(mutual->limitAsked, -1);
        ExpectInstalled(files);
        check.reset();
    }
}

// A refusal quits the application, which stops the frame loop's I/O for the rest of the process: it runs in a
// process of its own.
TEST_F(VersionCheck, WaitsForTheSizeAnswerAndARefusalQuitsWithoutDownloading) {
    // The default style only forks, and a forked child has no thread but the calling one, so the
    // server would not answer in it. This style starts the test program anew for the child.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    PlayerPrefs::SetInt("appversion", 1);
    std::vector<HotFile> files = NumberedFiles(1);
    files[0].sizeKB = 30 * 1024;
    Publish(files);
    // Leaves the question open, so that the frames before the answer can show that the check
    // really waits.
    mutual->answerAtOnce = false;
    // The exit code tells the parent what went wrong: 2 if the question never came, 3 if the check
    // went on without an answer, 4 if the refusal did not quit, ended the wait or still led to a
    // download.
    auto refuse = [&] {
        RunCheck();
        if (!mutual->limitHandle) ExitChild(2);
        for (int i = 0; i < 5; ++i)
            Engine::RunFrame();
        if (!check->keepWaiting()) ExitChild(3);
        mutual->limitHandle->Agree(false);
        for (int i = 0; i < 5; ++i)
            Engine::RunFrame();
        bool fetched = server.Count("GET /" + files[0].RealName()) > 0;
        ExitChild(Engine::QuitRequested() && check->keepWaiting() && !fetched ? 0 : 4);
    };
    EXPECT_EXIT(refuse(), ::testing::ExitedWithCode(0), "");
}

TEST_F(VersionCheck, SavesTheListAtTheStartAfterEachMegabyteAndAtTheEnd) {
    // Each 16-byte file counts as 1 KB. 1024 files make exactly a megabyte and do not save yet;
    // the 1025th goes past it and does. The 75 files after it do not reach a second one.
    std::vector<HotFile> files = NumberedFiles(1100, "res/f", 16);
    PlayerPrefs::SetInt("appversion", 1);
    // Bears the name of one of the new files but has other bytes, so its entry must be replaced.
    // kept.ab is served unchanged and stays listed.
    HotFile old{.name = "res/f5", .bytes = "the old f5"};
    HotFile kept{.name = "kept.ab", .bytes = "kept"};
    Install({old, kept});
    std::vector<HotFile> published = files;
    published.push_back(kept);
    Publish(published);
    // What the saved list holds when each download starts.
    std::vector<size_t> listed;
    bool oldListed = true;
    // Reads the list back from disk at each report, so it sees what a start after an interruption
    // at that moment would find.
    mutual->onUpdateProgress = [&](int cur, int) {
        VersionMap local = LocalEntries();
        listed.push_back(local.size());
        if (cur == 0) oldListed = local.contains(old.name);
    };
    ASSERT_TRUE(RunCheck());
    // One report before the first file and one after each of the 1100.
    ASSERT_EQ(listed.size(), 1101u);
    EXPECT_FALSE(oldListed); // the entry being replaced left the list before the loop
    // appversion and kept.ab throughout; the downloads after the 1025th file.
    EXPECT_EQ(listed[0], 2u);
    EXPECT_EQ(listed[1024], 2u);
    EXPECT_EQ(listed[1025], 2u + 1025u);
    EXPECT_EQ(listed[1099], 2u + 1025u);
    // The last report comes before the final save and so still shows the list as of the 1025th
    // file. ExpectInstalled then checks the finished one.
    EXPECT_EQ(listed[1100], 2u + 1025u);
    ExpectInstalled(published);
}

TEST_F(VersionCheck, AFirstRunCopiesWhatShipsListsOnlyWhatWasCopiedAndAsksNoServerWithHotUpdateOff) {
    std::vector<HotFile> shipped = {{.name = "a.ab", .bytes = "a"},
                                    {.name = "b/b.ab", .bytes = "b", .md5Name = true},
                                    {.name = "c.ab", .bytes = "never shipped"}};
    // The shipped list names c.ab, but no such file is written beside it, so its entry must not
    // reach the local list.
    Write(StreamingFolder() / "LevelVersion.xml", ListText("1.0", shipped));
    Write(StreamingFolder() / shipped[0].RealName(), shipped[0].bytes);
    Write(StreamingFolder() / shipped[1].RealName(), shipped[1].bytes);
    Write(HotFolder() / "stale.ab", "left over from an older installation");
    HotDataContext::IsHotUpdate = false;
    ASSERT_TRUE(RunCheck());

    ExpectInstalled({shipped[0], shipped[1]});
    EXPECT_FALSE(LocalEntries().contains("c.ab"));
    EXPECT_FALSE(fs::exists(HotFolder() / "stale.ab"));
    EXPECT_TRUE(server.Requests().empty());
    ASSERT_FALSE(mutual->copyProgress.empty());
    // The count runs to its full total even though one of the listed files could not be copied.
    EXPECT_EQ(mutual->copyProgress.back(), std::make_pair(4, 4));
}

TEST_F(VersionCheck, AMissingShippedListCopiesNothingAndTheServerFillsTheFolder) {
    std::vector<HotFile> files = NumberedFiles(2);
    Publish(files);
    ASSERT_TRUE(RunCheck());
    // The missing list is logged and does not stop the check; with nothing installed, both files
    // come from the server.
    EXPECT_TRUE(Logged("ships no LevelVersion.xml"));
    ExpectInstalled(files);
}

TEST_F(VersionCheck, AServerListThatCannotBeUsedEndsInTheAddressBox) {
    struct Row {
        const char* what;
        std::function<void(ResourceServer&)> serve;
    };
    std::vector<Row> rows = {
        {"missing", [](ResourceServer&) {}},
        {"malformed", [](ResourceServer& s) { s.Put("/LevelVersion.xml", "<levelversion><level"); }},
        {"without appversion", [](ResourceServer& s) { s.Put("/LevelVersion.xml", "<levelversion></levelversion>"); }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        mutual = std::make_shared<RecordingMutual>();
        // Done before each row, so none sees the list of the one before, and the row "missing"
        // needs no setup of its own.
        server.Remove("/LevelVersion.xml");
        row.serve(server);
        EXPECT_FALSE(RunCheck());
        // Exactly one box: the failure is neither passed over nor reported twice.
        ASSERT_EQ(mutual->boxes.size(), 1u);
        EXPECT_EQ(mutual->boxes[0].code, ErrorCode::HotResAddressLose);
        // The two spaces after the address are part of the message, so the address must appear
        // whole and be set off from what follows.
        EXPECT_NE(mutual->boxes[0].msg.find(server.Url() + "/LevelVersion.xml  "), std::string::npos);
        check.reset();
    }
}

TEST_F(VersionCheck, AMutualIsRequired) {
    try {
        LevelVersion("http://x", nullptr, 20);
        FAIL();
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(), "ILevelMutual:mutual is Null");
    }
    // A constructor that throws has no destructor run for it, so an object made before the null
    // check could be left behind in the scene.
    EXPECT_FALSE(SceneObject::Find(LevelVersionBehaviour::kObjectName));
}

} // namespace
} // namespace garrison::testing
