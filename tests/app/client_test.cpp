// The client as a process: options, exit statuses, the statistics file, the screenshot and --set.

#include "client_process.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdint>
#include <fstream>

namespace garrison::testing {
namespace {

// Runs the client program as a separate process and judges it by its exit status, its captured
// output and the files it leaves in the data folder. SetUp gives each test its own folder in
// `data_`, Run starts the client on that folder with the shared options, and TearDown deletes it.
// Tests that must choose the base options themselves call RunClient directly. Across the tests,
// status 2 means a rejected option, 1 a start or run that failed, and 0 success.
class Client : public ::testing::Test {
protected:
    void SetUp() override { data_ = ScratchFolder(::testing::UnitTest::GetInstance()->current_test_info()->name()); }
    void TearDown() override {
        std::error_code ignored;
        std::filesystem::remove_all(data_, ignored);
        // The non-recursive remove fails on a folder that still has entries, so folders of other
        // tests survive; the error lands in `ignored` instead of throwing.
        std::filesystem::remove(data_.parent_path(), ignored); // the process's folder, once empty
    }
    // The client on the small test content, headless, with its own data folder.
    ClientRun Run(std::vector<std::string> arguments) {
        std::vector<std::string> all = {
            "--content", (AppTestData() / "content").string(), "--data", data_.string(), "--headless", "--fast"};
        // The test's own arguments follow the shared ones, so a test can append options but not
        // take a shared one away.
        all.insert(all.end(), arguments.begin(), arguments.end());
        return RunClient(all);
    }
    std::filesystem::path data_;
};

TEST_F(Client, BadOptionsExitWithTwoAndNameTheOption) {
    struct Case {
        std::vector<std::string> arguments;
        std::string named;
    };
    // `named` is text the output must contain, not always the argument itself: "nodot=1" has no
    // class to name, so the expected form is shown instead. 99999999999 is a well-formed number
    // but exceeds 32 bits (at most 4294967295), and the last case ends before the option's value.
    const Case cases[] = {
        {{"--no-such-option"}, "--no-such-option"},
        {{"--frames", "many"}, "--frames"},
        {{"--frames", "-1"}, "--frames"},
        {{"--seed", "99999999999"}, "--seed"},
        {{"--set", "nodot=1"}, "Class.field=value"},
        {{"--set", "NoSuchClass.speed=1"}, "NoSuchClass"},
        {{"--set", "DemoMarch.noSuchField=1"}, "noSuchField"},
        {{"--set", "DemoMarch.speed=fast"}, "'fast' is not a"},
        {{"--platform", "Amiga"}, "Amiga"},
        {{"--reachability", "Sometimes"}, "Sometimes"},
        {{"--scene"}, "--scene"},
    };
    for (const Case& c : cases) {
        ClientRun run = Run(c.arguments);
        EXPECT_EQ(run.status, 2) << c.arguments[0] << "\n" << run.output;
        EXPECT_NE(run.output.find(c.named), std::string::npos) << run.output;
    }
}

TEST_F(Client, HelpExitsWithZero) {
    ClientRun run = RunClient({"--help"});
    EXPECT_EQ(run.status, 0);
    EXPECT_NE(run.output.find("--screenshot"), std::string::npos);
}

TEST_F(Client, StatsFileHoldsEveryFigureOfTheRun) {
    std::filesystem::path stats = data_ / "stats.json";
    ClientRun run = Run({"--frames", "3", "--stats", stats.string()});
    // A fatal check, because after a failed run the file may be absent and the parse below would
    // throw, hiding the client's output.
    ASSERT_EQ(run.status, 0) << run.output;
    nlohmann::json j = nlohmann::json::parse(ReadText(stats));
    EXPECT_EQ(j["frames"], 3);
    EXPECT_EQ(j["errors"], 0);
    EXPECT_GT(j["peak_rss_mb"].get<double>(), 1.0);
    // No battle played, and the file says so rather than leaving figures out.
    for (const char* key : {"battle_frames", "frame_ms_mean", "frame_ms_p99", "frame_ms_max"}) {
        // Presence is asserted first because `j[key]` on a non-const object inserts a null for a
        // missing key, and reading that as a double throws.
        ASSERT_TRUE(j.contains(key)) << key;
        EXPECT_EQ(j[key].get<double>(), 0) << key;
    }
}

TEST_F(Client, LogGoesToTheDataFolder) {
    ClientRun run = Run({"--frames", "1"});
    ASSERT_EQ(run.status, 0) << run.output;
    std::string log = ReadText(data_ / "garrison.log");
    EXPECT_NE(log.find("scene loaded: Tiny"), std::string::npos) << log;
    // Headless, the same lines went to standard error.
    EXPECT_NE(run.output.find("scene loaded: Tiny"), std::string::npos) << run.output;
}

// Reads four bytes, most significant first; the caller guarantees that `at + 3` is inside the
// string. Bytes 00 00 02 D0 give 2 * 256 + 208 = 720. The step through unsigned char matters for
// bytes such as D0, which a signed char would extend to FFFFFFD0 and so overwrite the higher
// bytes.
uint32_t BigEndian32(const std::string& bytes, size_t at) {
    auto b = [&](size_t i) { return static_cast<uint32_t>(static_cast<unsigned char>(bytes[at + i])); };
    return b(0) << 24 | b(1) << 16 | b(2) << 8 | b(3);
}

TEST_F(Client, ScreenshotIsAPngOfTheScreenSize) {
    std::filesystem::path shot = data_ / "shot.png";
    ClientRun run = Run({"--frames", "2", "--screenshot", shot.string()});
    ASSERT_EQ(run.status, 0) << run.output;
    std::string png = ReadText(shot);
    // The checks below read up to byte 23: the signature in 0-7, the chunk type in 12-15, the
    // width in 16-19 and the height in 20-23.
    ASSERT_GT(png.size(), 24u);
    EXPECT_EQ(png.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
    EXPECT_EQ(png.substr(12, 4), "IHDR");
    EXPECT_EQ(BigEndian32(png, 16), 1280u);
    EXPECT_EQ(BigEndian32(png, 20), 720u);
}

TEST_F(Client, UnwritableOutputsAreAFailureNotASuccess) {
    // Never created, so the option itself is valid and only the writing of the file can fail:
    // hence status 1 and not 2.
    std::filesystem::path nowhere = data_ / "no-such-folder";
    EXPECT_EQ(Run({"--frames", "1", "--screenshot", (nowhere / "shot.png").string()}).status, 1);
    EXPECT_EQ(Run({"--frames", "1", "--stats", (nowhere / "stats.json").string()}).status, 1);
}

TEST_F(Client, StartUpFailuresExitWithOneAndSayWhy) {
    struct Case {
        std::vector<std::string> arguments;
        std::string message;
    };
    const Case cases[] = {
        {{"--scene", "NoSuchScene"}, "scene 'NoSuchScene' does not exist"},
        {{"--scene", "Malformed"}, "scene 'Malformed' cannot be loaded"},
    };
    for (const Case& c : cases) {
        ClientRun run = Run(c.arguments);
        EXPECT_EQ(run.status, 1) << run.output;
        EXPECT_NE(run.output.find("message box: Garrison: " + c.message), std::string::npos) << run.output;
    }
    // Bypasses Run, which would already pass a `--content` that exists.
    ClientRun run = RunClient({"--content", (data_ / "absent").string(), "--data", data_.string(), "--headless"});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.output.find("does not exist"), std::string::npos) << run.output;
}

TEST_F(Client, AnEscapedErrorMakesTheExitStatusOne) {
    std::filesystem::path stats = data_ / "stats.json";
    ClientRun run = Run({"--scene", "Broken", "--frames", "3", "--stats", stats.string()});
    EXPECT_EQ(run.status, 1) << run.output;
    // The statistics must be written even when the run ends with status 1; an absent file would
    // make the parse throw.
    EXPECT_GE(nlohmann::json::parse(ReadText(stats))["errors"].get<int>(), 1);
}

TEST_F(Client, SetOverridesAStoredFieldBeforeTheCreationSteps) {
    // The demo panel reports its greeting from its creation step, so the line shows the value it was created with.
    ClientRun plain = Run({"--frames", "1"});
    ASSERT_EQ(plain.status, 0) << plain.output;
    EXPECT_NE(plain.output.find("demo panel: greeting 'Hello from the scene'"), std::string::npos) << plain.output;

    ClientRun set = Run({"--frames", "1", "--set", "DemoPanel.greeting=你好", "--set", "DemoMarch.speed=2.5"});
    ASSERT_EQ(set.status, 0) << set.output;
    EXPECT_NE(set.output.find("demo panel: greeting '你好'"), std::string::npos) << set.output;
    EXPECT_NE(set.output.find("--set DemoMarch.speed=2.5: set on 2 component(s)"), std::string::npos) << set.output;

    // A password given this way never reaches the log.
    ClientRun secret = Run({"--frames", "1", "--set", "ChannelManager.quickLoginPassword=s3cret-81"});
    ASSERT_EQ(secret.status, 0) << secret.output;
    // The masked line proves that the option was handled, so the absence checked next is not just
    // a run that logged nothing about it.
    EXPECT_NE(secret.output.find("--set ChannelManager.quickLoginPassword=***"), std::string::npos) << secret.output;
    EXPECT_EQ(secret.output.find("s3cret-81"), std::string::npos) << secret.output;
}

TEST_F(Client, SettingsFileChoosesThePlatformAndTheCommandLineWins) {
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // client starts.
    std::ofstream(data_ / "settings.json") << R"({"platform": "Android", "internetReachability": "NotReachable"})";
    ClientRun fromFile = Run({"--frames", "1"});
    ASSERT_EQ(fromFile.status, 0) << fromFile.output;
    EXPECT_NE(fromFile.output.find("platform Android, editor false, network NotReachable"), std::string::npos)
        << fromFile.output;

    // The reachability is still the file's: an option replaces only its own setting, not the whole
    // file.
    ClientRun overridden = Run({"--frames", "1", "--platform", "IPhonePlayer", "--editor", "true"});
    EXPECT_NE(overridden.output.find("platform IPhonePlayer, editor true, network NotReachable"), std::string::npos)
        << overridden.output;

    // Replaces the earlier file with JSON whose brace is never closed. Bad settings end with
    // status 1, unlike bad options, which end with 2.
    std::ofstream(data_ / "settings.json") << R"({"platform": 3)";
    ClientRun malformed = Run({"--frames", "1"});
    EXPECT_EQ(malformed.status, 1);
    EXPECT_NE(malformed.output.find("settings.json: not a JSON object"), std::string::npos) << malformed.output;
}

} // namespace
} // namespace garrison::testing
