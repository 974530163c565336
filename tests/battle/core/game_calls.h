#pragma once
// The battle tests' way into a game assembly built for them: loading it with its symbols into a new script
// domain, calling a static method of one of its classes, and writing one of a class's static members.

#include "scripthost/script_host_manager.h"
#include "test_files.h"

#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace garrison::testing {

// Loads the assembly at `path` and the symbols beside it (`path` + ".mdb").
inline void LoadGame(const std::string& path) {
    ScriptHostManager::InstanceAppDomain(ReadBytes(path), ReadBytes(path + ".mdb"));
}

inline Value CallGame(std::string_view className, const std::string& method, std::vector<Value> args = {}) {
    auto steps = std::array{InvokeStack{.Name = method,
                                        .invokeType = InvokeType::Method,
                                        .param = std::make_shared<std::vector<Value>>(std::move(args))}};
    return ScriptHostManager::Invoke(className, steps);
}

// Writes the static property or field `name` of a game class.
inline void SetGameMember(std::string_view className, const std::string& name, InvokeType member, Value value) {
    auto steps = std::array{InvokeStack{
        .Name = name, .invokeType = member, .param = std::make_shared<std::vector<Value>>(std::vector<Value>{value})}};
    ScriptHostManager::Invoke(className, steps);
}

} // namespace garrison::testing
