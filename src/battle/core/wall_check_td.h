#pragma once
// WallCheckTD: a trigger, a direct child of a wall, that for half a second after it is created registers the
// towers touching the wall: each gets sorting order 1 and two attack positions on the wall (the nearest
// tower point "u" and the nearest other point of the wall's "Poss"), and joins the wall's tower list.
//
// The wall's set-up destroys "Poss" at the end of its frame, so the trigger keeps the points (relative to the
// wall, which may still be moved into place) when it is created.

#include "engine/component.h"
#include "engine/math.h"

#include <vector>

namespace garrison {

class WallCheckTD : public Behaviour {
public:
    // How long the trigger registers towers (game seconds).
    static constexpr float kRegisterTime = 0.5f;

    // Called by name after kRegisterTime: the trigger's work is done.
    void DelayRemoveComponent();

    void Awake() override;
    void OnTriggerEnter(Collider& other) override;

private:
    struct WallPoint {
        Vector3 local;   // in the wall's space
        bool forTower;   // a child named "u"
    };
    void KeepWallPoints();

    std::vector<WallPoint> points_;
    bool pointsKept_ = false;
};

} // namespace garrison
