#pragma once
// A script domain with the behaviours fixture loaded (managed/behaviours/Behaviours.cs) in a clean headless
// world, and helpers to bind hot behaviours to scene objects and read what they did.

#include "engine/content/template.h"
#include "engine/reflect.h"
#include "engine/scene_object.h"
#include "scripthost/hot_behaviour_adapter.h"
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

class BehaviourTest : public WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        ScriptHostManager::Reset();
        ScriptHostManager::InstanceAppDomain(Bytes(GARRISON_BEHAVIOUR_FIXTURE),
                                             Bytes(std::string(GARRISON_BEHAVIOUR_FIXTURE) + ".mdb"));
        Seen(); // start from nothing seen
    }
    void TearDown() override {
        WorldTest::TearDown();
        ScriptHostManager::Reset();
    }

    static std::vector<uint8_t> Bytes(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        EXPECT_TRUE(in) << "missing " << path;
        return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
    }

    // What the hot code noted since the last call, comma-separated.
    static std::string Seen() {
        auto steps = std::array{InvokeStack{.Name = "Take"}};
        return ScriptHostManager::Invoke(std::string_view("Seen"), steps).AsString();
    }

    // A field or property of a hot object, read by name.
    static Value Read(const Value& hot, const std::string& member, InvokeType kind = InvokeType::Field) {
        auto steps = std::array{InvokeStack{.Name = member, .invokeType = kind}};
        return ScriptHostManager::Invoke(hot, steps);
    }
    static void Write(const Value& hot, const std::string& member, const Value& value) {
        auto steps = std::array{InvokeStack{.Name = member, .invokeType = InvokeType::Field, .param = Params({value})}};
        ScriptHostManager::Invoke(hot, steps);
    }

    // An adapter of the hot class `className` on a new object, added while the object is inactive (as a scene
    // or template sets its stored fields first), then woken by activating the object.
    static Handle<HotBehaviourAdapter> Adapt(const std::string& objectName, const std::string& className,
                                             bool activate = true) {
        Handle<SceneObject> object = SceneObject::Create(objectName);
        object->SetActive(false);
        Handle<HotBehaviourAdapter> adapter = object->AddComponent<HotBehaviourAdapter>();
        adapter->dllBehaviourTypeName = className;
        if (activate) object->SetActive(true);
        return adapter;
    }

    // An instance of a template document.
    static Handle<SceneObject> FromTemplate(const std::string& json) {
        return Instantiate(*Template::Parse(json, "Tests/Hot", "Tests/Hot.template.json"));
    }
};

} // namespace garrison::testing
