/*
 * Isolates the global state that hot-resource tests touch: content root, data path, index, bundle
 * manager and resource cache. SetUp saves the two paths, points them into a directory of this
 * process and drops the index; TearDown undoes this and deletes the directory. Since no index is
 * loaded when a test starts, the test writes its list first, and the next HotDataContext::Instance
 * call builds from it. The helpers fill the hot and streaming folders with files in the stored
 * form.
 */
#pragma once
// A hot folder of its own for the resource tests: one content root (with its streaming copy) and one data
// folder per test program, emptied before each test, plus helpers that write lists, bundles and encrypted
// files the way the packer and `openssl enc` do.

#include "common/resources/asset_bundle_manager.h"
#include "common/resources/hot_data_context.h"
#include "common/resources/hot_resources.h"
#include "common/resources/hot_www.h"
#include "engine/content.h"
#include "engine/log.h"
#include "engine/platform/application.h"
#include "engine/platform/resources.h"

#include "log_capture.h"
#include "world_fixture.h"
#include "zip_maker.h"

#include <cstdio>
#include <filesystem>
#include <optional>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include <unistd.h>

namespace garrison::testing {

// One level element of a list. With md5Name set, md5 also replaces the last part of the stored
// file's path.
struct ListEntry {
    std::string name;
    std::string md5 = "0";
    bool encrypted = false;
    bool md5Name = false;
};

class HotTest : public WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        previousRoot_ = Content::Root();
        previousData_ = Application::persistentDataPath();
        // Clears what an earlier test or an aborted run with the same process id left behind.
        std::filesystem::remove_all(Root());
        std::filesystem::create_directories(Root() / "data" / "HotUpdate");
        std::filesystem::create_directories(Root() / "content" / "StreamingAssets" / "HotUpdate");
        Content::SetRoot(Root() / "content");
        Application::SetPersistentDataPath((Root() / "data").string());
        Resources::Clear();
        // Set for each test, because a test may switch it off and TearDown does not put it back.
        HotDataContext::IsHotUpdate = true;
        HotDataContext::SetInstance(nullptr);
        // Starts last, so the capture begins after the setup steps above.
        log_.emplace(Log::Level::Warning);
    }
    void TearDown() override {
        log_.reset();
        if (auto manager = AssetBundleManager::Instance(); manager) manager->Clears();
        HotDataContext::SetInstance(nullptr);
        HotResources::asyncLoadUpdate = nullptr;
        Resources::Clear();
        Content::SetRoot(previousRoot_);
        Application::SetPersistentDataPath(previousData_);
        std::filesystem::remove_all(Root());
        WorldTest::TearDown();
    }

    static std::filesystem::path Root() {
        // The process id keeps test programs that run in parallel out of each other's folders.
        return std::filesystem::temp_directory_path() / ("garrison_hot_" + std::to_string(::getpid()));
    }
    static std::filesystem::path HotFolder() { return Root() / "data" / "HotUpdate"; }
    static std::filesystem::path StreamingFolder() { return Root() / "content" / "StreamingAssets" / "HotUpdate"; }

    static void Write(const std::filesystem::path& file, const std::string& bytes) {
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << bytes;
    }
    static void Write(const std::filesystem::path& file, const std::vector<uint8_t>& bytes) {
        Write(file, std::string(bytes.begin(), bytes.end()));
    }
    // Names and md5 values are inserted without XML escaping, so they must not hold quotes,
    // ampersands or angle brackets. The two flags differ in letter case, True against true, and
    // the parser has to accept both.
    static std::string ListXml(const std::vector<ListEntry>& entries) {
        std::string xml = "<?xml version=\"1.0\"?>\n<root>\n  <appversion>1.0</appversion>\n";
        for (const auto& e : entries)
            xml += "  <level name=\"" + e.name + "\" sizeKB=\"1\" md5=\"" + e.md5 + "\" IsUseEncryption=\"" +
                   (e.encrypted ? "True" : "False") + "\" IsMd5Name=\"" + (e.md5Name ? "true" : "false") +
                   "\">1</level>\n";
        return xml + "</root>\n";
    }
    static void WriteList(const std::vector<ListEntry>& entries) {
        Write(HotFolder() / "LevelVersion.xml", ListXml(entries));
    }

    // A bundle: a zip of the given entries in their order.
    static std::vector<uint8_t> MakeZip(const ZipEntries& entries) { return testing::MakeZip(entries); }

    // Encrypts `plain` with `openssl enc` and appends the key, as the packer stores encrypted files.
    static std::vector<uint8_t> EncryptWithOpenssl(const std::string& plain, const std::string& keyHex) {
        auto in = Root() / "plain.bin";
        auto out = Root() / "cipher.bin";
        Write(in, plain);
        // Needs the openssl program on the path. The key is passed as the initialization vector
        // too, so the key appended below is all that decryption needs.
        std::string command = "openssl enc -aes-128-cbc -K " + keyHex + " -iv " + keyHex + " -in " + in.string() +
                              " -out " + out.string();
        // A failed command marks the test as failed but does not stop it; the code below then
        // reads whatever output file exists.
        EXPECT_EQ(std::system(command.c_str()), 0);
        std::ifstream file(out, std::ios::binary);
        std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        // Two hex digits make one byte: "ff" becomes 255, and 32 digits add 16 bytes.
        for (size_t i = 0; i < keyHex.size(); i += 2)
            bytes.push_back(static_cast<uint8_t>(std::stoi(keyHex.substr(i, 2), nullptr, 16)));
        return bytes;
    }

    static bool Logged(const std::string& text) { return LogCapture::Holds(text); }

private:
    // Optional, so the capture can begin at the end of SetUp and end at the start of TearDown
    // instead of living as long as the fixture.
    std::optional<LogCapture> log_;
    std::filesystem::path previousRoot_;
    std::string previousData_;
};

} // namespace garrison::testing
