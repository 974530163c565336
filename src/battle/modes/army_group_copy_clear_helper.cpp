// ArmyGroupCopyClearHelper: the map's pools emptied ten objects a frame.

#include "battle/modes/army_group_copy_clear_helper.h"

#include "engine/reflect.h"
#include "engine/scene_object.h"
#include "engine/transform.h"

namespace garrison {

void ArmyGroupCopyClearHelper::ClearScene(std::function<void()> completeAction) {
    StartRoutine(ClearScene_Cor(std::move(completeAction)));
}

Routine ArmyGroupCopyClearHelper::ClearPool(Handle<SceneObject> pool) {
    if (!pool) co_return;
    for (int i = pool->transform().childCount() - 1; i >= 0; --i) {
        // Destruction is deferred to the end of the frame, so the indices hold while a frame's batch goes.
        if (!pool) co_return;
        if (Transform* child = pool->transform().GetChild(i)) Destroy(&child->sceneObject());
        if (i % 10 == 0) co_await NextFrame();
    }
}

Routine ArmyGroupCopyClearHelper::ClearScene_Cor(std::function<void()> completeAction) {
    co_await ClearPool(cityPoolTF);
    co_await ClearPool(marchLinePoolTF);
    if (completeAction) completeAction();
}

GARRISON_REFLECT(ArmyGroupCopyClearHelper) {
    r.Base<Behaviour>();
    r.Field("cityPoolTF", &ArmyGroupCopyClearHelper::cityPoolTF);
    r.Field("marchLinePoolTF", &ArmyGroupCopyClearHelper::marchLinePoolTF);
    r.Method("ClearScene", &ArmyGroupCopyClearHelper::ClearScene);
}

} // namespace garrison
