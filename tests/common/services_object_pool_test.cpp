/*
 * Checks the pool that keeps scene objects for reuse under the name of their template. Tests
 * register a template with AddPrefab, take objects with CreateGameObject, give them back with
 * DestoryObj and look into the pool's public tables: dicPoolData for each name's count and limit,
 * dicAffiliation for the objects handed out. Much of the code covers what happens when the pool, a
 * template or an object disappears between taking and returning. Destruction by the pool shows
 * after the next frame, so those tests call Frames(1) before they check a handle.
 */
#include "common/object_pool.h"

#include "engine/world.h"
#include "world_fixture.h"

#include <gtest/gtest.h>

namespace garrison {
namespace {

class ObjectPoolTest : public testing::WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        prefab = SceneObject::Create("Spark");
    }
    // Looks the pool up on each call instead of keeping a reference, since some tests destroy the
    // pool and a stored reference would dangle.
    ObjectPool& Pool() { return ObjectPool::Instance(); }
    // The template, itself a live scene object, made anew for each test. It is not registered
    // until a test does so.
    Handle<SceneObject> prefab;
};

TEST_F(ObjectPoolTest, InstanceIsCreatedOnceAndSurvivesLoads) {
    // GetInstanceRef only reports the pool, whereas Instance creates it when there is none.
    EXPECT_EQ(ObjectPool::GetInstanceRef(), nullptr);
    ObjectPool& pool = Pool();
    EXPECT_EQ(&Pool(), &pool);
    EXPECT_EQ(pool.sceneObject().name, "ObjectPool");
    // Objects in the persistent scene are not ended by a scene load.
    EXPECT_EQ(pool.sceneObject().scene(), &World::Get().PersistentScene());
}

TEST_F(ObjectPoolTest, InstanceAdoptsAPoolAlreadyInTheScene) {
    Handle<SceneObject> holder = SceneObject::Create("ScenePool");
    Handle<ObjectPool> placed = holder->AddComponent<ObjectPool>();
    EXPECT_EQ(&Pool(), placed.Get());
    // An adopted pool stays in the scene it was placed in, so it ends with its holder.
    EXPECT_NE(holder->scene(), &World::Get().PersistentScene());
    DestroyImmediate(holder.Get());
    EXPECT_EQ(ObjectPool::GetInstanceRef(), nullptr);
}

TEST_F(ObjectPoolTest, LimitOneAllowsTwoObjectsUntilOneComesBack) {
    Pool().AddPrefab("Spark", prefab, 1);
    Handle<SceneObject> a = Pool().CreateGameObject("Spark", true);
    Handle<SceneObject> b = Pool().CreateGameObject("Spark", true);
    ASSERT_TRUE(a && b);
    // With limit 1, a count of 0 or 1 still lets an object be created, and a count of 2 does not.
    // The third take therefore gives an empty handle, as does an unknown name.
    EXPECT_EQ(Pool().dicPoolData["Spark"].createTotal, 2);
    EXPECT_FALSE(Pool().CreateGameObject("Spark", true));
    EXPECT_FALSE(Pool().CreateGameObject("Nothing", true));

    Pool().DestoryObj(b, true);
    EXPECT_FALSE(b->activeSelf());
    EXPECT_EQ(b->transform().parent(), &Pool().transform());
    // The count still stands at 2, but reusing a free object creates nothing, so the limit does
    // not stop it.
    Handle<SceneObject> again = Pool().CreateGameObject("Spark", true);
    EXPECT_EQ(again, b);
    EXPECT_TRUE(again->activeSelf());
    EXPECT_EQ(again->transform().parent(), nullptr);
}

TEST_F(ObjectPoolTest, FreeObjectsGoOutLastInFirstOut) {
    Pool().AddPrefab("Spark", prefab, 0);
    // A limit of 0 means no limit and is stored as INT_MAX.
    EXPECT_EQ(Pool().dicPoolData["Spark"].limitCount, INT_MAX);
    Handle<SceneObject> a = Pool().CreateGameObject("Spark", false);
    Handle<SceneObject> b = Pool().CreateGameObject("Spark", false);
    EXPECT_EQ(a->name, "Spark");
    EXPECT_EQ(a->transform().parent(), &Pool().transform());
    Pool().DestoryObj(a, false);
    Pool().DestoryObj(b, false);
    // b came back last and goes out first. Both takes reuse objects, so the count stays at 2.
    EXPECT_EQ(Pool().CreateGameObject("Spark", false), b);
    EXPECT_EQ(Pool().CreateGameObject("Spark", false), a);
    EXPECT_EQ(Pool().dicPoolData["Spark"].createTotal, 2);
}

TEST_F(ObjectPoolTest, UnregisteredTemplateIsRegisteredWithLimit200AtTheRoot) {
    // Takes the template itself and registers it under its object name. Passing false leaves the
    // object at the root here, while CreateGameObject with false puts it under the pool.
    Handle<SceneObject> spark = Pool().CreateGameObj(prefab, false);
    ASSERT_TRUE(Pool().ExsitPrefab("Spark"));
    EXPECT_EQ(Pool().dicPoolData["Spark"].limitCount, 200);
    EXPECT_EQ(spark->transform().parent(), nullptr);
    EXPECT_EQ(spark->name, "Spark");
    // The name is now taken, and registering it again throws instead of replacing the entry.
    EXPECT_THROW(Pool().AddPrefab("Spark", prefab, 5), std::invalid_argument);
}

TEST_F(ObjectPoolTest, SecondReturnDestroysAndTheNextTakeSkipsIt) {
    Pool().AddPrefab("Spark", prefab, 0);
    Handle<SceneObject> a = Pool().CreateGameObject("Spark", true);
    Pool().DestoryObj(a, true);
    // The object is already free, so a second return destroys it. The next take must not hand out
    // the dead object and creates another, which brings the count to 2.
    Pool().DestoryObj(a, true);
    Frames(1);
    EXPECT_FALSE(a);
    Handle<SceneObject> b = Pool().CreateGameObject("Spark", true);
    ASSERT_TRUE(b);
    EXPECT_NE(b, a);
    EXPECT_EQ(Pool().dicPoolData["Spark"].createTotal, 2);

    Handle<SceneObject> stranger = SceneObject::Create("Stranger");
    // An object that the pool did not hand out is destroyed on return, and an empty handle is
    // accepted without effect.
    Pool().DestoryObj(stranger, true);
    Pool().DestoryObj(nullptr, true);
    Frames(1);
    EXPECT_FALSE(stranger);
}

TEST_F(ObjectPoolTest, ReduceCreateTotalStopsAtZero) {
    Pool().AddPrefab("Spark", prefab, 0);
    Handle<SceneObject> a = Pool().CreateGameObject("Spark", true);
    // The object's instance id leads to its template's entry. Taking 5 from a count of 1 gives 0
    // and not -4.
    Pool().ReduceCreateTotal(a->GetInstanceID(), 5);
    EXPECT_EQ(Pool().dicPoolData["Spark"].createTotal, 0);
    Pool().CreateGameObject("Spark", true);
    // No object was handed out under this id, so the count must stay at 1.
    Pool().ReduceCreateTotal(-12345, 1);
    EXPECT_EQ(Pool().dicPoolData["Spark"].createTotal, 1);
}

TEST_F(ObjectPoolTest, DestroyedTemplateDropsItsEntry) {
    Pool().AddPrefab("Spark", prefab, 0);
    DestroyImmediate(prefab.Get());
    // The take notices that the template is gone, gives an empty handle and drops the entry.
    EXPECT_FALSE(Pool().CreateGameObject("Spark", true));
    EXPECT_FALSE(Pool().ExsitPrefab("Spark"));
}

TEST_F(ObjectPoolTest, ClearDestroysFreeObjectsAndLaterReturnsOfLiveOnes) {
    Pool().AddPrefab("Spark", prefab, 0);
    Handle<SceneObject> freeOne = Pool().CreateGameObject("Spark", true);
    Handle<SceneObject> liveOne = Pool().CreateGameObject("Spark", true);
    Pool().DestoryObj(freeOne, true);
    EXPECT_TRUE(Pool().Clear("Spark"));
    // The first call removed the entry, so the second finds nothing to clear and returns false.
    EXPECT_FALSE(Pool().Clear("Spark"));
    Frames(1);
    EXPECT_FALSE(freeOne);
    EXPECT_TRUE(liveOne);
    // The object outlived its template's entry. With no free list to go back to, it is destroyed.
    Pool().DestoryObj(liveOne, true);
    Frames(1);
    EXPECT_FALSE(liveOne);
}

TEST_F(ObjectPoolTest, ClearsDestroysThePoolAndEverythingUnderIt) {
    Pool().AddPrefab("Spark", prefab, 0);
    Handle<SceneObject> child = Pool().CreateGameObject("Spark", false);
    Handle<SceneObject> root = Pool().CreateGameObject("Spark", true);
    Handle<ObjectPool> old = HandleOf(&Pool());
    Pool().Clears();
    // The pool stops being the instance at once, while its objects are gone only after the next
    // frame.
    EXPECT_EQ(ObjectPool::GetInstanceRef(), nullptr);
    Frames(1);
    EXPECT_FALSE(old);
    EXPECT_FALSE(child);
    // This object was taken to the root and is not a child of the pool, so it survives.
    EXPECT_TRUE(root);
    EXPECT_NE(&Pool(), nullptr);
    EXPECT_FALSE(Pool().ExsitPrefab("Spark"));
}

// An object that the pool can no longer take back must not stay recorded as live, or the index grows for good.
TEST_F(ObjectPoolTest, ObjectsThatCannotComeBackAreForgottenAsLive) {
    struct Case {
        const char* what;
        // A plain function pointer is enough, since the lambdas below capture nothing.
        void (*loseIt)(ObjectPool& pool, Handle<SceneObject>& object);
    };
    for (const Case& c :
         {Case{"destroyed while handed out", [](ObjectPool&, Handle<SceneObject>&o) { DestroyImmediate(o.Get()); }},
          Case{"template dropped while handed out",
               [](ObjectPool&pool, Handle<SceneObject>&) { pool.Clear("Spark"); }}}) {
        // The first case leaves the template registered and AddPrefab throws on a name in use, so
        // it is added only when missing.
        if (!Pool().ExsitPrefab("Spark")) Pool().AddPrefab("Spark", prefab, 0);
        Handle<SceneObject> object = Pool().CreateGameObject("Spark", true);
        ASSERT_TRUE(Pool().dicAffiliation.contains(object->GetInstanceID())) << c.what;
        c.loseIt(Pool(), object);
        // Returning the object is what clears its record, even when the handle's object has
        // already been destroyed.
        Pool().DestoryObj(object, true);
        EXPECT_TRUE(Pool().dicAffiliation.empty()) << c.what;
        Frames(1);
        EXPECT_FALSE(object) << c.what;
    }
}

// A returned object's disable steps are game code: they may drop its template under the return.
class DropsTemplateOnDisable : public Behaviour {
public:
    // Runs in the middle of DestoryObj, when the returned object is switched off, and removes the
    // very entry the return is working on.
    void OnDisable() override { ObjectPool::Instance().Clear("Spark"); }
};

TEST_F(ObjectPoolTest, ATemplateDroppedByTheReturnedObjectDestroysIt) {
    Pool().AddPrefab("Spark", prefab, 0);
    Handle<SceneObject> object = Pool().CreateGameObject("Spark", true);
    // Added after the object was taken, so the template and other copies do not carry it.
    object->AddComponent<DropsTemplateOnDisable>();
    Pool().DestoryObj(object, true);
    EXPECT_FALSE(Pool().ExsitPrefab("Spark"));
    Frames(1);
    EXPECT_FALSE(object);
}

// Taking and giving back touch only the name's own entry, whatever the number of templates.
TEST_F(ObjectPoolTest, ManyTemplatesKeepTheirOwnFreeLists) {
    std::vector<Handle<SceneObject>> templates;
    for (int i = 0; i < 1000; ++i) {
        templates.push_back(SceneObject::Create("T" + std::to_string(i)));
        Pool().AddPrefab(templates.back()->name, templates.back(), 0);
    }
    Handle<SceneObject> a = Pool().CreateGameObject("T500", true);
    Pool().DestoryObj(a, true);
    EXPECT_EQ(Pool().CreateGameObject("T500", true), a);
    // Exactly the registered templates: taking and returning added no entry, and the fixture's own
    // "Spark" was never registered.
    EXPECT_EQ(Pool().dicPoolData.size(), 1000u);
}

} // namespace
} // namespace garrison
