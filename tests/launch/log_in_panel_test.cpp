// The login scene's panel manager on a scene built here: the version and logo images it shows when created, its
// first frame on and off line (with and without a game to reload), the panel switch by name, the update
// slider's text, the game's calls by name, and what its destruction releases. Then the version label.

#include "launch_fixture.h"

#include "common/esc_key_listening.h"
#include "common/resources/hot_updata_manager.h"
#include "engine/platform/application.h"
#include "engine/platform/preferences.h"
#include "engine/render/texture.h"
#include "engine/ui/image.h"
#include "engine/ui/selectable.h"
#include "engine/ui/text.h"
#include "launch/hot_show_box.h"
#include "launch/launch_manager.h"
#include "launch/log_in_panel_mgr.h"
#include "launch/version_ui.h"
#include "platform/channel_manager.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <map>

#include <unistd.h>

namespace garrison::testing {
namespace {

namespace fs = std::filesystem;

// What a login scene holds: the manager's object with its panels as children, each reference set.
struct LoginScene {
    Handle<LogInPanelMgr> panels;
    Handle<Text> version;
    Handle<Text> sliderText;
    std::map<std::string, Handle<SceneObject>> objects; // by the SetActive name that switches each
};

// Fixture for both the panel manager and the version label. It points the content root, resource
// cache, preferences file and reachability at state of its own, and the static helpers build the
// scene. Tests create the channel manager and launcher before MakeScene, because the manager reads
// them as soon as it wakes.
class LogInPanel : public StartScreensTest {
protected:
    void SetUp() override {
        StartScreensTest::SetUp();
        // Remembered before the switch to a file under Root(), so that TearDown can put the
        // process-wide setting back.
        previousPrefs_ = PlayerPrefs::File();
        // Process ids are reused, so a folder left by an earlier run could still be there, and
        // copy_file fails when its target exists.
        fs::remove_all(Root());
        // The box template as the sample ships it, and a localization table of this test's own.
        fs::path box = fs::path("Resources") / (std::string(HotShowBox::kTemplate) + ".template.json");
        fs::create_directories((Root() / box).parent_path());
        fs::copy_file(SampleContent() / box, Root() / box);
        // The stream creates no folders, so Resources/Fix must exist by now. The temporary is
        // destroyed at the end of the statement, which flushes the table to disk before anything
        // loads it.
        std::ofstream(Root() / "Resources" / "Fix" / "FixLocalization.txt", std::ios::binary)
            << "key,China\nwarnTitle,警告\nwarnText_NetworkDiscnt,网络断开\ntxtWaitGameInit,等待游戏初始化\n";
        Content::SetRoot(Root());
        // The cache is emptied after the root changes, otherwise an asset cached under the
        // previous root could be served in place of this folder's.
        Resources::Clear();
        PlayerPrefs::SetFile((Root() / "prefs.json").string());
        // On line is the default. Off line tests change this before the manager's first frame,
        // which is when the network is looked at.
        Application::SetInternetReachability(NetworkReachability::ReachableViaLocalAreaNetwork);
    }
    void TearDown() override {
        // Reachability and the static hooks below outlive a test, so a value left by one would
        // decide how the next one starts.
        Application::SetInternetReachability(NetworkReachability::ReachableViaLocalAreaNetwork);
        HotUpdataManager::currentNetType = nullptr;
        EscKeyListening::channelQuit = nullptr;
        // Preferences are pointed away from Root() before the folder is removed.
        PlayerPrefs::SetFile(previousPrefs_);
        StartScreensTest::TearDown();
        std::error_code ec;
        // The error_code overload reports failure through ec instead of throwing, so a folder that
        // cannot be removed does not fail the test.
        fs::remove_all(Root(), ec);
    }

    // The process id keeps parallel runs apart. It also means that a process started for a death
    // test computes a path different from its parent's.
    static fs::path Root() {
        return fs::temp_directory_path() / ("garrison_login_panel_" + std::to_string(::getpid()));
    }

    // A started channel manager of that version; its type and code name no channel, so nothing goes out.
    static Handle<ChannelManager> StartChannelManager(int big, int small, int modify) {
        Handle<SceneObject> object = SceneObject::Create("ChannelManager");
        Handle<ChannelManager> channels = object->AddComponent<ChannelManager>();
        channels->channelType = ChannelSystem::ChannelType::AppStore;
        channels->versionBigCode = big;
        channels->versionSmallCode = small;
        channels->versionModifyCode = modify;
        // Instance is checked only after a frame has passed, which gives the component its start.
        // The version fields have to be set before that.
        Frames(1);
        EXPECT_EQ(ChannelManager::Instance(), channels);
        return channels;
    }
    // The launcher, known as Instance but kept from starting its own sequence.
    static Handle<LaunchManager> MakeLauncher() {
        Handle<LaunchManager> launcher = SceneObject::Create("LaunchManager")->AddComponent<LaunchManager>();
        // Disabled before any frame runs. The panel manager can still take its logo textures and
        // call its methods directly.
        launcher->SetEnabled(false);
        return launcher;
    }

    // The scene under "Canvas"; the manager wakes when it is activated, with every reference set as a scene
    // sets them before it wakes.
    static LoginScene MakeScene(bool effectShown = true) {
        LoginScene scene;
        Handle<SceneObject> root = SceneObject::Create("LogIn", &SceneObject::Find("Canvas")->transform(), true);
        // Components added to an inactive object do not wake. This keeps the manager asleep until
        // its references are filled in; activating the root at the end wakes it, so version and
        // logo are handled before this function returns.
        root->SetActive(false);
        scene.panels = root->AddComponent<LogInPanelMgr>();
        auto child = [](Handle<SceneObject> parent, const char* name) {
            return SceneObject::Create(name, &parent->transform(), true);
        };
        // The manager is given no reference to this text and has to reach it through the
        // hierarchy, so the names Bg, CompanyInfo and Version matter.
        scene.version = child(child(child(root, "Bg"), "CompanyInfo"), "Version")->AddComponent<Text>();
        // A marker that no version produces: if it is still there, the manager did not write the
        // text.
        scene.version->text = "v?";
        LogInPanelMgr& p = *scene.panels;
        // Each assignment sets the manager's reference and the map entry to the same object. The
        // keys are the names SetActive takes, which can differ from the member and the object:
        // "EnterGameButton" is btnEnterGame on an object called "BtnEnterGame".
        scene.objects["LogInPanel"] = p.LogInPanel = child(root, "LogInPanel");
        scene.objects["ChangeAreaPanel"] = p.ChangeAreaPanel = child(root, "ChangeAreaPanel");
        scene.objects["loginNoticePanel"] = p.loginNoticePanel = child(root, "LoginNoticePanel");
        scene.objects["btnNotice"] = p.btnNotice = child(root, "BtnNotice");
        scene.objects["SelectAreaPanel"] = p.selectAreaPanel = child(root, "SelectAreaPanel");
        scene.objects["RegisterPanel"] = p.registerPanel = child(root, "RegisterPanel");
        scene.objects["EnterGameButton"] = p.btnEnterGame = child(root, "BtnEnterGame");
        Handle<SceneObject> slider = child(root, "HotUpdataSlider");
        scene.objects["HotUpdataSlider"] = slider;
        p.hotUpdataSlider = slider->AddComponent<Slider>();
        // Not set on the manager either: the percent text is a child of the slider named
        // "curInfo".
        scene.sliderText = child(slider, "curInfo")->AddComponent<Text>();
        p.hotUpdataInfo = child(root, "HotUpdataInfo")->AddComponent<Text>();
        p.LogoRaw = child(root, "LogoRaw")->AddComponent<RawImage>();
        p.LogoBGRaw = child(root, "LogoBGRaw")->AddComponent<RawImage>();
        // Both images start hidden, so finding one active later proves that the manager showed it.
        p.LogoRaw->sceneObject().SetActive(false);
        p.LogoBGRaw->sceneObject().SetActive(false);
        p.PSGO = child(root, "PSGO");
        // The effect's starting state is the caller's choice, so a test can tell being switched
        // from being left alone.
        p.PSGO->SetActive(effectShown);
        root->SetActive(true);
        return scene;
    }

    static void LoadGame() {
        ScriptHostLaunch::Install();
        std::ifstream in(GARRISON_LOGIN_PANEL_FIXTURE, std::ios::binary);
        std::vector<uint8_t> dll{std::istreambuf_iterator<char>(in), {}};
        // A fatal assertion leaves only this function; the calling test goes on without a game.
        ASSERT_FALSE(dll.empty()) << GARRISON_LOGIN_PANEL_FIXTURE;
        ScriptHostManager::InstanceAppDomain(dll, {});
    }
    // Calls one method of LogInPanelGame and returns its text. A void or null result becomes "",
    // so callers cannot tell it from an empty string.
    static std::string Game(const char* method) {
        auto steps = std::array{InvokeStack{.Name = method}};
        Value result = ScriptHostManager::Invoke(std::string_view("LogInPanelGame"), steps);
        return result.IsVoid() || result.IsNull() ? std::string() : result.AsString();
    }

    // Whether a line logged after the first `mark` lines holds `text`.
    static bool LoggedSince(size_t mark, const std::string& text) {
        // The log only grows during a test. Taking its size as the mark before an action limits
        // the search to what that action logged.
        std::vector<std::string> lines = LogCapture::Captured();
        for (size_t i = mark; i < lines.size(); ++i)
            if (lines[i].find(text) != std::string::npos) return true;
        return false;
    }

private:
    std::string previousPrefs_;
};

// These must be keys that MakeScene fills in: indexing the map with any other name would insert an
// empty handle.
const std::vector<std::string> kSwitched = {"LogInPanel",      "ChangeAreaPanel", "loginNoticePanel",
                                            "btnNotice",       "SelectAreaPanel", "RegisterPanel",
                                            "EnterGameButton", "HotUpdataSlider"};

void SetAll(LoginScene& scene, bool active) {
    for (const std::string& name : kSwitched)
        scene.objects[name]->SetActive(active);
}

TEST_F(LogInPanel, WhenCreatedItShowsTheChannelManagersVersionAtItsCompanyInfo) {
    StartChannelManager(1, 2, 3);
    MakeLauncher();
    LoginScene scene = MakeScene();
    EXPECT_EQ(scene.version->text, "v1.2.3");
}

TEST_F(LogInPanel, WithoutAChannelManagerTheVersionTextStaysAndTheRestStillHappens) {
    Handle<LaunchManager> launcher = MakeLauncher();
    // The logo shows that waking continues past the missing version: it is taken from the launcher
    // although no channel manager exists.
    launcher->LogoTexture = std::make_shared<Texture2D>(8, 4);
    LoginScene scene = MakeScene();
    EXPECT_EQ(scene.version->text, "v?");
    EXPECT_TRUE(Logged("login panel: no channel manager to show the version of"));
    EXPECT_FALSE(launcher->LogoTexture) << "the logo is still taken";
}

TEST_F(LogInPanel, TheLaunchersLogoImagesAreTakenAndClearedOrTheirAbsenceLogged) {
    struct Case {
        const char* name;
        bool logo, background;
        bool effectBefore, effectAfter;
        bool logoError, backgroundError;
    };
    // The first two rows start the effect in the opposite of its expected state, so the switch
    // itself is seen: with both images it goes from on to off, with the logo alone from off to on.
    // The last two start in the state they must keep.
    const Case cases[] = {
        {"both", true, true, true, false, false, false},
        {"logo only", true, false, false, true, false, true},
        // Without the logo nothing else is done: the background stays with the launcher, the effect as it was.
        {"background only", false, true, false, false, true, false},
        {"neither", false, false, true, true, true, false},
    };
    StartChannelManager(1, 0, 0);
    Handle<LaunchManager> launcher = MakeLauncher();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto logo = c.logo ? std::make_shared<Texture2D>(64, 32) : nullptr;
        auto background = c.background ? std::make_shared<Texture2D>(16, 16) : nullptr;
        // One launcher serves all rows, so both textures are set anew each time; the background
        // that the third row leaves behind would otherwise reach the fourth.
        launcher->LogoTexture = logo;
        launcher->LogoBGTexture = background;
        size_t mark = LogCapture::Captured().size();
        LoginScene scene = MakeScene(c.effectBefore);
        LogInPanelMgr& p = *scene.panels;

        EXPECT_EQ(LoggedSince(mark, "LogoTexture is not set "), c.logoError);
        EXPECT_EQ(LoggedSince(mark, "LogobgTexture is not set "), c.backgroundError);
        EXPECT_EQ(p.PSGO->activeSelf(), c.effectAfter);
        EXPECT_EQ(p.LogoRaw->sceneObject().activeSelf(), c.logo);
        EXPECT_EQ(p.LogoRaw->texture, logo);
        EXPECT_FALSE(launcher->LogoTexture);
        if (c.logo) {
            EXPECT_FLOAT_EQ(p.LogoRaw->rectTransform().sizeDelta().x, 64) << "at the texture's native size";
            EXPECT_FLOAT_EQ(p.LogoRaw->rectTransform().sizeDelta().y, 32);
        }
        // The background depends on the logo: in "background only" this is false, so the image
        // stays hidden and without a texture, and the launcher still holds the background.
        bool backgroundTaken = c.logo && c.background;
        EXPECT_EQ(p.LogoBGRaw->sceneObject().activeSelf(), backgroundTaken);
        EXPECT_EQ(p.LogoBGRaw->texture, backgroundTaken ? background : nullptr);
        EXPECT_EQ(launcher->LogoBGTexture, backgroundTaken ? nullptr : background);

        // The frame lets the destruction take effect before the next row builds another "LogIn"
        // under the same canvas.
        Destroy(&p.sceneObject());
        Frames(1);
    }
}

TEST_F(LogInPanel, OnItsFirstFrameItBecomesTheInstanceLoadsTheBuiltInTextsAndStartsTheLoginEnvironment) {
    StartChannelManager(1, 0, 0);
    MakeLauncher();
    LoginScene scene = MakeScene();
    EXPECT_FALSE(LogInPanelMgr::mInstance) << "set on the first frame, not when created";
    // Shows that no earlier test left this table loaded, which would make the check after the
    // frame pass by itself.
    EXPECT_NE(LanguageMgr::Get("warnTitle"), "警告");

    Frames(1);
    EXPECT_EQ(LogInPanelMgr::mInstance.Alive(), scene.panels.Alive());
    EXPECT_EQ(LanguageMgr::Get("warnTitle"), "警告") << "the built-in table is loaded";
    // The launcher's InitGameEnv: the slider gives way to the wait text.
    EXPECT_FALSE(scene.objects["HotUpdataSlider"]->activeSelf());
    EXPECT_EQ(scene.panels->hotUpdataInfo->text, "等待游戏初始化");
    EXPECT_FALSE(Logged("message box:"));

    // The first frame must have run: that is when the manager begins to follow the slider. 0.25
    // times 100 gives "25%".
    scene.panels->hotUpdataSlider->SetValue(0.25f);
    EXPECT_EQ(scene.sliderText->text, "25%") << "the slider's changes are followed";
}

TEST_F(LogInPanel, ItsDestructionClearsTheInstanceAndReleasesWhatNothingHolds) {
    LoadGame();
    StartChannelManager(1, 0, 0);
    MakeLauncher();
    LoginScene scene = MakeScene();
    Frames(1);
    ASSERT_TRUE(LogInPanelMgr::mInstance);
    ASSERT_TRUE(Resources::Load<TextAsset>("Fix/FixLocalization")) << "cached, and held by nobody from here on";
    // The game makes an object that nothing holds. "collected" at the end therefore shows that the
    // panel's destruction also ran the script side's garbage collection.
    Game("MakeGarbage");

    Destroy(&scene.panels->sceneObject());
    Frames(1);
    EXPECT_FALSE(LogInPanelMgr::mInstance);
    // The call returns how many assets it released. Zero means that the table cached above had
    // already gone; without the panel's own clean-up it would be counted here.
    EXPECT_EQ(Resources::UnloadUnusedAssets(), 0u) << "the unused assets went with the panel";
    EXPECT_EQ(Game("GarbageAlive"), "collected");
}

TEST_F(LogInPanel, OfflineWithoutAGameClosingTheNetworkBoxQuits) {
    StartChannelManager(1, 0, 0);
    MakeLauncher();
    // Set before the fork-like split below, so the child starts its scene with the network already
    // gone.
    Application::SetInternetReachability(NetworkReachability::NotReachable);
    // A quit cannot be taken back, so the run ends in a process of its own.
    auto run = [] {
        LoginScene scene = MakeScene();
        Frames(1);
        // Each exit code names the check that failed, since expectations inside the child do not
        // reach the parent's results; 0 is success.
        if (!Logged("message box: 警告: 网络断开")) std::_Exit(2);
        // The wait text would mean that the login environment was started although there is no
        // network.
        if (scene.panels->hotUpdataInfo->text == "等待游戏初始化") std::_Exit(3);
        Frames(2);                                         // the headless run closes the box on the next frame
        if (ScriptHostManager::isLoading()) std::_Exit(4); // the shipped assembly was not loaded to ask it
        std::_Exit(Engine::QuitRequested() ? 0 : 5);
    };
    EXPECT_EXIT(run(), ::testing::ExitedWithCode(0), "");
}

// The assembly is there (a message box may have loaded the shipped one to notify it), but its game manager
// is not: closing the box must not call into it.
TEST_F(LogInPanel, OfflineWithAGameThatHasNoGameManagerYetClosingTheNetworkBoxQuits) {
    // This style runs the test binary again for the child instead of continuing from a fork. SetUp
    // therefore runs there too and, with another process id, makes a second folder.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    auto run = [] {
        LoadGame();
        // This step names a field instead of a method and passes true as its value, putting the
        // game into the state where its manager does not exist yet.
        auto steps = std::array{InvokeStack{
            .Name = "notMadeYet", .invokeType = InvokeType::Field, .param = Params({ToValue(true)})}};
        ScriptHostManager::Invoke(std::string_view("GameManager"), steps);
        StartChannelManager(1, 0, 0);
        MakeLauncher();
        Application::SetInternetReachability(NetworkReachability::NotReachable);
        LoginScene scene = MakeScene();
        Frames(1);
        // Later checks run only while this is 0, so the exit code tells the first failure: 2 no
        // box, 3 the game was called, 4 no quit, 5 new errors.
        int status = 0;
        if (!Logged("message box: 警告: 网络断开")) status = 2;
        // Counted after the box appears and before it closes, so only errors caused by closing it
        // make a difference.
        int errors = World::Get().ErrorCount();
        Frames(2); // the headless run closes the box
        // Take returns what the game was asked to do, so an empty answer means that closing the
        // box did not reach it.
        if (status == 0 && !Game("Take").empty()) status = 3;
        if (status == 0 && !Engine::QuitRequested()) status = 4;
        if (status == 0 && World::Get().ErrorCount() != errors) status = 5;
        std::error_code ec;
        fs::remove_all(Root(), ec); // the child ends without its TearDown
        std::_Exit(status);
    };
    EXPECT_EXIT(run(), ::testing::ExitedWithCode(0), "");
}

TEST_F(LogInPanel, OfflineWithAGameClosingTheNetworkBoxReloadsIt) {
    LoadGame();
    StartChannelManager(1, 0, 0);
    MakeLauncher();
    Application::SetInternetReachability(NetworkReachability::NotReachable);
    LoginScene scene = MakeScene();
    Frames(1);
    EXPECT_TRUE(Logged("message box: 警告: 网络断开"));
    // The box is still open after the first frame. Reading "" here proves that "reloadGame" comes
    // from the closing one frame later, not from showing the box.
    EXPECT_EQ(Game("Take"), "");
    Frames(1);
    EXPECT_EQ(Game("Take"), "reloadGame");
    EXPECT_FALSE(Engine::QuitRequested());
    scene.panels->hotUpdataSlider->SetValue(0.5f);
    EXPECT_EQ(scene.sliderText->text, "50%") << "the slider is followed off line too";
}

TEST_F(LogInPanel, SetActiveSwitchesThePartsItsNameStandsFor) {
    struct Row {
        const char* name;
        std::vector<std::string> switched;
    };
    const Row rows[] = {
        {"LogInPanel", {"LogInPanel"}},
        {"ChangeAreaPanel", {"ChangeAreaPanel", "loginNoticePanel"}},
        {"btnNotice", {"btnNotice"}},
        {"HotUpdataSlider", {"HotUpdataSlider"}},
        {"SelectAreaPanel", {"SelectAreaPanel"}},
        {"RegisterPanel", {"RegisterPanel"}},
        {"EnterGameButton", {"EnterGameButton"}},
    };
    MakeLauncher();
    LoginScene scene = MakeScene();
    // Both directions are tried, since a switch that ignored its argument would pass one of them.
    for (const Row& row : rows)
        for (bool active : {false, true}) {
            SCOPED_TRACE(std::string(row.name) + (active ? " shown" : " hidden"));
            // Every part starts opposite to the request. Hiding "ChangeAreaPanel" begins with all
            // shown and must end with that panel and loginNoticePanel hidden, the others still
            // shown; a part switched by mistake stands out.
            SetAll(scene, !active);
            scene.panels->SetActive(row.name, active);
            for (const std::string& name : kSwitched) {
                bool switched = std::find(row.switched.begin(), row.switched.end(), name) != row.switched.end();
                EXPECT_EQ(scene.objects[name]->activeSelf(), switched ? active : !active) << name;
            }
        }
}

TEST_F(LogInPanel, AnyOtherNameShowsTheLoginPanelWhateverItIsAskedToDo) {
    MakeLauncher();
    LoginScene scene = MakeScene();
    // Names are compared exactly: the channel manager's "BindUserPanel", another case, a trailing space.
    for (const char* name : {"BindUserPanel", "loginpanel", "LogInPanel ", "changeAreaPanel", ""})
        for (bool active : {false, true}) {
            SCOPED_TRACE(std::string("\"") + name + "\" " + (active ? "shown" : "hidden"));
            // With everything hidden first, the login panel must come on even when the call passes
            // false, and nothing else may follow it.
            SetAll(scene, false);
            scene.panels->SetActive(name, active);
            for (const std::string& part : kSwitched)
                EXPECT_EQ(scene.objects[part]->activeSelf(), part == "LogInPanel") << part;
        }
}

TEST_F(LogInPanel, TheSliderShowsItsValueAsAPercentInTheGameLanguagesGeneralForm) {
    MakeLauncher();
    LoginScene scene = MakeScene();
    // Without this frame SetValue would leave the text alone, as the slider is not followed until
    // then.
    Frames(1);
    Slider& slider = *scene.panels->hotUpdataSlider;
    struct Case {
        float value;
        const char* text;
    };
    // Through the slider, as the update moves it.
    for (Case c : {Case{0.5f, "50%"}, Case{0.123f, "12.3%"}, Case{1.0f / 3, "33.33334%"}, Case{0.07f, "7%"},
                   Case{1.0f, "100%"}, Case{0.0f, "0%"}}) {
        // The product is expected in single precision: 1.0f / 3 is about 0.33333334, and times 100
        // the nearest float is 33.333336, giving "33.33334%". Double precision would give
        // 33.333334 and so "33.33333%".
        slider.SetValue(c.value);
        EXPECT_EQ(scene.sliderText->text, c.text) << c.value;
    }
    // Seven significant digits, then the exponent forms at both ends.
    const float inf = std::numeric_limits<float>::infinity();
    // The limits apply after multiplying by 100. 12345.67 becomes 1234567, whose seven digits
    // still fit, while 123456.7 becomes 12345670 and turns into "1.234567E+07". At the small end
    // 0.000001 becomes 0.0001 and stays plain, but 1e-7 becomes 0.00001 and is written "1E-05".
    for (Case c : {Case{0.3333333f, "33.33333%"}, Case{0.015f, "1.5%"}, Case{-0.25f, "-25%"},
                   Case{0.000001f, "0.0001%"}, Case{0.0000015f, "0.00015%"}, Case{1e-7f, "1E-05%"},
                   Case{12345.67f, "1234567%"}, Case{123456.7f, "1.234567E+07%"}, Case{1e6f, "1E+08%"},
                   Case{std::nanf(""), "NaN%"}, Case{inf, "Infinity%"}, Case{-inf, "-Infinity%"}}) {
        // Called directly, because these values include negative, huge and non-finite ones that do
        // not belong to a slider's progress from 0 to 1.
        scene.panels->UpdateSliderValueText(c.value);
        EXPECT_EQ(scene.sliderText->text, c.text) << c.value;
    }
}

TEST_F(LogInPanel, TheGameReachesTheLiveManagerByNameAndChainsItsCalls) {
    LoadGame();
    MakeLauncher();
    // With no manager in the scene, the game's lookup must find nothing and say so.
    EXPECT_EQ(Game("Chain"), "none");
    LoginScene scene = MakeScene();
    // Hidden beforehand, so that being active at the end is the work of the game's call.
    scene.objects["RegisterPanel"]->SetActive(false);
    // The first frame also writes its own wait text to hotUpdataInfo. Running it before Chain
    // keeps it from overwriting the text the game sets.
    Frames(1);
    EXPECT_EQ(Game("Chain"), "same");
    EXPECT_EQ(scene.panels->hotUpdataInfo->text, "正在连接");
    EXPECT_TRUE(scene.objects["RegisterPanel"]->activeSelf());
}

// ---- the version label ----

Handle<VersionUI> MakeVersionLabel(Handle<Text>& text) {
    Handle<SceneObject> label = SceneObject::Create("Version", &SceneObject::Find("Canvas")->transform(), true);
    // As with the login scene, the label stays inactive until its components are in place, so
    // VersionUI wakes with the Text already beside it.
    label->SetActive(false);
    text = label->AddComponent<Text>();
    // Neither a version used here nor empty, so both outcomes, "2.5.17" and "", show that the
    // label was written.
    text->text = "0.0.0";
    Handle<VersionUI> ui = label->AddComponent<VersionUI>();
    label->SetActive(true);
    return ui;
}

TEST_F(LogInPanel, TheVersionLabelShowsTheChannelManagersVersionAndLogsIt) {
    StartChannelManager(2, 5, 17);
    Handle<Text> text;
    Handle<VersionUI> ui = MakeVersionLabel(text);
    // Compares the objects that the two handles refer to, so instance must be this very label.
    EXPECT_EQ(VersionUI::instance.Alive(), ui.Alive());
    EXPECT_EQ(ui->txtVersion.Alive(), text.Alive());
    EXPECT_EQ(text->text, "2.5.17");
    EXPECT_TRUE(Logged("版本号:2.5.17"));

    Destroy(&ui->sceneObject());
    // Destruction takes effect with the frame, and only then is instance expected to be empty.
    Frames(1);
    EXPECT_FALSE(VersionUI::instance);
}

TEST_F(LogInPanel, WithoutAChannelManagerTheVersionLabelIsLeftEmpty) {
    // The baseline is taken before the label wakes; comparing with it ignores errors counted
    // earlier in the run.
    int errors = World::Get().ErrorCount();
    Handle<Text> text;
    MakeVersionLabel(text);
    EXPECT_EQ(text->text, "");
    EXPECT_FALSE(Logged("版本号"));
    EXPECT_EQ(World::Get().ErrorCount(), errors) << "the failure is swallowed";
}
} // namespace
} // namespace garrison::testing
