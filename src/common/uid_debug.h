#pragma once
// UidDebug: holds a debug user id and account for the game code, which reads and writes all three members.

#include "engine/component.h"

#include <string>

namespace garrison {

class UidDebug : public Behaviour {
public:
    static inline Handle<UidDebug> Instance; // set by the game code, never here
    int DebugUID = 0;
    std::string acount;

    void Start() override;
};

} // namespace garrison
