/*
 * Builds scenes from JSON text with Content::BuildScene and checks the objects, fields and
 * references that come out. A test opens a new scene in World, passes it to BuildScene with the
 * text and a document path, then reads the result through handles. TestGauge serves as the probe:
 * its fields cover many value kinds, and its AtAwake fields and the static awakened list hold what
 * was visible when it woke. That lets the tests tell loading order apart from the final state,
 * which would look the same either way.
 */
#include "content_fixture.h"

#include "engine/layers.h"
#include "engine/world.h"

namespace garrison::testing {
namespace {

using SceneDocument = ContentTest;

// Searches the roots only, in scene order, so the first of several equal names wins. No match
// gives an empty handle, which tests false and throws HandleError when read through.
Handle<SceneObject> RootNamed(Scene& scene, const std::string& name) {
    for (const Handle<SceneObject>& root : scene.GetRootGameObjects())
        if (root->name == name) return root;
    return {};
}

// One document carries nearly every notation a field accepts. Bar refers forward to Hero, which
// the text defines later, so references can only be filled in once the whole tree exists.
TEST_F(SceneDocument, NestedObjectsGetEveryFieldAndReferenceBeforeAnyAwake) {
    Write("Resources/Notes/Hello.txt", "hello there");
    const std::string json = R"({"objects": [
        {"name": "Canvas", "layer": "UI", "tag": "Finish", "children": [
            {"name": "Panel", "components": [{"type": "Transform", "localPosition": [1, 2, 3], "localScale": [2, 2, 2]}],
             "children": [
                {"name": "Bar", "components": [
                    {"type": "TestGauge", "fillAmount": 0.25, "count": -7, "small": 255, "label": "hp",
                     "kind": "Radial", "tint": "#FF000080", "offset": [1.5, -2, 0], "turn": [0, 0, 90],
                     "target": "@Canvas/Panel", "partner": "@Hero", "holder": "@Canvas",
                     "path": ["@Canvas", "@Canvas/Panel/Bar"], "points": [[1, 2], {"x": 3, "y": 4}],
                     "weights": {"gold": 3, "iron": 1}, "loot": {"item": "medal", "count": 2},
                     "note": "Notes/Hello", "enabled": false},
                    {"type": "TestMarker", "id": 9}]}]},
            {"name": "Hidden", "active": false, "components": [{"type": "TestGauge"}]}]},
        {"name": "Hero", "layer": 9, "components": [{"type": "TestGauge", "label": "hero", "kind": 2, "tint": [0, 1, 0]}]}
    ]})";
    Scene& scene = World::Get().NewScene("Demo");
    Content::BuildScene(json, "Scenes/Demo.scene.json", scene);

    ASSERT_EQ(scene.rootCount(), 2);
    Handle<SceneObject> canvas = RootNamed(scene, "Canvas");
    Handle<SceneObject> hero = RootNamed(scene, "Hero");
    ASSERT_TRUE(canvas && hero);
    // A layer may be written by name or by number: "UI" must give what NameToLayer gives, while
    // Hero's 9 is taken as it stands.
    EXPECT_EQ(canvas->layer, Layers::NameToLayer("UI"));
    EXPECT_EQ(canvas->tag, "Finish");
    EXPECT_EQ(hero->layer, 9);

    Transform* panel = canvas->transform().Find("Panel");
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->localPosition(), Vector3(1, 2, 3));
    EXPECT_EQ(panel->localScale(), Vector3(2, 2, 2));
    SceneObject& bar = panel->Find("Bar")->sceneObject();
    Handle<TestGauge> gauge = bar.GetComponent<TestGauge>();
    ASSERT_TRUE(gauge);
    EXPECT_FLOAT_EQ(gauge->fillAmount, 0.25f);
    EXPECT_EQ(gauge->count, -7);
    EXPECT_EQ(gauge->small, 255);
    EXPECT_EQ(gauge->label, "hp");
    EXPECT_EQ(gauge->kind, GaugeKind::Radial);
    // Two hex digits per channel with alpha last: FF is 255/255 = 1 and 80 is 128/255, about 0.5.
    // The outer parentheses keep the macro from splitting its arguments at the commas inside the
    // braces.
    EXPECT_EQ(gauge->tint, (Color{1, 0, 0, 128 / 255.0f}));
    EXPECT_EQ(gauge->offset, Vector3(1.5f, -2, 0));
    // The document gives Euler degrees but the field holds a rotation, so the angle is converted
    // back and compared with a tolerance.
    EXPECT_NEAR(math::EulerAngles(gauge->turn).z, 90, 1e-3);
    // The "@" path starts at a root's name. The field's type decides what is taken from the object
    // found: its transform here, its TestGauge for partner, the object itself for holder.
    EXPECT_EQ(gauge->target.Get(), panel);
    EXPECT_EQ(gauge->partner, hero->GetComponent<TestGauge>());
    EXPECT_EQ(gauge->holder, canvas);
    ASSERT_EQ(gauge->path.size(), 2u);
    EXPECT_EQ(gauge->path[0].Get(), &canvas->transform());
    EXPECT_EQ(gauge->path[1].Get(), &bar.transform());
    // A vector can be an array or an object with x and y keys, and both forms may stand in one
    // list.
    EXPECT_EQ(gauge->points, (std::vector<Vector2>{{1, 2}, {3, 4}}));
    EXPECT_EQ(gauge->weights, (std::map<std::string, int>{{"gold", 3}, {"iron", 1}}));
    ASSERT_TRUE(gauge->loot);
    EXPECT_EQ(gauge->loot->item, "medal");
    EXPECT_EQ(gauge->loot->count, 2);
    ASSERT_TRUE(gauge->note);
    // The reference "Notes/Hello" leaves out both the Resources folder and the .txt extension of
    // the file written above.
    EXPECT_EQ(gauge->note->text, "hello there");
    // A disabled component still wakes: this gauge appears in the awakened list below. Only the
    // inactive object Hidden is passed over.
    EXPECT_FALSE(gauge->enabled());
    EXPECT_EQ(bar.GetComponent<TestMarker>()->id, 9);

    Handle<TestGauge> heroGauge = hero->GetComponent<TestGauge>();
    // An enum may be a number too: 2 stands for Stepped here, where the gauge on Bar used the name
    // "Radial".
    EXPECT_EQ(heroGauge->kind, GaugeKind::Stepped);
    // Three numbers leave alpha at 1.
    EXPECT_EQ(heroGauge->tint, (Color{0, 1, 0, 1}));

    // Awake saw its own fields, its references and the fields of an object later in the document.
    EXPECT_FLOAT_EQ(gauge->fillAmountAtAwake, 0.25f);
    EXPECT_TRUE(gauge->targetAtAwake);
    // Bar wakes before Hero, yet it already read Hero's label. Setting fields and waking object by
    // object would have left this text without "hero".
    EXPECT_EQ(gauge->partnerLabelAtAwake, "hero");
    // Document order; the inactive object does not wake.
    EXPECT_EQ(TestGauge::awakened, (std::vector<std::string>{"Canvas/Panel/Bar", "Hero"}));
    Transform* hidden = canvas->transform().Find("Hidden");
    ASSERT_NE(hidden, nullptr);
    EXPECT_FALSE(hidden->sceneObject().activeSelf());
    EXPECT_FALSE(hidden->sceneObject().GetComponent<TestGauge>()->HasAwoken());
}

// "@A" names an object, but partner holds a TestGauge, so that component of the object is what the
// field receives.
TEST_F(SceneDocument, ReferenceNamesTheComponentOfTheFieldsType) {
    // Two roots of one name: the first is meant, as in a path look-up.
    const std::string json = R"({"objects": [
        {"name": "A", "components": [{"type": "TestGauge", "label": "first", "partner": "@A"}]},
        {"name": "A", "components": [{"type": "TestGauge", "label": "second", "partner": "@A"}]}]})";
    Scene& scene = World::Get().NewScene("Twins");
    Content::BuildScene(json, "Scenes/Twins.scene.json", scene);
    std::vector<Handle<SceneObject>> roots = scene.GetRootGameObjects();
    ASSERT_EQ(roots.size(), 2u);
    EXPECT_EQ(roots[0]->GetComponent<TestGauge>()->partner->label, "first");
    // The second root asks for its own name and still gets the first root's gauge, so a reference
    // does not prefer the object it is written on.
    EXPECT_EQ(roots[1]->GetComponent<TestGauge>()->partner->label, "first");
}

// Every object has exactly one transform, so a RectTransform entry decides its kind instead of
// adding a second one. The type may be absent from a build, in which case the test is skipped.
TEST_F(SceneDocument, RectTransformEntryChoosesTheTransformKind) {
    if (TypeInfo::Find("RectTransform") == nullptr) GTEST_SKIP() << "no rectangle transform in this build";
    Scene& scene = World::Get().NewScene("Ui");
    Content::BuildScene(R"({"objects": [{"name": "Panel", "components": [{"type": "RectTransform"}]}]})",
                        "Scenes/Ui.scene.json", scene);
    EXPECT_EQ(scene.GetRootGameObjects().front()->transform().Type().name, "RectTransform");
}

} // namespace
} // namespace garrison::testing

#include "engine/ui/selectable.h"

namespace garrison::testing {
namespace {

// The limits have to be in place when the value arrives: with 2 and 10 set, 7 lies in range and
// stays. Applied in text order, 7 would meet the slider's starting maximum instead.
TEST_F(SceneDocument, FieldsAreSetInDeclarationOrderWhateverTheDocumentsOrder) {
    // The slider's value is clamped by its maximum: written first, it must still survive.
    const std::string json = R"({"objects": [{"name": "Speed", "components": [
        {"type": "RectTransform"}, {"type": "Slider", "value": 7, "maxValue": 10, "minValue": 2}]}]})";
    Scene& scene = World::Get().NewScene("Demo");
    Content::BuildScene(json, "Scenes/Demo.scene.json", scene);
    Handle<Slider> slider = RootNamed(scene, "Speed")->GetComponent<Slider>();
    ASSERT_TRUE(slider);
    EXPECT_EQ(slider->maxValue(), 10);
    EXPECT_EQ(slider->minValue(), 2);
    EXPECT_EQ(slider->value(), 7);
}

} // namespace
} // namespace garrison::testing
