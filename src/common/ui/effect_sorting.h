#pragma once
// Effect components that keep particle systems and renderers drawn in the right order and at the right size:
// ParticleSortLayer and RenderSortLayer give the renderers below them a sorting layer and order;
// ParticleSystemScaleAndSort widens particle systems for the screen's aspect ratio and sorts them;
// UIParticleScale scales and moves interface particle systems for the screen's aspect ratio and size.

#include "engine/component.h"
#include "engine/math.h"
#include "engine/render/particle_system.h"
#include "engine/render/renderer.h"
#include "engine/transform.h"

#include <string>
#include <vector>

namespace garrison {

// Sorts the renderers of the active particle systems under its object (its own included). The systems are
// taken at the first application and kept until the component is destroyed.
class ParticleSortLayer : public Behaviour {
public:
    std::string sortingLayerName = "Default";
    int sortingOrder = 0;
    bool isUpdata = false; // apply again every frame

    // Applies `sortingLayerName` and `sortingOrder` once; nothing when already applied.
    void RendererLevel();
    // Applies `layer` and `order` to every renderer of the particle systems (taking the systems when not yet taken).
    void setRendererLevel(const std::string& layer, int order);
    // Sets `sortingOrder` and applies only the order.
    void SetOrderLayer(int order);

    void Awake() override;
    void Update() override;

private:
    void TakeSystems();

    bool isRend = false;
    bool taken_ = false;
    std::vector<Handle<ParticleSystem>> particleSystems;
};

// Sorts every active renderer under its object (its own included), taken anew at each application.
class RenderSortLayer : public Behaviour {
public:
    std::string sortingLayerName = "Default";
    int sortingOrder = 0;
    bool isUpdata = false;

    void RendererLevel();
    void setRendererLevel(const std::string& layer, int order);

    void Awake() override;
    void Update() override;

private:
    bool isRend = false;
};

// Gives the renderers of the particle systems under it one sorting order and stretches their width by the
// screen's aspect ratio over the 1280 x 720 design.
class ParticleSystemScaleAndSort : public Behaviour {
public:
    struct mParticleSystem {
        Handle<Transform> ParitcleTF;
        Vector3 oriSocal{1};
    };

    std::vector<Handle<Transform>> contineTFList; // particle systems on these transforms are left alone
    int SortingOrder = 0;
    bool isUpdate = false;

    void Awake() override;
    void Update() override;

private:
    void Apply();

    float DevelopWidth = 1280, DevelopHeight = 720;
    std::vector<mParticleSystem> particleList;
    float mulitSocal = 1;
    bool needSetSocal = false;
};

// Scales and places interface particle systems for the screen: scale by the aspect ratio over 16:9, x and z
// positions by the screen size over 1280 x 720.
class UIParticleScale : public Behaviour {
public:
    struct ScaleData {
        Handle<Transform> transform;
        Vector3 beginScale{1, 1, 1};
        Vector3 beginTrans{0, 0, 0};
    };

    std::vector<ScaleData> scaleDatas;

    void Awake() override;
    void Start() override;

private:
    void Apply();
};

template <>
inline constexpr bool kValueType<ParticleSystemScaleAndSort::mParticleSystem> = true;
template <>
inline constexpr bool kValueType<UIParticleScale::ScaleData> = true;

} // namespace garrison
