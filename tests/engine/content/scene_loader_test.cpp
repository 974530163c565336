/*
 * Loads scenes by name through SceneLoader and checks what is replaced, what survives and when the
 * switch happens. The fixture writes three scene files: First asks for Second from its Update,
 * Second creates an object while waking, and Broken holds a value its field cannot take. LoadNow
 * acts before it returns, whereas LoadScene and LoadSceneAsync leave the work to a later frame, so
 * tests using them run Frames before looking at the result.
 */
#include "content_fixture.h"

#include "engine/reflect.h"
#include "engine/world.h"

namespace garrison::testing {
namespace {

// Asks for a scene load from its per-frame step; makes an object from its creation step.
class SceneSwitcher : public Behaviour {
public:
    std::string next;
    LoadSceneMode mode = LoadSceneMode::Single;
    bool spawn = false;
    void Awake() override {
        if (spawn) SceneObject::Create("Spawned");
    }
    void Update() override {
        if (next.empty()) return;
        SceneLoader::LoadScene(next, mode);
        // Cleared so that the request is made once. Otherwise each further Update would ask for
        // the same scene again.
        next.clear();
    }
};

// These names are the keys the scene files use. The mode member is not registered, so it stays
// Single unless code sets it.
GARRISON_REFLECT(SceneSwitcher) {
    r.Base<Behaviour>();
    r.Field("next", &SceneSwitcher::next);
    r.Field("spawn", &SceneSwitcher::spawn);
}

class SceneLoading : public ContentTest {
protected:
    void SetUp() override {
        ContentTest::SetUp();
        Write("Scenes/First.scene.json", R"({"objects": [
            {"name": "Menu", "components": [{"type": "SceneSwitcher", "next": "Second"}]}]})");
        Write("Scenes/Second.scene.json", R"({"objects": [
            {"name": "Battlefield", "components": [{"type": "TestGauge"}, {"type": "SceneSwitcher", "spawn": true}]}]})");
        // Good stands before Bad, whose count is text where a number is needed. If a failed build
        // left partial work behind, a Good object would be there to show it.
        Write("Scenes/Broken.scene.json", R"({"objects": [
            {"name": "Good"}, {"name": "Bad", "components": [{"type": "TestGauge", "count": "x"}]}]})");
    }
    static std::vector<std::string> RootNames(const Scene& scene) {
        std::vector<std::string> names;
        for (const Handle<SceneObject>& root : scene.GetRootGameObjects())
            names.push_back(root->name);
        return names;
    }
};

TEST_F(SceneLoading, LoadAskedForInAStepReplacesTheOldSceneBeforeTheNewOneWakes) {
    SceneLoader::LoadNow("First", LoadSceneMode::Single);
    Handle<SceneObject> menu = SceneObject::Find("Menu");
    ASSERT_TRUE(menu);
    Handle<SceneObject> keeper = SceneObject::Create("Keeper");
    // Keeper is made in First, which the coming Single load removes; this call is what lets it
    // outlive that scene.
    DontDestroyOnLoad(*keeper);

    // One frame covers the whole path: Menu's Update asks for Second, and the load is carried out
    // before the frame is over.
    Frames(1);

    EXPECT_EQ(SceneLoader::ActiveSceneName(), "Second");
    // The handle is still held, but it tests false because the object it refers to was destroyed
    // with its scene.
    EXPECT_FALSE(menu);
    EXPECT_TRUE(keeper);
    Handle<SceneObject> field = SceneObject::Find("Battlefield");
    ASSERT_TRUE(field);
    Handle<TestGauge> gauge = field->GetComponent<TestGauge>();
    // When the new scene woke, it was the active one and only what survives the load was left besides it.
    EXPECT_EQ(gauge->sceneAtAwake, "Second");
    // Spawned is not in the list: the gauge comes before SceneSwitcher on Battlefield and woke
    // before that component created it.
    EXPECT_EQ(gauge->rootsAtAwake, (std::vector<std::string>{"Battlefield", "Keeper"}));
    // An object made by a creation step of the new scene belongs to it.
    Handle<SceneObject> spawned = SceneObject::Find("Spawned");
    ASSERT_TRUE(spawned);
    EXPECT_EQ(spawned->scene(), &World::Get().ActiveScene());

    SceneLoader::LoadNow("First", LoadSceneMode::Single);
    // Spawned goes with Second, which confirms that it belonged there and not to the scene that
    // Keeper lives in.
    EXPECT_FALSE(spawned);
    EXPECT_TRUE(keeper);
}

TEST_F(SceneLoading, SceneThatFailsToBuildLeavesTheOpenScenesAsTheyWere) {
    SceneLoader::LoadNow("Second", LoadSceneMode::Single);
    Handle<SceneObject> field = SceneObject::Find("Battlefield");
    EXPECT_THROW(SceneLoader::LoadNow("Broken", LoadSceneMode::Single), ContentError);
    // The request is accepted because the file exists. Its content fails only in the frame that
    // follows, and there the error neither reaches the caller nor raises ErrorCount, unlike
    // LoadNow, which throws.
    EXPECT_TRUE(SceneLoader::LoadScene("Broken"));
    Frames(1);
    EXPECT_TRUE(field);
    EXPECT_EQ(SceneLoader::ActiveSceneName(), "Second");
    EXPECT_FALSE(SceneObject::Find("Good"));
    // The half-built scene must not stay in the list of open scenes either.
    for (const auto& scene : World::Get().Scenes())
        EXPECT_NE(scene->name(), "Broken");
    EXPECT_EQ(World::Get().ErrorCount(), 0);
}

TEST_F(SceneLoading, AdditiveLoadKeepsTheOpenScenes) {
    SceneLoader::LoadNow("First", LoadSceneMode::Single);
    SceneLoader::LoadNow("Second", LoadSceneMode::Additive);
    // An additive load does not change the active scene, so First stays active although Second
    // came later.
    EXPECT_EQ(SceneLoader::ActiveSceneName(), "First");
    EXPECT_TRUE(SceneObject::Find("Menu"));
    EXPECT_TRUE(SceneObject::Find("Battlefield"));
}

TEST_F(SceneLoading, AsyncLoadWaitsAtNinetyPercentUntilActivationIsAllowed) {
    SceneLoader::LoadNow("Second", LoadSceneMode::Single);
    std::shared_ptr<AsyncOperation> op = SceneLoader::LoadSceneAsync("First");
    // Set before any frame runs, since the load could otherwise finish and activate in the first
    // one.
    op->allowSceneActivation = false;
    Frames(5);
    EXPECT_FALSE(op->isDone());
    // 0.9 means loaded but held back. Further frames do not move it, and only activation completes
    // the operation.
    EXPECT_FLOAT_EQ(op->progress(), 0.9f);
    EXPECT_EQ(SceneLoader::ActiveSceneName(), "Second");
    op->allowSceneActivation = true;
    Frames(1);
    EXPECT_TRUE(op->isDone());
    EXPECT_EQ(SceneLoader::ActiveSceneName(), "First");
}

TEST_F(SceneLoading, NamesThatAreNotSceneFilesAreRefused) {
    // This file lies one level above Scenes, so "../Secret" leads to a document that exists and
    // has to be refused for the form of its name. "Missing" is the opposite case: a plain name
    // with no file.
    Write("Secret.scene.json", R"({"objects": [{"name": "Outside"}]})");
    for (const char* name : {"../Secret", "/etc/passwd", "Sub/Second", "", "Missing"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(SceneLoader::Exists(name));
        EXPECT_FALSE(SceneLoader::LoadScene(name));
    }
}

TEST_F(SceneLoading, ReflectedActiveSceneFollowsTheLoadedScene) {
    SceneLoader::LoadNow("First", LoadSceneMode::Single);
    const TypeInfo* manager = TypeInfo::Find("SceneManager");
    ASSERT_NE(manager, nullptr);
    // Methods are looked up by name and argument count. The empty Value fills the receiver's
    // place, as the call is made on no object.
    Value scene = manager->FindMethod("GetActiveScene", 0)->Invoke(Value(), {});
    const TypeInfo& type = *scene.Type();
    EXPECT_EQ(type.FindField("name")->Get(scene).AsString(), "First");
    EXPECT_TRUE(type.FindField("isLoaded")->Get(scene).AsBool());
    EXPECT_EQ(type.FindField("rootCount")->Get(scene).AsInt(), 1);

    Value args[2] = {Value("Second"), ToValue(LoadSceneMode::Single)};
    manager->FindMethod("LoadScene", 2)->Invoke(Value(), args);
    Frames(1);
    EXPECT_EQ(SceneLoader::ActiveSceneName(), "Second");
    // The copy names the unloaded scene: it finds nothing any more.
    EXPECT_FALSE(type.FindField("isLoaded")->Get(scene).AsBool());
    // The count drops from 1 to 0 and does not turn to the roots of Second, so the value stays
    // tied to the scene it was taken from.
    EXPECT_EQ(type.FindField("rootCount")->Get(scene).AsInt(), 0);
}

} // namespace
} // namespace garrison::testing
