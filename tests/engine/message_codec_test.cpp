// The message codec against protoc: what we write is byte for byte what protoc writes for the same content,
// what protoc writes reads back to that content, and malformed input is an error, never a crash.

#include "engine/message_codec.h"
#include "protoc.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <limits>
#include <map>
#include <random>
#include <sstream>

namespace garrison::testing {
namespace {

// The values have gaps, so writing a constant's index in place of its number would differ from
// protoc: WALL must go out as 5, not 2.
enum class CodecKind { NONE = 0, TOWER = 2, WALL = 5 };

struct CodecPos {
    float x = 0, y = 0, z = 0;
};

// Has a member for each scalar type and encoding under test, plus lists in packed and unpacked
// form. The base class gives it room for unknown fields.
struct CodecSample : ExtensibleMessage {
    int32_t id = 0;
    int32_t level = 0;
    int64_t big = 0;
    uint32_t count = 0;
    uint64_t huge = 0;
    int32_t delta = 0;
    int64_t bigDelta = 0;
    bool open = false;
    uint32_t mask = 0;
    uint64_t stamp = 0;
    int32_t offset = 0;
    int64_t bigOffset = 0;
    float rate = 0;
    double precise = 0;
    std::string name;
    // A vector of bytes is a single length-delimited field, not a repeated number like the other
    // vectors.
    std::vector<uint8_t> blob;
    CodecKind kind = CodecKind::NONE;
    std::shared_ptr<CodecPos> where;
    std::vector<int32_t> ids;
    std::vector<int32_t> packedIds;
    std::vector<float> weights;
    std::vector<std::string> tags;
    std::vector<std::shared_ptr<CodecPos>> path;
    std::vector<int64_t> packedDeltas;
    std::vector<uint64_t> stamps;
};

// Declares just fields 1 and 15 of CodecSample under the same numbers, so it can read that message
// and meets all the others as unknown fields.
struct CodecOldSample : ExtensibleMessage {
    int32_t id = 0;
    std::string name;
};

// The same older form without a store for unknown fields.
struct CodecForgetfulSample {
    int32_t id = 0;
    std::string name;
};

struct CodecTable {
    std::vector<std::shared_ptr<CodecSample>> records;
};

// Classes whose numbered members no message can have.
struct CodecTwiceNumbered {
    int32_t a = 0, b = 0;
};
struct CodecUnsignedZigzag {
    uint32_t a = 0;
};
struct CodecPackedText {
    std::vector<std::string> a;
};
struct CodecMapField {
    std::map<std::string, int32_t> a;
};
struct CodecNothingNumbered {
    int32_t a = 0;
};

// Contains its own type, which serves the depth limit and a cycle as well as ordinary nesting.
struct CodecTree {
    int32_t value = 0;
    std::vector<std::shared_ptr<CodecTree>> children;
};

} // namespace
} // namespace garrison::testing

namespace garrison::testing {
using namespace garrison::message;

GARRISON_ENUM_NAMED(CodecKind, "codec.Kind", NONE, TOWER, WALL)

GARRISON_REFLECT_NAMED(CodecPos, "codec.Pos") {
    r.Field("x", &CodecPos::x).Number(1);
    r.Field("y", &CodecPos::y).Number(2);
    r.Field("z", &CodecPos::z).Number(3);
}

GARRISON_REFLECT_NAMED(CodecSample, "codec.Sample") {
    r.Base<ExtensibleMessage>();
    // A required field is written even when it holds its default, so an otherwise empty sample
    // still produces the bytes 08 00.
    r.Property("id", &CodecSample::id).Number(1, kRequired);
    r.Property("level", &CodecSample::level).Number(2);
    r.Property("big", &CodecSample::big).Number(3);
    r.Property("count", &CodecSample::count).Number(4);
    r.Property("huge", &CodecSample::huge).Number(5);
    // Zigzag folds the sign into the lowest bit, so small negative numbers stay short: -3 is sent
    // as 5, in one byte, where the plain form takes ten.
    r.Property("delta", &CodecSample::delta).Number(6, kZigZag);
    r.Property("bigDelta", &CodecSample::bigDelta).Number(7, kZigZag);
    r.Property("open", &CodecSample::open).Number(8);
    // Fixed width follows the member's type: four bytes for the 32-bit members and eight for the
    // 64-bit ones, whatever the value.
    r.Property("mask", &CodecSample::mask).Number(9, kFixed);
    r.Property("stamp", &CodecSample::stamp).Number(10, kFixed);
    r.Property("offset", &CodecSample::offset).Number(11, kFixed);
    r.Property("bigOffset", &CodecSample::bigOffset).Number(12, kFixed);
    r.Property("rate", &CodecSample::rate).Number(13);
    r.Property("precise", &CodecSample::precise).Number(14);
    r.Property("name", &CodecSample::name).Number(15);
    // From number 16 on a field key takes two bytes: 16 << 3 | 2 is 130, sent as 82 01. Field 15
    // above still fits in one, 7a.
    r.Property("blob", &CodecSample::blob).Number(16);
    r.Property("kind", &CodecSample::kind).Number(17);
    r.Property("where", &CodecSample::where).Number(18);
    // Without kPacked every element gets its own key. The next member has the same type and
    // differs just in that flag.
    r.Property("ids", &CodecSample::ids).Number(19);
    r.Property("packedIds", &CodecSample::packedIds).Number(20, kPacked);
    r.Property("weights", &CodecSample::weights).Number(21, kPacked);
    r.Property("tags", &CodecSample::tags).Number(22);
    r.Property("path", &CodecSample::path).Number(23);
    // The flags combine: each element is zigzag encoded, and the results share one length-prefixed
    // block.
    r.Property("packedDeltas", &CodecSample::packedDeltas).Number(24, kZigZag | kPacked);
    r.Property("stamps", &CodecSample::stamps).Number(25, kFixed);
}

GARRISON_REFLECT_NAMED(CodecOldSample, "codec.OldSample") {
    r.Base<ExtensibleMessage>();
    r.Property("id", &CodecOldSample::id).Number(1, kRequired);
    r.Property("name", &CodecOldSample::name).Number(15);
}

GARRISON_REFLECT_NAMED(CodecForgetfulSample, "codec.ForgetfulSample") {
    r.Property("id", &CodecForgetfulSample::id).Number(1, kRequired);
    r.Property("name", &CodecForgetfulSample::name).Number(15);
}

GARRISON_REFLECT_NAMED(CodecTable, "codec.Table") {
    r.Property("records", &CodecTable::records).Number(1);
}

GARRISON_REFLECT_NAMED(CodecTwiceNumbered, "codec.TwiceNumbered") {
    // Both members claim number 3, which must be reported with the names of both.
    r.Field("a", &CodecTwiceNumbered::a).Number(3);
    r.Field("b", &CodecTwiceNumbered::b).Number(3);
}
GARRISON_REFLECT_NAMED(CodecUnsignedZigzag, "codec.UnsignedZigzag") {
    r.Field("a", &CodecUnsignedZigzag::a).Number(1, kZigZag);
}
GARRISON_REFLECT_NAMED(CodecPackedText, "codec.PackedText") {
    r.Field("a", &CodecPackedText::a).Number(1, kPacked);
}
GARRISON_REFLECT_NAMED(CodecMapField, "codec.MapField") {
    r.Field("a", &CodecMapField::a).Number(1);
}
GARRISON_REFLECT_NAMED(CodecNothingNumbered, "codec.NothingNumbered") {
    r.Field("a", &CodecNothingNumbered::a);
}

GARRISON_REFLECT_NAMED(CodecTree, "codec.Tree") {
    r.Property("value", &CodecTree::value).Number(1);
    r.Property("children", &CodecTree::children).Number(2);
}

namespace {

// Runs protoc on the test's .proto with `mode` ("--encode=codec.Sample" or "--decode=..."), feeding `input`.
std::string Protoc(const std::string& mode, const std::string& input) {
    // The qualifier is needed: an unqualified call would find this two-argument function first and
    // hide the four-argument helper of the enclosing namespace.
    return testing::Protoc(GARRISON_TEST_DATA_DIR "/messages", "codec_test.proto", mode, input);
}

template <class T>
const MessageType& ViewOf() {
    return MessageTypeOf(ClassType<T>());
}

std::shared_ptr<CodecPos> Pos(float x, float y, float z) {
    auto p = std::make_shared<CodecPos>();
    *p = {x, y, z};
    return p;
}

// Every field set to a value that is not its default, and the same content as protoc's text.
std::shared_ptr<CodecSample> FullSample() {
    auto s = std::make_shared<CodecSample>();
    s->id = 7;
    s->level = -5;
    // The cast comes before the shift, since shifting a 32-bit int by 40 is undefined. The value
    // lies outside the 32-bit range, so truncation would show.
    s->big = -(int64_t(1) << 40);
    s->count = 4000000000u;
    s->huge = std::numeric_limits<uint64_t>::max();
    s->delta = -3;
    s->bigDelta = std::numeric_limits<int64_t>::min();
    s->open = true;
    s->mask = 0xdeadbeef;
    // Eight different bytes, so a mistake in byte order cannot go unnoticed.
    s->stamp = 0x0102030405060708ull;
    s->offset = -2;
    s->bigOffset = -9;
    s->rate = 0.1f;
    s->precise = -2.5e300;
    s->name = "城 tower";
    // The zero byte would end a C string, and 0xff and 0x80 are negative where char is signed; all
    // four must survive as they are.
    s->blob = {0, 1, 0xff, 0x80};
    s->kind = CodecKind::WALL;
    // z stays at its default and is therefore missing from the text form as well.
    s->where = Pos(1.5f, -2, 0);
    s->ids = {1, 2, 3};
    // In a packed list -1 takes ten bytes, 0 one and 300 two, so the block is 13 bytes long. The 0
    // must be kept: leaving out defaults applies to single fields, not to elements.
    s->packedIds = {-1, 0, 300};
    s->weights = {0.5f, -1};
    // The empty string in the middle is an element too and must keep its place.
    s->tags = {"a", "", "c"};
    s->path = {Pos(1, 0, 0), Pos(0, 0, 3)};
    // As zigzag these are 1, 2 and 127, the last being the largest value that fits in one byte.
    s->packedDeltas = {-1, 1, -64};
    s->stamps = {1, 2};
    return s;
}

// The raw literal leaves the backslashes alone, so protoc resolves the octal escapes itself: 345
// 237 216 are the three UTF-8 bytes of the first character of the name.
const char* kFullSampleText = R"(
id: 7
level: -5
big: -1099511627776
count: 4000000000
huge: 18446744073709551615
delta: -3
bigDelta: -9223372036854775808
open: true
mask: 3735928559
stamp: 72623859790382856
offset: -2
bigOffset: -9
rate: 0.1
precise: -2.5e+300
name: "\345\237\216 tower"
blob: "\000\001\377\200"
kind: WALL
where { x: 1.5 y: -2 }
ids: 1 ids: 2 ids: 3
packedIds: -1 packedIds: 0 packedIds: 300
weights: 0.5 weights: -1
tags: "a" tags: "" tags: "c"
path { x: 1 } path { z: 3 }
packedDeltas: -1 packedDeltas: 1 packedDeltas: -64
stamps: 1 stamps: 2
)";

void ExpectSameAsFull(const CodecSample& s) {
    auto full = FullSample();
    EXPECT_EQ(s.id, full->id);
    EXPECT_EQ(s.level, full->level);
    EXPECT_EQ(s.big, full->big);
    EXPECT_EQ(s.count, full->count);
    EXPECT_EQ(s.huge, full->huge);
    EXPECT_EQ(s.delta, full->delta);
    EXPECT_EQ(s.bigDelta, full->bigDelta);
    EXPECT_EQ(s.open, full->open);
    EXPECT_EQ(s.mask, full->mask);
    EXPECT_EQ(s.stamp, full->stamp);
    EXPECT_EQ(s.offset, full->offset);
    EXPECT_EQ(s.bigOffset, full->bigOffset);
    EXPECT_EQ(s.rate, full->rate);
    EXPECT_EQ(s.precise, full->precise);
    EXPECT_EQ(s.name, full->name);
    EXPECT_EQ(s.blob, full->blob);
    EXPECT_EQ(s.kind, full->kind);
    // A failed ASSERT leaves just this function, which is enough to avoid following a null pointer
    // below.
    ASSERT_TRUE(s.where);
    EXPECT_EQ(s.where->x, 1.5f);
    EXPECT_EQ(s.where->y, -2.0f);
    EXPECT_EQ(s.ids, full->ids);
    EXPECT_EQ(s.packedIds, full->packedIds);
    EXPECT_EQ(s.weights, full->weights);
    EXPECT_EQ(s.tags, full->tags);
    ASSERT_EQ(s.path.size(), 2u);
    EXPECT_EQ(s.path[0]->x, 1.0f);
    EXPECT_EQ(s.path[1]->z, 3.0f);
    EXPECT_EQ(s.packedDeltas, full->packedDeltas);
    EXPECT_EQ(s.stamps, full->stamps);
}

std::string Hex(const std::string& bytes) {
    static const char* digits = "0123456789abcdef";
    std::string out;
    // The bytes are taken as unsigned because a negative char would give a negative index into
    // digits.
    for (unsigned char c : bytes) {
        out += digits[c >> 4];
        out += digits[c & 15];
        // A space follows the last byte as well, which is why literal expectations end in one.
        out += ' ';
    }
    return out;
}

TEST(MessageCodec, WritesEveryFieldKindAsProtocDoes) {
    std::string ours = Serialize(FullSample());
    std::string theirs = Protoc("--encode=codec.Sample", kFullSampleText);
    EXPECT_EQ(Hex(ours), Hex(theirs));
}

TEST(MessageCodec, ReadsEveryFieldKindThatProtocWrote) {
    auto s = Deserialize<CodecSample>(Protoc("--encode=codec.Sample", kFullSampleText));
    ASSERT_TRUE(s);
    ExpectSameAsFull(*s);
}

TEST(MessageCodec, LeavesOutDefaultsButAlwaysWritesRequiredFields) {
    // Only the required id goes out, even at 0; the empty lists and the absent message write nothing.
    auto empty = std::make_shared<CodecSample>();
    // Both sides are 08 00: the key of field 1 and its zero.
    EXPECT_EQ(Hex(Serialize(empty)), Hex(Protoc("--encode=codec.Sample", "id: 0")));
    // A field that does not occur reads as its default.
    auto read = Deserialize<CodecSample>(Serialize(empty));
    EXPECT_EQ(read->name, "");
    EXPECT_FALSE(read->where);
    EXPECT_TRUE(read->ids.empty());
    // A present message is written even when all its fields are defaults.
    empty->where = std::make_shared<CodecPos>();
    // Presence depends on the pointer and not on the contents: the empty message goes out as its
    // key 92 01 and the length 00.
    EXPECT_EQ(Hex(Serialize(empty)), Hex(Protoc("--encode=codec.Sample", "id: 0 where {}")));
    EXPECT_TRUE(Deserialize<CodecSample>(Serialize(empty))->where);
    // -0 is not the default 0: its sign survives.
    empty->rate = -0.0f;
    // -0.0f == 0 holds, so EXPECT_EQ could not tell them apart, and a writer that used == to
    // detect defaults would lose the field.
    EXPECT_TRUE(std::signbit(Deserialize<CodecSample>(Serialize(empty))->rate));
}

TEST(MessageCodec, NegativeInt32IsATenByteVarintNotZigzag) {
    auto s = std::make_shared<CodecSample>();
    s->id = -1;
    std::string bytes = Serialize(s);
    // An int32 is widened to 64 bits with its sign before encoding, and 64 bits in groups of seven
    // need ten bytes.
    ASSERT_EQ(bytes.size(), 11u); // key + ten bytes
    EXPECT_EQ(static_cast<unsigned char>(bytes[0]), 0x08);
    EXPECT_EQ(Deserialize<CodecSample>(bytes)->id, -1);
}

TEST(MessageCodec, RepeatedFieldsAreReadPackedOrUnpackedWhicheverWasWritten) {
    auto s = std::make_shared<CodecSample>();
    s->ids = {1, 2, 3};
    std::string bytes = Serialize(s);
    // Unpacked by default: three keys of field 19 (0x98 0x01), one element each.
    EXPECT_EQ(Hex(bytes), "08 00 98 01 01 98 01 02 98 01 03 ");
    // The same elements as one packed block (wire type 2) read the same, and so does the unpacked form of a
    // field declared packed.
    std::string packed = std::string("\x08\x00\x9a\x01\x03\x01\x02\x03", 8);
    // 9a 01 is field 19 with wire type 2, followed by the length 3 and the elements. The string is
    // built with an explicit size, because its second byte is zero and would end it early.
    EXPECT_EQ(Deserialize<CodecSample>(packed)->ids, (std::vector<int32_t>{1, 2, 3}));
    std::string unpackedOfPacked = std::string("\x08\x00\xa0\x01\x07\xa0\x01\x08", 8);
    EXPECT_EQ(Deserialize<CodecSample>(unpackedOfPacked)->packedIds, (std::vector<int32_t>{7, 8}));
}

TEST(MessageCodec, AnEmbeddedMessageThatOccursTwiceMerges) {
    std::string first = Protoc("--encode=codec.Sample", "id: 1 where { x: 1 } ids: 4");
    std::string second = Protoc("--encode=codec.Sample", "id: 2 where { y: 2 } ids: 5");
    // Two messages joined end to end read as one: a later scalar replaces the earlier one, lists
    // are appended to, and an embedded message is filled further instead of being made anew, so x
    // from the first part survives.
    auto s = Deserialize<CodecSample>(first + second);
    EXPECT_EQ(s->id, 2);
    EXPECT_EQ(s->where->x, 1.0f);
    EXPECT_EQ(s->where->y, 2.0f);
    EXPECT_EQ(s->ids, (std::vector<int32_t>{4, 5}));
}

TEST(MessageCodec, UnknownFieldsSurviveReadingAndWritingBack) {
    std::string full = Protoc("--encode=codec.Sample", kFullSampleText);
    auto old = Deserialize<CodecOldSample>(full);
    EXPECT_EQ(old->id, 7);
    EXPECT_EQ(old->name, "城 tower");
    // Shows that the fields this class does not declare were stored; false presumably plays no
    // part in the result checked here.
    ASSERT_TRUE(old->GetExtensionObject(false));
    old->id = 8; // a change to a known field goes out with the unknown ones
    auto back = Deserialize<CodecSample>(Serialize(old));
    // Undoes the change made above, so that the whole record can be compared with the full sample.
    back->id = 7;
    ExpectSameAsFull(*back);
    // protoc sees the same: the unknown fields are whole fields of the newer form.
    EXPECT_EQ(Protoc("--decode=codec.Sample", Serialize(back)), Protoc("--decode=codec.Sample", full));
}

TEST(MessageCodec, AClassWithoutAStoreDropsUnknownFieldsAndKeepsTheRest) {
    auto forgetful = Deserialize<CodecForgetfulSample>(Protoc("--encode=codec.Sample", kFullSampleText));
    EXPECT_EQ(forgetful->id, 7);
    // Encoding the two known fields through codec.OldSample gives the expected bytes, so nothing
    // of the unknown fields may be left over. The backslashes are doubled because this literal is
    // not raw.
    EXPECT_EQ(Hex(Serialize(forgetful)),
              Hex(Protoc("--encode=codec.OldSample", "id: 7 name: \"\\345\\237\\216 tower\"")));
}

TEST(MessageCodec, ATableFileIsTheBareContainer) {
    // No bytes at all is a valid message without fields, so the result is an empty table and not
    // null.
    auto table = Deserialize<CodecTable>("");
    ASSERT_TRUE(table);
    EXPECT_TRUE(table->records.empty());
    std::string file = Protoc("--encode=codec.Table", "records { id: 1 name: \"a\" } records { id: 2 level: -1 }");
    table = Deserialize<CodecTable>(file);
    ASSERT_EQ(table->records.size(), 2u);
    EXPECT_EQ(table->records[0]->name, "a");
    EXPECT_EQ(table->records[1]->level, -1);
    EXPECT_EQ(Serialize(table), file);
}

TEST(MessageCodec, MalformedInputIsAnErrorNamingWhereItWent) {
    struct Case {
        const char* what;
        std::string bytes;
        const char* error;
    };
    // The strings are given sizes because many contain zero bytes, and "ab" stands apart because a
    // hex escape would swallow its letters. To follow one case: 6d is 13 << 3 | 5, the float rate,
    // which needs four bytes and gets two. fb 07 is field 127 with wire type 3, the start of a
    // group.
    const Case cases[] = {
        {"key cut inside its varint", std::string("\x98", 1), "truncated varint"},
        {"value cut inside its varint", std::string("\x10\xff\xff", 3), "truncated varint"},
        {"varint of eleven bytes", std::string("\x10") + std::string(10, '\xff') + "\x01", "longer than 10 bytes"},
        {"string longer than the input",
         std::string("\x7a\x05"
                     "ab",
                     4),
         "runs past the end"},
        {"length near 2^63", std::string("\x7a\xff\xff\xff\xff\xff\xff\xff\xff\x7f", 10), "runs past the end"},
        {"fixed32 cut short", std::string("\x6d\x00\x00", 3), "runs past the end"},
        {"string sent as a varint", std::string("\x78\x01", 2), "wire type varint"},
        {"int32 sent as fixed64", std::string("\x11\0\0\0\0\0\0\0\0", 9), "wire type fixed64"},
        {"field number 0", std::string("\x00\x01", 2), "out of range"},
        {"a group", std::string("\xfb\x07\xfc\x07", 4), "not supported"},
        {"embedded message cut short", std::string("\x92\x01\x05\x0d\x00", 5), "runs past the end"},
        {"bad inside an embedded message", std::string("\x92\x01\x02\x0d\x00", 5), "reading codec.Pos"},
        {"packed block of odd size", std::string("\xaa\x01\x03\x00\x00\x80", 6), "runs past the end"},
        {"unknown field cut short", std::string("\xf8\x07", 2), "truncated varint"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            Deserialize<CodecSample>(c.bytes);
            ADD_FAILURE() << "no error";
        } catch (const MessageError& e) {
            EXPECT_NE(std::string(e.what()).find(c.error), std::string::npos) << e.what();
        }
    }
}

TEST(MessageCodec, DamagedBytesReadAsAnErrorOrAValueNeverACrash) {
    // Seeded, so a failure repeats: bytes flipped, cut and inserted in a real table file.
    std::string file =
        Protoc("--encode=codec.Table", std::string("records {") + kFullSampleText + "} records { id: 2 }");
    // The standard fixes the sequence that mt19937 yields for a seed, so a failing round is the
    // same on each platform.
    std::mt19937 random(12345);
    int refused = 0;
    for (int round = 0; round < 3000; ++round) {
        std::string damaged = file;
        for (int changes = 1 + static_cast<int>(random() % 4); changes > 0; --changes) {
            size_t at = random() % damaged.size();
            switch (random() % 3) {
            case 0:
                damaged[at] = static_cast<char>(random());
                break;
            case 1:
                // Cuts the rest off, and leaves nothing when at is 0.
                damaged.resize(at);
                break;
            default:
                damaged.insert(at, 1, static_cast<char>(random()));
                break;
            }
            // The next round takes a remainder by the size, which must not be zero. The substitute
            // is a lone key for records with its length missing.
            if (damaged.empty()) damaged = "\x0a";
        }
        try {
            auto table = Deserialize<CodecTable>(damaged);
            Serialize(table); // whatever was read can be written again
        } catch (const MessageError&) {
            ++refused;
        }
    }
    // Guards the test itself: with no refusals, the damage would not have exercised the error
    // paths.
    EXPECT_GT(refused, 0);
}

TEST(MessageCodec, NestingIsBoundedBothWays) {
    // A hostile input nested far deeper than any table: refused, not a stack overflow.
    std::string inner;
    // Builds from the innermost message outwards, putting the key 12 (field 2, children) and a
    // length before what is there: 12 00, then 12 02 12 00, and so on. The result is well formed
    // apart from its depth.
    for (int i = 0; i < kMaxMessageDepth + 5; ++i) {
        std::string length;
        size_t n = inner.size();
        // Writes the length as a varint, seven bits at a time from the low end, with the high bit
        // set while more follow: 300 becomes ac 02. The do loop makes length 0 still give one
        // byte.
        do {
            unsigned char b = n & 0x7f;
            n >>= 7;
            length.push_back(static_cast<char>(n ? b | 0x80 : b));
        } while (n);
        inner = "\x12" + length + inner;
    }
    EXPECT_THROW(Deserialize<CodecTree>(inner), MessageError);
    // A record that contains itself cannot be written: refused, not endless.
    auto loop = std::make_shared<CodecTree>();
    loop->children.push_back(loop);
    EXPECT_THROW(Serialize(loop), MessageError);
    // Breaks the ownership cycle, as the node would otherwise keep itself alive.
    loop->children.clear();
    // A tree of ordinary depth round-trips.
    auto tree = std::make_shared<CodecTree>();
    tree->value = 1;
    auto child = std::make_shared<CodecTree>();
    child->value = 2;
    // This child holds nothing but defaults, yet it must still be written, or the tree would come
    // back one level short.
    child->children.push_back(std::make_shared<CodecTree>());
    tree->children.push_back(child);
    auto back = Deserialize<CodecTree>(Serialize(tree));
    ASSERT_EQ(back->children.size(), 1u);
    EXPECT_EQ(back->children[0]->value, 2);
    EXPECT_EQ(back->children[0]->children.size(), 1u);
    EXPECT_EQ(Protoc("--decode=codec.Tree", Serialize(tree)),
              "value: 1\nchildren {\n  value: 2\n  children {\n  }\n}\n");
}

TEST(MessageCodec, AClassNoMessageCanBeIsRefusedByMember) {
    struct Case {
        const TypeInfo& type;
        const char* error;
    };
    const Case cases[] = {
        {ClassType<CodecTwiceNumbered>(), "field number 3 to both a and b"},
        {ClassType<CodecUnsignedZigzag>(), "member a of codec.UnsignedZigzag: zigzag needs a signed integer"},
        {ClassType<CodecPackedText>(), "member a of codec.PackedText: only a repeated number field can be packed"},
        {ClassType<CodecMapField>(), "member a of codec.MapField: type Dictionary<String,Int32> cannot be"},
        {ClassType<CodecNothingNumbered>(), "has no member with a field number"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type.FullName());
        // The second attempt must fail with the same error; a view left in a cache by the first
        // one would be returned without any.
        for (int attempt = 0; attempt < 2; ++attempt) { // a refused view is not kept half-built
            try {
                MessageTypeOf(c.type);
                ADD_FAILURE() << "no error";
            } catch (const MessageError& e) {
                EXPECT_NE(std::string(e.what()).find(c.error), std::string::npos) << e.what();
            }
        }
    }
}

} // namespace
} // namespace garrison::testing
