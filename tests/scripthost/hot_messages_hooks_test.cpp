// The serializer's hooks for the game's message classes: the message adaptor that reaches a hot message's store
// of unknown fields, the type of an adaptor, and the element class of a list property.

#include "hot_messages_fixture.h"
#include "scripthost/extensible_message_adapter.h"
#include "scripthost/hot_type.h"
#include "scripthost/managed_error.h"
#include "scripthost/protobuf_compatibility.h"

#include <mono/metadata/class.h>
#include <mono/metadata/object.h>

namespace garrison::testing {
namespace {

class HotMessageHooksTest : public HotGameTest {
protected:
    ScriptDomain& Domain() { return *ScriptDomain::Current(); }
    HotType& Type(std::string_view name) {
        HotType* type = Domain().FindType(name);
        if (type == nullptr) throw std::runtime_error("no type " + std::string(name));
        return *type;
    }
    MonoProperty* Property(std::string_view type, const char* name) {
        return mono_class_get_property_from_name(Type(type).Class(), name);
    }
};

TEST_F(HotMessageHooksTest, AHotMessageCrossesAsTheAdaptorOfItsStore) {
    MonoObject* report = Type("GameData.Report").NewConstructed();
    std::shared_ptr<IExtensibleMessage> adaptor = ProtobufCompatibility::ConvertCLRInstance(Domain(), report);
    ASSERT_NE(adaptor, nullptr);
    EXPECT_EQ(ProtobufCompatibility::GetType(Domain(), *adaptor), &Type("GameData.Report"));
    EXPECT_EQ(ProtobufCompatibility::GetType(Domain(), report), &Type("GameData.Report"));
    // No store until one is asked for; then the hot object keeps it, and a second adaptor finds the same.
    EXPECT_EQ(adaptor->GetExtensionObject(false), nullptr);
    std::shared_ptr<MessageExtension> store = adaptor->GetExtensionObject(true);
    ASSERT_NE(store, nullptr);
    EXPECT_EQ(adaptor->GetExtensionObject(false), store);
    EXPECT_EQ(ProtobufCompatibility::ConvertCLRInstance(Domain(), report)->GetExtensionObject(false), store);
    // Null and objects that are not of the game are not wrapped.
    EXPECT_EQ(ProtobufCompatibility::ConvertCLRInstance(Domain(), nullptr), nullptr);
    MonoObject* text = reinterpret_cast<MonoObject*>(mono_string_new(Domain().RuntimeDomain(), "x"));
    EXPECT_EQ(ProtobufCompatibility::ConvertCLRInstance(Domain(), text), nullptr);
}

TEST_F(HotMessageHooksTest, AClassWithoutGetExtensionObjectAnswersNullAndIsLookedUpOnce) {
    auto adaptor = ExtensibleMessageAdapter().CreateCLRInstance(Domain(), Type("GameData.Bare").NewConstructed());
    auto& held = *static_cast<ExtensibleMessageAdapter::Adaptor*>(static_cast<IExtensibleMessage*>(adaptor.get()));
    EXPECT_FALSE(held.mGetObjectData.Got());
    EXPECT_EQ(held.GetExtensionObject(true), nullptr);
    EXPECT_TRUE(held.mGetObjectData.Got());
    EXPECT_EQ(held.mGetObjectData.Get(held.ILInstance()), nullptr);
    EXPECT_EQ(held.ToString(), "GameData.Bare");
}

TEST_F(HotMessageHooksTest, ListPropertiesGiveTheirElementClass) {
    EXPECT_EQ(ProtobufCompatibility::GetListItemType(Domain(), Property("GameData.Report", "path")),
              &Type("GameData.Waypoint"));
    EXPECT_EQ(ProtobufCompatibility::GetListItemType(Domain(), Property("GameData.Report", "kinds")),
              &Type("GameData.Kind"));
    // No '<' in the definition: no element.
    EXPECT_EQ(ProtobufCompatibility::GetListItemType(Domain(), Property("GameData.Report", "id")), nullptr);
    EXPECT_EQ(ProtobufCompatibility::GetListItemType(Domain(), nullptr), nullptr);
    // An element the domain has not loaded is the domain's missing-key error.
    try {
        ProtobufCompatibility::GetListItemType(Domain(), Property("GameData.Report", "scores"));
        ADD_FAILURE() << "no failure";
    } catch (const ManagedFailure& e) {
        EXPECT_EQ(e.kind, FailureKind::KeyNotFound);
        EXPECT_NE(std::string(e.what()).find("System.Int32"), std::string::npos) << e.what();
    }
}

} // namespace
} // namespace garrison::testing
