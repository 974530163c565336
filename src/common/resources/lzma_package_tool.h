#pragma once
// LzmaPackageTool: unpacks the whole-package archive (LZMA-alone: 5 property bytes, a signed 64-bit decoded
// size that may be -1 for "unknown", the compressed data) into its entries. The decoded data is a run of
// entries: a name length n (1..255), n bytes of UTF-8 name, a signed 32-bit little-endian content length m,
// m content bytes.
//
// The unpacking routine decodes on a background thread and splits the decoded data on the main thread while
// it arrives, so only a bounded window of decoded bytes and the entry being gathered are held in memory:
//
//     auto data = std::make_shared<ZipDecompressAsyncData>();
//     co_await host->StartRoutine(LzmaPackageTool::EnumDecompressToFiles(path, onProgress, onEntry, data));
//     if (!data->error().empty()) ReportBrokenArchive(data->error());
//
// Entry callbacks run on the main thread; once the callbacks that wrote something have used more than 100 ms
// in a frame, the routine waits for the next frame (empty entries are handed over outside that budget). A cut
// or corrupt archive, a dictionary larger than the packer's largest preset uses (64 MiB), a callback that
// throws and a routine stopped before its end all leave `error` set; sizes declared in the archive are never
// trusted for allocation. Entry names are handed over as the archive has them: the callback keeps the paths
// it writes inside the hot folder.

#include "engine/routine.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace garrison {

using DecompressAction = std::function<void(int64_t, int64_t)>;
using OutFileAction = std::function<bool(std::string, std::vector<uint8_t>)>;

// State shared by the decoding thread and the unpacking routine. One state serves one unpacking: a state that
// has been used already ends a second unpacking at once with an error.
class ZipDecompressAsyncData {
public:
    ZipDecompressAsyncData() = default;
    // Interrupts the decoding thread and waits for it.
    ~ZipDecompressAsyncData();
    ZipDecompressAsyncData(const ZipDecompressAsyncData&) = delete;
    ZipDecompressAsyncData& operator=(const ZipDecompressAsyncData&) = delete;

    // Decoding finished (successfully or not); read and written under this object's lock.
    bool IsFinish() const;
    void SetIsFinish(bool value);
    // Asks the decoding thread to end at its next step; the routine then ends with an error.
    void Interrupt();
    bool IsInterrupted() const { return interrupted_.load(std::memory_order_acquire); }
    // Empty unless decoding or splitting failed or was stopped; the first failure is kept.
    std::string error() const;
    void SetError(std::string text);

    // Archive being read: its path, its size and the bytes the decoder has consumed so far. Path and size are
    // set before the decoding thread starts.
    std::string inputPath;
    std::atomic<int64_t> inputPosition{0};
    int64_t inputLength = 0;
    // Decoded size from the header; -1 when the archive does not say.
    int64_t fileLength = -1;
    // The decoding thread.
    std::thread thread;
    // Bytes of decoded data that may wait for the routine; read when the unpacking starts.
    size_t windowBytes = 16u << 20;

private:
    friend class LzmaPackageTool;

    // Decoded pieces handed from the decoding thread to the routine. Push blocks while the window is full;
    // Take returns an empty piece when none is waiting.
    void Push(std::vector<uint8_t> piece);
    std::vector<uint8_t> Take();

    mutable std::mutex lock_;
    std::condition_variable drained_;
    std::deque<std::vector<uint8_t>> pieces_;
    size_t queued_ = 0;
    size_t window_ = 16u << 20;
    bool m_isFinish = false;
    std::atomic<bool> interrupted_{false};
    std::string error_;
};

class LzmaPackageTool {
public:
    // The unpacking routine: decodes appVersionPath on a background thread, reports (archive bytes consumed,
    // archive size) once a frame while decoding, and hands every entry to outFileAction.
    static Routine EnumDecompressToFiles(std::string appVersionPath, DecompressAction decomopressAction,
                                         OutFileAction outFileAction, std::shared_ptr<ZipDecompressAsyncData> data);
    // Body of the decoding thread: decodes data->inputPath into data's pieces, then sets IsFinish. The pieces
    // are taken by the unpacking routine; without it, decoding waits once the window is full.
    static void AsyncDecompress(std::shared_ptr<ZipDecompressAsyncData> data);
    // Synchronous form: decodes in memory and hands over every entry (results ignored, no pauses). False, with
    // the reason logged, for a cut or corrupt archive or a callback that threw; the entries before the fault
    // have been handed over.
    static bool DecompressToFiles(const std::vector<uint8_t>& sourceBytes, OutFileAction outFileAction);
    // Decodes an LZMA-alone byte array in memory; throws std::runtime_error for a cut or corrupt one.
    static std::vector<uint8_t> DecompressLZMA(const std::vector<uint8_t>& inBytes);
    // Decodes the name as UTF-8 and returns what outFileAction returns for the name and the bytes.
    static bool OutFile(const std::vector<uint8_t>& fileNameBytes, std::vector<uint8_t> bytes,
                        const OutFileAction& outFileAction);

private:
    static void Decode(ZipDecompressAsyncData& data);
    static void DecodeAndFinish(ZipDecompressAsyncData& data);
    // Reads the header and starts the decoding thread; false (with the error set) when that cannot be done.
    static bool StartDecoding(const std::string& appVersionPath, ZipDecompressAsyncData& data);
};

} // namespace garrison
