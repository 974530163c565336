// The real client program against garrison-tool serve with its faults switched on, over the sample as it is
// shipped and served: cut connections, ignored ranges, wrong bytes and error pages for single files, the
// whole-package archive, the file list and the master server; hostile names in the server's list; late
// answers; and kills at several moments of the update. Each run is judged by its exit status, its log, the
// data folder's hot files and their md5s, and the server's request log.

#include "client_process.h"
#include "sample_servers.h"

#include "common/tool.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <pugixml.hpp>

#include <chrono>
#include <csignal>
#include <cstring>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <sys/wait.h>
#include <thread>

namespace garrison::testing {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

size_t Count(const std::string& text, const std::string& part) {
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
        ++n;
    return n;
}

bool Has(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// The local servers on free ports, with the config and fault options given.
struct Serve : LocalServers {
    Serve(const fs::path& root, const fs::path& dir, const std::vector<std::string>& options)
        : LocalServers(GARRISON_TOOL, root, dir, options) {}
    size_t ResourceRequests() const {
        std::string log = Log();
        return Count(log, "serve: resource GET ") + Count(log, "serve: resource HEAD ");
    }
};

struct ListEntry {
    std::string md5;
    std::string stored; // the file's place under the hot folder
};
using FileList = std::map<std::string, ListEntry>; // by name, "appversion" left out

// A LevelVersion.xml as the hot folder holds it; nothing when it does not parse as a list.
std::optional<FileList> ReadList(const fs::path& file) {
    pugi::xml_document document;
    if (!document.load_file(file.c_str())) return std::nullopt;
    pugi::xml_node root = document.child("levelversion");
    if (!root || !root.child("appversion")) return std::nullopt;
    FileList list;
    for (pugi::xml_node level : root.children("level")) {
        std::string name = level.attribute("name").value();
        std::string md5 = level.attribute("md5").value();
        bool md5Named = std::string(level.attribute("IsMd5Name").value()) == "True";
        if (name.empty() || md5.empty()) return std::nullopt;
        std::string stored = md5Named ? fs::path(name).parent_path().append(md5).string() : name;
        stored.erase(0, stored.find_first_not_of('/')); // a leading separator still means the hot folder
        list[name] = {md5, stored};
    }
    return list;
}

std::string Md5Of(const fs::path& file) {
    return Tool::Md5String(ReadText(file));
}

class FaultyServer : public ::testing::Test {
protected:
    // The sample packed once, as ./run packs it: the resource server's folder and the older shipped folder.
    static void SetUpTestSuite() {
        packed_ = PackSampleForSuite("garrison-faulty-server-test", folder_);
    }
    static void TearDownTestSuite() { RemoveSuiteFolder(folder_); }

    void SetUp() override {
        ASSERT_TRUE(packed_) << ReadText(folder_ / "pack.log");
        std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        for (char& c : name)
            if (c == '/') c = '_';
        dir_ = folder_ / name;
        root_ = folder_ / "server";
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        auto served = ReadList(ServerRes() / "LevelVersion.xml");
        auto shipped = ReadList(folder_ / "app/StreamingAssets/HotUpdate/LevelVersion.xml");
        ASSERT_TRUE(served && shipped);
        served_ = *served;
        shipped_ = *shipped;
        // The files the shipped folder holds in another state: a first start fetches them one by one.
        for (const auto& [name, entry] : served_) {
            auto old = shipped_.find(name);
            if (old == shipped_.end() || old->second.md5 != entry.md5) changed_.push_back(name);
        }
        ASSERT_GE(changed_.size(), 2u);
    }
    void TearDown() override {
        std::error_code ignored;
        if (!HasFailure()) fs::remove_all(dir_, ignored);
    }

    fs::path ServerRes() const { return folder_ / "server/androidRes"; }
    fs::path Data() const { return dir_ / "data"; }
    fs::path Hot() const { return Data() / "HotUpdate"; }
    // The server's address of a listed file, as its request log shows it.
    std::string PathOf(const std::string& name) const { return "/androidRes/" + served_.at(name).stored; }
    // A changed file, md5-named or not as asked.
    std::string ChangedFile(bool md5Named) const {
        for (const std::string& name : changed_)
            if ((served_.at(name).stored != name) == md5Named) return name;
        ADD_FAILURE() << "the sample changes no " << (md5Named ? "md5-named" : "plainly named") << " hot file";
        return changed_.front();
    }

    std::vector<std::string> ClientOptions(const Serve& serve) const {
        std::vector<std::string> options = {"--content", (folder_ / "app").string(), "--data", Data().string()};
        options.insert(options.end(), {"--headless", "--fast", "--frames", "4000", "--master", serve.Master()});
        options.insert(options.end(), {"--", "--login", "ann", "--quit"});
        return options;
    }
    ClientRun Run(const Serve& serve) {
        EXPECT_FALSE(serve.Master().empty()) << serve.Log();
        return RunClient(ClientOptions(serve));
    }
    // A run on the plain sample server; its request log goes to `log`.
    ClientRun RunClean(std::string& log) {
        fs::path dir = dir_ / "clean";
        fs::create_directories(dir);
        Serve serve(root_, dir, {});
        ClientRun run = Run(serve);
        log = serve.Log();
        return run;
    }

    // What must hold of the hot folder after any run, whenever it ended: the local list parses and names
    // only files present with its md5, and every file under a real name is whole, one of the states the
    // shipped folder or the server knows for it.
    void ExpectConsistent(const std::string& when) {
        SCOPED_TRACE(when);
        if (!fs::exists(Hot() / "LevelVersion.xml")) return; // killed before the first-run copy listed anything
        auto local = ReadList(Hot() / "LevelVersion.xml");
        ASSERT_TRUE(local) << ReadText(Hot() / "LevelVersion.xml");
        for (const auto& [name, entry] : *local) {
            fs::path file = Hot() / entry.stored;
            ASSERT_TRUE(fs::exists(file)) << name;
            EXPECT_EQ(Md5Of(file), entry.md5) << name;
        }
        std::map<std::string, std::set<std::string>> known; // stored place -> md5s
        std::vector<const FileList*> lists = {&served_, &shipped_};
        for (const FileList& list : earlier_)
            lists.push_back(&list);
        for (const FileList* list : lists)
            for (const auto& [name, entry] : *list)
                known[entry.stored].insert(entry.md5);
        for (const auto& item : fs::recursive_directory_iterator(Hot())) {
            std::string relative = fs::relative(item.path(), Hot()).generic_string();
            if (!item.is_regular_file() || relative == "LevelVersion.xml" || relative.starts_with(".writing/"))
                continue;
            if (relative == "appversion") continue; // the archive, resumable while partial
            ASSERT_TRUE(known.contains(relative)) << relative;
            EXPECT_TRUE(known[relative].contains(Md5Of(item.path()))) << relative << " is not whole";
        }
    }
    // A finished update: the local list is the server's, every file in place with its md5.
    void ExpectUpdated() {
        ExpectConsistent("updated");
        auto local = ReadList(Hot() / "LevelVersion.xml");
        ASSERT_TRUE(local);
        EXPECT_EQ(local->size(), served_.size());
        for (const auto& [name, entry] : served_) {
            auto it = local->find(name);
            ASSERT_NE(it, local->end()) << name;
            EXPECT_EQ(it->second.md5, entry.md5) << name;
        }
    }
    // The update after a run that stopped short: a clean start completes it and reaches the server
    // selection, fetching only what was still missing.
    void ExpectNextStartCompletes() {
        std::set<std::string> inPlace; // listed as the server lists them already
        if (auto local = ReadList(Hot() / "LevelVersion.xml"))
            for (const auto& [name, entry] : *local)
                if (served_.contains(name) && served_.at(name).md5 == entry.md5 &&
                    served_.at(name).stored == entry.stored)
                    inPlace.insert(name);
        std::string log;
        ClientRun next = RunClean(log);
        EXPECT_EQ(next.status, 0) << next.output;
        EXPECT_TRUE(Has(next.output, "sample: server selection")) << next.output;
        for (const std::string& name : inPlace)
            EXPECT_FALSE(Has(log, "GET " + PathOf(name) + " ")) << name << " was in place already\n" << log;
        ExpectUpdated();
    }
    // GETs of the server's listed files that were answered whole.
    size_t SingleGets(const std::string& log) const {
        size_t n = 0;
        for (const auto& [name, entry] : served_)
            n += Count(log, "GET " + PathOf(name) + " -> 200");
        return n;
    }
    int PreferredAppVersion() const {
        auto prefs = nlohmann::json::parse(ReadText(Data() / "prefs.json"), nullptr, false);
        if (prefs.is_discarded() || !prefs.contains("appversion")) return 0;
        return prefs["appversion"].value("int", 0);
    }

    static inline fs::path folder_;
    static inline bool packed_ = false;
    fs::path dir_;
    fs::path root_; // the resource server's folder of the clean runs
    FileList served_, shipped_;
    std::vector<FileList> earlier_;    // lists the server held before
    std::vector<std::string> changed_; // in server-list order
};

// ---- single files

struct SingleFault {
    const char* name;
    bool md5Named;     // which of the changed files it concerns
    const char* fault; // the fault's kind, as the server's config names it
    const char* value;
    const char* times;  // how many requests it concerns; "" for all
    bool updates;       // the run completes the update and reaches the server selection
    int gets;           // GETs of the file
    const char* logged; // in the client's log: the retry, or the box
};

void PrintTo(const SingleFault& row, std::ostream* out) {
    *out << row.name;
}

class SingleFileFaults : public FaultyServer, public ::testing::WithParamInterface<SingleFault> {};

TEST_P(SingleFileFaults, AreRetriedOrEndInTheDownloadFailedBoxAndTheNextStartCompletes) {
    const SingleFault& row = GetParam();
    std::string name = ChangedFile(row.md5Named);
    std::string path = PathOf(name);
    nlohmann::json fault = {{"path", path}};
    if (std::string(row.fault) == "error")
        fault["error"] = std::stoi(row.value), fault["body"] = "<html>the page of an error</html>";
    else
        fault[row.fault] = std::stoi(row.value);
    if (*row.times) fault["times"] = std::stoi(row.times);
    fs::path config = dir_ / "serve.json";
    std::ofstream(config) << nlohmann::json{{"faults", {fault}}}.dump();
    Serve serve(folder_ / "server", dir_, {"--config", config.string()});

    ClientRun run = Run(serve);
    std::string log = serve.Log();
    // A box whose closing quits ends a start-up that failed.
    EXPECT_EQ(run.status, row.updates ? 0 : 1) << run.output;
    EXPECT_EQ(Has(run.output, "sample: server selection"), row.updates) << run.output;
    EXPECT_EQ(Count(log, "GET " + path + " -> "), static_cast<size_t>(row.gets)) << log;
    EXPECT_TRUE(Has(run.output, row.logged)) << run.output;
    if (row.updates) {
        EXPECT_FALSE(Has(run.output, "message box: ")) << run.output;
        ExpectUpdated();
        return;
    }
    EXPECT_TRUE(Has(run.output, "message box: ")) << run.output;
    ExpectConsistent("after the box");
    auto local = ReadList(Hot() / "LevelVersion.xml");
    ASSERT_TRUE(local);
    EXPECT_FALSE(local->contains(name)) << "a file that did not come is not listed";
    ExpectNextStartCompletes();
}

INSTANTIATE_TEST_SUITE_P(
    Faults, SingleFileFaults,
    ::testing::Values(SingleFault{"CutOnce", true, "cut", "100", "1", true, 2, "重新下载:"},
                      SingleFault{"CutAlways", false, "cut", "100", "", false, 5, "message box: "},
                      SingleFault{"FlippedOnce", true, "flip", "7", "1", true, 2, " instead of "},
                      SingleFault{"FlippedAlways", true, "flip", "7", "", false, 5, " instead of "},
                      // The existence test meets the first error page, two GETs the others.
                      SingleFault{"ErrorPages", false, "error", "500", "3", true, 3, "重新下载:"},
                      // The existence test finds it missing: not even one GET.
                      SingleFault{"Missing", true, "error", "404", "", false, 0, "404 NotFound  url:"}),
    [](const ::testing::TestParamInfo<SingleFault>& info) { return std::string(info.param.name); });

// ---- the whole-package archive

struct ArchiveFault {
    const char* name;
    const char* faults; // the server config's faults
    bool installed;
    const char* served; // in the request log
    int wholeGets;      // GETs of the archive answered with all of it
};

void PrintTo(const ArchiveFault& row, std::ostream* out) {
    *out << row.name;
}

class ArchiveFaults : public FaultyServer, public ::testing::WithParamInterface<ArchiveFault> {};

TEST_P(ArchiveFaults, EndInstalledOrDeletedWithTheSingleDownloadsTakingOver) {
    const ArchiveFault& row = GetParam();
    fs::path config = dir_ / "serve.json";
    std::ofstream(config) << R"({"faults": )" << row.faults << "}";
    Serve serve(folder_ / "server", dir_, {"--config", config.string()});

    ClientRun run = Run(serve);
    std::string log = serve.Log();
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_TRUE(Has(run.output, "sample: server selection")) << run.output;
    EXPECT_TRUE(Has(log, row.served)) << log;
    EXPECT_EQ(Count(log, "GET /androidRes/appversion -> 200 "), static_cast<size_t>(row.wholeGets)) << log;
    EXPECT_EQ(PreferredAppVersion(), row.installed ? 1 : 0);
    EXPECT_EQ(Has(run.output, "the whole-package archive is not installed"), !row.installed) << run.output;
    EXPECT_FALSE(fs::exists(Hot() / "appversion")) << "the archive is deleted after either end";
    // The list of the first-run copy is kept through a failed install: only the changed files come singly.
    EXPECT_EQ(SingleGets(log), changed_.size()) << log;
    ExpectUpdated();
}

INSTANTIATE_TEST_SUITE_P(
    Faults, ArchiveFaults,
    ::testing::Values(
        // Cut twice, the download resumes with ranges.
        ArchiveFault{"CutTwice", R"([{"path": "/androidRes/appversion", "cut": 5000, "times": 2}])", true,
                     "GET /androidRes/appversion -> 206 ", 1},
        // Cut once, and the resumed request answered whole: the file starts again from its first byte.
        ArchiveFault{"CutOnceAndRangesIgnored",
                     R"([{"path": "/androidRes/appversion", "cut": 5000, "times": 1},)"
                     R"( {"path": "/androidRes/appversion", "ignoreRanges": true}])",
                     true, "(cut after 5000)", 2},
        ArchiveFault{"Flipped", R"([{"path": "/androidRes/appversion", "flip": 3000}])", false, "(byte 3000 flipped)",
                     1},
        ArchiveFault{"Missing", R"([{"path": "/androidRes/appversion", "error": 404}])", false,
                     "/androidRes/appversion -> 404", 0}),
    [](const ::testing::TestParamInfo<ArchiveFault>& info) { return std::string(info.param.name); });

// ---- error pages of the list and the master server

struct ErrorPage {
    const char* name;
    const char* fault;  // --error PATH=STATUS:BODY
    const char* box;    // the box's text holds this
    const char* logged; // and the client's log this
};

void PrintTo(const ErrorPage& row, std::ostream* out) {
    *out << row.name;
}

class ErrorPages : public FaultyServer, public ::testing::WithParamInterface<ErrorPage> {};

TEST_P(ErrorPages, EndInABoxWhoseClosingQuits) {
    const ErrorPage& row = GetParam();
    Serve serve(folder_ / "server", dir_, {"--error", row.fault});
    ClientRun run = Run(serve);
    EXPECT_EQ(run.status, 1) << run.output;
    EXPECT_FALSE(Has(run.output, "sample: server selection")) << run.output;
    std::string box = "message box: ";
    size_t at = run.output.find(box);
    ASSERT_NE(at, std::string::npos) << run.output;
    EXPECT_TRUE(Has(run.output.substr(at, run.output.find('\n', at) - at), row.box)) << run.output;
    EXPECT_EQ(Count(run.output, box), 1u) << run.output;
    EXPECT_TRUE(Has(run.output, row.logged)) << run.output;
    ExpectConsistent("after the box");
}

INSTANTIATE_TEST_SUITE_P(
    Faults, ErrorPages,
    ::testing::Values(ErrorPage{"ListMissing", "/androidRes/LevelVersion.xml=404:<html>gone</html>",
                                "/androidRes/LevelVersion.xml", "LevelVersion.xml  HTTP/1.1 404"},
                      ErrorPage{"ListBroken", "/androidRes/LevelVersion.xml=500:<html>busy</html>", "500",
                                "LevelVersion.xml  HTTP/1.1 500"},
                      // The body of an error page is the answer: not a number, so the box shows it.
                      ErrorPage{"ChannelIdMissing",
                                "/GamePay/index.php/svrconfigApi/getchannelid=404:<html>gone</html>",
                                "<html>gone</html>", "Master Http:<html>gone</html>"},
                      ErrorPage{"ChannelIdBroken", "/GamePay/index.php/svrconfigApi/getchannelid=500:<html>busy</html>",
                                "<html>busy</html>", "Master Http:<html>busy</html>"},
                      // Not JSON: the line of the answer, then a box.
                      ErrorPage{"MasterAddressBroken",
                                "/GamePay/index.php/svrconfigApi/svrpath_new=500:<html>busy</html>", "", "Master0 :"},
                      ErrorPage{"ServerListBroken", "/GamePay/index.php/svrconfigApi/getsvrinfo=500:<html>busy</html>",
                                "", "text 1:<html>busy</html>"}),
    [](const ::testing::TestParamInfo<ErrorPage>& info) { return std::string(info.param.name); });

// ---- hostile names

TEST_F(FaultyServer, HostileNamesInTheServersListAreLoggedAndSkippedAndTheRestIsInstalled) {
    // The server's folder with a list that also names places outside the hot folder, the list itself, the
    // archive and the working folder; the server holds a file with the listed md5 where the names lead.
    fs::path root = dir_ / "server";
    fs::copy(folder_ / "server", root, fs::copy_options::recursive);
    const std::string bytes = "not to be stored";
    const std::string md5 = Tool::Md5String(bytes);
    std::ofstream(root / "escaped.ab") << bytes;
    struct Hostile {
        std::string name, md5, md5Named;
    };
    std::vector<Hostile> hostile = {
        {"../escaped.ab", md5, "False"},    {"DLL/../../../escaped.ab", md5, "False"},
        {"LevelVersion.xml", md5, "False"}, {"appversion", md5, "False"},
        {".writing/x.ab", md5, "False"},    {"Assetbundles/named.ab", "../../../escaped.ab", "True"}};
    // An absolute name is a place inside the hot folder, fetched from the same place under the server's.
    fs::path outside = dir_ / "outside";
    const std::string absolute = (outside / "absolute.ab").string();
    const std::string inside = absolute.substr(absolute.find_first_not_of('/'));
    fs::create_directories((root / "androidRes" / inside).parent_path());
    std::ofstream(root / "androidRes" / inside) << bytes;
    std::string lines = "<level name=\"" + absolute + "\" sizeKB=\"1\" md5=\"" + md5 +
                        "\" IsUseEncryption=\"False\" IsMd5Name=\"False\">9.9.9</level>\n";
    for (const Hostile& h : hostile)
        lines += "<level name=\"" + h.name + "\" sizeKB=\"1\" md5=\"" + h.md5 +
                 "\" IsUseEncryption=\"False\" IsMd5Name=\"" + h.md5Named + "\">9.9.9</level>\n";
    std::string list = ReadText(root / "androidRes/LevelVersion.xml");
    list.insert(list.find("<level "), lines);
    std::ofstream(root / "androidRes/LevelVersion.xml", std::ios::trunc) << list;

    Serve serve(root, dir_, {});
    ClientRun run = Run(serve);
    std::string log = serve.Log();
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_TRUE(Has(run.output, "sample: server selection")) << run.output;
    EXPECT_EQ(Count(run.output, "would be stored outside the hot files and is skipped"), hostile.size()) << run.output;
    // None was fetched or stored; the rest came as from a plain server.
    EXPECT_FALSE(Has(log, "escaped") || Has(log, "named.ab") || Has(log, ".writing")) << log;
    EXPECT_EQ(Count(log, "GET /androidRes/LevelVersion.xml"), 1u) << log;
    EXPECT_EQ(SingleGets(log), changed_.size()) << log;
    EXPECT_FALSE(fs::exists(outside));
    EXPECT_FALSE(fs::exists(dir_ / "escaped.ab"));
    EXPECT_FALSE(fs::exists(Data() / "escaped.ab"));
    EXPECT_EQ(Md5Of(Hot() / inside), md5);
    served_[absolute] = {md5, inside};
    ExpectUpdated();
}

// ---- the first-run copy

TEST_F(FaultyServer, TheFirstRunCopyListsOnlyTheShippedFilesThatAreThere) {
    // A shipped folder that lacks a listed hot file, started with hot update off: the copy's list is what the
    // index reads.
    std::string lost;
    for (const auto& [name, entry] : shipped_)
        if (!name.starts_with("DLL/") && name.find("login") == std::string::npos) lost = name;
    ASSERT_FALSE(lost.empty());
    fs::path app = dir_ / "app";
    fs::copy(folder_ / "app", app, fs::copy_options::recursive);
    fs::remove(app / "StreamingAssets/HotUpdate" / shipped_.at(lost).stored);

    Serve serve(folder_ / "server", dir_, {});
    std::vector<std::string> options = ClientOptions(serve);
    options[1] = app.string();
    options.insert(options.begin(), {"--set", "HotUpdataManager.openHotUpdata=false"});
    ClientRun run = RunClient(options);
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_TRUE(Has(run.output, shipped_.at(lost).stored + " is not copied")) << run.output;
    EXPECT_EQ(serve.ResourceRequests(), 0u) << serve.Log();
    auto local = ReadList(Hot() / "LevelVersion.xml");
    ASSERT_TRUE(local) << ReadText(Hot() / "LevelVersion.xml");
    EXPECT_EQ(local->size(), shipped_.size() - 1);
    EXPECT_FALSE(local->contains(lost));
    ExpectConsistent("after the copy");
}

// ---- late answers

TEST_F(FaultyServer, AFirstAnswerLaterThanTheFirstTimeOutIsOvertakenByTheReSendAndTheStartContinues) {
    // Only the first send is answered late, long after the re-send at 3 s, whose answer comes at once and is
    // taken. The time-outs count the game's clock, which on a loaded machine falls behind the real one, so the
    // late answer is kept far from every time-out rather than between two of them.
    fs::path config = dir_ / "serve.json";
    std::ofstream(config) << nlohmann::json{
        {"faults", {{{"path", "/GamePay/index.php/svrconfigApi/getchannelid"}, {"delay", 30000}, {"times", 1}}}}}
                                 .dump();
    Serve serve(folder_ / "server", dir_, {"--config", config.string()});
    auto start = std::chrono::steady_clock::now();
    ClientRun run = Run(serve);
    auto seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_TRUE(Has(run.output, "sample: server selection")) << run.output;
    EXPECT_TRUE(Has(run.output, "http access callCount:1")) << run.output;
    EXPECT_FALSE(Has(run.output, "http access callCount:2")) << run.output;
    EXPECT_FALSE(Has(run.output, "message box: ")) << run.output;
    EXPECT_GE(seconds, 3.0);
    EXPECT_LT(seconds, 30.0) << "the run waited for the overtaken answer";
    ExpectUpdated();
}

TEST_F(FaultyServer, NoAnswerWithinNineSecondsShowsTheNetworkBoxWhoseClosingQuits) {
    // Every send waits far longer than the three time-outs. Headless, the box is closed in the next frame and the
    // client quits, so a later answer is not seen here.
    Serve serve(folder_ / "server", dir_, {"--delay", "/GamePay/index.php/svrconfigApi/getchannelid=30000"});
    auto start = std::chrono::steady_clock::now();
    ClientRun run = Run(serve);
    auto seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_EQ(run.status, 1) << run.output;
    EXPECT_TRUE(Has(run.output, "http access callCount:2")) << run.output;
    EXPECT_TRUE(Has(run.output, "Error: Master Http Network isnot ack!!!")) << run.output;
    EXPECT_EQ(Count(run.output, "message box: "), 1u) << run.output;
    EXPECT_FALSE(Has(run.output, "Master Http:")) << "no answer reached the client";
    EXPECT_FALSE(Has(run.output, "sample: server selection")) << run.output;
    EXPECT_GE(seconds, 9.0);
    EXPECT_LT(seconds, 30.0);
}

// ---- kills during the update

class Kills : public FaultyServer {
protected:
    // Starts the client on `root`, each resource answer 250 ms late, and kills it right after the server has
    // logged its Nth resource request (0: as soon as the master server has sent the server list), so that the
    // kill lands while the client works between two answers: copying, unpacking, writing or waiting. Then
    // checks the hot folder, and that a next start completes the update and the one after fetches only the
    // list.
    void KillAfter(const fs::path& root, int requests) {
        {
            Serve slow(root, dir_, {"--delay", "/androidRes/*=250"});
            ASSERT_FALSE(slow.Master().empty()) << slow.Log();
            fs::path output = dir_ / "killed.txt";
            std::vector<std::string> all = ClientOptions(slow);
            all.insert(all.begin(), ClientProgram().string());
            pid_t client = Spawn(all, output);
            ASSERT_GT(client, 0);
            auto deadline = std::chrono::steady_clock::now() + 20s;
            while (std::chrono::steady_clock::now() < deadline &&
                   (requests == 0 ? !Has(slow.Log(), "getsvrinfo")
                                  : slow.ResourceRequests() < static_cast<size_t>(requests)))
                std::this_thread::sleep_for(1ms);
            kill(client, SIGKILL);
            int status = 0;
            waitpid(client, &status, 0);
            std::string said = ReadText(output);
            ASSERT_TRUE(WIFSIGNALED(status)) << "the client ended before the kill:\n" << said;
            EXPECT_FALSE(Has(said, "下载更新完毕")) << said;
        }
        ExpectConsistent("after the kill");
        ExpectNextStartCompletes();

        fs::path dir = dir_ / "third";
        fs::create_directories(dir);
        Serve serve(root, dir, {});
        ClientRun third = Run(serve);
        EXPECT_EQ(third.status, 0) << third.output;
        EXPECT_EQ(serve.ResourceRequests(), 1u) << serve.Log();
        EXPECT_TRUE(Has(serve.Log(), "serve: resource GET /androidRes/LevelVersion.xml -> 200")) << serve.Log();
    }
};

class KilledFirstStarts : public Kills, public ::testing::WithParamInterface<int> {};

TEST_P(KilledFirstStarts, LeaveAListThatParsesNoHalfWrittenFileAndANextStartThatCompletes) {
    KillAfter(root_, GetParam());
}

// The resource requests of a first start: the list, the archive's HEAD and GET, then a HEAD and a GET a
// changed file.
INSTANTIATE_TEST_SUITE_P(Moments, KilledFirstStarts, ::testing::Values(0, 1, 2, 3, 4, 5, 6, 7, 8),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return "After" + std::to_string(info.param) + "Requests";
                         });

class KilledUpdatesOfAnInstalledClient : public Kills, public ::testing::WithParamInterface<int> {};

TEST_P(KilledUpdatesOfAnInstalledClient, NeverListAFileThatWasDeletedForItsReplacement) {
    // The client is up to date and its archive installed; then the server stores every plainly named file
    // under its md5, bytes unchanged: each is fetched again, and the file under the old name goes first.
    {
        Serve serve(root_, dir_, {});
        ClientRun first = Run(serve);
        ASSERT_EQ(first.status, 0) << first.output;
        ASSERT_EQ(PreferredAppVersion(), 1);
    }
    fs::path root = dir_ / "newer";
    fs::copy(root_, root, fs::copy_options::recursive);
    std::string list = ReadText(root / "androidRes/LevelVersion.xml");
    int renamed = 0;
    for (const auto& [name, entry] : served_) {
        if (entry.stored != name) continue;
        std::string line = "<level name=\"" + name + "\"";
        size_t at = list.find(line);
        size_t flag = list.find("IsMd5Name=\"False\"", at);
        ASSERT_NE(flag, std::string::npos) << name;
        list.replace(flag, std::strlen("IsMd5Name=\"False\""), "IsMd5Name=\"True\"");
        fs::path file = root / "androidRes" / name;
        fs::copy_file(file, file.parent_path() / entry.md5);
        ++renamed;
    }
    ASSERT_GE(renamed, 2);
    std::ofstream(root / "androidRes/LevelVersion.xml", std::ios::trunc) << list;
    earlier_.push_back(served_);
    auto newer = ReadList(root / "androidRes/LevelVersion.xml");
    ASSERT_TRUE(newer) << list;
    served_ = *newer;
    root_ = root;
    KillAfter(root, GetParam());
}

// The list, then a HEAD and a GET a renamed file.
INSTANTIATE_TEST_SUITE_P(Moments, KilledUpdatesOfAnInstalledClient, ::testing::Values(1, 2, 3, 4, 5),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return "After" + std::to_string(info.param) + "Requests";
                         });

} // namespace
} // namespace garrison::testing
