// The parts of the hot message views that need no loaded assembly: the runtime's type names taken apart, and
// the encoding a member's type and options give.

#include "scripthost/hot_message_codec.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace garrison {
namespace {

// Checks the two steps that turn a message member's runtime type name into a wire encoding.
// ParseRuntimeTypeName splits the text into a name with nested arguments and drops the assemblies.
// HotMessageScalar then combines that parsed name with the member's enumeration mark and option
// flags. Bad type text raises std::invalid_argument, while a type or option that no field can have
// raises MessageError.
TEST(RuntimeTypeNames, AreTakenApartWithoutTheirAssemblies) {
    struct Case {
        const char* text;
        const char* written; // RuntimeTypeName::Text()
        // True for a List`1 and for a single array, even an array of lists. An array of arrays and
        // a dictionary are not lists.
        bool list;
    };
    // A comma has two meanings here. Inside an argument's own brackets, as in [System.Int32,
    // mscorlib], it starts the assembly to drop; in a singly bracketed list, as in [System.String,
    // GameData.Kind], it separates two arguments.
    const Case cases[] = {
        {"System.Int32", "System.Int32", false},
        {"GameData.Outer+Inner", "GameData.Outer+Inner", false},
        {"System.Byte[]", "System.Byte[]", true},
        {"GameData.PosInfo[][]", "GameData.PosInfo[][]", false},
        {"System.Collections.Generic.List`1[[GameData.PosInfo, HotFix_Project, Version=0.0.0.0, Culture=neutral, "
         "PublicKeyToken=null]]",
         "System.Collections.Generic.List`1[GameData.PosInfo]", true},
        {"System.Collections.Generic.List`1[System.Int32]", "System.Collections.Generic.List`1[System.Int32]", true},
        {"System.Collections.Generic.Dictionary`2[[System.Int32, mscorlib],[System.Collections.Generic.List`1[["
         "System.String, mscorlib]], mscorlib]]",
         "System.Collections.Generic.Dictionary`2[System.Int32,System.Collections.Generic.List`1[System.String]]",
         false},
        {"System.Collections.Generic.Dictionary`2[System.String, GameData.Kind]",
         "System.Collections.Generic.Dictionary`2[System.String,GameData.Kind]", false},
        {"System.Collections.Generic.List`1[[GameData.PosInfo, HotFix_Project]][]",
         "System.Collections.Generic.List`1[GameData.PosInfo][]", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        RuntimeTypeName name = ParseRuntimeTypeName(c.text);
        EXPECT_EQ(name.Text(), c.written);
        EXPECT_EQ(name.IsList(), c.list);
    }
    // Row 6 is the dictionary of lists, picked by position, so a row inserted before it shifts
    // this index.
    RuntimeTypeName map = ParseRuntimeTypeName(cases[6].text);
    ASSERT_EQ(map.arguments.size(), 2u);
    EXPECT_EQ(map.arguments[1].arguments[0].name, "System.String");
}

TEST(RuntimeTypeNames, TextThatIsNoTypeNameIsRefused) {
    // In order: no text, an array without an element, a two-dimensional array, brackets left open,
    // text after the closing bracket, and a closing bracket never opened.
    for (const char* text : {"", "[]", "System.Int32[,]", "System.Collections.Generic.List`1[[GameData.PosInfo",
                             "System.Collections.Generic.List`1[]x", "A]"}) {
        SCOPED_TRACE(text);
        EXPECT_THROW(ParseRuntimeTypeName(text), std::invalid_argument);
    }
}

TEST(HotMessageScalars, ComeFromTheTypeNameAndTheAttributesOptions) {
    using namespace message;
    struct Case {
        const char* type;
        bool isEnum;
        uint8_t flags;
        // Empty when the type is an embedded message and so has no scalar encoding.
        std::optional<MessageScalar> scalar;
    };
    // Zigzag and fixed change the encoding: Int32 becomes SInt32 or SFixed32. Required and packed
    // leave it alone, as the Int32 row with fixed and required and the packed Single row show.
    // System.Byte[] is one Bytes scalar although its parsed name counts as a list.
    const Case cases[] = {
        {"System.Int32", false, 0, MessageScalar::Int32},
        {"System.Int32", false, kZigZag, MessageScalar::SInt32},
        {"System.Int32", false, kFixed | kRequired, MessageScalar::SFixed32},
        {"System.Int64", false, kZigZag, MessageScalar::SInt64},
        {"System.UInt32", false, kFixed, MessageScalar::Fixed32},
        {"System.UInt64", false, 0, MessageScalar::UInt64},
        {"System.Boolean", false, 0, MessageScalar::Bool},
        {"System.Single", false, kPacked, MessageScalar::Float},
        {"System.Double", false, 0, MessageScalar::Double},
        {"System.String", false, 0, MessageScalar::String},
        {"System.Byte[]", false, 0, MessageScalar::Bytes},
        {"GameData.Kind", true, 0, MessageScalar::Enum},
        {"GameData.PosInfo", false, 0, std::nullopt}, // an embedded message class
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        // The name alone cannot tell GameData.Kind from GameData.PosInfo; isEnum makes the first
        // an Enum and leaves the second without a scalar.
        HotMessageMember member{.name = "m", .typeName = c.type, .isEnum = c.isEnum, .number = 1, .flags = c.flags};
        EXPECT_EQ(HotMessageScalar(member, ParseRuntimeTypeName(c.type)), c.scalar);
    }
}

TEST(HotMessageScalars, TypesAndOptionsNoFieldCanHaveAreRefusedByMember) {
    using namespace message;
    struct Case {
        const char* type;
        bool isEnum;
        uint8_t flags;
    };
    // Zigzag is refused on unsigned and enumeration types, fixed on text, and the two together
    // even on Int32, which accepts either alone. The last three rows fail by type with no flags
    // set; unlike System.Byte[], System.Int32[] is no scalar.
    const Case cases[] = {
        {"System.UInt32", false, kZigZag}, {"System.Int32", false, kZigZag | kFixed}, {"System.String", false, kFixed},
        {"GameData.Kind", true, kZigZag},  {"System.DateTime", false, 0},             {"System.Int32[]", false, 0},
        {"System.Char", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        HotMessageMember member{.name = "Level", .typeName = c.type, .isEnum = c.isEnum, .number = 1, .flags = c.flags};
        try {
            HotMessageScalar(member, ParseRuntimeTypeName(c.type));
            // Reached only when nothing was thrown. It records the failure without leaving the
            // loop, so the remaining rows still run.
            ADD_FAILURE() << "no error";
        } catch (const MessageError& e) {
            // The message has to name the member, not just the type, so that a bad declaration can
            // be found in its class.
            EXPECT_NE(std::string(e.what()).find("member Level"), std::string::npos) << e.what();
        }
    }
}

} // namespace
} // namespace garrison
