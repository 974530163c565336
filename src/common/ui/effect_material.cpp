/*
 * Drives the colour and texture placement of a material each frame, using the renderer that Start
 * found on the same object, and can end the object's life by a timer.
 */
#include "common/ui/effect_material.h"

#include "engine/reflect.h"
#include "engine/render/material.h"
#include "engine/scene_object.h"
#include "engine/time.h"

namespace garrison {

void BaseMaterial::OswinDelete() {
    Destroy(&sceneObject());
}

void BaseMaterial::Start() {
    if (life > 0) Invoke("OswinDelete", life);
    myRender = GetComponent<Renderer>();
}

void BaseMaterial::Update() {
    if (!myRender) return;
    std::shared_ptr<Material> material = myRender->material();
    if (!material) return;
    Color tint = _TintColor;
    // The factor scales a copy, so the fade does not compound over frames: alpha 0.5 with a curve
    // value of 0.4 gives 0.2.
    tint.a = _TintColor.a * alphaCurve.Evaluate(static_cast<float>(Time::time()));
    material->SetColor("_TintColor", tint);
    if (UVTile != Vector2(1, 1)) material->mainTextureScale = UVTile;
    // The offset accumulates on the material; the frame time makes the speed independent of the
    // frame rate.
    if (UVSpeed != Vector2(0, 0)) material->mainTextureOffset += UVSpeed * Time::deltaTime();
}

GARRISON_REFLECT(BaseMaterial) {
    r.Base<Behaviour>();
    r.Field("life", &BaseMaterial::life);
    r.Field("_TintColor", &BaseMaterial::_TintColor);
    r.Field("alphaCurve", &BaseMaterial::alphaCurve);
    r.Field("UVTile", &BaseMaterial::UVTile);
    r.Field("UVSpeed", &BaseMaterial::UVSpeed);
    r.Method("OswinDelete", &BaseMaterial::OswinDelete);
}

} // namespace garrison
