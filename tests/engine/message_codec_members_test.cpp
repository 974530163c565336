// The codec reads plain data members in place; members that only look like a field's natural type (a list
// shared by pointer, an accessor property, a member of a derived instance) go through reflection, with the
// same result.

#include "engine/message_codec.h"

#include <gtest/gtest.h>

namespace garrison::testing {
namespace {

struct MembersSample : ExtensibleMessage {
    int32_t id = 0;
    std::vector<std::string> names;
    std::shared_ptr<std::vector<int32_t>> shared = std::make_shared<std::vector<int32_t>>();
    float scale = 0;
    float Scale() const { return scale; }
    void SetScale(float v) { scale = v; }
};

struct MembersDerived : MembersSample {
    int32_t extra = 0;
};

GARRISON_REFLECT_NAMED(MembersSample, "codec.MembersSample") {
    r.Base<ExtensibleMessage>();
    r.Constructor<>();
    r.Property("id", &MembersSample::id).Number(1);
    r.Property("names", &MembersSample::names).Number(2);
    r.Field("shared", &MembersSample::shared).Number(3);
    r.Property("Scale", &MembersSample::Scale, &MembersSample::SetScale).Number(4);
}

GARRISON_REFLECT_NAMED(MembersDerived, "codec.MembersDerived") {
    r.Base<MembersSample>();
    r.Constructor<>();
    r.Property("extra", &MembersDerived::extra).Number(5);
}

std::string Bytes(std::initializer_list<int> bytes) {
    std::string out;
    for (int b : bytes)
        out.push_back(static_cast<char>(b));
    return out;
}

// id 300, names "a" and "bc", shared 5 and 6 (one unpacked, one packed), Scale 1.5, extra -1.
const std::string kBytes =
    Bytes({0x08, 0xac, 0x02, 0x12, 0x01, 'a',  0x12, 0x02, 'b',  'c',  0x18, 0x05, 0x1a, 0x01, 0x06, 0x25,
           0x00, 0x00, 0xc0, 0x3f, 0x28, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0x01});

TEST(CodecMembers, PlainSharedAndAccessorMembersReadAlike) {
    auto derived = Deserialize<MembersDerived>(kBytes);
    EXPECT_EQ(derived->id, 300);
    EXPECT_EQ(derived->names, (std::vector<std::string>{"a", "bc"}));
    ASSERT_TRUE(derived->shared);
    EXPECT_EQ(*derived->shared, (std::vector<int32_t>{5, 6}));
    EXPECT_EQ(derived->scale, 1.5f);
    EXPECT_EQ(derived->extra, -1);
    // The base class alone keeps what it does not declare.
    auto base = Deserialize<MembersSample>(kBytes);
    EXPECT_EQ(base->id, 300);
    EXPECT_EQ(*base->shared, (std::vector<int32_t>{5, 6}));
    ASSERT_TRUE(base->GetExtensionObject(false));
    EXPECT_EQ(base->GetExtensionObject(false)->Fields().size(), 1u);
}

TEST(CodecMembers, AMessageReadIntoAnInstanceOfADerivedClassFillsItsBaseMembers) {
    auto derived = std::make_shared<MembersDerived>();
    MergeMessage(MessageTypeOf(ClassType<MembersSample>()), ToValue(derived), kBytes.substr(0, 12));
    EXPECT_EQ(derived->id, 300);
    EXPECT_EQ(derived->names, (std::vector<std::string>{"a", "bc"}));
    EXPECT_EQ(*derived->shared, (std::vector<int32_t>{5}));
}

} // namespace
} // namespace garrison::testing
