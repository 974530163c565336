#pragma once
// The battle modes by battle type: for each type that starts a mode, the names of its two starters, its open-UI
// notification and how its scene is made. This table is the only place the starters differ; a mode whose scene
// class is not part of this build has no create function, and its starter logs so and starts nothing.

#include "battle/core/battle_scene.h"
#include "battle/core/battle_types.h"

#include <functional>
#include <span>

namespace garrison {

class BattleSystemManager;
class SceneObject;

struct ModeRow {
    BattleType type;
    const char* driverStarter;  // BattleSystemControl's starter
    const char* managerStarter; // BattleSystemManager's starter
    const char* sceneClass;
    const char* notification;                         // open-UI notification
    SceneRef (*create)(BattleSystemManager& manager); // null: the mode is not built
};

// The rows, one a battle type with a mode; types without a mode (0, 4, 6) have none.
std::span<const ModeRow> ModeCatalog();
// The row of a type; null for a type without a mode.
const ModeRow* FindMode(BattleType type);

// The stand-alone test battle, as the manager drives it: the scene (added as a component to the controller's
// object), its Init with the manager, and the load-finished flag it polls every 0.1 s.
struct TestBattle {
    SceneRef scene;
    std::function<void(BattleSystemManager&)> Init;
    std::function<bool()> isLoadFinish;
};
struct TestBattleRow {
    const char* sceneClass;
    const char* notification;
    TestBattle (*create)(SceneObject& controllerObject); // null: the test battle is not built
};
const TestBattleRow& TestBattleEntry();

} // namespace garrison
