/*
 * Drives colliders and queries through type information instead of direct calls: fields are set
 * and methods invoked by name, with values boxed as Value. The results are checked against the
 * same scenes that the direct queries see.
 */
#include "physics_scene.h"

#include "engine/reflect.h"

namespace garrison::testing {
namespace {

// Picks the overload whose parameter type names match params. It throws when the type or overload
// is absent, so the test stops with that name instead of going on with a null pointer.
const MethodInfo& Overload(const char* type, const char* method, std::vector<std::string> params) {
    const TypeInfo* t = TypeInfo::Find(type);
    if (t == nullptr) throw std::logic_error(std::string("no type ") + type);
    for (const MethodInfo* m : t->FindMethods(method))
        if (m->Matches(params)) return *m;
    throw std::logic_error(std::string("no overload of ") + method);
}

using PhysicsByName = WorldTest;

// Scenes and the game assembly reach colliders through reflection: a shape value they store must reach the
// queries as surely as a call of the setter does.
TEST_F(PhysicsByName, StoredShapeValuesReachTheQueries) {
    Handle<BoxCollider2D> box = Box2D("box", {5, 0}, {2, 2});
    Handle<SphereCollider> sphere = Sphere3D("sphere", {5, 0, 0}, 1);
    ASSERT_TRUE(Physics2D::Raycast({0, 0}, {1, 0}));
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {1, 0, 0}));

    const FieldInfo* size = TypeInfo::Find("BoxCollider2D")->FindField("size");
    const FieldInfo* center = TypeInfo::Find("SphereCollider")->FindField("center");
    ASSERT_TRUE(size && size->stored && center && center->stored);
    // Both changes are needed for the miss: at y = 1 the old height of 2 would still reach down to
    // the ray at y = 0, while a height of 0.1 ends at 0.95.
    size->Set(Value::OfObject(box.Get()), ToValue(Vector2(2, 0.1f)));
    box->transform().SetPosition({5, 1, 0});
    // The offset lifts the sphere to y 2 .. 4, clear of the ray, while its transform stays where
    // it was.
    center->Set(Value::OfObject(sphere.Get()), ToValue(Vector3(0, 3, 0)));
    EXPECT_FALSE(Physics2D::Raycast({0, 0}, {1, 0}));
    EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {1, 0, 0}));
}

TEST_F(PhysicsByName, RaycastWritesItsHitBackAndOverlapsReturnLists) {
    Sphere3D("target", {0, 0, 5}, 1, Layers::NameToLayer("Enemy"));
    // The third argument is an empty hit that the call fills: Invoke writes it back into args[2],
    // from which it is read below.
    Value args[] = {ToValue(Vector3(0, 0, 0)), ToValue(Vector3(0, 0, 1)), ToValue(RaycastHit()), Value(100.0f),
                    Value(int(Layers::GetMask({"Enemy"})))};
    const MethodInfo& raycast = Overload("Physics", "Raycast", {"Vector3", "Vector3", "RaycastHit", "Single", "Int32"});
    EXPECT_TRUE(raycast.Invoke(Value(), args).AsBool());
    RaycastHit hit = FromValue<RaycastHit>(args[2]);
    EXPECT_EQ(NameOf(hit.collider), "target");
    EXPECT_NEAR(hit.distance, 4, 1e-4f);

    // -1 has all mask bits set and so admits every layer.
    Value everything[] = {ToValue(Vector3(0, 0, 5)), Value(0.5f), Value(-1)};
    Value found = Overload("Physics", "OverlapSphere", {"Vector3", "Single", "Int32"}).Invoke(Value(), everything);
    EXPECT_EQ(Names(FromValue<std::vector<Handle<Collider>>>(found)), Strings{"target"});
}

} // namespace
} // namespace garrison::testing
