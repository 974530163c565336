#include "world_fixture.h"

namespace garrison::testing {
namespace {

class Probe : public Behaviour {
public:
    int value = 7;
    Handle<Probe> partner;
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
        Handle<SceneObject> lone = SceneObject::Create("lone");
        lone->AddComponent<Probe>();
        Destroy(lone.Get());
    }
    Frames(1);
    EXPECT_EQ(Probe::deleted, 1) << "an object no handle refers to is reclaimed at the end of the frame";

    Destroy(a.Get());
    Destroy(b.Get());
    a = nullptr;
    b = nullptr;
    pa = nullptr;
    pb = nullptr;
    Frames(1);
    EXPECT_EQ(Probe::deleted, 1) << "the cycle keeps both";
    World::Get().UnloadScene(World::Get().ActiveScene());
    EXPECT_EQ(Probe::deleted, 3);
}

TEST_F(Handles, AComponentHandleKeepsItsObjectReadable) {
    Handle<Probe> p;
    {
        Handle<SceneObject> o = SceneObject::Create("owner");
        p = o->AddComponent<Probe>();
        DestroyImmediate(o.Get());
    }
    Frames(2);
    EXPECT_EQ(p->sceneObject().name, "owner");
    EXPECT_EQ(p->transform().sceneObject().name, "owner");
}

} // namespace
} // namespace garrison::testing
