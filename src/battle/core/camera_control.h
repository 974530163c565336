#pragma once
// CameraControl: the battle camera. It slides along one fixed line across the battlefield (from `pos1` to
// `pos2`, in the plane z = 0), follows the middle of the fighting heroes once the Playing state sets `IsStart`,
// and can be moved by script (`Control`, `ResetPre`, `ResetInitState`), which suspends the follow mode until
// the move is done.
//
// Every target, whether followed or scripted, is first shifted by `offest` along the line, projected onto it
// and clamped to the segment. Since the camera travels to that target in the plane z = 0 while units stand at
// z = y / 10 on both sides of it, the component widens an orthographic camera's clip range on its object to
// take in every depth of the battlefield.

#include "battle/core/battle_types.h"
#include "engine/component.h"
#include "engine/math.h"

#include <functional>
#include <memory>

namespace garrison {

class Tween;
class Transform;

class CameraControl : public Behaviour {
public:
    // The camera's clip range around its own plane: it sees everything within this depth in front or behind.
    static constexpr float kBattlefieldDepth = 100;

    Handle<Transform> cacheTranform;
    Vector3 pos1{-0.53f, -0.32f, 0};
    Vector3 pos2{14.57f, 8.13f, 0};
    Vector3 m_targetPos{0};
    Vector3 startPos{0};
    Vector3 startTargetPos{0};
    Vector3 prePos{0};
    float preMoveSpeed = 0;
    bool preControl = false;
    float startMoveSpeed = 0;
    Vector3 centerPos{0};
    float halfMaxDistance = 0;
    float offest = 1;
    Vector3 fixDirction{0};
    float moveSpeed = 2;
    bool firstFlag = true;
    bool IsStart = false;
    bool control = false;
    RoleList listPlayers;
    RoleList listEnemys;
    RoleList listTDs;
    float timer = 0;

    // Where the camera is heading. Writing projects the value onto the camera's line and clamps it to the
    // segment from pos1 to pos2.
    Vector3 targetPos() const { return m_targetPos; }
    void SetTargetPos(Vector3 value);
    // The camera's x-y position differs from the target's.
    bool IsMove() const;

    // A scripted move to `targetPos` at `moveSpeed`; when it arrives the camera returns to the mode it
    // interrupted and `onComplete` runs.
    void Control(float moveSpeed, Vector3 targetPos, std::function<void()> onComplete);
    // Back to following at the start speed.
    void ResetAuto();
    // A scripted move back to the last requested position at speed 10, then the mode and speed before it.
    void ResetPre();
    // A scripted move back to the start position at speed 20, then following with the start target and speed.
    void ResetInitState();
    // The follow point: the middle of the living heroes of both sides. `found` is false (and the result zero)
    // while towers stand or no hero lives; absent hero lists count as empty.
    Vector3 GlobalPos(bool& found);
    // A short position shake, only while the camera stands still.
    void Shake();

    void Awake() override;
    void Update() override;

private:
    void ScriptedMove(Vector3 target, float speed, std::function<void()> done);
    void SeeBattlefieldDepth();
};

} // namespace garrison
