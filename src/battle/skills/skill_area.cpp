/*
 * Works out where a battle skill lands and which units it strikes there. SKillAreaFactory picks an
 * area class by the record's SelectAreaType and runs Init on it; ReleasePos then fixes a centre,
 * either given or found through the candidate units, and AreaRole gathers units around the centre
 * that a successful ReleasePos left in targetPos. The record's TargetType steers both halves:
 * FindTargetEnemy turns it into a candidate list, IsTarget into a yes or no for one unit. The
 * areas share two static result lists, so a search overwrites what an earlier one, even of another
 * area, left there.
 */
#include "battle/skills/skill_area.h"

#include "battle/core/battle_notify.h"
#include "battle/core/battle_scene_control.h"
#include "battle/core/battle_system_manager.h"
#include "battle/core/role_lists.h"
#include "battle/skills/skill_behavior.h"
#include "battle/units/role_control.h"
#include "battle/units/steering.h"
#include "engine/layers.h"
#include "engine/physics/physics.h"
#include "engine/random.h"
#include "engine/reflect.h"
#include "engine/render/camera.h"
#include "engine/transform.h"
#include "scripthost/script_host_manager.h"

#include <array>
#include <cmath>
#include <limits>
#include <map>

namespace garrison {

namespace {

// Degrees in one radian, 180 / pi: multiply to get degrees, divide to get radians.
constexpr float kRadToDeg = 57.29578f;

// The kinds of TargetType.
constexpr int kSelf = 1;
constexpr int kSide = 2;
constexpr int kSideHero = 3;
constexpr int kSideSoldier = 4;
constexpr int kOwnGroup = 5;
// For 7 and 8 the filter ignores sides, but the search does not: it yields the caster's own hero,
// or the living soldiers of the caster's group.
constexpr int kAnyHero = 7;
constexpr int kAnySoldier = 8;
constexpr int kLastOwnSide = 9; // 9 and below search the caster's own side
constexpr int kOtherSide = 12;
constexpr int kOtherHero = 13;
constexpr int kOtherSoldier = 14;
constexpr int kAttackTarget = 15;

Vector3 Flat(Vector2 v) {
    return Vector3{v.x, v.y, 0};
}

// The battle's vertical factor; after a close, that of a battle without a type, so that a late pass does not
// bring up a new battle.
float YRate() {
    constexpr float kUntypedYRate = 0.7f;
    return BattleSystemManager::Current() ? BattleSystemManager::YRate() : kUntypedYRate;
}

// The battle distance between two units' standing points.
float Between(const RoleHandle& a, const RoleHandle& b) {
    return SteeringForSeek::Distance(Flat(a->movePosition()), Flat(b->movePosition()), YRate());
}

// A unit in the Ready state is left out, unless the scene itself is Ready.
bool HeldByReady(const RoleHandle& role) {
    if (role->curFsmStateId != FSMStateID::ReadyState) return false;
    // Without a scene control the unit counts as held.
    return !(BattleSceneControl::instance && BattleSceneControl::instance->curFsmStateId == FSMStateID::ReadyState);
}

// The unit on the transform the caster attacks; none without caster or target.
RoleHandle AttackedUnit(const RoleHandle& caster) {
    if (!caster || !caster->attackTarget) return {};
    return caster->attackTarget->GetComponent<RoleControl>();
}

// The point a unit is aimed at: its centre object, or its own transform when it has none.
Vector2 AimPoint(const RoleHandle& role) {
    Vector3 p = role->centerObject ? role->centerObject->position() : role->transform().position();
    return {p.x, p.y};
}

// Adds to what the target list already holds, so a caller that wants a fresh result clears it
// first. A null source adds nothing; readyRule says whether units held by Ready are dropped.
void AppendExisting(std::vector<RoleHandle>& to, const RoleList& from, bool readyRule) {
    if (!from) return;
    for (const RoleHandle& role : *from) // by index: nothing here can change the list
        if (Exists(role) && !(readyRule && HeldByReady(role))) to.push_back(role);
}

RoleHandle RandomOf(const std::vector<RoleHandle>& roles) {
    if (roles.empty()) return {};
    // Relies on the integer Range leaving out its upper bound: with three units the index must be
    // 0, 1 or 2.
    return roles[static_cast<size_t>(Random::Range(0, static_cast<int>(roles.size())))];
}

} // namespace

// Both lists are refilled in place, and the searches return the shared list itself, not a copy; a
// caller that needs the units beyond the next search must copy them. There are two so that
// candidates can be read while struck units are written, as HPValueSkillArea does.
RoleList AbstractSkillArea::list = std::make_shared<std::vector<RoleHandle>>();
RoleList AbstractSkillArea::TargetEnemyList = std::make_shared<std::vector<RoleHandle>>();

// ---- AbstractSkillArea ----

void AbstractSkillArea::Init(SkillRecord skill, RoleHandle actorAICtl, bool isPlayer) {
    // An empty record stands in for a null one, so the other methods read skillProper without a
    // test.
    skillProper = skill ? std::move(skill) : std::make_shared<PBSkillProperty>();
    selfAICtl = std::move(actorAICtl);
    IsPlayer = isPlayer;
    isFinalIsPlayer = isPlayer;
    // From here on isFinalIsPlayer names the side to search: true for the enemy units, false for
    // the player's. A player skill of type 2 is flipped to false and searches the player's units,
    // an enemy skill of type 2 becomes true and searches the enemy units, and a player skill of
    // type 12 stays true.
    if (skillProper->TargetType <= kLastOwnSide) isFinalIsPlayer = !isFinalIsPlayer;
    isFirst = true;
}

bool AbstractSkillArea::IsTarget(RoleHandle self, RoleHandle role, SkillRecord skill, bool isPlayer) {
    if (!Exists(role) || !skill) return false;
    // A unit without HeroInfo belongs to neither side: sameSide is false for it, and the
    // other-side cases below test HeroInfo again so that it does not pass as an opponent.
    const bool sameSide = role->HeroInfo && role->HeroInfo->IsPlayer == isPlayer;
    const bool hero = IsKind(role, ActorType::Hero);
    const bool soldier = IsKind(role, ActorType::Soldier);
    switch (skill->TargetType) {
    case kSelf:
        return self && role == self;
    case kSide:
        return sameSide;
    case kSideHero:
        return sameSide && hero;
    case kSideSoldier:
        return sameSide && soldier;
    case kOwnGroup:
        // sameSide already proves that the role has HeroInfo, so it has to stay in front of the
        // Group comparison.
        return sameSide && self && self->HeroInfo && role->HeroInfo->Group == self->HeroInfo->Group;
    case kAnyHero:
        return hero;
    case kAnySoldier:
        return soldier;
    case kOtherSide:
        return role->HeroInfo && !sameSide;
    case kOtherHero:
        return role->HeroInfo && !sameSide && hero;
    case kOtherSoldier:
        return role->HeroInfo && !sameSide && soldier;
    case kAttackTarget:
        // attackTarget refers to a transform, not to a unit, so the match is made on the address
        // of the role's transform.
        return self && self->attackTarget && self->attackTarget.Raw() == &role->transform();
    // The filter accepts these values while FindTargetEnemy finds nobody for them. Such a skill
    // can land only at a given or dragged point, where a circle then takes units of the searched
    // side whatever their kind.
    default:
        return true; // 6, 9, 10, 11 and every value outside the table
    }
}

bool AbstractSkillArea::IsTarget(RoleHandle role) const {
    return IsTarget(selfAICtl, std::move(role), skillProper, IsPlayer);
}

Vector3Box AbstractSkillArea::SkillPos() {
    // The first centre goes out unchanged; each later call shifts it by up to r on either axis.
    // The shift is written into the shared box, so offsets add up: with r = 2 and a start at x =
    // 5, the second centre lies between 3 and 7, the third between 1 and 9. Whoever holds the box
    // sees it move.
    if (isFirst) {
        isFirst = false;
        return firstPos;
    }
    const float r = skillProper->EffectOffestRadius;
    const float dx = Random::Range(-r, r);
    const float dy = Random::Range(-r, r);
    if (firstPos) firstPos->vec = Vector3{firstPos->vec.x + dx, firstPos->vec.y + dy, 0};
    return firstPos;
}

RoleList AbstractSkillArea::FindTargetEnemy() {
    // Most helpers below only append, so the list has to be emptied before one of them runs.
    TargetEnemyList->clear();
    switch (skillProper->TargetType) {
    case kSelf:
        if (selfAICtl) TargetEnemyList->push_back(selfAICtl);
        break;
    case kSide:
    case kOtherSide:
        FindAllEnemy();
        break;
    case kSideHero:
    case kOtherHero:
        FindAllHeroEnemy();
        break;
    case kSideSoldier:
    case kOtherSoldier:
        FindAllSoliderEnemy();
        break;
    case kOwnGroup:
        FindHeroSelfGroups();
        break;
    case kAnyHero:
        if (RoleHandle hero = FindTeamHero()) TargetEnemyList->push_back(hero);
        break;
    case kAnySoldier:
        FindTeamSolider();
        break;
    case kAttackTarget:
        CurAttackTarget();
        break;
    default:
        break; // 6, 9, 10, 11 and the rest search nobody
    }
    return TargetEnemyList;
}

// The scene's answer is copied into the candidate list rather than adopted, so that clearing the candidates
// or appending the towers never touches a list the scene keeps.
RoleList AbstractSkillArea::FindAllEnemy() {
    TargetEnemyList->clear();
    BattleSystemManager* manager = BattleSystemManager::Current();
    if (!manager) return TargetEnemyList;
    // The Ready rule is not applied to this search, unlike the hero, soldier and group searches.
    AppendExisting(*TargetEnemyList, manager->GetBattleActivateActorAllList(!isFinalIsPlayer), false);
    // Towers join only for a player skill aimed at the other side: an enemy skill can get here
    // with isFinalIsPlayer true as well, but then FindAllTDEnemy returns null and nothing is
    // added.
    if (isFinalIsPlayer) AppendExisting(*TargetEnemyList, FindAllTDEnemy(), false);
    return TargetEnemyList;
}

// Returns the manager's own tower list, not the shared candidates, so callers must not clear or
// extend it. The result is null, not empty, for an enemy skill or without a battle.
RoleList AbstractSkillArea::FindAllTDEnemy() {
    BattleSystemManager* manager = BattleSystemManager::Current();
    if (!IsPlayer || !manager) return nullptr;
    return manager->TDRoleCtrls();
}

RoleList AbstractSkillArea::FindAllHeroEnemy() {
    // Appends without clearing: called on its own, it adds to whatever the last search left. The
    // same holds for the soldier, group and attack target searches below.
    if (BattleSystemManager* manager = BattleSystemManager::Current())
        AppendExisting(*TargetEnemyList, isFinalIsPlayer ? manager->enemyHeroRoles() : manager->playerHeroRoles(),
                       true);
    return TargetEnemyList;
}

RoleList AbstractSkillArea::FindAllSoliderEnemy() {
    if (BattleSystemManager* manager = BattleSystemManager::Current())
        AppendExisting(*TargetEnemyList, isFinalIsPlayer ? manager->enemySoldierRoles() : manager->playerSoldierRoles(),
                       true);
    return TargetEnemyList;
}

RoleList AbstractSkillArea::FindHeroSelfGroups() {
    BattleSystemManager* manager = BattleSystemManager::Current();
    if (!manager || !selfAICtl || !selfAICtl->HeroInfo) return TargetEnemyList;
    AppendExisting(*TargetEnemyList, manager->GetBattleGroupList(selfAICtl->HeroInfo->Group, IsPlayer), true);
    return TargetEnemyList;
}

RoleList AbstractSkillArea::FindTeamSolider() {
    BattleSystemManager* manager = BattleSystemManager::Current();
    if (!manager || !selfAICtl || !selfAICtl->HeroInfo) return TargetEnemyList;
    // Dead soldiers are dropped here, but those in the Ready state stay.
    if (RoleList group = manager->GetBattleGroupList(selfAICtl->HeroInfo->Group, IsPlayer))
        for (const RoleHandle& role : *group)
            if (Exists(role) && !role->isDied && IsKind(role, ActorType::Soldier)) TargetEnemyList->push_back(role);
    return TargetEnemyList;
}

RoleList AbstractSkillArea::CurAttackTarget() {
    if (RoleHandle target = AttackedUnit(selfAICtl)) TargetEnemyList->push_back(target);
    return TargetEnemyList;
}

RoleHandle AbstractSkillArea::FindTeamHero() {
    if (!selfAICtl || !Exists(selfAICtl->heroCtl)) return {};
    return selfAICtl->heroCtl;
}

RoleHandle AbstractSkillArea::FindRecentlyRole(RoleList listRole) const {
    if (!listRole || listRole->empty()) return {};
    // Without a caster there is no point to measure from, so the first unit in the list is taken
    // as it is.
    if (!selfAICtl) return listRole->front();
    RoleHandle best;
    float bestDistance = std::numeric_limits<float>::max();
    for (const RoleHandle& role : *listRole) {
        if (!Exists(role)) continue;
        const float distance = Between(role, selfAICtl);
        // For distances 4, 2 and 2 the second unit is returned. The result stays empty when no
        // unit in the list exists any more.
        if (distance < bestDistance) { // ties keep the earlier unit
            bestDistance = distance;
            best = role;
        }
    }
    return best;
}

RoleList AbstractSkillArea::OverlapSphere(Vector2 centre, float radius, bool isPlayer) {
    list->clear();
    // A skill on the attacked unit ignores centre, radius and side: it strikes that one unit
    // however far it has moved, or nobody when it is gone.
    if (skillProper->TargetType == kAttackTarget) {
        if (RoleHandle target = AttackedUnit(selfAICtl); target && IsTarget(target)) list->push_back(target);
        return list;
    }
    BattleSystemManager* manager = BattleSystemManager::Current();
    if (!manager) return list;
    const float yRate = YRate();
    if (RoleList side = isPlayer ? manager->playerRoleCtrls() : manager->enemyRoleCtrls()) {
        for (const RoleHandle& role : *side) {
            if (!Exists(role) || HeldByReady(role) || !IsTarget(role)) continue;
            // The comparison is strict: a unit exactly at the radius is not struck, and a radius
            // of 0 strikes no unit of the side list.
            if (SteeringForSeek::Distance(Flat(role->movePosition()), Flat(centre), yRate) < radius)
                list->push_back(role);
        }
    }
    // An enemy-side circle strikes every tower of the battlefield, wherever it stands.
    if (!isPlayer) AppendExisting(*list, manager->TDRoleCtrls(), false);
    return list;
}

// Last step of every successful ReleasePos. The caller's posObj and targetPos end up as the same
// box, so AreaRole reads the centre that the caller was given, including later changes to it.
bool AbstractSkillArea::HandOutCentre(Vector3Box& posObj) {
    targetPos = SkillPos();
    posObj = targetPos;
    return true;
}

Vector3Box AbstractSkillArea::CentreAt(const RoleHandle& role) {
    // A new box with the position of this moment: the centre does not follow the unit when it
    // walks on.
    return std::make_shared<Vector3Ref>(Flat(role->movePosition()));
}

// ---- SphereSkillArea ----

bool SphereSkillArea::ReleasePos(Vector3Box& posObj, Vector3Box&) {
    // A centre is chosen only while firstPos is empty; after that a passed position is no longer
    // read, only overwritten. When no unit is found, firstPos stays empty and the next call
    // searches again.
    if (!firstPos) {
        if (posObj) {
            firstPos = posObj;
        } else {
            // The reference outlives the returned pointer because the static TargetEnemyList keeps
            // the vector alive. Erasing through it also shortens the list that FindRecentlyRole
            // gets below.
            std::vector<RoleHandle>& candidates = *FindTargetEnemy();
            if (selfAICtl) {
                const float reach = skillProper->AreaValue;
                // AreaValue is the casting reach here, and a unit exactly at that distance stays a
                // candidate. Without a caster the reach is not checked.
                std::erase_if(candidates, [&](const RoleHandle& role) { return Between(role, selfAICtl) > reach; });
            }
            RoleHandle unit = skillProper->IsRandom ? RandomOf(candidates) : FindRecentlyRole(TargetEnemyList);
            if (!unit) return false;
            firstPos = CentreAt(unit);
        }
    }
    return HandOutCentre(posObj);
}

RoleList SphereSkillArea::AreaRole() {
    if (!targetPos) {
        list->clear();
        return list;
    }
    // The last argument is true for the player's units, the reverse of isFinalIsPlayer: a player
    // skill of type 12 passes false and takes enemy units and towers.
    return OverlapSphere({targetPos->vec.x, targetPos->vec.y}, skillProper->Range, !isFinalIsPlayer);
}

// ---- HPValueSkillArea ----

bool HPValueSkillArea::PassesHp(const RoleHandle& role, float threshold) {
    if (!role->HeroInfo) return false;
    float value = role->HeroInfo->Hp();
    // A threshold up to 1 is a share of full health, a larger one an amount of hit points. With
    // 300 of 600 left, the unit passes 0.5 (its share is 0.5) and 200, but not 0.6 or 400. Exactly
    // 1 means full health, not one hit point.
    if (threshold <= 1) {
        // A unit without a maximum has no share to measure.
        const float maxHp = role->HeroInfo->MaxHP();
        value = maxHp > 0 ? value / maxHp : 0;
    }
    return value >= threshold;
}

bool HPValueSkillArea::ReleasePos(Vector3Box& posObj, Vector3Box&) {
    if (!firstPos) {
        if (posObj) {
            firstPos = posObj;
        } else {
            // AreaValue is the health threshold in this class, so it does not limit the distance
            // to the caster as it does in SphereSkillArea.
            RoleList candidates = FindTargetEnemy();
            list->clear();
            for (const RoleHandle& role : *candidates)
                if (Exists(role) && PassesHp(role, skillProper->AreaValue)) list->push_back(role);
            RoleHandle unit = skillProper->IsRandom ? RandomOf(*list) : FindRecentlyRole(list);
            if (!unit) return false;
            firstPos = CentreAt(unit);
        }
    }
    return HandOutCentre(posObj);
}

RoleList HPValueSkillArea::AreaRole() {
    // Starts from the candidates, not from a whole side, so a TargetType without a search strikes
    // nobody even at a given point. Towers among the candidates must pass the health and distance
    // tests too.
    RoleList candidates = FindTargetEnemy();
    list->clear();
    if (!targetPos) return list;
    const float yRate = YRate();
    for (const RoleHandle& role : *candidates) {
        if (!Exists(role) || !PassesHp(role, skillProper->AreaValue) || !IsTarget(role)) continue;
        // The unit's own size widens the circle and the edge counts: with Range 3 and roleSize
        // 0.5, a unit 3.5 away is still struck.
        if (SteeringForSeek::Distance(Flat(role->movePosition()), targetPos->vec, yRate) <=
            skillProper->Range + role->roleSize)
            list->push_back(role);
    }
    return list;
}

// ---- LineSkillArea ----

void LineSkillArea::TakeRotation(const Vector3Ref& euler) {
    // Only the z turn counts, in degrees: 90 gives the direction (0, 1), straight up.
    angle = euler.vec.z;
    const float radians = angle / kRadToDeg;
    dirction = Vector3{std::cos(radians), std::sin(radians), 0};
}

// Replaces the caller's euler with a new box holding the angle. From (1, 1) to (1, 4) the
// direction is (0, 3) and the angle 90; the direction keeps its length, so AreaRole normalizes it
// before use.
void LineSkillArea::AimAt(Vector2 from, Vector2 to, Vector3Box& euler) {
    dirction = Vector3{to.x - from.x, to.y - from.y, 0};
    angle = std::atan2(dirction.y, dirction.x) * kRadToDeg;
    euler = std::make_shared<Vector3Ref>(Vector3{0, 0, angle});
}

// euler works both ways: a given rotation is taken over, a missing one is filled from the aim at
// the nearest target. Both happen only while firstPos is empty; later calls keep angle and
// dirction and leave euler alone.
bool LineSkillArea::ReleasePos(Vector3Box& posObj, Vector3Box& euler) {
    if (!firstPos) {
        if (posObj) {
            firstPos = posObj;
            if (euler) {
                TakeRotation(*euler);
            } else if (RoleHandle target = FindRecentlyRole(FindTargetEnemy())) {
                AimAt({firstPos->vec.x, firstPos->vec.y}, AimPoint(target), euler);
            } // without a target the box keeps its direction and angle
        } else {
            // A target is required here even when a rotation was passed in. On failure the caller
            // still gets a box in euler, but no centre.
            RoleHandle target = FindRecentlyRole(FindTargetEnemy());
            if (!target) {
                if (!euler) euler = std::make_shared<Vector3Ref>();
                return false;
            }
            // Without a caster the line starts at the target itself; aiming from there gives a
            // zero direction and the angle 0.
            const Vector2 origin = AimPoint(selfAICtl ? selfAICtl : target);
            if (euler)
                TakeRotation(*euler);
            else
                AimAt(origin, AimPoint(target), euler);
            firstPos = std::make_shared<Vector3Ref>(Vector3{origin.x, origin.y, 0});
        }
    }
    return HandOutCentre(posObj);
}

RoleList LineSkillArea::AreaRole() {
    if (!targetPos) {
        list->clear();
        return list;
    }
    const float length = skillProper->AreaValue;
    const Vector3 centre = targetPos->vec + math::Normalized(dirction) * (length * 0.5f);
    const Vector3 halfExtents{length, skillProper->Range, 1};
    // Physics selects the side by layer, and IsTarget below narrows the hits to the kind the
    // record wants.
    const uint32_t mask = Layers::GetMask({isFinalIsPlayer ? "Enemy" : "Player"});
    const std::vector<Handle<Collider>> colliders =
        Physics::OverlapBox(centre, halfExtents, math::Euler(0, 0, angle), mask);
    list->clear();
    for (const Handle<Collider>& collider : colliders) {
        if (!collider) continue;
        RoleHandle role = collider->GetComponent<RoleControl>();
        // Dead units are left out explicitly, which the circle search does not do; the Ready rule
        // is not applied to a line.
        if (Exists(role) && !role->isDied && IsTarget(role)) list->push_back(role);
    }
    return list;
}

// ---- HandDragSkillArea ----

bool HandDragSkillArea::IsAutoBattle() {
    auto steps = std::array{InvokeStack{.Name = "RetrieveProxy", .param = Params({Value::Text("BattleSystemProxy")})},
                            InvokeStack{.Name = "LoadBattleUIData"},
                            InvokeStack{.Name = "IsAuto", .invokeType = InvokeType::Property}};
    Value isAuto = BattleNotify::OnFacade(steps);
    // No answer from the facade counts as not automatic, which leaves a player skill to the drop
    // point.
    return !isAuto.IsNothing() && isAuto.AsBool();
}

bool HandDragSkillArea::ReleasePos(Vector3Box& posObj, Vector3Box&) {
    if (!firstPos) {
        if (posObj) {
            firstPos = posObj;
        } else if (const bool isAuto = IsAutoBattle(); isAuto || !IsPlayer) { // asked for enemy skills too
            // The unit is drawn at random whatever the record's IsRandom says, and without a limit
            // on its distance from the caster.
            RoleHandle unit = RandomOf(*FindTargetEnemy());
            if (!unit) return false;
            firstPos = CentreAt(unit);
        } else {
            // The drop point the skill button stored, through the main camera.
            BattleSystemManager* manager = BattleSystemManager::Current();
            Handle<Camera> camera = Camera::main();
            // Without battle data or a camera the drop point cannot be converted; the call fails
            // with firstPos still empty, so it can be repeated.
            if (!manager || !manager->battleSystemData || !camera) return false;
            firstPos =
                std::make_shared<Vector3Ref>(camera->ScreenToWorldPoint(manager->battleSystemData->mousePosition));
        }
    }
    return HandOutCentre(posObj);
}

RoleList HandDragSkillArea::AreaRole() {
    if (!targetPos) {
        list->clear();
        return list;
    }
    return OverlapSphere({targetPos->vec.x, targetPos->vec.y}, skillProper->Range, !isFinalIsPlayer);
}

// ---- SKillAreaFactory ----

namespace {

// Every instance has the same signature whatever Area is, so the table can hold plain pointers to
// them.
template <class Area>
std::shared_ptr<ISkillArea> Make() {
    return std::make_shared<Area>();
}

constexpr int kDefaultKind = 0;

// A static inside the function is built on first use, so Register works even when called during
// the start-up of another source file.
std::map<int, SKillAreaFactory::Maker>& Kinds() {
    static std::map<int, SKillAreaFactory::Maker> kinds{
        {0, &Make<SphereSkillArea>},
        {1, &Make<LineSkillArea>},
        {2, &Make<HPValueSkillArea>},
        {3, &Make<HandDragSkillArea>},
    };
    return kinds;
}

} // namespace

std::shared_ptr<ISkillArea> SKillAreaFactory::ConditionCreate(SkillRecord skillProper, RoleHandle actorAICtl,
                                                              bool IsPlayer) {
    if (!skillProper) return nullptr;
    auto kind = Kinds().find(skillProper->SelectAreaType);
    // An unknown kind, or one registered with a null maker, falls back to kind 0: a SelectAreaType
    // of 7 that nobody registered gives a SphereSkillArea.
    if (kind == Kinds().end() || !kind->second) kind = Kinds().find(kDefaultKind);
    std::shared_ptr<ISkillArea> area = kind->second();
    // The record is moved away only here, after its SelectAreaType has been read. A maker may
    // return null, and the caller then gets null.
    if (area) area->Init(std::move(skillProper), std::move(actorAICtl), IsPlayer);
    return area;
}

// Replaces the maker of a kind that is already there, built-in ones included; areas created
// earlier are not affected.
void SKillAreaFactory::Register(int selectAreaType, Maker maker) {
    Kinds()[selectAreaType] = maker;
}

// ---- Reflection ----

// Seen by the game as the abstract base of the areas, since the areas themselves are native classes.
GARRISON_REFLECT(ISkillArea) {
    // The strings are the names the game looks up, so renaming a C++ member must leave its string
    // as it is, odd spellings included.
    r.Method("ReleasePos", &ISkillArea::ReleasePos);
    r.Method("AreaRole", &ISkillArea::AreaRole);
    r.Method("Init", &ISkillArea::Init);
}

GARRISON_REFLECT(AbstractSkillArea) {
    using A = AbstractSkillArea;
    r.Base<ISkillArea>();
    r.Field("skillProper", &A::skillProper);
    r.Field("selfAICtl", &A::selfAICtl);
    r.Field("isFinalIsPlayer", &A::isFinalIsPlayer);
    r.Field("IsPlayer", &A::IsPlayer);
    r.Field("firstPos", &A::firstPos);
    r.Field("isFirst", &A::isFirst);
    r.Field("targetPos", &A::targetPos);
    r.StaticField("list", &A::list);
    r.StaticField("TargetEnemyList", &A::TargetEnemyList);
    // IsTarget has two overloads, so its address is ambiguous without the cast that picks one.
    r.Static("IsTarget", static_cast<bool (*)(RoleHandle, RoleHandle, SkillRecord, bool)>(&A::IsTarget));
    r.Method("IsTarget", static_cast<bool (A::*)(RoleHandle) const>(&A::IsTarget));
    r.Method("SkillPos", &A::SkillPos);
    r.Method("FindTargetEnemy", &A::FindTargetEnemy);
    r.Method("FindAllEnemy", &A::FindAllEnemy);
    r.Method("FindAllHeroEnemy", &A::FindAllHeroEnemy);
    r.Method("FindAllSoliderEnemy", &A::FindAllSoliderEnemy);
    r.Method("FindHeroSelfGroups", &A::FindHeroSelfGroups);
    r.Method("FindTeamSolider", &A::FindTeamSolider);
    r.Method("CurAttackTarget", &A::CurAttackTarget);
    r.Method("FindAllTDEnemy", &A::FindAllTDEnemy);
    r.Method("FindTeamHero", &A::FindTeamHero);
    r.Method("FindRecentlyRole", &A::FindRecentlyRole);
    r.Method("OverlapSphere", &A::OverlapSphere);
}

GARRISON_REFLECT(SphereSkillArea) {
    r.Base<AbstractSkillArea>();
    // An area built this way has no record yet: Init must run before ReleasePos or AreaRole, which
    // read skillProper without a test.
    r.Constructor<>();
}

GARRISON_REFLECT(LineSkillArea) {
    r.Base<AbstractSkillArea>();
    r.Constructor<>();
    r.Field("angle", &LineSkillArea::angle);
    r.Field("dirction", &LineSkillArea::dirction);
}

GARRISON_REFLECT(HPValueSkillArea) {
    r.Base<AbstractSkillArea>();
    r.Constructor<>();
}

GARRISON_REFLECT(HandDragSkillArea) {
    r.Base<AbstractSkillArea>();
    r.Constructor<>();
}

GARRISON_REFLECT(SKillAreaFactory) {
    // Only creation is exposed to the game; Register is left to native code.
    r.Static("ConditionCreate", &SKillAreaFactory::ConditionCreate);
}

} // namespace garrison
