// The adaptor objects over real hot objects: a hot object crossing to native code as its adaptor object and
// back, hooks forwarded by name and parameter count and looked up once, a missing hook doing nothing, a failing
// one reaching its caller, the comparer's argument order and result type, text forms, and the iterator and
// behaviour adaptors.

#include "by_name_fixture.h"

#include "engine/routine.h"
#include "engine/ui/image.h"
#include "scripthost/adaptors.h"

#include <functional>

namespace garrison::testing {
namespace {

// What native code holds: the adaptor object as its native base type.
std::shared_ptr<IHotBattleScene> HooksOf(ScriptDomain& domain, const Value& hot) {
    return std::static_pointer_cast<IHotBattleScene>(
        IHotBattleSceneAdapter().CreateCLRInstance(domain, HotObjectOf(hot)));
}
std::shared_ptr<ImageComparer> ComparerOf(ScriptDomain& domain, const Value& hot) {
    return std::static_pointer_cast<ImageComparer>(
        Image_IComparerAdapter().CreateCLRInstance(domain, HotObjectOf(hot)));
}
IHotBattleSceneAdapter::Adaptor& AdaptorObject(IHotBattleScene& hooks) {
    return dynamic_cast<IHotBattleSceneAdapter::Adaptor&>(hooks);
}

TEST_F(ByNameTest, HooksAreForwardedWithTheirArgumentsInOrderAndAMissingHookDoesNothing) {
    std::shared_ptr<IHotBattleScene> hooks = HooksOf(Domain(), New("HooksWithoutPlay"));
    int goOn = 0;
    hooks->OnInit(Value::Text("scene"), Value());
    hooks->OnStart(Value::Text("scene"), ToValue(std::function<void()>([&goOn] { ++goOn; })));
    hooks->OnActorDie(Value::Text("scene"), Value::Text("unit"), Value::Text("data"));
    hooks->OnFinish(Value::Text("scene"), Value::Text("damage"));
    EXPECT_EQ(TakeCalls(), "init:scene:null|start:scene|die:scene:unit:data|finish:damage");
    EXPECT_EQ(goOn, 1);

    EXPECT_FALSE(AdaptorObject(*hooks).mOnPlay.Got());
    hooks->OnPlay(Value::Text("scene"), Value());
    EXPECT_TRUE(AdaptorObject(*hooks).mOnPlay.Got());
    hooks->OnPlay(Value::Text("scene"), Value());
    EXPECT_EQ(TakeCalls(), "");
}

// The way a game hands its hooks over: the hot object crosses to native code where the interface is taken.
TEST_F(ByNameTest, AHotClassImplementingTheHooksCrossesAsItsAdaptorObject) {
    Domain().Adaptors().Register(RegistrationOf<IHotBattleSceneAdapter>());
    Value hot = New("BattleHooks");
    Value crossed = ToValue(HotObjectOf(hot), ClassType<IHotBattleScene>());
    auto hooks = FromValue<std::shared_ptr<IHotBattleScene>>(crossed);
    ASSERT_NE(hooks, nullptr);
    ASSERT_NE(dynamic_cast<IHotBattleSceneAdapter::Adaptor*>(hooks.get()), nullptr);
    hooks->OnInit(Value::Text("scene"), Value());
    hooks->OnPlay(Value::Text("scene"), Value());
    hooks->OnActorDie(Value::Text("scene"), Value::Text("unit"), Value());
    hooks->OnFinish(Value::Text("scene"), Value::Text("damage"));
    EXPECT_EQ(TakeCalls(), "init:scene|play:scene|die:unit|finish:damage");
    // Handed back to managed code, the adaptor object is the hot object again.
    EXPECT_EQ(ToManaged(crossed), HotObjectOf(hot));
    // A class that only has methods of those names implements nothing: it is no hook object.
    EXPECT_ANY_THROW(ToValue(HotObjectOf(New("HooksWithoutPlay")), ClassType<IHotBattleScene>()));
}

TEST_F(ByNameTest, AFailingHookReachesItsNativeCallerWithItsMessage) {
    std::shared_ptr<IHotBattleScene> hooks = HooksOf(Domain(), New("FailingHooks"));
    try {
        hooks->OnInit(Value::Text("scene"), Value());
        ADD_FAILURE() << "no failure";
    } catch (const ManagedError& e) {
        EXPECT_EQ(e.TypeName(), "System.InvalidOperationException");
        EXPECT_EQ(e.Message(), "init failed");
    }
}

TEST_F(ByNameTest, CompareGetsItsArgumentsInOrderSoSwappingThemFlipsTheSign) {
    Handle<SceneObject> a = SceneObject::Create("a"), b = SceneObject::Create("b");
    Handle<Image> imageA = a->AddComponent<Image>(), imageB = b->AddComponent<Image>();
    auto comparer = ComparerOf(Domain(), New("CompareByName"));
    EXPECT_LT(comparer->Compare(imageA, imageB), 0);
    EXPECT_GT(comparer->Compare(imageB, imageA), 0);
    EXPECT_EQ(comparer->Compare(imageA, imageA), 0);
}

TEST_F(ByNameTest, CompareAnswersZeroWithoutAHotCompareAndRefusesAResultThatIsNoInteger) {
    Handle<Image> image = SceneObject::Create("a")->AddComponent<Image>();
    auto none = ComparerOf(Domain(), New("NoSink"));
    EXPECT_EQ(none->Compare(image, image), 0);
    auto bad = ComparerOf(Domain(), New("CompareBadly"));
    EXPECT_EQ(FailureOf([&] { bad->Compare(image, image); }), FailureKind::InvalidCast);
}

TEST_F(ByNameTest, AnAdaptorObjectsTextIsItsHotObjectsOverrideOrItsClassName) {
    EXPECT_EQ(AdaptorObject(*HooksOf(Domain(), New("Described"))).ToString(), "described by itself");
    EXPECT_EQ(AdaptorObject(*HooksOf(Domain(), New("HooksWithoutPlay"))).ToString(), "HooksWithoutPlay");
}

TEST_F(ByNameTest, AnAdaptorObjectOfADroppedDomainIsInert) {
    std::shared_ptr<IHotBattleScene> hooks = HooksOf(Domain(), New("HooksWithoutPlay"));
    ScriptHostManager::set_appdomain(nullptr);
    hooks->OnInit(Value::Text("scene"), Value());
    EXPECT_EQ(AdaptorObject(*hooks).ILInstance(), nullptr);
}

TEST_F(ByNameTest, AHotIteratorCrossesAsARoutineAndABehaviourOnlyAsAComponent) {
    auto steps = std::array{Property("Instance"), Method("GetLoginNotice_Enumer")};
    Value enumerator = ScriptHostManager::Invoke(std::string_view("DataManager"), steps);
    auto routine =
        std::static_pointer_cast<Routine>(RoutineAdapter().CreateCLRInstance(Domain(), HotObjectOf(enumerator)));
    RoutineHandle started = Routines::Start(std::move(*routine));
    Frames(2);
    EXPECT_EQ(TakeCalls(), "notice started|notice done");
    EXPECT_TRUE(started->finished);

    Bound ticker = BindBehaviour("Ticker", "a");
    EXPECT_EQ(FailureOf([&] { BehaviourAdapter().CreateCLRInstance(Domain(), ticker.Managed()); }),
              FailureKind::NotImplemented);
    EXPECT_EQ(&BehaviourAdapter().BaseCLRType(), &ClassType<Behaviour>());
}

} // namespace
} // namespace garrison::testing
