// Unpacking a whole-package archive of 2,000 entries and 256 MB into files: the stand-alone decompressor
// writing one file (case 0, the reference) against the unpacking routine writing every entry (case 1).
// "peak_MB" is the peak resident memory above that of the idle program while the case ran.

#include "common/resources/lzma_package_tool.h"

#include "engine/engine.h"
#include "engine/scene_object.h"
#include "engine/world.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace garrison {
namespace {

namespace fs = std::filesystem;

constexpr int kEntries = 2000;
constexpr size_t kEntryBytes = (256u << 20) / kEntries;

class UnpackHost : public Behaviour {};

// Resident memory in kB from /proc/self/status ("VmRSS" or "VmHWM").
long Memory(const char* key) {
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind(key, 0) == 0) return std::strtol(line.c_str() + std::strlen(key) + 1, nullptr, 10);
    return 0;
}

void ResetPeak() {
    std::ofstream("/proc/self/clear_refs") << "5";
}

struct Archive {
    fs::path dir = fs::temp_directory_path() / ("garrison_unpack_bench_" + std::to_string(::getpid()));
    fs::path file = dir / "package.lzma";
    Archive() {
        fs::create_directories(dir);
        fs::path raw = dir / "package.raw";
        {
            std::ofstream out(raw, std::ios::binary);
            std::string content(kEntryBytes, '\0');
            uint32_t x = 1;
            for (int e = 0; e < kEntries; ++e) {
                std::string name = "Res/folder" + std::to_string(e % 17) + "/entry" + std::to_string(e) + ".bytes";
                // Half noise, half text: compresses about as well as game data.
                for (size_t i = 0; i < content.size(); ++i) {
                    x = x * 1103515245u + 12345u;
                    content[i] = (i / 64) % 2 ? static_cast<char>(x >> 24) : "unit hp attack range speed "[i % 27];
                }
                out.put(static_cast<char>(name.size()));
                out.write(name.data(), static_cast<std::streamsize>(name.size()));
                int32_t m = static_cast<int32_t>(content.size());
                char len[4] = {static_cast<char>(m), static_cast<char>(m >> 8), static_cast<char>(m >> 16),
                               static_cast<char>(m >> 24)};
                out.write(len, 4);
                out.write(content.data(), static_cast<std::streamsize>(content.size()));
            }
        }
        std::string cmd = "xz --format=lzma -1 -c '" + raw.string() + "' > '" + file.string() + "'";
        if (std::system(cmd.c_str()) != 0) std::abort();
        fs::remove(raw);
    }
    ~Archive() { fs::remove_all(dir); }
};

void Unpack(benchmark::State& state) {
    static Archive archive;
    World::Get().Reset();
    Engine::Configure({.headless = true, .fast = true});
    const fs::path outDir = archive.dir / "out";
    double peakMb = 0;
    for (auto _ : state) {
        state.PauseTiming();
        fs::remove_all(outDir);
        fs::create_directories(outDir);
        const long idle = Memory("VmRSS:");
        ResetPeak();
        state.ResumeTiming();
        if (state.range(0) == 0) {
            std::string cmd = "xz -d -c '" + archive.file.string() + "' > '" + (outDir / "all").string() + "'";
            if (std::system(cmd.c_str()) != 0) state.SkipWithError("the decompressor failed");
        } else {
            Handle<SceneObject> object = SceneObject::Create("unpacker");
            Handle<UnpackHost> host = object->AddComponent<UnpackHost>();
            auto data = std::make_shared<ZipDecompressAsyncData>();
            int written = 0;
            RoutineHandle routine = host->StartRoutine(LzmaPackageTool::EnumDecompressToFiles(
                archive.file.string(), nullptr,
                [&](std::string name, std::vector<uint8_t> bytes) {
                    std::string flat = name;
                    for (char& c : flat)
                        if (c == '/') c = '_';
                    std::FILE* f = std::fopen((outDir / flat).c_str(), "wb");
                    if (!f) return false;
                    std::fwrite(bytes.data(), 1, bytes.size(), f);
                    std::fclose(f);
                    ++written;
                    return true;
                },
                data));
            while (!routine->finished)
                Engine::RunFrame();
            if (!data->error().empty() || written != kEntries) state.SkipWithError("unpacking failed");
            Destroy(object.Get());
        }
        state.PauseTiming();
        peakMb = std::max(peakMb, static_cast<double>(Memory("VmHWM:") - idle) / 1024.0);
        state.ResumeTiming();
    }
    state.counters["peak_MB"] = peakMb;
    state.counters["largest_entry_MB"] = static_cast<double>(kEntryBytes) / (1 << 20);
    World::Get().Reset();
}

BENCHMARK(Unpack)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

} // namespace
} // namespace garrison
