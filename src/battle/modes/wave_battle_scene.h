#pragma once
// WaveBattleScene: the frame of the two battles whose enemy comes in successive waves (the army-group copy's
// rounds, the team copy's batches). Each wave is over when its last group has left the enemy group map; with
// no tower standing the next one is scheduled: the camera moves for 2 s while a delayed call of 2 s of game time
// waits, then the mode starts the wave, which the enemy spawner brings in group by group at time scale 0.
//
// The cycle:
//   WaitBattleEnd        the wave end rule: no player group -> over; a tower stands or an enemy group is left ->
//                        not over; otherwise CheckTeamNextBatch;
//   CheckTeamNextBatch   over once the mode's counter is at its maximum, else schedules the next wave once;
//   ResetNextBatchEnemy  the mode's start of the wave (NextWave), then clears isCreateNext;
//   InitNextActor        the spawn routine: time scale 0, the groups one by one 0.7 s of real time apart, every
//                        unit into Idle, the enemy counters, "UPDATE_TOP_UI", time scale 1 (whatever the battle
//                        speed was).
//
// A wave's units join the enemy group map, hero list and unit list; the soldier list keeps the first wave's.
// Once the battle has finished, the calls still scheduled do nothing and a spawn under way stops; the spawn
// routine sets the time scale back to 1 however it ends.

#include "battle/modes/mode_frame.h"
#include "engine/tween/tween.h"

#include <memory>

namespace garrison {

class RoleSpawn;

class WaveBattleScene : public ModeScene {
public:
    // The camera's place while the next wave is scheduled, in its parent's space, and the seconds to get there.
    static inline const Vector3 kCameraWavePosition{11, 6.8f, 0};
    static constexpr float kCameraMoveSeconds = 2;
    // Game seconds from scheduling a wave to its start; real seconds between two groups of a wave; game seconds
    // from a wave's start to the enemy's cooldowns running again.
    static constexpr float kNextWaveDelay = 2;
    static constexpr float kGroupSpawnSeconds = 0.7f;
    static constexpr float kEnemySkillsDelay = 1;

    // A next wave has been scheduled and has not started yet.
    bool isCreateNext = false;

    bool WaitBattleEnd() override;
    // True when the last wave is done; otherwise schedules the next wave (once) and answers false.
    bool CheckTeamNextBatch();
    // Starts the next wave while waves remain; clears isCreateNext.
    void ResetNextBatchEnemy();
    // The spawn routine of one wave's entries.
    Routine InitNextActor(ActorList entries);
    // The player's cooldowns go on at once, the enemy's 1 s of game time later.
    void ResetPlayerAutoSkillState();

    // The battle has finished: nothing more is spawned or scheduled.
    bool finished() const { return finished_; }

protected:
    WaveBattleScene(BattleSystemManager& manager, const ModeTraits& traits);

    // The mode's counter has reached its maximum.
    virtual bool WavesDone() const = 0;
    // The mode's start of the next wave, called while waves remain.
    virtual void NextWave() = 0;

    // The entries of the wave that `counter` selects (counter modulo the number of waves). A battle without
    // waves, or without the selected key, logs it and gets an empty wave; `key` receives the key (-1: none).
    ActorList WaveEntries(int counter, int& key) const;
    // Runs InitNextActor with `entries` on the enemy spawner.
    void SpawnWave(ActorList entries);

    // The first step of every finish: the scheduled calls are cancelled and a running spawn stops.
    void EndWaves();
    // The battle has finished or been torn down (by the close, which the game may call from any notification).
    bool Over() const;

private:
    // A delayed call of the tweening library that does nothing once the battle has finished or gone.
    Tween::Ptr Later(float seconds, void (WaveBattleScene::*step)());
    void StartEnemySkills();
    // A scene shared when the call was made has since been dropped (the battle was closed).
    static bool Gone(const std::weak_ptr<BattleScene>& weak, bool shared);

    bool finished_ = false;
    Tween::Ptr nextWaveCall_, enemySkillsCall_;
    RoutineHandle spawn_;
};

// The members both wave modes show to the game.
template <class Mode>
void ReflectWaveFrame(Reflector<Mode>& r) {
    static_assert(std::is_base_of_v<WaveBattleScene, Mode>);
    r.template Base<BattleScene>();
    r.Field("isCreateNext", static_cast<bool Mode::*>(&WaveBattleScene::isCreateNext));
    r.Method("CreateAutoSkill", [](Mode& scene) { scene.CreateAutoSkill(); });
    r.Method("InitPlayerIdleState", [](Mode& scene) { scene.InitPlayerIdleState(); });
    r.Method("InitEnemyIdleState", [](Mode& scene) { scene.InitEnemyIdleState(); });
    r.Method("InitTDIdleState", [](Mode& scene) { scene.InitTDIdleState(); });
    r.Method("CheckTeamNextBatch", [](Mode& scene) { return scene.CheckTeamNextBatch(); });
    r.Method("ResetNextBatchEnemy", [](Mode& scene) { scene.ResetNextBatchEnemy(); });
    r.Method("InitNextActor", [](Mode& scene, ActorList entries) { return Unstarted(scene.InitNextActor(entries)); });
    r.Method("ResetPlayerAutoSkillState", [](Mode& scene) { scene.ResetPlayerAutoSkillState(); });
}

} // namespace garrison
