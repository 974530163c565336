// The behaviour adapter on real C# behaviours in the headless engine: binding, the engine's messages, the start
// routine, pointer forwarders, animation events, the text form and the look-ups by hot class.

#include "behaviour_fixture.h"
#include "pointer_events.h"
#include "domain_fixture.h"

#include "engine/physics/character_controller.h"
#include "engine/physics/collider.h"
#include "engine/physics/collider2d.h"
#include "engine/ui/event_system.h"
#include "scripthost/hot_component_helper.h"
#include "scripthost/hot_type.h"
#include "scripthost/pointer_forwarders.h"
#include "scripthost/update_method_event.h"

namespace garrison::testing {
namespace {

// Runs C# behaviours through their adapter component in the headless engine and compares what the
// hot methods recorded. Most tests create an object with Adapt, which wakes it unless told
// otherwise, advance the engine with Frames, and read the record with Seen, which also empties it,
// so each expectation covers only what happened since the last read. The adapter binds its hot
// class from a stored name on waking. Tests that need an unbound or sleeping adapter therefore
// keep the object inactive until the name or the enabled flag is set.
class HotBehaviour : public BehaviourTest {};

TEST_F(HotBehaviour, BindsItsStoredClassWhenItWakes) {
    auto adapter = Adapt("Unit", "Mover");
    Value hot = adapter->ILInstance();
    ASSERT_TRUE(IsHotObject(hot));
    EXPECT_EQ(HotObject::TypeOf(HotObjectOf(hot)).FullName(), "Mover");
    EXPECT_EQ(HotObject::NativeCounterpart(HotObjectOf(hot)), adapter.Raw()); // both links
    EXPECT_EQ(adapter->AppDomain(), ScriptHostManager::appdomain());
    EXPECT_TRUE(adapter->IsInitValue);
    EXPECT_EQ(Read(hot, "label").AsString(), "mover"); // not stored: copied from a fresh instance
    EXPECT_FALSE(adapter->listCoroutine);              // made only by the routine operations
}

TEST_F(HotBehaviour, AnUnknownClassLogsAndStaysSilentUntilAnAssemblyHasIt) {
    domain_test::LogCapture log;
    auto adapter = Adapt("Ghost", "NoSuchBehaviour");
    EXPECT_TRUE(log.Contains("无法找到类型脚本:NoSuchBehaviour   ->Name:Ghost"));
    EXPECT_TRUE(adapter->ILInstance().IsVoid());
    Frames(2); // nothing forwarded, nothing breaks

    adapter->dllBehaviourTypeName = "Mover"; // as if a new assembly had the class
    // A failed bind is not final. The name is looked up again on this second call, so an adapter
    // whose class was unknown at first can still get its hot instance later.
    adapter->Awake();
    EXPECT_FALSE(adapter->ILInstance().IsVoid());
}

TEST_F(HotBehaviour, AnEmptyClassNameLogsNothing) {
    domain_test::LogCapture log;
    auto adapter = Adapt("Blank", "");
    // An empty name means there is nothing to bind, which differs from a failed look-up: the
    // instance is void in both cases, but only the unknown name is logged.
    EXPECT_FALSE(log.Contains("无法找到类型脚本"));
    EXPECT_TRUE(adapter->ILInstance().IsVoid());
}

TEST_F(HotBehaviour, ANativeComponentNamePutsThatComponentInItsPlace) {
    auto adapter = Adapt("Box", "BoxCollider2D");
    // Taken while the adapter still exists. It is gone after the next frame and could no longer be
    // asked for its object.
    Handle<SceneObject> object = adapter->sceneObjectHandle();
    EXPECT_TRUE(object->GetComponent<BoxCollider2D>());
    // The collider is already there once the adapter has woken, but the adapter itself leaves only
    // when a frame has run.
    Frames(1);
    EXPECT_FALSE(adapter);
    EXPECT_TRUE(object->GetComponents<HotBehaviourAdapter>().empty());
}

TEST_F(HotBehaviour, EveryMessageTheEngineSendsReachesItsHotMethod) {
    auto adapter = Adapt("M", "Messages");
    EXPECT_EQ(Seen(), "m.Awake,m.OnEnable");
    // A physics step falls due only once enough time has passed: a few frames hold every per-frame message.
    Frames(3);
    std::string frames = Seen();
    // Each name is searched for on its own, because how often the per-frame messages repeat within
    // three frames, and how they interleave, is not fixed.
    for (const char* step : {"m.Start", "m.FixedUpdate", "m.Update", "m.LateUpdate", "m.OnRenderObject",
                             "m.StartResumed"}) // Start's enumerator ran on as a nested routine
        EXPECT_NE(frames.find(step), std::string::npos) << step << " in " << frames;

    SceneObject& object = adapter->sceneObject();
    // These are delivered during the call, with no frame in between, so the record can be compared
    // exactly and in order.
    for (const char* message : {"OnBecameVisible", "OnBecameInvisible", "OnPreCull", "OnPreRender", "OnPostRender"})
        object.SendMessage(message);
    object.SendMessage("OnControllerColliderHit", ToValue(ControllerColliderHit{}));
    EXPECT_EQ(Seen(), "m.OnBecameVisible,m.OnBecameInvisible,m.OnPreCull,m.OnPreRender,m.OnPostRender,"
                      "m.OnControllerColliderHit");

    auto other = SceneObject::Create("Other");
    auto box2d = other->AddComponent<BoxCollider2D>();
    auto box = other->AddComponent<BoxCollider>();
    // The collider's owner is named "Other" so that the first entry, "m.OnTriggerEnter2D:Other",
    // shows that the argument arrived along with the call.
    adapter->OnTriggerEnter2D(*box2d);
    adapter->OnTriggerStay2D(*box2d);
    adapter->OnTriggerExit2D(*box2d);
    adapter->OnTriggerEnter(*box);
    adapter->OnTriggerStay(*box);
    adapter->OnTriggerExit(*box);
    EXPECT_EQ(Seen(), "m.OnTriggerEnter2D:Other,m.OnTriggerStay2D,m.OnTriggerExit2D,m.OnTriggerEnter,m.OnTriggerStay,"
                      "m.OnTriggerExit");

    PointerEventData data;
    // A count other than the usual one makes the event data traceable: it comes back as the ":2"
    // in "m.OnPointerClick:2".
    data.clickCount = 2;
    Handle<SceneObject> target = adapter->sceneObjectHandle();
    SendEachPointerEvent(target, data);
    EXPECT_EQ(Seen(), "m.OnPointerUp,m.OnPointerDown,m.OnPointerClick:2,m.OnBeginDrag,m.OnDrag,m.OnEndDrag,m.OnDrop");

    object.SetActive(false);
    object.SetActive(true);
    EXPECT_EQ(Seen(), "m.OnDisable,m.OnEnable");
    Destroy(&object);
    Frames(1);
    // A search instead of an exact match, since the frame that carries out the destruction may
    // record per-frame messages as well. Disable has to come directly before destroy.
    EXPECT_NE(Seen().find("m.OnDisable,m.OnDestroy"), std::string::npos);
}

TEST_F(HotBehaviour, TheEnginesOwnTriggerContactsReachTheHotMethods) {
    auto adapter = Adapt("M", "Messages");
    SceneObject& object = adapter->sceneObject();
    object.AddComponent<BoxCollider2D>()->isTrigger = true;
    object.AddComponent<BoxCollider>()->isTrigger = true;
    auto other = SceneObject::Create("Other");
    other->AddComponent<BoxCollider2D>();
    other->AddComponent<BoxCollider>();
    // Runs up to ten frames until all wanted entries have been heard. Physics steps do not fall
    // due in every frame, so a fixed small number of frames would not do.
    auto heard = [&](std::initializer_list<const char*> wanted) {
        std::string seen;
        for (int i = 0; i < 10; ++i) {
            Frames(1);
            // Seen empties the record, so the text is gathered across frames. The added comma
            // closes the last entry, which lets "m.OnTriggerEnter," match the 3D message alone: in
            // "m.OnTriggerEnter2D:Other" no comma follows "Enter".
            seen += Seen() + ",";
            bool all = true;
            for (const char* w : wanted)
                all = all && seen.find(w) != std::string::npos;
            if (all) return true;
        }
        ADD_FAILURE() << "heard only " << seen;
        return false;
    };
    EXPECT_TRUE(heard({"m.OnTriggerEnter2D:Other", "m.OnTriggerStay2D", "m.OnTriggerEnter,", "m.OnTriggerStay,"}));
    // Moving the other object far off ends both the 2D and the 3D contact. The next call starts
    // with an empty text, so the exits have to be recorded after this move.
    other->transform().SetPosition(Vector3(50, 50, 50));
    EXPECT_TRUE(heard({"m.OnTriggerExit2D", "m.OnTriggerExit,"}));
}

TEST_F(HotBehaviour, AStartResultThatIsNoEnumeratorIsACastError) {
    domain_test::LogCapture log;
    Adapt("Odd", "BadStart");
    // Read after the wake and before the frame that runs Start, so that exactly one new error can
    // be put down to Start's result. The failure is counted and logged; it does not escape from
    // Frames.
    int errors = World::Get().ErrorCount();
    Frames(1);
    EXPECT_EQ(Seen(), "BadStart");
    EXPECT_EQ(World::Get().ErrorCount(), errors + 1);
    EXPECT_TRUE(log.Contains("no enumerator"));
}

TEST_F(HotBehaviour, PointerForwardersFollowTheirAdapter) {
    auto adapter = Adapt("Button", "Clicker");
    SceneObject& object = adapter->sceneObject();
    ASSERT_EQ(adapter->iPointerEventList.size(), 1u); // only the click method exists
    EXPECT_TRUE(object.GetComponent<PointerClickEvent>());
    EXPECT_FALSE(object.GetComponent<PointerUpEvent>());

    adapter->SetEnabled(false);
    EXPECT_FALSE(adapter->iPointerEventList[0]->enabled());
    adapter->SetEnabled(true);
    EXPECT_TRUE(adapter->iPointerEventList[0]->enabled());

    // Copied out of the list first, because the list belongs to the adapter and cannot be read
    // once that is destroyed. The handle turns false when the forwarder itself is gone.
    Handle<Behaviour> forwarder = adapter->iPointerEventList[0];
    Destroy(adapter.Raw());
    Frames(1);
    EXPECT_FALSE(forwarder);
}

TEST_F(HotBehaviour, TheCreationStepRegistersOnceAndOnlyWhenActive) {
    auto adapter = Adapt("Steps", "Stepper", /*activate=*/false);
    adapter->Awake(); // code calls it on an inactive object: bound, not registered
    EXPECT_FALSE(adapter->ILInstance().IsVoid());
    // Binding and registering are separate steps: the hot instance exists by now, yet nothing is
    // linked for per-frame calls while the object is inactive.
    EXPECT_TRUE(UpdateMethodEvent::Instance().FrameMethodLinked.empty());

    adapter->sceneObject().SetActive(true); // the engine wakes it: now registered
    adapter->Awake();                       // a second call changes nothing
    EXPECT_EQ(UpdateMethodEvent::Instance().FrameMethodLinked.size(), 1u);
    Frames(1);
    // One registration gives one step in one frame, hence a single "s".
    EXPECT_EQ(Seen(), "s");
}

TEST_F(HotBehaviour, CSharpReadsTheAdaptersBindingAndCallsItsPointerEntries) {
    auto adapter = Adapt("Button", "Clicker", /*activate=*/false);
    auto before = std::array{InvokeStack{.Name = "Before", .param = Params({Value::OfObject(adapter.Raw())})}};
    EXPECT_EQ(ScriptHostManager::Invoke(std::string_view("AdapterView"), before).AsString(), "True:Clicker:0");

    adapter->sceneObject().SetActive(true); // bound, and its click forwarder added
    auto after = std::array{InvokeStack{.Name = "After"}};
    EXPECT_EQ(ScriptHostManager::Invoke(std::string_view("AdapterView"), after).AsString(), "True:1:True");

    // A press on another object is handed by C# to this adapter's click entry, which calls Clicker's method.
    auto relay = Adapt("Relay", "Relay");
    PointerEventData data;
    ExecuteEvents::Execute<IPointerDownHandler>(relay->sceneObjectHandle(),
                                                [&](IPointerDownHandler& h) { h.OnPointerDown(data); });
    EXPECT_EQ(Seen(), "click");
}

TEST_F(HotBehaviour, AnAdapterStoredDisabledWakesAndRegistersAtItsFirstEnable) {
    auto adapter = Adapt("Later", "Messages", /*activate=*/false);
    // Has to come before the activation. An enabled adapter would run its hot Awake and OnEnable
    // as soon as the object became active, and there would be no first enable left to observe.
    adapter->SetEnabled(false);
    adapter->sceneObject().SetActive(true); // the engine wakes it while it is disabled: bound, nothing run
    Frames(1);
    EXPECT_EQ(Seen(), "");
    EXPECT_FALSE(adapter->ILInstance().IsVoid());

    adapter->SetEnabled(true);
    EXPECT_EQ(Seen(), "m.Awake,m.OnEnable");
    Frames(1);
    EXPECT_NE(Seen().find("m.Update"), std::string::npos);
    adapter->SetEnabled(false);
    adapter->SetEnabled(true); // woken once only
    EXPECT_EQ(Seen(), "m.OnDisable,m.OnEnable");
    // The count is still one after the second enable, so toggling does not pile up registrations
    // that would run the update several times a frame.
    EXPECT_EQ(UpdateMethodEvent::Instance().FrameMethodLinked.size(), 1u);
}

TEST_F(HotBehaviour, AnimationEventsCallTheOverloadOfTheirArgumentCount) {
    auto adapter = Adapt("Anim", "Animated");
    SceneObject& object = adapter->sceneObject();
    object.SendMessage("AnimationEvent", Value::Text("Fire()"));
    // The count of arguments picks the overload: none, two and three give "Fire()", "Fire(1,2)"
    // and "Fire(3,a b,True)". A space after the comma is accepted, and a quoted string keeps its
    // inner space.
    object.SendMessage("AnimationEvent", Value::Text("Fire(int=1, int=2)"));
    object.SendMessage("AnimationEvent", Value::Text("Fire(int=3,string=\"a b\",bool=true)"));
    object.SendMessage("AnimationEvent", Value::Text("Aim(float=2.5,char='z')"));
    object.SendMessage("AnimationEvent", Value::Text("Missing(int=1)")); // ignored
    EXPECT_EQ(Seen(), "Fire(),Fire(1,2),Fire(3,a b,True),Aim(2.5,z)");
    // Called directly so that the exception reaches the test. Malformed text throws, here missing
    // parentheses and then a char of two letters, whereas well-formed text naming an unknown
    // method is ignored.
    EXPECT_THROW(adapter->AnimationEvent("Fire"), std::invalid_argument);
    EXPECT_THROW(adapter->AnimationEvent("Aim(float=1,char='zz')"), std::invalid_argument);
}

TEST_F(HotBehaviour, TextFormIsNullTheClassNameOrTheOverride) {
    auto unbound = Adapt("None", "");
    EXPECT_EQ(unbound->ToString(), "null");
    EXPECT_EQ(Adapt("Plain", "Mover")->ToString(), "Mover");
    EXPECT_EQ(Adapt("Own", "Named")->ToString(), "named!");
}

TEST_F(HotBehaviour, FieldIdsAnswerZeroForAnUnknownNameWhileTheRestoreTellsItApart) {
    auto adapter = Adapt("Unit", "AllKinds");
    EXPECT_EQ(adapter->GetFieldId("f"), 0);
    EXPECT_EQ(adapter->FindFieldId("f"), std::optional<int32_t>(0));
    // Zero is also the real id of "f", so this answer alone cannot tell an unknown name from that
    // field. Code that writes by id needs FindFieldId, or a value stored under a vanished name
    // would land in field 0.
    EXPECT_EQ(adapter->GetFieldId("nope"), 0);
    EXPECT_EQ(adapter->FindFieldId("nope"), std::nullopt);
    EXPECT_GT(adapter->GetFieldId("names"), 0);
}

TEST_F(HotBehaviour, AClassThatIsNoBehaviourIsRefused) {
    for (const char* name : {"Stats", "OwnText"}) { // a plain class; one deriving from another native class
        Handle<SceneObject> object = SceneObject::Create("Odd");
        // Inactive before the component is added, so it does not wake without a name. Awake is
        // then called by hand, and its exception comes straight back to the test.
        object->SetActive(false);
        auto adapter = object->AddComponent<HotBehaviourAdapter>();
        adapter->dllBehaviourTypeName = name;
        EXPECT_THROW(adapter->Awake(), ManagedFailure) << name;
        // The refusal leaves no hot instance behind, so the adapter is still unbound after the
        // throw.
        EXPECT_TRUE(adapter->ILInstance().IsVoid()) << name;
    }
}

TEST_F(HotBehaviour, AClassWithoutAParameterlessConstructorCannotBeRestored) {
    Handle<SceneObject> object = SceneObject::Create("Odd");
    object->SetActive(false);
    auto adapter = object->AddComponent<HotBehaviourAdapter>();
    adapter->dllBehaviourTypeName = "NotConstructible";
    // The adapter has only a class name to create the instance from and no arguments to pass, so
    // such a class cannot be bound.
    EXPECT_ANY_THROW(adapter->Awake());
}

TEST_F(HotBehaviour, AnAdapterOfADroppedDomainIsInert) {
    auto adapter = Adapt("M", "Messages");
    Frames(1);
    Seen();
    // Dropped while the adapter is bound, started and alive. The steps below then try its routes
    // into managed code one by one: frames, a message, an animation event, disabling, the text
    // form and destruction.
    ScriptHostManager::set_appdomain(nullptr);
    Frames(2);
    SceneObject& object = adapter->sceneObject();
    object.SendMessage("OnBecameVisible");
    object.SendMessage("AnimationEvent", Value::Text("Fire()"));
    adapter->SetEnabled(false);
    // The same answer as for an adapter that was never bound, although this one had a hot instance
    // before.
    EXPECT_EQ(adapter->ToString(), "null");
    Destroy(&object);
    Frames(1); // nothing reached managed code, and nothing broke
    EXPECT_FALSE(adapter);
}

TEST_F(HotBehaviour, AddedByHotClassIsFoundByClassButNotByName) {
    Handle<SceneObject> object = SceneObject::Create("Holder");
    Handle<HotBehaviourAdapter> added = HotComponenetHelper::AddComponent(*object, "Messages");
    ASSERT_TRUE(added);
    EXPECT_EQ(Seen(), "m.Awake,m.OnEnable"); // woken once by hand, the engine's own calls found nothing
    EXPECT_TRUE(added->dllBehaviourTypeName.empty());
    // The look-up by name goes by the stored class name, which is empty here, while the look-up by
    // type goes by the bound instance. That is why only the second finds this adapter.
    EXPECT_FALSE(HotComponenetHelper::GetComponent(*object, "Messages"));
    HotType* messages = ScriptHostManager::appdomain()->FindType("Messages");
    EXPECT_EQ(HotComponenetHelper::GetComponent(*object, *messages), added);
    // An unknown name gives an empty handle. A known type that is no hot behaviour throws instead.
    EXPECT_FALSE(HotComponenetHelper::AddComponent(*object, "NoSuchBehaviour"));
}

TEST_F(HotBehaviour, AddingByNameRefusesWhatIsNoHotBehaviourClass) {
    Handle<SceneObject> object = SceneObject::Create("Holder");
    for (const char* name : {"BoxCollider2D", "Stats", "OwnText"}) // a native type; hot classes of no behaviour
        EXPECT_THROW(HotComponenetHelper::AddComponent(*object, name), ManagedFailure) << name;
    // A refused name must not leave a half-made adapter on the object, so the check has to come
    // before the component is added or be undone after it.
    EXPECT_TRUE(object->GetComponents<HotBehaviourAdapter>().empty());
}

TEST_F(HotBehaviour, LookUpsByClassMatchExactlyOrDerivedAndBindOnTheWay) {
    Handle<SceneObject> object = SceneObject::Create("Crew");
    object->SetActive(false);
    auto plain = object->AddComponent<HotBehaviourAdapter>();
    plain->dllBehaviourTypeName = "Messages";
    auto fast = object->AddComponent<HotBehaviourAdapter>();
    fast->dllBehaviourTypeName = "FastMover";
    ScriptDomain& domain = *ScriptHostManager::appdomain();
    HotType* mover = domain.FindType("Mover");
    HotType* fastMover = domain.FindType("FastMover");

    // Unbound and inactive: the look-up binds the stored FastMover on the spot without waking it.
    Value found = Extensions::_GetComponent(*object, mover);
    ASSERT_TRUE(IsHotObject(found));
    EXPECT_EQ(&HotObject::TypeOf(HotObjectOf(found)), fastMover);
    // The instance made during the look-up is kept by the adapter, so later look-ups return this
    // same object and not a second one.
    EXPECT_EQ(HotObjectOf(found), HotObjectOf(fast->ILInstance()));
    EXPECT_EQ(Seen(), "");

    // FastMover derives from Mover, which satisfies Extensions::_GetComponent above. This helper
    // compares for the exact class, so asking it for Mover finds nothing.
    EXPECT_FALSE(HotComponenetHelper::GetComponent(*object, *mover)); // exact class only
    EXPECT_EQ(HotComponenetHelper::GetComponent(*object, *fastMover), fast);
    EXPECT_EQ(HotComponenetHelper::GetComponent(*object, "FastMover"), fast);
    EXPECT_EQ(HotObjectOf(Extensions::_GetComponent(*object, "Mover")), HotObjectOf(fast->ILInstance()));
    EXPECT_EQ(Extensions::_GetComponent(*object, "Transform").AsObject(), &object->transform());
    // A name that fits no type at all throws; it does not come back as an empty value.
    EXPECT_THROW(Extensions::_GetComponent(*object, "NoSuchType"), ManagedFailure);

    // The base comes first and the candidate second. Swapping them gives false, and so does a null
    // candidate.
    EXPECT_TRUE(Extensions::IsSubclassOf(*mover, fastMover));
    EXPECT_FALSE(Extensions::IsSubclassOf(*fastMover, mover));
    EXPECT_FALSE(Extensions::IsSubclassOf(*mover, nullptr));

    // Only the adapter of the named class goes, and only once a frame has run; the Messages
    // adapter on the same object stays.
    HotComponenetHelper::DestroyComponent(*object, "FastMover");
    Frames(1);
    EXPECT_FALSE(fast);
    EXPECT_TRUE(plain);
}

} // namespace
} // namespace garrison::testing
