#pragma once
// HttpDownLoad: fetches one URL into one file on a background thread, resuming from the file's length.
//
// The poller starts it and watches it once a frame:
//
//     auto down = std::make_shared<HttpDownLoad>();
//     down->DownLoad(url, path);
//     while (!down->isDone() && !down->isFailed()) { ShowProgress(down->progress()); co_await NextFrame(); }
//
// Only a ranged answer (206) that starts at the file's length, and belongs to a file of the announced length,
// is appended; a whole answer (200) rewrites the file from byte 0, and an error page is never stored. Failed
// or stalled requests are retried every second until `Close`; a 404 (of the length probe or of the download)
// and an address that is not http or https end the download as failed. A server that refuses the length
// probe (403, 405, ...) is asked with the GET alone, whose range answer carries the length. Done means the
// file holds exactly the server's bytes. Redirects are followed, to http and https addresses only.

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

namespace garrison {

class HttpDownLoad {
public:
    HttpDownLoad() = default;
    // Stops the download thread and waits for it.
    ~HttpDownLoad();
    HttpDownLoad(const HttpDownLoad&) = delete;
    HttpDownLoad& operator=(const HttpDownLoad&) = delete;

    // Starts downloading url into savePath (a previous download of this object is stopped first).
    void DownLoad(std::string url, std::string savePath);
    // Asks the download thread to stop after its current piece; the file keeps what was written.
    void Close();

    // True once the file holds the whole server length.
    bool isDone() const { return done_.load(std::memory_order_acquire); }
    // Bytes in the file / server length, 0..1 (0 while the length is unknown).
    float progress() const { return progress_.load(std::memory_order_relaxed); }
    // True when the server answered 404: the download has ended without the file.
    bool isFailed() const { return failed_.load(std::memory_order_acquire); }
    // Why the download failed, or the last retried error; empty when none.
    std::string error() const;
    // Attempts in a row that ended without the file growing past its largest length so far; a caller that
    // cannot wait for ever gives up after a few.
    int fruitlessAttempts() const { return fruitless_.load(std::memory_order_relaxed); }

    // HEAD request: the answer's Content-Length, or -1 when there is none (or no answer came, the answer is an
    // error, or the address is not http or https).
    int64_t GetLength(const std::string& url);
    // False for a URL that cannot be parsed, that is not http or https, or that the server answers with 404; an
    // unreachable server counts as existing.
    static bool UrlIsExist(const std::string& url);

    // Stop request: set by Close, cleared by DownLoad; read by the download thread.
    std::atomic<bool> isStop{false};
    // Seconds without a received byte after which a request counts as stalled and is retried. Read by
    // DownLoad (the running thread keeps its own copy) and by GetLength.
    int stallSeconds = 30;
    // Pause between attempts, in milliseconds; read by DownLoad like stallSeconds.
    int retryDelayMs = 1000;
    // The download thread.
    std::thread thread;

private:
    // What the download thread reads of the public fields, copied when it starts.
    struct Timing {
        int stallSeconds;
        int retryDelayMs;
    };
    enum class Attempt { Done, Failed, Retry, Stopped };

    void Run(std::string url, std::string savePath, Timing timing);
    // One length probe and one GET; says whether the download has ended.
    Attempt TryOnce(const std::string& url, const std::string& savePath, int fd, Timing timing);
    Attempt Fail(const std::string& url, std::string why);
    void SetError(std::string text);
    // Sleeps retryDelayMs in short steps; false when a stop was requested meanwhile.
    bool Pause(Timing timing);

    std::atomic<bool> done_{false};
    std::atomic<bool> failed_{false};
    std::atomic<float> progress_{0.0f};
    std::atomic<int> fruitless_{0};
    mutable std::mutex errorLock_;
    std::string error_;
};

} // namespace garrison
