#pragma once
// Rigidbody: marks an object whose colliders belong to one body. The engine runs no dynamics: a body moves only
// when code moves its transform, whatever its flags say; they are kept for content that sets them.

#include "engine/component.h"

namespace garrison {

class Rigidbody : public Behaviour {
public:
    Rigidbody() = default;
    bool useGravity = true;
    bool isKinematic = false;
};

} // namespace garrison
