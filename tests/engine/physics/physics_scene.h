/*
 * Builders that put one named collider on a new object, and helpers that turn query results back
 * into names. The shape builders all go through Place and then set the size, so a test can state a
 * scene in a few lines and compare hits as plain strings. Names should differ within a scene
 * wherever a test has to tell its colliders apart.
 */
#pragma once
// Small scenes of colliders for the physics tests.

#include "world_fixture.h"

#include "engine/physics/character_controller.h"
#include "engine/physics/collider.h"
#include "engine/physics/collider2d.h"
#include "engine/physics/physics.h"
#include "engine/physics/physics2d.h"

#include <string>

namespace garrison::testing {

// A new object at `position` on `layer` with one collider of type C.
template <class C>
Handle<C> Place(std::string name, Vector3 position, int layer = 0) {
    Handle<SceneObject> object = SceneObject::Create(std::move(name));
    // Layer and position are set before the collider is added, so the component joins an object
    // that is already where the test wants it.
    object->layer = layer;
    object->transform().SetPosition(position);
    return object->AddComponent<C>();
}

// Sizes are full extents: a width of 2 centred on x = 5 has its sides at 4 and 6. The object sits
// at z = 0 until a test moves it.
inline Handle<BoxCollider2D> Box2D(std::string name, Vector2 center, Vector2 size, int layer = 0) {
    Handle<BoxCollider2D> box = Place<BoxCollider2D>(std::move(name), {center, 0}, layer);
    box->SetSize(size);
    return box;
}

inline Handle<CircleCollider2D> Circle2D(std::string name, Vector2 center, float radius, int layer = 0) {
    Handle<CircleCollider2D> circle = Place<CircleCollider2D>(std::move(name), {center, 0}, layer);
    circle->SetRadius(radius);
    return circle;
}

inline Handle<BoxCollider> Box3D(std::string name, Vector3 center, Vector3 size, int layer = 0) {
    Handle<BoxCollider> box = Place<BoxCollider>(std::move(name), center, layer);
    box->SetSize(size);
    return box;
}

inline Handle<SphereCollider> Sphere3D(std::string name, Vector3 center, float radius, int layer = 0) {
    Handle<SphereCollider> sphere = Place<SphereCollider>(std::move(name), center, layer);
    sphere->SetRadius(radius);
    return sphere;
}

// A null handle gives "none", so a query that found nothing fails a name comparison with a
// readable message instead of being dereferenced.
template <class C>
std::string NameOf(const Handle<C>& c) {
    return c.IsNull() ? "none" : c->sceneObject().name;
}

template <class Hits>
std::vector<std::string> Names(const Hits& hits) {
    std::vector<std::string> names;
    for (const auto& h : hits) {
        // Chosen at compile time: elements with a collider member, such as ray hits, are named
        // through it, and plain collider handles directly. The order of the input is kept, so
        // tests can check sorting.
        if constexpr (requires { h.collider; })
            names.push_back(NameOf(h.collider));
        else
            names.push_back(NameOf(h));
    }
    return names;
}

using Strings = std::vector<std::string>;

} // namespace garrison::testing
