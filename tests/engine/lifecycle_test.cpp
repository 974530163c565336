/*
 * Builds small scenes, steps the world frame by frame and compares the order of life-cycle calls
 * with an exact expected list. Recorder appends each step it receives to the shared events list
 * and then runs an optional hook, through which a test disables, destroys or schedules things in
 * the middle of a step. AddRecorder attaches one with its label already set, and the LifeCycle
 * fixture empties the list before each test. Later tests cover messages by name, timed calls and
 * the look-ups for objects and components.
 */
#include "world_fixture.h"

#include "engine/reflect.h"

#include <algorithm>
#include <string>
#include <vector>

namespace garrison::testing {
namespace {

// Shared by all recorders, so the order between different behaviours is visible too. An entry is
// the label, a dot and the step, as in "a.Awake".
std::vector<std::string> events;

class Recorder : public Behaviour {
public:
    std::string label = "?";
    // Called after the step is logged, so whatever the hook causes appears behind it: "a.Update"
    // comes before the "b.OnDisable" that it triggers.
    std::function<void(Recorder&, const char*)> onStep;
    void Awake() override { Note("Awake"); }
    void OnEnable() override { Note("OnEnable"); }
    void Start() override { Note("Start"); }
    void Update() override { Note("Update"); }
    void LateUpdate() override { Note("LateUpdate"); }
    void OnDisable() override { Note("OnDisable"); }
    void OnDestroy() override { Note("OnDestroy"); }
    void Ping() { Note("Ping"); }

private:
    void Note(const char* step) {
        events.push_back(label + "." + step);
        // An empty std::function throws when called, hence the test. The hook may destroy this
        // very behaviour, so nothing here touches a member after the call.
        if (onStep) onStep(*this, step);
    }
};

GARRISON_REFLECT(Recorder) {
    r.Base<Behaviour>();
    r.Field("label", &Recorder::label);
    // Makes Ping reachable by its name, which SendMessage, Invoke and InvokeRepeating depend on in
    // these tests.
    r.Method("Ping", &Recorder::Ping);
}

Handle<Recorder> AddRecorder(SceneObject& o, std::string label) {
    // The label must be set before Awake, as a scene load sets fields: hold activation meanwhile.
    World::Get().HoldActivation();
    Handle<Recorder> r = o.AddComponent<Recorder>();
    r->label = std::move(label);
    // On an active object Awake and OnEnable run here, with the label in place; otherwise they
    // would be logged as "?.Awake" and "?.OnEnable". On an inactive object they wait until it is
    // activated.
    World::Get().ReleaseActivation();
    return r;
}

class LifeCycle : public WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        // The list is global and outlives a test, so entries from the previous one would otherwise
        // break the exact comparisons.
        events.clear();
    }
};

TEST_F(LifeCycle, CreationAndEnableRunInsideAddComponentAndStartWaitsForTheFrame) {
    Handle<SceneObject> o = SceneObject::Create("unit");
    AddRecorder(*o, "a");
    EXPECT_EQ(events, (std::vector<std::string>{"a.Awake", "a.OnEnable"}));
    Frames(1);
    EXPECT_EQ(events, (std::vector<std::string>{"a.Awake", "a.OnEnable", "a.Start", "a.Update", "a.LateUpdate"}));
}

TEST_F(LifeCycle, AStartThatDisablesAndEnablesItsBehaviourStillUpdatesOnceAFrame) {
    Handle<SceneObject> o = SceneObject::Create("unit");
    Handle<Recorder> r = AddRecorder(*o, "a");
    r->onStep = [](Recorder& self, const char* step) {
        // The hook sees every step, and the step is a const char*, so it is turned into a string
        // to compare text and not pointers.
        if (std::string(step) != "Start") return;
        self.SetEnabled(false);
        self.SetEnabled(true);
    };
    Frames(2);
    // Counts instead of comparing the whole list, as the switch off and on adds entries of its
    // own. A behaviour entered twice in the frame loop would give four updates here.
    EXPECT_EQ(std::count(events.begin(), events.end(), "a.Update"), 2);
    EXPECT_EQ(std::count(events.begin(), events.end(), "a.LateUpdate"), 2);
}

TEST_F(LifeCycle, AnInactiveObjectWakesItsComponentsOnlyWhenActivated) {
    Handle<SceneObject> parent = SceneObject::Create("parent");
    parent->SetActive(false);
    // The child itself is not switched off; it is inactive only because its parent is.
    Handle<SceneObject> child = SceneObject::Create("child", &parent->transform());
    AddRecorder(*parent, "p");
    AddRecorder(*child, "c");
    Frames(1);
    EXPECT_TRUE(events.empty());
    parent->SetActive(true);
    // The parent comes first, and each component gets Awake and OnEnable together before the next
    // one is woken.
    EXPECT_EQ(events, (std::vector<std::string>{"p.Awake", "p.OnEnable", "c.Awake", "c.OnEnable"}));
}

TEST_F(LifeCycle, ADisabledBehaviourAwakesButNeitherEnablesNorStarts) {
    Handle<SceneObject> o = SceneObject::Create("unit");
    // AddRecorder is no use here: it releases activation before it returns, and OnEnable would
    // have run before SetEnabled(false).
    World::Get().HoldActivation();
    Handle<Recorder> r = o->AddComponent<Recorder>();
    r->label = "a";
    r->SetEnabled(false);
    World::Get().ReleaseActivation();
    Frames(2);
    EXPECT_EQ(events, (std::vector<std::string>{"a.Awake"}));
    r->SetEnabled(true);
    Frames(1);
    EXPECT_EQ(events, (std::vector<std::string>{"a.Awake", "a.OnEnable", "a.Start", "a.Update", "a.LateUpdate"}));
}

TEST_F(LifeCycle, DestroyIsDeferredToTheFrameEndAndRunsDisableThenDestroy) {
    Handle<SceneObject> o = SceneObject::Create("unit");
    Handle<Recorder> r = AddRecorder(*o, "a");
    Frames(1);
    events.clear();
    Destroy(o.Get());
    EXPECT_TRUE(o) << "a deferred destruction waits for the end of the frame";
    Frames(1);
    EXPECT_FALSE(o);
    EXPECT_FALSE(r);
    // The object still gets the rest of its last frame: Update and LateUpdate run before the two
    // closing steps.
    EXPECT_EQ(events, (std::vector<std::string>{"a.Update", "a.LateUpdate", "a.OnDisable", "a.OnDestroy"}));
    EXPECT_EQ(r->label, "a") << "a destroyed object's fields stay readable while a handle holds it";
}

TEST_F(LifeCycle, DestroyingItselfFromUpdateStopsItsStepsThatFrame) {
    Handle<SceneObject> o = SceneObject::Create("unit");
    Handle<Recorder> r = AddRecorder(*o, "a");
    r->onStep = [](Recorder& self, const char* step) {
        // Destroys the object while its own Update is still running. The closing steps follow at
        // once, and LateUpdate is dropped for that frame.
        if (std::string(step) == "Update") DestroyImmediate(&self.sceneObject());
    };
    Frames(2);
    EXPECT_EQ(events, (std::vector<std::string>{"a.Awake", "a.OnEnable", "a.Start", "a.Update", "a.OnDisable",
                                                "a.OnDestroy"}));
}

TEST_F(LifeCycle, DestroyingAnotherBehaviourDuringUpdateSkipsItsLaterSteps) {
    Handle<SceneObject> o = SceneObject::Create("unit");
    Handle<Recorder> a = AddRecorder(*o, "a");
    Handle<Recorder> b = AddRecorder(*o, "b");
    Frames(1);
    events.clear();
    // The handle is captured by value and tested before use, since it turns false once b is
    // destroyed.
    a->onStep = [b](Recorder&, const char* step) {
        if (std::string(step) == "Update" && b) DestroyImmediate(b.Get());
    };
    Frames(1);
    // b was added after a, so its Update had not come yet when a destroyed it, and no "b.Update"
    // appears.
    EXPECT_EQ(events, (std::vector<std::string>{"a.Update", "b.OnDisable", "b.OnDestroy", "a.LateUpdate"}));
}

TEST_F(LifeCycle, MessagesByNameReachEveryComponentThatHasTheMethod) {
    Handle<SceneObject> o = SceneObject::Create("unit");
    AddRecorder(*o, "a");
    AddRecorder(*o, "b");
    events.clear();
    // The result is the number of components that received the message, with 0 and no error for an
    // unknown name.
    EXPECT_EQ(o->SendMessage("Ping"), 2);
    EXPECT_EQ(o->SendMessage("Missing"), 0);
    EXPECT_EQ(events, (std::vector<std::string>{"a.Ping", "b.Ping"}));
}

TEST_F(LifeCycle, TimedCallsGoOnWhileDisabledAndEndWithTheBehaviour) {
    Handle<SceneObject> o = SceneObject::Create("unit");
    Handle<Recorder> r = AddRecorder(*o, "a");
    r->InvokeRepeating("Ping", 0.05f, 0.05f);
    r->SetEnabled(false);
    events.clear();
    Frames(10); // 10/45 s: pings at 0.05, 0.10, 0.15, 0.20
    EXPECT_EQ(std::count(events.begin(), events.end(), "a.Ping"), 4);
    DestroyImmediate(r.Get());
    events.clear();
    Frames(10);
    EXPECT_EQ(std::count(events.begin(), events.end(), "a.Ping"), 0);
}

TEST_F(LifeCycle, FindsObjectsByNamePathTagAndType) {
    Handle<SceneObject> root = SceneObject::Create("Canvas");
    Handle<SceneObject> panel = SceneObject::Create("Panel", &root->transform());
    Handle<SceneObject> button = SceneObject::Create("Button", &panel->transform());
    button->tag = "Respawn";
    AddRecorder(*button, "b");
    EXPECT_EQ(SceneObject::Find("Button"), button);
    EXPECT_EQ(SceneObject::Find("Canvas/Panel/Button"), button);
    EXPECT_EQ(SceneObject::FindWithTag("Respawn"), button);
    EXPECT_EQ(root->GetComponentInChildren<Recorder>()->label, "b");
    // The search upwards starts at the object itself, so the button's own transform is found, not
    // the panel's.
    EXPECT_EQ(button->GetComponentInParent<Transform>().Get(), &button->transform());
    panel->SetActive(false);
    EXPECT_FALSE(SceneObject::Find("Button")) << "inactive objects are not found";
    // A search from a given transform does reach inactive children, unlike the global Find above.
    EXPECT_EQ(root->transform().Find("Panel/Button"), &button->transform());
    EXPECT_EQ(button->Path(), "Canvas/Panel/Button");
}

// The look-ups that calls by name reach, with the type given by its name.
TEST_F(LifeCycle, ComponentLookUpsByTypeNameWalkTheHierarchyAndHonourInactiveObjects) {
    Handle<SceneObject> root = SceneObject::Create("root");
    Handle<SceneObject> mid = SceneObject::Create("mid", &root->transform());
    Handle<SceneObject> leaf = SceneObject::Create("leaf", &mid->transform());
    AddRecorder(*root, "r");
    Handle<Recorder> m = AddRecorder(*mid, "m");
    AddRecorder(*leaf, "l");
    leaf->SetActive(false);

    // Picks the overload by name and argument count, so adding true as a second argument selects
    // the form that includes inactive objects.
    auto call = [](Object& self, const char* method, std::vector<Value> args) {
        return self.Type().FindMethod(method, args.size())->Invoke(Value::OfObject(&self), args);
    };
    // Turns either kind of result into one string: a single component gives its label, a list
    // gives the labels in order, and null or an empty list gives "-".
    auto labels = [](const Value& found) {
        std::string out;
        if (found.GetKind() == Kind::Object)
            return found.IsNull() ? std::string("-") : FromValue<Recorder*>(found)->label;
        for (const Handle<Recorder>& r : FromValue<std::vector<Handle<Recorder>>>(found)) out += r->label;
        return out.empty() ? std::string("-") : out;
    };
    struct Case {
        Object* self;
        const char* method;
        std::vector<Value> args;
        const char* expected;
    };
    // The order of letters is the order of the walk: "rm" goes down from root, "mr" goes up. With
    // leaf inactive, the plural search upwards skips it, yet the singular GetComponentInParent
    // still returns "l". A look-up on the component m starts from its object, and an unknown type
    // name finds nothing instead of failing.
    const Case cases[] = {
        {root.Get(), "GetComponents", {"Recorder"}, "r"},
        {root.Get(), "GetComponentsInChildren", {"Recorder"}, "rm"},
        {root.Get(), "GetComponentsInChildren", {"Recorder", true}, "rml"},
        {mid.Get(), "GetComponentInChildren", {"Recorder"}, "m"},
        {leaf.Get(), "GetComponentInChildren", {"Recorder"}, "-"},
        {leaf.Get(), "GetComponentInChildren", {"Recorder", true}, "l"},
        {leaf.Get(), "GetComponentInParent", {"Recorder"}, "l"},
        {leaf.Get(), "GetComponentsInParent", {"Recorder"}, "mr"},
        {leaf.Get(), "GetComponentsInParent", {"Recorder", true}, "lmr"},
        {m.Get(), "GetComponentsInParent", {"Behaviour"}, "mr"},
        {m.Get(), "GetComponentsInChildren", {"Recorder", true}, "ml"},
        {m.Get(), "GetComponentInChildren", {"NoSuchType"}, "-"},
        {root.Get(), "GetComponents", {"NoSuchType"}, "-"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(labels(call(*c.self, c.method, c.args)), c.expected) << c.self->name << "." << c.method;

    std::vector<Value> recorder{"Recorder"};
    for (const TypeInfo* type : {&ClassType<Object>(), &ClassType<SceneObject>()}) {
        // These are called without an instance, hence the empty Value in place of self.
        EXPECT_EQ(labels(type->FindMethod("FindObjectsOfType", 1)->Invoke(Value(), recorder)), "rm");
        EXPECT_EQ(labels(type->FindMethod("FindObjectOfType", 1)->Invoke(Value(), recorder)), "r");
    }
}

} // namespace
} // namespace garrison::testing

namespace garrison::testing {
namespace {

TEST_F(LifeCycle, ATimedCallMadeByATimedCallWaitsForTheNextFrameAndRepeatsCatchUp) {
    Handle<SceneObject> o = SceneObject::Create("unit");
    Handle<Recorder> r = AddRecorder(*o, "a");
    int pings = 0;
    r->onStep = [&pings](Recorder& self, const char* step) {
        if (std::string(step) != "Ping") return;
        // Schedules again only on the first ping; without that condition every ping would add
        // another.
        if (++pings == 1) self.Invoke("Ping", 0); // from inside a call: not in this same step
    };
    r->Invoke("Ping", 0);
    Frames(1);
    EXPECT_EQ(pings, 1);
    Frames(1);
    EXPECT_EQ(pings, 2);

    // Starting from 10 keeps the hook's count from being 1 again, so it schedules nothing in this
    // part.
    pings = 10;
    r->InvokeRepeating("Ping", 0, 0.01f); // about two repeats fall due in every frame of 1/45 s
    Frames(9);                             // 0.2 s: calls at 0, 0.01, ..., 0.2
    // The nominal count is 21, from 0 to 0.2 in steps of 0.01. The last call falls exactly on the
    // end of the ninth frame, where rounding may leave it out, so 20 is accepted as well.
    EXPECT_GE(pings - 10, 20);
    EXPECT_LE(pings - 10, 21);

    r->CancelInvoke();
    pings = 100;
    r->InvokeRepeating("Ping", 0, 0); // no period: once a frame, never a burst
    Frames(5);
    EXPECT_EQ(pings, 105);
    r->CancelInvoke();
    // A negative period behaves like zero: one call a frame, so three frames bring 105 to 108.
    r->InvokeRepeating("Ping", 0, -3);
    Frames(3);
    EXPECT_EQ(pings, 108);
}

} // namespace
} // namespace garrison::testing
