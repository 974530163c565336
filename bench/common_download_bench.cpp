// Downloading 256 MB over loopback: the stand-alone command-line client (case 0, the reference) against the
// resumable downloader (case 1). The ratio of the two rows is the downloader's cost over the plain client.

#include "common/resources/http_download.h"

#include <httplib.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

namespace garrison {
namespace {

namespace fs = std::filesystem;

constexpr size_t kBytes = 256u << 20;

struct Server {
    Server() : body(kBytes, '\0') {
        for (size_t i = 0; i < body.size(); ++i)
            body[i] = static_cast<char>((i * 2654435761u) >> 11);
        server.Get("/package.bin", [this](const httplib::Request&, httplib::Response& res) {
            // Served in place (no copy of the body per request), as a file server would.
            res.set_content_provider(body.size(), "application/octet-stream",
                                     [this](size_t offset, size_t length, httplib::DataSink& sink) {
                                         return sink.write(body.data() + offset, std::min<size_t>(length, 1u << 20));
                                     });
        });
        port = server.bind_to_any_port("127.0.0.1");
        thread = std::thread([this] { server.listen_after_bind(); });
        while (!server.is_running())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~Server() {
        server.stop();
        thread.join();
    }
    std::string Url() const { return "http://127.0.0.1:" + std::to_string(port) + "/package.bin"; }

    std::string body;
    httplib::Server server;
    int port = 0;
    std::thread thread;
};

void Download(benchmark::State& state, bool reference) {
    static Server server;
    const fs::path file = fs::temp_directory_path() / ("garrison_download_bench_" + std::to_string(::getpid()));
    for (auto _ : state) {
        fs::remove(file);
        if (reference) {
            std::string cmd = "curl -s -o '" + file.string() + "' '" + server.Url() + "'";
            if (std::system(cmd.c_str()) != 0) state.SkipWithError("the command-line client failed");
        } else {
            HttpDownLoad down;
            down.DownLoad(server.Url(), file.string());
            while (!down.isDone() && !down.isFailed())
                std::this_thread::sleep_for(std::chrono::microseconds(200));
            if (!down.isDone()) state.SkipWithError("download failed");
        }
        if (fs::file_size(file) != kBytes) state.SkipWithError("wrong size");
    }
    fs::remove(file);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kBytes));
}

// The command-line client first: it is the reference that bench/run compares ours with.
BENCHMARK_CAPTURE(Download, curl, true)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK_CAPTURE(Download, ours, false)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace
} // namespace garrison
