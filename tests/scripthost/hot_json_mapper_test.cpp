// The game's own classes through the JSON object mapper: nested classes, lists, arrays, dictionaries with text,
// number and enumeration keys, enumerations by name and number, and malformed JSON as a managed exception.

#include "hot_messages_fixture.h"

namespace garrison::testing {
namespace {

// Runs the game's classes through the JSON mapper and compares text answers. Each test names a
// static method of the managed JsonChecks class, passes JSON as text and gets back either a
// printed summary of the objects read or the JSON written from them. A void or null result arrives
// as empty text. Reading, round trips, engine records and failures all take this one path, so the
// expected strings depend on the summary format of the managed checks.
class HotJsonTest : public HotGameTest {
protected:
    static std::string Check(const std::string& name, std::vector<std::string> texts = {}) {
        return Call("JsonChecks", name, std::move(texts));
    }
};

// 9007199254740993 is 2^53 + 1, which a double cannot hold, so it survives only if big is read as
// an integer. Ranks appear by name and by number, both as values and as keys, and "unknown"
// matches no member, so it has to be skipped with its nested content.
constexpr const char* kArmy = R"({
  "title": "First",
  "ready": true,
  "ratio": 0.5,
  "units": [
    {"uid": 1, "name": "Ann", "rank": "Captain", "speed": 1.5, "big": 9007199254740993, "levels": [1, 2]},
    {"uid": 2, "name": null, "rank": 5, "leader": {"uid": 1, "rank": "Private"}}
  ],
  "stock": {"iron": 3, "wood": 0},
  "byId": {"7": {"uid": 7}},
  "ranks": {"Sergeant": 2, "9": 1},
  "codes": [4, 5, 6],
  "unknown": {"deep": [1, 2, 3]}
})";

TEST_F(HotJsonTest, ReadsNestedClassesListsMapsAndEnumerations) {
    // A unit prints as uid, name, rank, speed, big, levels, leader. The second unit's rank 5
    // therefore shows as Sergeant, and its leader, given only uid and rank, shows defaults for the
    // rest.
    const std::string expected =
        "First True 0.5 units={1 Ann Captain 1.5 9007199254740993 [1,2] null}{2 null Sergeant 0 0 [] {1 null "
        "Private 0 0 [] null}} stock=iron:3;wood:0; byId=7:{7 null Private 0 0 [] null}; ranks=Sergeant:2;Captain:1; "
        "codes=4,5,6";
    EXPECT_EQ(Check("Read", {kArmy}), expected);
    EXPECT_EQ(Check("ReadFromReader", {kArmy}), expected);
    // Members the JSON leaves out keep what the constructor gave them.
    EXPECT_EQ(Check("Read", {"{}"}), "none False 0 units= stock= byId= ranks= codes=null");
}

// A property without a setter is derived, not stored: it is neither written nor read.
TEST_F(HotJsonTest, WritesWhatItReadsBack) {
    std::string once = Check("RoundTrip", {kArmy});
    // Enumerations are written as numbers, as values and as keys: Captain becomes 9 and the key
    // "Sergeant" becomes "5". Members the input left out appear with their defaults, "unknown" is
    // gone, and a floating zero keeps its decimal point where an integer zero has none.
    EXPECT_EQ(once, R"({"title":"First","ready":true,"ratio":0.5,"units":[{"uid":1,"name":"Ann","rank":9,"speed":1.5,)"
                    R"("big":9007199254740993,"levels":[1,2],"leader":null},{"uid":2,"name":null,"rank":5,"speed":0.0,)"
                    R"("big":0,"levels":[],"leader":{"uid":1,"name":null,"rank":0,"speed":0.0,"big":0,"levels":[],)"
                    R"("leader":null}}],"stock":{"iron":3,"wood":0},"byId":{"7":{"uid":7,"name":null,"rank":0,)"
                    R"("speed":0.0,"big":0,"levels":[],"leader":null}},"ranks":{"5":2,"9":1},"codes":[4,5,6])"
                    R"(})");
    // Written text must be a fixed point: reading it and writing it again changes nothing.
    EXPECT_EQ(Check("RoundTrip", {once}), once);
    EXPECT_EQ(Check("WritePretty"),
              "{\n  \"uid\": 1,\n  \"name\": \"a\",\n  \"rank\": 9,\n  \"speed\": 0.0,\n  \"big\": "
              "0,\n  \"levels\": [],\n  \"leader\": null\n}");
}

TEST_F(HotJsonTest, AnEnumerationOverAnUnsignedByteKeepsItsValue) {
    // 200 lies above 127, so treating the underlying byte as signed would give -56.
    EXPECT_EQ(Check("WriteBadge"), R"({"grade":200})");
}

TEST_F(HotJsonTest, ReadsListsAndArraysOfClasses) {
    // A null element keeps its place and counts towards the three in the array.
    EXPECT_EQ(Check("ReadList", {R"([{"uid": 3}, null, {"uid": 4, "levels": [7]}])"}),
              "{3 null Private 0 0 [] null}null{4 null Private 0 0 [7] null} array=3");
}

// A record of the engine inside a class of the game is read and written through the record's own members.
TEST_F(HotJsonTest, ReadsAndWritesEngineRecordsInsideTheGamesClasses) {
    constexpr const char* kManifest = R"({"title": "m", "entry": {"name": "a.bundle", "size": 12, "md5": "ff",)"
                                      R"( "IsUseEncryption": true, "version": "3"},)"
                                      R"( "entries": [{"name": "b"}, null, {"name": "c", "size": 2}]})";
    // The doubled spaces in the entries are an empty md5, and the space before the brace is an
    // empty version: omitted text in the record reads as empty, not null.
    EXPECT_EQ(Check("ReadManifest", {kManifest}),
              "m entry={a.bundle 12 ff True 3} entries={b 0  False }null{c 2  False }");
    // IsMd5Name, m_realName and RealName are written although the input lacks them. RealName
    // carries the entry's name while m_realName is empty.
    EXPECT_EQ(Check("RoundTripManifest", {kManifest}),
              R"({"title":"m","entry":{"name":"a.bundle","size":12,"md5":"ff","IsUseEncryption":true,)"
              R"("IsMd5Name":false,"version":"3","m_realName":"","RealName":"a.bundle"},"entries":[{"name":"b",)"
              R"("size":0,"md5":"","IsUseEncryption":false,"IsMd5Name":false,"version":"","m_realName":"",)"
              R"("RealName":"b"},null,{"name":"c","size":2,"md5":"","IsUseEncryption":false,"IsMd5Name":false,)"
              R"("version":"","m_realName":"","RealName":"c"}]})");
    EXPECT_EQ(Check("ReadManifest", {R"({"entry": null})"}), " entry=null entries=");
}

TEST_F(HotJsonTest, FillsTheGetOnlyListsOfTheEnginesTables) {
    EXPECT_EQ(Check("ReadSkills", {R"({"PBSkillList": [{"Id": 3, "Name": "Volley"}, {"Id": 4}]})"}),
              "2: 3/Volley 4/");
    // An explicit null for the list reads as no items, not as a failure.
    EXPECT_EQ(Check("ReadSkills", {R"({"PBSkillList": null})"}), "0:");
}

TEST_F(HotJsonTest, MalformedJsonIsAManagedException) {
    struct Case {
        const char* json;
        // Text the message must contain, such as the path to the bad member. An empty string is
        // found in any answer, so those rows check only the exception's type.
        const char* words;
    };
    // 3000000000 is past the 32-bit signed maximum of 2147483647, so it must be refused, not
    // wrapped. List positions in the paths count from zero.
    const Case cases[] = {
        {R"({"title": )", ""},
        {R"({"units": [{"uid": "x"}]})", "units[0].uid"},
        {R"({"units": [{"uid": 3000000000}]})", "units[0].uid"},
        {R"({"units": [{"rank": "General"}]})", "units[0].rank"},
        {R"({"byId": {"seven": {}}})", "byId"},
        {R"({"codes": {"a": 1}})", "codes"},
        {R"([1, 2])", ""},
    };
    for (const Case& c : cases) {
        std::string answer = Check("Failure", {c.json});
        // Compares the part before the first colon, which is the exception's type name.
        EXPECT_EQ(answer.substr(0, answer.find(':')), "FormatException") << c.json << " -> " << answer;
        EXPECT_NE(answer.find(c.words), std::string::npos) << c.json << " -> " << answer;
    }
    // Two hundred arrays opened and none closed must also end as a managed exception.
    // FormatException has 15 characters, hence the length of the prefix.
    std::string deep(200, '[');
    EXPECT_EQ(Check("Failure", {R"({"units": )" + deep}).substr(0, 15), "FormatException");
}

} // namespace
} // namespace garrison::testing
