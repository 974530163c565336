// Unpacking a whole-package archive of 2,000 entries and 256 MB into files: the stand-alone decompressor
// writing one file (case 0, the reference) against the unpacking routine writing every entry (case 1).
//
// Memory, as counters: for the routine, "peak_MB" is the peak resident memory of this program while the case
// ran, less its resident memory just before (the idle program: engine set up, no unpacking running), and
// "limit_MB" is the allowance of 64 MB plus twice the largest entry; for the decompressor, "peak_MB" is the
// peak resident memory of its whole process.
//
// Building the archive takes about a minute, so it is kept in the build folder under a name made of its
// parameters and built again only when they change.

#include "common/resources/lzma_package_tool.h"

#include "engine/engine.h"
#include "engine/scene_object.h"
#include "engine/world.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

extern char** environ;

namespace garrison {
namespace {

namespace fs = std::filesystem;

constexpr int kEntries = 2000;
constexpr size_t kEntryBytes = (256u << 20) / kEntries;
// The packer's own preset, so that the decoder's dictionary is the size it meets in the field.
constexpr const char* kPreset = "-6";
// Bumped whenever the content generator below changes.
constexpr int kContentVersion = 1;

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

// Writes the decoded form of the archive: entries of half noise, half text, which compress about as well as
// game data.
bool WriteEntries(std::FILE* out) {
    std::string content(kEntryBytes, '\0');
    uint32_t x = 1;
    for (int e = 0; e < kEntries; ++e) {
        std::string name = "Res/folder" + std::to_string(e % 17) + "/entry" + std::to_string(e) + ".bytes";
        for (size_t i = 0; i < content.size(); ++i) {
            x = x * 1103515245u + 12345u;
            content[i] = (i / 64) % 2 ? static_cast<char>(x >> 24) : "unit hp attack range speed "[i % 27];
        }
        auto m = static_cast<uint32_t>(content.size());
        const char len[4] = {static_cast<char>(m), static_cast<char>(m >> 8), static_cast<char>(m >> 16),
                             static_cast<char>(m >> 24)};
        std::fputc(static_cast<int>(name.size()), out);
        std::fwrite(name.data(), 1, name.size(), out);
        std::fwrite(len, 1, 4, out);
        if (std::fwrite(content.data(), 1, content.size(), out) != content.size()) return false;
    }
    return true;
}

// The archive, from the build folder's cache or built into it (under a temporary name first, so that an
// interrupted build leaves nothing that looks whole).
fs::path CachedArchive() {
    const fs::path dir = GARRISON_BENCH_CACHE_DIR;
    const fs::path file = dir / ("unpack_" + std::to_string(kEntries) + "x" + std::to_string(kEntryBytes) + "_lzma" +
                                 kPreset + "_v" + std::to_string(kContentVersion) + ".lzma");
    if (fs::exists(file)) return file;
    fs::create_directories(dir);
    const fs::path partial = file.string() + ".part";
    std::string cmd = std::string("xz --format=lzma ") + kPreset + " -c > '" + partial.string() + "'";
    std::FILE* xz = popen(cmd.c_str(), "w");
    if (!xz || !WriteEntries(xz) || pclose(xz) != 0) std::abort();
    fs::rename(partial, file);
    return file;
}

// Runs `xz -d` with its output in `out`; the child's peak resident memory in kB, or -1 when it failed.
long Decompress(const fs::path& archive, const fs::path& out) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    std::string path = archive.string();
    char* argv[] = {const_cast<char*>("xz"), const_cast<char*>("-d"), const_cast<char*>("-c"), path.data(), nullptr};
    pid_t pid = 0;
    int spawned = posix_spawnp(&pid, "xz", &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return -1;
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
    return usage.ru_maxrss;
}

// Runs the unpacking routine until it ends, writing every entry into `outDir`; false when it failed.
bool UnpackRoutine(const fs::path& archive, const fs::path& outDir) {
    Handle<SceneObject> object = SceneObject::Create("unpacker");
    Handle<UnpackHost> host = object->AddComponent<UnpackHost>();
    auto data = std::make_shared<ZipDecompressAsyncData>();
    int written = 0;
    RoutineHandle routine = host->StartRoutine(LzmaPackageTool::EnumDecompressToFiles(
        archive.string(), nullptr,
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
    Destroy(object.Get());
    return data->error().empty() && written == kEntries;
}

void Unpack(benchmark::State& state, bool reference) {
    static const fs::path archive = CachedArchive();
    World::Get().Reset();
    Engine::Configure({.headless = true, .fast = true});
    const fs::path outDir = fs::temp_directory_path() / ("garrison_unpack_bench_" + std::to_string(::getpid()));
    double peakMb = 0;
    for (auto _ : state) {
        state.PauseTiming();
        fs::remove_all(outDir);
        fs::create_directories(outDir);
        const long idle = Memory("VmRSS:");
        ResetPeak();
        state.ResumeTiming();
        long peakKb = 0;
        if (reference) {
            peakKb = Decompress(archive, outDir / "all");
            if (peakKb < 0) state.SkipWithError("the decompressor failed");
        } else {
            if (!UnpackRoutine(archive, outDir)) state.SkipWithError("unpacking failed");
            peakKb = Memory("VmHWM:") - idle;
        }
        state.PauseTiming();
        peakMb = std::max(peakMb, static_cast<double>(peakKb) / 1024.0);
        state.ResumeTiming();
    }
    fs::remove_all(outDir);
    state.counters["peak_MB"] = peakMb;
    if (!reference) state.counters["limit_MB"] = 64.0 + 2.0 * static_cast<double>(kEntryBytes) / (1 << 20);
    World::Get().Reset();
}

// The decompressor first: it is the reference that bench/run compares ours with.
BENCHMARK_CAPTURE(Unpack, xz_d, true)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);
BENCHMARK_CAPTURE(Unpack, ours, false)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

} // namespace
} // namespace garrison
