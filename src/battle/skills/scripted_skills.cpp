/*
 * Runs skills that outlast a single call, as routines that keep their skill alive through a shared
 * pointer. One skill lays weapons on the other side's formation points and either arms them with
 * WeaponRadar or leaves the list under TempKey, where the fading skill picks it up. Two others
 * finish at once but go on watching the battle frame by frame, one for losses and one for the end
 * of the enemy heroes, and then summon soldiers. A battle can close during a wait, so the routines
 * fetch the manager anew or compare close counts before they go on.
 */
#include "battle/skills/scripted_skills.h"

#include "battle/core/battle_audio_cache.h"
#include "battle/core/battle_scene.h"
#include "battle/core/battle_system_data.h"
#include "battle/core/battle_system_manager.h"
#include "battle/core/cache_object_manager.h"
#include "battle/core/camera_control.h"
#include "battle/skills/skill_area.h"
#include "battle/units/role_control.h"
#include "common/data_helper.h"
#include "common/enum_coroutine.h"
#include "engine/log.h"
#include "engine/numbers.h"
#include "engine/physics/collider.h"
#include "engine/random.h"
#include "engine/reflect.h"
#include "engine/render/material.h"
#include "engine/render/renderer.h"
#include "engine/scene_object.h"
#include "engine/transform.h"
#include "scripthost/script_host_manager.h"

#include <array>

namespace garrison {

namespace {

using WeaponList = std::vector<Handle<Transform>>;

// The battlefield's formation points: nine children (0 to 8) in each side's group.
constexpr const char* kBattleScreen = "BattleScreen";
constexpr const char* kPlayerPoints = "PlayerPoints";
constexpr const char* kEnemyPoints = "EnemyPoints";
constexpr int kFormationPoints = 9;
// The middle one of the indices 0 to 8; the trap's effect is centred on this point.
constexpr int kFocusPoint = 4;

constexpr float kWeaponScatter = 0.4f;
// Far longer than the skill itself runs, so a weapon stays on the ground after the skill has
// finished.
constexpr float kWeaponSeconds = 999;
constexpr float kTrapFinishSeconds = 1;
constexpr float kSkillSoundSeconds = 1;

constexpr Vector3 kFadePlayerFocus{1.296f, 0.69f, 0};
constexpr Vector3 kFadeEnemyFocus{-1.278f, -2.228f, 0};
constexpr float kFadeSeconds = 1;
constexpr float kFadeDelaySeconds = 1;
constexpr const char* kTintColor = "_TintColor";

constexpr float kSummonScatter = 0.5f;
constexpr float kSummonEffectSeconds = 2;
constexpr Vector3 kLossesPlayerPoint{1.132f, -0.428f, 0};
constexpr Vector3 kLossesEnemyPoint{13.526f, 8.24f, 0};

// The release points of the reinforcement after the enemy heroes, by map and side.
struct HeroLossPoints {
    // Each point receives a full reinforcement of its own.
    Vector3 first, second;
};
constexpr const char* kRiverMap = "10001";
constexpr HeroLossPoints kRiverPlayer{{8.08f, 7.6f, 0}, {14.58f, 4.56f, 0}};
constexpr HeroLossPoints kRiverEnemy{{4.24f, 5.37f, 0}, {12.02f, 1.87f, 0}};
constexpr HeroLossPoints kOtherPlayer{{6.21f, 8.18f, 0}, {14.77f, 3.77f, 0}};
constexpr HeroLossPoints kOtherEnemy{{3.16f, 5.53f, 0}, {11.2f, 1.38f, 0}};

// A side's group of formation points under "BattleScreen"; null when either is missing.
Handle<Transform> PointGroup(const char* name) {
    Handle<SceneObject> screen = SceneObject::Find(kBattleScreen);
    if (!screen) return {};
    return Handle<Transform>(screen->transform().Find(name));
}

Handle<Transform> PointOf(const Handle<Transform>& group, int index) {
    // Guards only against a group with too few children; the index must not be negative.
    if (!group || index >= group->childCount()) return {};
    return Handle<Transform>(group->GetChild(index));
}

Vector3 Scattered(Vector3 at, float scatter) {
    // The two draws are separate statements, which fixes their order. The offsets are independent,
    // so the result lies in a square: a scatter of 0.4 moves x and y by up to 0.4 each and leaves
    // z alone.
    const float dx = Random::Range(-scatter, scatter);
    const float dy = Random::Range(-scatter, scatter);
    return at + Vector3{dx, dy, 0};
}

// Runs the behaviour's effect callback at `point` and waits for the routine it gives.
Routine PlayEffectCallback(EffectCallback callback, Vector3 point) {
    // The parameters are taken by value, so the callback and the point stay valid in the routine
    // while it waits. A missing callback, or one that gives no routine, ends it without a wait.
    if (!callback) co_return;
    if (UnstartedRoutine routine = callback(point); routine) co_await std::move(*routine);
}

// The manager of the battle that is running, without bringing up a new one after a close.
BattleSystemManager* Battle() {
    return BattleSystemManager::Current();
}

// The summoned soldier's record from the game: BattleSystemHelper.Instance.InitHelpSoliderData(side, group, id,
// count). Without a game the stand-alone battle's scene builds the soldier from a bare record.
std::shared_ptr<ActorProperty> HelpSoliderData(bool isPlayer, int group, int soldierId, int count) {
    // The bare record carries side, group and soldier id; the count is not used on this path.
    if (!ScriptHostManager::HasGameManager()) {
        auto record = std::make_shared<ActorProperty>();
        record->Group = group;
        record->IsPlayer = isPlayer;
        record->SoliderProperty = std::make_shared<SoliderProperty>();
        record->SoliderProperty->ID = soldierId;
        return record;
    }
    // Two steps are run in order: the property gives the helper object, and the method is then
    // called on it.
    auto steps = std::array{
        InvokeStack{.Name = "Instance", .invokeType = InvokeType::Property},
        InvokeStack{.Name = "InitHelpSoliderData",
                    .param = Params({ToValue(isPlayer), ToValue(group), ToValue(soldierId), ToValue(count)})},
    };
    Value answer = ScriptHostManager::Invoke(std::string_view("BattleSystemHelper"), steps);
    // An empty answer or one of another kind becomes null, which SummonOne logs as a missing
    // record.
    if (answer.IsNothing() || answer.GetKind() != Kind::Record) return nullptr;
    try {
        return FromValue<std::shared_ptr<ActorProperty>>(answer);
    } catch (const ReflectionError&) {
        return nullptr; // another type
    }
}

// One reinforcement: a group drawn among the side's nine, `count` soldiers of the record's HarmType.
struct Reinforcement {
    // The defaults describe a reinforcement that summons nobody.
    bool isPlayer = false;
    int group = 0;
    Handle<Transform> groupPoint;
    int count = 0;
    int soldierId = 0;
};

Reinforcement DrawReinforcement(const AbstractSkillBehavior& skill) {
    Reinforcement r;
    r.isPlayer = skill.IsPlayer();
    // The upper bound is exclusive, so the group is 0 to 8. It is drawn once, and the soldiers of
    // one reinforcement share it.
    r.group = Random::Range(0, kFormationPoints);
    r.groupPoint = PointOf(PointGroup(r.isPlayer ? kPlayerPoints : kEnemyPoints), r.group);
    const SkillRecord record = skill.skillProperty();
    // A HarmValue of 3 asks for three soldiers, and one beyond the range of int is held at its
    // limit. Without a record the count is 0 and nothing is summoned.
    r.count = record ? SaturatingCast<int>(record->HarmValue) : 0;
    r.soldierId = record ? record->HarmType : 0;
    return r;
}

// Summons soldier `i` of the reinforcement at `at`; the summoning effect plays whether a soldier came or not.
void SummonOne(const Reinforcement& r, int i, Vector3 at) {
    // Looked up for each soldier, because the one before may have closed the battle.
    BattleSystemManager* manager = Battle();
    if (!manager) return;
    if (std::shared_ptr<ActorProperty> record = HelpSoliderData(r.isPlayer, r.group, r.soldierId, r.count)) {
        if (SceneRef scene = manager->LoadBattleScene()) scene->InitHelpSolider(record, i, r.groupPoint, at);
    } else {
        Log::Error("reinforcement: the game gave no record for soldier {} of group {}", r.soldierId, r.group);
    }
    // The spawn may have closed the battle.
    if (BattleSystemManager* still = Battle())
        if (Handle<CacheObjectManager> cache = still->CacheManager())
            cache->PlaySkillEffect(r.isPlayer ? "zhaohuan_Player" : "zhaohuan_Enemy", kSummonEffectSeconds, at);
}

void SummonAround(const Reinforcement& r, Vector3 point) {
    // Every soldier gets its own scatter around the point; a count of 0 or less summons none.
    for (int i = 0; i < r.count; ++i)
        SummonOne(r, i, Scattered(point, kSummonScatter));
}

} // namespace

// ---- Skill_147101: the trap ----

Skill_147101::Skill_147101(SkillRecord skillProperty, bool IsPlayer, std::string hitEffect)
    : AbstractSkillBehavior(std::move(skillProperty), IsPlayer, {}), hitEffect(std::move(hitEffect)) {
    // The routine reads the record without checking it, so a missing one is replaced by a default
    // record.
    if (!skill) skill = std::make_shared<PBSkillProperty>();
    effects = std::to_string(skill->Effects);
    // One interval per weapon: a PassiveValue of 5 gives five intervals. The closing wait of
    // kTrapFinishSeconds is not included.
    playTime = createInterval * skill->PassiveValue;
}

bool Skill_147101::Execute() {
    // The behaviour must already be owned by a shared pointer. The routine takes a share of it, so
    // the skill lives on after the caller lets go, and true is returned before the weapons are
    // laid.
    auto self = std::static_pointer_cast<Skill_147101>(shared_from_this());
    EnumCoroutine::Instance().StartRoutine(CreateTriggerWeapon(self, SaturatingCast<int>(skill->PassiveValue)));
    return true;
}

Routine Skill_147101::CreateTriggerWeapon(std::shared_ptr<Skill_147101> self, int weaponNum) {
    const SkillRecord skill = self->skill;
    // Each weapon uses up one of the nine free points, so the number has to be capped before the
    // draw; with none left there would be nothing to pick from.
    if (weaponNum > kMaxWeapons) {
        Log::Error("skill {}: {} weapons asked for, {} formation points to lay them on", skill->Id, weaponNum,
                   kMaxWeapons);
        weaponNum = kMaxWeapons;
    }
    // The weapons lie on the other side's ground.
    Handle<Transform> group = PointGroup(self->isPlayer ? kEnemyPoints : kPlayerPoints);
    if (!group) Log::Error("skill {}: the battlefield has no formation points; no weapon is laid", skill->Id);
    WeaponList weapons;
    if (group) {
        const Handle<Transform> focus = PointOf(group, kFocusPoint);
        // The effect is waited for before the first weapon is laid. Without a focus point it plays
        // at the group's own position.
        co_await PlayEffectCallback(self->effectPlayCallback, focus ? focus->position() : group->position());

        // Each weapon takes a point no other weapon has: drawn uniformly among those still free.
        std::vector<int> free;
        for (int i = 0; i < kFormationPoints; ++i)
            free.push_back(i);
        // The group is tested on every pass, since the battlefield can disappear during a wait.
        for (int i = 0; i < weaponNum && group; ++i) {
            // The pick is a position in the list of free points and not a point number. If the
            // first pick is 2, point 2 is taken and the list becomes 0, 1, 3 and so on; a second
            // pick of 2 then gives point 3.
            const int pick = Random::Range(0, static_cast<int>(free.size()));
            const int index = free[static_cast<size_t>(pick)];
            free.erase(free.begin() + pick);
            const Handle<Transform> point = PointOf(group, index);
            // Fetched on every pass, because the wait below may outlast the battle.
            BattleSystemManager* manager = Battle();
            if (point && manager) {
                const Vector3 at = Scattered(point->position(), kWeaponScatter);
                if (Handle<BattleAudioCache> audio = manager->BattleAudioCache())
                    audio->PlaySkillSound(std::to_string(skill->SkillSound), kSkillSoundSeconds);
                if (Handle<CacheObjectManager> cache = manager->CacheManager())
                    if (Handle<Transform> weapon = cache->PlaySkillEffect(self->effects, kWeaponSeconds, at))
                        weapons.push_back(weapon);
            }
            // The wait also follows a pass that laid nothing, so a missing point does not shorten
            // the rhythm.
            co_await WaitSeconds(self->createInterval);
        }
    }

    // A follow-up skill receives the list even when it is empty, so it still finds a value of the
    // type it expects. Storing it comes before Finish, and whatever runs from Finish on can read
    // it.
    if (self->child)
        DataHelper::Add(DataHelper::DataKey::TempKey, ToValue(weapons)); // the next skill takes them unarmed
    else
        self->ArmWeapons(weapons);
    co_await WaitSeconds(kTrapFinishSeconds);
    self->Finish();
}

void Skill_147101::ArmWeapons(const WeaponList& weapons) const {
    for (const Handle<Transform>& weapon : weapons) {
        // A weapon laid early may already be gone by the time the last one is down.
        if (!weapon) continue;
        Handle<SceneObject> object = weapon->sceneObjectHandle();
        // A pooled weapon laid again keeps its one trigger.
        Handle<WeaponRadar> radar = object->GetComponent<WeaponRadar>();
        if (!radar) radar = object->AddComponent<WeaponRadar>();
        radar->Effects = hitEffect;
        radar->IsPlayer = isPlayer;
        // Setting the record is what arms the radar; a reused one was disarmed when it fired or
        // was disabled.
        radar->skillProper = skill;
        // The action holds a handle to the weapon's object, so it does nothing when the object is
        // already gone.
        radar->triggerAction = [object] {
            if (object) Destroy(object.Get());
        };
    }
}

// ---- WeaponRadar ----

void WeaponRadar::OnTriggerStay(Collider& other) {
    // The record doubles as the armed flag: while it is null, contacts are ignored. That makes
    // each arming good for one release, however often a unit's contact is reported.
    if (!skillProper) return;
    RoleHandle unit = other.GetComponent<RoleControl>();
    // A collider without a living unit, or a unit the skill may not hit, leaves the weapon armed.
    if (!unit || !AbstractSkillArea::IsTarget(selfAICtl, unit, skillProper, IsPlayer)) return;
    // Spent before the release, whose hits may set off passives that come back here.
    const SkillRecord record = std::move(skillProper);
    skillProper = nullptr;
    // Read before the action runs, because the action of a laid weapon destroys the object this
    // position belongs to.
    const Vector3 at = transform().position();
    // A copy is called, so the function stays valid even if triggerAction changes while it runs.
    if (std::function<void()> action = triggerAction) action();
    std::shared_ptr<ISkillBehavior> behavior = SkillBehaviorMachine::CreateGeneral(record, IsPlayer, selfAICtl);
    if (!behavior) return;
    behavior->SetEffects(Effects);
    // Pins the effect to where the weapon lay. Other kinds of behaviour have no such field and run
    // without it.
    if (auto general = std::dynamic_pointer_cast<GeneralSkillBehavior>(behavior))
        general->effectFixPos = std::make_shared<Vector3Ref>(at);
    behavior->Execute();
}

void WeaponRadar::OnDisable() {
    // Disarms a weapon that leaves the field unspent, so a pooled one does not return with an old
    // record; ArmWeapons has to set it again.
    skillProper = nullptr;
}

// ---- Skill_147111: the fade of the traps ----

Skill_147111::Skill_147111(SkillRecord skillProperty, bool IsPlayer)
    : AbstractSkillBehavior(std::move(skillProperty), IsPlayer, {}) {
    if (!skill) skill = std::make_shared<PBSkillProperty>();
}

bool Skill_147111::Execute() {
    auto self = std::static_pointer_cast<Skill_147111>(shared_from_this());
    EnumCoroutine::Instance().StartRoutine(Release(self));
    return true;
}

Routine Skill_147111::Release(std::shared_ptr<Skill_147111> self) {
    co_await PlayEffectCallback(self->effectPlayCallback, self->isPlayer ? kFadePlayerFocus : kFadeEnemyFocus);

    Value stashed = DataHelper::Pull(DataHelper::DataKey::TempKey);
    WeaponList weapons;
    // The type is compared before the conversion, so a value of another type, or none, leads to an
    // empty list instead of an exception.
    if (stashed.Type() == &TypeOf<WeaponList>())
        weapons = FromValue<WeaponList>(stashed);
    else
        Log::Info("skill {}: no trap weapons were handed over; the fade has nothing to fade", self->skill->Id);

    // Held by a shared pointer because this routine ends as soon as the tween has started, while
    // the colour callback still needs the list.
    auto materials = std::make_shared<std::vector<std::shared_ptr<Material>>>();
    for (const Handle<Transform>& weapon : weapons) {
        if (!weapon) continue;
        if (Handle<Renderer> renderer = weapon->sceneObject().GetComponentInChildren<Renderer>(true))
            if (std::shared_ptr<Material> material = renderer->material()) materials->push_back(material);
    }
    // The tween runs from the first weapon's main colour, though it writes the tint colour.
    const Color begin = materials->empty() ? Color{1, 1, 1, 1} : materials->front()->color();
    // Only alpha changes: a begin of (1, 1, 1, 1) fades to (1, 1, 1, 0). With no materials the
    // tween still runs on white, so Finish is reached in that case as well.
    const Color end{begin.r, begin.g, begin.b, 0};
    EnumCoroutine::Instance().ToColor(
        begin, end, kFadeSeconds, kFadeDelaySeconds,
        [materials](Color c) {
            for (const std::shared_ptr<Material>& material : *materials)
                material->SetColor(kTintColor, c);
        },
        [self] { self->Finish(); });
}

// ---- Skill_147115: reinforcement on losses ----

Skill_147115::Skill_147115(SkillRecord skillProperty, bool IsPlayer)
    : AbstractSkillBehavior(std::move(skillProperty), IsPlayer, {}) {
    if (!skill) skill = std::make_shared<PBSkillProperty>();
}

bool Skill_147115::Execute() {
    auto self = std::static_pointer_cast<Skill_147115>(shared_from_this());
    // The skill counts as finished from the start, so the watch that follows does not hold up
    // whatever waits for it. The routine's own share keeps the object alive.
    Finish();
    EnumCoroutine::Instance().StartRoutine(Timer(self));
    return true;
}

Routine Skill_147115::Timer(std::shared_ptr<Skill_147115> self) {
    BattleSystemManager* manager = Battle();
    // Shares ownership of the battle data, so the counts stay readable across the waits. Without a
    // battle the loop is never entered and the routine ends.
    const std::shared_ptr<BattleSystemData> data = manager ? manager->battleSystemData : nullptr;
    const uint64_t battle = BattleSystemManager::CloseCount();
    while (data) {
        co_await EndOfFrame();
        // A changed count shows that this battle was closed even if another has started since,
        // which a look at the current manager would not tell.
        if (BattleSystemManager::CloseCount() != battle) co_return; // the battle is over: nobody to reinforce
        const TotalActorCount& count = data->TotalActorCount;
        const float ratio = self->isPlayer
                                ? static_cast<float>(count.CurPlayerCount) / static_cast<float>(count.PlayerCount)
                                : count.CurEnemyCount / count.EnemyCount;
        // With an AreaValue of 0.5 and 40 player soldiers, 21 left give 0.525 and the watch goes
        // on; 20 left give 0.5 and the help comes. Returning right after the start keeps it to one
        // release per watch.
        if (self->skill->AreaValue >= ratio) {
            EnumCoroutine::Instance().StartRoutine(ReleaseSkill(self));
            co_return;
        }
    }
}

Routine Skill_147115::ReleaseSkill(std::shared_ptr<Skill_147115> self) {
    const Reinforcement reinforcement = DrawReinforcement(*self);
    const Vector3 point = self->isPlayer ? kLossesPlayerPoint : kLossesEnemyPoint;
    // The soldiers come first and the effect callback after them, both at the side's fixed point.
    SummonAround(reinforcement, point);
    co_await PlayEffectCallback(self->effectPlayCallback, point);
}

// ---- Skill_147119: reinforcement after the enemy heroes ----

Skill_147119::Skill_147119(SkillRecord skillProperty, bool IsPlayer)
    : AbstractSkillBehavior(std::move(skillProperty), IsPlayer, {}) {
    if (!skill) skill = std::make_shared<PBSkillProperty>();
}

bool Skill_147119::Execute() {
    auto self = std::static_pointer_cast<Skill_147119>(shared_from_this());
    // As with the reinforcement on losses, the skill is finished before its watch begins.
    Finish();
    EnumCoroutine::Instance().StartRoutine(Timer(self));
    return true;
}

Routine Skill_147119::Timer(std::shared_ptr<Skill_147119> self) {
    BattleSystemManager* manager = Battle();
    // The scene is kept for the whole watch; with no battle or no scene the routine ends without a
    // reinforcement.
    const SceneRef scene = manager ? manager->LoadBattleScene() : nullptr;
    const uint64_t battle = BattleSystemManager::CloseCount();
    while (scene) {
        co_await EndOfFrame();
        if (BattleSystemManager::CloseCount() != battle) co_return;
        // Whatever the skill's side: the enemy heroes are the ones that must be gone.
        const RoleList heroes = scene->enemyHeroRoles();
        // A missing list counts as an empty one, so a battle without enemy heroes triggers the
        // release at the end of the first frame.
        if (!heroes || heroes->empty()) {
            EnumCoroutine::Instance().StartRoutine(ReleaseSkill(self));
            co_return;
        }
    }
}

Routine Skill_147119::ReleaseSkill(std::shared_ptr<Skill_147119> self) {
    const Reinforcement reinforcement = DrawReinforcement(*self);
    BattleSystemManager* manager = Battle();
    const bool river = manager && manager->battleSystemData && manager->battleSystemData->BackGroundImg == kRiverMap;
    const HeroLossPoints& points =
        river ? (self->isPlayer ? kRiverPlayer : kRiverEnemy) : (self->isPlayer ? kOtherPlayer : kOtherEnemy);
    // The same draw is used at both points: a count of 3 brings six soldiers, all of one group,
    // and the soldier index runs from 0 to 2 twice.
    SummonAround(reinforcement, points.first);
    SummonAround(reinforcement, points.second);

    // The camera's target, or the first point when the battle has no camera any more.
    manager = Battle();
    // The manager was fetched again because summoning may have closed the battle, which would
    // leave the earlier pointer stale.
    const Vector3 focus = manager && manager->CameraCtrl ? manager->CameraCtrl->targetPos() : points.first;
    co_await PlayEffectCallback(self->effectPlayCallback, focus);
}

// ---- Reflection ----

GARRISON_REFLECT(Skill_147101) {
    r.Base<AbstractSkillBehavior>();
    r.Constructor<SkillRecord, bool, std::string>();
    r.Field("hitEffect", &Skill_147101::hitEffect);
    r.Field("createInterval", &Skill_147101::createInterval);
    // The static routine needs a shared pointer to its skill, so the wrapper makes one from the
    // object. The caller gets the routine unstarted and decides when to run it.
    r.Method("CreateTriggerWeapon", [](Skill_147101& s, int weaponNum) {
        return Unstarted(
            Skill_147101::CreateTriggerWeapon(std::static_pointer_cast<Skill_147101>(s.shared_from_this()), weaponNum));
    });
}

GARRISON_REFLECT(Skill_147111) {
    r.Base<AbstractSkillBehavior>();
    r.Constructor<SkillRecord, bool>();
    r.Method("Release", [](Skill_147111& s) {
        return Unstarted(Skill_147111::Release(std::static_pointer_cast<Skill_147111>(s.shared_from_this())));
    });
}

GARRISON_REFLECT(Skill_147115) {
    r.Base<AbstractSkillBehavior>();
    r.Constructor<SkillRecord, bool>();
    r.Method("Timer", [](Skill_147115& s) {
        return Unstarted(Skill_147115::Timer(std::static_pointer_cast<Skill_147115>(s.shared_from_this())));
    });
    r.Method("ReleaseSkill", [](Skill_147115& s) {
        return Unstarted(Skill_147115::ReleaseSkill(std::static_pointer_cast<Skill_147115>(s.shared_from_this())));
    });
}

GARRISON_REFLECT(Skill_147119) {
    r.Base<AbstractSkillBehavior>();
    r.Constructor<SkillRecord, bool>();
    r.Method("Timer", [](Skill_147119& s) {
        return Unstarted(Skill_147119::Timer(std::static_pointer_cast<Skill_147119>(s.shared_from_this())));
    });
    r.Method("ReleaseSkill", [](Skill_147119& s) {
        return Unstarted(Skill_147119::ReleaseSkill(std::static_pointer_cast<Skill_147119>(s.shared_from_this())));
    });
}

GARRISON_REFLECT(WeaponRadar) {
    r.Base<Behaviour>();
    r.Field("skillProper", &WeaponRadar::skillProper);
    r.Field("Effects", &WeaponRadar::Effects);
    r.Field("selfAICtl", &WeaponRadar::selfAICtl);
    r.Field("IsPlayer", &WeaponRadar::IsPlayer);
    r.Field("triggerAction", &WeaponRadar::triggerAction);
}

} // namespace garrison
