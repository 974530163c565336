#pragma once
// UISkillCursor: the cursor that follows the pointer while a hand-aimed skill button is dragged. The button makes
// it on begin-drag and destroys it on drop.

#include "engine/component.h"
#include "engine/handle.h"

namespace garrison {

class Camera;
class Transform;

class UISkillCursor : public Behaviour {
public:
    Handle<Transform> cacheTran;
    Handle<Camera> camera; // the world camera of the canvas "Canvas"; null for an overlay canvas

    void Start() override;
    // After the frame's updates: onto the pointer, at z = 0.
    void LateUpdate() override;
};

} // namespace garrison
