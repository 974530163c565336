#pragma once
// HUD: a unit's HP bar. It follows its target's screen position on the HP-bar layer.
// HUDSort: the single HP-bar layer under the battle's "Canvas"; its origin is the canvas's lower-left corner.
// It can re-order the bars by the depth of their targets (off unless isUpdateSort is set).

#include "engine/component.h"

namespace garrison {

class Slider;
class Transform;

class HUD : public Behaviour {
public:
    Handle<Transform> target; // the point the bar follows
    Handle<Slider> slider;    // found on the same object on first use

    float value();
    void Setvalue(float v);

    void Start() override;
    void Update() override;

private:
    Slider* FindSlider();
};

class HUDSort : public Behaviour {
public:
    static inline Handle<HUDSort> m_Instance;
    static inline int sort = 2; // the layer canvas's sorting order at creation

    bool isUpdateSort = false;
    float m_width = -1;
    float m_height = -1;
    float timer = 0; // real time of the last sort

    // The layer: kept, found in the scene, or built under "Canvas".
    static Handle<HUDSort> Instance();
    // A bar joins the layer at scale 1.
    void Add(Handle<HUD> hud);
    float width();
    float height();
    void SetSortingOrder(int order);

    void Update() override;
    // A destroyed layer is forgotten, so that nothing of its battle (its bars, their units) is kept through it.
    void OnDestroy() override;
    // One depth sort of the layer's children (deeper targets first).
    void SortByDepth();

private:
    void ReadCanvasSize();
};

} // namespace garrison
