#pragma once
// What the script domain's tests share: the compiled C# fixtures, their sources (for line numbers), calls
// by name, boxed results and captured log lines.

#include "engine/log.h"
#include "scripthost/hot_type.h"
#include "scripthost/managed_error.h"
#include "scripthost/runtime.h"
#include "scripthost/script_domain.h"

#include <mono/metadata/object.h>

#include "log_capture.h"
#include "test_files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

namespace garrison::domain_test {

using testing::ReadBytes;

inline std::filesystem::path FixturePath(std::string_view name) {
    return std::filesystem::path(GARRISON_DOMAIN_FIXTURES) / name;
}
inline std::vector<uint8_t> Fixture(std::string_view name) {
    return ReadBytes(FixturePath(name));
}

// The 1-based line of a fixture source that carries `marker`.
inline int SourceLine(std::string_view file, std::string_view marker) {
    std::ifstream in(std::filesystem::path(GARRISON_DOMAIN_SOURCES) / file);
    std::string line;
    for (int number = 1; std::getline(in, line); ++number)
        if (line.find(marker) != std::string::npos) return number;
    throw std::runtime_error("no line " + std::string(marker) + " in " + std::string(file));
}

// A new domain with the plain fixture loaded, with its symbols unless told otherwise.
inline std::shared_ptr<ScriptDomain> PlainDomain(bool withSymbols = true) {
    std::shared_ptr<ScriptDomain> domain = ScriptDomain::Create();
    domain->LoadGame(Fixture("DomainPlain.dll"), withSymbols ? Fixture("DomainPlain.dll.mdb") : std::vector<uint8_t>{});
    return domain;
}

inline MonoMethod* MethodOf(ScriptDomain& domain, std::string_view type, std::string_view name, int parameters) {
    HotType* t = domain.FindType(type);
    if (t == nullptr) throw std::runtime_error("no type " + std::string(type));
    HotMethod* method = t->FindMethod(name, parameters);
    if (method == nullptr) throw std::runtime_error("no method " + std::string(name));
    return method->Method();
}

inline int IntOf(MonoObject* boxed) {
    return *static_cast<int*>(mono_object_unbox(boxed));
}

inline std::string TextOf(MonoObject* text) {
    if (text == nullptr) return {};
    char* utf8 = mono_string_to_utf8(reinterpret_cast<MonoString*>(text));
    std::string result = utf8;
    mono_free(utf8);
    return result;
}

using testing::LogCapture;

} // namespace garrison::domain_test
