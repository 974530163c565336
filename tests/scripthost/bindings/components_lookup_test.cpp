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

} // namespace
} // namespace garrison::testing
