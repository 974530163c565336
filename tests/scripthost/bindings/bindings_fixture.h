#pragma once
// The redirection bodies' tests: a clean headless world and a script domain with the bindings fixture
// (managed/bindings/Bindings.cs) loaded and the start-up registrations run, so that every call the C# makes goes
// through the redirection tables. Checks are static methods of the fixture's `Checks`, called by name.

#include "engine/log.h"
#include "engine/reflect.h"
#include "engine/scene_object.h"
#include "scripthost/bindings/script_host_launch.h"
#include "scripthost/contract/contract_model.h"
#include "scripthost/hot_behaviour_adapter.h"
#include "scripthost/managed_error.h"
#include "scripthost/marshal.h"
#include "scripthost/script_domain.h"
#include "scripthost/script_host_manager.h"
#include "world_fixture.h"

#include <gtest/gtest.h>

#include <array>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace garrison::testing {

class BindingsTest : public WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
#ifndef GARRISON_BINDINGS_FIXTURE
        GTEST_SKIP() << "the C# fixture managed/bindings/Bindings.cs is not built for this test program";
#else
        if (ContractModel::FromReflection().FindExtra("SceneObject", "GetComponent", 1, {}) == nullptr)
            GTEST_SKIP() << "this program's contract has no hand-written component methods";
        ScriptHostManager::Reset();
        ScriptHostManager::SetStartupRegistrations([](ScriptDomain& d) { ScriptHostLaunch(d).InitializeScriptHost(); });
        ScriptHostManager::InstanceAppDomain(Bytes(GARRISON_BINDINGS_FIXTURE),
                                             Bytes(std::string(GARRISON_BINDINGS_FIXTURE) + ".mdb"));
#endif
    }
    void TearDown() override {
        WorldTest::TearDown();
        ScriptHostManager::Reset();
        ScriptHostManager::SetStartupRegistrations({});
    }

    static std::vector<uint8_t> Bytes(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        EXPECT_TRUE(in) << "missing " << path;
        return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
    }

    // A static method of Checks, by name, with native arguments; its text answer.
    static std::string Check(const std::string& name, std::vector<Value> args = {}) {
        return CheckOf("Checks", name, std::move(args));
    }
    // The same of LookupChecks (managed/bindings/Lookups.cs): one form of a look-up or load a case.
    static std::string Look(const std::string& name, std::vector<Value> args = {}) {
        return CheckOf("LookupChecks", name, std::move(args));
    }
    static std::string CheckOf(std::string_view className, const std::string& name, std::vector<Value> args) {
        auto steps =
            std::array{InvokeStack{.Name = name, .param = std::make_shared<std::vector<Value>>(std::move(args))}};
        Value result = ScriptHostManager::Invoke(className, steps);
        return result.IsVoid() || result.IsNull() ? "" : result.AsString();
    }
    // A method of a hot object, by name.
    static Value Call(const Value& hot, const std::string& name, std::vector<Value> args = {}) {
        auto steps =
            std::array{InvokeStack{.Name = name, .param = std::make_shared<std::vector<Value>>(std::move(args))}};
        return ScriptHostManager::Invoke(hot, steps);
    }

    // An adapter of `className` on `object`, added while the object is inactive as a scene sets its stored
    // fields, then woken by activating the object unless `wake` is false (it then stays inactive and unbound).
    static Handle<HotBehaviourAdapter> Adapt(SceneObject& object, const std::string& className, bool wake = true) {
        object.SetActive(false);
        Handle<HotBehaviourAdapter> adapter = object.AddComponent<HotBehaviourAdapter>();
        adapter->dllBehaviourTypeName = className;
        if (wake) object.SetActive(true);
        return adapter;
    }

    static Value Of(const Handle<SceneObject>& object) {
        return Value::OfHandle(object);
    }

    // The error lines logged while it lives.
    class ErrorLines {
    public:
        ErrorLines() {
            Lines().clear();
            Log::SetSink([](Log::Level level, std::string_view line) {
                if (level == Log::Level::Error) Lines().emplace_back(line);
            });
        }
        ~ErrorLines() { Log::SetSink(nullptr); }
        static std::vector<std::string>& Lines() {
            static std::vector<std::string> lines;
            return lines;
        }
    };
    static Value Of(Transform& transform) {
        return Value::OfObject(&transform);
    }
};

} // namespace garrison::testing
