#include "hot_fixture.h"

#include "common/hot_asset_source.h"
#include "common/resources/resources_manager.h"
#include "engine/platform/asset_bundle.h"
#include "engine/render/sprite_renderer.h"
#include "engine/scene_object.h"

#include <gtest/gtest.h>

namespace garrison::testing {
namespace {

constexpr const char* kLogin = "assets.resources.hotupdate.ui.login_prefab.ab";
constexpr const char* kLoginAlt = "assets.resources.hotupdate.ui.login_zalt.ab";
constexpr const char* kCommon = "ohters.common.ab";

class Loading : public HotTest {
protected:
    void SetUp() override {
        HotTest::SetUp();
        Write(Root() / "content" / "Resources" / "HotUpdate" / "UI" / "Login.txt", std::string("built-in"));
    }

    // Writes the bundles and the manifest, and lists them all (manifest first).
    void Install(const std::vector<std::pair<std::string, std::vector<std::pair<std::string, std::string>>>>& bundles,
                 const std::string& manifestJson) {
        std::vector<ListEntry> list{{.name = "Assetbundles/Assetbundles"}};
        Write(HotFolder() / "Assetbundles" / "Assetbundles", MakeZip({{"AssetBundleManifest.manifest", manifestJson}}));
        for (const auto& [name, entries] : bundles) {
            std::string path = AssetBundleManager::AbNameConvertToFilePath(name);
            Write(HotFolder() / path, MakeZip(entries));
            list.push_back({.name = path});
        }
        WriteList(list);
    }
    void InstallLoginWithDependency() {
        Install({{kCommon, {{"shared.txt", "shared"}}}, {kLogin, {{"login.txt", "from bundle"}}}},
                std::string(R"({"bundles": [{"name": ")") + kLogin + R"(", "hash": "1", "dependencies": [")" + kCommon +
                    R"("]}, {"name": ")" + kCommon + R"(", "hash": "2", "dependencies": []}]})");
    }
    static std::string Text(const Value& asset) {
        if (asset.IsVoid() || asset.IsNull()) return "<none>";
        auto text =
            FromValue<std::shared_ptr<TextAsset>>(Resources::Convert(asset, TypeOf<std::shared_ptr<TextAsset>>()));
        return text ? text->text : "<none>";
    }
    static const TypeInfo& TextType() { return TypeOf<std::shared_ptr<TextAsset>>(); }
    static std::string Path(const char* name) { return AssetBundleManager::AbNameConvertToFilePath(name); }
    void RunUntil(const std::function<bool()>& done) {
        for (int i = 0; i < 200 && !done(); ++i)
            Frames(1);
    }
};

TEST_F(Loading, BundleFilePathsFollowTheNamingRule) {
    EXPECT_EQ(AssetBundleManager::AbNameConvertToFilePath(kLogin), std::string("Assetbundles/Resources/") + kLogin);
    EXPECT_EQ(AssetBundleManager::AbNameConvertToFilePath("hotupdate.login_scene.ab"),
              "Assetbundles/Scenes/hotupdate.login_scene.ab");
    EXPECT_EQ(AssetBundleManager::AbNameConvertToFilePath(kCommon), std::string("Assetbundles/Ohters/") + kCommon);
}

TEST_F(Loading, SynchronousLoadBringsDependenciesAndCachesThem) {
    InstallLoginWithDependency();
    auto manager = AssetBundleManager::Instance();
    std::vector<std::string> files;
    manager->DepthRely(kLogin, files);
    EXPECT_EQ(files, (std::vector<std::string>{Path(kLogin), Path(kCommon)}));

    EXPECT_EQ(Text(HotResources::Load("/UI/Login")), "from bundle");
    EXPECT_TRUE(manager->cacheAbDic.contains(Path(kCommon)));
    EXPECT_TRUE(manager->cacheAbDic.contains(Path(kLogin)));
    EXPECT_EQ(Text(HotResources::Load("UI/Login", TextType())), "from bundle");
    EXPECT_EQ(Text(HotAssetSource::Load("UI/Login")), "from bundle"); // what the framework's tables load through

    HotDataContext::IsHotUpdate = false;
    EXPECT_EQ(Text(HotResources::Load("UI/Login")), "built-in");
    EXPECT_EQ(Text(HotResources::Load("UI/Login", TextType())), "built-in");
}

TEST_F(Loading, UntypedLoadLooksAtTheFirstBundleOnlyTypedTrustsTheFirstThatLoads) {
    Install({{kLogin, {{"other.txt", "other"}}}, {kLoginAlt, {{"login.txt", "second"}}}},
            std::string(R"({"bundles": [{"name": ")") + kLogin + R"(", "hash": "1", "dependencies": []}, {"name": ")" +
                kLoginAlt + R"(", "hash": "2", "dependencies": []}]})");
    EXPECT_EQ(Text(HotResources::Load("UI/Login")), "built-in");
    EXPECT_EQ(Text(HotResources::Load("UI/Login", TextType())), "<none>");
}

TEST_F(Loading, FolderLoadJoinsEveryBundleOfTheFolder) {
    const char* a = "assets.resources.hotupdate.icons.a_prefab.ab";
    const char* b = "assets.resources.hotupdate.icons.b_prefab.ab";
    Install({{a, {{"a1.txt", "a1"}, {"a2.txt", "a2"}}}, {b, {{"b1.txt", "b1"}}}},
            std::string(R"({"bundles": [{"name": ")") + a + R"(", "hash": "1", "dependencies": []}, {"name": ")" + b +
                R"(", "hash": "2", "dependencies": []}]})");
    std::vector<std::string> texts;
    for (const auto& v : HotResources::LoadAll("/icons/", TextType()))
        texts.push_back(Text(v));
    EXPECT_EQ(texts, (std::vector<std::string>{"a1", "a2", "b1"}));
}

TEST_F(Loading, RequestsForOneBundleInOneFrameShareOneRoutine) {
    InstallLoginWithDependency();
    auto manager = AssetBundleManager::Instance();
    std::vector<AssetBundleManager::Bundle> answers;
    auto first = manager->Load(Path(kLogin), [&](auto bundle) { answers.push_back(bundle); });
    auto second = manager->Load(Path(kLogin), [&](auto bundle) { answers.push_back(bundle); });
    EXPECT_EQ(first, second);
    RunUntil([&] { return answers.size() == 2; });
    ASSERT_EQ(answers.size(), 2u);
    ASSERT_TRUE(answers[0]);
    EXPECT_EQ(answers[0], answers[1]);
    EXPECT_EQ(manager->cacheAbDic.at(Path(kLogin)), answers[0]);
    EXPECT_TRUE(manager->dicLoadSwitch.empty());

    // Cached now: answered again without a download.
    AssetBundleManager::Bundle again;
    manager->Load(Path(kLogin), [&](auto bundle) { again = bundle; });
    RunUntil([&] { return again != nullptr; });
    EXPECT_EQ(again, answers[0]);
}

TEST_F(Loading, AsyncLoadsAnswerFromTheBundleOnceEach) {
    InstallLoginWithDependency();
    std::vector<std::string> untyped, typed;
    HotResources::LoadAsync("UI/Login", [&](Value asset) { untyped.push_back(Text(asset)); });
    HotResources::LoadAsync("UI/Login", [&](Value asset) { untyped.push_back(Text(asset)); });
    HotResources::LoadAsync<TextAsset>("UI/Login", [&](Value asset) { typed.push_back(Text(asset)); });
    RunUntil([&] { return untyped.size() == 2 && typed.size() == 1; });
    Frames(3);
    EXPECT_EQ(untyped, (std::vector<std::string>{"from bundle", "from bundle"}));
    EXPECT_EQ(typed, std::vector<std::string>{"from bundle"});
}

TEST_F(Loading, ADependencyTwoRequestsDownloadIsCachedOnceAndServesBoth) {
    Install({{kCommon, {{"shared.txt", "shared"}}},
             {kLogin, {{"login.txt", "first"}}},
             {kLoginAlt, {{"login.txt", "second"}}}},
            std::string(R"({"bundles": [{"name": ")") + kLogin + R"(", "hash": "1", "dependencies": [")" + kCommon +
                R"("]}, {"name": ")" + kLoginAlt + R"(", "hash": "2", "dependencies": [")" + kCommon +
                R"("]}, {"name": ")" + kCommon + R"(", "hash": "3", "dependencies": []}]})");
    auto manager = AssetBundleManager::Instance();
    std::vector<AssetBundleManager::Bundle> answers, shared;
    manager->Load(Path(kLogin), [&](auto bundle) { answers.push_back(bundle); });
    manager->Load(Path(kLoginAlt), [&](auto bundle) { answers.push_back(bundle); });
    manager->Load(Path(kCommon), [&](auto bundle) { shared.push_back(bundle); });
    RunUntil([&] { return answers.size() == 2 && shared.size() == 1; });
    Frames(3);
    ASSERT_EQ(answers.size(), 2u);
    EXPECT_TRUE(answers[0] && answers[1]);
    ASSERT_EQ(shared.size(), 1u);
    ASSERT_TRUE(shared[0]);
    EXPECT_EQ(manager->cacheAbDic.at(Path(kCommon)), shared[0]) << "the first download stays the cached one";
    EXPECT_FALSE(shared[0]->isUnloaded());
}

TEST_F(Loading, AShutRequestAnswersNobody) {
    InstallLoginWithDependency();
    auto manager = AssetBundleManager::Instance();
    int answers = 0;
    auto loadSwitch = manager->Load(Path(kLogin), [&](auto) { ++answers; });
    manager->Load(Path(kLogin), [&](auto) { ++answers; });
    loadSwitch->Off();
    Frames(10);
    EXPECT_EQ(answers, 0);
    EXPECT_TRUE(manager->downTempDic.empty());
    EXPECT_TRUE(manager->dicLoadSwitch.empty());
}

TEST_F(Loading, TypedAsyncLoadLeavesOtherCallersOfItsRequestsAnswered) {
    Install({{kLogin, {{"login.txt", "first"}}}, {kLoginAlt, {{"login.txt", "second"}}}},
            std::string(R"({"bundles": [{"name": ")") + kLogin + R"(", "hash": "1", "dependencies": []}, {"name": ")" +
                kLoginAlt + R"(", "hash": "2", "dependencies": []}]})");
    auto manager = AssetBundleManager::Instance();
    int typedAnswers = 0;
    std::string typedText;
    HotResources::LoadAsync("UI/Login", TextType(), [&](Value asset) {
        ++typedAnswers;
        typedText = Text(asset);
    });
    // Joins the typed load's request for the second bundle, which is still running when the first answers.
    AssetBundleManager::Bundle other;
    manager->Load(Path(kLoginAlt), [&](auto bundle) { other = bundle; });
    RunUntil([&] { return other && typedAnswers > 0; });
    Frames(3);
    EXPECT_EQ(typedAnswers, 1);
    EXPECT_EQ(typedText, "first");
    ASSERT_TRUE(other);
    EXPECT_TRUE(other->Contains("login"));
}

TEST_F(Loading, AFailedFileIsLoggedAndAnsweredWithNullWhileTheOthersLoad) {
    InstallLoginWithDependency();
    std::filesystem::remove(HotFolder() / Path(kLogin));
    auto manager = AssetBundleManager::Instance();
    bool answered = false;
    AssetBundleManager::Bundle answer = AssetBundle::LoadFromMemory(MakeZip({{"x.txt", "x"}}), "placeholder");
    manager->Load(Path(kLogin), [&](auto bundle) {
        answered = true;
        answer = bundle;
    });
    RunUntil([&] { return answered; });
    EXPECT_TRUE(answered);
    EXPECT_FALSE(answer);
    EXPECT_TRUE(Logged(" 热加载失败:"));
    EXPECT_TRUE(manager->cacheAbDic.contains(Path(kCommon)));

    std::string untyped = "unset";
    HotResources::LoadAsync("UI/Login", [&](Value asset) { untyped = Text(asset); });
    RunUntil([&] { return untyped != "unset"; });
    EXPECT_EQ(untyped, "<none>");
}

TEST_F(Loading, ClearsAnswersWaitingCallersWithNull) {
    InstallLoginWithDependency();
    auto manager = AssetBundleManager::Instance();
    EXPECT_TRUE(manager->Load(Path(kCommon)));
    int answers = 0;
    bool gotNull = false;
    manager->Load(Path(kLogin), [&](auto bundle) {
        ++answers;
        gotNull = bundle == nullptr;
    });
    manager->Clears();
    Frames(5);
    EXPECT_EQ(answers, 1);
    EXPECT_TRUE(gotNull);
    EXPECT_TRUE(manager->cacheAbDic.empty());
    EXPECT_TRUE(manager->m_AssetBundleManifest); // the manifest stays
}

// A caller answered with null by a clear that asks again at once starts a request of its own.
TEST_F(Loading, ACallerThatAsksAgainFromItsClearedAnswerIsAnswered) {
    for (bool all : {true, false}) {
        InstallLoginWithDependency();
        auto manager = AssetBundleManager::Instance();
        EXPECT_TRUE(manager->Load(Path(kCommon)));
        AssetBundleManager::Bundle retried;
        int answers = 0;
        manager->Load(Path(kLogin), [&, manager](auto bundle) {
            ++answers;
            if (!bundle) manager->Load(Path(kLogin), [&](auto again) { retried = again; });
        });
        if (all)
            manager->Clears();
        else
            manager->Clear(kLogin);
        RunUntil([&] { return retried != nullptr; });
        EXPECT_EQ(answers, 1) << (all ? "Clears" : "Clear");
        EXPECT_TRUE(retried) << (all ? "Clears" : "Clear");
        manager->Clears();
    }
}

TEST_F(Loading, ACallerAfterClearsIsAnsweredThoughTheOldRequestEndsLater) {
    InstallLoginWithDependency();
    auto manager = AssetBundleManager::Instance();
    EXPECT_TRUE(manager->Load(Path(kCommon)));
    int oldAnswers = 0, newAnswers = 0;
    std::string newText;
    manager->Load(Path(kLogin), [&](auto) { ++oldAnswers; });
    manager->Clears();
    manager->Load(Path(kLogin), [&](auto bundle) {
        ++newAnswers;
        if (bundle) newText = "loaded";
    });
    RunUntil([&] { return newAnswers > 0; });
    EXPECT_EQ(oldAnswers, 1);
    EXPECT_EQ(newAnswers, 1) << "the shut routine must not take the new caller with it";
    EXPECT_EQ(newText, "loaded");
}

// The request for the dependency is under way when the list goes bad; mapping the next file then throws.
TEST_F(Loading, AFileThatCannotBeRequestedIsAFailureAnsweredWithNull) {
    InstallLoginWithDependency();
    auto manager = AssetBundleManager::Instance();
    int answers = 0;
    AssetBundleManager::Bundle answer = AssetBundle::LoadFromMemory(MakeZip({{"x.txt", "x"}}), "placeholder");
    manager->Load(Path(kLogin), [&](auto bundle) {
        ++answers;
        answer = bundle;
    });
    std::string goodList =
        ListXml({{.name = "Assetbundles/Assetbundles"}, {.name = Path(kCommon)}, {.name = Path(kLogin)}});
    Write(HotFolder() / "LevelVersion.xml", std::string("<root><level"));
    HotDataContext::SetInstance(nullptr);
    RunUntil([&] { return answers > 0; });
    EXPECT_EQ(answers, 1);
    EXPECT_FALSE(answer);
    EXPECT_TRUE(Logged(" 热加载失败:"));
    EXPECT_TRUE(manager->downTempDic.empty());
    EXPECT_TRUE(manager->dicLoadSwitch.empty());

    // Nothing of the failed request is left for a later one to join.
    Write(HotFolder() / "LevelVersion.xml", goodList);
    HotDataContext::SetInstance(nullptr);
    AssetBundleManager::Bundle later;
    manager->Load(Path(kLogin), [&](auto bundle) { later = bundle; });
    RunUntil([&] { return later != nullptr; });
    ASSERT_TRUE(later);
    EXPECT_TRUE(later->Contains("login"));
}

TEST_F(Loading, ARequestCutShortWithItsRoutinesLeavesNothingForLaterCallersToJoin) {
    InstallLoginWithDependency();
    auto manager = AssetBundleManager::Instance();
    manager->Load(Path(kLogin), [](auto) {});
    manager->StopAllRoutines();
    EXPECT_TRUE(manager->downTempDic.empty());
    EXPECT_TRUE(manager->dicLoadSwitch.empty());
    AssetBundleManager::Bundle later;
    manager->Load(Path(kLogin), [&](auto bundle) { later = bundle; });
    RunUntil([&] { return later != nullptr; });
    EXPECT_TRUE(later);
}

// A component taken from a template lives on the template's prototype: it outlives the bundle's unloading like
// any asset taken from it, and goes when unused assets are released.
TEST_F(Loading, TemplatePrototypesGoWithTheirTemplatesWhenUnusedAssetsAreReleased) {
    const char* hero = "assets.resources.hotupdate.ui.hero_prefab.ab";
    Install({{hero, {{"hero.template.json", R"({"components": [{"type": "SpriteRenderer", "sortingOrder": 3}]})"}}}},
            std::string(R"({"bundles": [{"name": ")") + hero + R"(", "hash": "1", "dependencies": []}]})");
    Handle<SpriteRenderer> renderer = HotResources::Load<SpriteRenderer>("UI/Hero");
    ASSERT_TRUE(renderer);
    ResourcesManager::instance()->Destroy();
    EXPECT_TRUE(renderer) << "its bundle still holds the template";

    AssetBundleManager::Instance()->Clears();
    EXPECT_TRUE(renderer) << "assets taken from an unloaded bundle stay";
    ResourcesManager::instance()->Destroy();
    EXPECT_FALSE(renderer) << "nobody holds the template any more";

    Handle<SpriteRenderer> again = HotResources::Load<SpriteRenderer>("UI/Hero");
    ASSERT_TRUE(again);
    EXPECT_EQ(again->sortingOrder, 3);
}

TEST_F(Loading, DroppingTheIndexForgetsTheManifest) {
    InstallLoginWithDependency();
    auto manager = AssetBundleManager::Instance();
    EXPECT_EQ(manager->GetRelyListAtAbName(kLogin), std::vector<std::string>{kCommon});
    Install({{kLogin, {{"login.txt", "new"}}}},
            std::string(R"({"bundles": [{"name": ")") + kLogin + R"(", "hash": "3", "dependencies": []}]})");
    HotDataContext::SetInstance(nullptr);
    EXPECT_TRUE(manager->GetRelyListAtAbName(kLogin).empty());
}

TEST_F(Loading, BuiltInAsyncLoadsAreAnsweredOnceAndCountedDown) {
    HotDataContext::IsHotUpdate = false;
    Write(Root() / "content" / "Resources" / "HotUpdate" / "UI" / "Other.txt", std::string("other"));
    auto indicator = SceneObject::Create("Indicator");
    ResourcesManager::instance()->loadingAnimal = indicator;
    std::vector<int> counts;
    std::vector<std::string> texts;
    ResourcesManager::LoadAsync("UI/Login", [&](Value asset) { texts.push_back(Text(asset)); });
    ASSERT_TRUE(HotResources::asyncLoadUpdate);
    auto show = HotResources::asyncLoadUpdate;
    HotResources::asyncLoadUpdate = [&, show](int n) {
        counts.push_back(n);
        show(n);
    };
    HotResources::LoadAsync("UI/Other", TextType(), [&](Value asset) { texts.push_back(Text(asset)); });
    HotResources::LoadAsync("UI/Missing", [&](Value asset) { texts.push_back(Text(asset)); });
    RunUntil([&] { return texts.size() == 3; });
    Frames(2);
    EXPECT_EQ(texts, (std::vector<std::string>{"built-in", "other", "<none>"}));
    ASSERT_FALSE(counts.empty());
    EXPECT_EQ(counts.back(), 0);
    EXPECT_TRUE(std::is_sorted(counts.rbegin(), counts.rend()));
    EXPECT_FALSE(indicator->activeSelf());
}

TEST_F(Loading, SpritesWithoutANameOrTemplateWarnAndGiveNull) {
    EXPECT_FALSE(ResourcesManager::LoadSprite(""));
    EXPECT_TRUE(Logged("iconName is Null or Empty"));
    EXPECT_FALSE(ResourcesManager::LoadSprite(101));
    EXPECT_TRUE(Logged("the iconName Prefab is not exist:101"));
    EXPECT_TRUE(ResourcesManager::LoadSprites("None/").empty());
    EXPECT_FALSE(ResourcesManager::AddChild(static_cast<Transform*>(nullptr), nullptr));
    EXPECT_TRUE(Logged("ItemPrefab is Null"));
}

TEST_F(Loading, TemplatesFromBundlesGiveTheirComponentsAndInstanceWithoutClone) {
    const char* hero = "assets.resources.hotupdate.ui.hero_prefab.ab";
    Install(
        {{hero,
          {{"hero.template.json", R"({"layer": 5, "components": [{"type": "SpriteRenderer", "sortingOrder": 3}]})"}}}},
        std::string(R"({"bundles": [{"name": ")") + hero + R"(", "hash": "1", "dependencies": []}]})");
    Handle<SpriteRenderer> renderer = HotResources::Load<SpriteRenderer>("UI/Hero");
    ASSERT_TRUE(renderer);
    EXPECT_EQ(renderer->sortingOrder, 3);

    auto canvas = SceneObject::Create("Canvas");
    Handle<SceneObject> ui = ResourcesManager::LoadUiPrefab("UI/Hero");
    ASSERT_TRUE(ui);
    EXPECT_EQ(ui->name, "hero"); // the template's own name, without "(Clone)"
    EXPECT_EQ(ui->transform().parent(), &canvas->transform());

    auto parent = SceneObject::Create("Parent");
    parent->transform().SetLocalScale({2, 2, 2});
    Handle<SceneObject> placed = ResourcesManager::LoadPrefab("UI/Hero", &parent->transform());
    ASSERT_TRUE(placed);
    EXPECT_EQ(placed->transform().parent(), &parent->transform());
    EXPECT_EQ(placed->transform().localScale(), Vector3(1, 1, 1));

    EXPECT_FALSE(ResourcesManager::LoadUiPrefab("UI/Nothing"));
    EXPECT_TRUE(Logged("The Prefab is Null,Please Check the resPath is it right ?UI/Nothing"));
}

} // namespace
} // namespace garrison::testing
