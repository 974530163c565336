// The scene loader: a scene's downloaded bundle (and what it depends on) is loaded before the scene, whatever
// the case of the name; without hot update or a scene entry the application's own scene loads.

#include "../common/resources/hot_fixture.h"

#include "engine/scene.h"
#include "engine/scene_object.h"
#include "engine/world.h"
#include "launch/hot_scene_manager.h"

#include <gtest/gtest.h>

namespace garrison::testing {
namespace {

constexpr const char* kSceneBundle = "assets.scenes.login_scene.ab";
constexpr const char* kArtBundle = "assets.resources.hotupdate.art.flag_txt.ab";

class HotScenes : public HotTest {
protected:
    void SetUp() override {
        HotTest::SetUp();
        Write(Root() / "content" / "Scenes" / "LogIn.scene.json", std::string(R"({"objects": [{"name": "FromApp"}]})"));
        Write(Root() / "content" / "Scenes" / "Other.scene.json", std::string(R"({"objects": [{"name": "Other"}]})"));
        // Never write into a real data folder.
        std::string temp = std::filesystem::temp_directory_path().string();
        if (HotDataContext::FileReadPath().rfind(temp, 0) != 0) GTEST_SKIP() << "hot folder outside " << temp;
    }
    // The hot folder is fixed for the whole process the first time it is asked for, possibly by another
    // fixture's test, so the files go wherever it is.
    static std::filesystem::path Folder() { return HotDataContext::FileReadPath(); }
    static void List(const std::vector<ListEntry>& entries) { Write(Folder() / "LevelVersion.xml", ListXml(entries)); }

    // The scene's bundle, which depends on an art bundle, with its manifest, listed as the packer lists them.
    void InstallSceneBundle() {
        std::string scenePath = AssetBundleManager::AbNameConvertToFilePath(kSceneBundle);
        std::string artPath = AssetBundleManager::AbNameConvertToFilePath(kArtBundle);
        Write(Folder() / "Assetbundles" / "Assetbundles",
              MakeZip({{"AssetBundleManifest.manifest",
                        std::string(R"({"bundles": [{"name": ")") + kArtBundle +
                            R"(", "hash": "1", "dependencies": []}, {"name": ")" + kSceneBundle +
                            R"(", "hash": "2", "dependencies": [")" + kArtBundle + R"("]}]})"}}));
        Write(Folder() / artPath, MakeZip({{"flag.txt", "flag"}}));
        Write(Folder() / scenePath,
              MakeZip({{"LogIn.scene.json", R"({"objects": [{"name": "FromBundle"}]})"}}));
        List({{.name = "Assetbundles/Assetbundles"}, {.name = artPath}, {.name = scenePath}});
    }
    static bool BundleLoaded(const char* name) {
        return AssetBundleManager::Instance()->cacheAbDic.count(AssetBundleManager::AbNameConvertToFilePath(name)) &&
               AssetBundleManager::Instance()->cacheAbDic[AssetBundleManager::AbNameConvertToFilePath(name)];
    }
    static std::string FirstRootOfActiveScene() {
        auto roots = World::Get().ActiveScene().GetRootGameObjects();
        return roots.empty() ? "<none>" : roots[0]->name;
    }
};

TEST_F(HotScenes, TheSceneBundleAndItsDependenciesLoadFirstWhateverTheCaseOfTheName) {
    for (const char* name : {"LogIn", "LOGIN", "login"}) {
        SCOPED_TRACE(name);
        InstallSceneBundle();
        HotDataContext::SetInstance(nullptr);
        AssetBundleManager::Instance()->Clears();
        HotSceneManager::LoadScene(name);
        EXPECT_TRUE(BundleLoaded(kArtBundle));
        EXPECT_TRUE(BundleLoaded(kSceneBundle));
        Frames(1);
        EXPECT_EQ(FirstRootOfActiveScene(), "FromBundle");
    }
}

TEST_F(HotScenes, TheAsynchronousFormsLoadTheBundleAndHonourTheLoadMode) {
    InstallSceneBundle();
    HotSceneManager::LoadScene("Other");
    Frames(1);
    std::shared_ptr<AsyncOperation> load = HotSceneManager::LoadSceneAsync("LogIn", LoadSceneMode::Additive);
    ASSERT_TRUE(load);
    EXPECT_TRUE(BundleLoaded(kSceneBundle));
    for (int i = 0; i < 20 && !load->isDone(); ++i)
        Frames(1);
    ASSERT_TRUE(load->isDone());
    EXPECT_TRUE(SceneObject::Find("FromBundle"));
    EXPECT_TRUE(SceneObject::Find("Other")) << "an additive load keeps the open scene";

    load = HotSceneManager::LoadSceneAsync("Other");
    for (int i = 0; i < 20 && !load->isDone(); ++i)
        Frames(1);
    EXPECT_FALSE(SceneObject::Find("FromBundle")) << "a single load replaces the open scenes";
}

TEST_F(HotScenes, WithoutHotUpdateOrASceneEntryTheApplicationsSceneLoads) {
    struct Case {
        const char* name;
        bool hotUpdate;
        bool entry;
    };
    for (Case c : {Case{"hot update off", false, true}, Case{"no scene entry", true, false}}) {
        SCOPED_TRACE(c.name);
        AssetBundleManager::Instance()->Clears();
        if (c.entry) InstallSceneBundle();
        else List({{.name = "Assetbundles/Assetbundles"}});
        HotDataContext::SetInstance(nullptr);
        HotDataContext::IsHotUpdate = c.hotUpdate;
        HotSceneManager::LoadScene("LogIn");
        EXPECT_FALSE(BundleLoaded(kSceneBundle));
        Frames(1);
        EXPECT_EQ(FirstRootOfActiveScene(), "FromApp");
    }
}

} // namespace
} // namespace garrison::testing
