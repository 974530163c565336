// A disk that fails a write, at any moment of a first start's update: the update ends with the error box and
// never as done, and the next start ends with exactly the server's files.

#include "common/resources/write_faults.h"
#include "version_fixture.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace garrison::testing {
namespace {

// Notes how many writes had been made when the archive was complete and when its last entry was handled.
class PhaseMutual : public RecordingMutual {
public:
    void OnDecompressProgressUpdate(int cur, int total, float begin, float end) override {
        RecordingMutual::OnDecompressProgressUpdate(cur, total, begin, end);
        if (begin != 0.5f) return; // the decoder's own reports
        if (cur == 0 && total == 1)
            writesWhenDownloaded = WriteFaults::Count();
        else
            writesAfterEntries = WriteFaults::Count();
    }
    int writesWhenDownloaded = -1;
    int writesAfterEntries = -1;
};

class FailedWrites : public VersionTest {
protected:
    void SetUp() override {
        VersionTest::SetUp();
        // Shipped with the application: one file as the server has it, an older copy of another and one that
        // the server no longer lists.
        HotFile older = Served("res/shared/changed.ab");
        older.bytes = "the shipped copy of changed.ab";
        HotFile dropped{.name = "res/shipped/dropped.ab", .bytes = "no longer served"};
        std::vector<HotFile> shipped = {Served("res/shared/same.ab"), older, dropped};
        Write(StreamingFolder() / "LevelVersion.xml", ListText("0.9.0", shipped));
        for (const HotFile& f : shipped)
            Write(StreamingFolder() / f.RealName(), f.bytes);

        // The archive holds the new copy of the changed file and three more; the rest come singly, large
        // enough by their listed size that the local list is saved between them.
        std::vector<HotFile> packed = {Served("res/shared/changed.ab"), Served("res/packed/a0.ab"),
                                       Served("res/packed/a1.ab"), Served("res/packed/a2.ab")};
        std::string archive = MakeArchive(Root(), ListText("1.0.0", packed), packed);
        Publish(files, "1.0.0", " sizeKB=\"" + std::to_string(archive.size() / 1024 + 1) + "\" md5=\"pack-1\"");
        server.Put("/appversion", archive);
    }
    void TearDown() override {
        WriteFaults::Arm(0);
        VersionTest::TearDown();
    }

    // The server's files: shared with the shipment, packed in the archive, and single ones.
    std::vector<HotFile> files = [] {
        std::vector<HotFile> all;
        for (const char* name : {"res/shared/same.ab", "res/shared/changed.ab", "res/packed/a0.ab",
                                 "res/packed/a1.ab", "res/packed/a2.ab", "res/single/s0.ab", "res/single/s1.ab",
                                 "res/single/s2.ab", "res/single/s3.ab"})
            all.push_back({.name = name, .bytes = std::string("served bytes of ") + name});
        all[3].md5Name = true; // one md5-named file in the archive, one among the single ones
        all[6].md5Name = true;
        for (size_t i = 5; i < all.size(); ++i)
            all[i].sizeKB = 600;
        return all;
    }();

    HotFile Served(const std::string& name) const {
        for (const HotFile& f : files)
            if (f.name == name) return f;
        ADD_FAILURE() << name << " is not served";
        return {};
    }

    // A device that has never run the application.
    void NewInstallation() {
        check.reset();
        fs::remove_all(HotFolder());
        fs::remove(Root() / "data" / "prefs.json");
        Restart();
    }
    // The process ends: what it did not save is gone.
    void Restart() {
        check.reset();
        PlayerPrefs::SetFile((Root() / "data" / "prefs.json").string());
        HotDataContext::SetInstance(nullptr);
    }

    // The hot folder holds the server's files under their stored names, with the server's sizes and md5s, and the
    // list that names them as the server does: no other file, no temporary piece and no archive.
    void ExpectExactlyTheServersFiles() {
        std::set<std::string> expected = {"LevelVersion.xml"}, found;
        for (const HotFile& f : files)
            expected.insert(f.RealName());
        for (const auto& item : fs::recursive_directory_iterator(HotFolder()))
            if (!item.is_directory()) found.insert(fs::relative(item.path(), HotFolder()).generic_string());
        EXPECT_EQ(found, expected);
        for (const HotFile& f : files) {
            fs::path path = HotFolder() / f.RealName();
            if (!fs::exists(path)) continue;
            EXPECT_EQ(fs::file_size(path), f.bytes.size()) << f.name;
            EXPECT_EQ(Tool::Md5File(path.string()), f.Md5()) << f.name;
        }
        VersionMap local = LocalEntries();
        ASSERT_EQ(local.size(), files.size() + 1);
        ASSERT_TRUE(local.contains("appversion"));
        EXPECT_EQ(local.at("appversion")->version, "1.0.0");
        for (const HotFile& f : files) {
            ASSERT_TRUE(local.contains(f.name)) << f.name;
            const LevelVersionData& entry = *local.at(f.name);
            EXPECT_EQ(entry.md5, f.Md5()) << f.name;
            EXPECT_EQ(entry.size, f.sizeKB) << f.name;
            EXPECT_EQ(entry.IsMd5Name, f.md5Name) << f.name;
            EXPECT_EQ(entry.IsUseEncryption, f.encrypted) << f.name;
        }
    }

    // Runs the check of a first start with the given disk; says whether it ended done. `writes` is what it wrote
    // or tried to.
    bool FirstStart(int failingWrite, bool diskStaysFull) {
        NewInstallation();
        WriteFaults::Arm(failingWrite, diskStaysFull);
        bool done = RunCheck();
        writes = WriteFaults::Count();
        WriteFaults::Arm(0);
        return done;
    }
    int writes = 0;
};

TEST_F(FailedWrites, EveryFailedWriteOfAFirstStartIsAnErrorBoxAndTheNextStartCompletes) {
    // The writes of an undisturbed update, and where the archive's come among them.
    auto phases = std::make_shared<PhaseMutual>();
    mutual = phases;
    ASSERT_TRUE(FirstStart(0, false));
    ExpectExactlyTheServersFiles();
    const int total = writes;
    // The shipped copies and their list, the archive and the list without the file it replaces, the archive's
    // files and their list, the list before the single downloads, the single files with a save after every
    // 1024 KB (two: 2 x 600 KB each time) and the last save.
    ASSERT_EQ(total, 3 + 1 + 1 + 1 + 4 + 1 + 1 + 4 + 2 + 1);
    ASSERT_GT(phases->writesWhenDownloaded, 0);
    ASSERT_GT(phases->writesAfterEntries, phases->writesWhenDownloaded);
    RecordProperty("writesOfAFullUpdate", total);

    struct Disk {
        const char* what;
        bool staysFull;
    };
    for (Disk disk : {Disk{"one write fails", false}, Disk{"the disk fills up", true}}) {
        for (int n = 1; n <= total; ++n) {
            SCOPED_TRACE(::testing::Message() << disk.what << " at write " << n << " of " << total);
            mutual = std::make_shared<RecordingMutual>();
            bool done = FirstStart(n, disk.staysFull);
            // A failed write of the archive's install leaves the archive to the single downloads, which on a disk
            // that works again complete the update; every other failed write ends it.
            bool archiveWrite = n >= phases->writesWhenDownloaded && n <= phases->writesAfterEntries;
            if (archiveWrite && !disk.staysFull) {
                EXPECT_TRUE(done);
                EXPECT_TRUE(mutual->boxes.empty());
                ExpectExactlyTheServersFiles();
            } else {
                EXPECT_FALSE(done);
                ASSERT_EQ(mutual->boxes.size(), 1u);
                EXPECT_EQ(mutual->boxes[0].code, ErrorCode::DownloadFailed);
                // No frame after the box brings the check any further.
                for (int i = 0; i < 5; ++i)
                    Engine::RunFrame();
                EXPECT_TRUE(check->keepWaiting());
                EXPECT_EQ(mutual->boxes.size(), 1u);
            }

            Restart();
            mutual = std::make_shared<RecordingMutual>();
            EXPECT_TRUE(RunCheck());
            EXPECT_TRUE(mutual->boxes.empty());
            ExpectExactlyTheServersFiles();
            if (::testing::Test::HasFailure()) return;
        }
    }
}

} // namespace
} // namespace garrison::testing
