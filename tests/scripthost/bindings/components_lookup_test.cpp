// Component look-ups and adds called from C#: generic, by type object and by type name, on scene objects and
// from hot behaviours, for hot classes and native types, into arrays and into the caller's lists.

#include "bindings_fixture.h"

namespace garrison::testing {
namespace {

class ComponentLookups : public BindingsTest {
protected:
    void SetUp() override {
        BindingsTest::SetUp();
        host = SceneObject::Create("Host");
        Adapt(*host, "B1");
        Adapt(*host, "B2");
        kid = SceneObject::Create("Kid", &host->transform());
        kidAdapter = Adapt(*kid, "B1", false);
        leaf = SceneObject::Create("Leaf", &host->transform());
    }
    Handle<SceneObject> host, kid, leaf;
    Handle<HotBehaviourAdapter> kidAdapter;
    static bool Bound(const Handle<HotBehaviourAdapter>& adapter) { return !adapter->ILInstance().IsVoid(); }
};

TEST_F(ComponentLookups, AnswerHotObjectsByClassAndBaseClass) {
    struct Row {
        const char* check;
        std::vector<Value> args;
        const char* expected;
    };
    const Row rows[] = {
        {"First", {Of(host)}, "B1"},                      // a base class finds the first derived one in component order
        {"FirstB2", {Of(host)}, "B2"},                    // a derived class only itself
        {"All", {Of(host)}, "B1,B2"},                     // plural: every match, in order
        {"ByType", {Of(host)}, "B2"},                     // by type object
        {"AllByType", {Of(host)}, "B1,B2"},               // by type object, plural
        {"ByName", {Of(host), "B2"}, "B2"},               // by full name
        {"ByInterface", {Of(host)}, "null"},              // interfaces never match
        {"Native", {Of(host)}, "same"},                   // a native type is the engine's answer
        {"InChildren", {Of(host), false}, "B1"},          // the inactive child is not visited
        {"InParent", {Of(leaf)}, "B2"},                   // ancestors
        {"FromHot", {Of(host)}, "B2|B1,B2|Transform"},    // component receivers: a hot behaviour stands for its object
        {"Unloaded", {Of(host)}, "KeyNotFoundException"}, // a type that is not in the loaded-type map
    };
    for (const Row& row : rows)
        EXPECT_EQ(Check(row.check, row.args), row.expected) << row.check;
}

TEST_F(ComponentLookups, ATypeNameMustBeAFullLoadedName) {
    Handle<SceneObject> deep = SceneObject::Create("Deep");
    Adapt(*deep, "Deep.Nested");
    EXPECT_EQ(Check("ByName", {Of(deep), "Deep.Nested"}), "Nested");
    EXPECT_EQ(Check("ByName", {Of(deep), "Nested"}), "KeyNotFoundException");
}

TEST_F(ComponentLookups, TheIncludeInactiveFlagBindsAnAdapterThatNeverWoke) {
    Handle<SceneObject> top = SceneObject::Create("Top");
    kid->transform().SetParent(&top->transform());
    EXPECT_EQ(Check("FirstInChildren", {Of(top), false}), "null");
    EXPECT_TRUE(kidAdapter->ILInstance().IsVoid()) << "not visited without the flag";
    // Bound on the way, its unstored fields copied from a fresh instance (hp = 5, not the raw default 0).
    EXPECT_EQ(Check("FirstInChildren", {Of(top), true}), "Kid:5");
    EXPECT_FALSE(kidAdapter->ILInstance().IsVoid());
    EXPECT_EQ(Check("InChildren", {Of(top), true}), "B1") << "the same object answers again";

    // Woken later, it runs the hot creation step once and restores nothing again.
    Value bound = kidAdapter->ILInstance();
    auto hp = [&](std::shared_ptr<std::vector<Value>> set) {
        auto steps = std::array{InvokeStack{.Name = "hp", .invokeType = InvokeType::Field, .param = set}};
        return ScriptHostManager::Invoke(bound, steps);
    };
    auto awakes = [](std::shared_ptr<std::vector<Value>> set) {
        auto steps = std::array{InvokeStack{.Name = "awakes", .invokeType = InvokeType::Field, .param = set}};
        return ScriptHostManager::Invoke(std::string_view("Base"), steps);
    };
    hp(Params({9}));
    awakes(Params({0}));
    kid->SetActive(true);
    EXPECT_EQ(awakes(nullptr).AsInt(), 1);
    EXPECT_EQ(hp(nullptr).AsInt(), 9);
    EXPECT_EQ(kidAdapter->ILInstance(), bound);
}

TEST_F(ComponentLookups, ListFormsRefillTheCallersListAndKeepItsLocals) {
    EXPECT_EQ(Check("IntoList", {Of(host)}), "7kept2.5|B1,B2|B1,B1|0");
    EXPECT_EQ(Check("NativeList", {Of(host)}), "2:True") << "a native type: the engine's answer, inactive Kid left out";
}

TEST_F(ComponentLookups, AddingAHotClassAnswersItsBoundInitialisedObject) {
    Handle<SceneObject> fresh = SceneObject::Create("Fresh");
    EXPECT_EQ(Check("Add", {Of(fresh)}), "B2:True:5");
    Handle<HotBehaviourAdapter> added = fresh->GetComponent<HotBehaviourAdapter>();
    ASSERT_TRUE(added);
    EXPECT_EQ(added->dllBehaviourTypeName, "");
    EXPECT_EQ(Check("AddWrong", {Of(fresh)}), "NullReferenceException|NullReferenceException");
}

TEST_F(ComponentLookups, ADestroyedSceneObjectAnswersNoneOnlyToTheGenericLookup) {
    EXPECT_EQ(Check("OnDestroyed", {Of(leaf)}), "null|NullReferenceException");
}

// Top (B2) > Host (B1, B2) > Kid (inactive, B1 never woken); every body asks for the base class Base, with the
// include-inactive flag set where it takes one. Component bodies run on a hot behaviour of the row's object, or on
// the Kid's transform, since Kid has no bound behaviour.
TEST_F(ComponentLookups, EveryFormSearchesItsOwnRangeWithItsOwnFlag) {
    Handle<SceneObject> top = SceneObject::Create("Top");
    Adapt(*top, "B2");
    host->transform().SetParent(&top->transform());
    const std::string own = "B1@Host,B2@Host", down = "B2@Top,B1@Host,B2@Host", downAll = down + ",B1@Kid",
                      up = "B1@Host,B2@Host,B2@Top", upAll = "B1@Kid," + up;
    struct Row {
        const char* form; // the body; its Component_ twin has the same answer
        SceneObject* on;
        std::string expected;
    };
    const Row rows[] = {
        {"GetComponent_Generic", host.Get(), "B1@Host"},
        {"GetComponent_Type", host.Get(), "B1@Host"},
        {"GetComponent_TypeName", host.Get(), "B1@Host"},
        {"GetComponents_Generic", host.Get(), own},
        {"GetComponents_Type", host.Get(), own},
        {"GetComponents_GenericAndResult", host.Get(), own},
        {"GetComponents_TypeAndResult", host.Get(), own},
        {"GetComponentInChildren_Generic", kid.Get(), "null"},
        {"GetComponentInChildren_GenericAndActive", kid.Get(), "B1@Kid"},
        {"GetComponentInChildren_Type", kid.Get(), "null"},
        {"GetComponentInChildren_TypeAndActive", kid.Get(), "B1@Kid"},
        {"GetComponentsInChildren_Generic", top.Get(), down},
        {"GetComponentsInChildren_GenericAndActive", top.Get(), downAll},
        {"GetComponentsInChildren_GResult", top.Get(), down},
        {"GetComponentsInChildren_GAResult", top.Get(), downAll},
        {"GetComponentsInChildren_Type", top.Get(), down},
        {"GetComponentsInChildren_TypeAndActive", top.Get(), downAll},
        {"GetComponentInParent_Generic", kid.Get(), "B1@Host"}, // active objects only
        {"GetComponentInParent_Type", kid.Get(), "B1@Host"},
        {"GetComponentsInParent_Generic", kid.Get(), up},
        {"GetComponentsInParent_GenericAndActive", kid.Get(), upAll},
        {"GetComponentsInParent_GAResult", kid.Get(), upAll},
        {"GetComponentsInParent_Type", kid.Get(), up},
        {"GetComponentsInParent_TypeAndActive", kid.Get(), upAll},
    };
    auto receiver = [&](SceneObject* on) {
        if (on == kid.Get()) return Value::OfObject(&kid->transform());
        return on->GetComponents<HotBehaviourAdapter>().back()->ILInstance(); // a B2
    };
    for (const Row& row : rows) {
        EXPECT_EQ(Look("OnObject", {row.form, Value::OfObject(row.on)}), row.expected) << row.form;
        const std::string twin = std::string("Component_") + row.form;
        EXPECT_EQ(Look("OnComponent", {twin, receiver(row.on)}), row.expected) << twin;
    }
}

TEST_F(ComponentLookups, ASingularLookupBindsOnlyItsFirstMatchAndAPluralOneEveryMatch) {
    struct Row {
        const char* check;
        const char* expected;
        bool secondBound;
    };
    const Row rows[] = {
        {"FirstOfTwo", "B1@Pair", false},
        {"AllOfTwo", "B1@Pair,B1@Pair", true},
        {"ListOfTwo", "B1@Pair,B1@Pair", true},
    };
    for (const Row& row : rows) {
        Handle<SceneObject> pair = SceneObject::Create("Pair");
        Handle<HotBehaviourAdapter> first = Adapt(*pair, "B1", false), second = Adapt(*pair, "B1", false);
        EXPECT_EQ(Look(row.check, {Of(pair)}), row.expected) << row.check;
        EXPECT_TRUE(Bound(first)) << row.check;
        EXPECT_EQ(Bound(second), row.secondBound) << row.check;
    }
}

TEST_F(ComponentLookups, AdaptersWithNoLoadedClassArePassedOverSilently) {
    Handle<SceneObject> odd = SceneObject::Create("Odd");
    Handle<HotBehaviourAdapter> empty = Adapt(*odd, "", false), unknown = Adapt(*odd, "NoSuchClass", false);
    Adapt(*odd, "B2", false);
    std::string answer;
    std::vector<std::string> errors;
    {
        ErrorLines capture;
        answer = Look("OnObject", {"GetComponentsInChildren_GenericAndActive", Of(odd)});
        errors = ErrorLines::Lines();
    }
    EXPECT_EQ(answer, "B2@Odd");
    EXPECT_TRUE(errors.empty()) << errors.front();
    EXPECT_FALSE(Bound(empty));
    EXPECT_FALSE(Bound(unknown));
}

TEST_F(ComponentLookups, NativeTypesAreTheEnginesAnswerInEveryShape) {
    // Host, Kid (inactive) and Leaf each have a transform.
    EXPECT_EQ(Look("NativeForms", {Of(host)}), "Transform@Host|3|Transform@Host|1");
}

TEST_F(ComponentLookups, MisuseFailsInTheCallersCode) {
    EXPECT_EQ(Look("MissingType", {Of(host)}), "NullReferenceException|NullReferenceException");
    EXPECT_EQ(Look("DestroyedReceiver", {Of(host)}), "NullReferenceException|NullReferenceException");
}

TEST_F(ComponentLookups, AddingByTypeObjectWakesAHotClassAndAddsANativeType) {
    Handle<SceneObject> fresh = SceneObject::Create("Fresh");
    EXPECT_EQ(Look("AddByType", {Of(fresh)}),
              "B1@Fresh:1:5|BoxCollider@Fresh|BoxCollider@Fresh|NullReferenceException");
}

TEST_F(ComponentLookups, AHotBehaviourAddedToAnInactiveObjectWakesAndEnablesOnceWhenActivated) {
    Handle<SceneObject> awake = SceneObject::Create("Awake");
    EXPECT_EQ(Look("AddCounted", {Of(awake)}), "1:1");
    Handle<SceneObject> asleep = SceneObject::Create("Asleep");
    asleep->SetActive(false);
    EXPECT_EQ(Look("AddCounted", {Of(asleep)}), "0:0");
    asleep->SetActive(true);
    EXPECT_EQ(Look("Counts"), "1:1");
}

TEST_F(ComponentLookups, AskingForTheAdapterClassNeverAnswersAWronglyTypedObject) {
    // A bound adapter crosses as its hot object, which no array of the adapter class may hold.
    EXPECT_EQ(Look("AdapterAsked", {Of(host)}), "InvalidCastException|InvalidCastException");
}

} // namespace
} // namespace garrison::testing
