// The configuration messages against protoc, reading the .proto the tool writes from reflection: our bytes
// decode to what protoc expects, protoc's bytes read back, undeclared fields survive, and a bad table file is an
// error that names it.

#include "battle/core/game_data.h"
#include "engine/json_mapping.h"
#include "proto.h"
#include "protoc.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace garrison {
namespace {

namespace fs = std::filesystem;
using testing::Protoc;

// The suite writes the generated .proto text to disk once, and the tests then send data both ways:
// Serialize output goes through Decode to readable text, and Encode output goes into Deserialize.
// protoc acts as the independent second codec, so a mistake made alike by our reader and our
// writer still shows.
class GameDataProto : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // The process id in the name keeps test processes running at the same time out of each
        // other's directories.
        dir_ = fs::temp_directory_path() / ("garrison_gamedata_" + std::to_string(getpid()));
        fs::create_directories(dir_);
        auto files = tool::ProtoFiles();
        // Asserted before the lookup below, because operator[] on a missing key would insert an
        // empty text and the schema file would be written blank.
        ASSERT_TRUE(files.count("GameData"));
        proto_ = files["GameData"];
        // The temporary stream closes at the end of this statement, so the text is on disk before
        // protoc opens it.
        std::ofstream(dir_ / "GameData.proto") << proto_;
    }
    static void TearDownTestSuite() { fs::remove_all(dir_); }

    // Binary in, text format out. The message name is given without its package, and the last
    // argument selects another schema in the same directory, as the test with the extended table
    // does.
    static std::string Decode(const std::string& message, const std::string& bytes,
                              const std::string& file = "GameData.proto") {
        return Protoc(dir_.string(), file, "--decode=GameData." + message, bytes);
    }
    // The reverse of Decode: text format in, wire bytes out.
    static std::string Encode(const std::string& message, const std::string& text,
                              const std::string& file = "GameData.proto") {
        return Protoc(dir_.string(), file, "--encode=GameData." + message, text);
    }

    // Static because SetUpTestSuite runs without a fixture object; the tests of the suite share
    // one directory and one schema text.
    static inline fs::path dir_;
    static inline std::string proto_;
};

TEST_F(GameDataProto, DescribesEveryFieldAsTheCodecWritesIt) {
    EXPECT_NE(proto_.find("syntax = \"proto2\";"), std::string::npos);
    EXPECT_NE(proto_.find("optional int32 Id = 1;"), std::string::npos);
    EXPECT_NE(proto_.find("optional float PassiveValue = 3;"), std::string::npos);
    // Lower-case id is required in some messages, while the skill's Id above is optional; the
    // writer treats the two differently when the value is zero.
    EXPECT_NE(proto_.find("required int32 id = 1;"), std::string::npos);
    EXPECT_NE(proto_.find("repeated .GameData.PBSkillProperty PBSkillList = 1;"), std::string::npos);
    EXPECT_NE(proto_.find("repeated int32 buildId = 2;"), std::string::npos);
    EXPECT_NE(proto_.find("optional .GameData.PlunderPos LocalPos = 6;"), std::string::npos);
    // In proto2 a repeated number is unpacked unless the option asks otherwise, so the absence of
    // the word means one key for each element.
    EXPECT_EQ(proto_.find("packed"), std::string::npos);
}

TEST_F(GameDataProto, OurSkillTableDecodesWithProtoc) {
    auto table = std::make_shared<PBSkill>();
    auto strike = std::make_shared<PBSkillProperty>();
    // 0.25 and 12.5 are exact in binary, so protoc prints them back without rounding digits.
    strike->Id = 1001, strike->Type = -3, strike->PassiveValue = 0.25f, strike->Name = "Volley";
    strike->IsGroup = true, strike->AloneCD = 12.5f, strike->BufType = "1|2", strike->pos = 40;
    table->PBSkillList.push_back(strike);
    table->PBSkillList.push_back(std::make_shared<PBSkillProperty>()); // all defaults: an empty record
    // Fields left at their default do not appear in the text. The second record has nothing but
    // defaults and still shows up, because its key and a zero length are written; dropping it
    // would shift the records behind it.
    EXPECT_EQ(Decode("PBSkill", Serialize(table)), "PBSkillList {\n"
                                                   "  Id: 1001\n"
                                                   "  Type: -3\n"
                                                   "  PassiveValue: 0.25\n"
                                                   "  Name: \"Volley\"\n"
                                                   "  IsGroup: true\n"
                                                   "  AloneCD: 12.5\n"
                                                   "  BufType: \"1|2\"\n"
                                                   "  pos: 40\n"
                                                   "}\n"
                                                   "PBSkillList {\n"
                                                   "}\n");
}

TEST_F(GameDataProto, ProtocBytesReadBackWithEveryKindOfField) {
    // One message covers nested records, repeated strings, repeated floats, a negative int32 and a
    // sub-message with a gap in it (y is left out).
    const std::string bytes = Encode("PBAGCopySceneInfo", "list {\n"
                                                          "  lineSpritesDataList { linekey: \"a\" lineSprites: \"x\" "
                                                          "lineSprites: \"y\" }\n"
                                                          "  cityAndMarchDataList { mapid: -7 distance: 1.5 "
                                                          "distance: 2 localpos { x: 1 z: -2.5 } cityname: \"Ost\" }\n"
                                                          "}\n");
    auto map = Deserialize<PBAGCopySceneInfo>(bytes);
    ASSERT_EQ(map->list.size(), 1u);
    const auto& info = *map->list[0];
    ASSERT_EQ(info.lineSpritesDataList.size(), 1u);
    EXPECT_EQ(info.lineSpritesDataList[0]->lineSprites, (std::vector<std::string>{"x", "y"}));
    ASSERT_EQ(info.cityAndMarchDataList.size(), 1u);
    const auto& city = *info.cityAndMarchDataList[0];
    EXPECT_EQ(city.mapid, -7);
    EXPECT_EQ(city.distance, (std::vector<float>{1.5f, 2.0f}));
    ASSERT_TRUE(city.localpos);
    EXPECT_EQ(city.localpos->x, 1.0f);
    // y is missing inside a localpos that is present, so it reads as 0; worldpos is missing as a
    // whole, so its pointer stays null.
    EXPECT_EQ(city.localpos->y, 0.0f);
    EXPECT_EQ(city.localpos->z, -2.5f);
    EXPECT_FALSE(city.worldpos);
    EXPECT_EQ(city.cityname, "Ost");
    EXPECT_TRUE(info.lineLengthDataList.empty());
    // And written again, protoc reads the same.
    EXPECT_EQ(Serialize(map), bytes);
}

TEST_F(GameDataProto, FieldsOfANewerTableSurviveReadingAndWritingBack) {
    std::string newer = proto_;
    const std::string anchor = "optional int32 pos = 40;\n";
    // Checked first, since replace() with npos as its position would throw instead of giving a
    // readable failure.
    ASSERT_NE(newer.find(anchor), std::string::npos);
    // The new fields go in behind the anchor, inside the same message, with numbers above the 40
    // of pos.
    newer.replace(newer.find(anchor), anchor.size(),
                  anchor + "  optional string Sound2 = 41;\n  repeated fixed64 Marks = 42;\n"
                           "  optional fixed32 Tint = 43;\n  optional sint64 Delta = 44;\n");
    std::ofstream(dir_ / "Newer.proto") << newer;
    // The added fields use four different wire encodings: a length-delimited string, 8-byte and
    // 4-byte fixed values at their unsigned maximum, and a zigzag varint for the negative number.
    // A reader that skips or truncates one of them changes the text at the end.
    const std::string text = "PBSkillList {\n"
                             "  Id: 7\n"
                             "  Sound2: \"drum\"\n"
                             "  Marks: 1\n"
                             "  Marks: 18446744073709551615\n"
                             "  Tint: 4294967295\n"
                             "  Delta: -9\n"
                             "}\n";
    auto table = Deserialize<PBSkill>(Encode("PBSkill", text, "Newer.proto"));
    ASSERT_EQ(table->PBSkillList.size(), 1u);
    EXPECT_EQ(table->PBSkillList[0]->Id, 7);
    auto kept = table->PBSkillList[0]->GetExtensionObject(false);
    ASSERT_TRUE(kept);
    // Sound2, Tint and Delta give one entry each and Marks gives two: each occurrence on the wire
    // is kept on its own.
    EXPECT_EQ(kept->Fields().size(), 5u);
    // A declared field is changed between reading and writing, to show that the kept ones are not
    // tied to an untouched record.
    table->PBSkillList[0]->Id = 8;
    std::string expected = text;
    expected.replace(expected.find("Id: 7"), 5, "Id: 8");
    // Decoding with the newer schema prints the kept fields by name. protoc prints fields in
    // number order, so the comparison covers the values and the order of the two Marks, not where
    // the kept bytes stand in the record.
    EXPECT_EQ(Decode("PBSkill", Serialize(table), "Newer.proto"), expected);
}

TEST_F(GameDataProto, RequiredIdsAreWrittenEvenWhenZero) {
    // A new message has id 0. An optional field with that value would be left out, but bytes
    // without a required field are an incomplete message to protoc.
    EXPECT_EQ(Decode("PBstoryProperty", Serialize(std::make_shared<PBstoryProperty>())), "id: 0\n");
    EXPECT_EQ(Decode("PBtowerPassProperty", Serialize(std::make_shared<PBtowerPassProperty>())), "id: 0\n");
    EXPECT_EQ(Decode("PBInvadeSceneInfoProperty", Serialize(std::make_shared<PBInvadeSceneInfoProperty>())), "id: 0\n");
    // Optional ones are not.
    EXPECT_EQ(Serialize(std::make_shared<PBclearanceProperty>()), "");
}

TEST(GameDataEncoding, RepeatedNumbersAreUnpackedAndNegativeInt32TakesTenBytes) {
    auto layout = std::make_shared<PBInvadeSceneInfoProperty>();
    layout->id = 1;
    layout->buildId = {1, 2, 3};
    // A key is the field number times 8 plus the wire type: 0x08 is field 1 as a varint and 0x10
    // is field 2. The key 0x10 comes before each of the three elements.
    EXPECT_EQ(Serialize(layout), std::string("\x08\x01\x10\x01\x10\x02\x10\x03", 8));
    // A writer that packs them anyway is read all the same, appending to what came unpacked.
    auto packed = Deserialize<PBInvadeSceneInfoProperty>(std::string("\x10\x07\x12\x03\x01\x02\x03", 7));
    // 0x10 0x07 adds a single 7. 0x12 is field 2 again but length-delimited, and its 3 bytes hold
    // 1, 2 and 3.
    EXPECT_EQ(packed->buildId, (std::vector<int32_t>{7, 1, 2, 3}));
    auto skill = std::make_shared<PBSkillProperty>();
    skill->Type = -1;
    const std::string bytes = Serialize(skill);
    // A negative int32 is widened to 64 bits before it is written: nine bytes carry 63 one-bits
    // and the tenth carries the last, so with the key it makes 11 bytes.
    EXPECT_EQ(bytes, std::string("\x10\xff\xff\xff\xff\xff\xff\xff\xff\xff\x01", 11));
    EXPECT_EQ(Deserialize<PBSkillProperty>(bytes)->Type, -1);
}

TEST(GameDataEncoding, AnEmptyFileIsAnEmptyTableAndMissingFieldsKeepTheirDefaults) {
    auto empty = Deserialize<PBSkill>("");
    EXPECT_TRUE(empty->PBSkillList.empty());
    // Key 0x0a is field 1, length-delimited, with length 0: a list with one record that has no
    // fields. The explicit size keeps the zero byte in the string.
    auto plunder = Deserialize<PBPlunderSceneInfo>(std::string("\x0a\x00", 2));
    ASSERT_EQ(plunder->list.size(), 1u);
    const auto& item = *plunder->list[0];
    EXPECT_EQ(item.id, 0);
    EXPECT_EQ(item.icon, "");
    EXPECT_EQ(item.distance, 0.0f);
    EXPECT_FALSE(item.LocalPos || item.Pos);
    EXPECT_EQ(Serialize(plunder->list[0]), "");
}

// The game reaches every field by name as a property; a repeated one is a list it fills but never replaces.
TEST(GameDataMembers, RepeatedFieldsAreGetOnlyListsAndTheOthersSettableProperties) {
    size_t messages = 0, lists = 0;
    for (const TypeInfo* type : TypeInfo::All()) {
        // The registry holds other types as well, so only records of the GameData namespace are
        // checked and counted.
        if (type->nameSpace != "GameData" || type->kind != Kind::Record) continue;
        ++messages;
        for (const FieldInfo& f : type->fields) {
            SCOPED_TRACE(type->FullName() + "." + f.name);
            EXPECT_NE(f.number, 0);
            EXPECT_TRUE(f.isProperty);
            const bool repeated = f.type->kind == Kind::List;
            EXPECT_EQ(f.readOnly, repeated);
            EXPECT_EQ(f.setter == nullptr, repeated);
            // A bool adds 0 or 1, so this counts the repeated fields.
            lists += repeated;
        }
    }
    // The totals keep the loop from passing on an empty registry. A new message or a new repeated
    // field has to change them.
    EXPECT_EQ(messages, 22u);
    EXPECT_EQ(lists, 23u);
    auto table = std::make_shared<PBSkill>();
    // The value offered is the list the field already holds, so its type fits and only the missing
    // setter can cause the error.
    EXPECT_THROW(ClassType<PBSkill>().FindField("PBSkillList")->Set(ToValue(table), ToValue(table->PBSkillList)),
                 ReflectionError);
}

TEST(GameDataJson, ATableTextFillsTheGetOnlyListsAtEveryDepth) {
    auto table = FromJson<std::shared_ptr<PBInvadeSceneInfo>>(
        R"({"list": [{"id": 4, "buildId": [1, 2], "buildPos": [{"x": 1.5}, null],)"
        R"( "buildingInfos": [{"buildObjName": "gate", "hp": 300}]}, {"id": 5}]})");
    ASSERT_EQ(table->list.size(), 2u);
    const auto& map = *table->list[0];
    EXPECT_EQ(map.id, 4);
    EXPECT_EQ(map.buildId, (std::vector<int32_t>{1, 2}));
    ASSERT_EQ(map.buildPos.size(), 2u);
    EXPECT_EQ(map.buildPos[0]->x, 1.5f);
    // A JSON null inside a list stays as a null entry. Dropping it would move the positions behind
    // it to other indices.
    EXPECT_FALSE(map.buildPos[1]);
    ASSERT_EQ(map.buildingInfos.size(), 1u);
    EXPECT_EQ(map.buildingInfos[0]->buildObjName, "gate");
    EXPECT_EQ(map.buildingInfos[0]->hp, 300.0f);
    EXPECT_TRUE(table->list[1]->buildId.empty());
    // Written and read again, the lists hold the same and no more.
    EXPECT_EQ(ToJson(FromJson<std::shared_ptr<PBInvadeSceneInfo>>(ToJson(table))), ToJson(table));
}

// ---- Table files ----

class TableFile : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("garrison_tables_" + std::to_string(getpid()));
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }
    // Each call overwrites the same file. Binary mode matters because table bytes such as 0x0a
    // must not be translated as line ends.
    fs::path Write(const std::string& bytes) {
        fs::path file = dir_ / "PBSkill.pbd";
        std::ofstream(file, std::ios::binary) << bytes;
        return file;
    }
    // Returns the TableError text, or an empty string when the read succeeds. Another exception
    // type is not caught and fails the test.
    static std::string ErrorOf(const fs::path& file) {
        try {
            ReadTableFile(ClassType<PBSkill>(), file, TableFileName("PBSkill"));
        } catch (const TableError& e) {
            return e.what();
        }
        return "";
    }
    fs::path dir_;
};

TEST_F(TableFile, ReadsTheWholeTable) {
    auto table = std::make_shared<PBSkill>();
    for (int id : {1, 2, 3}) {
        table->PBSkillList.push_back(std::make_shared<PBSkillProperty>());
        table->PBSkillList.back()->Id = id;
    }
    // The last argument is the name used in error texts, separate from the temporary path that is
    // opened.
    Value read = ReadTableFile(ClassType<PBSkill>(), Write(Serialize(table)), "PBData/PBSkill.pbd");
    auto back = FromValue<std::shared_ptr<PBSkill>>(read);
    ASSERT_EQ(back->PBSkillList.size(), 3u);
    EXPECT_EQ(back->PBSkillList[2]->Id, 3);
    EXPECT_TRUE(HotTablePath("PBSkill").generic_string().ends_with("HotUpdate/PBData/PBSkill.pbd"));
}

TEST_F(TableFile, ACutMalformedMissingOrHugeFileIsAnErrorNamingTheFile) {
    auto table = std::make_shared<PBSkill>();
    table->PBSkillList.push_back(std::make_shared<PBSkillProperty>());
    table->PBSkillList[0]->Name = "Long enough to cut";
    const std::string whole = Serialize(table);
    // The detail is a piece of the expected error. The 2-byte record ends after one byte; 0x0d is
    // field 1 with wire type 5, where a record needs 2; ff ff ff ff 0f is a length of 4294967295;
    // key 0x00 is field number 0; and eleven 0xff bytes all say that more follows, while a varint
    // ends by its tenth byte. Explicit sizes keep the zero bytes.
    struct Row {
        const char* what;
        std::string bytes;
        const char* detail;
    } rows[] = {
        {"cut inside a record", whole.substr(0, whole.size() - 3), "runs past the end"},
        {"cut inside a key", std::string("\x0a\x02\x08", 3), "runs past the end"},
        {"a wire type the field cannot have", std::string("\x0d\x00\x00\x00\x00", 5), "wire type"},
        {"a length beyond the file", std::string("\x0a\xff\xff\xff\xff\x0f", 6), "runs past the end"},
        {"field number zero", std::string("\x00\x01", 2), "out of range"},
        {"an endless varint", std::string(11, '\xff'), "varint"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const std::string error = ErrorOf(Write(row.bytes));
        // The error starts with the table's name, not with the temporary path, whatever went wrong
        // in the bytes.
        EXPECT_TRUE(error.starts_with("PBData/PBSkill.pbd: ")) << error;
        EXPECT_NE(error.find(row.detail), std::string::npos) << error;
    }
    EXPECT_TRUE(ErrorOf(dir_ / "absent.pbd").starts_with("PBData/PBSkill.pbd: cannot read"));
    const fs::path huge = dir_ / "huge.pbd";
    // The file has to exist before resize_file can grow it.
    std::ofstream(huge).close();
    // One byte over the limit, the smallest size that must be refused.
    fs::resize_file(huge, kMaxTableFileBytes + 1); // sparse: nothing is written
    EXPECT_NE(ErrorOf(huge).find("more than a table file may hold"), std::string::npos);
}

} // namespace
} // namespace garrison
