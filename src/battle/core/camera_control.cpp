/*
 * Slides the battle camera along the segment from pos1 to pos2, either following the living heroes
 * or running a scripted move. Update asks GlobalPos for a point to follow, SetTargetPos maps it
 * onto the segment, and each frame steps towards the result. ScriptedMove uses the same mapping
 * but lets a tween do the moving. The control flag decides between the two: while it is set Update
 * does nothing, and the completion of a scripted move sets it again to the value that should hold
 * afterwards.
 */
#include "battle/core/camera_control.h"

#include "battle/core/battle_clock.h"
#include "battle/core/battle_system_manager.h"
#include "battle/units/role_control.h"
#include "common/ui/speed_tween.h"
#include "engine/log.h"
#include "engine/reflect.h"
#include "engine/render/camera.h"
#include "engine/scene_object.h"
#include "engine/time.h"
#include "engine/transform.h"
#include "engine/tween/tweens.h"

#include <algorithm>
#include <cmath>

namespace garrison {

namespace {

// Degrees to radians, pi / 180, for the angle used in SetTargetPos.
constexpr float kDegToRadAsWritten = 0.017453292f;
constexpr float kRetargetInterval = 0.5f;
constexpr float kResetPreSpeed = 10;
constexpr float kResetInitSpeed = 20;
constexpr float kShakeDuration = 0.3f;
constexpr Vector3 kShakeStrength{0.1f, 0.1f, 0};

// The existence test must come first, since isDied is read through the handle.
bool Living(const RoleHandle& role) { return Exists(role) && !role->isDied; }

} // namespace

void CameraControl::Awake() {
    cacheTranform = Handle<Transform>(&transform());
    halfMaxDistance = math::Magnitude(pos2 - pos1) * 0.5f;
    centerPos = (pos1 + pos2) / 2.0f;
    fixDirction = math::Normalized(pos2 - pos1);
    startMoveSpeed = moveSpeed;
    startPos = transform().position();
    // Needs halfMaxDistance, centerPos and fixDirction from the lines above. The configured target
    // is replaced by its place on the segment, and that mapped point becomes both the start target
    // and the first prePos.
    SetTargetPos(m_targetPos);
    startTargetPos = prePos = m_targetPos;
    preMoveSpeed = moveSpeed;
    preControl = control;
    SeeBattlefieldDepth();
}

// Units stand at z = y / 10, so once the camera has travelled into the plane z = 0 some stand behind it. An
// orthographic camera draws what lies between its clip planes, which may lie behind it: open them up.
void CameraControl::SeeBattlefieldDepth() {
    Handle<Camera> camera = GetComponent<Camera>();
    if (!camera) return;
    if (!camera->orthographic) {
        Log::Warning("CameraControl: the battle camera {} is not orthographic; the units behind its plane are not "
                     "drawn",
                     Path());
        return;
    }
    // min and max only ever widen the range: a plane that already lies further out keeps its
    // value.
    camera->nearClipPlane = std::min(camera->nearClipPlane, -kBattlefieldDepth);
    camera->farClipPlane = std::max(camera->farClipPlane, kBattlefieldDepth);
}

// Projects the point, shifted by offest along the segment, onto the line through pos1 and pos2.
// With pos1 (-10,0), pos2 (10,0) and offest 2, the value (3,4) becomes v = (5,4) and d = (15,4),
// so t is 15 and the target (5,0).
void CameraControl::SetTargetPos(Vector3 value) {
    Vector3 v = value + fixDirction * offest;
    Vector3 d = v - pos1;
    float t = math::Magnitude(d) * std::cos(math::Angle(d, fixDirction) * kDegToRadAsWritten);
    m_targetPos = pos1 + fixDirction * t;
    // The target lies on the line, so limiting its distance from the centre keeps it between the
    // two ends. In the example above, a value of (14,0) projects to (16,0), which is 16 from the
    // centre, and is pulled back to (10,0).
    if (math::Magnitude(m_targetPos - centerPos) > halfMaxDistance)
        m_targetPos = centerPos + math::Normalized(m_targetPos - centerPos) * halfMaxDistance;
}

// Compares x and y only, and exactly: any remaining distance counts as moving, so coming to rest
// depends on the last step landing on the target itself.
bool CameraControl::IsMove() const {
    Vector3 p = transform().position();
    return math::Distance(Vector2(p.x, p.y), Vector2(m_targetPos.x, m_targetPos.y)) > 0;
}

void CameraControl::ScriptedMove(Vector3 target, float speed, std::function<void()> done) {
    SetTargetPos(target);
    // Keeps Update from moving the camera while the tween does.
    control = true;
    Handle<Transform> moved = cacheTranform ? cacheTranform : Handle<Transform>(&transform());
    Tween::Ptr tween = SpeedTween::MoveBySpeed([moved] { return moved->position(); },
                                               [moved](Vector3 p) { moved->SetPosition(p); }, m_targetPos, speed);
    tween->SetTarget(Handle<Object>(moved.Get()));
    Handle<CameraControl> self(this);
    tween->OnComplete([self, done = std::move(done)] {
        // done runs only while the camera exists, which is why the callbacks passed in below use
        // self without testing it.
        if (self) done();
    });
}

void CameraControl::Control(float speed, Vector3 target, std::function<void()> onComplete) {
    preMoveSpeed = speed;
    prePos = target;
    // Must be saved before ScriptedMove sets control to true, or the completion would restore true
    // and following would never resume.
    preControl = control;
    moveSpeed = speed;
    Handle<CameraControl> self(this);
    ScriptedMove(target, speed, [self, onComplete = std::move(onComplete)] {
        // Restored before the callback runs, so a callback that starts another Control saves the
        // right value.
        self->control = self->preControl;
        if (onComplete) {
            // The local copy keeps the function alive during the call, even if the callback ends
            // the tween that owns this lambda.
            auto call = onComplete;
            call();
        }
    });
}

void CameraControl::ResetAuto() {
    control = false;
    moveSpeed = startMoveSpeed;
    // Matters when a Control move is still running: its completion copies preControl into control,
    // and a stale true would switch following off again.
    preControl = false;
    preMoveSpeed = startMoveSpeed;
}

// Goes to the target of the last Control call, or to the start target if there was none, and
// leaves moveSpeed at that call's speed rather than the speed of this return.
void CameraControl::ResetPre() {
    Handle<CameraControl> self(this);
    ScriptedMove(prePos, kResetPreSpeed, [self] {
        self->moveSpeed = self->preMoveSpeed;
        self->control = self->preControl;
    });
}

void CameraControl::ResetInitState() {
    Handle<CameraControl> self(this);
    ScriptedMove(startPos, kResetInitSpeed, [self] {
        self->moveSpeed = self->startMoveSpeed;
        self->control = false;
        // Assigned directly, because startTargetPos is already mapped and SetTargetPos would add
        // offest a second time.
        self->m_targetPos = self->startTargetPos;
    });
}

// The returned zero vector means nothing unless found is true.
Vector3 CameraControl::GlobalPos(bool& found) {
    found = false;
    // The manager's lists, taken once they exist; a list the battle never made counts as empty.
    if (BattleSystemManager* manager = BattleSystemManager::Current()) {
        // A list that is still null is asked for again on the next call; once held, it is not
        // fetched anew.
        if (!listPlayers) listPlayers = manager->playerHeroRoles();
        if (!listEnemys) listEnemys = manager->enemyHeroRoles();
        if (!listTDs) listTDs = manager->TDRoleCtrls();
    }
    // Tests existence and not isDied, so a TD unit keeps the camera from following heroes for as
    // long as its object remains, even after its death.
    if (listTDs && std::any_of(listTDs->begin(), listTDs->end(), [](const RoleHandle& td) { return Exists(td); }))
        return Vector3(0);

    Vector3 sumP(0), sumE(0);
    int nP = 0, nE = 0;
    float sumSpeed = 0;
    auto add = [&](const RoleList& heroes, Vector3& sum, int& n) {
        if (!heroes) return;
        const std::vector<RoleHandle> copy = *heroes; // a death step may change the list
        for (const RoleHandle& hero : copy) {
            if (!Living(hero)) continue;
            sum += hero->transform().position();
            sumSpeed += hero->moveSpeed;
            ++n;
        }
    };
    add(listPlayers, sumP, nP);
    add(listEnemys, sumE, nE);
    if (nP + nE == 0) return Vector3(0);

    Vector3 result;
    if (nP > 0 && nE > 0) {
        // The smaller side is weighted up to the larger side's count: the midpoint of the two means.
        int most = std::max(nP, nE);
        // One player at x = 2 against enemies at 4, 8 and 12: sumP grows from 2 to 6, sumE is 24,
        // and 30 / 6 gives 5, halfway between the means 2 and 8. A plain average of the four would
        // give 6.5 and lean towards the larger side.
        if (nP < most) sumP *= static_cast<float>(most) / static_cast<float>(nP);
        if (nE < most) sumE *= static_cast<float>(most) / static_cast<float>(nE);
        result = (sumP + sumE) / static_cast<float>(2 * most);
    } else {
        result = nP > 0 ? sumP / static_cast<float>(nP) : sumE / static_cast<float>(nE);
    }
    // While firstFlag is set the camera keeps its present speed; Update clears the flag once the
    // camera is at rest on its target. From then on it moves at the mean speed of the living
    // heroes.
    if (!firstFlag) moveSpeed = sumSpeed / static_cast<float>(nP + nE);
    found = true;
    result.z = 0;
    return result;
}

void CameraControl::Update() {
    if (control || !IsStart) return;
    float now = BattleClock::Now();
    // The target is refreshed at intervals, but the step below runs every frame. If nobody is
    // found, the old target stays and the camera finishes its way there; the timer restarts in
    // either case.
    if (now - timer > kRetargetInterval) {
        bool found = false;
        Vector3 follow = GlobalPos(found);
        if (found) SetTargetPos(follow);
        timer = now;
    }
    if (!IsMove()) {
        firstFlag = false;
        return;
    }
    transform().SetPosition(math::MoveTowards(transform().position(), m_targetPos, moveSpeed * Time::deltaTime()));
}

void CameraControl::Shake() {
    // Shaking starts only at rest, so it does not compete with a move. While the shake holds the
    // camera off its target IsMove is true, and a further call is refused.
    if (IsMove()) return;
    Tweens::ShakePosition(transform(), kShakeDuration, kShakeStrength);
}

GARRISON_REFLECT_NAMED(CameraControl, "BattleSystemMachine::CameraControl") {
    r.Base<Behaviour>();
    r.Field("cacheTranform", &CameraControl::cacheTranform);
    r.Field("pos1", &CameraControl::pos1);
    r.Field("pos2", &CameraControl::pos2);
    r.Field("m_targetPos", &CameraControl::m_targetPos);
    r.Field("startPos", &CameraControl::startPos);
    r.Field("startTargetPos", &CameraControl::startTargetPos);
    r.Field("prePos", &CameraControl::prePos);
    r.Field("preMoveSpeed", &CameraControl::preMoveSpeed);
    r.Field("preControl", &CameraControl::preControl);
    r.Field("startMoveSpeed", &CameraControl::startMoveSpeed);
    r.Field("centerPos", &CameraControl::centerPos);
    r.Field("halfMaxDistance", &CameraControl::halfMaxDistance);
    r.Field("offest", &CameraControl::offest);
    r.Field("fixDirction", &CameraControl::fixDirction);
    r.Field("moveSpeed", &CameraControl::moveSpeed);
    r.Field("firstFlag", &CameraControl::firstFlag);
    r.Field("IsStart", &CameraControl::IsStart);
    r.Field("control", &CameraControl::control);
    r.Field("listPlayers", &CameraControl::listPlayers);
    r.Field("listEnemys", &CameraControl::listEnemys);
    r.Field("listTDs", &CameraControl::listTDs);
    r.Field("timer", &CameraControl::timer);
    // Writing targetPos maps the value onto the segment, so it may read back differently; writing
    // the m_targetPos field bypasses that.
    r.Property("targetPos", &CameraControl::targetPos, &CameraControl::SetTargetPos);
    r.Property("IsMove", &CameraControl::IsMove);
    r.Method("Control", &CameraControl::Control);
    r.Method("ResetAuto", &CameraControl::ResetAuto);
    r.Method("ResetPre", &CameraControl::ResetPre);
    r.Method("ResetInitState", &CameraControl::ResetInitState);
    // Marks the first argument, found, as an output.
    r.Method("GlobalPos", &CameraControl::GlobalPos).Out(0);
    r.Method("Shake", &CameraControl::Shake);
}

} // namespace garrison
