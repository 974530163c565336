// The launcher's start-up: its device settings, the first frame offline (the box, and the login scene loading
// behind it), the logo images, and the game assembly taken from the installed hot files or the shipped copy,
// each checked against its list before the script host sees it, up to the login notice.

#include "launcher_fixture.h"

#include "engine/platform/screen.h"
#include "engine/render/texture.h"
#include "engine/scene.h"
#include "engine/time.h"
#include "engine/video/full_screen_video.h"
#include "engine/world.h"
#include "launch/crash_reporter.h"
#include "launch/level_version.h"

namespace garrison::testing {
namespace {

// A 1 x 1 picture.
constexpr char kPng[] =
    "\x89\x50\x4e\x47\x0d\x0a\x1a\x0a\x00\x00\x00\x0d\x49\x48\x44\x52\x00\x00\x00\x01\x00\x00\x00\x01\x08\x06\x00"
    "\x00\x00\x1f\x15\xc4\x89\x00\x00\x00\x0d\x49\x44\x41\x54\x78\xda\x63\x64\x60\xf8\x5f\x0f\x00\x02\x87\x01\x80"
    "\xeb\x47\xba\x92\x00\x00\x00\x00\x49\x45\x4e\x44\xae\x42\x60\x82";

constexpr const char* kAssembly = "DLL/HotFix_Project.dll";
constexpr const char* kErrorCodes = "PBData/PBErrorCode.pbd";

class Launching : public LauncherTest {
protected:
    static std::string ActiveSceneRoot() {
        auto roots = World::Get().ActiveScene().GetRootGameObjects();
        return roots.empty() ? "<none>" : roots[0]->name;
    }
    // Runs a routine of the launcher to its end.
    static void Run(Handle<LaunchManager> launcher, Routine routine) {
        RoutineHandle running = launcher->StartRoutine(std::move(routine));
        ASSERT_TRUE(RunUntil([&] { return !running || running->finished; }));
    }
    // The game's calls since the last look; empty without a loaded game.
    static std::string GameCalls() { return ScriptHostManager::isLoading() ? Game() : "<no game>"; }
    static Listed Assembly(bool encrypted, bool md5Name) {
        std::string dll = GameAssembly();
        return {
            .name = kAssembly, .stored = encrypted ? Encrypted(dll) : dll, .encrypted = encrypted, .md5Name = md5Name};
    }
    static Listed Other(const char* name) { return {.name = name, .stored = std::string("bytes of ") + name}; }
};

TEST_F(Launching, CreationSetsTheDeviceUpAndTheLauncherSurvivesSceneChanges) {
    Application::SetTargetFrameRate(60);
    Application::runInBackground = false;
    Screen::autorotateToPortrait = true;
    Write(Root() / "content" / "Scenes" / "Other.scene.json", R"({"objects": [{"name": "OtherRoot"}]})");
    Handle<LaunchManager> launcher = Launcher();

    EXPECT_EQ(LaunchManager::Instance(), launcher);
    EXPECT_EQ(Screen::sleepTimeout(), SleepTimeout::NeverSleep);
    EXPECT_EQ(Screen::orientation, ScreenOrientation::AutoRotation);
    EXPECT_TRUE(Screen::autorotateToLandscapeLeft);
    EXPECT_TRUE(Screen::autorotateToLandscapeRight);
    EXPECT_FALSE(Screen::autorotateToPortrait);
    EXPECT_FALSE(Screen::autorotateToPortraitUpsideDown);
    EXPECT_TRUE(Application::runInBackground);
    EXPECT_EQ(Application::targetFrameRate(), 45);

    SceneLoader::LoadScene("Other", LoadSceneMode::Single);
    Frames(2);
    EXPECT_EQ(ActiveSceneRoot(), "OtherRoot");
    EXPECT_TRUE(launcher);
}

TEST_F(Launching, OfflineWithoutAVideoTheFirstFrameShowsTheNetworkBoxAndTheLoginSceneStillLoads) {
    Application::SetInternetReachability(NetworkReachability::NotReachable);
    Write(Root() / "content" / "Scenes" / "LogIn.scene.json", R"({"objects": [{"name": "LoginRoot"}]})");
    Handle<LaunchManager> launcher = SceneObject::Create("LaunchManager")->AddComponent<LaunchManager>();
    ASSERT_TRUE(launcher->PlayVedio);

    ASSERT_TRUE(RunUntil([&] { return ActiveSceneRoot() == "LoginRoot"; }));
    EXPECT_TRUE(Logged("message box: 警告: 网络连接失败"));
    EXPECT_EQ(LoggedCount("message box:"), 1) << "the launcher itself does not retry";
    EXPECT_TRUE(launcher) << "the launcher survives the scene change";
    // The crash reporter was set up, and the missing logo images were reported.
    EXPECT_TRUE(CrashReporter::initialized());
    EXPECT_TRUE(CrashReporter::installed());
    EXPECT_TRUE(Logged(" PATH:" + Application::streamingAssetsPath() + "/LoginLogo/Logo.png"));
    EXPECT_TRUE(Logged("未设置需替换的背景图，使用默认背景并开启特效："));
    EXPECT_FALSE(launcher->LogoTexture);
    EXPECT_FALSE(launcher->LogoBGTexture);
}

TEST_F(Launching, OnlineTheFirstFrameShowsNoBox) {
    Write(Root() / "content" / "Scenes" / "LogIn.scene.json", R"({"objects": [{"name": "LoginRoot"}]})");
    Handle<LaunchManager> launcher = SceneObject::Create("LaunchManager")->AddComponent<LaunchManager>();
    ASSERT_TRUE(RunUntil([&] { return ActiveSceneRoot() == "LoginRoot"; }));
    EXPECT_FALSE(Logged("message box:"));
    EXPECT_FALSE(launcher->netDisntHotShowBox);
}

// The index of the first line logged so far that holds `text`; -1 when none does.
int LineOf(const std::string& text) {
    auto lines = LogCapture::Captured();
    for (size_t i = 0; i < lines.size(); ++i)
        if (lines[i].find(text) != std::string::npos) return static_cast<int>(i);
    return -1;
}

// Without a window the video is decoded inside its playback, picture by picture, and not shown.
constexpr const char* kVideoPlayed = "video.mp4 decoded without showing it: 75 pictures";

TEST_F(Launching, TheLogoVideoOfTheStreamingAssetsIsPlayedBeforeTheCallbackAndAMissingOrBrokenOneIsPassedBy) {
    enum class Shipped { Video, Nothing, Text };
    const fs::path file = Root() / "content" / "StreamingAssets" / "video.mp4";
    for (Shipped shipped : {Shipped::Video, Shipped::Nothing, Shipped::Text}) {
        SCOPED_TRACE(static_cast<int>(shipped));
        ClearLog();
        fs::remove(file);
        if (shipped == Shipped::Video) fs::copy_file(GARRISON_LOGO_VIDEO, file);
        if (shipped == Shipped::Text) Write(file, "no movie at all");
        Handle<LaunchManager> launcher = Launcher();
        int calls = 0;
        bool playedFirst = false;
        Run(launcher, launcher->PlayLogoVedio([&] {
            ++calls;
            playedFirst = Logged(kVideoPlayed);
        }));
        EXPECT_EQ(calls, 1);
        EXPECT_EQ(playedFirst, shipped == Shipped::Video);
        EXPECT_EQ(FullScreenVideo::Current(), nullptr);
        // A missing file is not even handed to the player; a broken one is refused by it.
        EXPECT_EQ(Logged("decoded without showing it"), shipped == Shipped::Video);
        EXPECT_EQ(LoggedCount("video.mp4"), shipped == Shipped::Nothing ? 0 : 1);
    }
}

TEST_F(Launching, WithAShippedVideoTheStartPlaysItThenGoesOnAndWithoutPlayVedioItIsLeftAlone) {
    Write(Root() / "content" / "Scenes" / "LogIn.scene.json", R"({"objects": [{"name": "LoginRoot"}]})");
    fs::copy_file(GARRISON_LOGO_VIDEO, Root() / "content" / "StreamingAssets" / "video.mp4");
    const std::string logoLine = "/LoginLogo/Logo.png";
    for (bool play : {true, false}) {
        SCOPED_TRACE(play);
        ClearLog();
        Handle<LaunchManager> launcher = SceneObject::Create("LaunchManager")->AddComponent<LaunchManager>();
        launcher->PlayVedio = play; // before its first frame
        ASSERT_TRUE(RunUntil([&] { return ActiveSceneRoot() == "LoginRoot"; }));
        EXPECT_EQ(Logged(kVideoPlayed), play);
        if (play) EXPECT_LT(LineOf(kVideoPlayed), LineOf(logoLine)) << "the video comes before the logo images";
        EXPECT_NE(LineOf(logoLine), -1);
        World::Get().Reset();
        SceneObject::Create("Canvas", nullptr, true)->AddComponent<Canvas>();
    }
}

TEST_F(Launching, TheLogoImagesAreLoadedWhenUnsetAndAPresetOneIsKept) {
    Write(Root() / "content" / "StreamingAssets" / "LoginLogo" / "Logo.png", std::string(kPng, sizeof kPng - 1));
    Handle<LaunchManager> launcher = Launcher();
    Run(launcher, launcher->LoadTexture());
    ASSERT_TRUE(launcher->LogoTexture);
    EXPECT_EQ(launcher->LogoTexture->width(), 1);
    EXPECT_FALSE(launcher->LogoBGTexture);
    EXPECT_TRUE(Logged("未设置需替换的背景图，使用默认背景并开启特效："));
    EXPECT_TRUE(Logged(" PATH:" + Application::streamingAssetsPath() + "/LoginLogo/LogoBG.jpg"));

    auto preset = std::make_shared<Texture2D>(4, 4);
    launcher->LogoTexture = preset;
    Write(Root() / "content" / "StreamingAssets" / "LoginLogo" / "LogoBG.jpg", std::string(kPng, sizeof kPng - 1));
    Run(launcher, launcher->LoadTexture());
    EXPECT_EQ(launcher->LogoTexture, preset);
    EXPECT_TRUE(launcher->LogoBGTexture) << "the background's bytes decode whatever its file name says";
}

TEST_F(Launching, TheBuiltInLocalizationTableIsLoadedOnlyWhenItHasTexts) {
    const fs::path table = Root() / "content" / "Resources" / "Fix" / "FixLocalization.txt";
    Handle<LaunchManager> launcher = Launcher();
    Write(table, "");
    LanguageMgr::dicLanguage.clear();
    LanguageMgr::dicLanguage["kept"] = "as it was";
    launcher->LoadFixLanguageConfig();
    EXPECT_EQ(LanguageMgr::Get("kept"), "as it was") << "an empty table loads nothing";

    Write(table, "key,China\nwarnTitle,内置标题\n");
    Resources::Clear();
    LanguageMgr::isLoad = false;
    launcher->LoadFixLanguageConfig();
    EXPECT_TRUE(LanguageMgr::isLoad);
    EXPECT_EQ(LanguageMgr::Get("warnTitle"), "内置标题");
    EXPECT_EQ(LanguageMgr::Get("kept"), "kept");
}

TEST_F(Launching, AnInstalledAssemblyWhoseMd5MatchesItsListIsDecryptedAndLoaded) {
    for (bool encrypted : {false, true}) {
        SCOPED_TRACE(encrypted);
        ScriptHostManager::Reset();
        HotDataContext::SetInstance(nullptr);
        HotWWW::ForgetMappings();
        Ship(HotFolder(), {Assembly(encrypted, encrypted), Other(kErrorCodes)});
        HotUpdate(true);
        Handle<LaunchManager> launcher = Launcher();
        Run(launcher, launcher->LoadHotDllDomain());
        EXPECT_TRUE(ScriptHostManager::isLoading());
        EXPECT_EQ(GameCalls(), "");
        EXPECT_FALSE(launcher->levelVerPBErrorCode);
    }
}

TEST_F(Launching, AnInstalledAssemblyThatDiffersFromItsListIsDeletedAndForgottenAndNotLoaded) {
    Listed assembly = Assembly(true, true);
    Ship(HotFolder(), {Other("Config/a.txt"), assembly});
    fs::path stored = HotFolder() / assembly.RealName();
    Write(stored, assembly.stored + "tampered");
    HotUpdate(true);
    Handle<LaunchManager> launcher = Launcher();
    Run(launcher, launcher->LoadHotDllDomain());

    EXPECT_FALSE(ScriptHostManager::isLoading());
    EXPECT_FALSE(fs::exists(stored));
    std::string list = Read(HotFolder() / "LevelVersion.xml");
    EXPECT_EQ(list.find(kAssembly), std::string::npos) << list;
    VersionMap left = LevelVersion::XmlToVerDictionary(list);
    EXPECT_TRUE(left.contains("Config/a.txt"));
    EXPECT_TRUE(left.contains("appversion"));
    EXPECT_TRUE(Logged("DLL/HotFix_Project.dll: md5 "));
    EXPECT_TRUE(Logged("deleted, so that the next start fetches it again"));
}

TEST_F(Launching, AnInstalledAssemblyThatTheListDoesNotNameIsNotLoaded) {
    Ship(HotFolder(), {Other("Config/a.txt")});
    Write(HotFolder() / kAssembly, GameAssembly());
    HotUpdate(true);
    Handle<LaunchManager> launcher = Launcher();
    Run(launcher, launcher->LoadHotDllDomain());
    EXPECT_FALSE(ScriptHostManager::isLoading());
    EXPECT_TRUE(Logged("DLL/HotFix_Project.dll: the local LevelVersion.xml does not list it"));
}

TEST_F(Launching, AnInstalledAssemblyWhoseStoredNameLeavesTheHotFilesIsNeitherReadNorDeleted) {
    // An md5-named entry is stored under its md5 text, which here climbs out of the hot folder onto a file that
    // does not match it.
    const fs::path victim = HotFolder().parent_path() / "victim.dll";
    Write(victim, GameAssembly());
    Write(HotFolder() / "LevelVersion.xml",
          "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<levelversion>\n"
          "<appversion name=\"appversion\">1.0.0</appversion>\n"
          "<level name=\"DLL/HotFix_Project.dll\" sizeKB=\"1\" md5=\"../../victim.dll\" "
          "IsUseEncryption=\"False\" IsMd5Name=\"True\">1</level>\n"
          "</levelversion>");
    HotUpdate(true);
    Handle<LaunchManager> launcher = Launcher();
    Run(launcher, launcher->LoadHotDllDomain());
    EXPECT_FALSE(ScriptHostManager::isLoading());
    EXPECT_TRUE(fs::exists(victim));
    EXPECT_TRUE(Logged("leaves the hot folder and is ignored"));
    fs::remove(victim);
}

TEST_F(Launching, TheShippedCopyIsReadThroughItsOwnListDecryptedWhenFlaggedAndChecked) {
    struct Case {
        bool encrypted, md5Name, crlf, tamper;
        bool loads;
    };
    const Case cases[] = {
        {false, false, false, false, true},
        {true, true, true, false, true},
        {true, false, false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.encrypted << c.md5Name << c.crlf << c.tamper);
        ScriptHostManager::Reset();
        fs::remove_all(StreamingFolder());
        Listed assembly = Assembly(c.encrypted, c.md5Name);
        Ship(StreamingFolder(), {assembly, Other(kErrorCodes)}, c.crlf);
        if (c.tamper) Write(StreamingFolder() / assembly.RealName(), assembly.stored + "x");
        Handle<LaunchManager> launcher = Launcher();
        Run(launcher, launcher->LoadStreamingDllDomain());
        EXPECT_EQ(ScriptHostManager::isLoading(), c.loads);
        ASSERT_TRUE(launcher->levelVerPBErrorCode);
        EXPECT_EQ(launcher->levelVerPBErrorCode->name, kErrorCodes);
    }
    EXPECT_TRUE(Logged("DLL/HotFix_Project.dll: the shipped copy has md5 "));
}

TEST_F(Launching, AShippedAssemblyThatItsListDoesNotNameIsTakenUnderItsOwnName) {
    Ship(StreamingFolder(), {Other("Config/a.txt")});
    Write(StreamingFolder() / kAssembly, GameAssembly());
    Handle<LaunchManager> launcher = Launcher();
    Run(launcher, launcher->LoadStreamingDllDomain());
    EXPECT_TRUE(ScriptHostManager::isLoading());
    EXPECT_FALSE(launcher->levelVerPBErrorCode);

    // Without the list nothing is fetched.
    ScriptHostManager::Reset();
    fs::remove(StreamingFolder() / "LevelVersion.xml");
    Run(launcher, launcher->LoadStreamingDllDomain());
    EXPECT_FALSE(ScriptHostManager::isLoading());
    EXPECT_TRUE(Logged(" PATH:" + StreamingFolder().string() + "/LevelVersion.xml"));
}

TEST_F(Launching, AfterTheVersionCheckTheGameIsLoadedGetsItsDataAndRunsItsLoginNoticeToTheEnd) {
    // A first start with hot update on and no resource address: the shipped files are installed and the
    // installed assembly is the one loaded.
    Listed assembly = Assembly(true, true);
    Ship(StreamingFolder(), {assembly});
    HotUpdate(true);
    Handle<LaunchManager> launcher = Launcher();
    Run(launcher, launcher->RequeseRes());

    EXPECT_FALSE(launcher->hotShowSlider) << "no resource address with hot update on";
    EXPECT_TRUE(Logged("更新完毕...."));
    EXPECT_FALSE(LanguageMgr::isLoad);
    EXPECT_EQ(Read(HotFolder() / assembly.RealName()), assembly.stored);
    EXPECT_EQ(GameCalls(), "game manager,init errorCodes=none,notice started,notice done");
    EXPECT_TRUE(SceneObject::Find("GameManager"));
}

TEST_F(Launching, ATamperedInstalledAssemblyGivesWayToTheShippedCopy) {
    Listed assembly = Assembly(true, true);
    Ship(StreamingFolder(), {assembly, Other(kErrorCodes)});
    Ship(HotFolder(), {assembly});
    Write(HotFolder() / assembly.RealName(), "not the game");
    HotUpdate(true);
    Handle<LaunchManager> launcher = Launcher();
    launcher->cfginfo->resourceaddress.clear();
    Run(launcher, launcher->RequeseRes());

    EXPECT_FALSE(fs::exists(HotFolder() / assembly.RealName()));
    EXPECT_EQ(GameCalls(), "game manager,init errorCodes=PBData/PBErrorCode.pbd,notice started,notice done");
}

// The update marks the localization table for a reload, and this test ships none: the box shows its keys.
constexpr const char* kNoAssemblyBox = "message box: warnTitle: warnText_GameAssemblyMissing";

TEST_F(Launching, WithNoAssemblyAnywhereABoxIsShownAndNothingOfTheGameRuns) {
    Ship(StreamingFolder(), {Other("Config/a.txt")});
    Handle<LaunchManager> launcher = Launcher();
    Run(launcher, launcher->RequeseRes());
    EXPECT_TRUE(Logged(kNoAssemblyBox));
    Frames(2);
    EXPECT_EQ(OpenBoxes(), 1);
    EXPECT_FALSE(ScriptHostManager::isLoading());
    EXPECT_FALSE(SceneObject::Find("GameManager"));
}

// Closing the box quits, which ends the frame loop's I/O for the rest of the process: a process of its own.
TEST_F(Launching, ClosingTheNoAssemblyBoxQuits) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    auto closeBox = [] {
        Engine::Configure({.headless = true, .fast = true});
        Handle<LaunchManager> launcher = Launcher();
        launcher->StartRoutine(launcher->RequeseRes());
        RunUntil([] { return Engine::QuitRequested(); }, 5);
        int status = Engine::QuitRequested() && Logged(kNoAssemblyBox) ? 0 : 3;
        std::error_code ec;
        fs::remove_all(Root(), ec); // the child ends without its TearDown
        std::_Exit(status);
    };
    EXPECT_EXIT(closeBox(), ::testing::ExitedWithCode(0), "");
}

} // namespace
} // namespace garrison::testing
