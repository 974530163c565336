/*
 * Moves renderers between layers and keeps one pending restore for each switched object. Switch
 * collects and caches the renderers, lifts them, starts Recover and stores its handle in dic;
 * Recover waits, removes that entry and sets the recovery layer. dic therefore decides the
 * overlay, which is turned on when an object gains an entry and off when a restore leaves the map
 * empty.
 */
#include "battle/core/switch_layer.h"

#include "engine/layers.h"
#include "engine/log.h"
#include "engine/reflect.h"
#include "engine/render/renderer.h"
#include "engine/scene_object.h"

namespace garrison {

void SwitchLayer::Awake() {
    Instance = Handle<SwitchLayer>(this);
}

void SwitchLayer::OnDestroy() {
    dic.clear(); // the restores end with the component
    dicRens.clear();
    cameGo = {};
    balck_StandOut = {};
}

void SwitchLayer::Switch(Handle<SceneObject> go, std::string toLayerName, std::string recoverLayerName,
                         float recoverTime) {
    if (!go) return;
    const int key = go->GetInstanceID();
    auto known = dicRens.find(key);
    if (known == dicRens.end()) {
        std::vector<Handle<Renderer>> found = go->GetComponentsInChildren<Renderer>(true);
        if (found.empty()) return;
        known = dicRens.emplace(key, std::move(found)).first;
    }
    const std::vector<Handle<Renderer>> renderers = known->second;
    const int toLayer = Layers::NameToLayer(toLayerName);
    // Leaves before a restore is scheduled, so an unknown layer changes neither dic nor the
    // overlay.
    if (toLayer < 0) {
        Log::Error("SwitchLayer: there is no layer \"{}\" to lift {} onto", toLayerName, go->Path());
        return;
    }
    const Handle<Renderer>& first = renderers.front();
    // The first renderer stands for all of them: if it is on the layer already, the lift and the
    // camera refresh are skipped.
    if (!(first && first->sceneObject().layer == toLayer)) {
        ToLayer(renderers, toLayer);
        RefreshCamera();
    }
    // The time counts from the latest call: 3 seconds asked for at 0 and again at 2 restore at 5,
    // not at 3.
    RoutineHandle restore = StartRoutine(Recover(go, std::move(recoverLayerName), recoverTime));
    auto pending = dic.find(key);
    if (pending != dic.end()) {
        // A repeated switch: the later restore replaces the earlier one and the overlay stays as it is.
        StopRoutine(pending->second);
        dic[key] = restore;
    } else {
        dic[key] = restore;
        if (balck_StandOut) balck_StandOut->SetActive(true);
    }
}

Routine SwitchLayer::Recover(Handle<SceneObject> go, std::string recoverLayerName, float wait) {
    // Read before the wait, because the object may be gone afterwards and its dic entry must still
    // be erased.
    const int key = go.IsNull() ? 0 : go->GetInstanceID();
    co_await WaitSeconds(wait);
    const int layer = Layers::NameToLayer(recoverLayerName);
    dic.erase(key);
    if (go) {
        auto renderers = dicRens.find(key);
        // An unknown recovery layer leaves the renderers where they are, yet the overlay check
        // below still runs.
        if (renderers != dicRens.end() && layer >= 0) ToLayer(renderers->second, layer);
        RefreshCamera();
    }
    // Also when the object died in the spotlight: with no restore pending nothing is lifted any more.
    if (dic.empty() && balck_StandOut) balck_StandOut->SetActive(false);
}

void SwitchLayer::ToLayer(const std::vector<Handle<Renderer>>& renderers, int layer) {
    for (const Handle<Renderer>& renderer : renderers)
        if (renderer) renderer->sceneObject().layer = layer;
}

void SwitchLayer::RefreshCamera() {
    if (!cameGo) return;
    cameGo->SetActive(false);
    cameGo->SetActive(true);
}

GARRISON_REFLECT(SwitchLayer) {
    r.Base<Behaviour>();
    r.StaticField("Instance", &SwitchLayer::Instance);
    r.Field("cameGo", &SwitchLayer::cameGo);
    r.Field("balck_StandOut", &SwitchLayer::balck_StandOut);
    r.Method("Switch", &SwitchLayer::Switch);
    r.Method("Recover", [](SwitchLayer& self, Handle<SceneObject> go, std::string recoverLayerName, float wait) {
        return Unstarted(self.Recover(std::move(go), std::move(recoverLayerName), wait));
    });
}

} // namespace garrison
