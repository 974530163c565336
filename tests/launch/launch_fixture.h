#pragma once
// The start-up screens on the sample's own templates: a clean headless world with a 1280 x 720 screen, the
// sample's content source as the content root, a "Canvas" that takes pointer hits, an event system, the log
// captured, and the C# fixture (StartScreens.cs) to load on demand.

#include "common/language_mgr.h"
#include "engine/content.h"
#include "engine/log.h"
#include "engine/platform/input.h"
#include "engine/platform/resources.h"
#include "engine/platform/screen.h"
#include "engine/scene_object.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"
#include "engine/ui/rect_transform.h"
#include "scripthost/bindings/script_host_launch.h"
#include "scripthost/script_host_manager.h"
#include "log_capture.h"
#include "world_fixture.h"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <optional>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace garrison::testing {

class StartScreensTest : public WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        Input::Install();
        Input::Reset();
        Screen::SetSize(1280, 720);
        previousRoot_ = Content::Root();
        Content::SetRoot(SampleContent());
        Resources::Clear();
        ScriptHostManager::Reset();
        LanguageMgr::dicLanguage.clear();
        LanguageMgr::isLoad = false;
        log_.emplace();
        Handle<SceneObject> canvas = SceneObject::Create("Canvas", nullptr, true);
        canvas->AddComponent<Canvas>();
        canvas->AddComponent<GraphicRaycaster>();
        SceneObject::Create("EventSystem")->AddComponent<EventSystem>();
    }
    void TearDown() override {
        log_.reset();
        ScriptHostManager::Reset();
        LanguageMgr::dicLanguage.clear();
        LanguageMgr::isLoad = false;
        Resources::Clear();
        Content::SetRoot(previousRoot_);
        WorldTest::TearDown();
    }

    // tests/data/../../sample/demo: the sample's content source, whose templates load as they are.
    static std::filesystem::path SampleContent() {
        return std::filesystem::path(GARRISON_TEST_DATA_DIR).parent_path().parent_path() / "sample" / "demo";
    }

    // Clicks are driven by real pointer events, so the run must not answer boxes by itself.
    static void Windowed() { Engine::Configure({.headless = false, .fast = true}); }

    static void LoadGame() {
        ScriptHostLaunch::Install();
        std::ifstream in(GARRISON_START_SCREENS_FIXTURE, std::ios::binary);
        std::vector<uint8_t> dll{std::istreambuf_iterator<char>(in), {}};
        ASSERT_FALSE(dll.empty()) << GARRISON_START_SCREENS_FIXTURE;
        ScriptHostManager::InstanceAppDomain(dll, {});
    }
    // Calls a static method of the fixture's StartScreens class; its result as text.
    static std::string Game(const char* method) {
        auto steps = std::array{InvokeStack{.Name = method}};
        Value result = ScriptHostManager::Invoke(std::string_view("StartScreens"), steps);
        return result.IsVoid() || result.IsNull() ? std::string() : result.AsString();
    }

    static bool Logged(const std::string& text) { return LogCapture::Holds(text); }

private:
    std::optional<LogCapture> log_;
    std::filesystem::path previousRoot_;
};

} // namespace garrison::testing
