/*
 * Applies sorting layers, sorting orders and screen-dependent scales to what lies under an object.
 * The two sort components apply their fields once in Awake, and again each frame while `isUpdata`
 * is set; one caches its particle systems, the other searches for renderers every time. The two
 * scale components record the original transforms in Awake and compute each result from those
 * records, so applying again does not compound. Empty handles in the cached lists are skipped.
 */
#include "common/ui/effect_sorting.h"

#include "engine/platform/screen.h"
#include "engine/reflect.h"
#include "engine/scene_object.h"

namespace garrison {

namespace {

void ApplyTo(Renderer& renderer, const std::string& layer, int order) {
    renderer.SetSortingLayerName(layer);
    renderer.sortingOrder = order;
}

} // namespace

// ---- ParticleSortLayer

void ParticleSortLayer::TakeSystems() {
    // The separate flag, rather than a test for an empty list, keeps an object without particle
    // systems from being searched again at each application.
    particleSystems = sceneObject().GetComponentsInChildren<ParticleSystem>(false);
    taken_ = true;
}

// The `isRend` guard covers only this method. After the first call, changed fields reach the
// renderers through setRendererLevel or `isUpdata`, not through another call here.
void ParticleSortLayer::RendererLevel() {
    if (isRend) return;
    setRendererLevel(sortingLayerName, sortingOrder);
    isRend = true;
}

// The arguments are not stored: with `isUpdata` set, the next Update writes the field values over
// them.
void ParticleSortLayer::setRendererLevel(const std::string& layer, int order) {
    if (!taken_) TakeSystems();
    for (const Handle<ParticleSystem>& system : particleSystems) {
        if (!system) continue;
        if (Handle<Renderer> renderer = system->GetComponent<Renderer>()) ApplyTo(*renderer, layer, order);
    }
}

// Storing the order lets it survive later updates, unlike an order passed to setRendererLevel. The
// renderers keep their current layer.
void ParticleSortLayer::SetOrderLayer(int order) {
    sortingOrder = order;
    if (!taken_) TakeSystems();
    for (const Handle<ParticleSystem>& system : particleSystems) {
        if (!system) continue;
        if (Handle<Renderer> renderer = system->GetComponent<Renderer>()) renderer->sortingOrder = order;
    }
}

void ParticleSortLayer::Awake() {
    RendererLevel();
}

void ParticleSortLayer::Update() {
    // Calls past RendererLevel, whose guard would stop the repetition.
    if (isUpdata) setRendererLevel(sortingLayerName, sortingOrder);
}

// ---- RenderSortLayer

void RenderSortLayer::RendererLevel() {
    // Already set by Awake in the normal course, so a later call changes nothing; renderers added
    // since then need setRendererLevel or `isUpdata`.
    if (isRend) return;
    setRendererLevel(sortingLayerName, sortingOrder);
    isRend = true;
}

void RenderSortLayer::setRendererLevel(const std::string& layer, int order) {
    // Since no list is kept, renderers added or activated since the last call are included, at the
    // cost of a search through the children per call, which means per frame with `isUpdata`.
    for (const Handle<Renderer>& renderer : sceneObject().GetComponentsInChildren<Renderer>(false))
        if (renderer) ApplyTo(*renderer, layer, order);
}

void RenderSortLayer::Awake() {
    RendererLevel();
}

void RenderSortLayer::Update() {
    if (isUpdata) setRendererLevel(sortingLayerName, sortingOrder);
}

// ---- ParticleSystemScaleAndSort

void ParticleSystemScaleAndSort::Awake() {
    // The list is built only here, so `contineTFList` has to be filled before Awake; later changes
    // to it have no effect.
    for (const Handle<ParticleSystem>& system : sceneObject().GetComponentsInChildren<ParticleSystem>(false)) {
        Handle<Transform> tf(&system->transform());
        bool skipped = false;
        // Compares the transform itself, so particle systems on children of a listed transform are
        // still taken.
        for (const Handle<Transform>& left : contineTFList)
            if (left && left.Raw() == tf.Raw()) skipped = true;
        if (!skipped) particleList.push_back({tf, tf->localScale()});
    }
    Apply();
}

void ParticleSystemScaleAndSort::Update() {
    if (isUpdate) Apply();
}

void ParticleSystemScaleAndSort::Apply() {
    float width = static_cast<float>(Screen::width()), height = static_cast<float>(Screen::height());
    // Without a screen height the design ratio stands in, which gives a factor of 1 and avoids
    // dividing by zero.
    float aspect = height > 0 ? width / height : DevelopWidth / DevelopHeight;
    float design = DevelopWidth / DevelopHeight;
    // The exact comparison holds for other 16:9 sizes too: 1920 / 1080 and 1280 / 720 round to the
    // same float.
    needSetSocal = aspect != design;
    mulitSocal = aspect / design;
    for (const mParticleSystem& record : particleList) {
        if (!record.ParitcleTF) continue;
        if (Handle<Renderer> renderer = record.ParitcleTF->GetComponent<Renderer>())
            renderer->sortingOrder = SortingOrder;
        // On a 1600 x 720 screen the factor is 2.222 / 1.778 = 1.25, so an original scale of (2,
        // 2, 2) becomes (2.5, 2, 1). At the design ratio the original returns, z included.
        record.ParitcleTF->SetLocalScale(needSetSocal ? Vector3(record.oriSocal.x * mulitSocal, record.oriSocal.y, 1)
                                                      : record.oriSocal);
    }
}

// ---- UIParticleScale

void UIParticleScale::Awake() {
    // Inactive systems are taken as well: the scaling is applied once, in Start, so a system shown
    // later must already be fitted. Records are appended to any that `scaleDatas` already holds.
    for (const Handle<ParticleSystem>& system : sceneObject().GetComponentsInChildren<ParticleSystem>(true)) {
        Transform& tf = system->transform();
        scaleDatas.push_back({Handle<Transform>(&tf), tf.localScale(), tf.localPosition()});
    }
}

void UIParticleScale::Start() {
    Apply();
}

void UIParticleScale::Apply() {
    // The float nearest to 16:9, so that screens of that ratio compare equal below and keep their
    // scale.
    constexpr float kWide = 1.7777778f;
    int width = Screen::width(), height = Screen::height();
    // Leaves the transforms untouched rather than dividing by zero.
    if (width <= 0 || height <= 0) return;
    float aspect = static_cast<float>(width) / static_cast<float>(height);
    bool design = width == 1280 && height == 720;
    for (const ScaleData& data : scaleDatas) {
        if (!data.transform) continue;
        data.transform->SetLocalScale(aspect != kWide ? data.beginScale * (aspect / kWide) : data.beginScale);
        // Position follows the size, not the ratio: at 1920 x 1080 the scale stays, but x = 300
        // becomes 200 and z = 30 becomes 20.
        data.transform->SetLocalPosition(design ? data.beginTrans
                                                : Vector3(data.beginTrans.x * 1280.0f / static_cast<float>(width),
                                                          data.beginTrans.y,
                                                          data.beginTrans.z * 720.0f / static_cast<float>(height)));
    }
}

GARRISON_REFLECT(ParticleSortLayer) {
    r.Base<Behaviour>();
    r.Field("sortingLayerName", &ParticleSortLayer::sortingLayerName);
    r.Field("sortingOrder", &ParticleSortLayer::sortingOrder);
    r.Field("isUpdata", &ParticleSortLayer::isUpdata);
    r.Method("RendererLevel", &ParticleSortLayer::RendererLevel);
    r.Method("setRendererLevel", &ParticleSortLayer::setRendererLevel);
    r.Method("SetOrderLayer", &ParticleSortLayer::SetOrderLayer);
}

GARRISON_REFLECT(RenderSortLayer) {
    r.Base<Behaviour>();
    r.Field("sortingLayerName", &RenderSortLayer::sortingLayerName);
    r.Field("sortingOrder", &RenderSortLayer::sortingOrder);
    r.Field("isUpdata", &RenderSortLayer::isUpdata);
    r.Method("RendererLevel", &RenderSortLayer::RendererLevel);
    r.Method("setRendererLevel", &RenderSortLayer::setRendererLevel);
}

// The recorded list and the computed factors are not registered; Awake and Apply rebuild them.
GARRISON_REFLECT(ParticleSystemScaleAndSort) {
    r.Base<Behaviour>();
    r.Field("contineTFList", &ParticleSystemScaleAndSort::contineTFList);
    r.Field("SortingOrder", &ParticleSystemScaleAndSort::SortingOrder);
    r.Field("isUpdate", &ParticleSystemScaleAndSort::isUpdate);
}

GARRISON_REFLECT_NAMED(ParticleSystemScaleAndSort::mParticleSystem, "mParticleSystem") {
    r.Field("ParitcleTF", &ParticleSystemScaleAndSort::mParticleSystem::ParitcleTF);
    r.Field("oriSocal", &ParticleSystemScaleAndSort::mParticleSystem::oriSocal);
}

GARRISON_REFLECT_NAMED(UIParticleScale::ScaleData, "ScaleData") {
    r.Field("transform", &UIParticleScale::ScaleData::transform);
    r.Field("beginScale", &UIParticleScale::ScaleData::beginScale);
    r.Field("beginTrans", &UIParticleScale::ScaleData::beginTrans);
}

GARRISON_REFLECT(UIParticleScale) {
    r.Base<Behaviour>();
    r.Field("scaleDatas", &UIParticleScale::scaleDatas);
}

} // namespace garrison
