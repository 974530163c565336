// The JSON object mapper on records shaped like the master server's answers: members by name, exact whole
// numbers, lists, maps with number keys, and errors that say where.

#include "engine/json_mapping.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>

namespace garrison::testing {
namespace {

// The number 2 is skipped, so a constant's value and its place in the list differ: Full is 3 at
// index 2. A key "3" read as Full therefore shows that the value was matched, not the index.
enum class JsonState { Closed = 0, Open = 1, Full = 3 };

struct JsonAddress {
    int32_t id = 0;
    std::string ip;
    int32_t port = 0;
    std::string resourceaddress;
    // JSON object keys are strings, so each key here has to be parsed from text into an int32_t,
    // sign included: "-2" becomes -2.
    std::map<int32_t, int32_t> HostServerMap;
    std::string Describe() const { return "id:" + std::to_string(id) + ",ip:" + ip; }
};

struct JsonServer {
    int32_t svrid = 0;
    std::string svrname;
    JsonState state = JsonState::Closed;
    float load = 0;
    double opened = 0;
    bool recommended = false;
    // Holds values above 2^53, which a double cannot represent one by one, so a reader that passed
    // numbers through double would not bring 18446744073709551615 back exactly.
    uint64_t bigId = 0;
    int64_t signedBig = 0;
    uint8_t slot = 0;
};

struct JsonRole {
    int32_t uid = 0;
    std::string name;
};

// Gathers the shapes that nest: lists and maps of values, shared records that may be null, a
// callable and a computed member. The path in an error message is tested mostly on this type.
struct JsonAccount {
    int32_t code = 0;
    std::vector<std::shared_ptr<JsonRole>> data;
    std::shared_ptr<JsonRole> current;
    std::map<std::string, std::vector<int32_t>> groups;
    // Keys read either as a constant's name or as its number, but are written as the number: Full
    // goes out as "3".
    std::map<JsonState, std::string> notes;
    std::function<void()> onChange; // not data: never in JSON
    int32_t Count() const { return static_cast<int32_t>(data.size()); }
};

struct JsonChild : JsonRole {
    int32_t level = 1;
};

// Holds its own type through shared_ptr, so it can be nested to any depth and can even contain
// itself. A test that builds such a cycle must break it again, or the records keep each other
// alive.
struct JsonNode {
    int32_t value = 0;
    std::vector<std::shared_ptr<JsonNode>> next;
};

// Lists reached through getters only, one of them filled by the constructor.
struct JsonRoster {
    // The 9 lets a test tell three outcomes apart: a list that was replaced, one that was appended
    // to, and one the text did not mention, which still holds 9.
    std::vector<int32_t> ids{9};
    std::vector<std::shared_ptr<JsonRole>> roles;
    // Returns a reference to the list itself, so the mapper can change the contents through the
    // getter although there is no setter.
    std::vector<int32_t>& Ids() { return ids; }
    std::vector<std::shared_ptr<JsonRole>>& Roles() { return roles; }
};

} // namespace

// The quoted name is the one that error messages use, as in "is not a constant of jsontest.State".
GARRISON_ENUM_NAMED(JsonState, "jsontest.State", Closed, Open, Full)

GARRISON_REFLECT_NAMED(JsonAddress, "jsontest.Address") {
    r.Property("id", &JsonAddress::id);
    r.Property("ip", &JsonAddress::ip);
    r.Property("port", &JsonAddress::port);
    r.Property("resourceaddress", &JsonAddress::resourceaddress);
    r.Field("HostServerMap", &JsonAddress::HostServerMap);
    r.Method("ToString", &JsonAddress::Describe);
}

GARRISON_REFLECT_NAMED(JsonServer, "jsontest.Server") {
    r.Field("svrid", &JsonServer::svrid);
    r.Field("svrname", &JsonServer::svrname);
    r.Field("state", &JsonServer::state);
    r.Field("load", &JsonServer::load);
    r.Field("opened", &JsonServer::opened);
    r.Field("recommended", &JsonServer::recommended);
    r.Field("bigId", &JsonServer::bigId);
    r.Field("signedBig", &JsonServer::signedBig);
    r.Field("slot", &JsonServer::slot);
}

GARRISON_REFLECT_NAMED(JsonRole, "jsontest.Role") {
    r.Field("uid", &JsonRole::uid);
    r.Field("name", &JsonRole::name);
}

GARRISON_REFLECT_NAMED(JsonAccount, "jsontest.Account") {
    r.Field("code", &JsonAccount::code);
    r.Field("data", &JsonAccount::data);
    r.Field("current", &JsonAccount::current);
    r.Field("groups", &JsonAccount::groups);
    r.Field("notes", &JsonAccount::notes);
    // Registered although JSON cannot carry a callable: naming it in the input gives an error,
    // while the writer leaves it out without one.
    r.Field("onChange", &JsonAccount::onChange);
    // A getter that returns a value and has no setter makes the member read-only: it is written,
    // and input that contains it is refused.
    r.Property("Count", &JsonAccount::Count);
}

GARRISON_REFLECT_NAMED(JsonChild, "jsontest.Child") {
    // The base's members are taken in ahead of this type's own, which puts uid and name before
    // level in the output.
    r.Base<JsonRole>();
    r.Field("level", &JsonChild::level);
}

GARRISON_REFLECT_NAMED(JsonNode, "jsontest.Node") {
    r.Field("value", &JsonNode::value);
    r.Field("next", &JsonNode::next);
}

GARRISON_REFLECT_NAMED(JsonRoster, "jsontest.Roster") {
    // Unlike Count above, this getter yields a mutable reference to a list, which makes the member
    // fillable without a setter.
    r.Property("ids", &JsonRoster::Ids);
    r.Property("roles", &JsonRoster::Roles);
}

namespace {

using Addresses = std::vector<std::shared_ptr<JsonAddress>>;

TEST(JsonMapping, FillsRecordsByMemberNameAndIgnoresMembersTheyLack) {
    auto list = FromJson<Addresses>(R"([
        {"id": 3, "ip": "127.0.0.1", "port": 8001, "photoip": "ignored", "HostServerMap": {"1": 10, "-2": 20}},
        {"ip": "10.0.0.2"}
    ])");
    // ASSERT rather than EXPECT, because the lines below index the list and would run past its end
    // if it were short.
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0]->id, 3);
    EXPECT_EQ(list[0]->ip, "127.0.0.1");
    EXPECT_EQ(list[0]->port, 8001);
    EXPECT_EQ(list[0]->HostServerMap, (std::map<int32_t, int32_t>{{1, 10}, {-2, 20}}));
    // Members the text leaves out keep what the constructor gave them.
    EXPECT_EQ(list[1]->port, 0);
    EXPECT_TRUE(list[1]->HostServerMap.empty());
    EXPECT_TRUE(FromJson<Addresses>("[]").empty());
}

// Null at the top level gives a null pointer, a null list member becomes an empty list, and a null
// record member stays a null pointer. None of them is an error.
TEST(JsonMapping, NullGivesNoRecord) {
    EXPECT_EQ(FromJson<std::shared_ptr<JsonAccount>>("null"), nullptr);
    auto account = FromJson<std::shared_ptr<JsonAccount>>(R"({"code": 2, "data": null, "current": null})");
    ASSERT_TRUE(account);
    EXPECT_EQ(account->code, 2);
    EXPECT_TRUE(account->data.empty());
    EXPECT_FALSE(account->current);
}

// The integers sit at the edge of their types, so a detour through a narrower or a floating type
// would change at least one of them.
TEST(JsonMapping, ScalarsOfEveryKind) {
    auto s = FromJson<std::shared_ptr<JsonServer>>(R"({"svrid": -2147483648, "svrname": "一区", "state": "Full",
        "load": 0.1, "opened": 1e300, "recommended": true, "bigId": 18446744073709551615,
        "signedBig": -9223372036854775808, "slot": 255})");
    EXPECT_EQ(s->svrid, std::numeric_limits<int32_t>::min());
    EXPECT_EQ(s->svrname, "一区");
    EXPECT_EQ(s->state, JsonState::Full);
    // Compared exactly: the text 0.1 has to arrive at the same float that the compiler makes of
    // 0.1f.
    EXPECT_EQ(s->load, 0.1f);
    EXPECT_EQ(s->opened, 1e300);
    EXPECT_TRUE(s->recommended);
    EXPECT_EQ(s->bigId, std::numeric_limits<uint64_t>::max());
    EXPECT_EQ(s->signedBig, std::numeric_limits<int64_t>::min());
    EXPECT_EQ(s->slot, 255);
    // An enumeration reads from its number too.
    EXPECT_EQ(FromJson<std::shared_ptr<JsonServer>>(R"({"state": 1})")->state, JsonState::Open);
}

// Most range cases lie one step beyond the limit, such as 2147483648 for an int32_t or 256 for a
// uint8_t, so wrapping or clamping would show. Values of the wrong kind are not converted either:
// "7" is no number and 1 is no boolean.
TEST(JsonMapping, WholeNumbersFitExactlyOrAreRefused) {
    struct Case {
        const char* text;
        const char* error;
    };
    const Case cases[] = {
        {R"({"svrid": 2147483648})", "svrid: 2147483648 is out of range for Int32"},
        {R"({"svrid": -2147483649})", "svrid: -2147483649 is out of range for Int32"},
        {R"({"svrid": 7.9})", "svrid: expected a whole number, got 7.9"},
        {R"({"svrid": "7"})", "svrid: expected a whole number, got \"7\""},
        {R"({"slot": 256})", "slot: 256 is out of range for Byte"},
        {R"({"bigId": -1})", "bigId: -1 is out of range for UInt64"},
        {R"({"load": 1e39})", "load: 1e+39 is out of range for Single"},
        {R"({"recommended": 1})", "recommended: expected true or false, got 1"},
        {R"({"svrname": 5})", "svrname: expected a string, got 5"},
        {R"({"state": "Half"})", "state: \"Half\" is not a constant of jsontest.State"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        try {
            FromJson<std::shared_ptr<JsonServer>>(c.text);
            // Reached only if FromJson returned; without it a case that raised no error would pass
            // silently.
            ADD_FAILURE() << "no error";
        } catch (const JsonMappingError& e) {
            // Looks for a part of the message, so wording around it may change. The full message
            // is printed when the part is missing.
            EXPECT_NE(std::string(e.what()).find(c.error), std::string::npos) << e.what();
        }
    }
}

TEST(JsonMapping, ErrorsNameTheMemberPathAndMalformedTextIsAnError) {
    struct Case {
        const char* text;
        const char* error;
    };
    // Paths join members with dots and number list elements from zero: in the first case the
    // second element's uid is bad, hence data[1].uid. Map keys appear as members do, as in
    // groups.a[1]. Errors in the text itself are reported as malformed JSON instead.
    const Case cases[] = {
        {R"({"data": [{"uid": 1}, {"uid": "x"}]})", "data[1].uid: expected a whole number"},
        {R"({"groups": {"a": [1, true]}})", "groups.a[1]: expected a whole number"},
        {R"({"notes": {"Middle": "x"}})", "notes.Middle: key \"Middle\" is not a whole number"},
        {R"({"data": {"uid": 1}})", "data: expected an array"},
        {R"({"current": [1]})", "current: expected an object for jsontest.Role"},
        {R"({"Count": 3})", "Count: a read-only member of jsontest.Account"},
        {R"({"onChange": 3})", "onChange: a member of jsontest.Account that JSON cannot set"},
        {R"({"code": 1,})", "malformed JSON"},
        {R"({"code": 1} trailing)", "malformed JSON"},
        {"", "malformed JSON"},
        {R"({"code": 1e999})", "malformed JSON"}, // too large for any number type
        {"[1]", "expected an object for jsontest.Account"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        try {
            FromJson<std::shared_ptr<JsonAccount>>(c.text);
            ADD_FAILURE() << "no error";
        } catch (const JsonMappingError& e) {
            EXPECT_NE(std::string(e.what()).find(c.error), std::string::npos) << e.what();
        }
    }
}

TEST(JsonMapping, AGetOnlyListIsRefilledInPlaceNotAppendedTo) {
    auto roster = FromJson<std::shared_ptr<JsonRoster>>(R"({"ids": [1, 2], "roles": [{"uid": 5}, null]})");
    EXPECT_EQ(roster->ids, (std::vector<int32_t>{1, 2})) << "the constructor's 9 is replaced";
    ASSERT_EQ(roster->roles.size(), 2u);
    EXPECT_EQ(roster->roles[0]->uid, 5);
    EXPECT_FALSE(roster->roles[1]);
    // An empty list and null both clear the constructor's 9, whereas leaving the member out, two
    // lines further on, keeps it.
    EXPECT_TRUE(FromJson<std::shared_ptr<JsonRoster>>(R"({"ids": []})")->ids.empty());
    EXPECT_TRUE(FromJson<std::shared_ptr<JsonRoster>>(R"({"ids": null})")->ids.empty());
    EXPECT_EQ(FromJson<std::shared_ptr<JsonRoster>>(R"({})")->ids, (std::vector<int32_t>{9}));
    // The roster's own output is valid input: get-only lists are written and refilled, including
    // the null element in roles.
    EXPECT_EQ(FromJson<std::shared_ptr<JsonRoster>>(ToJson(roster))->ids, roster->ids);
    struct Case {
        const char* text;
        const char* error;
    };
    const Case cases[] = {
        {R"({"ids": 3})", "ids: expected an array, got 3"},
        {R"({"ids": {"a": 1}})", "ids: expected an array"},
        {R"({"ids": [1, "x"]})", "ids[1]: expected a whole number"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        try {
            FromJson<std::shared_ptr<JsonRoster>>(c.text);
            ADD_FAILURE() << "no error";
        } catch (const JsonMappingError& e) {
            EXPECT_NE(std::string(e.what()).find(c.error), std::string::npos) << e.what();
        }
    }
}

// A key must be the plain decimal form of a number in range. "007" and "7.0" are refused, and so
// is 4294967297, which is 2^32 + 1 and would turn into 1 if it were cut to 32 bits.
TEST(JsonMapping, MapKeysAreWholeNumbersOrEnumerationConstants) {
    auto address = FromJson<std::shared_ptr<JsonAddress>>(R"({"HostServerMap": {"-7": 1, "2147483647": 2}})");
    EXPECT_EQ(address->HostServerMap, (std::map<int32_t, int32_t>{{-7, 1}, {2147483647, 2}}));
    EXPECT_THROW(FromJson<std::shared_ptr<JsonAddress>>(R"({"HostServerMap": {"007": 1}})"), JsonMappingError);
    EXPECT_THROW(FromJson<std::shared_ptr<JsonAddress>>(R"({"HostServerMap": {"7.0": 1}})"), JsonMappingError);
    EXPECT_THROW(FromJson<std::shared_ptr<JsonAddress>>(R"({"HostServerMap": {"1x": 1}})"), JsonMappingError);
    EXPECT_THROW(FromJson<std::shared_ptr<JsonAddress>>(R"({"HostServerMap": {"4294967297": 1}})"),
                 JsonMappingError);
    // A name and a number may be mixed as keys of one map; "3" selects Full by its value.
    auto account = FromJson<std::shared_ptr<JsonAccount>>(R"({"notes": {"Open": "o", "3": "f"}})");
    EXPECT_EQ(account->notes, (std::map<JsonState, std::string>{{JsonState::Open, "o"}, {JsonState::Full, "f"}}));
}

TEST(JsonMapping, WritesMembersInDeclarationOrderAndReadsItsOwnTextBack) {
    auto account = std::make_shared<JsonAccount>();
    account->code = 1;
    auto role = std::make_shared<JsonRole>();
    role->uid = 42;
    role->name = "he said \"hi\"";
    // The same record twice on purpose: sharing is not a cycle, so the record is simply written
    // out in full at both places.
    account->data = {role, role};
    // Given as b then a, but std::map sorts its keys, so the expected text has a first.
    account->groups = {{"b", {1, 2}}, {"a", {}}};
    account->notes = {{JsonState::Full, "f"}};
    account->onChange = [] {};
    std::string text = ToJson(account);
    EXPECT_EQ(text, R"({"code":1,"data":[{"uid":42,"name":"he said \"hi\""},{"uid":42,"name":"he said \"hi\""}],)"
                    R"("current":null,"groups":{"a":[],"b":[1,2]},"notes":{"3":"f"},"Count":2})");
    // The read-only Count is written but cannot be read back: the rest round-trips.
    std::string writable = text.substr(0, text.find(R"(,"Count")")) + "}";
    // Count has to be cut from the text first, since reading it back is an error.
    auto back = FromJson<std::shared_ptr<JsonAccount>>(writable);
    // The comparison includes Count again, because it is computed from the two elements that data
    // regained.
    EXPECT_EQ(ToJson(back), text);
    EXPECT_NE(ToJson(account, true).find("\n  \"code\": 1"), std::string::npos);
}

TEST(JsonMapping, FloatsGoOutInTheirShortestFormAndNonNumbersAreRefused) {
    auto s = std::make_shared<JsonServer>();
    s->load = 0.1f;
    s->opened = 0.1;
    std::string text = ToJson(s);
    // Going through double would print 0.10000000149011612. The shortest digits that still
    // identify the float are 0.1, and those read back to the same value.
    EXPECT_NE(text.find(R"("load":0.1,)"), std::string::npos) << text;
    EXPECT_NE(text.find(R"("opened":0.1,)"), std::string::npos) << text;
    EXPECT_EQ(FromJson<std::shared_ptr<JsonServer>>(text)->load, 0.1f);
    // JSON has no notation for NaN or infinity, so the writer throws instead of producing text
    // that a parser would reject.
    s->load = std::numeric_limits<float>::quiet_NaN();
    EXPECT_THROW(ToJson(s), JsonMappingError);
    s->load = std::numeric_limits<float>::infinity();
    EXPECT_THROW(ToJson(s), JsonMappingError);
}

TEST(JsonMapping, BaseClassMembersComeFirst) {
    auto child = std::make_shared<JsonChild>();
    child->uid = 5;
    EXPECT_EQ(ToJson(child), R"({"uid":5,"name":"","level":1})");
    auto back = FromJson<std::shared_ptr<JsonChild>>(R"({"level": 3, "uid": 9})");
    EXPECT_EQ(back->uid, 9);
    EXPECT_EQ(back->level, 3);
}

TEST(JsonMapping, NestingIsBoundedBothWays) {
    std::string deep(100000, '[');
    EXPECT_THROW(FromJson<std::shared_ptr<JsonNode>>(deep), JsonMappingError);
    std::string nested;
    // Every round opens an object and an array, which makes 2 * kMaxJsonDepth + 1 levels with the
    // innermost object. The text is well formed, so depth is the one reason to refuse it.
    for (int i = 0; i < kMaxJsonDepth; ++i) nested += R"({"next":[)";
    nested += "{}";
    for (int i = 0; i < kMaxJsonDepth; ++i) nested += "]}";
    EXPECT_THROW(FromJson<std::shared_ptr<JsonNode>>(nested), JsonMappingError);
    // A record that contains itself cannot be written: refused, not endless.
    auto loop = std::make_shared<JsonNode>();
    loop->next.push_back(loop);
    EXPECT_THROW(ToJson(loop), JsonMappingError);
    // The node owns itself through shared_ptr; clearing the list breaks that cycle so that it can
    // be freed.
    loop->next.clear();
    // Ordinary nesting reads.
    auto tree = FromJson<std::shared_ptr<JsonNode>>(R"({"value":1,"next":[{"value":2,"next":[{}]}]})");
    EXPECT_EQ(tree->next[0]->value, 2);
    // The innermost {} comes back with its default value and an empty list, since the writer puts
    // out members that hold defaults too.
    EXPECT_EQ(ToJson(tree), R"({"value":1,"next":[{"value":2,"next":[{"value":0,"next":[]}]}]})");
}

TEST(JsonMapping, TypesJsonCannotHoldAreRefusedByName) {
    EXPECT_THROW(JsonTypeOf(TypeOf<std::function<void()>>()), JsonMappingError);
    try {
        // The vector by itself could be held; the refusal comes from its element type, so the
        // check has to look inside containers.
        JsonTypeOf(TypeOf<std::vector<std::function<void()>>>());
        ADD_FAILURE() << "no error";
    } catch (const JsonMappingError& e) {
        EXPECT_NE(std::string(e.what()).find("cannot be held in JSON"), std::string::npos) << e.what();
    }
}

} // namespace
} // namespace garrison::testing
