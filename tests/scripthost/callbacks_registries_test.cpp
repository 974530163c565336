// The domain's registries: first handler per slot, one adaptor per native base type, delegate convertors and
// signatures.

#include "engine/reflect.h"
#include "engine/scene_object.h"
#include "scripthost/call_registry.h"
#include "scripthost/managed_error.h"
#include "scripthost/marshal.h"

#include <gtest/gtest.h>

namespace garrison {
namespace {

MonoObject* BodyA(const RedirectCall&, void*) {
    return nullptr;
}
MonoObject* BodyB(const RedirectCall&, void*) {
    return nullptr;
}

TEST(CallRegistryTest, TheFirstRegistrationOfASlotWins) {
    CallRegistry calls;
    int bound = 0;
    EXPECT_TRUE(calls.Register(7, {&BodyA, &bound}));
    EXPECT_FALSE(calls.Register(7, {&BodyB, nullptr}));
    EXPECT_FALSE(calls.RegisterMember(7)); // the generated binding does not replace a redirection
    ASSERT_NE(calls.Find(7), nullptr);
    EXPECT_EQ(calls.Find(7)->body, &BodyA);
    EXPECT_EQ(calls.Find(7)->bound, &bound);

    // A member registered first keeps the slot too; it has no body, so the reflected member serves it.
    EXPECT_TRUE(calls.RegisterMember(3));
    EXPECT_FALSE(calls.Register(3, {&BodyB, nullptr}));
    EXPECT_EQ(calls.Find(3), nullptr);
    EXPECT_TRUE(calls.IsRegistered(3));

    // Slots never registered: the reflected member, and no registration.
    EXPECT_EQ(calls.Find(0), nullptr);
    EXPECT_EQ(calls.Find(100000), nullptr);
    EXPECT_FALSE(calls.IsRegistered(100000));
    EXPECT_EQ(calls.Count(), 2u);
    EXPECT_EQ(calls.BodyCount(), 1u);

    EXPECT_THROW(calls.Register(9, {nullptr, nullptr}), std::invalid_argument);
}

TEST(CallRegistryTest, RowsServedByTheRuntimeAreRecordedOnce) {
    CallRegistry calls;
    calls.MarkServedByRuntime(98, "list search");
    calls.MarkServedByRuntime(104, "enumeration test");
    calls.MarkServedByRuntime(98, "list search, first form");
    ASSERT_EQ(calls.ServedByRuntime().size(), 2u);
    EXPECT_EQ(calls.ServedByRuntime()[0].what, "list search, first form");
}

TEST(AdaptorRegistryTest, OneAdaptorPerNativeBaseType) {
    AdaptorRegistry adaptors;
    adaptors.Register({&ClassType<Behaviour>(), "Behaviour", nullptr});
    try {
        adaptors.Register({&ClassType<Behaviour>(), "Behaviour", nullptr});
        FAIL() << "a second adaptor was accepted";
    } catch (const ManagedFailure& e) {
        EXPECT_EQ(e.kind, FailureKind::General);
        EXPECT_STREQ(e.what(), "Crossbinding Adapter for Behaviour is already added.");
    }
    EXPECT_EQ(adaptors.Count(), 1u);
    EXPECT_NE(adaptors.ForBase(ClassType<Behaviour>()), nullptr);
    EXPECT_EQ(adaptors.ForBase(ClassType<Component>()), nullptr);
}

TEST(DelegateRegistryTest, SignaturesAndConvertorsAsRegistered) {
    DelegateRegistry delegates;
    const TypeInfo& intType = TypeOf<int32_t>();
    // The parameterless action is built in; nothing else is known before it is registered.
    EXPECT_TRUE(delegates.HasSignature({{}, nullptr, false}));
    EXPECT_FALSE(delegates.HasSignature({{&intType}, nullptr, false}));
    delegates.RegisterAction({&intType});
    delegates.RegisterFunction({&intType, &intType}, BoolType());
    EXPECT_TRUE(delegates.HasSignature({{&intType}, nullptr, false}));
    EXPECT_TRUE(delegates.HasSignature({{&intType, &intType}, &BoolType(), true}));
    // The same parameters with another result, or as an action, are other signatures.
    EXPECT_FALSE(delegates.HasSignature({{&intType, &intType}, &intType, true}));
    EXPECT_FALSE(delegates.HasSignature({{&intType, &intType}, nullptr, false}));
    EXPECT_EQ(delegates.SignatureCount(), 2u);

    const TypeInfo& callback = TypeOf<std::function<void(int32_t)>>();
    EXPECT_EQ(delegates.ConvertorFor(callback), "");
    delegates.RegisterConvertor(callback, "OldName");
    delegates.RegisterConvertor(callback, "System.Action<int>"); // a later one replaces it
    EXPECT_EQ(delegates.ConvertorFor(callback), "System.Action<int>");
    EXPECT_EQ(delegates.ConvertorCount(), 1u);

    DelegateSignature s{{&intType, &StringType()}, &BoolType(), true};
    EXPECT_EQ(s.Describe(), "Func<Int32,String,Boolean>");
    EXPECT_EQ((DelegateSignature{{}, nullptr, false}).Describe(), "Action");
}

} // namespace
} // namespace garrison
