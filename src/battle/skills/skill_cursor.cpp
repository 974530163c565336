/*
 * Keeps a scene object on the pointer: Start looks up its transform and the canvas camera once,
 * then LateUpdate converts the pointer's position each frame and moves the object there.
 */
#include "battle/skills/skill_cursor.h"

#include "common/ui/primary_pointer.h"
#include "engine/reflect.h"
#include "engine/render/camera.h"
#include "engine/scene_object.h"
#include "engine/transform.h"
#include "engine/ui/canvas.h"

namespace garrison {

void UISkillCursor::Start() {
    cacheTran = HandleOf(&transform());
    // Without such an object or canvas the camera stays null and LateUpdate uses raw pixels.
    if (Handle<SceneObject> canvasObject = SceneObject::Find("Canvas"))
        if (Handle<Canvas> canvas = canvasObject->GetComponent<Canvas>()) camera = canvas->worldCamera;
}

void UISkillCursor::LateUpdate() {
    if (!cacheTran) return;
    const Vector2 pointer = ReadPrimaryPointer().position;
    // An overlay canvas has no camera; its world units are screen pixels.
    Vector3 world = camera ? camera->ScreenToWorldPoint({pointer.x, pointer.y, 0}) : Vector3{pointer.x, pointer.y, 0};
    world.z = 0;
    cacheTran->SetPosition(world);
}

GARRISON_REFLECT(UISkillCursor) {
    r.Base<Behaviour>();
    // Start finds both again.
    r.Field("cacheTran", &UISkillCursor::cacheTran).NotStored();
    r.Field("camera", &UISkillCursor::camera).NotStored();
}

} // namespace garrison
