// The argument texts of animation events, read without any assembly loaded.

#include "scripthost/hot_behaviour_adapter.h"

#include "engine/reflect.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace garrison {
namespace {

TEST(AnimationEventTexts, ItemsGiveTheirValuesInOrder) {
    struct Row {
        const char* text;
        std::vector<Value> values;
    };
    const Row rows[] = {
        {"int=3,string=\"abc\",bool=true", {ToValue<int32_t>(3), Value::Text("abc"), Value::Boolean(true)}},
        {"float = 2.5 ,int=1", {ToValue(2.5f), ToValue<int32_t>(1)}},         // spaces around "=" and before ","
        {"int=1 2", {ToValue<int32_t>(12)}},                                  // spaces between digits are dropped
        {"string=\"a b\"", {Value::Text("a b")}},                             // a space inside quotes is kept
        {"string= x\"q\" y ,int=2", {Value::Text("q"), ToValue<int32_t>(2)}}, // outside the quotes is ignored
        {"char='c'", {Value::Text("c")}},
        {"double=0.1,long=9007199254740993,short=-7",
         {ToValue(0.1), ToValue<int64_t>(9007199254740993), ToValue<int16_t>(-7)}},
        {"bool=False", {Value::Boolean(false)}},
        {"int=4,vector=(1,2),int=5", {ToValue<int32_t>(4)}}, // an unknown name ends the reading
        {"int=7 ", {}},                                      // a number followed only by spaces
        {"string=\"open", {}},                               // an unclosed quote
        {"int=1,string=\"x\" more", {ToValue<int32_t>(1)}},  // quoted text with no "," after it
        {"int", {}},                                         // a name without "="
        {"", {}},
    };
    for (const Row& row : rows) {
        std::vector<Value> values = HotBehaviourAdapter::ParseParamValue(row.text);
        ASSERT_EQ(values.size(), row.values.size()) << row.text;
        for (size_t i = 0; i < values.size(); ++i) {
            EXPECT_EQ(values[i].Type(), row.values[i].Type()) << row.text << " item " << i;
            EXPECT_EQ(values[i], row.values[i]) << row.text << " item " << i;
        }
    }
}

TEST(AnimationEventTexts, ValuesThatDoNotConvertAreErrors) {
    EXPECT_THROW(HotBehaviourAdapter::ParseParamValue("char='ab'"), std::invalid_argument);
    EXPECT_THROW(HotBehaviourAdapter::ParseParamValue("char=''"), std::invalid_argument);
    EXPECT_THROW(HotBehaviourAdapter::ParseParamValue("int=2.5"), std::invalid_argument);
    EXPECT_THROW(HotBehaviourAdapter::ParseParamValue("bool=yes,int=1"), std::invalid_argument);
    EXPECT_THROW(HotBehaviourAdapter::ParseParamValue("int=,int=1"), std::invalid_argument);
    EXPECT_THROW(HotBehaviourAdapter::ParseParamValue("short=40000"), std::out_of_range);
}

TEST(AnimationEventTexts, EachCallGetsItsOwnValues) {
    std::vector<Value> first = HotBehaviourAdapter::ParseParamValue("int=1,int=2");
    std::vector<Value> second = HotBehaviourAdapter::ParseParamValue("int=3");
    ASSERT_EQ(first.size(), 2u);
    EXPECT_EQ(first[1], ToValue<int32_t>(2));
    EXPECT_EQ(second.size(), 1u);
}

} // namespace
} // namespace garrison
