// garrison-tool pack with hot content: the hot folder, the resource server's folder, and the client's loaders
// reading what it wrote.

#include "tool_run.h"
#include "world_fixture.h"

#include "common/resources/asset_bundle_manager.h"
#include "common/resources/hot_data_context.h"
#include "common/resources/hot_resources.h"
#include "common/resources/lzma_package_tool.h"
#include "engine/content.h"
#include "engine/content/template.h"
#include "engine/platform/application.h"
#include "engine/platform/asset_bundle.h"
#include "engine/platform/resources.h"
#include "engine/scene.h"
#include "engine/scene_object.h"
#include "engine/transform.h"

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>

namespace garrison::testing {
namespace {

namespace fs = std::filesystem;

// The digest is 16 bytes, so the result is 32 lower-case hex digits. That is the form of the md5
// attribute in the list and of the bundle hashes in the manifest, so the tests can compare the
// strings directly.
std::string Md5(const std::string& bytes) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_md5(), nullptr);
    std::string hex;
    for (unsigned int i = 0; i < length; ++i)
        hex += fmt::format("{:02x}", digest[i]);
    return hex;
}

// Every byte gives two digits, leading zero included, so a 16-byte key becomes the 32 digits that
// openssl takes after -K and -iv. The loop variable is unsigned so that bytes from 0x80 up don't
// turn negative.
std::string Hex(const std::string& bytes) {
    std::string hex;
    for (unsigned char c : bytes)
        hex += fmt::format("{:02x}", c);
    return hex;
}

// Collects the command's standard output. The append takes an explicit length, so binary output
// with zero bytes in it, such as a decrypted bundle, comes back whole. The exit status is not
// returned: callers judge a command by the text it gave.
std::string Shell(const std::string& command) {
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return "";
    std::string out;
    char buffer[4096];
    while (size_t n = fread(buffer, 1, sizeof buffer, pipe))
        out.append(buffer, n);
    pclose(pipe);
    return out;
}

// These are names as the version list has them. A resource's bundle name is its path in lower case
// with dots for slashes and the kind after an underscore:
// Resources/HotUpdate/UI/Panel.template.json gives assets.resources.hotupdate.ui.panel_prefab.ab,
// and flag.svg ends in flag_png.
constexpr const char* kPanelBundle = "Assetbundles/Resources/assets.resources.hotupdate.ui.panel_prefab.ab";
constexpr const char* kFlagBundle = "Assetbundles/Resources/assets.resources.hotupdate.art.flag_png.ab";
constexpr const char* kNotesBundle = "Assetbundles/Resources/assets.resources.hotupdate.ui.notes_txt.ab";
// The folder's spelling is part of the name the packer writes, so it has to stay as it is here.
constexpr const char* kCommonBundle = "Assetbundles/Ohters/common.ab";
// The listed name only. The pack stores this bundle under its md5, so its file must be looked up
// through the entry's RealName().
constexpr const char* kSceneBundle = "Assetbundles/Scenes/assets.scenes.battle_scene.ab";

// A small source with every kind of hot content: a template that needs an image of another bundle and one of
// a shared bundle, a text, a hot scene, an encrypted assembly and md5-named scene bundles.
class HotPack : public WorldTest {
protected:
    // The process id keeps test processes running side by side out of each other's folders, and
    // the removal clears what an earlier run with the same id may have left.
    void SetUp() override {
        WorldTest::SetUp();
        dir = fs::temp_directory_path() / ("garrison-hot-pack-" + std::to_string(getpid()));
        fs::remove_all(dir);
        Write("settings.json", R"({"firstScene": "Demo"})");
        Write("Scenes/Demo.scene.json", R"({"objects": [{"name": "Start"}]})");
        // Battle places the Panel template under Hall and names it Board. That reference is what
        // makes the scene's bundle depend on the panel's bundle.
        Write("Scenes/Battle.scene.json",
              R"({"objects": [{"name": "Hall", "children": [{"template": "HotUpdate/UI/Panel", "name": "Board"}]}]})");
        // The two sprites are chosen to give both kinds of dependency: flag has a bundle of its
        // own, while dot lies in the Common folder that hot.json puts into the shared common.ab.
        Write("Resources/HotUpdate/UI/Panel.template.json",
              R"({"components": [{"type": "SpriteRenderer", "sprite": "HotUpdate/Art/flag"}],
                  "children": [{"name": "Badge", "components": [
                      {"type": "SpriteRenderer", "sprite": "HotUpdate/Common/dot"}]}]})");
        Write(
            "Resources/HotUpdate/Art/flag.svg",
            R"(<svg xmlns="http://www.w3.org/2000/svg" width="8" height="4"><rect width="8" height="4" fill="#f00"/></svg>)");
        Write(
            "Resources/HotUpdate/Common/dot.svg",
            R"(<svg xmlns="http://www.w3.org/2000/svg" width="2" height="2"><rect width="2" height="2" fill="#0f0"/></svg>)");
        Write("Resources/HotUpdate/UI/Notes.txt", "hot words\n");
        // 3000 + 8 = 3008 bytes, an exact multiple of 16, so encryption has to add a whole block
        // of padding.
        Write("HotUpdate/DLL/Game.dll", std::string(3000, 'x') + "assembly");
        // The patterns match listed names. They leave the manifest, common.ab and the scene bundle
        // unencrypted, and only the scene bundle gets an md5 name, so encrypted, plain and renamed
        // files all occur in one pack.
        Write("HotUpdate/hot.json", R"({"version": "2.0.1", "scenes": ["Battle"], "shared": {"common.ab": "Common"},
            "encrypt": ["DLL/*", "Assetbundles/Resources/*"], "md5Name": ["Assetbundles/Scenes/*"]})");
    }
    // The fixture's own folder goes first and the base class last, the reverse of SetUp.
    void TearDown() override {
        fs::remove_all(dir);
        WorldTest::TearDown();
    }

    // Replaces a file that is already there, which the tests use to change a source between packs.
    // The stream is a temporary, so the file is closed when the statement ends and the tool sees
    // all of it.
    void Write(const std::string& relative, const std::string& text) const {
        fs::path file = dir / "source" / relative;
        fs::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << text;
    }
    // All names are folders below dir. Without a server name the option is left out and only the
    // application folder is asked for. Nothing is checked here: each caller looks at the status
    // itself.
    ToolRun Pack(const std::string& app, const std::string& server = "", const std::string& environment = "") const {
        std::string arguments = "pack " + (dir / "source").string() + " " + (dir / app).string();
        if (!server.empty()) arguments += " --server " + (dir / server).string();
        return RunTool(arguments, environment);
    }
    // Fixed to the output named "app"; a test that packs to another name has to build its own
    // path.
    fs::path Shipped() const { return dir / "app" / "StreamingAssets" / "HotUpdate"; }
    // Holds files only after a Pack whose second argument is "server".
    fs::path Served() const { return dir / "server" / "androidRes"; }

    fs::path dir;
};

TEST_F(HotPack, ListsEveryHotFileAsStoredInBothFolders) {
    ToolRun run = Pack("app", "server");
    ASSERT_EQ(run.status, 0) << run.output;

    std::string shippedList = Read(Shipped() / "LevelVersion.xml");
    std::string servedList = Read(Served() / "LevelVersion.xml");
    auto entries = HotDataContext::ParseVersionXML(shippedList);
    std::vector<std::string> names;
    for (auto& [name, entry] : entries)
        names.push_back(name);
    // The expected names are in plain byte order, which is also the order the parsed entries are
    // walked in. The list does not contain itself.
    EXPECT_EQ(names, (std::vector<std::string>{"Assetbundles/Assetbundles", kCommonBundle, kFlagBundle, kNotesBundle,
                                               kPanelBundle, kSceneBundle, "DLL/Game.dll"}));

    std::map<std::string, std::string> shipped = Snapshot(Shipped());
    std::map<std::string, std::string> served = Snapshot(Served());
    EXPECT_EQ(shipped.size(), entries.size() + 1); // and the list
    for (auto& [name, entry] : entries) {
        SCOPED_TRACE(name);
        // Indexing the snapshot with a missing name would quietly add an empty string, so the
        // check below is what catches a file that is listed but not stored.
        const std::string stored = shipped[entry->RealName()];
        ASSERT_FALSE(stored.empty());
        // The md5 and size describe the stored bytes, after encryption, not the source.
        EXPECT_EQ(entry->md5, Md5(stored));
        // Kilobytes are rounded up: 1024 bytes give 1 and 1025 give 2.
        EXPECT_EQ(entry->size, static_cast<int>((stored.size() + 1023) / 1024));
        EXPECT_EQ(served[entry->RealName()], stored);
        EXPECT_EQ(entry->version, "2.0.1");
        EXPECT_EQ(entry->IsUseEncryption, name == "DLL/Game.dll" || name.starts_with("Assetbundles/Resources/"));
        EXPECT_EQ(entry->IsMd5Name, name.starts_with("Assetbundles/Scenes/"));
    }
    // Only the last part of the path is replaced by the md5; the folder stays.
    EXPECT_EQ(entries[kSceneBundle]->RealName(), "Assetbundles/Scenes/" + entries[kSceneBundle]->md5);
    EXPECT_EQ(entries["DLL/Game.dll"]->size, 3); // 3008 bytes of plain text, padded to 3024 and the trailer: 3040

    // The list's own lines, as the version check writes and compares them.
    EXPECT_TRUE(shippedList.starts_with("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<levelversion>\n"
                                        "<appversion name=\"appversion\">2.0.1</appversion>\n<level name="));
    // No newline follows the closing tag, and since the lists are compared as whole strings, one
    // added at the end would matter.
    EXPECT_TRUE(shippedList.ends_with("</level>\n</levelversion>"));
    EXPECT_NE(shippedList.find("<level name=\"DLL/Game.dll\" sizeKB=\"3\" md5=\"" + entries["DLL/Game.dll"]->md5 +
                               "\" IsUseEncryption=\"True\" IsMd5Name=\"False\">2.0.1</level>\n"),
              std::string::npos);

    // The server's list differs only in describing the whole-package archive.
    std::string archive = served["appversion"];
    // An empty string here means the archive was not written, as the snapshot's index adds missing
    // names.
    ASSERT_FALSE(archive.empty());
    std::string line = fmt::format("<appversion name=\"appversion\" sizeKB=\"{}\" md5=\"{}\">2.0.1</appversion>",
                                   (archive.size() + 1023) / 1024, Md5(archive));
    std::string expected = shippedList;
    // Cuts from the start of the appversion element up to the newline before the first level line,
    // so that one line is swapped and every other byte must be equal in both lists.
    size_t from = expected.find("<appversion"), to = expected.find("\n<level name");
    expected.replace(from, to - from, line);
    EXPECT_EQ(servedList, expected);
    EXPECT_EQ(served.size(), shipped.size() + 1); // and the archive
}

TEST_F(HotPack, SecondPackGivesTheSameBytesAndLeavesUnchangedFilesAlone) {
    ASSERT_EQ(Pack("app", "server").status, 0);
    auto app = Snapshot(dir / "app");
    auto server = Snapshot(dir / "server");
    // Taken before any repack, to compare with the file's time after the third pack into the same
    // folder.
    struct stat before {};
    ASSERT_EQ(stat((Shipped() / kPanelBundle).c_str(), &before), 0);

    // Elsewhere, in another time zone and a little later: nothing of the clock or the machine gets in.
    sleep(1);
    // This zone is 14 hours ahead of UTC, so local time and often the date differ from the first
    // run, and the second of sleep moves the clock even in whole seconds. Other output folders
    // show that paths don't get in either.
    ToolRun elsewhere = Pack("app2", "server2", "TZ=Pacific/Kiritimati");
    ASSERT_EQ(elsewhere.status, 0) << elsewhere.output;
    EXPECT_EQ(Snapshot(dir / "app2"), app);
    EXPECT_EQ(Snapshot(dir / "server2"), server);

    ASSERT_EQ(Pack("app", "server").status, 0);
    EXPECT_EQ(Snapshot(dir / "app"), app);
    struct stat after {};
    ASSERT_EQ(stat((Shipped() / kPanelBundle).c_str(), &after), 0);
    // Equal bytes alone could also come from rewriting the file. An unchanged modification time,
    // down to the nanosecond, shows it was left alone.
    EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
    EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);

    // A changed source changes its own bundle, the list and the manifest, and nothing else.
    Write("Resources/HotUpdate/UI/Notes.txt", "other words\n");
    ASSERT_EQ(Pack("app", "server").status, 0);
    auto changed = Snapshot(dir / "app");
    std::vector<std::string> differ;
    // A name that is new in the second snapshot is compared with an empty string, so an added file
    // with content counts as a difference too.
    for (const auto& [name, bytes] : changed)
        if (app[name] != bytes) differ.push_back(name);
    // The notes are there twice, as the built-in copy and as the bundle. The manifest changes
    // because it holds the bundle's hash, the list because it holds the md5 of both. The order is
    // that of the snapshot.
    std::vector<std::string> expected{
        "Resources/HotUpdate/UI/Notes.txt", "StreamingAssets/HotUpdate/Assetbundles/Assetbundles",
        std::string("StreamingAssets/HotUpdate/") + kNotesBundle, "StreamingAssets/HotUpdate/LevelVersion.xml"};
    EXPECT_EQ(differ, expected);
}

// The list has to come from the sources of this run and not from what lies in the output folder,
// or a removed resource would stay listed.
TEST_F(HotPack, RepackOverAnOutputListsOnlyTheSourcesThatRemain) {
    ASSERT_EQ(Pack("app").status, 0);
    fs::remove(dir / "source" / "Resources/HotUpdate/UI/Notes.txt");
    ASSERT_EQ(Pack("app").status, 0);
    EXPECT_TRUE(fs::exists(dir / "app" / "Resources/HotUpdate/UI/Notes.txt")); // left in place, as every output
    auto entries = HotDataContext::ParseVersionXML(Read(Shipped() / "LevelVersion.xml"));
    EXPECT_FALSE(entries.contains(kNotesBundle));
    EXPECT_TRUE(entries.contains(kPanelBundle));
}

TEST_F(HotPack, OpensslDecryptsTheStoredFiles) {
    ASSERT_EQ(Pack("app").status, 0);
    auto entries = HotDataContext::ParseVersionXML(Read(Shipped() / "LevelVersion.xml"));
    // One raw file and one bundle, so both kinds of encrypted content are opened by a program that
    // shares no code with the packer.
    for (const char* name : {"DLL/Game.dll", kPanelBundle}) {
        SCOPED_TRACE(name);
        std::string stored = Read(Shipped() / entries[name]->RealName());
        // The subtractions of 16 below are unsigned and would wrap around on a shorter file.
        ASSERT_GT(stored.size(), 16u);
        // The stored file is the ciphertext followed by a 16-byte trailer, and that trailer serves
        // as both key and initialization vector. It has to be cut off before openssl gets the
        // rest.
        std::string key = Hex(stored.substr(stored.size() - 16));
        fs::path cipher = dir / "cipher.bin";
        std::ofstream(cipher, std::ios::binary) << stored.substr(0, stored.size() - 16);
        // openssl checks and removes the padding, so the output should be exactly the bytes before
        // encryption.
        std::string plain = Shell("openssl enc -d -aes-128-cbc -K " + key + " -iv " + key + " -in " + cipher.string());
        if (std::string(name) == "DLL/Game.dll") {
            EXPECT_EQ(plain, std::string(3000, 'x') + "assembly");
        } else {
            // A zip whose digest the manifest gives as the bundle's hash.
            EXPECT_EQ(plain.substr(0, 4), std::string("PK\3\4"));
            // No encrypt pattern matches the manifest's bundle, so its stored bytes can be loaded
            // as they are.
            std::string stored = Read(Shipped() / "Assetbundles/Assetbundles");
            auto bundle = AssetBundle::LoadFromMemory(std::vector<uint8_t>(stored.begin(), stored.end()), "manifest");
            ASSERT_TRUE(bundle);
            auto manifest = bundle->LoadAsset<AssetBundleManifest>("AssetBundleManifest");
            ASSERT_TRUE(manifest);
            // The hash here is the md5 of the unencrypted bundle, while the version list gives the
            // md5 of the encrypted file. The two differ for the same bundle and can't be swapped.
            // The manifest also names bundles without their folder.
            EXPECT_EQ(manifest->GetAssetBundleHash("assets.resources.hotupdate.ui.panel_prefab.ab"), Md5(plain));
            EXPECT_EQ(manifest->GetDirectDependencies("assets.resources.hotupdate.ui.panel_prefab.ab"),
                      (std::vector<std::string>{"assets.resources.hotupdate.art.flag_png.ab", "common.ab"}));
            // Only direct dependencies are given: the flag and common bundles, which the scene
            // needs through the panel, are not repeated here.
            EXPECT_EQ(manifest->GetDirectDependencies("assets.scenes.battle_scene.ab"),
                      (std::vector<std::string>{"assets.resources.hotupdate.ui.panel_prefab.ab"}));
            bundle->Unload(false);
        }
    }
}

TEST_F(HotPack, ArchiveHoldsThePackagesListThenEveryStoredFile) {
    ASSERT_EQ(Pack("app", "server").status, 0);
    std::string list = Read(Shipped() / "LevelVersion.xml");
    auto entries = HotDataContext::ParseVersionXML(list);
    std::string archive = Read(Served() / "appversion");

    // The header xz writes: the properties of preset 6 and an unknown size.
    ASSERT_GT(archive.size(), 13u);
    // Thirteen bytes: one for the properties, four for the dictionary size, low byte first
    // (0x00800000, 8 MiB), and eight of ff for the unknown length.
    EXPECT_EQ(Hex(archive.substr(0, 13)), "5d00008000ffffffffffffffff");

    // A vector of pairs rather than a map, because the order of the files in the archive is part
    // of what is tested.
    std::vector<std::pair<std::string, std::string>> found;
    bool whole = LzmaPackageTool::DecompressToFiles(
        std::vector<uint8_t>(archive.begin(), archive.end()), [&](std::string name, std::vector<uint8_t> bytes) {
            found.emplace_back(name, std::string(bytes.begin(), bytes.end()));
            return true;
        });
    EXPECT_TRUE(whole);
    ASSERT_EQ(found.size(), entries.size() + 1);
    // The archive carries the shipped list. The served one could not be inside, since it states
    // the md5 and size of this very archive.
    EXPECT_EQ(found[0], std::make_pair(std::string("LevelVersion.xml"), list));
    // Starts at 1 because the list takes place 0; the rest follow in the order of the list's
    // entries.
    size_t i = 1;
    for (auto& [name, entry] : entries) {
        // Files are archived under their listed names, also the scene bundle, whose bytes on disk
        // have to be read through RealName().
        EXPECT_EQ(found[i].first, name);
        EXPECT_EQ(found[i].second, Read(Shipped() / entry->RealName())) << name;
        ++i;
    }
    // And xz itself reads it.
    std::string decoded = Shell("xz --format=lzma -dc " + (Served() / "appversion").string());
    // Each name is preceded by its length: "LevelVersion.xml" has 16 characters, hence the byte
    // 0x10 and 17 bytes compared.
    EXPECT_EQ(decoded.substr(0, 17), "\x10LevelVersion.xml");
}

// The client's side: the shipped hot folder, copied into the data folder as the version check does on a first
// run, serves resources and scenes from its bundles. The built-in copies of what is loaded are removed, so
// only the bundles can answer.
TEST_F(HotPack, FrameworkLoadsResourcesAndScenesFromThePackedBundles) {
    ToolRun run = Pack("app");
    ASSERT_EQ(run.status, 0) << run.output;
    fs::path app = dir / "app";
    fs::path data = dir / "data";
    fs::create_directories(data);
    fs::copy(Shipped(), data / "HotUpdate", fs::copy_options::recursive);
    fs::remove(app / "Resources/HotUpdate/UI/Notes.txt");
    fs::remove(app / "Scenes/Battle.scene.json");

    // Root, data path, hot-update flag and instances are shared by the whole process, so the old
    // paths are kept here and put back at the end for the tests that follow.
    fs::path previousRoot = Content::Root();
    std::string previousData = Application::persistentDataPath();
    Content::SetRoot(app);
    Application::SetPersistentDataPath(data.string());
    // Resources already in the cache could answer in place of the bundles.
    Resources::Clear();
    HotDataContext::IsHotUpdate = true;
    // Drops an instance made for another data folder, whose index would not fit the files copied
    // above.
    HotDataContext::SetInstance(nullptr);

    // The name is relative to Resources/HotUpdate and has no extension.
    auto notes = HotResources::Load<TextAsset>("UI/Notes");
    ASSERT_TRUE(notes);
    EXPECT_EQ(notes->text, "hot words\n");

    // The template's bundle comes with the bundles of the images it shows, dependencies first.
    Value panel = HotResources::Load("UI/Panel");
    ASSERT_FALSE(panel.IsNull() || panel.IsVoid());
    EXPECT_TRUE(FromValue<std::shared_ptr<Template>>(Resources::Convert(panel, TypeOf<std::shared_ptr<Template>>())));
    // The cache is keyed by the listed name with its folder, as in the constants above, not by the
    // short name the manifest uses.
    auto& cache = AssetBundleManager::Instance()->cacheAbDic;
    for (const char* bundle : {kPanelBundle, kFlagBundle, kCommonBundle}) {
        // Asked before the index below, which would itself add a missing key.
        ASSERT_TRUE(cache.contains(bundle)) << bundle;
        EXPECT_TRUE(cache[bundle]) << bundle;
    }

    // The scene is found by name in the index, its md5-named bundle loaded, and then loaded like any scene.
    VersionEntry scene = HotDataContext::Instance()->GetSceneVerData("Battle");
    ASSERT_TRUE(scene);
    // The bundle has to be loaded before the scene is asked for, since the built-in
    // Battle.scene.json is gone.
    ASSERT_TRUE(AssetBundleManager::Instance()->Load(scene->name));
    SceneLoader::LoadNow("Battle", LoadSceneMode::Single);
    // Board is the name the scene gives the placed template and Badge is a child from the template
    // itself, so both the scene and the panel's bundle must have been read.
    EXPECT_TRUE(SceneObject::Find("Hall/Board"));
    EXPECT_TRUE(SceneObject::Find("Hall/Board/Badge"));

    // From here on the shared state is undone: the loaded bundles, the index, the flag and the
    // cache first, then the two saved paths.
    AssetBundleManager::Instance()->Clears();
    HotDataContext::SetInstance(nullptr);
    HotDataContext::IsHotUpdate = false;
    Resources::Clear();
    Content::SetRoot(previousRoot);
    Application::SetPersistentDataPath(previousData);
}

TEST_F(HotPack, RefusesBadHotContentNamingFileAndKey) {
    // The file is relative to the source folder, and error is a part of the expected output rather
    // than all of it.
    struct Bad {
        const char* file;
        const char* text;
        const char* error;
    };
    // Each case breaks one rule in an otherwise good source. For example, notes.txt clashes with
    // the fixture's Notes.txt because bundle names are in lower case, and odd.v2.txt has one dot
    // too many for a resource's name.
    const Bad cases[] = {
        {"HotUpdate/hot.json", R"({"version": "2.0.1", "scene": []})",
         "HotUpdate/hot.json: scene: unknown key \"scene\""},
        {"HotUpdate/hot.json", R"({"version": "two"})", "HotUpdate/hot.json: version: expected dot-separated numbers"},
        {"HotUpdate/hot.json", R"({"version": "1", "scenes": ["Gone"]})",
         "HotUpdate/hot.json: scenes[0]: no scene \"Gone\" in Scenes"},
        {"HotUpdate/hot.json", R"({"version": "1", "shared": {"assets.resources.x.ab": "Common"}})",
         "HotUpdate/hot.json: shared.assets.resources.x.ab: a shared bundle's name"},
        {"Resources/HotUpdate/UI/Odd.template.json", R"({"components": [{"type": "Transform", "hp": 3}]})",
         "Resources/HotUpdate/UI/Odd.template.json: components[0].hp: unknown field \"hp\" of Transform"},
        {"Resources/HotUpdate/UI/Odd.template.json",
         R"({"components": [{"type": "SpriteRenderer", "sprite": "HotUpdate/Art/gone"}]})",
         "Resources/HotUpdate/UI/Odd.template.json: components[0].sprite: no"},
        {"Resources/HotUpdate/UI/odd.v2.txt", "x", "Resources/HotUpdate/UI/odd.v2.txt: a hot resource's name"},
        {"Resources/HotUpdate/UI/notes.txt", "x", "Resources/HotUpdate/UI/notes.txt: has the bundle name of"},
        {"HotUpdate/UI/Odd.template.json", "{}", "HotUpdate/UI/Odd.template.json: hot scenes belong in Scenes/"},
        {"HotUpdate/Assetbundles/x.ab", "x", "HotUpdate/Assetbundles/x.ab: this name belongs to what the packer"},
    };
    const std::string config = Read(dir / "source" / "HotUpdate/hot.json");
    for (const Bad& bad : cases) {
        SCOPED_TRACE(bad.error);
        Write(bad.file, bad.text);
        // A fresh output each time: files whose source is gone stay in an output.
        fs::remove_all(dir / "out");
        ToolRun run = Pack("out", "served");
        // Status 2 stands for bad content, as against 1 for a wrong call of the tool.
        EXPECT_EQ(run.status, 2) << run.output;
        EXPECT_NE(run.output.find(bad.error), std::string::npos) << run.output;
        // hot.json belongs to the fixture and gets its good text back. The other files were added
        // by their case and are removed, so no case sees the fault of the one before.
        if (std::string(bad.file) == "HotUpdate/hot.json")
            Write(bad.file, config);
        else
            fs::remove(dir / "source" / bad.file);
    }
    fs::remove_all(dir / "out");
    // With all cases undone the same source packs again, which shows that each refusal came from
    // its own file.
    ASSERT_EQ(Pack("out", "served").status, 0);

    // Hot files without hot.json would be dropped unseen.
    fs::remove(dir / "source" / "HotUpdate/hot.json");
    // The assembly is still in the source's HotUpdate folder, which is why this counts as bad
    // content.
    ToolRun unconfigured = Pack("out2");
    EXPECT_EQ(unconfigured.status, 2);
    EXPECT_NE(unconfigured.output.find("HotUpdate/hot.json is missing"), std::string::npos) << unconfigured.output;

    // Serving needs the hot folder's sources: a usage error, not bad content.
    fs::remove_all(dir / "source" / "HotUpdate");
    ToolRun unserved = Pack("out2", "served2");
    EXPECT_EQ(unserved.status, 1);
    EXPECT_NE(unserved.output.find("HotUpdate/hot.json is missing"), std::string::npos) << unserved.output;
}

TEST_F(HotPack, BuiltFilesJoinTheHotFolderUnderTheirListedNames) {
    // Lies beside the source folder, not in it, so it can only get into the pack through the
    // option.
    const fs::path built = dir / "built" / "Game.dll";
    fs::create_directories(built.parent_path());
    std::ofstream(built, std::ios::binary) << "built assembly";
    const std::string source = (dir / "source").string();
    // Put together by hand because Pack has no argument for --hot-file.
    ToolRun run = RunTool("pack " + source + " " + (dir / "app").string() + " --server " + (dir / "server").string() +
                          " --hot-file DLL/Built.dll=" + built.string());
    ASSERT_EQ(run.status, 0) << run.output;
    // Listed and stored like a source file, encrypted because hot.json says DLL/* are.
    const std::string list = Read(Shipped() / "LevelVersion.xml");
    EXPECT_NE(list.find(R"(name="DLL/Built.dll")"), std::string::npos) << list;
    EXPECT_EQ(Read(Shipped() / "DLL/Built.dll"), Read(Served() / "DLL/Built.dll"));
    // The 14 bytes of text fill no whole block: 14 / 16 * 16 is 0, plus 16 for the padded block
    // and 16 for the trailer makes 32.
    EXPECT_EQ(Read(Shipped() / "DLL/Built.dll").size(), std::string("built assembly").size() / 16 * 16 + 16 + 16);

    // A name that is taken or reserved counts as bad content, status 2. A file that can't be read
    // or an option without "=" is a wrong call, status 1.
    const struct {
        std::string option;
        int status;
        const char* error;
    } bad[] = {
        {"--hot-file DLL/Game.dll=" + built.string(), 2, "\"DLL/Game.dll\" is listed twice"},
        {"--hot-file LevelVersion.xml=" + built.string(), 2, "this name belongs to what the packer writes"},
        {"--hot-file DLL/Gone.dll=" + (dir / "gone.dll").string(), 1, "cannot read"},
        {"--hot-file DLL/NoFile.dll", 1, "expected NAME=FILE"},
    };
    for (const auto& b : bad) {
        SCOPED_TRACE(b.option);
        ToolRun refused = RunTool("pack " + source + " " + (dir / "refused").string() + " " + b.option);
        EXPECT_EQ(refused.status, b.status) << refused.output;
        EXPECT_NE(refused.output.find(b.error), std::string::npos) << refused.output;
    }
}

} // namespace
} // namespace garrison::testing
