/*
 * Copies a small tree of objects and checks what the copy shares with its original. MakeTank()
 * gives references of each sort: into the tree, to its root and to an object outside. After
 * Instantiate, the first two must lead into the copy and the last to the same object as before.
 * Further tests copy by way of a component, place a copy in the world and pass destroyed objects.
 */
#include "content_fixture.h"

#include "engine/world.h"

namespace garrison::testing {
namespace {

using CloneTest = ContentTest;

// Tank/Turret/Barrel with gauges that point inside the tree, at the tree's root and at an outside object.
struct Tank {
    // Handles to the originals, kept so that a test can tell them from their copies.
    Handle<SceneObject> tank, turret, barrel, base;
    Handle<TestGauge> gauge;
};

Tank MakeTank() {
    Tank t;
    t.base = SceneObject::Create("Base");
    t.tank = SceneObject::Create("Tank");
    t.tank->tag = "Enemy";
    t.tank->layer = 9;
    t.tank->transform().SetLocalPosition({1, 2, 3});
    t.turret = SceneObject::Create("Turret", &t.tank->transform());
    t.barrel = SceneObject::Create("Barrel", &t.turret->transform());
    // An inactive child and, below, a disabled gauge: both states differ from the default, so a
    // copy that dropped them would be noticed.
    t.barrel->SetActive(false);
    t.gauge = t.turret->AddComponent<TestGauge>();
    t.gauge->label = "turret";
    t.gauge->count = 3;
    t.gauge->target = Handle<Transform>(&t.barrel->transform());
    t.gauge->holder = t.tank;
    t.gauge->partner = t.base->AddComponent<TestGauge>();
    t.gauge->path = {Handle<Transform>(&t.tank->transform()), Handle<Transform>(&t.base->transform())};
    t.gauge->points = {{1, 1}};
    t.gauge->loot = std::make_shared<Loot>(Loot{"fuel", 1});
    t.gauge->SetEnabled(false);
    return t;
}

TEST_F(CloneTest, CopyIsNamedCloneAndItsReferencesPointIntoTheCopy) {
    Tank t = MakeTank();
    // The original gauges have already woken and left their entries; cleared, the list shows the
    // copy alone.
    TestGauge::awakened.clear();
    Handle<SceneObject> copy = Instantiate(*t.tank);

    EXPECT_EQ(copy->name, "Tank(Clone)");
    EXPECT_EQ(copy->tag, "Enemy");
    EXPECT_EQ(copy->layer, 9);
    EXPECT_EQ(copy->transform().localPosition(), Vector3(1, 2, 3));
    EXPECT_EQ(copy->transform().parent(), nullptr);
    Transform* turret = copy->transform().Find("Turret");
    ASSERT_NE(turret, nullptr);
    Transform* barrel = turret->Find("Barrel");
    ASSERT_NE(barrel, nullptr);
    EXPECT_FALSE(barrel->sceneObject().activeSelf());

    Handle<TestGauge> gauge = turret->sceneObject().GetComponent<TestGauge>();
    ASSERT_TRUE(gauge);
    EXPECT_NE(gauge, t.gauge);
    EXPECT_EQ(gauge->label, "turret");
    EXPECT_EQ(gauge->count, 3);
    EXPECT_FALSE(gauge->enabled());
    EXPECT_EQ(gauge->target.Get(), barrel);
    EXPECT_EQ(gauge->holder, copy);
    EXPECT_EQ(gauge->partner, t.gauge->partner); // outside the copied tree: the same object
    ASSERT_EQ(gauge->path.size(), 2u);
    EXPECT_EQ(gauge->path[0].Get(), &copy->transform());
    EXPECT_EQ(gauge->path[1].Get(), &t.base->transform());
    EXPECT_EQ(gauge->points, t.gauge->points);
    EXPECT_EQ(gauge->loot, t.gauge->loot); // a record shared by pointer stays shared

    // The original is untouched.
    EXPECT_EQ(t.gauge->target.Get(), &t.barrel->transform());
    EXPECT_EQ(t.gauge->holder, t.tank);
    // Every copied field was in place when the copy woke.
    EXPECT_EQ(TestGauge::awakened, (std::vector<std::string>{"Tank(Clone)/Turret"}));
    EXPECT_TRUE(gauge->targetAtAwake);
}

TEST_F(CloneTest, ComponentCopyReturnsTheCopysComponentUnderTheParent) {
    Tank t = MakeTank();
    // Copying a component copies its whole object with the children, and the result is the
    // matching component of the new object.
    Handle<TestGauge> copy = Instantiate(*t.gauge, &t.base->transform());
    ASSERT_TRUE(copy);
    EXPECT_NE(copy, t.gauge);
    EXPECT_EQ(copy->sceneObject().name, "Turret(Clone)");
    EXPECT_EQ(copy->transform().parent(), &t.base->transform());
    // The turret alone is copied: a reference to the tank above it stays with the original.
    EXPECT_EQ(copy->holder, t.tank);
    // The barrel is below the turret and was copied along, so this reference follows the copy.
    EXPECT_EQ(copy->target.Get(), copy->transform().Find("Barrel"));
}

TEST_F(CloneTest, CopyAtAWorldPlace) {
    Tank t = MakeTank();
    t.base->transform().SetLocalPosition({0, 10, 0});
    // The place is given in world space even with a parent: below a base at height 10, world (5,
    // 5, 0) is local (5, -5, 0).
    Handle<SceneObject> copy = Instantiate(*t.tank, &t.base->transform(), {5, 5, 0}, Quaternion{1, 0, 0, 0});
    EXPECT_EQ(copy->transform().position(), Vector3(5, 5, 0));
    EXPECT_EQ(copy->transform().localPosition(), Vector3(5, -5, 0));
}

TEST_F(CloneTest, DestroyedOriginalOrParentIsRefused) {
    Tank t = MakeTank();
    Handle<SceneObject> gone = SceneObject::Create("Gone");
    DestroyImmediate(gone.Get());
    // Counted after Gone is destroyed, so the base and the tank remain. The last check expects one
    // less, for the tank destroyed below: no refused call may have added an object.
    const int roots = World::Get().ActiveScene().rootCount();
    EXPECT_THROW(Instantiate(*t.tank, &gone->transform()), ContentError);
    EXPECT_THROW(Instantiate(*Template::Parse(R"({"name": "X"})", "X", "X.template.json"), &gone->transform()),
                 ContentError);
    DestroyImmediate(t.tank.Get());
    EXPECT_THROW(Instantiate(*t.tank), ContentError);
    EXPECT_EQ(World::Get().ActiveScene().rootCount(), roots - 1);
}

} // namespace
} // namespace garrison::testing
