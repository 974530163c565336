#pragma once
// SwitchLayer: a spotlight for the game code. Switch lifts an object's renderers (its own and its children's)
// onto another rendering layer over a dark overlay, and puts them back after a while; a switch repeated before
// its restore prolongs the spotlight. The overlay shows while at least one restore is pending.

#include "engine/component.h"
#include "engine/ordered_map.h"
#include "engine/routine.h"

#include <memory>
#include <string>
#include <vector>

namespace garrison {

class Renderer;
class SceneObject;

class SwitchLayer : public Behaviour {
public:
    // The last instance created.
    static inline Handle<SwitchLayer> Instance;

    // Switched object (by instance id, in switch order) -> its pending restore.
    OrderedMap<int, RoutineHandle> dic;
    // Switched object (by instance id) -> its renderers, collected on its first switch and kept.
    OrderedMap<int, std::vector<Handle<Renderer>>> dicRens;
    Handle<SceneObject> cameGo;
    Handle<SceneObject> balck_StandOut;

    // Puts `go`'s renderers on `toLayerName` now and back on `recoverLayerName` after `recoverTime` game
    // seconds. Nothing for a missing object or one without renderers.
    void Switch(Handle<SceneObject> go, std::string toLayerName, std::string recoverLayerName, float recoverTime);
    // The restore: waits `wait` game seconds, then puts `go`'s renderers on `recoverLayerName`.
    Routine Recover(Handle<SceneObject> go, std::string recoverLayerName, float wait);

    void Awake() override;
    // Once destroyed the switcher stays readable through `Instance`; it lets go of the objects it lifted and of
    // its scene references, so that nothing of a closed battle is kept alive through it.
    void OnDestroy() override;

private:
    void ToLayer(const std::vector<Handle<Renderer>>& renderers, int layer);
    void RefreshCamera();
};

} // namespace garrison
