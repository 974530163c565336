#pragma once
// The campaign-map items on the sample's own templates: the built-in resources are the sample demo's, read from
// the source tree, and the localization table is the demo's.

#include "common/language_mgr.h"
#include "engine/content.h"
#include "engine/content/template.h"
#include "engine/platform/resources.h"
#include "engine/scene_object.h"
#include "world_fixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace garrison::testing {

class CampaignMapTest : public WorldTest {
protected:
    static constexpr const char* kFolder = "Fix/UiPrefabs/CampaignMap/";

    void SetUp() override {
        WorldTest::SetUp();
        previousRoot = Content::Root();
        Content::SetRoot(DemoRoot());
        Resources::Clear();
        std::ifstream file(DemoRoot() / "Resources/HotUpdate/Localization.txt", std::ios::binary);
        std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        ASSERT_FALSE(bytes.empty());
        LanguageMgr::LoadConfig(bytes);
    }
    void TearDown() override {
        Resources::Clear();
        Content::SetRoot(previousRoot);
        LanguageMgr::isLoad = false;
        LanguageMgr::dicLanguage.clear();
        WorldTest::TearDown();
    }

    static std::filesystem::path DemoRoot() {
        return std::filesystem::path(__FILE__).parent_path() / "../../../sample/demo";
    }
    // An instance of the sample template `name` of the campaign map, its creation steps run.
    static Handle<SceneObject> Make(const std::string& name) {
        return Instantiate(*Template::Load(std::string(kFolder) + name));
    }
    // Runs frames until `done` or `limit` frames; the frames run.
    template <class F>
    static int FramesUntil(F done, int limit = 600) {
        int n = 0;
        while (!done() && n < limit) {
            Frames(1);
            ++n;
        }
        return n;
    }

    std::filesystem::path previousRoot;
};

} // namespace garrison::testing
