#pragma once
// SmoothSuction: a row of items that the pointer drags along one line and that snaps ("sucks") to the nearest
// item's rest position on release. The row is the component's own object; the rest position of item i is that
// of item 0 minus i times the item spacing along `direction`.

#include "engine/component.h"
#include "engine/math.h"
#include "engine/render/camera.h"

#include <functional>

namespace garrison {

class SmoothSuction : public Behaviour {
public:
    Handle<Camera> applyCamera;   // its ray through the pointer must hit this row for a drag to start
    float realScreenHeight = 720; // pointer positions are scaled by realScreenHeight / screen height
    int curIndex = 0;
    int sumCount = 0; // 0: the number of children, taken at initialisation
    float itemSize = 0;
    float deviationScoreScope = 0; // release tolerance, elastic margin at both ends and bound of `offse`
    float suctionForce = 10;
    bool limitDrag = true;
    float offse = 0; // signed offset along `direction` added to the glide target
    std::function<void(int)> changeIndexCallback;
    Vector3 direction{0};

    // Steps to the next / previous item with a glide; false at the last / first item.
    bool Next();
    bool Previous();
    // Shifts the row by `movePosNum` item spacings and makes the shifted position the current rest position.
    void OffseUnitPos(int movePosNum);

    void Start() override;
    void Update() override;

protected:
    // Called once per frame of a glide, before the move.
    virtual void SuctionHandle() {}

private:
    void Initialise();
    void ComputeSuctionPos();
    void OffsePosCompute();
    void TrackIndex();
    void HandlePointer();
    void DragStep();
    void Glide();
    void ChangeIndex(int step);
    int lastIndex() const { return sumCount - 1; }

    float ratio = 1;
    Vector3 frontSuctionPos{0};
    Vector3 curSuctionPos{0};
    Vector3 behindSuctionPos{0};
    Vector3 curPos{0};
    Vector3 suctionUnit{0};
    bool forceSuction = false;
    bool suction = false;
    bool isRayHit = false;
    Vector3 mouseDownSuction{0};
    Vector3 mouseUpDragPos{0};
};

} // namespace garrison
