/*
 * Feeds broken scene and template documents to the content loader and checks both the error and
 * what is left behind. A table of single mistakes fixes the wording of each message, a generated
 * document tests the depth limit, and random edits cover damage nobody listed. The remaining tests
 * concern templates that refer to one another, where the error must name the right file.
 * Throughout, a failed build must leave no object in the scene.
 */
#include "content_fixture.h"

#include "engine/world.h"

#include <random>

namespace garrison::testing {
namespace {

using MalformedDocument = ContentTest;

// One broken document and the error it must give. The expected text holds the path to the faulty
// value, counted from 0: in objects[1].children[0] it is the first child of the second object.
struct Case {
    const char* what;
    const char* json;
    const char* error; // the whole message after the file name
};

// Each document starts with a good object, so a late failure has something to take back.
constexpr Case kCases[] = {
    {"syntax", R"({"objects": [{"name": "A",]})", "invalid JSON: "},
    {"number too large for any type", R"({"objects": [{"name": "A"}, {"name": "B", "layer": 1e999}]})",
     "invalid JSON: number overflow"},
    {"not a scene", R"([1, 2])", "a scene is an object with \"objects\""},
    {"unknown top-level key", R"({"objects": [], "lights": 1})", "lights: unknown key \"lights\""},
    {"unknown object key", R"({"objects": [{"name": "A"}, {"name": "B", "colour": 1}]})",
     "objects[1].colour: unknown key \"colour\""},
    {"unknown component", R"({"objects": [{"name": "A", "components": [{"type": "Nope"}]}]})",
     "objects[0].components[0].type: unknown component type \"Nope\""},
    {"component without type", R"({"objects": [{"name": "A", "components": [{"label": "x"}]}]})",
     "objects[0].components[0]: a component needs a \"type\""},
    {"not a component", R"({"objects": [{"name": "A", "components": [{"type": "Vector3"}]}]})",
     "objects[0].components[0].type: unknown component type \"Vector3\""},
    {"unknown field", R"({"objects": [{"name": "A", "components": [{"type": "TestGauge", "fillAmout": 1}]}]})",
     "objects[0].components[0].fillAmout: unknown field \"fillAmout\" of TestGauge"},
    {"property that is not stored",
     R"({"objects": [{"name": "A", "components": [{"type": "TestGauge", "labelLength": 3}]}]})",
     "objects[0].components[0].labelLength: \"labelLength\" of TestGauge is not a stored field"},
    {"two transforms", R"({"objects": [{"name": "A", "components": [{"type": "Transform"}, {"type": "Transform"}]}]})",
     "objects[0].components[1]: an object has one transform"},
    {"unknown layer", R"({"objects": [{"name": "A", "layer": "Lava"}]})",
     "objects[0].layer: no layer is named \"Lava\""},
    {"layer out of range", R"({"objects": [{"name": "A", "layer": 32}]})",
     "objects[0].layer: a layer number is 0 to 31"},
    {"active not a boolean", R"({"objects": [{"name": "A", "active": 1}]})",
     "objects[0].active: expected true or false"},
    {"text for a number",
     R"({"objects": [{"name": "A"}, {"name": "B", "children": [{"name": "C", "components": [{"type": "TestGauge", "fillAmount": "full"}]}]}]})",
     "objects[1].children[0].components[0].fillAmount: expected a number"},
    {"fraction for a whole number",
     R"({"objects": [{"name": "A", "components": [{"type": "TestGauge", "count": 1.5}]}]})",
     "objects[0].components[0].count: expected a whole number"},
    {"whole number out of range",
     R"({"objects": [{"name": "A", "components": [{"type": "TestGauge", "small": 256}]}]})",
     "objects[0].components[0].small: out of range for Byte"},
    {"unknown constant", R"({"objects": [{"name": "A", "components": [{"type": "TestGauge", "kind": "Square"}]}]})",
     "objects[0].components[0].kind: \"Square\" is not a constant of GaugeKind"},
    {"bad colour", R"({"objects": [{"name": "A", "components": [{"type": "TestGauge", "tint": "#FF00"}]}]})",
     "objects[0].components[0].tint: expected a colour \"#RRGGBB\" or \"#RRGGBBAA\""},
    {"short vector", R"({"objects": [{"name": "A", "components": [{"type": "TestGauge", "offset": [1, 2]}]}]})",
     "objects[0].components[0].offset: expected an array of 3 values"},
    {"bad list element",
     R"({"objects": [{"name": "A", "components": [{"type": "TestGauge", "points": [[1, 2], [3, "x"]]}]}]})",
     "objects[0].components[0].points[1][1]: expected a number"},
    {"bad record field",
     R"({"objects": [{"name": "A", "components": [{"type": "TestGauge", "loot": {"item": "a", "weight": 2}}]}]})",
     "objects[0].components[0].loot.weight: unknown field \"weight\" of Loot"},
    {"bad map value",
     R"({"objects": [{"name": "A", "components": [{"type": "TestGauge", "weights": {"gold": true}}]}]})",
     "objects[0].components[0].weights.gold: expected a whole number"},
    {"unresolved reference",
     R"({"objects": [{"name": "A", "children": [{"name": "B"}]}, {"name": "C", "components": [{"type": "TestGauge", "target": "@A/Nope"}]}]})",
     "objects[1].components[0].target: unresolved reference \"@A/Nope\""},
    {"reference without the component",
     R"({"objects": [{"name": "A"}, {"name": "B", "components": [{"type": "TestGauge", "partner": "@A"}]}]})",
     "objects[1].components[0].partner: \"@A\" has no TestGauge"},
    {"name for a reference", R"({"objects": [{"name": "A", "components": [{"type": "TestGauge", "holder": "A"}]}]})",
     "objects[0].components[0].holder: expected a reference \"@Path/From/Root\""},
    {"empty reference segment",
     R"({"objects": [{"name": "A", "components": [{"type": "TestGauge", "holder": "@A//B"}]}]})",
     "objects[0].components[0].holder: a reference is written \"@Path/From/Root\""},
    {"missing asset", R"({"objects": [{"name": "A", "components": [{"type": "TestGauge", "note": "Notes/Gone"}]}]})",
     "objects[0].components[0].note: no TextAsset \"Notes/Gone\" in Resources"},
    {"missing template", R"({"objects": [{"name": "A"}, {"template": "Units/Gone"}]})",
     "objects[1].template: no template \"Units/Gone\" in Resources"},
    {"extends in a scene", R"({"objects": [{"name": "A", "extends": "Units/Base"}]})",
     "objects[0].extends: unknown key \"extends\""},
};

TEST_F(MalformedDocument, GivesOneErrorNamingFileAndKeyAndLeavesNothingBehind) {
    Scene& scene = World::Get().NewScene("Bad");
    // Slots that nothing refers to any more are returned first, so the count below is a steady
    // base and later differences come from the builds alone.
    HandleTable::ReclaimUnreferenced();
    const size_t slotsBefore = HandleTable::LiveSlotCount();
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        // Stays empty if the build throws nothing, and then the comparison of the message fails,
        // so a document wrongly accepted is noticed without a separate check.
        std::string message;
        try {
            Content::BuildScene(c.json, "Scenes/Bad.scene.json", scene);
        } catch (const ContentError& e) {
            message = e.what();
        }
        // Compared from the start and not as a whole, since for a syntax error the JSON parser's
        // own words follow "invalid JSON: ".
        EXPECT_TRUE(message.starts_with(std::string("Scenes/Bad.scene.json: ") + c.error)) << message;
        EXPECT_EQ(scene.rootCount(), 0);
        // The active scene is checked as well as the one passed in, in case a half-built object
        // was put there instead.
        EXPECT_EQ(World::Get().ActiveScene().rootCount(), 0);
        HandleTable::ReclaimUnreferenced();
        // Counts handle slots too: an object can be gone from the scene while something still
        // holds on to its slot. All cases share one scene, so a leak in one would also upset those
        // after it.
        EXPECT_EQ(HandleTable::LiveSlotCount(), slotsBefore);
    }
    // No gauge may have woken in any of the cases, although many documents hold valid objects
    // before the fault. Since none woke, none may have had its OnDestroy run when the objects were
    // taken back.
    EXPECT_TRUE(TestGauge::awakened.empty());
    EXPECT_EQ(TestGauge::destroyed, 0);
}

TEST_F(MalformedDocument, ObjectsNestedTooDeeplyAreRefusedWithoutExhaustingTheStack) {
    std::string json = R"({"objects": [)";
    // Each round opens an object and its list of children, the second loop closes them in pairs,
    // and the last "]}" closes the scene. The JSON is valid, so the refusal is about depth and not
    // syntax.
    for (int i = 0; i < 100000; ++i)
        json += R"({"name": "N", "children": [)";
    for (int i = 0; i < 100000; ++i)
        json += "]}";
    json += "]}";
    Scene& scene = World::Get().NewScene("Deep");
    try {
        Content::BuildScene(json, "Scenes/Deep.scene.json", scene);
        // Reached if no error was thrown. The failure is recorded here, as the catch below would
        // otherwise be skipped without a word.
        FAIL() << "a document nested 100000 deep was built";
    } catch (const ContentError& e) {
        // Searched for within the message, because the path to the object at fault comes before
        // it.
        EXPECT_NE(std::string(e.what()).find(": objects are nested more than 200 deep"), std::string::npos);
    }
    EXPECT_EQ(scene.rootCount(), 0);
}

// Damage of every sort at random places of a document that uses every kind of value: whatever the bytes, the
// scene builds or fails with a content error naming the file, and a failure leaves no object behind.
TEST_F(MalformedDocument, RandomDamageBuildsOrGivesAContentErrorNamingTheFile) {
    // The files that "note" and "spawn" name, so the undamaged document has nothing wrong with it
    // and each failure comes from the damage.
    Write("Resources/Notes/Hello.txt", "hi");
    Write("Resources/Units/Base.template.json", R"({"name": "Base", "components": [{"type": "TestGauge"}]})");
    const std::string good = R"({"objects": [
        {"name": "A", "tag": "Player", "layer": "Wall", "children": [{"name": "B", "active": false}]},
        {"name": "C", "components": [{"type": "Transform", "localPosition": [1, 2, 3]},
            {"type": "TestGauge", "fillAmount": 0.5, "count": 3, "small": 7, "label": "x", "kind": "Radial",
             "tint": "#FF0000", "offset": [1, 2, 3], "turn": [1, 0, 0, 0], "target": "@A/B", "partner": "@C",
             "holder": "@A", "path": ["@A", "@A/B"], "points": [[1, 2], [3, 4]], "weights": {"a": 1},
             "loot": {"item": "gold", "count": 2}, "note": "Notes/Hello", "spawn": "Units/Base"}]},
        {"template": "Units/Base", "name": "D"}]})";
    // Characters that mean something in JSON, in references, in colours or in numbers. Damage made
    // of them tends to get past the parser and reach the checks behind it, which arbitrary bytes
    // would seldom do.
    const std::string alphabet = "{}[]\":,@/#0123456789.-eEtrufalsnAB \\";
    // A fixed seed, and the standard defines the generator's sequence, so each run makes the same
    // edits and a failure can be repeated.
    std::mt19937 random(7);
    Scene& scene = World::Get().NewScene("Damaged");
    int built = 0;
    for (int round = 0; round < 2000; ++round) {
        // Each round starts from the good text again, so damage does not pile up beyond three
        // edits.
        std::string json = good;
        for (int edits = 1 + static_cast<int>(random() % 3); edits > 0; --edits) {
            // The text cannot become empty: three edits remove at most 12 characters, so the
            // remainder is always taken of a size above 0.
            size_t at = random() % json.size();
            char c = alphabet[random() % alphabet.size()];
            switch (random() % 3) {
            case 0: json[at] = c; break;
            // Removes one to four characters; near the end, erase stops at the last one.
            case 1: json.erase(at, 1 + random() % 4); break;
            default: json.insert(at, 1, c); break;
            }
        }
        try {
            // Another type of exception is not caught below and fails the test, so content errors
            // are the one accepted way to refuse a document.
            Content::BuildScene(json, "Scenes/Damaged.scene.json", scene);
            ++built;
        } catch (const ContentError& e) {
            ASSERT_TRUE(std::string(e.what()).starts_with("Scenes/Damaged.scene.json")) << e.what();
            // On failure the damaged text is printed, ready to be used as a case of its own.
            ASSERT_EQ(scene.rootCount(), 0) << json;
        }
        // Takes away what a successful round built, so that the check for an empty scene in the
        // next failed round counts that round's objects alone.
        for (const Handle<SceneObject>& root : scene.GetRootGameObjects()) DestroyImmediate(root.Get());
    }
    // Guards the test itself: if every round failed, the half of the promise about documents that
    // still build would go untested.
    EXPECT_GT(built, 0) << "some damage (in a text, say) leaves a valid document";
    EXPECT_EQ(World::Get().ErrorCount(), 0);
}

TEST_F(MalformedDocument, TemplatesThatExtendEachOtherAreACycle) {
    Write("Resources/Units/A.template.json", R"({"extends": "Units/B"})");
    Write("Resources/Units/B.template.json", R"({"extends": "Units/A"})");
    try {
        Template::Load("Units/A");
        FAIL() << "a cycle of extends loaded";
    } catch (const ContentError& e) {
        // The error names B's file, because its "extends" is the one that closes the ring. The
        // chain starts at the template asked for and ends when that name turns up again.
        EXPECT_STREQ(e.what(), "Resources/Units/B.template.json: extends: templates refer to each other in a cycle: "
                               "Units/A -> Units/B -> Units/A");
    }
}

TEST_F(MalformedDocument, TemplateInstancingItselfIsACycle) {
    // The reference sits two levels down and is of the other kind, an instance among the children
    // and not an "extends".
    Write("Resources/Units/Loop.template.json",
          R"({"children": [{"name": "Inner", "children": [{"template": "Units/Loop"}]}]})");
    try {
        Template::Load("Units/Loop");
        FAIL() << "a template holding itself loaded";
    } catch (const ContentError& e) {
        // The cycle is reported by Load, before anything is instanced, and the path leads through
        // both levels of children to the key at fault.
        EXPECT_STREQ(e.what(), "Resources/Units/Loop.template.json: children[0].children[0].template: templates refer "
                               "to each other in a cycle: Units/Loop -> Units/Loop");
    }
}

TEST_F(MalformedDocument, ErrorInsideANestedTemplateNamesThatTemplatesFile) {
    // Text for a whole number: the file is valid JSON and the field exists, but the value does not
    // fit it.
    Write("Resources/Units/Broken.template.json", R"({"components": [{"type": "TestGauge", "count": "many"}]})");
    Write("Resources/Units/Holder.template.json", R"({"extends": "Units/Broken"})");
    // Loading succeeds, as it stands outside the try block; the value is found wrong when the
    // template is instanced.
    std::shared_ptr<Template> holder = Template::Load("Units/Holder");
    try {
        Instantiate(*holder);
        FAIL() << "a bad value was instanced";
    } catch (const ContentError& e) {
        // Holder was instanced, but the value is written in Broken, so the message names that file
        // and the path within it.
        EXPECT_STREQ(e.what(), "Resources/Units/Broken.template.json: components[0].count: expected a whole number");
    }
    // The failed instance must not stay behind in the active scene, where Instantiate would have
    // put it.
    EXPECT_EQ(World::Get().ActiveScene().rootCount(), 0);
}

} // namespace
} // namespace garrison::testing
