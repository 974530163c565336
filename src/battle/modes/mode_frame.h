#pragma once
// ModeScene: the frame every standard battle mode shares. The mode's own parts are a row of ModeTraits (which
// skill control it makes, whose harem skills it applies, whether its set-up places the tower attack positions
// and shows the walls, whether its play step starts the sound first) and a few small overrides: the second
// step of the start routine (StartStep) and the finish.
//
// The frame's life cycle, as the scene state machine drives it:
//   OnInit      the set-up: battle data, the scene's controller, the camera, map, towers, skill set-up
//               (CreateAutoSkill), both sides' units, harem skills, troop counters, the idle helpers (every unit
//               and tower into the ready state), the tower attack positions and the walls;
//   OnStart     mount skills, the carry-skill show and the base's wait for it, then StartStep;
//   OnPlay      sound, both cooldown schedulers, the start time, "OPEN_BATTLE_TIME_UI", every unit out of
//               the ready state;
//   WaitBattleEnd  the standard end rule;
//   OnFinish    the base finish and the game's finish hook (OwnFinish for the modes that replace it).
//
// The game's battle hooks are called only when the game gave them. Without hooks nobody would answer the start
// hook's callback, so a mode that waits for it runs it at once instead.

#include "battle/core/battle_scene.h"
#include "engine/reflect.h"
#include "engine/value.h"

#include <functional>
#include <span>
#include <string_view>

namespace garrison {

class IHotBattleScene;

// The attack offsets of one tower slot on one background: one or two points, added to the tower's position.
struct TowerSlotOffsets {
    Vector3 points[2];
    int count;
};

// The tower attack offsets of a background id, by slot 0 to 4; empty for a background without tower points.
std::span<const TowerSlotOffsets> TowerAttackOffsets(std::string_view backgroundId);
// Gives every tower of the list the attack positions of its slot (its `Pos`) on the background; a tower of a slot
// the background has no row for keeps what it has.
void SetTowerAttackPositions(const RoleList& towers, std::string_view backgroundId);

struct ModeTraits {
    enum class Skills { Standard, Dungeon }; // SkillControl or FBSkillControl
    Skills skillControl = Skills::Standard;
    bool playerHarem = true; // the set-up applies the player's harem skills
    bool enemyHarem = false; // the set-up applies the enemy's harem skills after the player's
    bool towerAttackPositions = false;
    bool walls = true;      // the set-up ends with InitTDWall
    bool soundFirst = true; // the play step starts the sound first, else last
};

class ModeScene : public BattleScene {
public:
    ModeScene(BattleSystemManager& manager, const ModeTraits& traits);

    // The mode is ready to start: the answer of WaitBattleStart. Set once by the start step, never cleared.
    bool isStart = false;

    void OnInit() override;
    Routine OnStart() override;
    bool WaitBattleStart() override { return isStart; }
    void OnPlay() override;
    bool WaitBattleEnd() override;
    void OnFinish() override;

    // Skill set-up: the manager's skill control of the mode's kind, both sides' cooldown schedulers, then the
    // job skills bound and registered.
    virtual void CreateAutoSkill();
    // Idle helpers: every unit of the group maps (in map and list order) or every tower, straight into the
    // ready state.
    void InitPlayerIdleState();
    void InitEnemyIdleState();
    void InitTDIdleState();
    // The towers' attack positions from the background's table; nothing for another background.
    void InitTDAtkPosArr();

    const ModeTraits& traits() const { return traits_; }

protected:
    // The first set-up steps every mode takes: the battle data (marked battling), the scene's controller and
    // object, the camera's control. False, with one line logged, without a manager or battle data.
    bool InitSceneLinks();
    // The play step's start of the fight: both sides' cooldown schedulers, and the battle clock from now.
    void StartSchedulersAndClock();
    // The start routine's second step; the frame's answer is ready at once.
    virtual void StartStep() { isStart = true; }
    // A mode's own set-up step between the towers and the skill set-up; the frame has none.
    virtual void SetUpAfterTowers() {}

    // The game's battle hooks; null when the game gave none.
    IHotBattleScene* Hooks() const;
    // This scene as the hooks receive it.
    Value SelfValue();
    // The hooks' OnStart with this scene and a callback that marks the mode ready. A battle without hooks has
    // nobody to answer: the callback then runs at once, so the battle can leave Ready.
    void StartThroughHooks();
    // The hooks' OnFinish with this scene and `data`; skipped when the game gave no hooks.
    void FinishThroughHooks(const Value& data);
    // The live hero damage totals as the hooks receive them.
    Value DamageMapValue() const;

    // The base finish: the base's OnFinish (schedulers stopped, movement stopped, the clock, time scale 1),
    // the sound stopped, then the finish hook with `data`.
    void BaseFinish(const Value& data);

    // The own finish that several modes run in place of the base finish; it leaves the cooldown schedulers
    // running (the close stops them).
    struct OwnFinishSteps {
        Value data;                         // what the finish hook receives with the scene
        std::function<void()> logLine;      // after the time scale is reset, before the clock stops
        std::function<void()> clockLogLine; // after the clock stops
        bool activeSelf = false;            // a unit counts as active by its own object, not its parents too
    };
    void OwnFinish(const OwnFinishSteps& steps);

private:
    ModeTraits traits_;
};

// The frame's members as every mode class shows them to the game: the mode's state and its own set-up helpers.
template <class Mode>
void ReflectModeFrame(Reflector<Mode>& r) {
    static_assert(std::is_base_of_v<ModeScene, Mode>);
    r.template Base<BattleScene>();
    r.Field("isStart", static_cast<bool Mode::*>(&ModeScene::isStart));
    r.Method("CreateAutoSkill", [](Mode& scene) { scene.CreateAutoSkill(); });
    r.Method("InitPlayerIdleState", [](Mode& scene) { scene.InitPlayerIdleState(); });
    r.Method("InitEnemyIdleState", [](Mode& scene) { scene.InitEnemyIdleState(); });
    r.Method("InitTDIdleState", [](Mode& scene) { scene.InitTDIdleState(); });
    r.Method("InitTDAtkPosArr", [](Mode& scene) { scene.InitTDAtkPosArr(); });
}

} // namespace garrison
