#pragma once
// The tests of the game's message classes and JSON classes: a clean world and a script domain with the messages
// fixture (managed/messages/) loaded and the start-up registrations run.

#include "engine/reflect.h"
#include "scripthost/bindings/script_host_launch.h"
#include "scripthost/script_domain.h"
#include "scripthost/script_host_manager.h"
#include "world_fixture.h"

#include <gtest/gtest.h>

#include <array>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace garrison::testing {

class HotGameTest : public WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        ScriptHostManager::Reset();
        ScriptHostManager::SetStartupRegistrations([](ScriptDomain& d) { ScriptHostLaunch(d).InitializeScriptHost(); });
        Load();
    }
    void TearDown() override {
        WorldTest::TearDown();
        ScriptHostManager::Reset();
        ScriptHostManager::SetStartupRegistrations({});
    }

    static void Load() {
        auto bytes = [](const std::string& path) {
            std::ifstream in(path, std::ios::binary);
            EXPECT_TRUE(in) << "missing " << path;
            return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
        };
        ScriptHostManager::InstanceAppDomain(bytes(GARRISON_MESSAGES_FIXTURE),
                                             bytes(std::string(GARRISON_MESSAGES_FIXTURE) + ".mdb"));
    }

    // A static method of one of the fixture's check classes, with text arguments; its text answer.
    static std::string Call(std::string_view checks, const std::string& name, std::vector<std::string> texts) {
        auto args = std::make_shared<std::vector<Value>>();
        for (std::string& t : texts)
            args->push_back(Value::Text(std::move(t)));
        auto steps = std::array{InvokeStack{.Name = name, .param = args}};
        Value result = ScriptHostManager::Invoke(checks, steps);
        return result.IsVoid() || result.IsNull() ? "" : result.AsString();
    }
};

} // namespace garrison::testing
