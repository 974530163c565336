// garrison-tool pack --tables and garrison-tool proto, run as the real programs: the sample's skill table joins
// the hot folder encoded, protoc reads it through the written .proto, and bad sources are refused by file and key.

#include "protoc.h"
#include "tool_run.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using garrison::testing::Protoc;
using garrison::testing::Read;
using garrison::testing::RunTool;
using garrison::testing::ToolRun;

// Each test works in a folder of its own that holds the least content pack accepts, a proto folder
// beside it and, once Pack has run, the out folder. A test adds its tables and looks at what
// reached the hot folder.
class Tables : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and the test name keep runs in parallel apart; the removal below clears
        // what an earlier run with the same id may have left.
        dir = fs::temp_directory_path() / ("garrison-tables-" + std::to_string(getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        Write("source/settings.json", R"({"firstScene": "Demo"})");
        Write("source/Scenes/Demo.scene.json", R"({"objects": [{"name": "Army"}]})");
        // Tables need this file: without hot.json the packer reports a content error as soon as
        // there is a table to add.
        Write("source/HotUpdate/hot.json", R"({"version": "1.0.0"})");
        // Protoc needs GameData.proto from here to decode a table. A failed ASSERT in SetUp also
        // keeps the test body from running.
        ToolRun proto = RunTool("proto " + (dir / "proto").string());
        ASSERT_EQ(proto.status, 0) << proto.output;
    }
    void TearDown() override { fs::remove_all(dir); }

    void Write(const std::string& relative, const std::string& text) const {
        fs::path file = dir / relative;
        fs::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << text;
    }
    ToolRun Pack(const fs::path& tables) const {
        return RunTool("pack " + (dir / "source").string() + " " + (dir / "out").string() + " --tables " +
                       tables.string());
    }
    // The hot.json of SetUp has no encrypt or md5Name patterns, so a table lies here in plain
    // bytes under its listed name.
    fs::path HotFile(const std::string& name) const { return dir / "out" / "StreamingAssets" / "HotUpdate" / name; }

    fs::path dir;
};

TEST_F(Tables, TheSampleSkillTableIsEncodedIntoTheHotFolderAndListed) {
    ToolRun run = Pack(fs::path(GARRISON_TEST_SOURCE_DIR) / ".." / ".." / "sample" / "tables");
    ASSERT_EQ(run.status, 0) << run.output;
    const std::string bytes = Read(HotFile("PBData/PBSkill.pbd"));
    ASSERT_FALSE(bytes.empty());
    const std::string text = Protoc((dir / "proto").string(), "GameData.proto", "--decode=GameData.PBSkill", bytes);
    EXPECT_NE(text.find("Id: 141015"), std::string::npos) << text;
    EXPECT_NE(text.find("Lv: 5"), std::string::npos) << text;
    EXPECT_NE(text.find("Name: \"Arrow Storm\""), std::string::npos) << text;
    EXPECT_NE(Read(HotFile("LevelVersion.xml")).find("name=\"PBData/PBSkill.pbd\""), std::string::npos);
}

TEST_F(Tables, WhatTheTableSaysIsWhatProtocReads) {
    // The explicit zero must come back as "id: 0", while the fields that the second story leaves
    // out must not appear at all.
    Write("tables/PBstory.json", R"({"storyList": [{"id": 0, "chapter": "One", "difficulty": -2}, {"id": 3}]})");
    ToolRun run = Pack(dir / "tables");
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(Protoc((dir / "proto").string(), "GameData.proto", "--decode=GameData.PBstory",
                     Read(HotFile("PBData/PBstory.pbd"))),
              "storyList {\n  id: 0\n  chapter: \"One\"\n  difficulty: -2\n}\nstoryList {\n  id: 3\n}\n");
}

TEST_F(Tables, RefusesBadSourcesNamingFileAndKey) {
    struct Bad {
        const char* file;
        const char* text;
        const char* error;
    };
    // The index in the expected text counts from 0, so the misspelt key of the second skill is
    // under [1]. 4294967296 is 2^32, one more than 32 bits can hold. Where an expected text stops
    // after the colon, the reason that follows is left open.
    const Bad cases[] = {
        {"PBSkill.json", R"({"PBSkillList": [{"Id": 1}, {"Nmae": "x"}]})",
         "tables/PBSkill.json: PBSkillList[1].Nmae: unknown field \"Nmae\" of GameData.PBSkillProperty"},
        {"PBSkill.json", R"({"PBSkillList": [{"Id": "one"}]})", "tables/PBSkill.json: PBSkillList[0].Id: "},
        {"PBSkill.json", R"({"PBSkillList": [{"Id": 4294967296}]})", "tables/PBSkill.json: PBSkillList[0].Id: "},
        {"PBSkill.json", R"({"PBSkillList": [)", "tables/PBSkill.json: "},
        {"PBNothing.json", R"({})", "tables/PBNothing.json: no configuration message is named GameData.PBNothing"},
        {"PBInvadeSceneInfo.json", R"({"list": [{"buildPos": [{"x": 1, "w": 2}]}]})",
         "tables/PBInvadeSceneInfo.json: list[0].buildPos[0].w: unknown field \"w\" of GameData.PosInfo"},
    };
    for (const Bad& bad : cases) {
        SCOPED_TRACE(bad.error);
        // Several cases share a file name and others do not, so a bad table left from the case
        // before could be refused in place of this one.
        fs::remove_all(dir / "tables");
        Write(std::string("tables/") + bad.file, bad.text);
        ToolRun run = Pack(dir / "tables");
        EXPECT_EQ(run.status, 2);
        EXPECT_NE(run.output.find(bad.error), std::string::npos) << run.output;
        // The out folder is kept between cases, so this also shows that none of the earlier ones
        // left an encoded table behind.
        EXPECT_FALSE(fs::exists(HotFile("PBData")));
    }
}

} // namespace
