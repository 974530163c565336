/*
 * Checks the index built from LevelVersion.xml and what rests on it: lookup by scene and resource
 * key, md5 file names, decryption, address mapping, the streaming copy and the server address
 * settings. A test writes its list into the fixture's hot folder, and the next
 * HotDataContext::Instance call builds the index; a list rewritten after that needs
 * SetInstance(nullptr) to take effect. The reflection tests reach the same members through
 * TypeInfo by string name. Several settings are statics shared by all tests, so the tests that set
 * currentNetType clear it again at their end.
 */
#include "hot_fixture.h"

#include "common/resources/aes_crypto.h"
#include "common/resources/hot_updata_manager.h"
#include "engine/platform/asset_bundle.h"
#include "engine/platform/preferences.h"
#include "engine/scene_object.h"

#include <gtest/gtest.h>

namespace garrison::testing {
namespace {

using HotIndex = HotTest;

// 32 hex digits, so 16 bytes: the AES-128 length that EncryptWithOpenssl needs, since it uses this
// text as key and initialization vector.
constexpr const char* kKey = "00112233445566778899aabbccddeeff";

// The list mixes a scene, two files that share a resource key, a file in a subfolder whose name
// looks like an extension, and a file of neither kind.
TEST_F(HotIndex, BuildsSceneIndexAndResourceKeysFromTheList) {
    WriteList({{.name = "/Assetbundles/Scenes/hotupdate.scenes.login_scene.ab"},
               {.name = "Assetbundles/Resources/assets.resources.hotupdate.ui.icons.btn_prefab.ab"},
               {.name = "Assetbundles/Resources/assets.resources.hotupdate.ui.icons.btn_alt.ab"},
               {.name = "Assetbundles/Resources/assets.resources.hotupdate.ui.icons.abc.star_prefab.abc"},
               {.name = "Assetbundles/Ohters/common.ab"}});
    auto& index = *HotDataContext::Instance();

    EXPECT_EQ(index.LevelVersionDic().size(), 5u);
    // The dictionary key loses the leading slash, while the entry's name, checked below, keeps it.
    ASSERT_TRUE(index.LevelVersionDic().contains("Assetbundles/Scenes/hotupdate.scenes.login_scene.ab"));
    // The scene name is the part of login_scene before the underscore, and letter case does not
    // matter.
    for (const char* scene : {"LogIn", "login"}) {
        ASSERT_TRUE(index.GetSceneVerData(scene)) << scene;
        EXPECT_EQ(index.GetSceneVerData(scene)->name, "/Assetbundles/Scenes/hotupdate.scenes.login_scene.ab");
    }
    EXPECT_FALSE(index.GetSceneVerData("battle"));

    // Two suffixes of one resource path keep the list's order.
    auto btn = index.ResouscesAbPrefixContains("hotupdate.ui.icons.btn");
    // Without the assets.resources. prefix and the part from the underscore on, btn_prefab and
    // btn_alt both become hotupdate.ui.icons.btn.
    ASSERT_EQ(btn.size(), 2u);
    EXPECT_EQ(btn[0]->name, "Assetbundles/Resources/assets.resources.hotupdate.ui.icons.btn_prefab.ab");
    EXPECT_EQ(btn[1]->name, "Assetbundles/Resources/assets.resources.hotupdate.ui.icons.btn_alt.ab");
    // Despite the method's name, the beginning of a key is not enough: the whole resource key must
    // match.
    EXPECT_TRUE(index.ResouscesAbPrefixContains("hotupdate.ui").empty());

    const auto* icons = index.ResourcesDirectorData("hotupdate.ui.icons");
    ASSERT_TRUE(icons);
    // The two btn files count; star_prefab lies in the subfolder icons.abc and is not added to its
    // parent.
    EXPECT_EQ(icons->size(), 2u);
    // Only the trailing extension is removed: the folder icons.abc keeps its name.
    const auto* abc = index.ResourcesDirectorData("hotupdate.ui.icons.abc");
    ASSERT_TRUE(abc);
    EXPECT_EQ(abc->size(), 1u);
    EXPECT_FALSE(index.ResourcesDirectorData("hotupdate.ui.icons.abc.star_prefab"));
}

// A list that does not exist is no error: Instance still gives an index, and lookups in it answer
// null. A malformed list throws instead.
TEST_F(HotIndex, NoListGivesAnEmptyIndex) {
    auto& index = *HotDataContext::Instance();
    EXPECT_TRUE(index.LevelVersionDic().empty());
    EXPECT_FALSE(index.GetSceneVerData("login"));
    EXPECT_FALSE(index.ResourcesDirectorData(""));
}

TEST_F(HotIndex, EntriesThatLeaveTheHotFolderCountAsMissing) {
    // Name and md5 are both checked, since md5 can replace the last part of the path: the second
    // entry would become Config/../../escape, the third Config/.., which is the hot folder itself.
    // Of the five entries one remains.
    WriteList({{.name = "../outside.txt"},
               {.name = "Config/a.pbd", .md5 = "../../escape", .md5Name = true},
               {.name = "Config/b.pbd", .md5 = "..", .md5Name = true},
               {.name = "C:/windows.txt"},
               {.name = "Config/ok.pbd"}});
    auto& list = HotDataContext::Instance()->LevelVersionDic();
    EXPECT_EQ(list.size(), 1u);
    EXPECT_TRUE(list.contains("Config/ok.pbd"));
    EXPECT_TRUE(Logged("leaves the hot folder"));
    // The loader refuses the name as well, so a caller cannot get around the dropped entry by
    // asking for it directly.
    EXPECT_FALSE(AssetBundleManager::Instance()->LoadByte("../outside.txt"));
}

TEST_F(HotIndex, MalformedListsFailToBuild) {
    struct Case {
        const char* what;
        std::string xml;
    } cases[] = {
        {"not XML", "<root><level"},
        {"size not a number",
         R"(<r><level name="a" sizeKB="x" md5="m" IsUseEncryption="False" IsMd5Name="False">1</level></r>)"},
        {"flag not a boolean",
         R"(<r><level name="a" sizeKB="1" md5="m" IsUseEncryption="yes" IsMd5Name="False">1</level></r>)"},
        {"md5 missing", R"(<r><level name="a" sizeKB="1" IsUseEncryption="False" IsMd5Name="False">1</level></r>)"},
        {"name missing", R"(<r><level md5="m" sizeKB="1" IsUseEncryption="False" IsMd5Name="False">1</level></r>)"},
    };
    // Each text goes through the parser directly and then through Instance, which must pass the
    // error on instead of handing out a partly filled index.
    for (const auto& c : cases) {
        EXPECT_THROW(HotDataContext::ParseVersionXML(c.xml), std::runtime_error) << c.what;
        Write(HotFolder() / "LevelVersion.xml", c.xml);
        // Drops any index still held, so the next call has to read the file just written.
        HotDataContext::SetInstance(nullptr);
        EXPECT_THROW(HotDataContext::Instance(), std::runtime_error) << c.what;
    }
}

TEST_F(HotIndex, ParsingTrimsValuesAndKeysWithoutLeadingSeparators) {
    // The raw string keeps the backslash, so the name starts with a blank, a backslash and a
    // slash. The appversion element carries a sizeKB too, but must not become an entry.
    auto list = HotDataContext::ParseVersionXML(
        R"(<r><appversion sizeKB="9">2</appversion><level name=" \/DLL/x.dll " sizeKB=" 12 " md5=" ab " IsUseEncryption="TRUE" IsMd5Name="false"> 3 </level></r>)");
    ASSERT_EQ(list.size(), 1u);
    // The key loses both leading separators, while the name loses just the blanks around it.
    const auto& e = *list.at("DLL/x.dll");
    EXPECT_EQ(e.name, "\\/DLL/x.dll");
    EXPECT_EQ(e.size, 12);
    EXPECT_EQ(e.md5, "ab");
    // TRUE in capitals is accepted as a boolean.
    EXPECT_TRUE(e.IsUseEncryption);
    EXPECT_FALSE(e.IsMd5Name);
    EXPECT_EQ(e.version, "3");
}

TEST_F(HotIndex, GetVersionDataFillsSlotsInRequestedOrder) {
    std::string xml = ListXml({{.name = "c"}, {.name = "b", .md5 = "mb"}});
    // The result has one slot for each requested name, in request order: "a" is not listed and
    // leaves slot 0 null, "b" fills slot 1, and the listed "c" was not requested and is dropped.
    auto slots = HotDataContext::GetVersionData(xml, {"a", "b"});
    ASSERT_EQ(slots.size(), 2u);
    EXPECT_FALSE(slots[0]);
    ASSERT_TRUE(slots[1]);
    EXPECT_EQ(slots[1]->md5, "mb");
    // Leading separators are not removed here.
    EXPECT_FALSE(HotDataContext::GetVersionData(xml, {"/b"})[0]);
}

// With IsMd5Name set, the md5 replaces the last path part and the folders stay:
// UI/a/login_prefab.ab becomes UI/a/m.
TEST(LevelVersionData, RealNameIsComputedOnceFromTheMd5) {
    LevelVersionData entry;
    entry.name = "UI/a/login_prefab.ab";
    entry.md5 = "m";
    entry.IsMd5Name = true;
    EXPECT_EQ(entry.RealName(), "UI/a/m");
    // Changes after the first RealName call have no effect, because the first result is kept.
    // Name, md5 and flag must be final before anyone asks for the stored name.
    entry.md5 = "changed";
    entry.IsMd5Name = false;
    EXPECT_EQ(entry.RealName(), "UI/a/m");

    LevelVersionData plain;
    plain.name = "top.ab";
    plain.md5 = "m";
    EXPECT_EQ(plain.RealName(), "top.ab");
    // A name without a folder becomes the bare md5, with no separator in front.
    LevelVersionData top;
    top.name = "top.ab";
    top.md5 = "m";
    top.IsMd5Name = true;
    EXPECT_EQ(top.RealName(), "m");
}

TEST_F(HotIndex, DecryptsWhatOpensslEncrypted) {
    // The lengths 0, 16 and 1004 exercise the padding: the cipher text takes 16, 32 and 1008
    // bytes, since an input that fills its last block gets a further block of padding.
    for (std::string plain : {std::string(), std::string("sixteen bytes!!!"), std::string(1000, 'x') + "tail"}) {
        auto stored = EncryptWithOpenssl(plain, kKey);
        auto bytes = HotDataContext::DecryptBytes(stored);
        EXPECT_EQ(std::string(bytes.begin(), bytes.end()), plain);
    }
}

TEST_F(HotIndex, BadEncryptedFilesAreErrors) {
    auto stored = EncryptWithOpenssl("some text to hide", kKey);
    // The key sits at the end of the stored bytes, so changing the last byte alters the key and
    // leaves the cipher text as it was. All inputs are fixed, so the result is the same in each
    // run.
    auto wrongKey = stored;
    wrongKey.back() ^= 0x5a;
    // The 17-byte text gives 32 cipher bytes plus 16 key bytes. Removing one leaves 31 before the
    // key, which is not a whole number of blocks.
    auto cut = stored;
    cut.erase(cut.begin() + 3);
    // Fifteen bytes are too few to hold a key, and sixteen hold a key with no cipher text,
    // although even an empty text encrypts to one block.
    for (const auto& bad : {wrongKey, cut, std::vector<uint8_t>(15, 1), std::vector<uint8_t>(16, 1)})
        EXPECT_THROW(HotDataContext::DecryptBytes(bad), CryptoError);
}

TEST(AESCryptoTest, RoundTripsForEveryKeyLength) {
    std::vector<uint8_t> data{1, 2, 3, 4, 5};
    std::vector<uint8_t> iv(16, 7);
    // 16, 24 and 32 bytes are the three AES key sizes. The block stays at 16 bytes for each of
    // them, so five bytes of data give 16 bytes of cipher text.
    for (size_t length : {16u, 24u, 32u}) {
        std::vector<uint8_t> key(length, 3);
        auto cipher = AESCrypto::Encrypt(data, key, iv);
        EXPECT_EQ(cipher.size(), 16u);
        EXPECT_EQ(AESCrypto::Decrypt(cipher, key, iv), data);
    }
    // A key of any other length must be refused, not padded or cut to fit.
    EXPECT_THROW(AESCrypto::Encrypt(data, std::vector<uint8_t>(10, 1), iv), CryptoError);
}

TEST_F(HotIndex, LogicalPathsMapToTheListedFile) {
    WriteList({{.name = "DLL/HotFix_Project.dll"}, {.name = "Config/a.pbd", .md5 = "0f3c", .md5Name = true}});
    const std::string hot = HotDataContext::wwwPersistentReadPath();
    // A leading separator and backslashes inside the path make no difference: both spellings lead
    // to the same listed file.
    EXPECT_EQ(HotWWW::NewURl("/DLL\\HotFix_Project.dll"), hot + "/DLL/HotFix_Project.dll");
    EXPECT_EQ(HotWWW::NewURl("DLL/HotFix_Project.dll"), hot + "/DLL/HotFix_Project.dll");
    // The mapping ends at the stored name, so the md5 takes the place of a.pbd.
    EXPECT_EQ(HotWWW::NewURl("Config/a.pbd"), hot + "/Config/0f3c");

    // Unlisted with hot update on: the path as it is, mapped again on every use.
    EXPECT_EQ(HotWWW::NewURl("img/x.png"), "img/x.png");
    // Leaving the path out of the cache lets the change of IsHotUpdate below act on unlisted
    // paths.
    EXPECT_FALSE(HotWWW::dicUrlOrNewUrl.contains("img/x.png"));

    HotDataContext::IsHotUpdate = false;
    // With hot update off, an unlisted path leads to the streaming copy instead. Web addresses
    // pass unchanged, whatever the letter case of the scheme.
    EXPECT_EQ(HotWWW::NewURl("img/y.png"), HotDataContext::streamingReadPath() + "/img/y.png");
    for (const char* address : {"http://host/a.png", "HTTP://HOST/B.PNG"})
        EXPECT_EQ(HotWWW::NewURl(address), address);
}

TEST_F(HotIndex, DroppingTheIndexForgetsMappedLocations) {
    WriteList({{.name = "Config/a.pbd", .md5 = "old", .md5Name = true}});
    EXPECT_EQ(HotWWW::NewURl("Config/a.pbd"), HotDataContext::wwwPersistentReadPath() + "/Config/old");
    WriteList({{.name = "Config/a.pbd", .md5 = "new", .md5Name = true}});
    // Rewriting the file is not enough, because the mapping of Config/a.pbd was remembered by the
    // first call. Dropping the index must empty that cache too, or the old md5 would come back.
    HotDataContext::SetInstance(nullptr);
    EXPECT_EQ(HotWWW::NewURl("Config/a.pbd"), HotDataContext::wwwPersistentReadPath() + "/Config/new");
}

TEST_F(HotIndex, HotWWWReadsAndDecryptsTheMd5NamedFile) {
    WriteList(
        {{.name = "Config/a.pbd", .md5 = "c0ffee", .encrypted = true, .md5Name = true}, {.name = "Config/plain.txt"}});
    // No file called a.pbd is written, so the text can be found just through the md5 name and read
    // just by decrypting it.
    Write(HotFolder() / "Config" / "c0ffee", EncryptWithOpenssl("secret config", kKey));
    Write(HotFolder() / "Config" / "plain.txt", std::string("plain"));

    auto www = std::make_shared<HotWWW>("\\Config/a.pbd");
    // The request finishes over several frames. The limit of 100 turns one that hangs into a
    // failed check instead of an endless loop.
    for (int i = 0; i < 100 && www->keepWaiting(); ++i)
        Frames(1);
    ASSERT_TRUE(www->isDone());
    EXPECT_EQ(www->error(), "");
    EXPECT_EQ(www->text(), "secret config");

    auto plain = std::make_shared<HotWWW>("Config/plain.txt");
    for (int i = 0; i < 100 && plain->keepWaiting(); ++i)
        Frames(1);
    EXPECT_EQ(plain->text(), "plain");

    auto missing = std::make_shared<HotWWW>("Config/none.txt");
    for (int i = 0; i < 100 && missing->keepWaiting(); ++i)
        Frames(1);
    // A missing file is reported through the error text and empty bytes, not by an exception, so
    // callers have to look at error().
    EXPECT_NE(missing->error(), "");
    EXPECT_TRUE(missing->bytes().empty());
}

TEST_F(HotIndex, StreamingCopyIsReadDirectlyOrThroughItsList) {
    // This file has no entry in the streaming list below, so it must be found by its own path.
    Write(StreamingFolder() / "DLL" / "direct.dll", std::string("direct"));
    Write(StreamingFolder() / "LevelVersion.xml",
          ListXml({{.name = "Config/a.pbd", .md5 = "beef", .encrypted = true, .md5Name = true},
                   {.name = "Config/bad.pbd", .md5 = "../../../data/HotUpdate/x", .md5Name = true}}));
    Write(StreamingFolder() / "Config" / "beef", EncryptWithOpenssl("listed", kKey));
    Write(HotFolder() / "x", std::string("outside the streaming copy"));

    for (const char* path : {"DLL/direct.dll", "/DLL/direct.dll"}) {
        auto direct = HotDataContext::LoadStreamingByte(path);
        ASSERT_TRUE(direct) << path;
        EXPECT_EQ(std::string(direct->begin(), direct->end()), "direct");
    }
    // Nothing is stored under the name a.pbd. The streaming folder's own list leads to the file
    // beef and marks it as encrypted, so the result is already decrypted.
    auto listed = HotDataContext::LoadStreamingByte("Config/a.pbd");
    ASSERT_TRUE(listed);
    EXPECT_EQ(std::string(listed->begin(), listed->end()), "listed");
    EXPECT_FALSE(HotDataContext::LoadStreamingByte("Config/none.pbd"));
    // An md5 that climbs out of the folder gives an empty result here, as a listed name that does
    // so does for the hot folder.
    EXPECT_FALSE(HotDataContext::LoadStreamingByte("Config/bad.pbd"));
    EXPECT_FALSE(HotDataContext::LoadStreamingByte("../data/HotUpdate/x"));
}

TEST_F(HotIndex, SwitchComponentSetsHotUpdateAndBuildsThePayAddress) {
    HotDataContext::IsHotUpdate = true;
    // The network type comes from a callback, which has to be in place before the frame in which
    // the component builds its address.
    HotUpdataManager::currentNetType = [] { return static_cast<int>(NetType::IsTest); };
    auto object = SceneObject::Create("Switch");
    auto manager = object->AddComponent<HotUpdataManager>();
    EXPECT_FALSE(HotDataContext::IsHotUpdate); // copied from the component's switch, off by default
    EXPECT_TRUE(manager->payIPAddrees.empty());
    // The address is filled in during the first frame, not when the component is added, so code
    // that reads it earlier sees an empty string.
    Frames(1);
    EXPECT_EQ(HotUpdataManager::Instance(), manager);
    // The server address of the test network followed by the fixed query. The marks {0} and {1}
    // stay in the text, to be filled in by whoever uses the address.
    EXPECT_EQ(manager->payIPAddrees,
              "http://test.garrison.invalid/GamePay/index.php/svrconfigApi/svrpath_new?pt={0}&ver={1}");
    // The callback is static and would otherwise still answer in later tests.
    HotUpdataManager::currentNetType = nullptr;
}

TEST_F(HotIndex, ServerAddressesAreSettingsWithBuiltInDefaults) {
    struct Case {
        NetType type;
        const char* key;
        const char* defaultAddress;
    } cases[] = {
        {NetType::IsDebug, "HotUpdataManager.IsDebug", "http://192.168.1.100"},
        {NetType::IsTest, "HotUpdataManager.IsTest", "http://test.garrison.invalid"},
        {NetType::IsRelease, "HotUpdataManager.IsRelease", "https://garrison.invalid"},
    };
    for (const auto& c : cases) {
        int type = static_cast<int>(c.type);
        // A stored setting takes precedence over the built-in address, so a leftover one has to go
        // before the default can be checked.
        PlayerPrefs::DeleteKey(c.key);
        EXPECT_EQ(HotUpdataManager::ServerAddress(type), c.defaultAddress) << c.key;
        PlayerPrefs::SetString(c.key, "http://10.1.2.3:8080");
        EXPECT_EQ(HotUpdataManager::ServerAddress(type), "http://10.1.2.3:8080") << c.key;
        // ServerAddress takes the type as an argument, while ResourcesIPAddress asks this
        // callback; both must arrive at the same setting.
        HotUpdataManager::currentNetType = [type] { return type; };
        EXPECT_EQ(HotUpdataManager::ResourcesIPAddress(), "http://10.1.2.3:8080") << c.key;
        PlayerPrefs::DeleteKey(c.key);
    }
    // Values just below and just above the known types give an empty address instead of an
    // exception.
    for (int outside : {-1, 3}) {
        HotUpdataManager::currentNetType = [outside] { return outside; };
        EXPECT_EQ(HotUpdataManager::ResourcesIPAddress(), "");
    }
    HotUpdataManager::currentNetType = nullptr;
    EXPECT_EQ(HotUpdataManager::ResourcesIPAddress(), ""); // no network type known
    PlayerPrefs::Save();                                   // while this test's data folder is there
}

// The one form in which a listed name is stored, fetched and read back.
TEST(HotStoredName, DropsLeadingSeparatorsReadsBackslashesAsSlashesAndRefusesWhatLeaves) {
    struct Row {
        const char* name;
        std::optional<std::string> stored;
    };
    // Single dots and empty parts vanish, so a/./b//c becomes a/b/c. A part that is exactly two
    // dots is refused even where the path would stay inside, as in a\..\b, while ..a is an
    // ordinary name. Names that end in a separator or come out empty are refused because they name
    // no file. Blanks and characters such as # and % stay as they are, without URL encoding.
    for (const Row& row : {
             Row{"DLL/HotFix_Project.dll", "DLL/HotFix_Project.dll"},
             Row{"/DLL/a.dll", "DLL/a.dll"},
             Row{"\\/DLL\\a.dll", "DLL/a.dll"},
             Row{"a/./b//c", "a/b/c"},
             Row{"a b#?%/c", "a b#?%/c"},
             Row{"..a/b..", "..a/b.."},
             Row{"../a", std::nullopt},
             Row{"a/../../b", std::nullopt},
             Row{"a\\..\\b", std::nullopt},
             Row{"c:/a", std::nullopt},
             Row{"a/", std::nullopt},
             Row{"", std::nullopt},
             Row{"/", std::nullopt},
             Row{"./.", std::nullopt},
         }) {
        EXPECT_EQ(HotDataContext::StoredName(row.name), row.stored) << row.name;
    }
}

TEST_F(HotIndex, AnEntryPutIntoTheIndexByHandIsCheckedWhenJoined) {
    // One valid entry gives the index something to build from; the bad one is added afterwards.
    WriteList({{.name = "Config/ok.pbd"}});
    auto& index = *HotDataContext::Instance();
    auto bad = std::make_shared<LevelVersionData>();
    bad->name = "Config/x.pbd";
    bad->md5 = "../../../outside";
    bad->IsMd5Name = true;
    // Writing to the dictionary goes round the check made while the list is parsed, so the path
    // has to be checked again when it is joined to the hot folder.
    index.m_LevelVersionDic["Config/x.pbd"] = bad; // the index is a public field, reachable by name
    EXPECT_EQ(HotWWW::NewURl("Config/x.pbd"), "");
    EXPECT_TRUE(Logged("leaves the hot folder"));
    // A refused entry must not be remembered either, or a later request could take it from the
    // cache unchecked.
    EXPECT_FALSE(HotWWW::dicUrlOrVersionData.contains("Config/x.pbd"));
    EXPECT_FALSE(AssetBundleManager::BytesFromVersionData(*bad));
}

} // namespace
} // namespace garrison::testing

namespace garrison::testing {
namespace {

// The game assembly reaches these by name; a member missing from reflection fails only at run time there.
TEST(HotReflection, MembersReachedByNameAreDeclared) {
    // Field also stands for properties and constants, since FindField finds all of them. Names are
    // compared as spelled, so correcting a spelling such as payIPAddrees in the class breaks the
    // callers that use the string.
    enum Kind { Field, Method };
    struct Case {
        const char* type;
        const char* member;
        Kind kind;
    } cases[] = {
        {"HotDataContext", "keyLength", Field},
        {"HotDataContext", "HotDirector", Field},
        {"HotDataContext", "Assetbundles", Field},
        {"HotDataContext", "sceneExten", Field},
        {"HotDataContext", "Instance", Field},
        {"HotDataContext", "IsHotUpdate", Field},
        {"HotDataContext", "streamingReadPath", Field},
        {"HotDataContext", "FileReadPath", Field},
        {"HotDataContext", "m_LevelVersionDic", Field},
        {"HotDataContext", "dicResourcesList", Field},
        {"HotDataContext", "DecryptBytes", Method},
        {"HotDataContext", "GetVersionData", Method},
        {"HotDataContext", "LoadStreamingByte", Method},
        {"LevelVersionData", "RealName", Field},
        {"LevelVersionData", "IsUseEncryption", Field},
        {"HotWWW", "trimChar", Field},
        {"HotWWW", "dicUrlOrNewUrl", Field},
        {"HotWWW", "dicUrlOrVersionData", Field},
        {"HotWWW", "bytes", Field},
        {"HotWWW", "NewURl", Method},
        {"HotUpdata.HotUpdataManager", "openHotUpdata", Field},
        {"HotUpdata.HotUpdataManager", "payIPAddrees", Field},
        {"HotUpdata.HotUpdataManager", "ResourcesIPAddress", Field},
        {"HotUpdata.HotUpdataManager", "currentNetType", Field},
        {"HotResources", "asyncLoadUpdate", Field},
        {"HotResources", "Load", Method},
        {"HotResources", "LoadAll", Method},
        {"HotResources", "LoadAsync", Method},
        {"HotResources", "BuiltInPath", Method},
        {"HotResources", "BundleKey", Method},
        {"AssetBundleManager", "Instance", Field},
        {"AssetBundleManager", "cacheAbDic", Field},
        {"AssetBundleManager", "downTempDic", Field},
        {"AssetBundleManager", "dicLoadSwitch", Field},
        {"AssetBundleManager", "m_ResourceRequest", Field},
        {"AssetBundleManager", "asyncLoadUpdate", Field},
        {"AssetBundleManager", "DepthRely", Method},
        {"AssetBundleManager", "AddResourcesAsynLoadEvent", Method},
        {"AssetBundleManager", "Clears", Method},
        {"AssetBundleManager.LoadSwitch", "Off", Method},
        {"ResourcesManager", "spritePrefabPrefix", Field},
        {"ResourcesManager", "loadingAnimal", Field},
        {"ResourcesManager", "AddChild", Method},
        {"ResourcesManager", "LoadSprite", Method},
        {"ResourcesManager", "LoadUiPrefab", Method},
        {"ResourcesManager", "LoadPrefab", Method},
        {"ResourcesManager", "LoadSprites", Method},
        {"ResourcesManager.SpritePrefabPath", "ARMYGROUP_ARMYICON", Field},
        {"ResourcesManager.SpritePrefabPath", "ItemSource", Field},
        {"HotAssetSource", "Load", Method},
    };
    for (const auto& c : cases) {
        const TypeInfo* type = TypeInfo::Find(c.type);
        ASSERT_TRUE(type) << c.type;
        // A method name can have several overloads, so any one of them is enough here; parameter
        // counts are checked separately below.
        if (c.kind == Method)
            EXPECT_FALSE(type->FindMethods(c.member).empty()) << c.type << "." << c.member;
        else
            EXPECT_TRUE(type->FindField(c.member)) << c.type << "." << c.member;
    }
    // Both forms of a bundle load, with and without an answer callback, go by the one name.
    EXPECT_TRUE(TypeInfo::Find("AssetBundleManager")->FindMethod("Load", 1));
    // The second argument of FindMethod is the parameter count, which tells the two forms of Load
    // apart.
    EXPECT_TRUE(TypeInfo::Find("AssetBundleManager")->FindMethod("Load", 2));
}

// Constants are fields, not properties, and carry their values.
TEST(HotReflection, ConstantsAreFieldsWithTheirValues) {
    struct Case {
        const char* type;
        const char* member;
        Value value;
    } cases[] = {
        {"HotDataContext", "keyLength", ToValue(16)},
        {"HotDataContext", "OhtersDirector", ToValue(std::string("Ohters"))},
        {"HotDataContext", "resourcesAbName", ToValue(std::string("assets.resources."))},
        {"ResourcesManager", "spritePrefabPrefix", ToValue(std::string("SpritePrefabs/"))},
        {"ResourcesManager.SpritePrefabPath", "ARMYGROUP_ARMYICON", ToValue(std::string("ArmyGroup/ArmyIcon/"))},
        {"HotUpdata.HotUpdataManager", "kPayAddressQuery",
         ToValue(std::string("/GamePay/index.php/svrconfigApi/svrpath_new?pt={0}&ver={1}"))},
    };
    // An empty Value stands for the missing object when a static field is read. The constants must
    // be read-only as well, so that a caller by name cannot change them for everyone.
    for (const auto& c : cases) {
        const FieldInfo* field = TypeInfo::Find(c.type)->FindField(c.member);
        ASSERT_TRUE(field) << c.member;
        EXPECT_TRUE(field->isStatic) << c.member;
        EXPECT_FALSE(field->isProperty) << c.member;
        EXPECT_TRUE(field->readOnly) << c.member;
        EXPECT_EQ(field->Get(Value()), c.value) << c.member;
    }
    // Handled apart from the table because it holds a list, which is converted back to a vector
    // before it is compared.
    const FieldInfo* trim = TypeInfo::Find("HotWWW")->FindField("trimChar");
    ASSERT_TRUE(trim);
    EXPECT_FALSE(trim->isProperty);
    EXPECT_EQ(FromValue<std::vector<char>>(trim->Get(Value())), (std::vector<char>{'/', '\\'}));
}

TEST_F(HotIndex, ReflectedFormsAnswerNullWhereThePartSaysNull) {
    WriteList({{.name = "Config/a.txt"}});
    Write(HotFolder() / "Config" / "a.txt", std::string("abc"));
    const TypeInfo& bundles = *TypeInfo::Find("AssetBundleManager");
    auto manager = AssetBundleManager::Instance();
    // Wraps the manager as the target object for the instance methods invoked below; static ones
    // get an empty Value instead.
    Value self = Value::OfObject(manager.Get());
    const TypeInfo& bytesType = TypeOf<std::vector<uint8_t>>();

    const MethodInfo* loadByte = bundles.FindMethod("LoadByte", 1);
    ASSERT_TRUE(loadByte);
    // The declared result is the plain byte vector, so a caller by name does not meet an optional:
    // a file that is not there comes back as a null Value.
    EXPECT_EQ(loadByte->result, &bytesType);
    Value listed[] = {ToValue(std::string("Config/a.txt"))};
    EXPECT_EQ(FromValue<std::vector<uint8_t>>(loadByte->Invoke(self, listed)), (std::vector<uint8_t>{'a', 'b', 'c'}));
    Value unlisted[] = {ToValue(std::string("Config/none.txt"))};
    EXPECT_TRUE(loadByte->Invoke(self, unlisted).IsNull());
    Value leading[] = {ToValue(std::string("\\Config/a.txt"))};
    EXPECT_FALSE(loadByte->Invoke(self, leading).IsNull()) << "loaders strip a leading separator";

    const MethodInfo* asset = bundles.FindMethod("GetAbObject", 3);
    ASSERT_TRUE(asset);
    // A null that still carries the bundle type, so the argument fits the parameter and the
    // unknown type name is what makes the call fail.
    Value unknownType[] = {Value::Null(TypeOf<AssetBundleManager::Bundle>()), ToValue(std::string("a")),
                           ToValue(std::string("NoSuchType"))};
    // A wrong type name is a caller's mistake and throws, unlike a missing file, which answers
    // null.
    EXPECT_THROW(asset->Invoke(Value(), unknownType), std::invalid_argument);

    const MethodInfo* streaming = TypeInfo::Find("HotDataContext")->FindMethod("LoadStreamingByte", 1);
    ASSERT_TRUE(streaming);
    EXPECT_EQ(streaming->result, &bytesType);
    EXPECT_TRUE(streaming->Invoke(Value(), unlisted).IsNull());

    Value context = ToValue(HotDataContext::Instance());
    // Reads the dictionary through its property on the context object. The Value refers to the
    // index's own map, so the removal below changes the index itself.
    Value list = TypeInfo::Find("HotDataContext")->FindField("LevelVersionDic")->Get(context);
    // The key must exist for this to answer true; the type's map operations work without knowing
    // the element types.
    EXPECT_TRUE(list.Type()->map->remove(list.Ptr(), ToValue(std::string("Config/a.txt"))));
    EXPECT_FALSE(HotDataContext::Instance()->LevelVersionDic().contains("Config/a.txt")) << "a view, not a copy";
    const MethodInfo* folder = TypeInfo::Find("HotDataContext")->FindMethod("ResourcesDirectorData", 1);
    Value noFolder[] = {ToValue(std::string("hotupdate.none"))};
    // The method answers an unknown folder with a null pointer, which has to arrive as a null
    // Value.
    EXPECT_TRUE(folder->Invoke(context, noFolder).IsNull());
}

TEST_F(HotIndex, HotWWWIsConstructedByNameAndTheSwitchHasItsNamespace) {
    WriteList({{.name = "Config/a.txt"}});
    Write(HotFolder() / "Config" / "a.txt", std::string("abc"));
    const TypeInfo& type = *TypeInfo::Find("HotWWW");
    // Constructors are found under the name .ctor and told apart by parameter count, here the
    // single address.
    const MethodInfo* constructor = type.FindMethod(".ctor", 1);
    ASSERT_TRUE(constructor);
    EXPECT_TRUE(constructor->isConstructor);
    Value url[] = {ToValue(std::string("Config/a.txt"))};
    // Taken out as a shared pointer, which keeps the request alive while the frames below complete
    // it.
    auto www = FromValue<std::shared_ptr<HotWWW>>(constructor->Invoke(Value(), url));
    ASSERT_TRUE(www);
    for (int i = 0; i < 100 && www->keepWaiting(); ++i)
        Frames(1);
    EXPECT_EQ(www->text(), "abc");

    const TypeInfo* manager = TypeInfo::Find("HotUpdata.HotUpdataManager");
    ASSERT_TRUE(manager);
    EXPECT_EQ(manager->nameSpace, "HotUpdata");
    EXPECT_EQ(manager->name, "HotUpdataManager");
    // The short name and the name with its namespace must give the same TypeInfo object, not two
    // equal ones, since types are compared by pointer.
    EXPECT_EQ(TypeInfo::Find("HotUpdataManager"), manager) << "scenes name components by their short name";
}

} // namespace
} // namespace garrison::testing
