#pragma once
// ActivateSort: keeps the active children of its object first and lays all children out evenly along a line.

#include "engine/component.h"
#include "engine/math.h"

namespace garrison {

class ActivateSort : public Behaviour {
public:
    float invalter = 0;    // spacing; 0: the distance between the first two children
    Vector3 firstPos{0};   // local position of the first child
    bool isFixPos = false; // keep `firstPos` instead of taking child 0's position
    Vector3 direction{0};  // set on the template; zero: from child 0 to child 1; normalised at initialisation

    // Moves inactive children after the active ones (each group in its order), then places child i at
    // firstPos + direction * i * invalter.
    void RefreshSort();

    void Awake() override;
    void OnEnable() override;
    void Start() override;

private:
    void Initialise();

    bool isAwake = false;
};

} // namespace garrison
