/*
 * Checks, on real game objects and scratch templates, how a battle prepares and reuses its assets:
 * preload lists are gathered from the battle record, unit templates are cached, and effects are
 * pooled. The preloading routines take entries of a name and a folder and spread the loading over
 * frames, so the tests count frames until a run has finished. The effect tests follow an instance
 * from the pool to its user and back, counting those waiting and those out. The scene's list of
 * lent objects ties timed effects to the closing of the scene, so tests of timed returns open a
 * scene first.
 */
#include "cache_fixture.h"

#include "battle/core/actor_cache_manager.h"
#include "battle/core/battle_data_config.h"
#include "battle/core/cache_object_manager.h"
#include "battle/core/cache_pool_helper.h"
#include "common/resources/asset_bundle_manager.h"
#include "engine/transform.h"
#include "engine/ui/selectable.h"

namespace garrison::testing {
namespace {

// A sound of 0 means none: the first test gives it to some records and expects no audio entry from
// them.
SkillRecord Skill(int effects, int sound) {
    auto skill = std::make_shared<PBSkillProperty>();
    skill->Effects = effects;
    skill->SkillSound = sound;
    return skill;
}
SkillList Skills(std::vector<SkillRecord> skills) { return std::make_shared<std::vector<SkillRecord>>(std::move(skills)); }

// A soldier model of 0 leaves SoliderProperty null. A model with a count of 0 still creates the
// record, a case that the two sides treat differently. Passives stay null unless given, and
// building the lists has to accept that.
std::shared_ptr<ActorProperty> Entry(int heroModel, int soldierModel, int soldiers, SkillList passives = nullptr) {
    auto entry = std::make_shared<ActorProperty>();
    entry->HeroProperty = std::make_shared<HeroProperty>();
    entry->HeroProperty->ModelID = heroModel;
    entry->HeroProperty->HeroPassiveDamageSkillList = passives;
    if (soldierModel != 0) {
        entry->SoliderProperty = std::make_shared<SoliderProperty>();
        entry->SoliderProperty->ModelID = soldierModel;
        entry->SoliderProperty->SoliderNum = soldiers;
    }
    return entry;
}
ActorList Entries(std::vector<std::shared_ptr<ActorProperty>> entries) {
    return std::make_shared<std::vector<std::shared_ptr<ActorProperty>>>(std::move(entries));
}

// Takes the shared pointer to the map, hence the dereference. Keys come back in iteration order,
// so comparing the result checks order and duplicates, not just membership.
template <class Map>
std::vector<std::string> Keys(const Map& map) {
    std::vector<std::string> keys;
    for (const auto& [key, value] : *map) keys.push_back(key);
    return keys;
}

using PreloadLists = CacheTest;

// The data makes each rule visible: effects 502 and 504 occur on both sides, sound 7 occurs three
// times, hero 10 twice and soldier model 20 on both sides. Effects and models keep their first
// place and appear once, while a sound is repeated for each record that names it.
TEST_F(PreloadLists, FollowTheSourceOrderKeepSoundDuplicatesAndTheFirstSideOfAnEffect) {
    data->PlayerActorProperty = Entries({Entry(10, 20, 10, Skills({Skill(501, 7), Skill(502, 0)})),
                                         Entry(10, 21, 0, Skills({Skill(503, 7)}))});
    data->EnemyActorProperty = std::make_shared<OrderedMap<int, ActorList>>();
    // Inserted out of order: waves are read by key, 0 first.
    (*data->EnemyActorProperty)[1] = Entries({Entry(12, 22, 0, Skills({Skill(502, 8)}))});
    (*data->EnemyActorProperty)[0] = Entries({Entry(11, 20, 5, Skills({Skill(504, 0)}))});
    data->PlayerSkillData = std::make_shared<ActorSkillData>();
    data->PlayerSkillData->JobSkillList = Skills({Skill(505, 9)});
    // Sound 10 is in no expected entry: the mount list contributes its effects but not its sounds.
    data->PlayerSkillData->MountSkillList = Skills({Skill(506, 10), Skill(504, 0)});
    data->EnemySkillData = std::make_shared<ActorSkillData>();
    data->EnemySkillData->JobSkillList = Skills({Skill(507, 7)});
    data->TDData = std::make_shared<std::vector<std::shared_ptr<TDData>>>();
    data->TDData->push_back(std::make_shared<TDData>());
    data->TDData->back()->ModelID = 30;
    data->mNpcHelpPlayerData = std::make_shared<NpcHelpData>();
    data->mNpcHelpPlayerData->ActorPropertyList = Entries({Entry(13, 23, 0)});

    BattleDataConfig config(data);

    std::vector<std::string> sounds;
    for (const auto& sound : *config.LoadBattleSoundList()) sounds.push_back(sound->Name + "@" + sound->Path);
    const std::string battle = "@AudioPrefabs/BattleAudio", skill = "@AudioPrefabs/SkillAudio";
    // After two fixed clips the sounds follow the records: 501 and 503 give 7 twice, wave 0 gives
    // nothing, wave 1 gives 8, then the job lists give 9 for the player and 7 for the enemy.
    EXPECT_EQ(sounds, (std::vector<std::string>{"Battle_bg" + battle, "yiliao_hit_01" + battle, "Audio_7" + skill,
                                                "Audio_7" + skill, "Audio_8" + skill, "Audio_9" + skill,
                                                "Audio_7" + skill}));

    // Both job lists are read before the mount list, which puts 507 ahead of 506. The mount list's
    // own 504 adds nothing, as wave 0 has already entered it.
    EXPECT_EQ(Keys(config.LoadSkillList()), (std::vector<std::string>{"501", "502", "503", "504", "505", "507", "506"}));
    EXPECT_TRUE(config.skillDic->at("502")->IsPlayer);  // the player used it first
    EXPECT_FALSE(config.skillDic->at("504")->IsPlayer); // the enemy used it before the mount list
    EXPECT_EQ(config.skillDic->at("506")->path, "SkillPrefabs");

    // Player soldiers count without soldiers; an enemy group with none brings no soldier model.
    EXPECT_EQ(Keys(config.LoadActorList()), (std::vector<std::string>{"10", "20", "21", "11", "12", "30", "13", "23"}));
    // The key is the bare model number, while the name has the prefix: 21 becomes Actor21.
    EXPECT_EQ(config.actorDic->at("21")->name, "Actor21");
    EXPECT_EQ(config.actorDic->at("21")->path, "NewPrefabs/BattleSystem/Actor");
}

// Waves are looked up by counting from 0, not by walking the keys. Keys 0 and 5 make two waves, so
// 0 and 1 are tried: 1 is logged, and 5 with its hero 15 is not reached. The null entry and the
// record without HeroProperty are passed over, which leaves hero 11.
TEST_F(PreloadLists, AMissingWaveOrRecordIsLoggedAndSkipped) {
    LogCapture log;
    data->EnemyActorProperty = std::make_shared<OrderedMap<int, ActorList>>();
    (*data->EnemyActorProperty)[0] = Entries({Entry(11, 0, 0), nullptr});
    (*data->EnemyActorProperty)[5] = Entries({Entry(15, 0, 0)}); // two waves, so key 1 is looked for
    auto noHero = std::make_shared<ActorProperty>();
    data->PlayerActorProperty = Entries({noHero});

    BattleDataConfig config(data);

    EXPECT_EQ(Keys(config.actorDic), (std::vector<std::string>{"11"}));
    EXPECT_TRUE(log.Contains("enemy wave 1 is missing"));
}

TEST_F(PreloadLists, TheInstanceIsBuiltOnceUntilTheGameDropsIt) {
    data->TDData = std::make_shared<std::vector<std::shared_ptr<TDData>>>(1, std::make_shared<TDData>());
    // The instance is static and could remain from earlier use, so it is dropped before the first
    // read.
    BattleDataConfig::SetInstance(nullptr);
    auto first = BattleDataConfig::Instance();
    EXPECT_EQ(first->battleSystemData, data);
    EXPECT_EQ(BattleDataConfig::Instance(), first);

    auto next = std::make_shared<BattleSystemData>();
    manager->battleSystemData = next;
    EXPECT_EQ(BattleDataConfig::Instance(), first); // never refreshes itself
    BattleDataConfig::SetInstance(nullptr);
    EXPECT_EQ(BattleDataConfig::Instance()->battleSystemData, next);
    // The new record holds no groups, so an empty actorDic shows that the lists were built again
    // and not carried over.
    EXPECT_TRUE(BattleDataConfig::Instance()->actorDic->empty());
    // Leaves no instance behind that still refers to this test's record.
    BattleDataConfig::SetInstance(nullptr);

    // The game reaches the instance both as the property and as the plain static field behind it.
    const TypeInfo& type = ClassType<BattleDataConfig>();
    ASSERT_TRUE(type.FindField("Instance") && type.FindField("instance"));
    EXPECT_TRUE(type.FindField("Instance")->isProperty);
    EXPECT_FALSE(type.FindField("instance")->isProperty);
    EXPECT_TRUE(type.FindField("instance")->isStatic);
}

// ---- The unit template cache ----

class ActorCache : public CacheTest {
protected:
    static std::vector<std::shared_ptr<CacheObjectData>> Actors(std::initializer_list<const char*> names) {
        std::vector<std::shared_ptr<CacheObjectData>> out;
        for (const char* name : names)
            out.push_back(std::make_shared<CacheObjectData>(name, "NewPrefabs/BattleSystem/Actor"));
        return out;
    }
};

// The second Actor1 is already held when its turn comes, so four entries cost three frames:
// Actor1, Actor2 and the missing Actor9.
TEST_F(ActorCache, LoadsEachTemplateOnceAFrameAndSkipsHeldOnesWithoutAFrame) {
    WriteTemplate("NewPrefabs/BattleSystem/Actor/Actor1");
    WriteTemplate("NewPrefabs/BattleSystem/Actor/Actor2");
    Handle<ActorCacheManager> cache = manager->ActorCacheMgr();
    Handle<Slider> slider = SceneObject::Create("Slider", nullptr, true)->AddComponent<Slider>();
    // Actor9 has no template: it is kept as null and costs its frame like the others.
    std::vector<std::shared_ptr<CacheObjectData>> entries = Actors({"Actor1", "Actor2", "Actor1", "Actor9"});

    RoutineHandle run = cache->StartRoutine(cache->CachePrefabs(slider, 0, 4, entries));
    const int frames = FramesUntil([&] { return run->finished; });

    EXPECT_EQ(frames, 3);
    // The total passed in is 4 and the bar ends at 3 / 4, so a finished run does not imply a full
    // bar.
    EXPECT_FLOAT_EQ(slider->value(), 0.75f);
    ASSERT_EQ(cache->ActorMap->size(), 3u);
    EXPECT_TRUE(cache->ActorMap->at("Actor1"));
    // The missing template keeps its key with an empty handle. That lets the second run below
    // treat it as held instead of trying again.
    EXPECT_FALSE(cache->ActorMap->at("Actor9"));
    EXPECT_EQ(cache->LoadCachePrefabs("Actor2"), cache->ActorMap->at("Actor2"));

    // A second run over the same entries loads nothing and ends at once.
    RoutineHandle again = cache->StartRoutine(cache->CachePrefabs({}, 0, 0, entries));
    // Checked with no frame in between: the routine has reached its end inside StartRoutine. It
    // also gets no slider and a total of 0, which a run with nothing to load has to accept.
    EXPECT_TRUE(again->finished);
}

TEST_F(ActorCache, AMissLoadsOnTheSpotAndDisposeForgetsEverything) {
    WriteTemplate("NewPrefabs/BattleSystem/Actor/Actor1");
    // Made by hand instead of taken from the manager, so that the state before Init can be
    // observed.
    ActorCacheManager& cache = *SceneObject::Create("ActorCacheManager")->AddComponent<ActorCacheManager>();
    EXPECT_FALSE(cache.LoadCachePrefabs("Actor1")); // before Init
    cache.Init();
    Handle<SceneObject> hero = cache.LoadCachePrefabs("Actor1");
    ASSERT_TRUE(hero);
    EXPECT_EQ(cache.LoadCachePrefabs("Actor1"), hero);

    // A template held by the cache survives an unload of unused assets elsewhere.
    Resources::UnloadUnusedAssets();
    ReleaseUnusedTemplatePrototypes();
    EXPECT_TRUE(hero);

    cache.Dispose();
    EXPECT_TRUE(cache.ActorMap->empty());
    EXPECT_FALSE(hero); // its prototype went with the asset
}

// ---- Pooled effects ----

class EffectCache : public CacheTest {
protected:
    // The base set-up has to come first, because it assigns the manager that the next line reads.
    void SetUp() override {
        CacheTest::SetUp();
        effects = manager->CacheManager();
    }
    Handle<CacheObjectManager> effects;
};

// The player flag picks the template: true looks for the plain name, false for the name with
// _Enemy. A player entry does not borrow the enemy variant. Each entry costs a frame, found or
// not, so four entries take four.
TEST_F(EffectCache, PreloadWarmsThePlainNameOrTheSideVariantOneEntryAFrame) {
    WriteTemplate("SkillPrefabs/101");
    WriteTemplate("SkillPrefabs/102_Enemy");
    WriteTemplate("SkillPrefabs/103_Enemy");
    std::vector<std::shared_ptr<CacheObjectData>> entries{
        std::make_shared<CacheObjectData>("101", "SkillPrefabs", true),
        std::make_shared<CacheObjectData>("102", "SkillPrefabs", false),
        std::make_shared<CacheObjectData>("103", "SkillPrefabs", true), // only an enemy variant: nothing
        std::make_shared<CacheObjectData>("104", "SkillPrefabs", false), // nothing at all
    };

    RoutineHandle run = effects->StartRoutine(effects->CachePrefabs({}, 0, 0, entries));
    EXPECT_EQ(FramesUntil([&] { return run->finished; }), 4);

    // 50 is the limit from preloading; a skill first met in play is registered with 40, as the
    // next test shows.
    EXPECT_EQ(Limit("101"), 50);
    EXPECT_EQ(Free("101"), 1);
    EXPECT_EQ(Limit("102"), 50); // under the plain name
    EXPECT_FALSE(Pool().ExsitPrefab("103"));
    EXPECT_FALSE(Pool().ExsitPrefab("104"));
    // Warming leaves nothing counted as out; the instances it made are waiting in the pool.
    EXPECT_EQ(Out(), 0);

    // The warmed instance is the one a battle takes first.
    Handle<Transform> effect = effects->PlaySkill("101");
    ASSERT_TRUE(effect);
    EXPECT_EQ(Free("101"), 0);
    // The player entry of 103 registered nothing, so the first use finds only a missing template.
    EXPECT_FALSE(effects->PlaySkill("103"));
}

// Nothing is preloaded here, so the play call itself has to register the template with the limit
// of its kind.
TEST_F(EffectCache, FirstUseRegistersEachKindWithItsLimit) {
    WriteTemplate("SkillPrefabs/201");
    WriteTemplate("NewPrefabs/BattleSystem/Weapon/Shell");
    WriteTemplate("NewPrefabs/BattleSystem/UI/HpFont");
    struct Case {
        std::function<Handle<Transform>()> play;
        const char* name;
        int limit;
        bool active;
    };
    // The calls are wrapped in lambdas because registration happens on first use, which should
    // fall inside the loop under its trace.
    const Case cases[] = {{[&] { return effects->PlaySkill("201"); }, "201", 40, false},
                          {[&] { return effects->PlayWeapon("Shell"); }, "Shell", 5, false},
                          {[&] { return effects->PlayHP("HpFont"); }, "HpFont", 50, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Handle<Transform> taken = c.play();
        ASSERT_TRUE(taken);
        EXPECT_EQ(Limit(c.name), c.limit);
        EXPECT_EQ(taken->sceneObject().name, c.name);
        EXPECT_EQ(taken->sceneObject().activeSelf(), true);
        effects->Stop(taken);
        EXPECT_EQ(Free(c.name), 1);
        // A second hand-back of the same instance leaves the waiting one alone.
        effects->Stop(taken);
        EXPECT_EQ(Free(c.name), 1);
    }
    EXPECT_FALSE(effects->PlayWeapon(""));
    EXPECT_FALSE(effects->PlaySkillEffect("", 1, {}));
}

// At 45 frames a second, 0.5 s ends after about 23 frames and 1.0 s after about 45. The check
// after 30 frames falls between the two, and the one after 30 + 20 = 50 lies beyond both.
TEST_F(EffectCache, ATimedEffectIsLentToTheSceneAndComesBackAfterItsTime) {
    WriteTemplate("SkillPrefabs/301");
    OpenScene();
    Handle<Transform> parent = HandleOf(&SceneObject::Create("Unit")->transform());
    // Away from the origin, so that a local (0, 1, 0) is (1, 2, 0) in the world and the two ways
    // of placing an effect can be told apart.
    parent->SetPosition({1, 1, 0});

    Handle<Transform> atPoint = effects->PlaySkillEffect("301", 0.5f, {4, 2, 0.2f});
    Handle<Transform> onUnit = effects->PlaySkillEffect("301", 1.0f, {0, 1, 0}, parent);
    ASSERT_TRUE(atPoint && onUnit);
    EXPECT_EQ(atPoint->position(), Vector3(4, 2, 0.2f));
    EXPECT_EQ(onUnit->parent(), parent.Get());
    EXPECT_EQ(onUnit->localPosition(), Vector3(0, 1, 0));
    EXPECT_TRUE(Lent(atPoint->sceneObjectHandle()) && Lent(onUnit->sceneObjectHandle()));

    Frames(30); // about 0.67 s
    EXPECT_FALSE(Lent(atPoint->sceneObjectHandle()));
    EXPECT_FALSE(atPoint->sceneObject().activeSelf());
    EXPECT_TRUE(Lent(onUnit->sceneObjectHandle()));
    Frames(20);
    EXPECT_EQ(Free("301"), 2);
    EXPECT_EQ(Out(), 0);
    EXPECT_NE(onUnit->parent(), parent.Get()); // it waits under the pool, not on the unit

    // Without a timed return the caller hands it back.
    Handle<Transform> held = effects->PlaySkillEffect("301", {0, 0, 0}, parent);
    ASSERT_TRUE(held);
    // This overload takes no time, so the scene's list does not get the effect. After 60 frames,
    // about 1.3 s, the instance still counts as out.
    EXPECT_FALSE(Lent(held->sceneObjectHandle()));
    Frames(60);
    EXPECT_EQ(Out(), 1);
}

TEST_F(EffectCache, WithNoBattleSceneATimedEffectIsNotPlayedAndNothingLeavesThePool) {
    WriteTemplate("SkillPrefabs/401");
    // Leaves one instance waiting, so that the refused calls below would have something to take
    // from the pool.
    effects->Stop(effects->PlaySkill("401"));
    const int out = Out();
    EXPECT_FALSE(effects->PlaySkillEffect("401", 0.5f, {1, 1, 0}));
    EXPECT_FALSE(effects->PlaySkillEffect("401", 0.5f, {1, 1, 0}, HandleOf(&SceneObject::Create("U")->transform())));
    EXPECT_EQ(Out(), out);
    EXPECT_GE(Free("401"), 1);
}

// The 40 frames are about 0.9 s, so the return due at 0.5 s comes after the object is gone and has
// to pass over the dead handle.
TEST_F(EffectCache, AnEffectTheClosedSceneDestroyedIsNotHandedBackLater) {
    WriteTemplate("SkillPrefabs/501");
    OpenScene();
    Handle<Transform> effect = effects->PlaySkillEffect("501", 0.5f, {0, 0, 0});
    ASSERT_TRUE(effect);
    CloseSceneObjects();
    Frames(40);
    EXPECT_EQ(Free("501"), 0); // nothing destroyed was put back to be handed out again
    Handle<Transform> next = effects->PlaySkill("501");
    ASSERT_TRUE(next);
    EXPECT_TRUE(next->sceneObject().activeSelf());
}

// A timed return belongs to one play, not to the instance, so the first play's return must do
// nothing after an early stop. Stop also takes the object off the scene's list; otherwise closing
// the scene would destroy an object that waits in the pool.
TEST_F(EffectCache, AnEffectStoppedBeforeItsTimeIsNeitherCutFromItsNextUserNorDestroyedWithTheScene) {
    WriteTemplate("SkillPrefabs/601");
    OpenScene();
    Handle<Transform> first = effects->PlaySkillEffect("601", 0.5f, {0, 0, 0});
    ASSERT_TRUE(first);
    effects->Stop(first);
    EXPECT_FALSE(Lent(first->sceneObjectHandle()));

    // The pool hands the same instance to the next timed play, for longer than the first one's time.
    Handle<Transform> second = effects->PlaySkillEffect("601", 2.0f, {1, 0, 0});
    ASSERT_EQ(second, first);
    Frames(40); // about 0.9 s
    EXPECT_TRUE(Lent(second->sceneObjectHandle()));
    EXPECT_TRUE(second->sceneObject().activeSelf());
    EXPECT_EQ(Out(), 1);

    // Stopped early again, it waits in the pool when the scene closes.
    effects->Stop(second);
    CloseSceneObjects();
    EXPECT_TRUE(second);
    EXPECT_EQ(Free("601"), 1);
    // Together with the 40 frames above this makes 120, about 2.7 s, past the second play's 2 s.
    // Its late return must not enter the waiting instance a second time.
    Frames(80);
    EXPECT_EQ(Free("601"), 1);
    EXPECT_EQ(Out(), 0);
}

} // namespace
} // namespace garrison::testing
