/*
 * Gives each content test a folder of its own and registers the test components with reflection,
 * so that documents can name their fields. SetUp() points Content at the fresh folder and empties
 * what earlier tests left behind; Write() then fills the folder. TestGauge::Awake() notes the
 * state it finds, for tests to read later.
 */
#include "content_fixture.h"

#include "engine/reflect.h"
#include "engine/world.h"

#include <fstream>
#include <unistd.h>

namespace garrison::testing {

void TestGauge::Awake() {
    awakened.push_back(sceneObject().Path());
    fillAmountAtAwake = fillAmount;
    targetAtAwake = static_cast<bool>(target);
    // The partner may be unset, which is noted as an empty label.
    partnerLabelAtAwake = partner ? partner->label : "";
    sceneAtAwake = World::Get().ActiveScene().name();
    for (const auto& scene : World::Get().Scenes())
        for (const Handle<SceneObject>& root : scene->GetRootGameObjects())
            rootsAtAwake.push_back(root->name);
}

void ContentTest::SetUp() {
    WorldTest::SetUp();
    static int counter = 0;
    // The process id keeps test runs side by side apart, the counter the tests within one run.
    root = std::filesystem::temp_directory_path() /
           ("garrison-content-" + std::to_string(getpid()) + "-" + std::to_string(counter++));
    std::filesystem::remove_all(root);
    std::filesystem::create_directories(root / "Scenes");
    std::filesystem::create_directories(root / "Resources");
    Content::SetRoot(root);
    // Assets loaded from the previous test's folder could otherwise answer for the same path.
    Resources::Clear();
    // Static, so shared by all gauges and kept from test to test.
    TestGauge::awakened.clear();
    TestGauge::destroyed = 0;
}

void ContentTest::TearDown() {
    WorldTest::TearDown();
    Resources::Clear();
    std::filesystem::remove_all(root);
}

void ContentTest::Write(const std::string& relative, const std::string& text) const {
    std::filesystem::path file = root / relative;
    std::filesystem::create_directories(file.parent_path());
    // The temporary stream is closed at the end of the statement, so the file is complete on
    // return.
    std::ofstream(file, std::ios::binary) << text;
}

} // namespace garrison::testing

namespace garrison::testing {

GARRISON_ENUM(GaugeKind, Plain, Radial, Stepped)

GARRISON_REFLECT(Loot) {
    r.Field("item", &Loot::item);
    r.Field("count", &Loot::count);
}

GARRISON_REFLECT(TestMarker) {
    r.Base<Component>();
    r.Field("id", &TestMarker::id);
}

GARRISON_REFLECT(TestGauge) {
    r.Base<Behaviour>();
    r.Field("fillAmount", &TestGauge::fillAmount);
    r.Field("count", &TestGauge::count);
    r.Field("small", &TestGauge::small);
    r.Field("label", &TestGauge::label);
    r.Field("kind", &TestGauge::kind);
    r.Field("tint", &TestGauge::tint);
    r.Field("offset", &TestGauge::offset);
    r.Field("turn", &TestGauge::turn);
    r.Field("target", &TestGauge::target);
    r.Field("partner", &TestGauge::partner);
    r.Field("holder", &TestGauge::holder);
    r.Field("path", &TestGauge::path);
    r.Field("points", &TestGauge::points);
    r.Field("weights", &TestGauge::weights);
    r.Field("loot", &TestGauge::loot);
    r.Field("note", &TestGauge::note);
    r.Field("spawn", &TestGauge::spawn);
    // Computed from the label and given no setter, so a document cannot store it.
    r.Property("labelLength", [](TestGauge& g) { return static_cast<int>(g.label.size()); });
}

} // namespace garrison::testing
