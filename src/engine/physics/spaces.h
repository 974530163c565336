/*
 * Supplies the compile-time policies that turn one CollisionSpace template into a 2D and a 3D
 * space. Each policy is stateless and static: it names the collider and shape types, converts a
 * shape to a grid box, forwards the exact overlap test and maps a trigger phase to its name, bit
 * and callback. Both offer the same member names, so a member added to one for the template's use
 * is needed in the other too.
 */
#pragma once
// The two collision spaces, 2D and 3D, and what differs between them.

#include "engine/physics/collider.h"
#include "engine/physics/collider2d.h"
#include "engine/physics/collision_space.h"

namespace garrison {

struct Space2DTraits {
    using Collider = Collider2D;
    using Shape = shapes::Shape2D;
    static constexpr int kDim = 2;

    static SpatialGrid<2>::Box BoxOf(const Shape& s) {
        shapes::Aabb2 b = shapes::BoundsOf(s);
        return {b.min, b.max};
    }
    // The shapes:: prefix is needed: a bare Overlap would find this member and call itself.
    static bool Overlap(const Shape& a, const Shape& b) { return shapes::Overlap(a, b); }
    static const char* StepName(TriggerPhase p) {
        return p == TriggerPhase::Enter  ? "OnTriggerEnter2D"
               : p == TriggerPhase::Stay ? "OnTriggerStay2D"
                                         : "OnTriggerExit2D";
    }
    // Whatever is neither Enter nor Stay counts as Exit, so a new phase needs its own branch here,
    // in StepName and in Call.
    static uint8_t TriggerBit(TriggerPhase p) {
        return p == TriggerPhase::Enter  ? Behaviour::kEnter2D
               : p == TriggerPhase::Stay ? Behaviour::kStay2D
                                         : Behaviour::kExit2D;
    }
    static void Call(Behaviour& b, Collider& other, TriggerPhase p) {
        if (p == TriggerPhase::Enter)
            b.OnTriggerEnter2D(other);
        else if (p == TriggerPhase::Stay)
            b.OnTriggerStay2D(other);
        else
            b.OnTriggerExit2D(other);
    }
};

struct Space3DTraits {
    using Collider = garrison::Collider;
    using Shape = shapes::Shape3D;
    static constexpr int kDim = 3;

    // The box's size decides how the grid lists it: a cube from 0 to 7 spans cells 0 to 3 per
    // axis, 64 in all, and stays in cells; from 0 to 8 it spans 125 and joins the large list.
    static SpatialGrid<3>::Box BoxOf(const Shape& s) {
        shapes::Aabb3 b = shapes::BoundsOf(s);
        return {b.min, b.max};
    }
    static bool Overlap(const Shape& a, const Shape& b) { return shapes::Overlap(a, b); }
    static const char* StepName(TriggerPhase p) {
        return p == TriggerPhase::Enter  ? "OnTriggerEnter"
               : p == TriggerPhase::Stay ? "OnTriggerStay"
                                         : "OnTriggerExit";
    }
    static uint8_t TriggerBit(TriggerPhase p) {
        return p == TriggerPhase::Enter  ? Behaviour::kEnter3D
               : p == TriggerPhase::Stay ? Behaviour::kStay3D
                                         : Behaviour::kExit3D;
    }
    static void Call(Behaviour& b, Collider& other, TriggerPhase p) {
        if (p == TriggerPhase::Enter)
            b.OnTriggerEnter(other);
        else if (p == TriggerPhase::Stay)
            b.OnTriggerStay(other);
        else
            b.OnTriggerExit(other);
    }
};

using Space2D = CollisionSpace<Space2DTraits>;
using Space3D = CollisionSpace<Space3DTraits>;
Space2D& TheSpace2D();
Space3D& TheSpace3D();

} // namespace garrison
