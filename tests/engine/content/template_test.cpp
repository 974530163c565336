/*
 * Instantiates template documents and checks merging, references, overrides, failures and asset
 * look-up. WriteUnits supplies a Soldier and a Hero that extends it, and TemplateWithUnits writes
 * both before its tests run. From there Template::Load gives a shared template and Instantiate
 * turns it into live objects, while a scene document can also place a template and override parts
 * of it. The last test needs no units: it follows a single reference while bundles are loaded and
 * unloaded.
 */
#include "content_fixture.h"

#include "engine/platform/asset_bundle.h"
#include "engine/reflect.h"
#include "engine/world.h"

#include "zip_maker.h"

namespace garrison::testing {
namespace {

using TemplateDocument = ContentTest;

// A soldier with a weapon whose gauge points at the soldier's own muzzle, and a hero that extends it.
void WriteUnits(const std::function<void(const std::string&, const std::string&)>& write) {
    // No name is given, so the template is called after its file. Its own references start with
    // that name, as in "@Soldier/Weapon/Muzzle".
    write("Resources/Units/Soldier.template.json", R"({
        "tag": "Player", "layer": 10,
        "components": [{"type": "Transform", "localScale": [2, 2, 2]},
                       {"type": "TestGauge", "count": 1, "label": "soldier", "target": "@Soldier/Weapon/Muzzle"}],
        "children": [{"name": "Weapon", "components": [{"type": "TestGauge", "label": "rifle", "count": 30}],
                      "children": [{"name": "Muzzle"}]}]})");
    // The hero writes its references from "@Hero", while the target it inherits still begins with
    // "@Soldier". Both have to lead into the same instance.
    write("Resources/Units/Hero.template.json", R"({
        "extends": "Units/Soldier",
        "components": [{"type": "TestGauge", "count": 5, "partner": "@Hero/Weapon"},
                       {"type": "TestGauge", "label": "second"}],
        "children": [{"name": "Weapon", "components": [{"type": "TestGauge", "label": "pistol"}]},
                     {"name": "Shield", "components": [{"type": "TestMarker", "id": 4}]}]})");
}

class TemplateWithUnits : public TemplateDocument {
protected:
    void SetUp() override {
        TemplateDocument::SetUp();
        // Write belongs to the fixture, so the lambda captures this to hand it over as a plain
        // function.
        WriteUnits([this](const std::string& file, const std::string& text) { Write(file, text); });
    }
};

// Components of one type pair up in order: the hero's first TestGauge merges into the soldier's
// only one, and its second finds no counterpart and is added.
TEST_F(TemplateWithUnits, ExtendsMergesObjectsByNameComponentsByTypeAndFieldsByKey) {
    std::shared_ptr<Template> hero = Template::Load("Units/Hero");
    EXPECT_EQ(hero->name(), "Hero");
    Handle<SceneObject> unit = Instantiate(*hero);

    EXPECT_EQ(unit->name, "Hero(Clone)");
    // Tag, layer and scale appear only in the soldier's document, so they must come through the
    // extension unchanged.
    EXPECT_EQ(unit->tag, "Player");
    EXPECT_EQ(unit->layer, 10);
    EXPECT_EQ(unit->transform().localScale(), Vector3(2, 2, 2));
    std::vector<Handle<TestGauge>> gauges = unit->GetComponents<TestGauge>();
    ASSERT_EQ(gauges.size(), 2u);
    // The first gauge keeps the soldier's label and target and takes the hero's count and partner.
    EXPECT_EQ(gauges[0]->label, "soldier");
    EXPECT_EQ(gauges[0]->count, 5);
    Transform* weapon = unit->transform().Find("Weapon");
    ASSERT_NE(weapon, nullptr);
    // The path was written for a root called Soldier, yet it resolves inside an object named
    // "Hero(Clone)".
    EXPECT_EQ(gauges[0]->target.Get(), weapon->Find("Muzzle"));
    EXPECT_EQ(gauges[0]->partner, weapon->sceneObject().GetComponent<TestGauge>());
    EXPECT_EQ(gauges[1]->label, "second");

    // Weapon exists in both documents and is merged by name, which gives two children and not
    // three. The base's child keeps its place and Shield, which is new, follows it.
    ASSERT_EQ(unit->transform().childCount(), 2);
    EXPECT_EQ(unit->transform().GetChild(0), weapon);
    EXPECT_EQ(unit->transform().GetChild(1)->sceneObject().name, "Shield");
    Handle<TestGauge> rifle = weapon->sceneObject().GetComponent<TestGauge>();
    EXPECT_EQ(rifle->label, "pistol");
    // The hero replaces only the label; the 30 is the soldier's, as fields merge one key at a
    // time.
    EXPECT_EQ(rifle->count, 30);
    EXPECT_EQ(unit->transform().GetChild(1)->sceneObject().GetComponent<TestMarker>()->id, 4);

    // The base is unchanged by its extension.
    Handle<SceneObject> soldier = Instantiate(*Template::Load("Units/Soldier"));
    EXPECT_EQ(soldier->name, "Soldier(Clone)");
    // The hero was merged first, so a merge that wrote into the soldier's own data would show here
    // as a second gauge, a count of 5 or a Shield child.
    EXPECT_EQ(soldier->GetComponents<TestGauge>().size(), 1u);
    EXPECT_EQ(soldier->GetComponent<TestGauge>()->count, 1);
    EXPECT_EQ(soldier->transform().childCount(), 1);
}

TEST_F(TemplateWithUnits, EachInstanceRefersToItsOwnObjects) {
    std::shared_ptr<Template> hero = Template::Load("Units/Hero");
    Handle<SceneObject> a = Instantiate(*hero);
    Handle<SceneObject> b = Instantiate(*hero);
    Transform* muzzleA = a->transform().Find("Weapon/Muzzle");
    Transform* muzzleB = b->transform().Find("Weapon/Muzzle");
    EXPECT_EQ(a->GetComponent<TestGauge>()->target.Get(), muzzleA);
    EXPECT_EQ(b->GetComponent<TestGauge>()->target.Get(), muzzleB);
    // Without this check, the two comparisons above would also pass if both instances shared one
    // muzzle.
    EXPECT_NE(muzzleA, muzzleB);
}

TEST_F(TemplateWithUnits, InstancePlacedUnderAParentAtAWorldPositionBeforeItWakes) {
    Handle<SceneObject> field = SceneObject::Create("Field");
    field->transform().SetLocalPosition({10, 0, 0});
    Handle<SceneObject> unit =
        Instantiate(*Template::Load("Units/Soldier"), &field->transform(), {4, 2, 0}, Quaternion{1, 0, 0, 0});
    EXPECT_EQ(unit->transform().parent(), &field->transform());
    EXPECT_EQ(unit->transform().position(), Vector3(4, 2, 0));
    // The position passed to Instantiate is in world space. The parent sits at x = 10 without turn
    // or scale, so the local x is 4 - 10 = -6.
    EXPECT_EQ(unit->transform().localPosition(), Vector3(-6, 2, 0));
    // The paths recorded on waking already start with Field, so the parent was set before Awake
    // ran. The unit wakes ahead of its child.
    EXPECT_EQ(TestGauge::awakened, (std::vector<std::string>{"Field/Soldier(Clone)", "Field/Soldier(Clone)/Weapon"}));
}

// A scene entry acts as one more layer over the template, merged by the same rules as an
// extension, and references written in the scene use the names the objects have there.
TEST_F(TemplateWithUnits, SceneInstanceTakesOverridesAndSceneReferencesReachInside) {
    const std::string json = R"({"objects": [
        {"name": "Army", "children": [
            {"template": "Units/Hero", "name": "Captain", "active": true,
             "components": [{"type": "TestGauge", "label": "captain"}],
             "children": [{"name": "Weapon", "components": [{"type": "TestGauge", "count": 7}]}]},
            {"template": "Units/Hero"}]},
        {"name": "Camera", "components": [{"type": "TestGauge", "target": "@Army/Captain/Weapon", "spawn": "Units/Soldier"}]}]})";
    Scene& scene = World::Get().NewScene("Battle");
    Content::BuildScene(json, "Scenes/Battle.scene.json", scene);
    SceneObject& army = scene.GetRootGameObjects().front().operator*();
    ASSERT_EQ(army.transform().childCount(), 2);
    SceneObject& captain = army.transform().GetChild(0)->sceneObject();
    EXPECT_EQ(captain.name, "Captain");
    // An instance without a name of its own takes the template's, and gets no "(Clone)" as
    // Instantiate would add.
    EXPECT_EQ(army.transform().GetChild(1)->sceneObject().name, "Hero");
    Handle<TestGauge> gauge = captain.GetComponent<TestGauge>();
    // Three layers meet in this gauge: the label goes from "soldier" to "captain", and the count
    // from 1 to the hero's 5, which the scene leaves alone.
    EXPECT_EQ(gauge->label, "captain");
    EXPECT_EQ(gauge->count, 5);
    // The template's own reference is resolved inside this instance, whatever the instance is called.
    EXPECT_EQ(gauge->target.Get(), captain.transform().Find("Weapon/Muzzle"));
    // The scene replaces the soldier's 30 with 7, while the hero's "pistol" stays because the
    // scene gives no label.
    EXPECT_EQ(captain.transform().Find("Weapon")->sceneObject().GetComponent<TestGauge>()->count, 7);
    EXPECT_EQ(captain.transform().Find("Weapon")->sceneObject().GetComponent<TestGauge>()->label, "pistol");

    Handle<TestGauge> camera = scene.GetRootGameObjects()[1]->GetComponent<TestGauge>();
    // Seen from the scene, the weapon is reached through the instance's new name, Captain, and not
    // through the template's name.
    EXPECT_EQ(camera->target.Get(), captain.transform().Find("Weapon"));
    ASSERT_TRUE(camera->spawn);
    EXPECT_EQ(camera->spawn, Template::Load("Units/Soldier")); // the same cached template
}

TEST_F(TemplateWithUnits, TemplatesLoadThroughResourcesAndInstanceByReflection) {
    Value loaded = Resources::Load("Units/Hero", ClassType<Template>());
    ASSERT_FALSE(loaded.IsNull());
    // Instantiate has several overloads, and the argument count selects one: one argument for a
    // copy alone, two for a copy under a parent.
    const MethodInfo* instantiate = ClassType<Object>().FindMethod("Instantiate", 1);
    ASSERT_NE(instantiate, nullptr);
    Value args[1] = {loaded};
    Value made = instantiate->Invoke(Value(), args);
    SceneObject* unit = FromValue<SceneObject*>(made);
    ASSERT_NE(unit, nullptr);
    EXPECT_EQ(unit->name, "Hero(Clone)");

    // A scene object copies too; the copy of a component returns the copy's component.
    Value gaugeArgs[2] = {Value::OfObject(unit->GetComponent<TestGauge>().Get()), Value::OfObject(&unit->transform())};
    Value copied = ClassType<Object>().FindMethod("Instantiate", 2)->Invoke(Value(), gaugeArgs);
    TestGauge* copy = FromValue<TestGauge*>(copied);
    ASSERT_NE(copy, nullptr);
    // Copying a component copies the whole object it sits on. The suffix is added to the current
    // name, so a copy of a clone carries it twice.
    EXPECT_EQ(copy->sceneObject().name, "Hero(Clone)(Clone)");
    // The parent passed in is the transform of the object being copied, so the copy ends up
    // beneath its own source.
    EXPECT_EQ(copy->transform().parent(), &unit->transform());
}

TEST_F(TemplateWithUnits, BadValueInAnInstanceLeavesNothingBehind) {
    Write(
        "Resources/Units/Odd.template.json",
        R"({"extends": "Units/Hero", "children": [{"name": "Shield", "components": [{"type": "TestMarker", "id": "four"}]}]})");
    // Loading succeeds although the id is text. The value is tested against its field's type only
    // by Check or when an instance is built.
    std::shared_ptr<Template> odd = Template::Load("Units/Odd");
    EXPECT_THROW(odd->Check(), ContentError);
    try {
        Instantiate(*odd);
    } catch (const ContentError& e) {
        // The message names the document that wrote the value and counts positions there: Shield
        // is children[0] in Odd, although it is the second child of the merged unit.
        EXPECT_STREQ(e.what(),
                     "Resources/Units/Odd.template.json: children[0].components[0].id: expected a whole number");
    }
    // Instantiate failed partway, so neither a root nor a woken gauge may remain from the objects
    // that were fine.
    EXPECT_EQ(World::Get().ActiveScene().rootCount(), 0);
    EXPECT_TRUE(TestGauge::awakened.empty());
}

TEST_F(TemplateDocument, ReferencesResolveInLoadedBundlesBeforeTheBuiltInResources) {
    Write("Resources/HotUpdate/Notes/Hello.txt", "built in");
    Write("Resources/Flag.template.json",
          R"({"name": "Flag", "components": [{"type": "TestGauge", "note": "HotUpdate/Notes/Hello"}]})");
    // Makes a new Flag on each call, so the note is looked up among the bundles loaded at that
    // moment.
    auto noteOf = [] {
        Handle<SceneObject> flag = Instantiate(*Template::Load("Flag"));
        return flag->GetComponent<TestGauge>()->note->text;
    };
    EXPECT_EQ(noteOf(), "built in");

    // A bundle holding the same resource path (and one holding only the file name, which must not match).
    auto stray = AssetBundle::LoadFromMemory(MakeZip({{"Other/Hello.txt", "stray"}}), "stray.ab");
    EXPECT_EQ(noteOf(), "built in") << "a bundle entry matches by its whole path only";
    auto older = AssetBundle::LoadFromMemory(MakeZip({{"HotUpdate/Notes/Hello.txt", "older"}}), "older.ab");
    // The entry differs from the reference in case and carries an extension, and it still matches.
    // It is loaded last, which puts it ahead of the older bundle.
    auto newer = AssetBundle::LoadFromMemory(MakeZip({{"hotupdate/notes/hello.txt", "updated"}}), "newer.ab");
    EXPECT_EQ(noteOf(), "updated") << "the latest loaded bundle first, without case";
    newer->Unload(false);
    EXPECT_EQ(noteOf(), "older");
    older->Unload(false);
    // The stray bundle is still loaded at this point, and its Other/Hello.txt still does not
    // match.
    EXPECT_EQ(noteOf(), "built in");
}

} // namespace
} // namespace garrison::testing
