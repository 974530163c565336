// TestBattleScene: the built-in battle input, the skill file, the preload, the unit set-up and the life cycle.
// The registry and the battle rules are in test_battle_scene_rules.cpp.

#include "battle/modes/test_battle_scene.h"

#include "battle/core/actor_cache_manager.h"
#include "battle/core/battle_audio_cache.h"
#include "battle/core/battle_data_config.h"
#include "battle/core/battle_notify.h"
#include "battle/core/battle_scene_control.h"
#include "battle/core/battle_system_data.h"
#include "battle/core/battle_system_manager.h"
#include "battle/core/cache_object_manager.h"
#include "battle/core/camera_control.h"
#include "battle/core/role_lists.h"
#include "battle/core/role_spawn.h"
#include "battle/modes/mode_catalog.h"
#include "battle/modes/mode_frame.h"
#include "battle/skills/skill_editor_tools.h"
#include "battle/skills/skill_manager.h"
#include "battle/units/a_star.h"
#include "battle/units/role_control.h"
#include "common/resources/hot_resources.h"
#include "common/transform_helper.h"
#include "engine/log.h"
#include "engine/reflect.h"
#include "engine/render/camera.h"
#include "engine/render/sprite_renderer.h"
#include "engine/render/texture.h"
#include "engine/scene_object.h"
#include "engine/transform.h"
#include "engine/tween/tweens.h"
#include "scripthost/adaptors.h"
#include "scripthost/script_host_manager.h"

#include <array>
#include <exception>
#include <fmt/format.h>

namespace garrison {

namespace {

// Builds a small battle from hard-coded heroes, soldiers, towers and skills, with one skill under
// test, and runs it through the normal battle system. Init fills battleSystemData; Start then
// preloads sounds, skill objects and actor templates, and after a delay OnInit turns the data into
// units and raises isLoadFinish. OnPlay starts both skill managers and sets the units moving. The
// steps share battleSystemData and the role lists, so Init has to come before Start, and OnInit
// before OnPlay. A skill file that fails to load, or a battle closed during loading, stops the
// chain before any unit is made.
constexpr const char* kDefaultBackground = "10001";
constexpr int kBackgroundTiles = 4;
constexpr int kTweenCapacity = 800;
// Counted from the end of the preload, not from Start, so slow loading pushes OnInit back by the
// same amount.
constexpr float kOnInitDelaySeconds = 1.0f;
constexpr int kTowerCount = 5;
// A reserved capacity, not a number of helpers: one entry is put in the list.
constexpr int kNpcHelpCapacity = 9;
// Both heroes get this skill at different levels, 1 for the player and 5 for the enemy, so the
// skill file must hold a record for each level for both to receive it.
constexpr int kSecondHeroSkill = 141015;
constexpr int kSoldierPassiveType = 7;
constexpr int kBattleCount = 100;
constexpr float kIntel = 50;
constexpr int kEnterSound = 180001;

// Gives an empty list rather than a null one, so the lists made here can be dereferenced at once.
RoleList NewList() {
    return std::make_shared<std::vector<RoleHandle>>();
}

// Sets the state directly by its id, where ApplyTransition hands over a transition and leaves the
// resulting state to the unit's state machine. Units that are gone or have no state machine are
// skipped.
void JumpToReady(const RoleList& list) {
    for (const RoleHandle& role : Snapshot(list)) {
        RoleControl* unit = role.Alive();
        if (unit != nullptr && unit->stateMachine) unit->stateMachine->SetCurrentFSMState(FSMStateID::ReadyState);
    }
}

void ApplyTransition(const RoleList& list, FSMStateTranstion transition) {
    for (const RoleHandle& role : Snapshot(list)) {
        RoleControl* unit = role.Alive();
        if (unit != nullptr && unit->stateMachine) unit->stateMachine->SetCurrentStateTransition(transition);
    }
}

// The RoleSpawn of a child of the scene's object; the test battle adds none.
Handle<RoleSpawn> SpawnerOf(const Handle<SceneObject>& sceneObj, const char* child) {
    // A missing scene object, a missing child and a missing component all end in the same empty
    // handle and the same error, so callers just test Alive() and go on without that group of
    // units.
    Handle<SceneObject> holder = sceneObj ? TransformHelper::FindChild(&sceneObj->transform(), child) : nullptr;
    Handle<RoleSpawn> spawn = holder ? holder->GetComponent<RoleSpawn>() : Handle<RoleSpawn>();
    if (!spawn) Log::Error("test battle: the battle scene has no RoleSpawn on \"{}\"", child);
    return spawn;
}

// ---- The built-in records ----

struct SkillValues {
    // The constants below fill this by position, so the field order is part of their meaning. In
    // kLuckSkill the numbers after the type 27 read: range 2, own cooldown 68, public cooldown 5,
    // sound 143001, buff duration 3, open 0.
    int id, effects, type;
    float range, aloneCD, publicCD;
    int sound;
    float buffDuration;
    int open;
};

// Lv is not written here. That does not matter for these records, because they are put straight
// into their lists and never go through the lookup by id and level that the skill file's records
// do.
SkillRecord MakeSkill(const SkillValues& v) {
    auto skill = std::make_shared<PBSkillProperty>();
    skill->Id = v.id;
    skill->Effects = v.effects;
    skill->Type = v.type;
    skill->Range = v.range;
    skill->AloneCD = v.aloneCD;
    skill->PublicCD = v.publicCD;
    skill->SkillSound = v.sound;
    skill->BuffDuration = v.buffDuration;
    skill->Open = v.open;
    return skill;
}

constexpr SkillValues kPlayerJobSkill{142001, 142001, 4, 2, 10, 5, 142001, 10, 1};
constexpr SkillValues kEnemyJobSkill{142003, 142003, 4, 2, 25, 12, 143003, 10, 1};
constexpr SkillValues kLuckSkill{145001, 141001, 27, 2, 68, 5, 143001, 3, 0};
// A function and not a constant because the range differs by side: makeSide passes 1 for the
// player's soldiers and 2 for the enemy's.
SkillValues SoldierPassive(float range) {
    return {143007, 143007, kSoldierPassiveType, range, 25, 12, 143003, 10, 1};
}

struct HeroValues {
    // Group becomes the key of the role map in CreateHeroAndSolider, so two entries of one side
    // need different groups to both stay in that map.
    int group;
    bool isPlayer;
    int id, type, heroType, modelId;
    const char* name;
    int iconId, quality;
    float attackDist, attackSpeed, moveSpeed, waitAtkTime;
    float attack, def, hp, maxHp;
    float defaultSkillPoints;
    const char* deadSound;
};

struct SoldierValues {
    int id, soldierType, count, modelId, attackType;
    float attackDist, attackSpeed, moveSpeed, waitAtkTime;
    float attack, def, hp, maxHp;
    const char* weaponAtk;
    std::vector<int> trueShotTypes;
};

// Read by position, the last numbers are attack 50, defence 100, hp 500, maximum hp 50000 and 10
// starting skill points, so this hero enters at one hundredth of its full health, while the enemy
// hero starts full at 20000.
constexpr HeroValues kPlayerHero{6,   true, 110007, 2,    6,   110006, "Hero6", 110007, 5,  0.3f,
                                 1,   1,    0.3f,   50,   100, 500,    50000,   10,     "Hero_die_qing_nan"};
constexpr HeroValues kHelpHero{0, true, 110001, 1,     0,     151102, "Hero20", 0, 0, 2,
                               0, 1,    0.6f,   102,   200,   30000,  30000,    0, "Hero_die_qing_nv"};
constexpr HeroValues kEnemyHero{1,   false, 110002, 2,    1,   110001, "Hero1", 110002, 0, 4,
                                1,   1,     0.6f,   50,   200, 20000,  20000,   100,    "Hero_die_qing_nv"};

const SoldierValues& PlayerSoldiers() {
    // A local static because the vector member keeps the record from being a constexpr like the
    // heroes. It is built at the first call and shared afterwards; FillSoldiers copies out of it,
    // so units never change it.
    static const SoldierValues v{151001, 1, 10, 151001, 2, 3, 1, 1, 0.6f, 30, 100, 2000, 2000, "mofaqiu_Golden", {1, 2}};
    return v;
}
const SoldierValues& HelpSoldiers() {
    static const SoldierValues v{151001, 1, 2, 151202, 1, 0.5f, 0, 1, 0.6f, 30, 20, 100, 0, "", {2}};
    return v;
}
const SoldierValues& EnemySoldiers() {
    static const SoldierValues v{151101, 1, 6, 110071, 2, 3, 1, 1, 0.6f, 50, 100, 2000, 2000, "", {2}};
    return v;
}

// Makes fresh records at each call, so no two entries share a hero. The entry has no soldiers yet;
// FillSoldiers adds them. The hero's skill lists and level map are not filled here either, which
// is why the help hero, made without makeSide, has none.
std::shared_ptr<ActorProperty> MakeEntry(const HeroValues& h) {
    auto entry = std::make_shared<ActorProperty>();
    entry->BattleCount = kBattleCount;
    entry->Group = h.group;
    entry->IsPlayer = h.isPlayer;
    auto hero = std::make_shared<HeroProperty>();
    hero->Intel = kIntel;
    // Needs Intel to be set on the line before. With kIntel at 50 the ratio is 50 * 0.01 + 5 =
    // 5.5.
    hero->SkillCastRatio = hero->Intel * 0.01f + 5;
    hero->IdleTime = 0;
    hero->EnterSound = kEnterSound;
    hero->ID = h.id;
    hero->Type = h.type;
    hero->HeroType = h.heroType;
    hero->ModelID = h.modelId;
    hero->Name = h.name;
    hero->IconId = h.iconId;
    hero->Qulity = h.quality;
    hero->UserUID = 0;
    hero->AttackDist = h.attackDist;
    hero->AttackSpeed = h.attackSpeed;
    hero->MoveSpeed = h.moveSpeed;
    hero->WaitAtkTime = h.waitAtkTime;
    hero->Attack = h.attack;
    hero->Def = h.def;
    hero->Hp = h.hp;
    hero->MaxHP = h.maxHp;
    hero->SkillPointCount = 0;
    hero->DefaultSkillPointCount = h.defaultSkillPoints;
    hero->DeadSound = h.deadSound;
    entry->HeroProperty = hero;
    return entry;
}

// Replaces the entry's whole soldier record, so anything added to the soldiers, such as
// AddSoldierPassive's skill, has to come after this call.
void FillSoldiers(ActorProperty& entry, const SoldierValues& s) {
    auto soldier = std::make_shared<SoliderProperty>();
    soldier->ID = s.id;
    soldier->SoldierType = s.soldierType;
    soldier->SoliderNum = s.count;
    soldier->ModelID = s.modelId;
    soldier->AttackType = s.attackType;
    soldier->AttackDist = s.attackDist;
    soldier->AttackSpeed = s.attackSpeed;
    soldier->MoveSpeed = s.moveSpeed;
    soldier->WaitAtkTime = s.waitAtkTime;
    soldier->Attack = s.attack;
    soldier->Def = s.def;
    soldier->Hp = s.hp;
    soldier->MaxHP = s.maxHp;
    soldier->IdleTime = 0;
    soldier->WeaponAtk = s.weaponAtk;
    soldier->EnterSound = kEnterSound;
    // Replaces the contents of the list the record already owns instead of swapping the pointer,
    // so a fresh record must come with its lists created.
    soldier->TrueShotTypeList->assign(s.trueShotTypes.begin(), s.trueShotTypes.end());
    soldier->TrueShotAtkFate = 200;
    soldier->AttackPriorityType->assign({1});
    soldier->Name.clear();
    entry.SoliderProperty = soldier;
}

// Dereferences the soldier record, so FillSoldiers must have run on this entry. The skill is filed
// under its type, 7, as a list of one; a list already under that type is replaced, not extended.
void AddSoldierPassive(ActorProperty& entry, float range) {
    SkillRecord passive = MakeSkill(SoldierPassive(range));
    auto& dictionary = entry.SoliderProperty->PassiveSkillDictionary;
    (*dictionary)[passive->Type] = std::make_shared<std::vector<SkillRecord>>(1, passive);
}

// The towers differ by position alone. Each starts with 100 of its 1000 hp.
std::shared_ptr<TDData> MakeTower(int pos) {
    auto td = std::make_shared<TDData>();
    td->Pos = pos;
    td->ID = 151801;
    td->ModelID = 220201;
    td->Name = "td";
    td->stage = 2;
    td->SoldierType = 13;
    td->AttackType = 3;
    td->AttackDist = 5;
    td->Attack = 50;
    td->AttackSpeed = 0.3f;
    td->Def = 100;
    td->Hp = 100;
    td->MaxHP = 1000;
    td->WaitAtkTime = 1;
    td->MaxAttkOffset = 1;
    return td;
}

} // namespace

TestBattleScene::TestBattleScene() : tempList(NewList()) {}

TestBattleScene::~TestBattleScene() = default;

// The reference does not keep the component alive, and its holders cannot tell when the component
// goes. That is why OnDestroy takes it out of the scene control and the manager.
SceneRef TestBattleScene::AsScene() {
    // An empty owner: the pointer is this component's, which its scene object owns.
    return SceneRef(SceneRef(), static_cast<IBattleScene*>(this));
}

// Both callbacks hold a handle rather than a pointer, so they can outlive the component: once it
// is destroyed the first does nothing and the second answers false. The second stays false until
// OnInit has made the units, so a caller can poll it while the battle loads.
TestBattle TestBattleScene::Create(SceneObject& controllerObject) {
    Handle<TestBattleScene> scene = controllerObject.AddComponent<TestBattleScene>();
    return TestBattle{scene->AsScene(),
                      [scene](BattleSystemManager& manager) {
                          if (TestBattleScene* alive = scene.Alive()) alive->Init(manager);
                      },
                      [scene] {
                          const TestBattleScene* alive = scene.Alive();
                          return alive != nullptr && alive->isLoadFinish;
                      }};
}

// Clears a holder only if it still points to this scene, so a scene installed in the meantime is
// left in place.
void TestBattleScene::OnDestroy() {
    const IBattleScene* self = this;
    if (BattleSceneControl* control = battleSceneCtrl.Alive())
        if (control->battleScene.get() == self) control->battleScene = nullptr;
    if (BattleSystemManager* manager = BattleSystemManager::Current())
        if (manager->battleScene.get() == self) manager->battleScene = nullptr;
}

// ---- Init and the battle input ----

void TestBattleScene::Init(BattleSystemManager& manager) {
    playerBuildingCtrls_ = NewList();
    enemyBuildingCtrls_ = NewList();
    poolListObj_ = std::make_shared<std::vector<Handle<SceneObject>>>();
    // Without a game manager nothing has loaded the game assembly yet: reading the facade loads the shipped one
    // (when the application ships one), whose facade then answers the test battle's notifications.
    auto startUp = std::array{InvokeStack{"StartUp", InvokeType::Method, nullptr, nullptr}};
    if (Value facade = ScriptHostManager::AppFacadeObj(); !facade.IsNothing()) ScriptHostManager::Invoke(facade, startUp);
    // Set before InitBattleSystemData, which takes the battle data from this manager or gives it a
    // new one.
    battleSystemMgr = &manager;
    // battleSystemMgr is a raw pointer used across the whole loading routine, so the current
    // instance is also held here. A manager that is not the current instance is not held, and its
    // owner must keep it alive as long as this scene uses it.
    if (BattleSystemManager::Current() == &manager) managerHold_ = BattleSystemManager::InstancePtr();
    // The mark Closed() compares with; it must be taken before loading begins, or a close during
    // loading would go unnoticed.
    closesAtInit_ = BattleSystemManager::CloseCount();
    // Without a scene control battleSceneObj stays empty. The data is still filled, but CreateMap
    // and the spawner lookups then log errors and make nothing.
    battleSceneCtrl = SceneObject::FindObjectOfType<BattleSceneControl>();
    battleSceneObj = battleSceneCtrl ? battleSceneCtrl->sceneObjectHandle() : Handle<SceneObject>();
    InitBattleSystemData();
    Handle<Camera> camera = Camera::main();
    manager.CameraCtrl = camera ? camera->GetComponent<CameraControl>() : Handle<CameraControl>();
}

void TestBattleScene::InitBattleSystemData() {
    Log::Error("初始化战斗基本数据");
    Tweens::Init(kTweenCapacity);
    initGameData();
    if (!LocalPBSkill) {
        // Start and OnInit both test this flag, so a failed skill file ends the test battle here
        // instead of crashing later on half-filled data.
        setUpFailed_ = true;
        Log::Error("test battle: no skill file; the test battle sets nothing up");
        return;
    }

    // The skill under test: the tool's settings over the file's record, or a new record at the end.
    int testedId = 0;
    if (SkillTestTool* tool = SkillTestTool::Instance.Alive()) {
        testedId = tool->ID;
        auto& skills = LocalPBSkill->PBSkillList;
        // Takes the first record with the tested id whatever its level. This has to happen before
        // the heroes are built, because addHeroSkills looks the tested skill up in this same list,
        // at level 1.
        auto it = std::find_if(skills.begin(), skills.end(),
                               [testedId](const SkillRecord& s) { return s && s->Id == testedId; });
        if (it != skills.end())
            tool->NewSkillProper(*it);
        else
            skills.push_back(tool->NewSkillProper(std::make_shared<PBSkillProperty>()));
    } else {
        Log::Warning("test battle: no SkillTestTool in the scene; no skill is under test");
    }

    // Data already set on this component wins, then the manager's own. Only when neither exists is
    // a new one made, and it is also given to the manager so that both work on the same object.
    if (!battleSystemData && battleSystemMgr != nullptr) battleSystemData = battleSystemMgr->battleSystemData;
    if (!battleSystemData) {
        battleSystemData = std::make_shared<BattleSystemData>();
        if (battleSystemMgr != nullptr) battleSystemMgr->battleSystemData = battleSystemData;
    }
    BattleSystemData& data = *battleSystemData;
    data.UserLV = 10;
    if (data.BackGroundImg.empty()) data.BackGroundImg = kDefaultBackground;
    data.battleType = BattleType::PVE;
    data.IsBattling = true;
    // Only missing containers are created; what a caller has already put in the data is kept, and
    // the built-in records are added to it.
    if (!data.PlayerActorProperty) data.PlayerActorProperty = std::make_shared<std::vector<std::shared_ptr<ActorProperty>>>();
    if (!data.EnemyActorProperty) data.EnemyActorProperty = std::make_shared<OrderedMap<int, ActorList>>();
    if (!data.PlayerSkillData) data.PlayerSkillData = std::make_shared<ActorSkillData>();
    if (!data.EnemySkillData) data.EnemySkillData = std::make_shared<ActorSkillData>();
    if (!data.TDData) data.TDData = std::make_shared<std::vector<std::shared_ptr<TDData>>>();

    // A hero's skills from its level map: the file's first record of that id and level, by type.
    auto addHeroSkills = [this](HeroProperty& hero) {
        for (const auto& [id, level] : *hero.SkillLvMap) {
            const auto& skills = LocalPBSkill->PBSkillList;
            // The pair's names are copied into captures of their own because a structured binding
            // cannot be captured directly before C++20.
            auto it = std::find_if(skills.begin(), skills.end(), [id = id, level = level](const SkillRecord& s) {
                return s && s->Id == id && s->Lv == level;
            });
            // A skill the file lacks at exactly this level is left out without a message. If the
            // file held 141015 at level 1 alone, the player's hero would get it and the enemy's,
            // at level 5, would not.
            if (it == skills.end()) continue;
            const SkillRecord& skill = *it;
            // Type 0 goes to a plain list; the other types are grouped in the dictionary, one list
            // per type. The lookup with [] inserts an empty pointer for a new type, hence the null
            // test before the push.
            if (skill->Type == 0) {
                hero.HeroPassiveDamageSkillList->push_back(skill);
            } else {
                SkillList& list = (*hero.PassiveSkillDictionary)[skill->Type];
                if (!list) list = std::make_shared<std::vector<SkillRecord>>();
                list->push_back(skill);
            }
        }
    };
    auto makeSide = [&](const HeroValues& heroValues, const SoldierValues& soldierValues, int secondSkillLevel,
                        float passiveRange) {
        // The order below matters: the level map must be complete before addHeroSkills reads it,
        // and the soldiers must exist before AddSoldierPassive writes to them.
        std::shared_ptr<ActorProperty> entry = MakeEntry(heroValues);
        // Id 0 stands for no skill under test. If the tested id is 141015 itself, the next line
        // overwrites this level: the player's stays 1 and the enemy's becomes 5.
        if (testedId != 0) (*entry->HeroProperty->SkillLvMap)[testedId] = 1;
        (*entry->HeroProperty->SkillLvMap)[kSecondHeroSkill] = secondSkillLevel;
        addHeroSkills(*entry->HeroProperty);
        entry->HeroProperty->HeroLuckSkillList->push_back(MakeSkill(kLuckSkill));
        FillSoldiers(*entry, soldierValues);
        AddSoldierPassive(*entry, passiveRange);
        return entry;
    };

    // Appended, not assigned, as are the job skills and the towers, so a second run on the same
    // data would give two player entries and ten towers. The enemy's batch 0 is replaced instead.
    data.PlayerActorProperty->push_back(makeSide(kPlayerHero, PlayerSoldiers(), 1, 1));
    data.PlayerSkillData->JobSkillList->push_back(MakeSkill(kPlayerJobSkill));

    // Built without makeSide, so this hero has no skills from the file, no luck skill, and
    // soldiers without the passive.
    std::shared_ptr<ActorProperty> help = MakeEntry(kHelpHero);
    FillSoldiers(*help, HelpSoldiers());
    data.mNpcHelpPlayerData = std::make_shared<NpcHelpData>();
    data.mNpcHelpPlayerData->NpcTalkID = 1001;
    data.mNpcHelpPlayerData->NpcHelpCondition = 0;
    data.mNpcHelpPlayerData->ActorPropertyList = std::make_shared<std::vector<std::shared_ptr<ActorProperty>>>();
    data.mNpcHelpPlayerData->ActorPropertyList->reserve(kNpcHelpCapacity);
    data.mNpcHelpPlayerData->ActorPropertyList->push_back(help);

    auto enemies = std::make_shared<std::vector<std::shared_ptr<ActorProperty>>>();
    // The enemy side goes under key 0, the one key CreateHeroAndSolider looks for.
    enemies->push_back(makeSide(kEnemyHero, EnemySoldiers(), 5, 2));
    (*data.EnemyActorProperty)[0] = enemies;
    data.EnemySkillData->JobSkillList->push_back(MakeSkill(kEnemyJobSkill));

    for (int pos = 0; pos < kTowerCount; ++pos)
        data.TDData->push_back(MakeTower(pos));
}

void TestBattleScene::initGameData() {
    GetStreamWithPath("PBSkill");
}

// Turns a failed read into a null table, which InitBattleSystemData tests. A table from an earlier
// call is dropped too, so old skills are never used after a failed reload.
void TestBattleScene::GetStreamWithPath(const std::string& fileName) {
    try {
        LocalPBSkill = ReadTable<PBSkill>(fileName);
    } catch (const std::exception& error) {
        LocalPBSkill = nullptr;
        Log::Error("test battle: {}", error.what());
    }
}

// ---- The component's routine: preload, then OnInit ----

bool TestBattleScene::Closed() const {
    // Compares counts instead of keeping a flag, so it needs no notice from the manager. If the
    // count was 3 at Init and the battle is closed once, it becomes 4 and this stays true from
    // then on.
    return BattleSystemManager::CloseCount() != closesAtInit_;
}

void TestBattleScene::Start() {
    if (setUpFailed_ || !battleSystemData) return; // Init never ran or stopped: nothing to load
    // The lambda captures nothing and takes its values as parameters, because the coroutine copies
    // parameters into its own frame. Captures would live in the temporary lambda, which is gone
    // before the routine resumes.
    StartRoutine([](TestBattleScene* self, Handle<TestBattleScene> alive) -> Routine {
        co_await self->InitAllCachePool();
        // The component can be destroyed or the battle closed while the preload waits. The handle
        // is tested first, since self may no longer be used once it is dead.
        if (alive.Alive() == nullptr || self->Closed()) co_return;
        // The method is named by a string, so it must keep matching the name registered in the
        // reflection block at the end.
        self->Invoke("OnInit", kOnInitDelaySeconds);
    }(this, Handle<TestBattleScene>(this)));
}

// The stages run one after another; each starts when the one before has finished.
Routine TestBattleScene::InitAllCachePool() {
    co_await InitAudioCachePool();
    co_await InitSkillCachePool();
    co_await InitActorCachePool();
}

Routine TestBattleScene::InitAudioCachePool() {
    // A local of the coroutine, so it lives in the frame and stays valid across the wait below.
    // Without a manager or a cache the stage simply ends, and the routine goes on to the next one.
    BattleDataConfig config(battleSystemData);
    SoundList sounds = config.LoadBattleSoundList();
    Handle<BattleAudioCache> cache = battleSystemMgr != nullptr ? battleSystemMgr->BattleAudioCache()
                                                                : Handle<BattleAudioCache>();
    if (BattleAudioCache* audio = cache.Alive())
        co_await audio->CacheAudioPrefabs({}, 0, 0, sounds ? *sounds : std::vector<std::shared_ptr<AudioSoundProperty>>{});
}

namespace {
// A null map gives an empty list, so a stage with nothing to load still makes a valid call.
std::vector<std::shared_ptr<CacheObjectData>> ValuesOf(const CacheDataMap& map) {
    std::vector<std::shared_ptr<CacheObjectData>> out;
    if (map)
        for (const auto& entry : *map)
            out.push_back(entry.second);
    return out;
}
} // namespace

Routine TestBattleScene::InitSkillCachePool() {
    BattleDataConfig config(battleSystemData);
    Handle<CacheObjectManager> cache = battleSystemMgr != nullptr ? battleSystemMgr->CacheManager()
                                                                  : Handle<CacheObjectManager>();
    if (CacheObjectManager* effects = cache.Alive()) co_await effects->CachePrefabs({}, 0, 0, ValuesOf(config.LoadSkillList()));
}

Routine TestBattleScene::InitActorCachePool() {
    // Made before the cache is looked up, so the object exists even when there is no actor cache
    // to fill.
    SceneObject::Create("actorPool");
    BattleDataConfig config(battleSystemData);
    Handle<ActorCacheManager> cache = battleSystemMgr != nullptr ? battleSystemMgr->ActorCacheMgr()
                                                                 : Handle<ActorCacheManager>();
    if (ActorCacheManager* templates = cache.Alive())
        co_await templates->CachePrefabs({}, 0, 0, ValuesOf(config.LoadActorList()));
}

// ---- OnInit: the units ----

void TestBattleScene::OnInit() {
    if (setUpFailed_ || !battleSystemData) return Log::Error("test battle: OnInit without battle input");
    // Start tested this before its delay; the battle may have been closed during that last second
    // as well.
    if (Closed()) return Log::Info("test battle: closed while loading; no units are made");
    // Comes first because it settles the background name, which MapWall and InitTDAtkPosArr use
    // later. The towers and both sides must also exist before InitTotalActorNum counts them and
    // before the idle calls set their state.
    CreateMap();
    CreateTD();
    InitActorAutoSkillState();
    CreateHeroAndSolider();
    InitTotalActorNum();
    InitPlayerIdleState();
    InitEnemyIdleState();
    InitTDIdleState();
    isInitEnd = true;
    // From here on the loaded check returned by Create answers true.
    isLoadFinish = true;
    MapWall();
    InitTDAtkPosArr();
}

void TestBattleScene::CreateMap() {
    if (battleSystemData->BackGroundImg.empty()) battleSystemData->BackGroundImg = kDefaultBackground;
    const std::string& name = battleSystemData->BackGroundImg;
    Handle<SceneObject> map = battleSceneObj ? TransformHelper::FindChild(&battleSceneObj->transform(), "Map") : nullptr;
    if (!map) return Log::Error("test battle: the battle scene has no \"Map\"");
    std::vector<Handle<TextureBackedSprite>> sprites = map->GetComponentsInChildren<TextureBackedSprite>(true);
    // Takes the smaller of 4 and the sprites found: with three sprites only pictures 0 to 2 are
    // loaded, and sprites beyond the fourth keep their texture.
    const int tiles = std::min<int>(kBackgroundTiles, static_cast<int>(sprites.size()));
    for (int n = 0; n < tiles; ++n) {
        TextureBackedSprite* sprite = sprites[n].Alive();
        if (sprite == nullptr) continue;
        // With background 10001 and n = 2 this loads Texture/BattleScreen/10001/10001_2.
        sprite->SetTexture(HotResources::Load<Texture2D>(fmt::format("Texture/BattleScreen/{0}/{1}_{2}", name, name, n)));
        sprite->ForceBuild();
    }
}

void TestBattleScene::CreateTD() {
    // Without a spawner TDRoleCtrls_ is left as it was, so code that reads it has to allow for a
    // null list.
    if (RoleSpawn* spawn = SpawnerOf(battleSceneObj, "TDPoints").Alive()) TDRoleCtrls_ = spawn->InitTD(battleSystemData->TDData);
}

void TestBattleScene::InitActorAutoSkillState() {
    if (battleSystemMgr == nullptr) return;
    // The flag tells the sides apart, true for the player and false for the enemy. The managers
    // are only created here; OnPlay starts them.
    battleSystemMgr->playerSkillManager = std::make_shared<SkillManager>(true);
    battleSystemMgr->enemySkillManager = std::make_shared<SkillManager>(false);
}

void TestBattleScene::CreateHeroAndSolider() {
    Log::Error("创建军官和兵种");
    // One side: for every entry the hero, then its soldiers, filed under the hero's group with the hero first.
    auto fill = [this](const char* points, const ActorList& entries, RoleMap& map, RoleList& heroes, RoleList& all,
                       RoleList& soldiers) {
        // The new lists are set before the early return, so a side without a spawner or entries
        // ends with empty lists, not null or old ones.
        map = std::make_shared<OrderedMap<int, RoleList>>();
        heroes = NewList();
        all = NewList();
        soldiers = NewList();
        RoleSpawn* spawn = SpawnerOf(battleSceneObj, points).Alive();
        if (spawn == nullptr || !entries) return;
        // Walks a copy of the entries, so a change to the battle data's list while units are being
        // made cannot invalidate the loop.
        for (const std::shared_ptr<ActorProperty>& entry : std::vector(*entries)) {
            if (!entry) continue;
            RoleHandle hero = spawn->InitHeroActor(entry);
            if (!hero) continue;
            heroes->push_back(hero);
            RoleList group = spawn->InitSoliderActor(entry, hero);
            if (!group) continue; // the hero stays in the hero list only
            // Must come before the hero is inserted at the front of the group, or the hero would
            // land in the soldier list. A group of ten soldiers adds ten units here and eleven to
            // the full list. The map keeps the last group filed under a number, while the flat
            // lists keep them all.
            soldiers->insert(soldiers->end(), group->begin(), group->end());
            group->insert(group->begin(), hero);
            (*map)[entry->Group] = group;
            all->insert(all->end(), group->begin(), group->end());
        }
    };
    fill("PlayerPoints", battleSystemData->PlayerActorProperty, playerRoleMap_, playerHeroRoles_, playerRoles_,
         playerSoldierRoles_);
    const auto& waves = battleSystemData->EnemyActorProperty;
    // Leaves the enemy lists untouched, which before the first fill means null; the later steps
    // test for that.
    if (!waves || waves->empty()) return;
    // Looks for key 0 itself rather than the first batch. If other batches exist but not 0, fill
    // gets an empty entry list and the enemy side has empty lists.
    auto first = waves->find(0);
    fill("EnemyPoints", first != waves->end() ? first->second : ActorList(), enemyRoleMap_, enemyHeroRoles_,
         enemyRoles_, enemySoldierRoles_);
}

void TestBattleScene::InitTotalActorNum() {
    TotalActorCount& count = battleSystemData->TotalActorCount;
    count = TotalActorCount{};
    count.PlayerCount = playerRoles_ ? static_cast<int>(playerRoles_->size()) : 0;
    count.CurPlayerCount = count.PlayerCount;
    // Towers count as enemies. With one hero and six soldiers spawned beside five towers the enemy
    // count is 12, against 11 for the player's hero and ten soldiers. The current counts start
    // equal to the totals.
    count.EnemyCount = static_cast<float>(enemyRoles_ ? enemyRoles_->size() : 0) +
                       static_cast<float>(TDRoleCtrls_ ? TDRoleCtrls_->size() : 0);
    count.CurEnemyCount = count.EnemyCount;
    Log::Info("总兵力:{},{}", count.PlayerCount, count.EnemyCount);
}

void TestBattleScene::InitPlayerIdleState() {
    JumpToReady(playerRoles_);
}
void TestBattleScene::InitEnemyIdleState() {
    JumpToReady(enemyRoles_);
}
void TestBattleScene::InitTDIdleState() {
    JumpToReady(TDRoleCtrls_);
}
void TestBattleScene::SetPlayerState(FSMStateTranstion transition) {
    ApplyTransition(playerRoles_, transition);
}
void TestBattleScene::SetEnemyState(FSMStateTranstion transition) {
    ApplyTransition(enemyRoles_, transition);
}
// Takes whatever transition it is given, not just an idle one; OnPlay passes WaitAnimation.
void TestBattleScene::SetTDIdleState(FSMStateTranstion transition) {
    ApplyTransition(TDRoleCtrls_, transition);
}

void TestBattleScene::MapWall() {
    const std::string& name = battleSystemData->BackGroundImg;
    // Searches for the object by name instead of using battleSceneObj, so the wall can be found
    // even when no scene control was.
    Handle<SceneObject> screen = SceneObject::Find("BattleScreen");
    Handle<SceneObject> wall = screen ? TransformHelper::FindChild(&screen->transform(), "Map/Wall_" + name) : nullptr;
    if (wall) {
        wall->SetActive(true);
        // Without towers the inner "Wall" child is hidden while the rest of the wall object stays
        // shown.
        if (!TDRoleCtrls_ || TDRoleCtrls_->empty()) {
            if (Handle<SceneObject> inner = TransformHelper::FindChild(&wall->transform(), "Wall")) inner->SetActive(false);
        }
    } else {
        Log::Warning("test battle: no wall picture \"BattleScreen/Map/Wall_{}\"", name);
    }
    // Runs whether or not a wall was found, and after the wall objects are switched, so the path
    // map is refreshed against their final state.
    AStar::Instance().FlushMapWall();
    AStar::Instance().ShowPath();
    Log::Info("test battle: wall {}", wall ? wall->transform().Path() : std::string("(none)"));
}

void TestBattleScene::InitTDAtkPosArr() {
    if (battleSystemData) SetTowerAttackPositions(TDRoleCtrls_, battleSystemData->BackGroundImg);
}

void TestBattleScene::RefreshEnemyAutoSkill(int index) {
    if (!battleSystemData || !battleSystemData->EnemySkillData) return;
    ActorSkillData& enemy = *battleSystemData->EnemySkillData;
    const auto& teams = enemy.TeamSkillMap;
    // The range test uses the map's size, not its keys. With three entries, index 3 returns
    // quietly, whereas an index below 3 that has no key reaches the error below and keeps the
    // current job skills.
    if (!teams || teams->empty() || index >= static_cast<int>(teams->size())) return;
    auto it = teams->find(index);
    if (it == teams->end() || !it->second) {
        Log::Error("test battle: the enemy has no team skills under {}; its job skills stay", index);
        return;
    }
    if (!enemy.JobSkillList) enemy.JobSkillList = std::make_shared<std::vector<SkillRecord>>();
    // Copied first because the team list and JobSkillList are shared pointers that may lead to the
    // same vector, and a vector must not be assigned from its own iterators.
    const std::vector<SkillRecord> team = *it->second;
    // Fills the existing list in place, so others holding the same list see the new skills.
    enemy.JobSkillList->assign(team.begin(), team.end());
}

// ---- Start, play and finish ----

Routine TestBattleScene::OnStart() {
    // Undoes the flag OnInit set; isLoadFinish stays true.
    isInitEnd = false;
    co_return;
}

void TestBattleScene::OnPlay() {
    if (battleSystemMgr != nullptr) {
        // The skill managers are null until InitActorAutoSkillState has run, so playing before
        // OnInit starts none. They are started before the units receive their transition.
        if (battleSystemMgr->playerSkillManager) battleSystemMgr->playerSkillManager->Start();
        if (battleSystemMgr->enemySkillManager) battleSystemMgr->enemySkillManager->Start();
    }
    SetPlayerState(FSMStateTranstion::WaitAnimation);
    SetEnemyState(FSMStateTranstion::WaitAnimation);
    SetTDIdleState(FSMStateTranstion::WaitAnimation);
}

// The result rests on the player's list alone: empty or null is a loss, and anything left in it is
// a win, whatever remains of the enemy. It is logged and not stored.
void TestBattleScene::OnFinish() {
    if (!playerRoles_ || playerRoles_->empty())
        Log::Info("Player is Fail !!!");
    else
        Log::Info("Player is Win !!!");
}

// ---- Reflection ----

GARRISON_REFLECT_NAMED(TestBattleScene, "BattleSystemMachine::TestBattleScene") {
    using T = TestBattleScene;
    r.Base<Behaviour>();
    // The registered names are strings and some differ in spelling from the setters, so renaming a
    // member here does not rename it for callers that look it up by name. Properties go through
    // get and set methods, while the fields below are reached directly.
    r.Property("poolListObj", &T::poolListObj, &T::SetpoolListObj);
    r.Property("playerRoleMap", &T::playerRoleMap, &T::SetplayerRoleMap);
    r.Property("enemyRoleMap", &T::enemyRoleMap, &T::SetenemyRoleMap);
    r.Property("playerHeroRoles", &T::playerHeroRoles, &T::SetplayerHeroRoles);
    r.Property("enemyHeroRoles", &T::enemyHeroRoles, &T::SetenemyHeroRoles);
    r.Property("playerSoldierRoles", &T::playerSoldierRoles, &T::SetplayerSoldierRoles);
    r.Property("enemySoldierRoles", &T::enemySoldierRoles, &T::SetenemySoldierRoles);
    r.Property("playerRoles", &T::playerRoles, &T::SetplayerRoles);
    r.Property("enemyRoles", &T::enemyRoles, &T::SetenemyRoles);
    r.Property("TDRoleCtrls", &T::TDRoleCtrls, &T::SetTDRoleCtrls);
    r.Property("playerBuildingCtrls", &T::playerBuildingCtrls, &T::SetplayerBuildingCtrls);
    r.Property("enemyBuildingCtrls", &T::enemyBuildingCtrls, &T::SetenemyBuildingCtrls);
    r.Field("battleSceneCtrl", &T::battleSceneCtrl);
    r.Field("battleSystemData", &T::battleSystemData);
    r.Field("battleSceneObj", &T::battleSceneObj);
    r.Field("isInitEnd", &T::isInitEnd);
    r.Field("isLoadFinish", &T::isLoadFinish);
    r.Field("tempList", &T::tempList);
    r.Field("LocalPBSkill", &T::LocalPBSkill);
    // Callers by name pass a shared pointer, while Init takes a reference; a null manager makes
    // the call do nothing.
    r.Method("Init", [](T& scene, std::shared_ptr<BattleSystemManager> manager) {
        if (manager) scene.Init(*manager);
    });
    r.Method("OnInit", &T::OnInit);
    // Methods that return a Routine are registered through Unstarted, here and for the cache pool
    // stages below, while the plain methods are registered directly.
    r.Method("OnStart", [](T& scene) { return Unstarted(scene.OnStart()); });
    r.Method("OnPlay", &T::OnPlay);
    r.Method("WaitBattleStart", &T::WaitBattleStart);
    r.Method("WaitBattleEnd", &T::WaitBattleEnd);
    r.Method("OnFinish", &T::OnFinish);
    r.Method("OnClose", &T::OnClose);
    r.Method("GetRandomRole", &T::GetRandomRole);
    r.Method("SelectTarget", &T::SelectTarget);
    r.Method("FindNearestTDTarget", &T::FindNearestTDTarget);
    r.Method("GetBattleActorList", &T::GetBattleActorList);
    r.Method("GetBattleGroupList", &T::GetBattleGroupList);
    r.Method("GetBattleActivateActorAllList", &T::GetBattleActivateActorAllList);
    r.Method("GetBattleHeroList", &T::GetBattleHeroList);
    r.Method("RemoveBattleActor", &T::RemoveBattleActor);
    r.Method("SetHeroBattleDamage", &T::SetHeroBattleDamage);
    r.Method("SetRoleDamage", &T::SetRoleDamage);
    r.Method("UpdateTotalHP", &T::UpdateTotalHP);
    r.Method("BattleFailAttributeEvent", &T::BattleFailAttributeEvent);
    r.Method("BattleWinAttributeEvent", &T::BattleWinAttributeEvent);
    r.Method("InitHelpSolider", &T::InitHelpSolider);
    r.Method("InitHelpSoliderData", &T::InitHelpSoliderData);
    r.Method("OnActorDie", &T::OnActorDie);
    r.Method("InitActorAutoSkillState", &T::InitActorAutoSkillState);
    r.Method("InitPlayerIdleState", &T::InitPlayerIdleState);
    r.Method("InitEnemyIdleState", &T::InitEnemyIdleState);
    r.Method("InitTDIdleState", &T::InitTDIdleState);
    r.Method("SetPlayerState", &T::SetPlayerState);
    r.Method("SetEnemyState", &T::SetEnemyState);
    r.Method("SetTDIdleState", &T::SetTDIdleState);
    r.Method("RefreshEnemyAutoSkill", &T::RefreshEnemyAutoSkill);
    r.Method("ResetAutoSkillState", &T::ResetAutoSkillState);
    r.Method("initGameData", &T::initGameData);
    r.Method("GetStreamWithPath", &T::GetStreamWithPath);
    r.Method("InitBattleSystemData", &T::InitBattleSystemData);
    r.Method("CreateMap", &T::CreateMap);
    r.Method("CreateTD", &T::CreateTD);
    r.Method("CreateHeroAndSolider", &T::CreateHeroAndSolider);
    r.Method("InitTotalActorNum", &T::InitTotalActorNum);
    r.Method("MapWall", &T::MapWall);
    r.Method("InitTDAtkPosArr", &T::InitTDAtkPosArr);
    r.Method("InitAllCachePool", [](T& scene) { return Unstarted(scene.InitAllCachePool()); });
    r.Method("InitAudioCachePool", [](T& scene) { return Unstarted(scene.InitAudioCachePool()); });
    r.Method("InitSkillCachePool", [](T& scene) { return Unstarted(scene.InitSkillCachePool()); });
    r.Method("InitActorCachePool", [](T& scene) { return Unstarted(scene.InitActorCachePool()); });
}

} // namespace garrison
