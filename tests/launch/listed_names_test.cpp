// A listed name has one stored place: the version check writes the file there, asks the server for it there
// and the index reads it back from there, whatever separators the name is written with.

#include "version_fixture.h"

#include "common/resources/asset_bundle_manager.h"
#include "common/resources/hot_www.h"

#include <gtest/gtest.h>

namespace garrison::testing {
namespace {

using ListedNames = VersionTest;

std::string LevelLine(const std::string& name, const std::string& bytes, bool md5Name = false) {
    return "<level name=\"" + name + "\" sizeKB=\"1\" md5=\"" + Tool::Md5String(bytes) +
           "\" IsUseEncryption=\"False\" IsMd5Name=\"" + (md5Name ? "True" : "False") + "\">1</level>\n";
}

std::string ListOf(const std::string& lines) {
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<levelversion>\n"
           "<appversion name=\"appversion\">1.0</appversion>\n" +
           lines + "</levelversion>";
}

TEST_F(ListedNames, EveryNameIsStoredFetchedAndReadBackAtItsStoredPlace) {
    const std::string absolute = (Root() / "outside.ab").string();
    struct Row {
        std::string name;   // as listed
        std::string stored; // below the hot folder and on the server
    };
    // Unescaped, the address of the last but one would stop at "#" and the server would read the last as xA.ab.
    const std::vector<Row> rows = {
        {"/lead.ab", "lead.ab"},        {"dir\\back.ab", "dir/back.ab"},          {"\\dir2/./both.ab", "dir2/both.ab"},
        {absolute, absolute.substr(1)}, {"sp ace/a b#1?.ab", "sp ace/a b#1?.ab"}, {"pct/x%41.ab", "pct/x%41.ab"}};
    std::string lines;
    for (const Row& row : rows) {
        lines += LevelLine(row.name, "bytes of " + row.stored);
        server.Put("/" + row.stored, "bytes of " + row.stored);
    }
    lines += LevelLine("dir/back.ab", "a second name for dir/back.ab"); // one file: the first name keeps it
    server.Put("/LevelVersion.xml", ListOf(lines));
    server.Put("/pct/xA.ab", "the wrong file");
    server.Put("/sp ace/a b", "the wrong file");
    PlayerPrefs::SetInt("appversion", 1);

    ASSERT_TRUE(RunCheck());
    EXPECT_TRUE(mutual->boxes.empty());
    EXPECT_FALSE(fs::exists(absolute));
    EXPECT_TRUE(Logged("重复:dir/back.ab"));
    VersionMap local = LocalEntries();
    EXPECT_EQ(local.size(), rows.size() + 1);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(Read(HotFolder() / row.stored), "bytes of " + row.stored);
        ASSERT_TRUE(local.contains(row.name)); // keyed as written
        EXPECT_EQ(local.at(row.name)->md5, Tool::Md5String("bytes of " + row.stored));
        EXPECT_EQ(server.Count("GET /" + row.stored), 1);
    }

    // The index finds every installed file where the check put it.
    HotDataContext::SetInstance(nullptr);
    auto& index = HotDataContext::Instance()->LevelVersionDic();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        auto entry = index.find(HotDataContext::TrimSeparators(row.name));
        ASSERT_NE(entry, index.end());
        auto bytes = AssetBundleManager::BytesFromVersionData(*entry->second);
        ASSERT_TRUE(bytes);
        EXPECT_EQ(std::string(bytes->begin(), bytes->end()), "bytes of " + row.stored);
    }
    EXPECT_EQ(HotWWW::NewURl("/lead.ab"), HotDataContext::wwwPersistentReadPath() + "/lead.ab");
    EXPECT_EQ(HotWWW::NewURl("dir2/./both.ab"), HotDataContext::wwwPersistentReadPath() + "/dir2/both.ab");

    // The next start finds them all in place.
    server.ClearRequests();
    ASSERT_TRUE(RunCheck());
    EXPECT_EQ(server.Requests(), std::vector<std::string>{"GET /LevelVersion.xml"});
}

// md5-named entries with equal bytes share one stored file: dropping one of them must not cost the other a
// download.
TEST_F(ListedNames, AFileTheServerDroppedStaysWhileAListedEntryIsStoredThere) {
    HotFile dropped{.name = "a/x.ab", .bytes = "equal bytes", .md5Name = true};
    HotFile listed{.name = "a/y.ab", .bytes = "equal bytes", .md5Name = true};
    HotFile gone{.name = "a/gone.ab", .bytes = "stored alone", .md5Name = true};
    ASSERT_EQ(dropped.RealName(), listed.RealName());
    PlayerPrefs::SetInt("appversion", 1);
    Install({dropped, listed, gone});
    Publish({listed});

    ASSERT_TRUE(RunCheck());
    EXPECT_EQ(server.Requests(), std::vector<std::string>{"GET /LevelVersion.xml"});
    ExpectInstalled({listed});
    EXPECT_FALSE(fs::exists(HotFolder() / gone.RealName()));
    EXPECT_FALSE(LocalEntries().contains(dropped.name));
}

// The first run copies the shipped files to the places the index reads, and lists only what it copied.
TEST_F(ListedNames, AFirstRunCopiesToTheStoredPlacesAndListsNoSkippedEntry) {
    Write(StreamingFolder() / "s" / "x.ab", "shipped");
    Write(StreamingFolder() / "LevelVersion.xml",
          ListOf(LevelLine("s\\x.ab", "shipped") + LevelLine("../out.ab", "hostile")));
    HotDataContext::IsHotUpdate = false;

    ASSERT_TRUE(RunCheck());
    EXPECT_EQ(Read(HotFolder() / "s" / "x.ab"), "shipped");
    const std::string list = Read(LocalList());
    EXPECT_NE(list.find("name=\"s\\x.ab\""), std::string::npos) << list;
    EXPECT_EQ(list.find("out.ab"), std::string::npos) << list;

    auto copied = HotDataContext::Instance()->LevelVersionDic().find("s\\x.ab");
    ASSERT_NE(copied, HotDataContext::Instance()->LevelVersionDic().end());
    auto bytes = AssetBundleManager::BytesFromVersionData(*copied->second);
    ASSERT_TRUE(bytes);
    EXPECT_EQ(std::string(bytes->begin(), bytes->end()), "shipped");
    auto streamed = HotDataContext::LoadStreamingByte("s\\x.ab");
    ASSERT_TRUE(streamed);
    EXPECT_EQ(std::string(streamed->begin(), streamed->end()), "shipped");
}

} // namespace
} // namespace garrison::testing
