/*
 * Drives the common services through TypeInfo alone, by member name and argument count, and checks
 * that this reaches the real objects. CallStatic and CallOnHost turn a name and a list of Values
 * into an Invoke, and the tests compare the outcome with the C++ side, such as the pool or a list
 * the test holds. A field read by name has to refer to the live data, not a copy. A routine built
 * by name does nothing until it is started on the EnumCoroutine host.
 */
#include "common/better_list.h"
#include "common/delay_opt_manager.h"
#include "common/enum_coroutine.h"
#include "common/object_pool.h"
#include "common/tool.h"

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
        // The count is what tells overloads apart: AddDelayOptFunction is listed once with 2 and
        // once with 1. The field table further down leaves it at 0 and does not read it.
        size_t arguments;
    };
    for (const Member& m :
         {Member{"ObjectPool", "ExsitPrefab", 1}, Member{"ObjectPool", "AddPrefab", 3},
          Member{"ObjectPool", "CreateGameObject", 2}, Member{"ObjectPool", "CreateGameObj", 2},
          Member{"ObjectPool", "DestoryObj", 2}, Member{"ObjectPool", "Clear", 1}, Member{"ObjectPool", "Clears", 0},
          Member{"EnumCoroutine", "DelayAction", 2}, Member{"EnumCoroutine", "ToColor", 6},
          Member{"DelayOptManager", "AddDelayOptFunction", 2}, Member{"DelayOptManager", "AddDelayOptFunction", 1},
          Member{"EscKeyListening", "ResetKeyValue", 0}, Member{"BetterList<Vector3>", "Sort", 1},
          Member{"BetterList<Transform>", "Insert", 2}}) {
        const TypeInfo* type = TypeInfo::Find(m.type);
        ASSERT_NE(type, nullptr) << m.type;
        EXPECT_NE(type->FindMethod(m.name, m.arguments), nullptr) << m.type << "." << m.name;
    }
    // DelayOptManager keeps its instance under Inst, the other two under Instance. The std::string
    // makes the comparison one of text; two char pointers would compare addresses.
    for (const char* type : {"ObjectPool", "EnumCoroutine", "DelayOptManager"})
        EXPECT_NE(TypeInfo::Find(type)->FindField(type == std::string("DelayOptManager") ? "Inst" : "Instance"),
                  nullptr);
    // Fields stay fields: a by-name step names the kind of member it reaches.
    for (const Member& m :
         {Member{"DelayOptManager.DelayOptVo", "action1", 0}, Member{"DelayOptManager.DelayOptVo", "data", 0},
          Member{"DelayOptManager.DelayOptVo", "action2", 0}, Member{"DelayOptManager", "curTime", 0},
          Member{"DelayOptManager", "IsPause", 0}, Member{"EscKeyListening", "isShow", 0},
          Member{"EscKeyListening", "backUpTimeScele", 0}, Member{"Delay", "flag", 0},
          Member{"UidDebug", "Instance", 0}, Member{"ObjectPool", "dicAffiliation", 0}}) {
        const TypeInfo* type = TypeInfo::Find(m.type);
        ASSERT_NE(type, nullptr) << m.type;
        const FieldInfo* field = type->FindField(m.name);
        ASSERT_NE(field, nullptr) << m.type << "." << m.name;
        EXPECT_FALSE(field->isProperty) << m.type << "." << m.name;
    }
}

// Picks the method by name and number of arguments and invokes it on an empty Value, as a static
// method has no receiver. A missing method throws with its full name, so the test fails with a
// readable message instead of calling through null. The type name must be a registered one.
Value CallStatic(const char* type, const char* method, std::vector<Value> args) {
    const MethodInfo* m = TypeInfo::Find(type)->FindMethod(method, args.size());
    if (m == nullptr) throw std::logic_error(std::string(type) + "." + method + " is not reflected");
    return m->Invoke(Value(), args);
}

// The same look-up for members that need an object: the receiver is the single EnumCoroutine host,
// so routines started and stopped here belong to the same owner.
Value CallOnHost(const char* method, std::vector<Value> args) {
    const MethodInfo* m = TypeInfo::Find("EnumCoroutine")->FindMethod(method, args.size());
    if (m == nullptr) throw std::logic_error(std::string("EnumCoroutine.") + method + " is not reflected");
    return m->Invoke(Value::OfObject(&EnumCoroutine::Instance()), args);
}

// The game code builds routines by name and starts and stops them on the host by name.
TEST_F(ServicesReflectionTest, RoutinesBuiltByNameRunOnTheHost) {
    std::vector<Color> colours;
    bool completed = false;
    Value tween = CallStatic("EnumCoroutine", "ChangeColor",
                             {ToValue(Color{0, 0, 0, 1}), ToValue(Color{1, 1, 1, 1}), Value(0.1f), Value(0.0f),
                              ToValue(std::function<void(Color)>([&](Color c) { colours.push_back(c); })),
                              ToValue(std::function<void()>([&] { completed = true; }))});
    EXPECT_TRUE(colours.empty()); // built, not started
    CallOnHost("StartCoroutine", {tween});
    // A built routine can be started only once. The second start is refused while the first run is
    // still going, as no frame has passed yet.
    EXPECT_THROW(CallOnHost("StartCoroutine", {tween}), std::invalid_argument);
    // Ten frames of 1/45 s are 0.22 s, well past the 0.1 s tween.
    Frames(10);
    EXPECT_TRUE(completed);
    // The last step may land beyond the end colour, so red is at least 1, not exactly 1.
    EXPECT_GE(colours.back().r, 1.0f);

    int delayed = 0;
    Value delay = CallStatic("EnumCoroutine", "DelayEnumerator",
                             {ToValue(std::function<void()>([&] { ++delayed; })), Value(0.1f)});
    // The start returns a handle to the running routine, and that is what the stop is given. The
    // ten frames after it outlast the 0.1 s delay, so a count of 0 shows that the stop worked and
    // not that the time was too short.
    Value running = CallOnHost("StartCoroutine", {delay});
    CallOnHost("StopCoroutine", {running});
    Frames(10);
    EXPECT_EQ(delayed, 0);

    // A real-time wait of no time ends in its first step, inside the start.
    Value wait = CallStatic("Tool", "WaitForRealSeconds", {Value(0.0f)});
    EXPECT_TRUE(FromValue<std::shared_ptr<RoutineState>>(CallOnHost("StartCoroutine", {wait}))->finished);

    // Stopping all routines is the host's Behaviour member, declared there once.
    size_t stopAll = 0;
    // Walks from EnumCoroutine up through its bases and adds 1 for each declaration found. A
    // second one in the derived type would make the sum 2.
    for (const TypeInfo* t = TypeInfo::Find("EnumCoroutine"); t != nullptr; t = t->base)
        for (const MethodInfo& m : t->methods)
            stopAll += m.name == "StopAllCoroutines";
    EXPECT_EQ(stopAll, 1u);
}

// The pool's two indexes are fields the game code reads and changes by name, not copies of them.
TEST_F(ServicesReflectionTest, PoolIndexesAreLiveFieldsByName) {
    ObjectPool& pool = ObjectPool::Instance();
    pool.AddPrefab("Spark", SceneObject::Create("Spark"), 3);
    Handle<SceneObject> spark = pool.CreateGameObject("Spark", true);
    const TypeInfo& type = *TypeInfo::Find("ObjectPool");
    Value self = Value::OfObject(&pool);

    const FieldInfo& index = *type.FindField("dicPoolData");
    EXPECT_FALSE(index.isProperty);
    Value templates = index.Get(self);
    // The map operations work on a raw pointer to the map. The entry they return must refer to the
    // element inside the pool, because the Set below is expected to change the pool.
    Value entry = templates.Type()->map->get(templates.Ptr(), Value::Text("Spark"), templates);
    const FieldInfo& created = *entry.Type()->FindField("createTotal");
    EXPECT_EQ(created.Get(entry).AsInt(), 1);
    // The write goes through the reflected entry and the check reads the pool directly; had the
    // entry been a copy, createTotal would still be 1.
    created.Set(entry, Value(0));
    EXPECT_EQ(pool.dicPoolData["Spark"].createTotal, 0);

    Value live = type.FindField("dicAffiliation")->Get(self);
    // This index runs from an object's instance ID to the name it was created under, here the ID
    // of spark to "Spark".
    EXPECT_EQ(live.Type()->map->get(live.Ptr(), Value(spark->GetInstanceID()), live).AsString(), "Spark");
}

TEST_F(ServicesReflectionTest, ListCallsByNameChangeTheList) {
    auto list = std::make_shared<BetterList<Vector3>>();
    const TypeInfo& type = *TypeInfo::Find("BetterList<Vector3>");
    Value self = ToValue(list);
    for (float x : {3.0f, 1.0f, 2.0f}) {
        Value args[] = {ToValue(Vector3(x, 0, 0))};
        type.FindMethod("Add", 1)->Invoke(self, args);
    }
    // A three-way comparer: negative puts a first, positive puts b first, 0 treats them as equal.
    // It turns 3, 1, 2 into 1, 2, 3.
    Value comparer[] = {ToValue(std::function<int(Vector3, Vector3)>([](Vector3 a, Vector3 b) {
        return a.x < b.x ? -1 : a.x > b.x ? 1 : 0;
    }))};
    type.FindMethod("Sort", 1)->Invoke(self, comparer);
    ASSERT_EQ(list->size, 3);
    EXPECT_EQ((*list)[0].x, 1.0f);
    EXPECT_EQ((*list)[2].x, 3.0f);
}

TEST_F(ServicesReflectionTest, ACountSetByNameMustFitTheBuffer) {
    // A count past the buffer would let Add write beyond it.
    auto list = std::make_shared<BetterList<Vector3>>();
    // One element makes the list allocate its buffer, so the capacity is real and the size is 1
    // before the bad counts are tried.
    list->Add(Vector3(1));
    const FieldInfo& size = *TypeInfo::Find("BetterList<Vector3>")->FindField("size");
    Value self = ToValue(list);
    // Capacity plus one is the smallest count that no longer fits. Both refused writes must leave
    // the size at 1, while 0 is a valid count and is taken.
    EXPECT_THROW(size.Set(self, Value(list->Capacity() + 1)), std::out_of_range);
    EXPECT_THROW(size.Set(self, Value(-1)), std::out_of_range);
    EXPECT_EQ(list->size, 1);
    size.Set(self, Value(0));
    EXPECT_EQ(list->size, 0);
}

} // namespace
} // namespace garrison
