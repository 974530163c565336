/*
 * Feeds small zip archives, built in memory by MakeZip, to AssetBundle and checks what comes back
 * out: assets by name and type, scenes, engine objects and the dependency manifest. The type given
 * to LoadAsset decides what an entry is turned into, and a failed load gives an empty result plus
 * a line in the fixture's errors() list. That list keeps growing until a test clears it, so the
 * counts checked here include every earlier failure since the last clear. Frames(1) lets one frame
 * pass where a result or a destruction is expected only afterwards.
 */
#include "engine/platform/asset_bundle.h"

#include "engine/scene.h"
#include "engine/scene_object.h"

#include "platform_fixture.h"
#include "zip_maker.h"


namespace garrison {
namespace {

using Entries = std::vector<std::pair<std::string, std::string>>;
using testing::MakeZip;


// Bundles may hold engine objects (templates): "<name>.object" entries here become scene objects.
[[maybe_unused]] const bool kObjectLoader = [] {
    // Registration runs as the initialiser of a namespace constant, so it has happened before the
    // first test body starts; nothing reads the constant itself.
    Resources::RegisterLoader(ClassType<SceneObject>(), {"object"},
                              [](std::span<const uint8_t> bytes, const std::string&) {
                                  // The entry's bytes become the object's name, so an entry
                                  // "hero.object" holding "Hero" loads as a SceneObject named
                                  // "Hero".
                                  return ToValue(SceneObject::Create(std::string(bytes.begin(), bytes.end())));
                              });
    return true;
}();

class AssetBundleTest : public testing::ContentTest {};

TEST_F(AssetBundleTest, AssetsAreFoundByNameWithoutFolderExtensionOrCase) {
    // Entry order matters: two entries share the base name Login, and the bare name must give the
    // earlier one, the .txt.
    auto bundle = AssetBundle::LoadFromMemory(
        MakeZip({{"UI/Login.txt", "login text"}, {"UI/Readme.bytes", "\x01\x02"}, {"Config/Login.xml", "<a/>"}}),
        "assets.resources.hotupdate.ui.login_prefab.ab");
    ASSERT_TRUE(bundle);
    EXPECT_EQ(bundle->GetAllAssetNames(),
              (std::vector<std::string>{"UI/Login.txt", "UI/Readme.bytes", "Config/Login.xml"}));
    for (const char* name : {"Login", "login", "UI/Login", "UI/Login.txt"}) {
        EXPECT_TRUE(bundle->Contains(name)) << name;
        auto text = bundle->LoadAsset<TextAsset>(name);
        ASSERT_TRUE(text) << name;
        EXPECT_EQ(text->text, "login text") << name << ": the first entry of that name";
    }
    // With its folder given, the name reaches the second Login, which the bare name never does.
    EXPECT_EQ(bundle->LoadAsset<TextAsset>("Config/Login")->text, "<a/>");
    // This compares the returned pointers, not the texts: both spellings must lead to one cached
    // object.
    EXPECT_EQ(bundle->LoadAsset<TextAsset>("Login"), bundle->LoadAsset<TextAsset>("login")) << "decoded once";
    EXPECT_FALSE(bundle->Contains("Logout"));
    EXPECT_TRUE(bundle->LoadAsset("Logout").IsVoid());
    EXPECT_EQ(bundle->LoadAllAssets(ClassType<TextAsset>()).size(), 3u);
}

TEST_F(AssetBundleTest, MalformedBundlesAndDamagedEntriesAreReportedByName) {
    EXPECT_FALSE(AssetBundle::LoadFromMemory({'n', 'o', 't', ' ', 'z', 'i', 'p'}, "broken.ab"));
    ASSERT_EQ(errors().size(), 1u);
    EXPECT_NE(errors()[0].find("broken.ab"), std::string::npos);

    // Noise hardly compresses, so the entry's data stays long enough to be damaged in its middle
    // further down. The generator starts from a fixed seed and wraps in unsigned arithmetic, so
    // each run gets the same bytes; the first is 1015568748 >> 24 = 60.
    std::string noise(4000, '\0');
    uint32_t seed = 1;
    for (char& c : noise)
        c = static_cast<char>((seed = seed * 1664525u + 1013904223u) >> 24);
    std::vector<uint8_t> zip = MakeZip({{"a.txt", noise}});
    // A zip keeps its central directory at the end, so the first half has none and cannot be
    // opened.
    std::vector<uint8_t> truncated(zip.begin(), zip.begin() + static_cast<long>(zip.size() / 2));
    EXPECT_FALSE(AssetBundle::LoadFromMemory(truncated, "truncated.ab"));
    EXPECT_FALSE(AssetBundle::LoadFromFile((root / "absent.ab").string()));
    // One error each from the non-zip bytes, the truncated archive and the absent file.
    EXPECT_EQ(errors().size(), 3u);

    // Damage the data of the one entry (it starts after a 30-byte header and the name): the archive opens,
    // the entry fails its check.
    errors().clear();
    // The data starts at 30 + 5 ("a.txt") = 35, so bytes 100 to 119 lie well inside it and both
    // the header and the directory stay intact. XOR with a non-zero value changes every byte it
    // touches.
    for (size_t i = 100; i < 120; ++i)
        zip[i] ^= 0x5a;
    auto bundle = AssetBundle::LoadFromMemory(zip, "damaged.ab");
    ASSERT_TRUE(bundle);
    EXPECT_FALSE(bundle->LoadAsset<TextAsset>("a"));
    ASSERT_FALSE(errors().empty());
    EXPECT_NE(errors()[0].find("damaged.ab"), std::string::npos) << errors()[0];
}

TEST_F(AssetBundleTest, UnloadKeepsTakenAssetsUnlessAskedToDropThem) {
    Write("b.ab", "");
    auto bytes = MakeZip({{"t.txt", "kept"}, {"Battle.scene.json", "{}"}});
    // The stream is a temporary, closed at the end of this statement, so the whole archive is on
    // disk before LoadFromFile reads it.
    std::ofstream(root / "b.ab", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<long>(bytes.size()));
    auto bundle = AssetBundle::LoadFromFile((root / "b.ab").string());
    ASSERT_TRUE(bundle);
    auto text = bundle->LoadAsset<TextAsset>("t");
    EXPECT_TRUE(SceneLoader::Exists("battle")) << "a loaded bundle's scenes load by name";
    EXPECT_EQ(AssetBundle::GetAllLoadedAssetBundles().size(), 1u);

    // The test still holds the bundle pointer, but the bundle is now empty: loads give null, its
    // scene is gone and it has left the list of loaded bundles. Only what was taken out before
    // lives on.
    bundle->Unload(false);
    EXPECT_EQ(text->text, "kept");
    EXPECT_FALSE(bundle->LoadAsset<TextAsset>("t"));
    EXPECT_TRUE(bundle->LoadAllAssets().empty());
    EXPECT_FALSE(SceneLoader::Exists("battle"));
    EXPECT_TRUE(AssetBundle::GetAllLoadedAssetBundles().empty());
}

TEST_F(AssetBundleTest, AsynchronousAssetLoadsFinishInALaterFrame) {
    auto bundle = AssetBundle::LoadFromMemory(MakeZip({{"t.txt", "later"}}), "async.ab");
    // Even with the archive already in memory the request must not be done at once, so callers can
    // rely on the result arriving after they return.
    auto request = bundle->LoadAssetAsync("t", &ClassType<TextAsset>());
    EXPECT_FALSE(request->isDone());
    Frames(1);
    ASSERT_TRUE(request->isDone());
    EXPECT_EQ(FromValue<std::shared_ptr<TextAsset>>(request->asset())->text, "later");
}

// The graph has a shared dependency (d, under b and c), a cycle (a to c to a) and a dependency
// without an entry of its own (missing).
constexpr const char* kManifest = R"({"bundles": [
    {"name": "a", "hash": "h-a", "dependencies": ["b", "c"]},
    {"name": "b", "dependencies": ["d"]},
    {"name": "c", "dependencies": ["d", "a"]},
    {"name": "d"},
    {"name": "e", "dependencies": ["missing"]}
]})";

TEST_F(AssetBundleTest, ManifestGivesEveryDependencyOnceDepthFirst) {
    auto bundle = AssetBundle::LoadFromMemory(MakeZip({{"AssetBundleManifest.manifest", kManifest}}), "Assetbundles");
    auto manifest = bundle->LoadAsset<AssetBundleManifest>("AssetBundleManifest");
    ASSERT_TRUE(manifest);
    bundle->Unload(false); // the manifest outlives its bundle
    EXPECT_EQ(manifest->GetAllAssetBundles(), (std::vector<std::string>{"a", "b", "c", "d", "e"}));
    EXPECT_EQ(manifest->GetDirectDependencies("a"), (std::vector<std::string>{"b", "c"}));
    // b's chain first, then c; d only once; the cycle back to a stops there.
    EXPECT_EQ(manifest->GetAllDependencies("a"), (std::vector<std::string>{"b", "d", "c"}));
    // From c: d, then a, then a's b. The d under b is already listed, and a's c is the starting
    // point, which is left out.
    EXPECT_EQ(manifest->GetAllDependencies("c"), (std::vector<std::string>{"d", "a", "b"}));
    EXPECT_EQ(manifest->GetAllDependencies("e"), (std::vector<std::string>{"missing"}));
    EXPECT_TRUE(manifest->GetAllDependencies("unknown").empty());
    EXPECT_EQ(manifest->GetAssetBundleHash("a"), "h-a");
}

TEST_F(AssetBundleTest, MalformedManifestIsAnErrorNotACrash) {
    // In order: cut-off JSON, a list that is a number, an entry without a name, a name used twice,
    // and a dependency that is not a string. Each must give null and exactly one error.
    for (const char* text :
         {"{", R"({"bundles": 3})", R"({"bundles": [{"hash": "x"}]})", R"({"bundles": [{"name": "a"}, {"name": "a"}]})",
          R"({"bundles": [{"name": "a", "dependencies": [1]}]})"}) {
        errors().clear();
        auto bundle = AssetBundle::LoadFromMemory(MakeZip({{"AssetBundleManifest.manifest", text}}), "Assetbundles");
        EXPECT_FALSE(bundle->LoadAsset<AssetBundleManifest>("AssetBundleManifest")) << text;
        EXPECT_EQ(errors().size(), 1u) << text;
    }
}

TEST_F(AssetBundleTest, UnloadingAllLoadedObjectsDestroysTheBundlesEngineObjects) {
    for (bool all : {false, true}) {
        SCOPED_TRACE(all);
        auto bundle = AssetBundle::LoadFromMemory(MakeZip({{"hero.object", "Hero"}}), "objects.ab");
        auto hero = bundle->LoadAsset<SceneObject>("hero");
        ASSERT_TRUE(hero);
        EXPECT_EQ(hero->name, "Hero");
        bundle->Unload(all);
        // The handle is checked only after a frame, which leaves room for destruction that is not
        // immediate. It then tests true after Unload(false) and false after Unload(true).
        Frames(1);
        EXPECT_EQ(static_cast<bool>(hero), !all);
    }
}

} // namespace
} // namespace garrison
