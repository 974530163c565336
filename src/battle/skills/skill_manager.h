#pragma once
// SkillManager: the skill cooldown scheduler of one side. A mode's init makes the two sides' schedulers, its
// play step starts them, the scene's finish stops them and the tear-down empties and drops them.

#include "battle/core/game_data.h"
#include "engine/routine.h"

#include <memory>

namespace garrison {

class SkillManager {
public:
    explicit SkillManager(bool isPlayer);
    ~SkillManager();

    // Starts the cooldown routine on the routine host unless it runs; Stop stops and forgets it.
    void Start();
    void Stop();
    // Empties the skill lists and the index of public-cooldown groups.
    void Clears();

    bool IsPlayer() const { return isPlayer_; }

private:
    bool isPlayer_;
    RoutineHandle routine_;
};

} // namespace garrison
