// garrison-tool pack, run as the real program on a small source tree.

#include "tool_run.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using garrison::testing::Read;
using garrison::testing::RunTool;
using garrison::testing::Snapshot;
using garrison::testing::ToolRun;

// Reads four bytes, most significant first. The cast through uint8_t comes before the widening,
// because a plain char above 127 may be negative and would fill the upper bits with ones. The
// bytes 00 00 00 18 (hex) give 24. The caller makes sure that at + 3 is still inside the string.
uint32_t BigEndian(const std::string& bytes, size_t at) {
    return uint32_t(uint8_t(bytes[at])) << 24 | uint32_t(uint8_t(bytes[at + 1])) << 16 |
           uint32_t(uint8_t(bytes[at + 2])) << 8 | uint32_t(uint8_t(bytes[at + 3]));
}

// Gives each test its own folder, named after the process id and the test, so tests running side
// by side do not share files. The sources go under "source"; the outputs are siblings of it and so
// never become part of the input.
class Pack : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("garrison-pack-" + std::to_string(getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Process ids come round again, so a folder left by an aborted run could otherwise add
        // stray files to the sources or the output.
        fs::remove_all(dir);
        Write("settings.json", R"({"firstScene": "Demo"})");
        Write("Scenes/Demo.scene.json", R"({"objects": [
            {"name": "Army", "children": [{"template": "Units/Hero", "name": "Captain"}]}]})");
        Write("Resources/Units/Hero.template.json", R"({
            "components": [{"type": "Transform", "localPosition": [1, 2, 0]}], "children": [{"name": "Gun"}]})");
        Write("Resources/Units/Captain.template.json", R"({"extends": "Units/Hero", "tag": "Player"})");
        Write("Resources/Text/readme.txt", "words\n");
        Write("Resources/Art/flag.svg",
              R"(<svg xmlns="http://www.w3.org/2000/svg" width="24" height="16">)"
              R"(<rect width="24" height="16" fill="#2060c0"/><circle cx="12" cy="8" r="5" fill="#ffffff"/></svg>)");
    }
    void TearDown() override { fs::remove_all(dir); }

    void Write(const std::string& relative, const std::string& text) const {
        // An ofstream does not create folders, so the parents are made first. The temporary stream
        // closes at the end of its statement, which puts the text in the file before the tool is
        // started.
        fs::path file = dir / "source" / relative;
        fs::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << text;
    }
    std::string Source() const { return (dir / "source").string(); }

    fs::path dir;
};

TEST_F(Pack, SecondPackOfUnchangedSourcesGivesTheSameBytes) {
    ToolRun first = RunTool("pack " + Source() + " " + (dir / "a").string());
    ASSERT_EQ(first.status, 0) << first.output;
    std::map<std::string, std::string> packed = Snapshot(dir / "a");

    // A std::map walks its keys in byte order, so the expected list has to be sorted the same way:
    // capitals come before small letters, which puts "settings.json" last. It also shows flag.svg
    // leaving as flag.png.
    std::vector<std::string> names;
    for (const auto& [name, bytes] : packed)
        names.push_back(name);
    EXPECT_EQ(names, (std::vector<std::string>{
                         "Resources/Art/flag.png", "Resources/Text/readme.txt", "Resources/Units/Captain.template.json",
                         "Resources/Units/Hero.template.json", "Scenes/Demo.scene.json", "settings.json"}));
    // A PNG starts with an 8-byte signature, then the IHDR chunk's 4-byte length and 4-byte type,
    // so the width sits at offset 16 and the height at 20. The size check guards these reads,
    // which reach up to byte 23.
    const std::string& png = packed["Resources/Art/flag.png"];
    ASSERT_GT(png.size(), 24u);
    EXPECT_EQ(png.substr(1, 3), "PNG");
    EXPECT_EQ(BigEndian(png, 16), 24u); // the SVG's own size
    EXPECT_EQ(BigEndian(png, 20), 16u);
    EXPECT_EQ(packed["Resources/Text/readme.txt"], "words\n");

    // The first repeat packs over the existing output, the second into a new folder. Equal
    // snapshots show that neither old output nor the target's path gets into the bytes.
    ToolRun again = RunTool("pack " + Source() + " " + (dir / "a").string());
    ASSERT_EQ(again.status, 0) << again.output;
    EXPECT_EQ(Snapshot(dir / "a"), packed);
    ToolRun elsewhere = RunTool("pack " + Source() + " " + (dir / "b").string());
    ASSERT_EQ(elsewhere.status, 0) << elsewhere.output;
    EXPECT_EQ(Snapshot(dir / "b"), packed);
}

TEST_F(Pack, RefusesBadContentNamingFileAndKey) {
    struct Bad {
        const char* file;
        const char* text;
        const char* error;
    };
    // Each error text holds the file relative to the source folder, then the path to the key with
    // list indexes from 0, then the reason.
    const Bad cases[] = {
        {"Resources/Units/Odd.template.json", R"({"components": [{"type": "Transform", "hp": 3}]})",
         "Resources/Units/Odd.template.json: components[0].hp: unknown field \"hp\" of Transform"},
        {"Scenes/Odd.scene.json", R"({"objects": [{"name": "A", "components": [{"type": "Periscope"}]}]})",
         "Scenes/Odd.scene.json: objects[0].components[0].type: unknown component type \"Periscope\""},
        {"Scenes/Odd.scene.json", R"({"objects": [{"name": "A", "children": [{"template": "Units/Gone"}]}]})",
         "Scenes/Odd.scene.json: objects[0].children[0].template: no template \"Units/Gone\" in Resources"},
        {"Scenes/Odd.scene.json",
         R"({"objects": [{"name": "A", "components": [{"type": "Transform", "localScale": [1, "x", 1]}]}]})",
         "Scenes/Odd.scene.json: objects[0].components[0].localScale[1]: expected a number"},
    };
    for (const Bad& bad : cases) {
        SCOPED_TRACE(bad.error);
        // The cases share one source tree, so the bad file of the case before must go, or its
        // error could be reported in place of the expected one. Removing a file that is not there
        // is no error.
        fs::remove_all(dir / "source" / "Scenes" / "Odd.scene.json");
        fs::remove_all(dir / "source" / "Resources" / "Units" / "Odd.template.json");
        Write(bad.file, bad.text);
        ToolRun run = RunTool("pack " + Source() + " " + (dir / "out").string());
        EXPECT_EQ(run.status, 2);
        EXPECT_NE(run.output.find(bad.error), std::string::npos) << run.output;
    }
}

TEST_F(Pack, UsageErrorsAreNotBadContent) {
    // Status 1 stands for a wrong call: no folders given, a source folder that does not exist, an
    // unknown command. Bad content gives 2, as the test above expects.
    EXPECT_EQ(RunTool("pack").status, 1);
    EXPECT_EQ(RunTool("pack " + (dir / "missing").string() + " " + (dir / "out").string()).status, 1);
    EXPECT_EQ(RunTool("polish").status, 1);
}

} // namespace
