/*
 * Pins down how BetterList grows, inserts, removes, sorts and iterates, first through direct calls
 * and then through the reflected type found by name. Many cases compare what iteration yields, so
 * the count and the buffer behind it are checked separately. The by-name cases follow one array
 * shared between a list and its holders, where a write or a resize on one side has to be seen on
 * the other.
 */
#include "common/better_list.h"

#include "engine/math.h"
#include "engine/reflect.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>

namespace garrison {
namespace {

// Copies by iteration, so the result covers the elements in use and leaves out slots that the
// buffer still holds past the count.
template <class T>
std::vector<T> Elements(const BetterList<T>& list) {
    std::vector<T> out;
    for (const T& item : list)
        out.push_back(item);
    return out;
}

BetterList<int> Of(std::initializer_list<int> items) {
    BetterList<int> list;
    for (int i : items)
        list.Add(i);
    return list;
}

TEST(BetterListTest, GrowsToThirtyTwoThenDoubles) {
    BetterList<int> list;
    EXPECT_EQ(list.buffer, nullptr);
    for (int i = 0; i < 32; ++i)
        list.Add(i);
    EXPECT_EQ(list.Capacity(), 32);
    // The 33rd element finds all 32 slots taken, so the buffer doubles to 64 while the count goes
    // to 33.
    list.Add(32);
    EXPECT_EQ(list.Capacity(), 64);
    EXPECT_EQ(list.size, 33);
    for (int i = 0; i < 33; ++i)
        EXPECT_EQ(list[i], i);

    // A trimmed list grows to 32 on its next full Add, not to twice its trimmed length.
    BetterList<int> small = Of({1, 2, 3, 4, 5});
    small.Trim();
    EXPECT_EQ(small.Capacity(), 5);
    small.Add(6);
    EXPECT_EQ(small.Capacity(), 32);
    EXPECT_EQ(Elements(small), (std::vector<int>{1, 2, 3, 4, 5, 6}));
}

TEST(BetterListTest, InsertOutsideTheElementsAppends) {
    struct Case {
        int index;
        std::vector<int> expected;
    };
    // Index 3 equals the count, so like -1 and 7 it appends, while 0 and 2 shift the elements from
    // that index up by one.
    for (const Case& c : {Case{-1, {1, 2, 3, 9}}, Case{3, {1, 2, 3, 9}}, Case{7, {1, 2, 3, 9}}, Case{0, {9, 1, 2, 3}},
                          Case{2, {1, 2, 9, 3}}}) {
        BetterList<int> list = Of({1, 2, 3});
        list.Insert(c.index, 9);
        EXPECT_EQ(Elements(list), c.expected) << "index " << c.index;
    }
    BetterList<int> empty;
    empty.Insert(0, 4);
    EXPECT_EQ(Elements(empty), std::vector<int>{4});
}

TEST(BetterListTest, ClearKeepsOldElementsPastTheCount) {
    BetterList<std::string> list;
    list.Add("a");
    list.Add("b");
    list.Clear();
    EXPECT_EQ(list.size, 0);
    // Indexing is bound by the buffer, not the count, so the old b is still readable here;
    // searches and iteration stop at the count of 0.
    EXPECT_EQ(list[1], "b");
    EXPECT_FALSE(list.Contains("a"));
    EXPECT_EQ(list.IndexOf("b"), -1);
    EXPECT_TRUE(Elements(list).empty());
    list.Release();
    EXPECT_EQ(list.buffer, nullptr);
    EXPECT_THROW(list[0], std::out_of_range);
}

TEST(BetterListTest, RemovalsShiftDownAndResetTheFreedSlot) {
    BetterList<std::string> list;
    for (const char* s : {"a", "b", "c", "b"})
        list.Add(s);
    // Only the first match goes: a b c b becomes a c b, and slot 3, now past the count, is reset
    // to an empty string so it keeps no stale copy.
    EXPECT_TRUE(list.Remove("b"));
    EXPECT_EQ(Elements(list), (std::vector<std::string>{"a", "c", "b"}));
    EXPECT_EQ(list[3], "");
    EXPECT_FALSE(list.Remove("z"));
    list.RemoveAt(5);
    list.RemoveAt(-1);
    EXPECT_EQ(list.size, 3);
    list.RemoveAt(0);
    EXPECT_EQ(Elements(list), (std::vector<std::string>{"c", "b"}));
    EXPECT_EQ(list.Pop(), "b");
    EXPECT_EQ(list[1], "");
    EXPECT_EQ(list.Pop(), "c");
    // Pop on an empty list returns a default value, which a caller cannot tell from a stored empty
    // string.
    EXPECT_EQ(list.Pop(), "");

    BetterList<Vector3> vectors;
    EXPECT_EQ(vectors.Pop(), Vector3(0, 0, 0));
    EXPECT_FALSE(vectors.Remove(Vector3(1, 0, 0)));
    vectors.Add({1, 2, 3});
    EXPECT_TRUE(vectors.Contains(Vector3(1, 2, 3)));
    EXPECT_FALSE(vectors.Contains(Vector3(1, 2, 3.0001f)));
}

TEST(BetterListTest, ToArrayTrimsAndSharesTheBuffer) {
    BetterList<int> list = Of({1, 2, 3});
    // The array has to be exactly as long as the count, 3 elements and not the 32 slots allocated
    // by the first Add.
    auto array = list.ToArray();
    ASSERT_NE(array, nullptr);
    EXPECT_EQ(array->size(), 3u);
    list[0] = 7;
    EXPECT_EQ((*array)[0], 7);

    // The buffer still exists after the Pop, but with a count of 0 ToArray returns null and lets
    // the buffer go.
    BetterList<int> empty = Of({1});
    empty.Pop();
    EXPECT_EQ(empty.ToArray(), nullptr);
    EXPECT_EQ(empty.buffer, nullptr);
}

TEST(BetterListTest, EnumeratorReadsTheCountAtEveryStep) {
    BetterList<int> list = Of({1, 2, 3, 4});
    std::vector<int> seen;
    for (int item : list) {
        seen.push_back(item);
        // The count drops from 4 to 3 during the second step, so 3 is still visited and 4 is not.
        if (item == 2) list.size = 3;
    }
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 3}));
    auto e = list.GetEnumerator();
    EXPECT_THROW(e.Reset(), std::logic_error);
}

TEST(BetterListTest, SortIsStableAndMatchesAStableSort) {
    BetterList<int> list = Of({3, 1, 2});
    list.Sort([](const int& a, const int& b) { return a - b; });
    EXPECT_EQ(Elements(list), (std::vector<int>{1, 2, 3}));

    std::mt19937 random(7);
    for (int round = 0; round < 200; ++round) {
        const int n = static_cast<int>(random() % 40);
        std::vector<std::pair<int, int>> items; // (key, original position)
        BetterList<std::pair<int, int>> sorted;
        for (int i = 0; i < n; ++i) {
            // Six possible keys among up to 39 elements force ties, and the position in the second
            // half of the pair shows whether tied elements kept their order.
            items.emplace_back(static_cast<int>(random() % 6), i);
            sorted.Add(items.back());
        }
        std::stable_sort(items.begin(), items.end(), [](auto& a, auto& b) { return a.first < b.first; });
        sorted.Sort([](const auto& a, const auto& b) { return a.first - b.first; });
        EXPECT_EQ(Elements(sorted), items) << "round " << round;
    }

    // The worst order for a bubble sort still settles before the pass limit.
    BetterList<int> reversed;
    for (int i = 100; i > 0; --i)
        reversed.Add(i);
    reversed.Sort([](const int& a, const int& b) { return a - b; });
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(reversed[i], i + 1);
}

TEST(BetterListTest, SortWithAnInconsistentComparisonEnds) {
    BetterList<int> list = Of({5, 4, 3, 2, 1});
    // Every pair claims to be in the wrong order, so no pass comes out settled and a pass limit
    // has to end the sort. The final order is unspecified; the elements must just all survive.
    list.Sort([](const int&, const int&) { return 1; });
    std::vector<int> items = Elements(list);
    std::sort(items.begin(), items.end());
    EXPECT_EQ(items, (std::vector<int>{1, 2, 3, 4, 5}));

    BetterList<int> one = Of({2});
    one.Sort([](const int&, const int&) { return 1; });
    EXPECT_EQ(Elements(one), std::vector<int>{2});
}

} // namespace
} // namespace garrison

namespace garrison {
namespace {

// The game code reaches the list by name: the array it gets from ToArray, and the buffer field, are the list's
// own array, so changes on either side show on the other.
TEST(BetterListByName, ToArrayAndBufferAreTheListsOwnArray) {
    auto list = std::make_shared<BetterList<Vector3>>();
    for (float x : {1.0f, 2.0f, 3.0f})
        list->Add(Vector3(x));
    const TypeInfo& type = *TypeInfo::Find("BetterList<Vector3>");
    Value self = ToValue(list);
    Value array = type.FindMethod("ToArray", 0)->Invoke(self, {});
    ASSERT_EQ(array.GetKind(), Kind::List);
    const ListOps& ops = *array.Type()->list;
    ASSERT_EQ(ops.size(array.Ptr()), 3u);

    list->Set(0, Vector3(9));
    EXPECT_EQ(FromValue<Vector3>(ops.get(array.Ptr(), 0, array)).x, 9.0f);
    ops.set(array.Ptr(), 2, ToValue(Vector3(7)));
    EXPECT_EQ(list->Get(2).x, 7.0f);
    // Equal pointers prove that the field hands out the list's own vector and not an equal copy.
    EXPECT_EQ(type.FindField("buffer")->Get(self).Ptr(), array.Ptr());

    // An array handed in by name becomes the buffer itself.
    auto other = std::make_shared<BetterList<Vector3>>();
    type.FindField("buffer")->Set(ToValue(other), array);
    EXPECT_EQ(other->buffer, list->buffer);
    // One that cannot hold the elements in use is refused.
    EXPECT_THROW(type.FindField("buffer")->Set(self, Value::Null(TypeOf<std::vector<Vector3>>())), std::out_of_range);
}

// A list made by name is walked by name with an enumerator that keeps it alive and reads the count at each step.
TEST(BetterListByName, MadeAndWalkedByName) {
    const TypeInfo& type = *TypeInfo::Find("BetterList<Vector3>");
    Value list = type.FindMethod(".ctor", 0)->Invoke(Value(), {});
    for (float x : {1.0f, 2.0f}) {
        Value item[] = {ToValue(Vector3(x))};
        type.FindMethod("Add", 1)->Invoke(list, item);
    }
    Value walker = type.FindMethod("GetEnumerator", 0)->Invoke(list, {});
    // Watches the list's lifetime without extending it. Once list is cleared, addLater and the
    // walker are the two remaining owners.
    std::weak_ptr<void> alive = list.Holder();
    Value added[] = {ToValue(Vector3(3))};
    Value addLater = list;
    list = Value();

    const TypeInfo& enumerator = *walker.Type();
    EXPECT_EQ(enumerator.FullName(), "BetterListEnumerator<Vector3>");
    std::vector<float> seen;
    while (enumerator.FindMethod("MoveNext", 0)->Invoke(walker, {}).AsBool()) {
        seen.push_back(FromValue<Vector3>(enumerator.FindField("Current")->Get(walker)).x);
        // Added while the walker stands on the first element, so the count goes from 2 to 3 and
        // the walk also reaches the new element.
        if (seen.size() == 1) type.FindMethod("Add", 1)->Invoke(addLater, added); // counted at the next step
    }
    EXPECT_EQ(seen, (std::vector<float>{1, 2, 3}));
    EXPECT_THROW(enumerator.FindMethod("Reset", 0)->Invoke(walker, {}), std::logic_error);
    addLater = Value();
    EXPECT_FALSE(alive.expired()); // the enumerator still holds the list
    walker = Value();
    EXPECT_TRUE(alive.expired());
    EXPECT_NE(TypeInfo::Find("BetterList<Image>"), nullptr);
}

// Whoever holds the shared array may resize it; the list must then stay within what the array holds.
TEST(BetterListByName, AnArrayCutShortUnderTheListIsNeverOverrun) {
    auto list = std::make_shared<BetterList<Vector3>>();
    for (int i = 0; i < 40; ++i)
        list->Add(Vector3(static_cast<float>(i)));
    // ToArray trims the buffer to 40 elements, so the 30 removals below leave 10 while the list's
    // count was last set to 40.
    Value array = TypeInfo::Find("BetterList<Vector3>")->FindMethod("ToArray", 0)->Invoke(ToValue(list), {});
    const ListOps& ops = *array.Type()->list;
    for (int i = 0; i < 30; ++i)
        ops.removeAt(array.Ptr(), ops.size(array.Ptr()) - 1);

    EXPECT_EQ(Elements(*list).size(), 10u);
    EXPECT_EQ(list->IndexOf(Vector3(20)), -1);
    list->Sort([](const Vector3& a, const Vector3& b) { return a.x < b.x ? 1 : a.x > b.x ? -1 : 0; });
    EXPECT_EQ(list->Get(0).x, 9.0f);
    // The new element lands at index 10, right after the survivors, and the count becomes 11
    // instead of 41.
    list->Add(Vector3(100));
    EXPECT_EQ(list->size, 11);
    EXPECT_EQ(list->Get(10).x, 100.0f);
    EXPECT_EQ(list->Pop().x, 100.0f);
}

} // namespace
} // namespace garrison
