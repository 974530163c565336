/*
 * Points the engine's global content root at a fresh temporary directory before a test and puts
 * the earlier root back afterwards. SetUp also installs a log sink that copies error lines into a
 * static list, which tests read and clear through errors(). A fixture that derives from this one
 * must call this SetUp first, because root is empty until then.
 */
#pragma once
// A content folder of its own for each test, and a way to catch the error lines a load writes.

#include "engine/content.h"
#include "engine/log.h"
#include "engine/platform/resources.h"

#include "world_fixture.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace garrison::testing {

class ContentTest : public WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        previousRoot_ = Content::Root();
        // The process id keeps test programs running side by side apart, and the counter does the
        // same for tests within one process.
        root = std::filesystem::temp_directory_path() /
               ("garrison_platform_" + std::to_string(::getpid()) + "_" + std::to_string(++counter_));
        std::filesystem::create_directories(root);
        Content::SetRoot(root);
        Resources::Clear();
        // The list is static and outlives a test, so lines from the previous one are dropped here.
        errors().clear();
        Log::SetSink([](Log::Level level, std::string_view line) {
            if (level == Log::Level::Error) errors().emplace_back(line);
        });
    }
    void TearDown() override {
        Log::SetSink(nullptr);
        Resources::Clear();
        Content::SetRoot(previousRoot_);
        std::filesystem::remove_all(root);
        WorldTest::TearDown();
    }

    // Writes `bytes` to `relative` under the content folder, creating folders.
    void Write(const std::string& relative, const std::string& bytes) {
        std::filesystem::path file = root / relative;
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << bytes;
    }
    static std::string ReadFile(const std::filesystem::path& file) {
        std::ifstream in(file, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    static std::vector<std::string>& errors() {
        static std::vector<std::string> lines;
        return lines;
    }

    std::filesystem::path root;

private:
    std::filesystem::path previousRoot_;
    static inline int counter_ = 0;
};

} // namespace garrison::testing
