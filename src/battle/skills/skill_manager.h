#pragma once
// SkillManager: the skill cooldown scheduler of one side. A mode's init makes the two sides' schedulers, its
// play step starts them, the scene's finish stops them and the tear-down empties and drops them.
//
// Every registered skill has a private cooldown (its record's AloneCD); skills whose records share a non-zero
// PublicCDType also share a public cooldown: releasing one puts the whole group on that skill's PublicCD. A tick
// every 0.05 s of game time counts both down by the game time that passed and hands each skill to its handler,
// which decides whether it is ready (both at 0 or less), shows it or releases it. The walks run from the end, so a
// handler may remove its own skill.

#include "battle/core/game_data.h"
#include "engine/ordered_map.h"
#include "engine/routine.h"

#include <functional>
#include <memory>
#include <vector>

namespace garrison {

class SkillManager;

// One registered skill. publicCD is -1 (and curPublicCD stays -1) for a skill without a public-cooldown group,
// and 0 for one that joined an existing group and has not been released since.
class SkillData {
public:
    int ID = 0;
    std::shared_ptr<garrison::SkillManager> skillManager;
    SkillRecord skillProperty;
    bool IsPlayer = false;
    float publicCD = 0;
    float privateCD = 0;
    float curPublicCD = 0;
    float curPrivateCD = 0;
    std::function<void(std::shared_ptr<SkillData>)> cdHandler; // every tick, after the countdown

    // Both cooldowns over; the owners of the handlers make this test.
    bool IsReady() const { return curPrivateCD <= 0 && curPublicCD <= 0; }
};
using SkillDataRef = std::shared_ptr<SkillData>;

// One skill button of a skill control: a locked skill carries a bare, unregistered SkillData.
class SkillCDData {
public:
    int OpenLv = 0;
    bool IsOpen = false;
    SkillDataRef skillData;
};

class SkillManager : public std::enable_shared_from_this<SkillManager> {
public:
    // The game-time interval between ticks.
    static constexpr float kTickSeconds = 0.05f;

    explicit SkillManager(bool IsPlayer);
    ~SkillManager();
    SkillManager(const SkillManager&) = delete;
    SkillManager& operator=(const SkillManager&) = delete;

    // PublicCDType -> index of its group in listSkill. An emptied group leaves the map but keeps its slot in
    // listSkill, so the other groups' indexes stay valid.
    std::shared_ptr<OrderedMap<int, int>> dicSkillCDTypeIndex = std::make_shared<OrderedMap<int, int>>();
    std::shared_ptr<std::vector<std::shared_ptr<std::vector<SkillDataRef>>>> listSkill =
        std::make_shared<std::vector<std::shared_ptr<std::vector<SkillDataRef>>>>();
    std::shared_ptr<std::vector<SkillDataRef>> otherListSkill = std::make_shared<std::vector<SkillDataRef>>();
    bool IsPlayer = false;
    RoutineHandle updateCoroutine;
    int curMaxId = 1;
    float timer = 0;
    // `timer` at the engine clock's full precision. Intervals taken between float seconds would depend on how long
    // the run went before the battle, so one seeded battle would not tick alike in two runs.
    double timerSeconds = 0;

    // Registers a skill with its private cooldown running (and its group's public one when it opens the group);
    // null for a null record.
    SkillDataRef Add(SkillRecord skillProperty, std::function<void(SkillDataRef)> cdUpdateAction);
    void Remove(SkillDataRef skillData);
    // Restarts the cooldowns of a released skill: its group's public one for the whole group, its private one.
    void FlushSkillCD(SkillDataRef skillData);

    // Starts the tick routine on the routine host unless it runs; Stop stops and forgets it.
    void Start();
    void Stop();
    // Empties the group index and both lists; leaves the routine and curMaxId alone.
    void Clears();

    // The tick routine that Start runs.
    Routine UpdateSkillCD();

private:
    std::vector<SkillDataRef>* GroupOf(const SkillRecord& skill);
    void Tick();
};

} // namespace garrison
