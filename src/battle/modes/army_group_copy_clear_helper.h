#pragma once
// ArmyGroupCopyClearHelper: empties the army-group copy map's city and march-line pools a few objects per frame,
// so that clearing a large map never stalls one frame. The game code calls ClearScene by name.

#include "engine/component.h"
#include "engine/handle.h"
#include "engine/routine.h"

#include <functional>

namespace garrison {

class SceneObject;
class Transform;

class ArmyGroupCopyClearHelper : public Behaviour {
public:
    // Scene objects whose children are the pooled cities and march lines; set on the template.
    Handle<SceneObject> cityPoolTF;
    Handle<SceneObject> marchLinePoolTF;

    // Starts ClearScene_Cor on this component; its first frame runs at once.
    void ClearScene(std::function<void()> completeAction);
    // Destroys the cities from the last child down, then the march lines, waiting a frame after each child whose
    // index is a multiple of 10; then calls completeAction when given. Ends with this component.
    Routine ClearScene_Cor(std::function<void()> completeAction);

private:
    Routine ClearPool(Handle<SceneObject> pool);
};

} // namespace garrison
