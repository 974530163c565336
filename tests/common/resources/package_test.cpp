/*
 * Checks how an LZMA archive is unpacked into named entries, both by a routine spread over frames
 * and by the synchronous calls. Tests build a byte stream with Decoded, compress it with the xz
 * command line tool in a folder of their own, feed the archive to LzmaPackageTool and compare what
 * the callbacks received. The routine and the test share a ZipDecompressAsyncData, from which the
 * test reads completion and error text. Decoding runs on a thread in real time while frames take
 * none, so waits are bounded by the wall clock and not by a number of frames.
 */
#include "common/resources/lzma_package_tool.h"

#include "engine/scene_object.h"
#include "engine/time.h"
#include "world_fixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace garrison::testing {
namespace {

namespace fs = std::filesystem;

// An empty behaviour, there so that the routine has an owner. Destroying its scene object is how a
// test cuts an unpacking short.
class UnpackHost : public Behaviour {};

using Bytes = std::vector<uint8_t>;

struct Entry {
    std::string name;
    Bytes content;
};

// Copies the characters without a terminating zero, so "alpha" gives 5 bytes.
Bytes Bytes_(const std::string& s) {
    return Bytes(s.begin(), s.end());
}

// Appends a 32-bit length, lowest byte first. The cast to unsigned makes the shifts work on the
// plain bits of negative values too: 3 becomes 03 00 00 00 and -5 becomes FB FF FF FF.
void PutLength(Bytes& out, int32_t m) {
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(static_cast<uint32_t>(m) >> (8 * i)));
}

// The decoded form of an archive: name length, name, content length, content.
Bytes Decoded(const std::vector<Entry>& entries) {
    Bytes out;
    for (const Entry& e : entries) {
        // The name length takes a single byte and counts bytes, not characters, so names must stay
        // within 255 bytes. The entry {"a", "one"} comes out as 01 61 03 00 00 00 6F 6E 65, nine
        // bytes.
        out.push_back(static_cast<uint8_t>(e.name.size()));
        out.insert(out.end(), e.name.begin(), e.name.end());
        PutLength(out, static_cast<int32_t>(e.content.size()));
        out.insert(out.end(), e.content.begin(), e.content.end());
    }
    return out;
}

Bytes ReadFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

void WriteFile(const fs::path& p, const Bytes& b) {
    // The temporary stream closes at the end of this statement, so the data has left its buffer
    // before a command or the unpacker opens the file.
    std::ofstream(p, std::ios::binary)
        .write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

class PackageTest : public WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        // The process id and the test name keep apart the folders of test processes that run side
        // by side.
        dir_ = fs::temp_directory_path() / ("garrison_package_" + std::to_string(::getpid()) + "_" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears what an earlier run with the same id may have left. Removing a path that does not
        // exist is no error.
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override {
        fs::remove_all(dir_);
        WorldTest::TearDown();
    }

    // Compresses `decoded` with the stand-alone compressor into an archive file (its header gives the size as
    // unknown).
    fs::path Archive(const Bytes& decoded, const std::string& name = "package.lzma") {
        // Both files are named after `name`, so a test that needs two archives at once must pass
        // different names, or the second overwrites the first.
        fs::path raw = dir_ / (name + ".raw"), out = dir_ / name;
        WriteFile(raw, decoded);
        std::string cmd = "xz --format=lzma -c '" + raw.string() + "' > '" + out.string() + "'";
        // EXPECT and not ASSERT, which cannot be used in a function that returns a value. A failed
        // command fails the test, but the path is still returned.
        EXPECT_EQ(std::system(cmd.c_str()), 0);
        return out;
    }

    // What one unpacking handed over. The entry callback appends to `entries` and `frames`
    // together, so an index means the same entry in both.
    struct Run {
        std::vector<Entry> entries;
        std::vector<int> frames; // frame of each callback
        int progressCalls = 0;
        // Each Run gets a fresh state, since one that has been through an unpacking cannot serve
        // another.
        std::shared_ptr<ZipDecompressAsyncData> data = std::make_shared<ZipDecompressAsyncData>();
    };

    // Runs the unpacking routine on a behaviour until it ends; each callback takes `callbackMs` and returns
    // `accept`.
    Run Unpack(const fs::path& archive, int callbackMs = 0, bool accept = true) {
        Run run;
        Handle<SceneObject> object = SceneObject::Create("unpacker");
        Handle<UnpackHost> host = object->AddComponent<UnpackHost>();
        // The callbacks refer to `run` and to the parameters of this call, which is why the
        // function waits for the routine before it hands the result back.
        RoutineHandle routine = host->StartRoutine(LzmaPackageTool::EnumDecompressToFiles(
            archive.string(),
            [&](int64_t read, int64_t total) {
                EXPECT_LE(read, total);
                ++run.progressCalls;
            },
            [&](std::string name, Bytes bytes) {
                // Sleeping here holds up the frame itself, so the time counts against what the
                // routine may spend in that frame.
                if (callbackMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(callbackMs));
                run.entries.push_back({std::move(name), std::move(bytes)});
                run.frames.push_back(Time::frameCount());
                return accept;
            },
            run.data));
        RunUntil([&] { return routine->finished; });
        EXPECT_TRUE(routine->finished);
        return run;
    }

    // Runs frames until `done` (frames take no time here, the decoder's thread does).
    template <class F>
    void RunUntil(F done) {
        // The limit turns an unpacking that hangs into a failed expectation in the caller instead
        // of a test run that never ends.
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        // `done` is tested before each frame, so no frame runs if it already holds.
        while (!done() && std::chrono::steady_clock::now() < until)
            Frames(1);
    }

    fs::path dir_;
};

// One entry for each edge case: ordinary content, no content, content of 3 MiB, and a name outside
// ASCII.
std::vector<Entry> Sample() {
    Bytes big(3u << 20); // spans several decoded pieces
    // A fixed formula and not random numbers, because tests call Sample() again to get the
    // expected entries and need the same bytes. Index 0 gives 0 and index 1 gives 0xBB.
    for (size_t i = 0; i < big.size(); ++i)
        big[i] = static_cast<uint8_t>((i * 2654435761u) >> 13);
    return {{"Config/a.pbd", Bytes_("alpha")},
            {"empty.txt", {}},
            {"DLL/HotFix_Project.dll", big},
            {"Lua/名字.lua", Bytes_("return 1")}};
}

void ExpectSame(const std::vector<Entry>& got, const std::vector<Entry>& want) {
    // The loop indexes `got` by the size of `want`, so unequal sizes must stop here. ASSERT leaves
    // this helper but not the test that called it.
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(got[i].name, want[i].name);
        // Comparing inside EXPECT_TRUE keeps a mismatch from printing the contents, which may be
        // megabytes; the entry's name is shown instead.
        EXPECT_TRUE(got[i].content == want[i].content) << want[i].name;
    }
}

TEST_F(PackageTest, RoutineHandsOverEveryEntryInOrder) {
    const auto entries = Sample();
    Run run = Unpack(Archive(Decoded(entries)));
    EXPECT_EQ(run.data->error(), "");
    EXPECT_TRUE(run.data->IsFinish());
    EXPECT_EQ(run.data->fileLength, -1); // the compressor leaves the size unknown
    ExpectSame(run.entries, entries);
    EXPECT_GE(run.progressCalls, 1); // reported in the first step at the latest

    // A second unpacking with the same, spent state hands over nothing and says so on that state.
    Handle<SceneObject> object = SceneObject::Create("again");
    int handed = 0;
    // The archive is the same intact file and the error was empty after the first unpacking, so
    // the error found below can come only from reusing the state.
    RoutineHandle again = object->AddComponent<UnpackHost>()->StartRoutine(LzmaPackageTool::EnumDecompressToFiles(
        (dir_ / "package.lzma").string(), nullptr, [&](std::string, Bytes) { return ++handed > 0; }, run.data));
    Frames(2);
    EXPECT_TRUE(again->finished);
    EXPECT_EQ(handed, 0);
    EXPECT_NE(run.data->error(), "");
}

TEST_F(PackageTest, TheLargestPresetDecodes) {
    // From a pipe the compressor cannot shrink the preset's 64 MiB dictionary to the input.
    const Bytes decoded = Decoded(Sample());
    const fs::path raw = dir_ / "raw", archive = dir_ / "nine.lzma";
    WriteFile(raw, decoded);
    const std::string cmd = "xz --format=lzma -9 -c < '" + raw.string() + "' > '" + archive.string() + "'";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    const Bytes bytes = ReadFile(archive);
    // Bytes 1 to 4 of the header hold the dictionary size, lowest byte first. 64 MiB is
    // 0x04000000, stored as 00 00 00 04. With a smaller dictionary the test would prove nothing,
    // so it stops here.
    ASSERT_EQ(bytes[1] | bytes[2] << 8 | bytes[3] << 16 | bytes[4] << 24, 64 << 20);
    EXPECT_TRUE(LzmaPackageTool::DecompressLZMA(bytes) == decoded);
    Run run = Unpack(archive);
    EXPECT_EQ(run.data->error(), "");
    ExpectSame(run.entries, Sample());
}

TEST_F(PackageTest, ACallbackThatThrowsEndsTheUnpackingAsFailed) {
    std::vector<Entry> entries;
    for (int i = 0; i < 3; ++i)
        entries.push_back({"f" + std::to_string(i), Bytes_("x")});
    const fs::path archive = Archive(Decoded(entries));
    for (bool inProgress : {false, true}) {
        SCOPED_TRACE(inProgress ? "progress callback" : "entry callback");
        auto data = std::make_shared<ZipDecompressAsyncData>();
        int handed = 0;
        Handle<SceneObject> object = SceneObject::Create("unpacker");
        // Read anew in each pass, since the pass before has already raised the world's count.
        const int errorsBefore = World::Get().ErrorCount();
        RoutineHandle routine = object->AddComponent<UnpackHost>()->StartRoutine(LzmaPackageTool::EnumDecompressToFiles(
            archive.string(),
            [&](int64_t, int64_t) {
                if (inProgress) throw std::runtime_error("disk full");
            },
            [&](std::string, Bytes) {
                // Throwing on the second of three entries leaves one behind it, so a count above 2
                // would show that the unpacking went on after the failure.
                if (++handed == 2) throw std::runtime_error("disk full");
                return true;
            },
            data));
        RunUntil([&] { return routine->finished; });
        EXPECT_TRUE(routine->finished);
        // The exception's own text must reach the shared state, so that a caller who holds just
        // the state can learn the reason.
        EXPECT_NE(data->error().find("disk full"), std::string::npos) << data->error();
        EXPECT_LE(handed, 2);
        EXPECT_EQ(World::Get().ErrorCount(), errorsBefore + 1); // still counted as an escaped error
    }
}

TEST_F(PackageTest, SynchronousFormsMatchTheRoutine) {
    const auto entries = Sample();
    const Bytes decoded = Decoded(entries);
    const Bytes archive = ReadFile(Archive(decoded));
    EXPECT_TRUE(LzmaPackageTool::DecompressLZMA(archive) == decoded);
    std::vector<Entry> got;
    EXPECT_TRUE(LzmaPackageTool::DecompressToFiles(archive, [&](std::string n, Bytes b) {
        got.push_back({std::move(n), std::move(b)});
        return false; // results are ignored
    }));
    ExpectSame(got, entries);
    // Here an exception from the callback becomes a false result and does not reach the caller,
    // whereas DecompressLZMA reports bad data by throwing.
    EXPECT_FALSE(LzmaPackageTool::DecompressToFiles(
        archive, [](std::string, Bytes) -> bool { throw std::runtime_error("disk full"); }));
}

TEST_F(PackageTest, CallbackTimeIsSpreadOverFrames) {
    std::vector<Entry> entries;
    for (int i = 0; i < 5; ++i)
        entries.push_back({"f" + std::to_string(i), Bytes_("x")});
    const fs::path archive = Archive(Decoded(entries));

    // 60 ms each: 60, then 120 > 100, so two a frame.
    Run accepted = Unpack(archive, 60, true);
    ASSERT_EQ(accepted.frames.size(), 5u);
    // If the first callback runs in frame f, the five land in f, f, f+1, f+1 and f+2. The callback
    // that crosses 100 ms still completes in its own frame.
    EXPECT_EQ(accepted.frames[1], accepted.frames[0]);
    EXPECT_EQ(accepted.frames[2], accepted.frames[1] + 1);
    EXPECT_EQ(accepted.frames[3], accepted.frames[2]);
    EXPECT_EQ(accepted.frames[4], accepted.frames[3] + 1);

    // Callbacks that write nothing do not count, nor do empty entries, which are handed over at once.
    Run refused = Unpack(archive, 60, false);
    ASSERT_EQ(refused.frames.size(), 5u);
    EXPECT_EQ(refused.frames.front(), refused.frames.back());
    for (Entry& e : entries)
        e.content.clear();
    // The callback accepts again here, so the single frame can be explained only by the missing
    // content.
    Run empty = Unpack(Archive(Decoded(entries), "empty.lzma"), 60, true);
    ASSERT_EQ(empty.frames.size(), 5u);
    EXPECT_EQ(empty.frames.front(), empty.frames.back());
}

TEST_F(PackageTest, BrokenArchivesEndWithAnError) {
    const auto entries = Sample();
    const Bytes good = ReadFile(Archive(Decoded(entries), "good.lzma"));

    // The damaged streams built from this one begin with a sound entry. Their expected count of 1
    // shows that a fault does not hold back what came before it.
    Bytes cutDecoded = Decoded({{"a", Bytes_("one")}});
    Bytes huge = cutDecoded; // an entry that declares 2 GB but holds 3 bytes
    huge.push_back(1);
    huge.push_back('b');
    // Stored as FF FF FF 7F, the largest length a signed 32-bit value can declare.
    PutLength(huge, 0x7fffffff);
    huge.insert(huge.end(), {'x', 'y', 'z'});
    Bytes negative = cutDecoded;
    negative.push_back(1);
    negative.push_back('c');
    PutLength(negative, -5);
    Bytes emptyName = cutDecoded;
    emptyName.push_back(0);
    // A header that asks for a 256 MiB dictionary; the data would decode with it.
    Bytes hugeDictionary = good;
    // Byte 4 is the top byte of the dictionary size, so 0x10 there means at least 0x10000000,
    // which is 256 MiB.
    hugeDictionary[4] = 0x10;

    struct Case {
        const char* name;
        Bytes archive;
        size_t handed; // entries handed over before the fault
    };
    Bytes corrupt = good;
    // Starts beyond the 13-byte header, so the header stays intact and the fault lies in the
    // compressed data. XOR with a value other than zero changes each byte it touches.
    for (size_t i = 40; i < 400 && i < corrupt.size(); ++i)
        corrupt[i] ^= 0x5a;
    // Half of the archive still yields the two small entries at the front but ends inside the 3
    // MiB one, hence 2. Seven bytes cannot hold the 13-byte header, hence 0.
    const Case cases[] = {
        {"compressed data cut", Bytes(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(good.size() / 2)), 2},
        {"compressed data corrupt", corrupt, 0},
        {"shorter than a header", Bytes(good.begin(), good.begin() + 7), 0},
        {"entry larger than the data", ReadFile(Archive(huge, "huge.lzma")), 1},
        {"negative length", ReadFile(Archive(negative, "negative.lzma")), 1},
        {"empty name", ReadFile(Archive(emptyName, "emptyname.lzma")), 1},
        {"dictionary larger than any preset", hugeDictionary, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path file = dir_ / "broken.lzma";
        WriteFile(file, c.archive);
        Run run = Unpack(file);
        EXPECT_NE(run.data->error(), "");
        // How far decoding gets before corrupt data is noticed depends on the compressed bytes, so
        // that case has no fixed count to check.
        if (std::string(c.name) != "compressed data corrupt") EXPECT_EQ(run.entries.size(), c.handed);
        EXPECT_FALSE(LzmaPackageTool::DecompressToFiles(c.archive, [](std::string, Bytes) { return true; }));
    }
    EXPECT_THROW(LzmaPackageTool::DecompressLZMA(Bytes(good.begin(), good.begin() + 100)), std::runtime_error);

    // A file that cannot be opened is reported through the state like the other faults, and the
    // routine still runs to its end.
    Run missing = Unpack(dir_ / "no-such-archive.lzma");
    EXPECT_NE(missing.data->error(), "");
    EXPECT_TRUE(missing.entries.empty());
}

TEST_F(PackageTest, DestroyingTheOwnerEndsTheUnpackingAsFailed) {
    // While decoding: far more decoded data than the window, so the decoder must not stay blocked once nobody
    // reads. While splitting: decoding is over, but the entries after the stop are never handed over.
    const fs::path big = Archive(Decoded({{"big", Bytes(64u << 20, 7)}}), "big.lzma");
    std::vector<Entry> small;
    for (int i = 0; i < 5; ++i)
        small.push_back({"f" + std::to_string(i), Bytes_("x")});
    const fs::path few = Archive(Decoded(small), "few.lzma");
    for (bool whileSplitting : {false, true}) {
        SCOPED_TRACE(whileSplitting ? "while splitting" : "while decoding");
        auto data = std::make_shared<ZipDecompressAsyncData>();
        data->windowBytes = 1u << 20;
        int handed = 0;
        Handle<SceneObject> object = SceneObject::Create("unpacker");
        Handle<UnpackHost> host = object->AddComponent<UnpackHost>();
        host->StartRoutine(LzmaPackageTool::EnumDecompressToFiles((whileSplitting ? few : big).string(), nullptr,
                                                                  [&](std::string, Bytes) {
                                                                      std::this_thread::sleep_for(
                                                                          std::chrono::milliseconds(60));
                                                                      return ++handed > 0;
                                                                  },
                                                                  data));
        // The condition is tested between frames, so the frame that hands over the first entry
        // also hands over the second: 60 ms is within the 100 ms budget, 120 ms is past it. That
        // is why the count below is 2.
        if (whileSplitting) RunUntil([&] { return handed > 0; });
        DestroyImmediate(object.Get());
        // With its owner gone the routine gets no more frames, so the end has to show in the
        // shared state without them. The loop therefore just sleeps and polls.
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!data->IsFinish() && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        EXPECT_TRUE(data->IsFinish());
        EXPECT_NE(data->error(), "");
        if (whileSplitting) EXPECT_EQ(handed, 2);
    }
}

} // namespace
} // namespace garrison::testing
