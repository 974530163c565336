#pragma once
// Link attacks: one attack clip that launches two or three shots and resolves one normal hit per shot. The
// link-attack buff leads to RoleLinkAttackState; the three "normal" link states are reached only by the game,
// which drives unit machines itself. The four differ only in data (LinkAttackRow): how many slots, whether
// other enemies around the main one are searched, the shot frame, the shot delays, the aim point, whether the
// death and empty tests come before the clip is polled, and how a slot's HP is read. One routine serves all.
//
// The attack clips must play once and stop: these states wait for the animator to stop, so a looping clip
// never ends them.

#include "battle/units/role_state.h"

#include <array>

namespace garrison {

enum class LinkAim : uint8_t {
    AtkPosAtSlottedTargets, // the unit's atkPos when the struck unit has attack slots, else its movePosition
    AtkPos,                 // the unit's stored atkPos
    MovePosition,           // the struck unit's movePosition
};

// How a slot's HP is read when the clip has ended.
enum class LinkHp : uint8_t {
    Record, // the unit record's Hp (walls and buildings count with their own)
    ByKind, // the tower's, soldier's or hero's record; walls, buildings and mines count 0
};

struct LinkAttackRow {
    int slots = 2;                 // 2 or 3
    bool searchesAround = true;    // other enemies within kLinkSearchRadius of the main one
    int weaponFrame = 3;           // the clip frame (from 0) at which the shots leave
    std::array<float, 3> delays{}; // per slot, seconds before its shot flies
    LinkAim aim = LinkAim::AtkPos;
    bool guardsBeforeClip = true; // death and empty slots are tested before the clip is polled
    LinkHp hp = LinkHp::Record;
};

inline constexpr float kLinkSearchRadius = 2.0f; // plain world distance around the main enemy

// The base of the four link states: the fields they share and the one routine, run with the class's row.
class LinkAttackState : public RoleState {
public:
    LinkAttackState(FSMStateID id, RoleHandle unit, const LinkAttackRow& row);

    RoleHandle enemyCtl;               // the main enemy; kept from the entry before without an attack target
    bool isUseWeapon = false;          // this clip's shots have left; cleared only when a clip ends
    bool IsPlayer = false;             // the unit's side, read on entry; picks the layer searched
    std::vector<RoleHandle> enemyCtls; // the slots; a destroyed unit counts as an empty slot

    void Enter(RoleHandle enter) override;
    void Excutor(RoleHandle enter) override;
    void Exit(RoleHandle enter) override {}

    // Fills the slots with the main enemy and the living units found around it (or around the unit itself
    // without one), cycling through them when fewer were found than there are slots.
    void FindTwoEnemy();

    const LinkAttackRow& row() const { return row_; }

private:
    // The unit is dead (Die) or every slot is empty (Idle); true when a transition was sent.
    bool Guarded(RoleControl& unit);
    // The slots that count: the row's number of them, as a copy (a hit may change the list).
    std::vector<RoleHandle> Slots() const;
    void LaunchShots(RoleControl& unit);
    void Strike(RoleControl& unit);
    float SlotHp(const RoleControl& slot) const;
    Vector3 AimAt(const RoleControl& unit, const RoleControl& slot) const;

    const LinkAttackRow& row_;
};

// The link attack of the link-attack buff: two slots, shots at frame 3.
class RoleLinkAttackState : public LinkAttackState {
public:
    static constexpr LinkAttackRow kRow{.slots = 2,
                                        .searchesAround = true,
                                        .weaponFrame = 3,
                                        .delays = {0, 0.2f},
                                        .aim = LinkAim::AtkPosAtSlottedTargets,
                                        .guardsBeforeClip = true,
                                        .hp = LinkHp::Record};
    static constexpr int weaponFrame = kRow.weaponFrame;
    RoleLinkAttackState(FSMStateID id, RoleHandle unit);
};

// Strikes its main enemy twice, both shots at the unit's stored atkPos.
class RoleNorLinkAttackState : public LinkAttackState {
public:
    static constexpr LinkAttackRow kRow{.slots = 2,
                                        .searchesAround = false,
                                        .weaponFrame = 3,
                                        .delays = {0, 0.2f},
                                        .aim = LinkAim::AtkPos,
                                        .guardsBeforeClip = false,
                                        .hp = LinkHp::ByKind};
    static constexpr int weaponFrame = kRow.weaponFrame;
    RoleNorLinkAttackState(FSMStateID id, RoleHandle unit);
};

class RoleNorTwoLinkAttackState : public LinkAttackState {
public:
    static constexpr LinkAttackRow kRow{.slots = 2,
                                        .searchesAround = true,
                                        .weaponFrame = 2,
                                        .delays = {0, 0.2f},
                                        .aim = LinkAim::AtkPos,
                                        .guardsBeforeClip = false,
                                        .hp = LinkHp::ByKind};
    static constexpr int weaponFrame = kRow.weaponFrame;
    RoleNorTwoLinkAttackState(FSMStateID id, RoleHandle unit);
};

class RoleNorThreeLinkAttackState : public LinkAttackState {
public:
    static constexpr LinkAttackRow kRow{.slots = 3,
                                        .searchesAround = true,
                                        .weaponFrame = 2,
                                        .delays = {0, 0.1f, 0.2f},
                                        .aim = LinkAim::MovePosition,
                                        .guardsBeforeClip = false,
                                        .hp = LinkHp::ByKind};
    static constexpr int weaponFrame = kRow.weaponFrame;
    RoleNorThreeLinkAttackState(FSMStateID id, RoleHandle unit);
};

} // namespace garrison
