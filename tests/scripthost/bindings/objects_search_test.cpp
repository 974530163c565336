// Object search, destroy, the transform helper's generic searches, the JSON utility and the runtime library's
// list search and enumeration test, called from C# with hot behaviours in the scene.

#include "bindings_fixture.h"

#include "engine/log.h"

namespace garrison::testing {
namespace {

// Checks how C# searches, destroys, JSON calls and list lookups treat hot behaviours that live
// behind native adapters. SetUp builds one chain, Host with B1 and B2, then Arm(Clone) with B1,
// then Hand with B2. A test adds its own objects where it needs them, runs a C# check by name and
// compares the text it answers. Those texts rest on the chain, so an adapter added to SetUp
// changes the results of the type searches. The destroy tests also count native components,
// running frames where removal may come later.
class ObjectRedirections : public BindingsTest {
protected:
    void SetUp() override {
        BindingsTest::SetUp();
        host = SceneObject::Create("Host");
        Adapt(*host, "B1");
        Adapt(*host, "B2");
        arm = SceneObject::Create("Arm(Clone)", &host->transform());
        Adapt(*arm, "B1");
        hand = SceneObject::Create("Hand", &arm->transform());
        Adapt(*hand, "B2");
    }
    Handle<SceneObject> host, arm, hand;
};

TEST_F(ObjectRedirections, TransformSearchesAnswerHotObjects) {
    struct Row {
        const char* check;
        std::vector<Value> args;
        const char* expected;
    };
    const Row rows[] = {
        {"Child", {Of(host), "Arm(Clone)/Hand"}, "B2"},      // by path
        {"Child", {Of(host), "Hand"}, "B2"},                 // by name, depth first
        {"Child", {Of(host), "Nowhere"}, "null"},            // a missing child is none, not a failure
        {"Parent", {Of(hand->transform()), "Arm"}, "B1"},    // a name matches NAME(Clone) too
        {"Parent", {Of(hand->transform()), "Hand"}, "null"}, // the walk stops at the transform itself
        {"ParentAny", {Of(hand->transform())}, "B1"},        // the first ancestor with one
        {"NullChild", {}, "NullReferenceException"},
    };
    // EXPECT lets the remaining rows run after a mismatch. Child and Parent name several rows, so
    // the expected text is what tells a failing one apart.
    for (const Row& row : rows)
        EXPECT_EQ(Check(row.check, row.args), row.expected) << row.check;
}

// Three B1 are expected: Host, Arm(Clone) and the inactive Sleeper. A search that matched adapters
// by class name without asking whether they are bound would also count Never and give four.
TEST_F(ObjectRedirections, SearchByTypeCountsBoundAdaptersOfExactlyThatClass) {
    Handle<SceneObject> sleeper = SceneObject::Create("Sleeper");
    Adapt(*sleeper, "B1");
    sleeper->SetActive(false);                         // bound, then inactive: found by the search of all
    Adapt(*SceneObject::Create("Never"), "B1", false); // never bound: not found
    EXPECT_EQ(Check("FindFirst"), "B2");
    EXPECT_EQ(Check("FindAll"), "B1,B1,B1");
}

TEST_F(ObjectRedirections, DestroyingAHotBehaviourRemovesItsAdapterOnly) {
    Check("DestroyHot", {Of(host)});
    // Host starts with two adapters. The frame gives a deferred destroy time to take effect before
    // the count, which must then be one.
    Frames(1);
    ASSERT_TRUE(host);
    EXPECT_EQ(host->GetComponents<HotBehaviourAdapter>().size(), 1u);
}

TEST_F(ObjectRedirections, EachDestroyFormActsOnTheAdapterOfTheHotObject) {
    // One object per destroy form, so the effect of each can be read separately.
    Handle<SceneObject> later = SceneObject::Create("Later"), now = SceneObject::Create("Now"),
                        noAssets = SceneObject::Create("NoAssets"), kept = SceneObject::Create("Kept");
    for (const Handle<SceneObject>& o : {later, now, noAssets, kept})
        Adapt(*o, "B1");
    Check("DestroyForms", {Of(later), Of(now), Of(noAssets), Of(kept)});
    EXPECT_EQ(now->GetComponents<HotBehaviourAdapter>().size(), 0u) << "at once";
    EXPECT_EQ(noAssets->GetComponents<HotBehaviourAdapter>().size(), 0u);
    EXPECT_EQ(kept->scene(), &World::Get().PersistentScene());
    // The two waits bracket the delay: 10 frames are about 0.22 s, and the 20 below bring the
    // total to 30 frames, about 0.67 s.
    Frames(10); // 10 frames of 1/45 s: the delay of 0.5 s has not passed
    EXPECT_EQ(later->GetComponents<HotBehaviourAdapter>().size(), 1u);
    Frames(20);
    EXPECT_EQ(later->GetComponents<HotBehaviourAdapter>().size(), 0u);
    for (const Handle<SceneObject>& o : {later, now, noAssets, kept})
        EXPECT_TRUE(o) << "the scene objects stay";
}

TEST_F(ObjectRedirections, SearchByTypeObjectLikeTheGenericForms) {
    Handle<SceneObject> sleeper = SceneObject::Create("Sleeper");
    Adapt(*sleeper, "B1");
    sleeper->SetActive(false);
    // B1 comes from Host, Arm(Clone) and the inactive Sleeper, B2 from Host and Hand.
    EXPECT_EQ(Check("FindByTypeObject"), "B2|B1,B1,B1|B2,B2|Transform|KeyNotFoundException");
    EXPECT_EQ(Check("FindSceneObjects"), "Host|Host,Arm(Clone),Hand,Sleeper|4")
        << "scene objects are engine objects too";
}

TEST_F(ObjectRedirections, TheRuntimesListSearchAndEnumerationTestSeeHotObjects) {
    EXPECT_EQ(Check("IndexOfHot", {Of(host)}), "2,4,0,1,2,-1");
    EXPECT_EQ(Check("Defined"), "True,False");
}

TEST_F(ObjectRedirections, AnAdapterWrappedBeforeBindingEqualsItsHotObject) {
    Handle<SceneObject> late = SceneObject::Create("Late");
    Adapt(*late, "B1", false);
    EXPECT_EQ(Check("IndexOfAdapter", {Of(late)}), "False,1,1,0,True,True,True,True");
}

TEST_F(ObjectRedirections, TheEngineJsonUtilityLogsAndAnswersNone) {
    std::string answer;
    std::vector<std::string> errors;
    {
        // The capture lasts only for this block, so the lines are copied out before it ends.
        ErrorLines capture;
        answer = Check("Json");
        errors = ErrorLines::Lines();
    }
    EXPECT_EQ(answer, "null|null|null|null") << "every overload";
    // Fatal on a mismatch, because the loops below index entries 0 to 3.
    ASSERT_EQ(errors.size(), 4u);
    for (size_t i : {0, 1})
        EXPECT_NE(errors[i].find("ToObject"), std::string::npos) << "from JSON points to the mapper's to-object";
    for (size_t i : {2, 3})
        EXPECT_NE(errors[i].find("ToJson"), std::string::npos) << "to JSON points to the mapper's to-JSON";
}

} // namespace
} // namespace garrison::testing
