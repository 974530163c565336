// The game's own message classes through the serializer, checked against protoc: what the game writes is byte
// for byte what protoc writes for the same content, what protoc writes reads back to that content, fields the
// class does not declare survive a read and a write, and malformed input or a class no message can have is a
// managed exception, never a crash.

#include "hot_messages_fixture.h"
#include "protoc.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace garrison::testing {
namespace {

// protoc over the test's report.proto, `mode` being "--encode=game.Report" or "--decode=game.Report".
std::string Protoc(const std::string& mode, const std::string& input) {
    return testing::Protoc(GARRISON_MESSAGES_PROTO_DIR, "report.proto", mode, input);
}

constexpr std::string_view kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

std::string Base64(std::string_view bytes) {
    std::string out;
    for (size_t i = 0; i < bytes.size(); i += 3) {
        uint32_t n = static_cast<uint8_t>(bytes[i]) << 16;
        if (i + 1 < bytes.size()) n |= static_cast<uint8_t>(bytes[i + 1]) << 8;
        if (i + 2 < bytes.size()) n |= static_cast<uint8_t>(bytes[i + 2]);
        out += kAlphabet[(n >> 18) & 63];
        out += kAlphabet[(n >> 12) & 63];
        out += i + 1 < bytes.size() ? kAlphabet[(n >> 6) & 63] : '=';
        out += i + 2 < bytes.size() ? kAlphabet[n & 63] : '=';
    }
    return out;
}

std::string FromBase64(std::string_view text) {
    std::string out;
    uint32_t bits = 0;
    int count = 0;
    for (char c : text) {
        size_t v = kAlphabet.find(c);
        if (v == std::string_view::npos) continue; // padding
        bits = (bits << 6) | static_cast<uint32_t>(v);
        if ((count += 6) >= 8) {
            count -= 8;
            out += static_cast<char>((bits >> count) & 0xff);
        }
    }
    return out;
}

class HotMessagesTest : public HotGameTest {
protected:
    static std::string Check(const std::string& name, std::vector<std::string> texts = {}) {
        return Call("Checks", name, std::move(texts));
    }
};

// The content of the fixture's Checks.Sample(), as protoc's text.
constexpr const char* kSampleText = R"(id: 150
delta: -3
stamp: 4000000000
big: -5000000000
name: "F\303\244hnlein"
blob: "\000\001\377"
ok: true
ratio: 0.25
exact: 1e100
kind: Beta
pos { x: 7 y: -8 }
path { x: 1 y: 2 }
path { x: 3 y: 4 }
scores: 1
scores: -1
scores: 300
tags: "a"
tags: ""
level: 0
kinds: Alpha
kinds: None
)";

TEST_F(HotMessagesTest, WritesWhatProtocWrites) {
    std::string written = FromBase64(Check("Write"));
    EXPECT_EQ(written, Protoc("--encode=game.Report", kSampleText));
    // Nothing but the required field when everything holds its default.
    EXPECT_EQ(FromBase64(Check("WriteEmpty")), Protoc("--encode=game.Report", "level: 0"));
    EXPECT_EQ(FromBase64(Check("WriteEmpty")), std::string("\x78\x00", 2));
}

TEST_F(HotMessagesTest, ReadsWhatProtocWrites) {
    const std::string expected =
        "id=150 delta=-3 stamp=4000000000 big=-5000000000 name=Fähnlein blob=00-01-FF ok=True ratio=0.25 "
        "exact=1E+100 kind=Beta pos=7,-8 path=(1,2)(3,4) scores=1,-1,300 tags=a| level=0 kinds=Alpha,None";
    std::string bytes = Base64(Protoc("--encode=game.Report", kSampleText));
    EXPECT_EQ(Check("Read", {bytes}), expected);
    EXPECT_EQ(Check("ReadByType", {bytes}), expected);
    // Unpacked repeated numbers read as well as packed ones; a second embedded message merges into the first.
    std::string unpacked = std::string("\x68\x05\x68\x06", 4) +
                           Protoc("--encode=game.Report", "pos { x: 1 } level: 1") +
                           Protoc("--encode=game.Report", "pos { y: 2 }");
    EXPECT_EQ(Check("Read", {Base64(unpacked)}),
              "id=0 delta=0 stamp=0 big=0 name= blob=null ok=False ratio=0 exact=0 kind=None pos=1,2 path= "
              "scores=5,6 tags= level=1 kinds=");
}

TEST_F(HotMessagesTest, KeepsFieldsItDoesNotDeclare) {
    // A later form of the message: the game's class knows id and level only.
    const char* newer = "id: 5\nlevel: 2\nmotto: \"ahead\"\nmarks: 1\nmarks: 18446744073709551615\n";
    std::string input = Protoc("--encode=game.NewerReport", newer);
    std::string output = FromBase64(Check("RoundTrip", {Base64(input)}));
    EXPECT_EQ(output, input);
    EXPECT_EQ(Protoc("--decode=game.NewerReport", output), Protoc("--decode=game.NewerReport", input));
}

TEST_F(HotMessagesTest, EmbeddedMessagesKeepFieldsTheyDoNotDeclare) {
    const char* newer = "id: 5\npos { x: 1 note: \"n\" }\npath { y: 2 note: \"p\" }\npath { note: \"q\" }\nlevel: 2\n";
    std::string input = Protoc("--encode=game.NewerReport", newer);
    std::string output = FromBase64(Check("RoundTrip", {Base64(input)}));
    EXPECT_EQ(output, input);
}

// A class deriving from the engine's extensible message keeps its unknown fields in the engine's store.
TEST_F(HotMessagesTest, AClassOnTheEnginesStoreKeepsFieldsItDoesNotDeclare) {
    std::string input = Protoc("--encode=game.NewerReport", "id: 5 level: 2 motto: \"ahead\" marks: 7");
    EXPECT_EQ(FromBase64(Check("RoundTripOnEngineStore", {Base64(input)})), input);
}

TEST_F(HotMessagesTest, ClassWithoutStoreDropsUnknownFields) {
    std::string input = Protoc("--encode=game.Bare", "a: 3 more: 1 more: 2 dropped: \"x\"");
    std::string answer = Check("RoundTripBare", {Base64(input)});
    ASSERT_EQ(answer.substr(0, 6), "3:1,2:");
    EXPECT_EQ(FromBase64(answer.substr(6)), Protoc("--encode=game.Bare", "a: 3 more: 1 more: 2"));
}

TEST_F(HotMessagesTest, FailuresAreManagedExceptions) {
    struct Case {
        const char* which;
        std::string bytes;
        const char* type;
        const char* words;
    };
    const Case cases[] = {
        {"read", std::string("\x08", 1), "InvalidOperationException", "GameData.Report"}, // varint cut short
        {"read",
         std::string("\x2a\x05"
                     "ab",
                     4),
         "InvalidOperationException", "name"},                                               // length past the end
        {"read", std::string("\x0d\x00\x00\x00\x00", 5), "InvalidOperationException", "id"}, // wrong wire type
        {"read", std::string("\x00\x01", 2), "InvalidOperationException", "0"},              // field number 0
        {"clash", "", "InvalidOperationException", "gives field number 1 to both a and b"},
        {"nothing", "", "InvalidOperationException", "has no member with a field number"},
        {"wrong", "", "NullReferenceException", "not an object of the game"},
        {"other", "", "InvalidCastException", "GameData.Waypoint is no GameData.Report"},
        // The engine's own types are no messages of the game, in a class or a value type alike.
        {"record", "", "InvalidOperationException", "entry of GameData.WithEngineRecord: LevelVersionData is"},
        {"value", "", "InvalidOperationException", "where of GameData.WithEngineValue: Vector3 is"},
        // A store that is no store, once there is an unknown field to keep.
        {"store", std::string("\x10\x01", 2), "InvalidCastException", "GetExtensionObject answered a String"},
    };
    for (const Case& c : cases) {
        std::string answer = Check("Failure", {c.which, Base64(c.bytes)});
        EXPECT_EQ(answer.substr(0, answer.find(':')), c.type) << c.which << ": " << answer;
        EXPECT_NE(answer.find(c.words), std::string::npos) << c.which << ": " << answer;
    }
    // The domain still works after every one of them.
    EXPECT_EQ(FromBase64(Check("WriteEmpty")), std::string("\x78\x00", 2));
}

TEST_F(HotMessagesTest, ViewsGoWithTheirDomain) {
    std::string first = Check("Write");
    for (int i = 0; i < 3; ++i) {
        ScriptHostManager::Reset();
        Load();
        EXPECT_EQ(Check("Write"), first);
        EXPECT_EQ(Check("Read", {first}).substr(0, 6), "id=150");
    }
}

} // namespace
} // namespace garrison::testing
