#include "common/better_list.h"
#include "common/delay_opt_manager.h"
#include "common/enum_coroutine.h"
#include "common/object_pool.h"

#include "engine/reflect.h"
#include "world_fixture.h"

#include <gtest/gtest.h>

namespace garrison {
namespace {

using ServicesReflectionTest = testing::WorldTest;

// The game code reaches these members by name only.
TEST_F(ServicesReflectionTest, MembersAreReachableByName) {
    struct Member {
        const char* type;
        const char* name;
        size_t arguments;
    };
    for (const Member& m : {Member{"ObjectPool", "ExsitPrefab", 1}, Member{"ObjectPool", "AddPrefab", 3},
                            Member{"ObjectPool", "CreateGameObject", 2}, Member{"ObjectPool", "CreateGameObj", 2},
                            Member{"ObjectPool", "DestoryObj", 2}, Member{"ObjectPool", "Clear", 1},
                            Member{"ObjectPool", "Clears", 0}, Member{"EnumCoroutine", "DelayAction", 2},
                            Member{"EnumCoroutine", "ToColor", 6}, Member{"DelayOptManager", "AddDelayOptFunction", 2},
                            Member{"DelayOptManager", "AddDelayOptFunction", 1},
                            Member{"EscKeyListening", "ResetKeyValue", 0}, Member{"BetterList<Vector3>", "Sort", 1},
                            Member{"BetterList<Transform>", "Insert", 2}}) {
        const TypeInfo* type = TypeInfo::Find(m.type);
        ASSERT_NE(type, nullptr) << m.type;
        EXPECT_NE(type->FindMethod(m.name, m.arguments), nullptr) << m.type << "." << m.name;
    }
    for (const char* type : {"ObjectPool", "EnumCoroutine", "DelayOptManager"})
        EXPECT_NE(TypeInfo::Find(type)->FindField(type == std::string("DelayOptManager") ? "Inst" : "Instance"),
                  nullptr);
}

TEST_F(ServicesReflectionTest, ListCallsByNameChangeTheList) {
    auto list = std::make_shared<BetterList<Vector3>>();
    const TypeInfo& type = *TypeInfo::Find("BetterList<Vector3>");
    Value self = ToValue(list);
    for (float x : {3.0f, 1.0f, 2.0f}) {
        Value args[] = {ToValue(Vector3(x, 0, 0))};
        type.FindMethod("Add", 1)->Invoke(self, args);
    }
    Value comparer[] = {ToValue(std::function<int(Vector3, Vector3)>(
        [](Vector3 a, Vector3 b) { return a.x < b.x ? -1 : a.x > b.x ? 1 : 0; }))};
    type.FindMethod("Sort", 1)->Invoke(self, comparer);
    ASSERT_EQ(list->size, 3);
    EXPECT_EQ((*list)[0].x, 1.0f);
    EXPECT_EQ((*list)[2].x, 3.0f);
}

TEST_F(ServicesReflectionTest, ACountSetByNameMustFitTheBuffer) {
    // A count past the buffer would let Add write beyond it.
    auto list = std::make_shared<BetterList<Vector3>>();
    list->Add(Vector3(1));
    const FieldInfo& size = *TypeInfo::Find("BetterList<Vector3>")->FindField("size");
    Value self = ToValue(list);
    EXPECT_THROW(size.Set(self, Value(list->Capacity() + 1)), std::out_of_range);
    EXPECT_THROW(size.Set(self, Value(-1)), std::out_of_range);
    EXPECT_EQ(list->size, 1);
    size.Set(self, Value(0));
    EXPECT_EQ(list->size, 0);
}

} // namespace
} // namespace garrison
