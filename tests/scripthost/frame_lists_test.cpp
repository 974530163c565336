// The per-frame lists of hot behaviours, walked by the engine's real frames.

#include "behaviour_fixture.h"
#include "domain_fixture.h"

#include "scripthost/update_method_event.h"

namespace garrison::testing {
namespace {

// Tests which hot behaviours get a call in each engine frame, in what order, and what happens when
// one is disabled, destroyed, failing or unloaded. Adapters are built first, Frames runs whole
// engine frames, and Seen gives the text the behaviours recorded since it was last read. The tests
// compare that text with the sizes of the dispatcher's lists, because an adapter can be skipped in
// a walk and still be listed.
class FrameLists : public BehaviourTest {
protected:
    // Writes the tag into the managed label field, so the entry in Seen reads as the tag. The
    // label is set after activation but before any frame runs, so the first walk already reports
    // it.
    static Handle<HotBehaviourAdapter> Step(const std::string& tag, const std::string& className = "Stepper") {
        Handle<HotBehaviourAdapter> adapter = Adapt(tag, className, false);
        adapter->sceneObject().SetActive(true);
        Write(adapter->ILInstance(), "label", Value::Text(tag));
        return adapter;
    }
};

TEST_F(FrameLists, OnlyClassesWithTheMethodAreListedAndOneAdapterMayBeInSeveral) {
    Step("a");
    Adapt("quiet", "Mover");
    auto messages = Adapt("M", "Messages");
    UpdateMethodEvent& lists = UpdateMethodEvent::Instance();
    // The two entries are "a" and "M". The Mover adds to none of the lists, while the one Messages
    // adapter accounts for the single entry in each of the other three.
    EXPECT_EQ(lists.FrameMethodLinked.size(), 2u);
    EXPECT_EQ(lists.PhysicsStepMethodLinked.size(), 1u);
    EXPECT_EQ(lists.LateFrameMethodLinked.size(), 1u);
    EXPECT_EQ(lists.AfterRenderMethodLinked.size(), 1u);
    // Discards whatever was recorded during set-up, so the loop below reads only what frames
    // produce.
    Seen();
    // A frame with a physics step in it (one falls due only once enough time has passed).
    std::string frame;
    // Each pass replaces the text instead of appending, so the positions compared below all come
    // from one frame. Ten tries bound the wait.
    for (int i = 0; i < 10 && frame.find("m.FixedUpdate") == std::string::npos; ++i) {
        Frames(1);
        frame = Seen();
    }
    // Physics steps come before the frame's updates, the after-updates step after them, drawing last.
    size_t fixed = frame.find("m.FixedUpdate"), update = frame.find("m.Update"), late = frame.find("m.LateUpdate"),
           render = frame.find("m.OnRenderObject");
    ASSERT_NE(fixed, std::string::npos);
    EXPECT_LT(fixed, update);
    EXPECT_LT(update, late);
    EXPECT_LT(late, render);
    EXPECT_NE(frame.find("a"), std::string::npos);
    EXPECT_TRUE(UpdateMethodEvent::Instance().sceneObject().IsAlive());
}

TEST_F(FrameLists, ADisabledAdapterIsSkippedAndKeepsItsPlace) {
    Step("a");
    auto b = Step("b");
    Step("c");
    Frames(1);
    EXPECT_EQ(Seen(), "a,b,c");
    b->SetEnabled(false);
    Frames(1);
    EXPECT_EQ(Seen(), "a,c");
    b->SetEnabled(true);
    Frames(1);
    EXPECT_EQ(Seen(), "a,b,c");
    // Deactivating the scene object has the same effect on the walk as disabling the adapter
    // itself.
    b->sceneObject().SetActive(false);
    Frames(1);
    EXPECT_EQ(Seen(), "a,c");
    // Still three with b inactive: skipping is decided during the walk and removes nothing, which
    // is why b came back between a and c above.
    EXPECT_EQ(UpdateMethodEvent::Instance().FrameMethodLinked.size(), 3u);
}

TEST_F(FrameLists, AnAdapterThatDestroysItselfDoesNotDisturbTheWalk) {
    auto first = Step("first", "Messages");
    Write(first->ILInstance(), "destroyInUpdate", Value::Boolean(true));
    Step("after");
    Frames(1);
    std::string frame = Seen();
    EXPECT_NE(frame.find("first.Update"), std::string::npos);
    EXPECT_NE(frame.find("after"), std::string::npos) << frame;
    // A second frame is needed because the destroyed adapter's entry outlives the walk in which it
    // died.
    Frames(1);
    EXPECT_EQ(UpdateMethodEvent::Instance().FrameMethodLinked.size(), 1u); // dropped at the next walk
    EXPECT_EQ(Seen(), "after");
}

TEST_F(FrameLists, AFailingBehaviourIsReportedByItsObjectAndTheRestStillRunEveryFrame) {
    Step("before");
    Adapt("bad", "Failing");
    Step("after");
    domain_test::LogCapture log;
    // The baseline is taken after set-up, so the loop demands exactly one new error per frame: one
    // above it after the first, two after the second.
    int errors = World::Get().ErrorCount();
    for (int frame = 1; frame <= 2; ++frame) {
        Frames(1);
        EXPECT_EQ(Seen(), "before,fail,after");
        EXPECT_EQ(World::Get().ErrorCount(), errors + frame);
    }
    EXPECT_TRUE(log.Contains("Update of bad")) << "the error names the failing behaviour's object";
    EXPECT_EQ(UpdateMethodEvent::Instance().FrameMethodLinked.size(), 3u);
}

TEST_F(FrameLists, TheDispatcherSurvivesSceneLoadsAndIsMadeOnce) {
    Step("a");
    // Held as a handle so that the check after the unload can ask whether the object still lives.
    Handle<UpdateMethodEvent> dispatcher(&UpdateMethodEvent::Instance());
    EXPECT_EQ(dispatcher->sceneObject().name, "UpdateMethodEvent");
    Step("b");
    EXPECT_EQ(&UpdateMethodEvent::Instance(), dispatcher.Raw());

    Scene& old = World::Get().ActiveScene();
    Scene& next = World::Get().NewScene("Next");
    // The new scene becomes active before the old one goes, so "c" is created in a scene that
    // stays.
    World::Get().SetActiveScene(next);
    World::Get().UnloadScene(old);
    ASSERT_TRUE(dispatcher);
    Step("c");
    Frames(1);
    EXPECT_EQ(Seen(), "c");
    EXPECT_EQ(dispatcher->FrameMethodLinked.size(), 1u); // the unloaded scene's adapters left at the walk
}

} // namespace
} // namespace garrison::testing
