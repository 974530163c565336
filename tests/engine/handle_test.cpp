/*
 * Checks how an object's life and its memory end separately. Destroying an object makes its
 * handles test false at once, yet they can still read it until the memory is reclaimed, after
 * which access throws HandleError. Memory goes once no handle refers to the object, or at a scene
 * unload whatever handles remain. Probe counts its destructor runs, and the tests move time on
 * with Frames or UnloadScene to see when that happens.
 */
#include "world_fixture.h"

namespace garrison::testing {
namespace {

class Probe : public Behaviour {
public:
    int value = 7;
    Handle<Probe> partner;
    // Shared by all tests in the process, so a test that compares it sets it to 0 first.
    static inline int deleted = 0;
    ~Probe() override { ++deleted; }
};

using Handles = WorldTest;

TEST_F(Handles, NullAndReclaimedHandlesThrowInsteadOfCrashing) {
    Handle<Probe> none;
    EXPECT_FALSE(none);
    EXPECT_THROW((void)none->value, HandleError);

    Handle<SceneObject> o = SceneObject::Create("o");
    Handle<Probe> p = o->AddComponent<Probe>();
    Handle<Probe> copy = p;
    DestroyImmediate(o.Get());
    EXPECT_FALSE(copy);
    EXPECT_EQ(copy->value, 7) << "readable after destruction";
    World::Get().UnloadScene(World::Get().ActiveScene()); // a scene load reclaims everything destroyed
    EXPECT_THROW((void)copy->value, HandleError);
    EXPECT_FALSE(copy.IsReadable());
}

TEST_F(Handles, MemoryGoesWithTheLastHandleAndCyclesGoAtTheNextSceneLoad) {
    Probe::deleted = 0;
    Handle<SceneObject> a = SceneObject::Create("a");
    Handle<SceneObject> b = SceneObject::Create("b");
    Handle<Probe> pa = a->AddComponent<Probe>();
    Handle<Probe> pb = b->AddComponent<Probe>();
    pa->partner = pb; // a cycle between two components
    pb->partner = pa;
    {
        // The inner block drops this handle before the frame runs, leaving nothing that refers to
        // the destroyed object.
        Handle<SceneObject> lone = SceneObject::Create("lone");
        lone->AddComponent<Probe>();
        Destroy(lone.Get());
    }
    Frames(1);
    EXPECT_EQ(Probe::deleted, 1) << "an object no handle refers to is reclaimed at the end of the frame";

    Destroy(a.Get());
    Destroy(b.Get());
    // With the local handles cleared, only the two partner fields still refer to the probes.
    a = nullptr;
    b = nullptr;
    pa = nullptr;
    pb = nullptr;
    Frames(1);
    EXPECT_EQ(Probe::deleted, 1) << "the cycle keeps both";
    World::Get().UnloadScene(World::Get().ActiveScene());
    // Unloading reclaims destroyed objects even when handles refer to them, which breaks the
    // cycle: 1 + 2 = 3.
    EXPECT_EQ(Probe::deleted, 3);
}

TEST_F(Handles, AComponentHandleKeepsItsObjectReadable) {
    Handle<Probe> p;
    {
        Handle<SceneObject> o = SceneObject::Create("owner");
        p = o->AddComponent<Probe>();
        DestroyImmediate(o.Get());
    }
    // No handle to the object itself is left, so only the component's handle can be keeping it
    // through these frames.
    Frames(2);
    EXPECT_EQ(p->sceneObject().name, "owner");
    EXPECT_EQ(p->transform().sceneObject().name, "owner");
}

TEST_F(Handles, ADestroyedChildStaysReadableAfterItsParentIsReclaimed) {
    Handle<SceneObject> parent = SceneObject::Create("parent");
    parent->transform().SetLocalPosition({10, 0, 0});
    parent->transform().SetLocalScale({2, 2, 2});
    Handle<SceneObject> child = SceneObject::Create("child", &parent->transform());
    child->transform().SetLocalPosition({1, 0, 0});
    Destroy(parent.Get());
    parent = nullptr;
    Frames(2); // the parent's memory goes; the child's handle keeps the child's

    ASSERT_TRUE(child.IsReadable());
    EXPECT_EQ(child->transform().parent(), nullptr);
    EXPECT_EQ(child->Path(), "child");
    // The parent was at 10 with scale 2 and the child at local 1, so the world x is 10 + 2 * 1 =
    // 12. It is kept although the parent is gone.
    EXPECT_EQ(child->transform().position(), Vector3(12, 0, 0)) << "keeps where it died";
    EXPECT_EQ(child->transform().lossyScale(), Vector3(2, 2, 2));
    child->transform().SetLocalPosition({3, 0, 0});
    // With no parent left, local and world space are the same, so 3 stays 3.
    EXPECT_EQ(child->transform().position(), Vector3(3, 0, 0));
}

// A destroyed object's memory can go before a live one's: neither may hold the other in the hierarchy.
TEST_F(Handles, DestroyedObjectsTakeNoPartInTheHierarchyAgain) {
    Handle<SceneObject> live = SceneObject::Create("live");
    Handle<SceneObject> dead = SceneObject::Create("dead");
    DestroyImmediate(dead.Get());
    // Both directions are refused, a dead parent as well as a dead child, and so is creating an
    // object under a dead parent.
    EXPECT_THROW(live->transform().SetParent(&dead->transform()), HandleError);
    EXPECT_THROW(dead->transform().SetParent(&live->transform()), HandleError);
    EXPECT_THROW(SceneObject::Create("orphan", &dead->transform()), HandleError);
    DontDestroyOnLoad(*dead);
    // DontDestroyOnLoad does not throw for a destroyed object; it simply leaves the persistent
    // scene without it.
    EXPECT_EQ(World::Get().PersistentScene().rootCount(), 0);
    EXPECT_EQ(live->transform().childCount(), 0);
    EXPECT_EQ(live->transform().parent(), nullptr);

    dead = nullptr;
    Frames(1); // the dead object's memory goes; nothing refers to it
    EXPECT_EQ(live->transform().position(), Vector3(0));
    EXPECT_EQ(World::Get().ActiveScene().rootCount(), 1);
}

} // namespace
} // namespace garrison::testing
