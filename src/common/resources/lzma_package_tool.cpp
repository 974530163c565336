/*
 * Decodes an LZMA archive and cuts the result into named entries that are handed to a callback,
 * either in one synchronous call or through a routine spread over frames. In the routine form, a
 * decoding thread reads the file and pushes decoded pieces into a queue of limited size, and the
 * routine takes them, feeds them to a splitter and calls the callback. The two sides share one
 * state object, whose lock covers the queue, the finish flag and the first error. The finish flag
 * is set only after the last piece has been pushed, so the routine empties the queue once more
 * after seeing it. Interrupting the state wakes a decoder that waits for room in the queue.
 */
#include "common/resources/lzma_package_tool.h"

#include "engine/log.h"
#include "engine/reflect.h"
#include "engine/time.h"

#include <lzma.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <span>
#include <stdexcept>

namespace garrison {
namespace {

constexpr size_t kHeaderBytes = 13;
// Unit of decoded output: the default 16 MiB window holds sixteen such pieces.
constexpr size_t kPieceBytes = 1u << 20;
constexpr size_t kReadBytes = 1u << 18;
// The header's dictionary size decides how much the decoder allocates. The packer's presets go up to a
// 64 MiB dictionary (-9); the decoder's own state adds well under 1 MiB. Anything larger is refused.
constexpr uint64_t kLargestDictionary = 64ull << 20;
// 64 MiB for the dictionary plus 1 MiB for the decoder's own state, so the decoder is refused
// above 65 MiB in total.
constexpr uint64_t kDecoderMemoryLimit = kLargestDictionary + (1ull << 20);

const char* LzmaError(lzma_ret ret) {
    switch (ret) {
    case LZMA_MEM_ERROR:
        return "out of memory";
    case LZMA_MEMLIMIT_ERROR:
        return "dictionary larger than 64 MiB";
    case LZMA_FORMAT_ERROR:
        return "not an LZMA archive";
    case LZMA_OPTIONS_ERROR:
        return "unsupported LZMA properties";
    case LZMA_DATA_ERROR:
        return "corrupt data";
    // liblzma reports this when it can make no further progress. As the callers pass LZMA_FINISH
    // once the input is all there, it means that the data ended before the stream did.
    case LZMA_BUF_ERROR:
        return "archive is cut short";
    default:
        return "decoder failure";
    }
}

// Owns one decoder for the length of a scope, so that lzma_end runs on an exception as well. It
// cannot be copied, because two copies would free the same decoder state.
struct LzmaStream {
    lzma_stream s = LZMA_STREAM_INIT;
    LzmaStream() {
        lzma_ret ret = lzma_alone_decoder(&s, kDecoderMemoryLimit);
        if (ret != LZMA_OK) throw std::runtime_error(LzmaError(ret));
    }
    ~LzmaStream() { lzma_end(&s); }
    LzmaStream(const LzmaStream&) = delete;
    LzmaStream& operator=(const LzmaStream&) = delete;
};

// Splits decoded data into entries as it arrives, in any pieces. Sizes are only counted, never used to
// allocate: an entry's bytes grow with the bytes that actually came.
class EntrySplitter {
public:
    // The parts of an entry in the order they arrive. The state outlives a call of Next, so a
    // piece may end anywhere, even between two bytes of the content length.
    enum class State { NameLength, Name, ContentLength, Content };

    // Consumes bytes from `in` until an entry is complete (true, in name/content) or `in` is used up.
    // Throws std::runtime_error for a name length of 0 or a negative content length.
    bool Next(std::span<const uint8_t>& in) {
        // Example: the bytes 03 'a' '/' 'b' 02 00 00 00 'h' 'i' give the name "a/b" and the
        // content "hi". On true, `in` starts at the first byte after the entry, and the caller
        // must use name and content before the next call overwrites them.
        while (!in.empty()) {
            switch (state_) {
            case State::NameLength:
                need_ = in[0];
                in = in.subspan(1);
                if (need_ == 0) throw std::runtime_error("entry with an empty name");
                name.clear();
                state_ = State::Name;
                break;
            case State::Name: {
                size_t take = std::min(need_, in.size());
                name.insert(name.end(), in.begin(), in.begin() + static_cast<std::ptrdiff_t>(take));
                in = in.subspan(take);
                need_ -= take;
                if (need_ == 0) {
                    state_ = State::ContentLength;
                    lengthBytes_ = 0;
                }
                break;
            }
            case State::ContentLength:
                // The four length bytes are gathered one at a time because they may be spread over
                // two pieces.
                length_[lengthBytes_++] = in[0];
                in = in.subspan(1);
                if (lengthBytes_ == 4) {
                    // Put together as unsigned, since shifting a high byte into the sign bit of an
                    // int is not portable. 00 01 00 00 gives 256, and FF FF FF FF gives -1, which
                    // is refused below.
                    int32_t m = static_cast<int32_t>(
                        static_cast<uint32_t>(length_[0]) | (static_cast<uint32_t>(length_[1]) << 8) |
                        (static_cast<uint32_t>(length_[2]) << 16) | (static_cast<uint32_t>(length_[3]) << 24));
                    if (m < 0) throw std::runtime_error(fmt::format("entry {} has a negative length", Name()));
                    content.clear();
                    need_ = static_cast<size_t>(m);
                    state_ = State::Content;
                    // An empty entry is complete with its length. Waiting for the Content state
                    // would hold it back until more bytes came, and an empty entry at the end of
                    // the archive would not be reported at all.
                    if (need_ == 0) {
                        state_ = State::NameLength;
                        return true;
                    }
                }
                break;
            case State::Content: {
                size_t take = std::min(need_, in.size());
                content.insert(content.end(), in.begin(), in.begin() + static_cast<std::ptrdiff_t>(take));
                in = in.subspan(take);
                need_ -= take;
                if (need_ == 0) {
                    state_ = State::NameLength;
                    return true;
                }
                break;
            }
            }
        }
        return false;
    }

    // True when the data seen so far ends between entries.
    bool Clean() const { return state_ == State::NameLength; }
    std::string Name() const { return std::string(name.begin(), name.end()); }

    std::vector<uint8_t> name;
    std::vector<uint8_t> content;

private:
    State state_ = State::NameLength;
    // Bytes still to come of the name or the content, depending on the state.
    size_t need_ = 0;
    uint8_t length_[4] = {};
    int lengthBytes_ = 0;
};

// The name is whatever has been gathered so far, so it is only a part of the real one when the
// data ends inside the name.
std::string CutMessage(const EntrySplitter& splitter) {
    return fmt::format("archive ends inside entry {}", splitter.Name());
}

// Reads the little-endian size in header bytes 5 to 12, so the caller must supply all 13 bytes. 00
// 04 followed by six zero bytes gives 1024; eight FF bytes give -1, the mark for an unknown size.
int64_t DeclaredSize(const uint8_t* header) {
    uint64_t size = 0;
    for (int i = 0; i < 8; ++i)
        size |= static_cast<uint64_t>(header[5 + i]) << (8 * i);
    return static_cast<int64_t>(size);
}

// Ends a routine that is dropped before its end (its owner destroyed, say): the decoding thread is told to
// stop, and the state says that the unpacking did not complete.
struct InterruptOnExit {
    std::shared_ptr<ZipDecompressAsyncData> data;
    bool ended = false;
    // The interrupt is sent after a normal end too. When splitting fails, the decoder may still be
    // waiting for room in a queue that nobody empties any more, and this releases it.
    ~InterruptOnExit() {
        if (!ended) data->SetError("unpacking was stopped before its end");
        data->Interrupt();
    }
};

} // namespace

// The interrupt has to come before the join, or a decoder blocked in Push would never return. If
// the last owner lets go on the decoding thread itself, that thread cannot join itself and is
// detached instead.
ZipDecompressAsyncData::~ZipDecompressAsyncData() {
    Interrupt();
    if (thread.joinable()) {
        if (thread.get_id() == std::this_thread::get_id())
            thread.detach();
        else
            thread.join();
    }
}

bool ZipDecompressAsyncData::IsFinish() const {
    std::lock_guard lock(lock_);
    return m_isFinish;
}

void ZipDecompressAsyncData::SetIsFinish(bool value) {
    std::lock_guard lock(lock_);
    m_isFinish = value;
}

void ZipDecompressAsyncData::Interrupt() {
    {
        // The flag is atomic, yet it is set under the lock: otherwise Push could test it, miss the
        // notification and then sleep on.
        std::lock_guard lock(lock_);
        interrupted_ = true;
    }
    drained_.notify_all();
}

// Returns a copy, because the other thread may set the text as soon as the lock is released.
std::string ZipDecompressAsyncData::error() const {
    std::lock_guard lock(lock_);
    return error_;
}

void ZipDecompressAsyncData::SetError(std::string text) {
    std::lock_guard lock(lock_);
    // Later errors are mostly consequences of the first, such as the "stopped" message that
    // follows a callback's exception, so they are dropped.
    if (error_.empty()) error_ = std::move(text);
}

void ZipDecompressAsyncData::Push(std::vector<uint8_t> piece) {
    std::unique_lock lock(lock_);
    // With an empty queue a piece is let in whatever its size; otherwise a window smaller than one
    // piece would block for ever. With 1 MiB pieces and the 16 MiB window, the seventeenth waits
    // until one has been taken.
    drained_.wait(lock, [&] { return interrupted_ || queued_ == 0 || queued_ + piece.size() <= window_; });
    // After an interrupt the piece is dropped, so the decoder can reach its own check and end.
    if (interrupted_) return;
    queued_ += piece.size();
    pieces_.push_back(std::move(piece));
}

std::vector<uint8_t> ZipDecompressAsyncData::Take() {
    std::vector<uint8_t> piece;
    {
        std::lock_guard lock(lock_);
        // An empty result can stand for "nothing waiting" because Decode pushes only pieces that
        // hold at least one byte.
        if (pieces_.empty()) return piece;
        piece = std::move(pieces_.front());
        pieces_.pop_front();
        // Counted after the move, from the piece now held here; the moved-from element in the
        // queue no longer tells its size.
        queued_ -= piece.size();
    }
    drained_.notify_all();
    return piece;
}

// Runs on the decoding thread and reports failures through the state's error instead of throwing.
// Pieces pushed before a failure stay in the queue and are still split by the routine.
void LzmaPackageTool::Decode(ZipDecompressAsyncData& data) {
    FILE* file = std::fopen(data.inputPath.c_str(), "rb");
    if (!file) {
        data.SetError(fmt::format("cannot open {}", data.inputPath));
        return;
    }
    try {
        LzmaStream lz;
        std::vector<uint8_t> in(kReadBytes);
        std::vector<uint8_t> out(kPieceBytes);
        lz.s.next_out = out.data();
        lz.s.avail_out = out.size();
        int64_t produced = 0;
        lzma_action action = LZMA_RUN;
        while (!data.IsInterrupted()) {
            // Refills only when the decoder has used up its input, and no more once the end of the
            // file was seen, since liblzma wants the input left alone after LZMA_FINISH.
            if (lz.s.avail_in == 0 && action == LZMA_RUN) {
                size_t got = std::fread(in.data(), 1, in.size(), file);
                data.inputPosition.fetch_add(static_cast<int64_t>(got), std::memory_order_relaxed);
                lz.s.next_in = in.data();
                lz.s.avail_in = got;
                // A short read marks the end of the file. A file of exactly 256 KiB fills the
                // first read, and the second, which gets 0 bytes, switches to LZMA_FINISH.
                if (got < in.size()) action = LZMA_FINISH;
            }
            lzma_ret ret = lzma_code(&lz.s, action);
            size_t ready = out.size() - lz.s.avail_out;
            // Output leaves when the buffer is full or the stream has ended: 2.5 MiB of decoded
            // data go out as pieces of 1, 1 and 0.5 MiB.
            if (lz.s.avail_out == 0 || (ret == LZMA_STREAM_END && ready > 0)) {
                out.resize(ready);
                produced += static_cast<int64_t>(ready);
                data.Push(std::move(out));
                // The old buffer went away with the piece, so a new one is made and the decoder is
                // pointed at it before the next call.
                out.assign(kPieceBytes, 0);
                lz.s.next_out = out.data();
                lz.s.avail_out = out.size();
            }
            if (ret == LZMA_STREAM_END) break;
            if (ret != LZMA_OK) {
                data.SetError(fmt::format("cannot decode {}: {}", data.inputPath, LzmaError(ret)));
                break;
            }
        }
        if (data.IsInterrupted())
            data.SetError("decoding was interrupted");
        else if (data.fileLength >= 0 && produced != data.fileLength && data.error().empty())
            data.SetError(fmt::format("{} decodes to {} bytes, not {}", data.inputPath, produced, data.fileLength));
    } catch (const std::exception& e) {
        data.SetError(fmt::format("cannot decode {}: {}", data.inputPath, e.what()));
    }
    // Reached on each path after the open, as the exceptions are caught above.
    std::fclose(file);
}

// The order matters: once the routine sees the finish flag it expects no further pieces, so the
// flag is set after Decode has pushed its last one.
void LzmaPackageTool::DecodeAndFinish(ZipDecompressAsyncData& data) {
    Decode(data);
    Log::Error("解压结束...");
    data.SetIsFinish(true);
}

void LzmaPackageTool::AsyncDecompress(std::shared_ptr<ZipDecompressAsyncData> data) {
    if (data) DecodeAndFinish(*data);
}

bool LzmaPackageTool::StartDecoding(const std::string& appVersionPath, ZipDecompressAsyncData& data) {
    uint8_t header[kHeaderBytes];
    FILE* file = std::fopen(appVersionPath.c_str(), "rb");
    if (!file) {
        data.SetError(fmt::format("cannot open {}", appVersionPath));
        return false;
    }
    size_t got = std::fread(header, 1, sizeof header, file);
    std::fseek(file, 0, SEEK_END);
    data.inputLength = static_cast<int64_t>(std::ftell(file));
    std::fclose(file);
    if (got < sizeof header) {
        data.SetError(fmt::format("{} is too short for an archive", appVersionPath));
        return false;
    }
    // Every negative size is turned into -1, so a single value means "unknown" and the length
    // check in Decode is skipped for it.
    data.fileLength = std::max<int64_t>(DeclaredSize(header), -1);
    // A path that is set also marks the state as used; EnumDecompressToFiles tests it to refuse a
    // second unpacking.
    data.inputPath = appVersionPath;
    data.inputPosition = 0;
    {
        // The window is copied under the lock that Push reads it with, so changing windowBytes
        // later has no effect on a running unpacking.
        std::lock_guard lock(data.lock_);
        data.window_ = std::max<size_t>(data.windowBytes, 1);
    }
    // The thread holds the state by address: the state owns the thread and joins it when it goes.
    data.thread = std::thread([raw = &data] { DecodeAndFinish(*raw); });
    return true;
}

namespace {

// Runs one of the caller's callbacks. One that throws ends the unpacking as failed (the decoder is stopped),
// and the exception goes on to the routine's owner like any escaped error.
template <class F>
decltype(auto) CallerStep(ZipDecompressAsyncData& data, const std::string& what, F&& step) {
    try {
        return step();
    } catch (const std::exception& e) {
        data.SetError(fmt::format("{} threw: {}", what, e.what()));
        data.Interrupt();
        throw;
    } catch (...) {
        data.SetError(fmt::format("{} threw", what));
        data.Interrupt();
        throw;
    }
}

} // namespace

// Text and callbacks are taken by value because the routine runs on over later frames, when the
// caller's own objects may be gone. Without a state from the caller it makes one, and errors then
// show up only in the log.
Routine LzmaPackageTool::EnumDecompressToFiles(std::string appVersionPath, DecompressAction decomopressAction,
                                               OutFileAction outFileAction,
                                               std::shared_ptr<ZipDecompressAsyncData> data) {
    if (!data) data = std::make_shared<ZipDecompressAsyncData>();
    if (data->thread.joinable() || !data->inputPath.empty() || data->IsFinish()) {
        // A state that has served an unpacking (or serves one now) would mix two archives' pieces.
        data->SetError(fmt::format("unpacking {}: the decoding state has been used already", appVersionPath));
        Log::Error("{}", data->error());
        co_return;
    }
    // Created only after the check for a used state: a refused second unpacking must not interrupt
    // the decoder of the first.
    InterruptOnExit guard{data};
    // The decoder's thread is pending I/O: without this a run on fast frames with a frame limit could spend all
    // of its frames before the decoder has produced anything.
    RealTimeWork pending;
    if (!StartDecoding(appVersionPath, *data)) {
        Log::Error("unpacking: {}", data->error());
        // No thread will set the flag here, so it is set by hand for anyone polling it. It also
        // marks the state as used when the file could not be opened and inputPath stayed empty.
        data->SetIsFinish(true);
        guard.ended = true;
        co_return;
    }

    EntrySplitter splitter;
    double spentMs = 0;
    bool finished = false;
    while (true) {
        std::vector<uint8_t> piece = data->Take();
        if (piece.empty()) {
            if (finished) break;
            // The decoder may push its last piece and finish between the empty Take above and this
            // test. One more round therefore follows, and only an empty Take after the finish ends
            // the loop.
            finished = data->IsFinish();
            if (!finished) {
                if (decomopressAction)
                    CallerStep(*data, "the progress callback", [&] {
                        decomopressAction(data->inputPosition.load(std::memory_order_relaxed), data->inputLength);
                    });
                co_await NextFrame();
            }
            continue; // after the finish, take what is still queued
        }
        // A view into `piece`, which lives in the routine's frame and so stays valid across the
        // frame waits below.
        std::span<const uint8_t> in(piece);
        while (!in.empty()) {
            bool complete = false;
            try {
                complete = splitter.Next(in);
            } catch (const std::exception& e) {
                data->SetError(fmt::format("{}: {}", appVersionPath, e.what()));
                Log::Error("unpacking: {}", data->error());
                guard.ended = true;
                co_return;
            }
            // The piece is used up in the middle of an entry; the splitter keeps the partial entry
            // until the next piece.
            if (!complete) break;
            auto start = std::chrono::steady_clock::now();
            // An empty entry is handed over at once, outside the time budget.
            bool timed = !splitter.content.empty();
            bool wrote = CallerStep(*data, "the callback of entry " + splitter.Name(),
                                    [&] { return OutFile(splitter.name, std::move(splitter.content), outFileAction); });
            // The content was given to the callback; a new empty vector gives the next entry a
            // defined start.
            splitter.content = {};
            if (wrote && timed)
                spentMs += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
            // The budget is checked between entries, so a single slow callback can overrun it. Two
            // writes of 60 and 50 ms add up to 110 and cause a wait; exactly 100 does not.
            if (spentMs > 100.0) {
                spentMs = 0;
                co_await NextFrame();
            }
        }
    }
    guard.ended = true;
    // Covers an archive that decodes without error but whose data stops inside an entry. A
    // decoding error takes precedence, since it explains the cut.
    if (data->error().empty() && !splitter.Clean())
        data->SetError(fmt::format("{}: {}", appVersionPath, CutMessage(splitter)));
    if (!data->error().empty()) Log::Error("unpacking: {}", data->error());
}

std::vector<uint8_t> LzmaPackageTool::DecompressLZMA(const std::vector<uint8_t>& inBytes) {
    // DeclaredSize reads the whole 13-byte header, so shorter input has to be refused first.
    if (inBytes.size() < kHeaderBytes) throw std::runtime_error("LZMA data is too short");
    int64_t declared = DeclaredSize(inBytes.data());
    LzmaStream lz;
    std::vector<uint8_t> out;
    std::vector<uint8_t> buffer(kPieceBytes);
    lz.s.next_in = inBytes.data();
    lz.s.avail_in = inBytes.size();
    while (true) {
        lz.s.next_out = buffer.data();
        lz.s.avail_out = buffer.size();
        // All input is there from the start, so LZMA_FINISH is passed on every call and only the
        // output goes round in 1 MiB steps. Input that is cut short ends in LZMA_BUF_ERROR instead
        // of an endless loop.
        lzma_ret ret = lzma_code(&lz.s, LZMA_FINISH);
        out.insert(out.end(), buffer.begin(),
                   buffer.begin() + static_cast<std::ptrdiff_t>(buffer.size() - lz.s.avail_out));
        if (ret == LZMA_STREAM_END) break;
        if (ret != LZMA_OK) throw std::runtime_error(fmt::format("cannot decode LZMA data: {}", LzmaError(ret)));
    }
    // A negative declared size means unknown, and the stream's own end is then accepted as it is.
    if (declared >= 0 && static_cast<int64_t>(out.size()) != declared)
        throw std::runtime_error(fmt::format("LZMA data decodes to {} bytes, not {}", out.size(), declared));
    return out;
}

bool LzmaPackageTool::DecompressToFiles(const std::vector<uint8_t>& sourceBytes, OutFileAction outFileAction) {
    EntrySplitter splitter;
    try {
        // The whole archive is decoded before the first entry is handed over, so after a decoding
        // error no callback has run.
        std::vector<uint8_t> decoded = DecompressLZMA(sourceBytes);
        std::span<const uint8_t> in(decoded);
        while (splitter.Next(in)) {
            OutFile(splitter.name, std::move(splitter.content), outFileAction);
            splitter.content = {};
        }
    } catch (const std::exception& e) {
        Log::Error("unpacking: {}", e.what());
        return false;
    }
    // Next also returns false when the data runs out inside an entry; the splitter's state tells
    // that apart from a proper end.
    if (!splitter.Clean()) {
        Log::Error("unpacking: {}", CutMessage(splitter));
        return false;
    }
    return true;
}

bool LzmaPackageTool::OutFile(const std::vector<uint8_t>& fileNameBytes, std::vector<uint8_t> bytes,
                              const OutFileAction& outFileAction) {
    // Without a callback each entry counts as not written, so the archive is still decoded and
    // split but no time is charged to the frame budget.
    if (!outFileAction) return false;
    return outFileAction(std::string(fileNameBytes.begin(), fileNameBytes.end()), std::move(bytes));
}

GARRISON_REFLECT(ZipDecompressAsyncData) {
    r.Constructor();
    r.Property("IsFinish", &ZipDecompressAsyncData::IsFinish, &ZipDecompressAsyncData::SetIsFinish);
    r.Property("error", [](ZipDecompressAsyncData& d) { return d.error(); });
    r.Field("fileLength", &ZipDecompressAsyncData::fileLength);
    r.Field("inputLength", &ZipDecompressAsyncData::inputLength);
    r.Property("inputPosition", [](ZipDecompressAsyncData& d) { return d.inputPosition.load(); });
    r.Field("inputPath", &ZipDecompressAsyncData::inputPath);
    // Scripts see the size as a signed number; 0 and negative values become 1, which still lets
    // one piece at a time through the queue.
    r.Property(
        "windowBytes", [](ZipDecompressAsyncData& d) { return static_cast<int64_t>(d.windowBytes); },
        [](ZipDecompressAsyncData& d, int64_t v) { d.windowBytes = static_cast<size_t>(std::max<int64_t>(v, 1)); });
    r.Property("IsInterrupted", &ZipDecompressAsyncData::IsInterrupted);
    r.Method("Interrupt", &ZipDecompressAsyncData::Interrupt);
    r.Method("SetError", &ZipDecompressAsyncData::SetError);
}

GARRISON_REFLECT(LzmaPackageTool) {
    r.Static("EnumDecompressToFiles", &LzmaPackageTool::EnumDecompressToFiles);
    r.Static("AsyncDecompress", &LzmaPackageTool::AsyncDecompress);
    r.Static("DecompressToFiles", &LzmaPackageTool::DecompressToFiles);
    r.Static("DecompressLZMA", &LzmaPackageTool::DecompressLZMA);
    r.Static("OutFile", &LzmaPackageTool::OutFile);
}

} // namespace garrison
