#pragma once
// A content folder of its own for each test, and two small components with a field of every kind a document
// can set. TestGauge records what its Awake saw, so tests can tell that fields were set before creation steps.

#include "engine/content.h"
#include "engine/content/template.h"
#include "engine/platform/resources.h"
#include "engine/scene.h"

#include "world_fixture.h"

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace garrison::testing {

enum class GaugeKind { Plain, Radial, Stepped };

struct Loot {
    std::string item;
    int count = 0;
};

class TestMarker : public Component {
public:
    int id = 0;
};

class TestGauge : public Behaviour {
public:
    float fillAmount = 0;
    int count = 0;
    uint8_t small = 0;
    std::string label;
    GaugeKind kind = GaugeKind::Plain;
    Color tint = Color::White();
    Vector3 offset{0};
    Quaternion turn{1, 0, 0, 0};
    Handle<Transform> target;
    Handle<TestGauge> partner;
    Handle<SceneObject> holder;
    std::vector<Handle<Transform>> path;
    std::vector<Vector2> points;
    std::map<std::string, int> weights;
    std::shared_ptr<Loot> loot;
    std::shared_ptr<TextAsset> note;
    std::shared_ptr<Template> spawn;

    // What the creation step saw.
    static inline std::vector<std::string> awakened;
    static inline int destroyed = 0;
    float fillAmountAtAwake = -1;
    bool targetAtAwake = false;
    std::string partnerLabelAtAwake;
    std::string sceneAtAwake;
    std::vector<std::string> rootsAtAwake; // every root object of every scene

    void Awake() override;
    void OnDestroy() override { ++destroyed; }
};

class ContentTest : public WorldTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Writes a file of the content folder.
    void Write(const std::string& relative, const std::string& text) const;
    std::filesystem::path root;
};

} // namespace garrison::testing
