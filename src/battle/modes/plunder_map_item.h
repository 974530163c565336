#pragma once
// PlunderMapItem: one item of the plunder map. Its record's type decides its drawing depth and its parent flag;
// LoadData exports its layout on the template back into the record.

#include "engine/component.h"
#include "engine/handle.h"

#include <memory>

namespace garrison {

struct PBPlunderSceneInfoProperty;
class Transform;

class PlunderMapItem : public Behaviour {
public:
    std::shared_ptr<PBPlunderSceneInfoProperty> datas;
    Handle<Transform> cacheTran; // its own transform

    // Takes the record and sets its depth by type.
    void Init(std::shared_ptr<PBPlunderSceneInfoProperty> data);
    // Takes the record and sets its parent flag by type.
    void Init_Ui(std::shared_ptr<PBPlunderSceneInfoProperty> data);
    // The record with the item's positions, distance, type, parent flag and icon as placed.
    std::shared_ptr<PBPlunderSceneInfoProperty> LoadData();
    std::shared_ptr<PBPlunderSceneInfoProperty> LoadCloundData() { return datas; }

protected:
    void Awake() override;
};

} // namespace garrison
