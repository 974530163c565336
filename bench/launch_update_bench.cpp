// An update of 1,500 files of 4 KB over loopback, each a HEAD and a GET: one command-line client process
// making the same requests (case curl, the reference) against the version check run by the real frame loop
// at the normal frame rate (case ours). The check's row also counts the frames drawn meanwhile.

#include "common/resources/hot_data_context.h"
#include "common/tool.h"
#include "engine/content.h"
#include "engine/engine.h"
#include "engine/platform/application.h"
#include "engine/platform/preferences.h"
#include "engine/time.h"
#include "engine/world.h"
#include "launch/level_mutual.h"
#include "launch/level_version.h"

#include <httplib.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <thread>

namespace garrison {
namespace {

namespace fs = std::filesystem;

constexpr int kFiles = 1500;
// The sizeKB="4" written into the served list is this value over 1024, so the two must change
// together. Both cases also compare the last file's size on disk with it.
constexpr size_t kFileBytes = 4096;

// The process id keeps two runs at the same time apart. Each case removes the whole folder when it
// ends, so the next one has to create what it needs again.
fs::path Scratch() {
    return fs::temp_directory_path() / ("garrison_update_bench_" + std::to_string(::getpid()));
}

// Builds the update in memory and serves it from its own thread. The maps are filled before
// listening starts and only read afterwards, so the handler needs no lock. The handler and the
// thread capture this, so the object must stay where it was built.
struct Server {
    Server() {
        std::string list = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<levelversion>\n"
                           "<appversion name=\"appversion\">1.0.0</appversion>\n";
        for (int i = 0; i < kFiles; ++i) {
            std::string name = "res/f" + std::to_string(i) + ".ab";
            std::string bytes(kFileBytes, static_cast<char>('a' + i % 26));
            // Overwrites the start without changing the length, so files that share a letter still
            // differ: file 1 and file 27 are both 4096 bytes of 'b', but begin with their own
            // names.
            bytes.replace(0, name.size(), name);
            list += "<level name=\"" + name + "\" sizeKB=\"4\" md5=\"" + Tool::Md5String(bytes) +
                    "\" IsUseEncryption=\"False\" IsMd5Name=\"False\">1</level>\n";
            names.push_back(name);
            // The key has the leading slash that a request path carries. The bytes are moved away
            // here, so their MD5 has to be taken before this.
            files["/" + name] = std::move(bytes);
        }
        files["/LevelVersion.xml"] = list + "</levelversion>";
        server.set_tcp_nodelay(true);
        // The library routes HEAD requests to GET handlers too, so this one handler answers both
        // halves of each file's pair.
        server.Get(R"(/.*)", [this](const httplib::Request& req, httplib::Response& res) {
            auto it = files.find(req.path);
            if (it == files.end())
                res.status = 404;
            else
                res.set_content(it->second, "application/octet-stream");
        });
        port = server.bind_to_any_port("127.0.0.1");
        thread = std::thread([this] { server.listen_after_bind(); });
        while (!server.is_running())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~Server() {
        // listen_after_bind returns only once the server is stopped, so joining first would wait
        // forever.
        server.stop();
        thread.join();
    }
    std::string Url() const { return "http://127.0.0.1:" + std::to_string(port); }

    std::map<std::string, std::string> files;
    std::vector<std::string> names;
    httplib::Server server;
    int port = 0;
    std::thread thread;
};

// Built on the first call and shared by both cases, each of which calls it before its timed loop,
// so building the files and their hashes is not measured.
Server& TheServer() {
    static Server server;
    return server;
}

// Every file's HEAD, then its GET into a file, in one process, as the check asks them.
void Curl(benchmark::State& state) {
    Server& server = TheServer();
    fs::path out = Scratch() / "curl";
    fs::path config = Scratch() / "curl.config";
    fs::create_directories(Scratch());
    {
        // The enclosing block closes the stream, so the whole config is on disk before the client
        // reads it.
        std::ofstream c(config);
        c << "create-dirs\nurl = \"" << server.Url() << "/LevelVersion.xml\"\noutput = \""
          << (out / "LevelVersion.xml").string() << "\"\n";
        // Each "next" starts a fresh set of options, which keeps "head" from turning the following
        // GET into a HEAD. With the list itself this makes 1 + 2 * 1500 = 3001 requests.
        for (const std::string& name : server.names)
            c << "next\nhead\nurl = \"" << server.Url() << "/" << name << "\"\noutput = \"/dev/null\"\n"
              << "next\ncreate-dirs\nurl = \"" << server.Url() << "/" << name << "\"\noutput = \""
              << (out / name).string() << "\"\n";
    }
    for (auto _ : state) {
        fs::remove_all(out);
        std::string command = "curl -s -K '" + config.string() + "'";
        if (std::system(command.c_str()) != 0) state.SkipWithError("the command-line client failed");
    }
    // Without a fail option the client exits with 0 even on a 404, so the exit status alone does
    // not show that the files arrived.
    if (fs::file_size(out / server.names.back()) != kFileBytes) state.SkipWithError("wrong size");
    fs::remove_all(Scratch());
}

// Tells nothing; the check's own work is what is measured.
class SilentMutual : public ILevelMutual {
public:
    void OnAppVersionUpdate(std::shared_ptr<AppVersionHandle>) override {}
    // Agrees at once, since nobody is there to answer.
    void OnOutDownLimit(float, std::shared_ptr<DownLimitHandle> handle) override { handle->Agree(true); }
    void OnInitFileProgressUpdate(int, int) override {}
    void OnDownResProgress(float) override {}
    void OnDecompressProgressUpdate(int, int, float, float) override {}
    void OnUpdateProgress(int, int) override {}
    // Kept because the frame loop in Ours stops as soon as this text is not empty, and reports it
    // as the error.
    void TipsBox(ErrorCode, std::string msg) override { failure = msg; }
    std::string failure;
};

void Ours(benchmark::State& state) {
    Server& server = TheServer();
    World::Get().Reset();
    Engine::Configure({.headless = true, .fast = false});
    Time::SetTargetFrameRate(45);
    Content::SetRoot(Scratch() / "content");
    Application::SetPersistentDataPath((Scratch() / "data").string());
    PlayerPrefs::SetFile((Scratch() / "data" / "prefs.json").string());
    // Comes after SetFile, so that the value goes into the scratch preferences.
    PlayerPrefs::SetInt("appversion", 1);
    HotDataContext::IsHotUpdate = true;
    const std::string previousPrefs = PlayerPrefs::File();
    const fs::path hot = Scratch() / "data" / "HotUpdate";
    int frames = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // Removes what the previous iteration downloaded; otherwise only the first would have
        // files to fetch. The timer is paused meanwhile.
        fs::remove_all(hot);
        fs::create_directories(hot);
        // A local list with the served app version but no level entries, so all 1,500 served files
        // are new to it. The temporary stream closes at the end of the statement, before the check
        // starts.
        std::ofstream(hot / "LevelVersion.xml") << "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<levelversion>\n"
                                                   "<appversion name=\"appversion\">1.0.0</appversion>\n"
                                                   "</levelversion>";
        state.ResumeTiming();
        auto mutual = std::make_shared<SilentMutual>();
        auto check = std::make_shared<LevelVersion>(server.Url(), mutual, 20.0f);
        int start = Time::frameCount();
        // The check advances only as frames run, so the time measured includes the pacing at 45
        // frames a second, about 22.2 ms a frame.
        while (check->keepWaiting() && mutual->failure.empty())
            Engine::RunFrame();
        frames += Time::frameCount() - start;
        if (!mutual->failure.empty()) state.SkipWithError(mutual->failure.c_str());
    }
    if (fs::file_size(hot / server.names.back()) != kFileBytes) state.SkipWithError("wrong size");
    // The sum over all iterations is divided by their number: 300 frames over 3 iterations would
    // show as 100.
    state.counters["frames"] = benchmark::Counter(frames, benchmark::Counter::kAvgIterations);
    World::Get().Reset();
    PlayerPrefs::SetFile(previousPrefs);
    fs::remove_all(Scratch());
}

// The command-line client first: it is the reference that bench/run compares ours with.
BENCHMARK(Curl)->Name("Update/curl")->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
// Wall-clock time is needed for both rows: the client works in a child process and the frame loop
// waits between frames, neither of which this thread's CPU time would show.
BENCHMARK(Ours)->Name("Update/ours")->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace
} // namespace garrison
