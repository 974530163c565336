#pragma once
// A script domain with the by-name fixture assembly loaded (ByName.cs), in a clean headless world, and helpers
// for the tests of calls by name, the timer pool, the adaptors and the packet sink.

#include "engine/reflect.h"
#include "engine/scene_object.h"
#include "scripthost/hot_behaviour_adapter.h"
#include "scripthost/hot_type.h"
#include "scripthost/managed_error.h"
#include "scripthost/marshal.h"
#include "scripthost/script_domain.h"
#include "test_files.h"
#include "scripthost/script_host_manager.h"
#include "world_fixture.h"

#include <gtest/gtest.h>

#include <array>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace garrison::testing {


inline InvokeStack Method(std::string name, std::shared_ptr<std::vector<Value>> args = nullptr,
                          std::shared_ptr<std::vector<std::string>> types = nullptr) {
    return InvokeStack{std::move(name), InvokeType::Method, std::move(args), std::move(types)};
}
inline InvokeStack Property(std::string name, std::shared_ptr<std::vector<Value>> set = nullptr) {
    return InvokeStack{std::move(name), InvokeType::Property, std::move(set), nullptr};
}
inline InvokeStack Field(std::string name, std::shared_ptr<std::vector<Value>> set = nullptr) {
    return InvokeStack{std::move(name), InvokeType::Field, std::move(set), nullptr};
}
inline Value Int(int32_t v) {
    return Value::Number(TypeOf<int32_t>(), v);
}

// The failure kind of a native failure thrown by `call`; fails the test when it throws nothing else.
template <class F>
FailureKind FailureOf(F&& call) {
    try {
        call();
    } catch (const ManagedFailure& e) {
        return e.kind;
    }
    ADD_FAILURE() << "no failure was raised";
    return FailureKind::General;
}

class ByNameTest : public WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        ScriptHostManager::Reset();
        LoadFixture();
    }
    void TearDown() override {
        ScriptHostManager::Reset();
        WorldTest::TearDown();
    }

    static void LoadFixture() {
        std::vector<uint8_t> dll = ReadBytes(GARRISON_BYNAME_FIXTURE);
        std::vector<uint8_t> mdb = ReadBytes(std::string(GARRISON_BYNAME_FIXTURE) + ".mdb");
        ScriptHostManager::InstanceAppDomain(dll, mdb);
    }
    static ScriptDomain& Domain() { return *ScriptHostManager::appdomain(); }

    // What the hot code logged since the last call.
    static std::string TakeCalls() {
        auto steps = std::array{Method("Take")};
        return ScriptHostManager::Invoke(std::string_view("ByNameFixture.Calls"), steps).AsString();
    }
    // A new object of a hot class, by its parameterless constructor.
    static Value New(std::string_view className) {
        HotType* type = Domain().FindType(className);
        EXPECT_NE(type, nullptr) << className;
        return ToValue(type->NewConstructed());
    }

    // A hot behaviour of `className` bound to a new adapter on a new scene object, as a hot-object value.
    struct Bound {
        Handle<SceneObject> object;
        Handle<HotBehaviourAdapter> adapter;
        Value hot;
        MonoObject* Managed() const { return HotObjectOf(hot); }
    };
    static Bound BindBehaviour(std::string_view className, const std::string& tag) {
        Bound b;
        b.object = SceneObject::Create(tag);
        b.adapter = b.object->AddComponent<HotBehaviourAdapter>();
        MonoObject* hot = Domain().FindType(className)->NewConstructed();
        HotObject::SetNativeCounterpart(hot, b.adapter.Get());
        b.hot = HotObjectValue(hot);
        b.adapter->SetAppDomain(&Domain());
        b.adapter->SetILInstance(b.hot);
        auto steps = std::array{Field("label", std::make_shared<std::vector<Value>>(1, Value::Text(tag)))};
        ScriptHostManager::Invoke(b.hot, steps);
        return b;
    }
};

} // namespace garrison::testing
