// Seeded battles over every catalog mode, one after another in one process, as a player who fights all evening
// would: random armies (groups, arms, levels, stats) with random skills from the sample's skill table, and for
// some seeds absurd input (negative, huge and NaN stats, an empty side). Each battle runs through the real
// spawner, driver and mode to its end or a frame cap, and is closed before the next one starts.
//
// What must hold for every battle: no frame runs longer than a watchdog's limit, no error escapes a step, and a
// battle with sane input ends within its cap. CI plays a few battles and replays the seeds that once found a
// fault; GARRISON_SOAK_BATTLES=N plays N, and GARRISON_SOAK_MEMORY=N plays N and checks that resident memory
// after the last grew by less than 5% over that after the tenth (docs/architecture.md, "Soak").

#include "../core/battle_manager_fixture.h"
#include "../core/spawn_scene.h"

#include "battle/core/battle_scene.h"
#include "battle/core/battle_scene_control.h"
#include "battle/core/battle_system_control.h"
#include "battle/core/battle_system_data.h"
#include "battle/core/battle_system_manager.h"
#include "battle/core/game_data.h"
#include "battle/modes/mode_catalog.h"
#include "battle/units/role_order.h"
#include "common/enum_coroutine.h"
#include "engine/engine.h"
#include "engine/json_mapping.h"
#include "engine/random.h"
#include "engine/scene.h"
#include "engine/world.h"

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include <unistd.h>

namespace garrison::testing {
namespace {

constexpr const char* kNextScene = "garrison_between_battles";
constexpr int kCiBattles = 30;
// Three minutes of game time in frames of 1/45 s: longer than a battle of the game lasts.
constexpr int kFrameCap = 45 * 180;
// A frame that takes this long is hung: even a sanitizer build steps a battle frame in milliseconds.
constexpr auto kFrameWatchdog = std::chrono::seconds(20);
constexpr float kAbsurdShare = 0.2f; // of the seeds that carry absurd input
constexpr int kMaxGroups = 4;
constexpr int kMaxSoldiers = 10;
constexpr int kArms = 8;
// The middle of the battlefield, and the distance from it to each side's point holder: a march covers a fixed
// distance towards the other side's anchor, which must lie farther.
constexpr Vector2 kField{-5, 4};
constexpr float kSideDistance = 4;
constexpr float kMaxSpeed = 1.2f;
constexpr float kMaxForce = 20;
constexpr int kAttackClipFrames = 8;
constexpr float kClipFps = 10; // a frame held for 4.5 engine frames
constexpr double kMemoryGrowthLimit = 0.05;
constexpr int kMemoryBaselineBattle = 10;

// Seeds that once crashed, hung, let an error escape or failed to end; CI replays them on every run.
// 1: a unit flung far off by an absurd speed cast a ray that never left its cell (a frame that never ended).
constexpr int kReplayedSeeds[] = {1};

int EnvCount(const char* name) {
    const char* text = std::getenv(name);
    return text ? std::atoi(text) : 0;
}

// A comma-separated list of seeds.
std::vector<int> EnvSeeds(const char* name) {
    std::vector<int> seeds;
    std::stringstream text(std::getenv(name) ? std::getenv(name) : "");
    for (std::string seed; std::getline(text, seed, ',');)
        if (!seed.empty()) seeds.push_back(std::atoi(seed.c_str()));
    return seeds;
}

// Resident memory of this process in bytes.
size_t ResidentBytes() {
    std::ifstream statm("/proc/self/statm");
    size_t pages = 0, resident = 0;
    statm >> pages >> resident;
    return resident * static_cast<size_t>(sysconf(_SC_PAGESIZE));
}

// Aborts the process, naming the battle, if a frame does not come back within the limit: a hang inside a frame
// cannot be recovered from, only reported.
class FrameWatchdog {
public:
    FrameWatchdog() : thread_([this] { Watch(); }) {}
    ~FrameWatchdog() {
        {
            std::lock_guard lock(mutex_);
            stop_ = true;
        }
        wake_.notify_all();
        thread_.join();
    }
    void Enter(std::string what) {
        std::lock_guard lock(mutex_);
        what_ = std::move(what);
        started_ = std::chrono::steady_clock::now();
        inFrame_ = true;
    }
    void Leave() {
        std::lock_guard lock(mutex_);
        inFrame_ = false;
    }

private:
    void Watch() {
        std::unique_lock lock(mutex_);
        while (!stop_) {
            wake_.wait_for(lock, std::chrono::milliseconds(250));
            if (inFrame_ && std::chrono::steady_clock::now() - started_ > kFrameWatchdog) {
                std::fprintf(stderr, "soak: %s: a frame has run for over %lld s; hung\n", what_.c_str(),
                             static_cast<long long>(kFrameWatchdog.count()));
                std::abort();
            }
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    bool stop_ = false, inFrame_ = false;
    std::string what_;
    std::chrono::steady_clock::time_point started_;
    std::thread thread_;
};

// The sample's skill table, split as heroes and sides carry skills: damage skills (type 0) and passives by type.
struct SkillTable {
    std::vector<SkillRecord> all;
    std::vector<SkillRecord> damage;
    std::vector<SkillRecord> passive;

    static const SkillTable& Get() {
        static const SkillTable table = [] {
            SkillTable t;
            std::ifstream in(GARRISON_SAMPLE_DIR "/tables/PBSkill.json");
            std::stringstream text;
            text << in.rdbuf();
            auto file = FromJson<std::shared_ptr<PBSkill>>(text.str());
            for (const SkillRecord& skill : file->PBSkillList) {
                if (!skill) continue;
                t.all.push_back(skill);
                (skill->Type == 0 ? t.damage : t.passive).push_back(skill);
            }
            return t;
        }();
        return table;
    }
};

// What one seed plays: the mode, whether its input is absurd, and what came of it.
struct Outcome {
    BattleType type = BattleType::None;
    bool absurd = false;
    bool ended = false;
    int frames = 0;
    int escaped = 0;
    double worstFrameMs = 0;
};

// Builds the input of one battle from its seed. A separate generator, so that the rules' own stays as the battle
// seeds it.
class ArmyMaker {
public:
    explicit ArmyMaker(int seed) : rng_(static_cast<uint32_t>(seed) * 2654435761u + 1u) {}

    int Int(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }
    float Real(float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng_); }
    bool Chance(float p) { return Real(0, 1) < p; }
    template <class T>
    const T& Pick(const std::vector<T>& from) {
        return from[static_cast<size_t>(Int(0, static_cast<int>(from.size()) - 1))];
    }

    // A stat out of sane range: negative, huge, NaN, infinite or zero.
    float AbsurdStat() {
        switch (Int(0, 5)) {
        case 0: return -Real(1, 1e6f);
        case 1: return 1e30f;
        case 2: return std::numeric_limits<float>::quiet_NaN();
        case 3: return std::numeric_limits<float>::infinity();
        case 4: return 0;
        default: return std::numeric_limits<float>::max();
        }
    }
    float MaybeAbsurd(float sane, bool absurd) { return absurd && Chance(0.3f) ? AbsurdStat() : sane; }

    std::shared_ptr<ActorProperty> Group(bool isPlayer, int group, bool absurd) {
        const int arm = Int(1, kArms);
        const int level = Int(1, 10);
        std::shared_ptr<ActorProperty> entry =
            SpawnScene::Group(isPlayer, group, arm, Chance(0.8f) ? arm : Int(1, kArms), Int(0, kMaxSoldiers));
        HeroProperty& hero = *entry->HeroProperty;
        hero.Attack = MaybeAbsurd(Real(20, 60) * static_cast<float>(level), absurd);
        hero.Def = MaybeAbsurd(Real(0, 10) * static_cast<float>(level), absurd);
        hero.Hp = hero.MaxHP = MaybeAbsurd(Real(500, 1500) * static_cast<float>(level), absurd);
        hero.AttackDist = MaybeAbsurd(Real(0.5f, 3), absurd);
        hero.AttackSpeed = MaybeAbsurd(Real(0.5f, 2), absurd);
        hero.MoveSpeed = MaybeAbsurd(Real(1, 3), absurd);
        hero.SkillCastRatio = MaybeAbsurd(Real(0, 1), absurd);
        SoliderProperty& soldiers = *entry->SoliderProperty;
        soldiers.Attack = MaybeAbsurd(Real(5, 20) * static_cast<float>(level), absurd);
        soldiers.Def = MaybeAbsurd(Real(0, 5) * static_cast<float>(level), absurd);
        soldiers.Hp = soldiers.MaxHP = MaybeAbsurd(Real(50, 200) * static_cast<float>(level), absurd);
        soldiers.AttackDist = MaybeAbsurd(Real(0.3f, 2), absurd);
        soldiers.AttackSpeed = MaybeAbsurd(Real(0.5f, 2), absurd);
        soldiers.MoveSpeed = MaybeAbsurd(Real(1, 2.5f), absurd);
        if (absurd && Chance(0.2f)) soldiers.SoliderNum = Chance(0.5f) ? -Int(1, 100) : Int(11, 1000);
        AddSkills(hero, absurd);
        return entry;
    }

    void AddSkills(HeroProperty& hero, bool absurd) {
        const SkillTable& table = SkillTable::Get();
        for (int n = Int(0, 2); n > 0 && !table.damage.empty(); --n)
            hero.HeroPassiveDamageSkillList->push_back(Skill(Pick(table.damage), absurd));
        for (int n = Int(0, 2); n > 0 && !table.passive.empty(); --n) {
            SkillRecord skill = Skill(Pick(table.passive), absurd);
            SkillList& list = (*hero.PassiveSkillDictionary)[skill->Type];
            if (!list) list = std::make_shared<std::vector<SkillRecord>>();
            list->push_back(skill);
        }
    }

    // A copy of a table's skill, its numbers made absurd for absurd input.
    SkillRecord Skill(const SkillRecord& from, bool absurd) {
        auto skill = std::make_shared<PBSkillProperty>(*from);
        if (absurd && Chance(0.3f)) {
            skill->HarmValue = AbsurdStat();
            skill->AreaValue = AbsurdStat();
            skill->Range = AbsurdStat();
            skill->AloneCD = AbsurdStat();
            skill->PassiveValue = AbsurdStat();
        }
        return skill;
    }

    SkillList JobSkills(bool absurd) {
        auto list = std::make_shared<std::vector<SkillRecord>>();
        const SkillTable& table = SkillTable::Get();
        for (int n = Int(0, 2); n > 0; --n) list->push_back(Skill(Pick(table.all), absurd));
        return list;
    }

private:
    std::mt19937 rng_;
};

class BattleSoak : public BattleManagerTest {
protected:
    void SetUp() override {
        BattleManagerTest::SetUp();
        SceneLoader::AddFinder([](const std::string& name, std::string& json, std::string& origin) {
            if (name != kNextScene) return false;
            json = R"({"objects": []})";
            origin = name;
            return true;
        });
        EnumCoroutine::Instance();
        SpawnScene::WarmCaches("10000");
        templates_ = *BattleSystemManager::Instance().ActorCacheMgr()->ActorMap;
        // Units that can accelerate, so that the sides march, seek and chase each other, and that play every clip
        // the states ask for; an attack clip lands its shot on a frame that the states poll.
        for (const auto& [name, prototype] : templates_) {
            prototype->GetComponent<LocomotionController>()->maxForce = kMaxForce;
            prototype->GetComponent<LocomotionController>()->maxSpeed = kMaxSpeed;
            prototype->GetComponent<SteeringForSeek>()->maxSpeed = kMaxSpeed;
            AddClips(*prototype->GetComponent<SpriteAnimator>());
        }
        BattleSystemManager::Instance().CacheManager();
        BattleSystemManager::Instance().BattleAudioCache();
    }

    static void AddClips(SpriteAnimator& animator) {
        for (const char* family : {"atk", "idle", "run"})
            for (const char* facing : {"up", "down", "180", "45-up", "45-down"}) {
                const std::string clipName = std::string(family) + facing;
                if (animator.GetClipByName(clipName)) continue;
                auto clip = std::make_shared<SpriteAnimationClip>();
                clip->name = clipName;
                const bool attack = std::string_view(family) == "atk";
                clip->frames.resize(attack ? kAttackClipFrames : 4);
                clip->fps = kClipFps;
                clip->wrapMode = attack ? SpriteWrapMode::Once : SpriteWrapMode::Loop;
                animator.library.push_back(clip);
            }
    }

    // The game preloads the unit templates before every battle, and a battle's close lets go of them; the same
    // templates go back each time, so that the battles share them as they would share one bundle.
    void PreloadTemplates() {
        Handle<ActorCacheManager> cache = BattleSystemManager::Instance().ActorCacheMgr();
        if (!cache->ActorMap) cache->Init();
        for (const auto& [name, prototype] : templates_) (*cache->ActorMap)[name] = prototype;
    }

    // The battle input of a seed, in the manager's fresh battle record.
    static void FillInput(ArmyMaker& maker, BattleType type, bool absurd) {
        BattleSystemData& data = *BattleSystemManager::Instance().battleSystemData;
        data.battleType = type;
        data.BackGroundImg = "10000";
        data.UserLV = maker.Int(1, 60);
        data.IsBattling = true;
        // The records the game fills for its modes, sane for all of them.
        data.FBData = std::make_shared<PassData>();
        data.TeamData = std::make_shared<TeamData>();
        data.TeamData->TeamNum = data.TeamData->curTeamNum = 1;
        data.AGCopyData = std::make_shared<AGCopyBattleData>();
        data.AGCopyData->MaxRound = 1;
        data.PvpData = std::make_shared<PlunderBattleVo>();
        data.ArenaData = std::make_shared<ArenaData>();
        data.CityPointData = std::make_shared<CityPointData>();
        data.UnionBossData = std::make_shared<UnionBossData>();
        data.StoryData = std::make_shared<HeroStoryData>();
        data.StoryData->StoryConfig = std::make_shared<PBstoryProperty>();
        data.TowerPassData = std::make_shared<TowerPassData>();
        data.TowerPassData->TowerPassConfig = std::make_shared<PBtowerPassProperty>();
        data.KingWayData = std::make_shared<KingWayData>();
        data.KingWayData->KingWayProperty = std::make_shared<PBclearanceProperty>();
        data.fightInfoData = std::make_shared<FightInfoVo>();
        data.invadeInfoProper = std::make_shared<PBInvadeSceneInfoProperty>();

        // An empty side for some absurd seeds.
        const bool emptyPlayer = absurd && maker.Chance(0.15f);
        const bool emptyEnemy = absurd && !emptyPlayer && maker.Chance(0.15f);
        const int playerGroups = emptyPlayer ? 0 : maker.Int(1, kMaxGroups);
        const int enemyGroups = emptyEnemy ? 0 : maker.Int(1, kMaxGroups);
        for (int group = 0; group < playerGroups; ++group)
            data.PlayerActorProperty->push_back(maker.Group(true, group, absurd));
        auto enemies = std::make_shared<std::vector<std::shared_ptr<ActorProperty>>>();
        for (int group = 0; group < enemyGroups; ++group) enemies->push_back(maker.Group(false, group, absurd));
        (*data.EnemyActorProperty)[0] = enemies;
        data.PlayerSkillData->JobSkillList = maker.JobSkills(absurd);
        data.EnemySkillData->JobSkillList = maker.JobSkills(absurd);
    }

    // The battle scene: the controller on the battlefield's root and the sides' point holders on it, well inside
    // the path finder's grid. Each side's group anchors are tagged, and the other side marches towards them.
    static Handle<SceneObject> BuildBattleScene() {
        Handle<SceneObject> screen = SceneObject::Create("BattleScreen");
        screen->AddComponent<BattleSceneControl>();
        for (auto [name, tag, x] : {std::tuple{"PlayerPoints", "PlayerPoint", -kSideDistance},
                                    std::tuple{"EnemyPoints", "EnemyPoint", kSideDistance}}) {
            Handle<RoleSpawn> holder = SpawnScene::PointHolder(name, 0, kMaxGroups);
            holder->transform().SetParent(&screen->transform());
            holder->transform().SetPosition({kField.x + x, kField.y, 0});
            for (int group = 0; group < kMaxGroups; ++group)
                holder->transform().GetChild(group)->sceneObject().tag = tag;
        }
        return screen;
    }

    // In a siege the player's units wait for orders: the player selects every hero and sends them at the enemy.
    static void OrderTheAttack() {
        RoleOrderExecute& orders = RoleOrderExecute::Instance();
        orders.SelectAnyPlayerHero();
        orders.GotoPosition({kField.x + kSideDistance - 1, kField.y + 1, 0});
    }

    static bool Playing() {
        Handle<BattleSceneControl> control = BattleSceneControl::instance;
        return control.IsReadable() && control->curFsmStateId == FSMStateID::PlayingState;
    }

    static bool Ended() {
        Handle<BattleSceneControl> control = BattleSceneControl::instance;
        return control.IsReadable() && control->curFsmStateId == FSMStateID::EndState;
    }

    // Plays seed `seed` from the scene before the battle to the next scene load after it.
    Outcome Play(int seed) {
        ArmyMaker maker(seed);
        const auto catalog = ModeCatalog();
        Outcome out;
        out.type = catalog[static_cast<size_t>(seed) % catalog.size()].type;
        out.absurd = maker.Chance(kAbsurdShare);
        const std::string what = "seed " + std::to_string(seed) + " (battle type " +
                                 std::to_string(static_cast<int>(out.type)) + (out.absurd ? ", absurd" : "") + ")";
        const int errorsBefore = World::Get().ErrorCount();
        const auto frame = [&] {
            const auto start = std::chrono::steady_clock::now();
            watchdog_.Enter(what);
            Engine::RunFrame();
            watchdog_.Leave();
            const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
            out.worstFrameMs = std::max(out.worstFrameMs, ms);
        };
        try {
            SceneLoader::LoadNow(kNextScene, LoadSceneMode::Single);
            frame();
            Random::InitState(seed);
            BattleSystemManager& manager = BattleSystemManager::Instance();
            PreloadTemplates();
            FillInput(maker, out.type, out.absurd);
            Handle<SceneObject> screen = BuildBattleScene();
            manager.StartCatalogMode(out.type);
            screen->AddComponent<BattleSystemControl>();
            bool ordered = false;
            while (out.frames < kFrameCap && !Ended()) {
                frame();
                ++out.frames;
                if (out.type == BattleType::Invade && !ordered && Playing()) {
                    OrderTheAttack();
                    ordered = true;
                }
            }
            out.ended = Ended();
            if (BattleSystemManager* current = BattleSystemManager::Current()) current->OnClose();
            frame();
        } catch (const std::exception& error) {
            ADD_FAILURE() << what << ": an error escaped to the caller: " << error.what();
        }
        out.escaped = World::Get().ErrorCount() - errorsBefore;
        EXPECT_EQ(out.escaped, 0) << what << ": errors escaped a step";
        return out;
    }

    // Plays `seeds` and prints what came of them, by mode.
    void PlayAll(const std::vector<int>& seeds) {
        std::map<int, std::array<int, 3>> byMode; // played, ended, capped
        int played = 0, ended = 0, capped = 0, absurd = 0, frames = 0;
        double worst = 0;
        const auto start = std::chrono::steady_clock::now();
        for (int seed : seeds) {
            const Outcome out = Play(seed);
            if (!out.absurd)
                EXPECT_TRUE(out.ended) << "seed " << seed << " (battle type " << static_cast<int>(out.type)
                                       << "): sane input, yet no end within " << kFrameCap << " frames";
            auto& row = byMode[static_cast<int>(out.type)];
            ++row[0];
            ++played;
            absurd += out.absurd;
            frames += out.frames;
            worst = std::max(worst, out.worstFrameMs);
            if (out.ended) {
                ++row[1];
                ++ended;
            } else {
                ++row[2];
                ++capped;
            }
        }
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        std::printf("soak: %d battles (%d absurd) over %zu modes in %.1f s: %d ended, %d capped; %d frames, "
                    "worst frame %.1f ms\n",
                    played, absurd, byMode.size(), seconds, ended, capped, frames, worst);
        for (const auto& [type, row] : byMode)
            std::printf("soak:   battle type %2d: %3d played, %3d ended, %3d capped\n", type, row[0], row[1], row[2]);
    }

    FrameWatchdog watchdog_;
    OrderedMap<std::string, Handle<SceneObject>> templates_;
};

TEST_F(BattleSoak, SeededBattlesOverEveryModeNeitherCrashNorHangNorLetErrorsEscapeAndSaneOnesEnd) {
    const int count = EnvCount("GARRISON_SOAK_BATTLES");
    std::vector<int> seeds = EnvSeeds("GARRISON_SOAK_SEEDS");
    if (!seeds.empty()) return PlayAll(seeds);
    for (int seed = 0; seed < (count > 0 ? count : kCiBattles); ++seed) seeds.push_back(seed);
    if (count <= 0)
        for (int seed : kReplayedSeeds)
            if (seed >= kCiBattles) seeds.push_back(seed);
    PlayAll(seeds);
}

TEST_F(BattleSoak, ManyBattlesInOneProcessHoldResidentMemory) {
    const int count = EnvCount("GARRISON_SOAK_MEMORY");
    if (count <= kMemoryBaselineBattle) GTEST_SKIP() << "set GARRISON_SOAK_MEMORY=N (N > 10) to run";
    size_t baseline = 0;
    for (int seed = 0; seed < count; ++seed) {
        Play(seed);
        if (seed + 1 == kMemoryBaselineBattle) baseline = ResidentBytes();
    }
    const size_t last = ResidentBytes();
    const double growth = static_cast<double>(last) / static_cast<double>(baseline) - 1;
    std::printf("soak: resident memory after battle %d: %.1f MB, after battle %d: %.1f MB (%+.2f%%)\n",
                kMemoryBaselineBattle, static_cast<double>(baseline) / 1e6, count, static_cast<double>(last) / 1e6,
                growth * 100);
    EXPECT_LT(growth, kMemoryGrowthLimit);
}

} // namespace
} // namespace garrison::testing
