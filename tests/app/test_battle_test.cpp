// The stand-alone test battle end to end: the real client program, headless on simulated frames, started in the
// sample's scene "TestBattle" on an empty data folder and with no server. The client first copies the shipped hot
// files into the data folder (the launcher, which would, does not run), the battle reads its skill file from
// there, builds its own armies and plays to its result line. Once with the sample's game assembly shipped (its
// facade answers the battle's notifications although no game manager exists), once with none shipped at all.

#include "client_process.h"
#include "sample_servers.h"

#include <gtest/gtest.h>

#include <sstream>

namespace garrison::testing {
namespace {

namespace fs = std::filesystem;

// The built-in armies fight for about two minutes of game time after about a second of loading.
constexpr int kFrameLimit = 9000;

size_t Count(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size()))
        ++n;
    return n;
}

class TestBattle : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        packed_ = PackSampleForSuite("garrison-test-battle", folder_);
        if (!packed_) return;
        // The same application without the game assembly.
        fs::copy(folder_ / "app", folder_ / "bare", fs::copy_options::recursive);
        fs::remove_all(folder_ / "bare" / "StreamingAssets" / "HotUpdate" / "DLL");
    }
    static void TearDownTestSuite() { RemoveSuiteFolder(folder_); }
    void SetUp() override { ASSERT_TRUE(packed_) << FileText(folder_ / "pack.log"); }

    struct Run {
        int status = -1;
        std::string output;
        fs::path data;
    };

    // The client in the scene "TestBattle" of the application `app`, with a new, empty data folder.
    static Run Play(const std::string& app, const std::string& name) {
        Run run;
        run.data = folder_ / name;
        fs::create_directories(run.data);
        const std::vector<std::string> arguments = {ClientProgram().string(),
                                                    "--content",
                                                    (folder_ / app).string(),
                                                    "--data",
                                                    run.data.string(),
                                                    "--headless",
                                                    "--fast",
                                                    "--seed",
                                                    "7",
                                                    "--frames",
                                                    std::to_string(kFrameLimit),
                                                    "--scene",
                                                    "TestBattle"};
        run.status = ExitStatusOf(Spawn(arguments, folder_ / (name + ".txt")));
        run.output = FileText(folder_ / (name + ".txt"));
        return run;
    }

    // What every run must show: the copy, the built-in armies, one result, and nothing escaped.
    static void ExpectPlayedToItsResult(const Run& run) {
        EXPECT_EQ(run.status, 0) << run.output;
        EXPECT_TRUE(fs::is_regular_file(run.data / "HotUpdate" / "PBData" / "PBSkill.pbd")) << run.output;
        EXPECT_EQ(Count(run.output, "no skill file"), 0u) << run.output;
        // One hero and ten soldiers against one hero, six soldiers and the towers of five points.
        EXPECT_EQ(Count(run.output, "总兵力:11,17"), 1u) << run.output;
        EXPECT_EQ(Count(run.output, "Player is Win !!!") + Count(run.output, "Player is Fail !!!"), 1u) << run.output;
        EXPECT_EQ(Count(run.output, "escaped error in"), 0u) << run.output;
        EXPECT_EQ(Count(run.output, "with 0 escaped error(s)"), 1u) << run.output;
    }

    static inline fs::path folder_;
    static inline bool packed_ = false;
};

// Both runs share one packing of the sample: the application as shipped, and the same without the assembly.
TEST_F(TestBattle, PlaysOnAnEmptyDataFolderWithNoServerWithTheSamplesFacadeAndWithNoAssemblyAtAll) {
    {
        SCOPED_TRACE("with the sample's assembly");
        const Run run = Play("app", "facade");
        ExpectPlayedToItsResult(run);
        // The facade starts and is told of the opening; the opening tween's callback is the game's to call.
        EXPECT_EQ(Count(run.output, "sample: the facade starts"), 1u) << run.output;
        EXPECT_EQ(Count(run.output, "sample: notification OPEN_TEST_BATTLE_UI"), 1u) << run.output;
        EXPECT_EQ(Count(run.output, "sample: notification OPEN_BATTLE_TWEEN"), 1u) << run.output;
        EXPECT_EQ(Count(run.output, "no game facade"), 0u) << run.output;
        EXPECT_LT(run.output.find("OPEN_BATTLE_TWEEN"), run.output.find("Player is ")) << run.output;
    }
    {
        SCOPED_TRACE("with no assembly");
        const Run run = Play("bare", "bare");
        ExpectPlayedToItsResult(run);
        EXPECT_EQ(Count(run.output, "sample: "), 0u) << run.output;
        EXPECT_EQ(Count(run.output, "no game facade, notification OPEN_BATTLE_TWEEN skipped"), 1u) << run.output;
    }
}

} // namespace
} // namespace garrison::testing
