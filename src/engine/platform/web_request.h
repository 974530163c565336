#pragma once
// WebRequest: one HTTP(S) request or local file read that runs while the game goes on.
//
//     auto request = WebRequest::Get(url);
//     request->SetRequestHeader("Range", "bytes=100-");
//     request->timeout = 10;
//     request->Send();
//     co_await request;                       // or WaitFor(request), or poll isDone()
//     if (request->isNetworkError()) ...      // no answer at all; error() says why
//
// Addresses: http:// and https:// (certificates are always verified), file:// and plain file paths (read at
// once, honouring a Range header). Transfers share one connection and name cache and are driven by the frame
// loop's wait for the next frame, so a finished request resumes its routine at once instead of a frame
// later. While any request is pending, fast mode follows real time.
//
// Requests belong to the main thread. A worker thread (a background download) uses SendBlocking instead,
// which returns once the answer is complete; Abort stops it from any thread.

#include "engine/routine.h"

#include <atomic>
#include <coroutine>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace garrison {

class WebRequest : public Waitable, public std::enable_shared_from_this<WebRequest> {
public:
    static std::shared_ptr<WebRequest> Get(std::string url);
    static std::shared_ptr<WebRequest> Head(std::string url);
    static std::shared_ptr<WebRequest> Post(std::string url, std::vector<uint8_t> body,
                                            std::string contentType = "application/octet-stream");
    static std::shared_ptr<WebRequest> Post(std::string url, const std::string& body,
                                            std::string contentType = "application/x-www-form-urlencoded");

    const std::string& url() const { return url_; }
    const std::string& method() const { return method_; }
    // Before Send. A second value for the same name replaces the first.
    void SetRequestHeader(const std::string& name, const std::string& value);
    // Seconds for the whole transfer, connection included; 0 waits for ever.
    int timeout = 0;
    // Redirects followed before the request fails; 0 follows none.
    int redirectLimit = 16;
    // When set, the body goes here chunk by chunk instead of into bytes(), on the thread that drives the
    // transfer (a download writes it to its file as it comes). Returning false stops the transfer with an
    // error.
    std::function<bool(std::span<const uint8_t> chunk)> onData;

    // Starts the transfer (once; later calls do nothing). A file request is done when this returns.
    void Send();
    // Runs the transfer on the calling thread and returns when it is done. Not for the main thread, which
    // must not wait on the network: there it throws std::logic_error.
    void SendBlocking();
    // Stops the transfer; the request is done with the error "Request aborted". From any thread.
    void Abort();
    void Dispose() { Abort(); }

    bool isDone() const { return done_.load(std::memory_order_acquire); }
    bool keepWaiting() const override { return !isDone(); }
    // Empty on success; otherwise why it failed: a network error, or the HTTP status of an error answer.
    const std::string& error() const { return error_; }
    // No HTTP answer at all (no connection, time-out, bad address, missing file, aborted).
    bool isNetworkError() const { return networkError_; }
    // An answer whose status is 400 or more.
    bool isHttpError() const { return !networkError_ && responseCode_ >= 400; }
    // The HTTP status; 200 for a file that was read (206 for a range), 0 without an answer.
    long responseCode() const { return responseCode_; }
    // The answer's headers; names are matched without case. The empty text when absent.
    std::string GetResponseHeader(const std::string& name) const;
    const std::map<std::string, std::string>& responseHeaders() const { return responseHeaders_; }

    // The body of the answer (also of an error answer); empty when onData took it.
    const std::vector<uint8_t>& bytes() const { return body_; }
    std::string text() const { return std::string(body_.begin(), body_.end()); }
    uint64_t downloadedBytes() const { return downloaded_.load(std::memory_order_relaxed); }
    // 0 .. 1 of the announced length; 0 while the length is unknown, 1 once done.
    float downloadProgress() const;

    // co_await support: sends the request if that has not happened yet; the awaiting routine goes on as soon
    // as the transfer finishes.
    struct Awaiter {
        std::shared_ptr<WebRequest> request;
        bool await_ready() const {
            request->Send();
            return request->isDone();
        }
        void await_suspend(std::coroutine_handle<Routine::promise_type> h);
        void await_resume() const noexcept {}
    };

    // Requests in flight on the main thread's transfer loop: for tests and statistics.
    static size_t ActiveCount();

    ~WebRequest() override;

    // Internal: the transfer machinery fills these in.
    struct Transfer;

private:
    WebRequest(std::string url, std::string method);
    friend struct Transfer;
    friend class WebTransfers;

    void SendFile();
    bool ReadFileRange(const std::string& path, uint64_t first, uint64_t length);
    void Complete();

    std::string url_, method_;
    std::vector<std::pair<std::string, std::string>> requestHeaders_;
    std::vector<uint8_t> requestBody_;
    bool sent_ = false;
    bool mainLoop_ = false; // driven by the main thread's transfer loop
    std::atomic<bool> done_{false};
    std::atomic<bool> abort_{false};
    std::atomic<uint64_t> downloaded_{0};
    std::atomic<uint64_t> expected_{0};
    std::string error_;
    bool networkError_ = false;
    long responseCode_ = 0;
    std::map<std::string, std::string> responseHeaders_; // lower-case names
    std::vector<uint8_t> body_;
    std::vector<std::shared_ptr<std::function<void()>>> wakes_;
    std::unique_ptr<Transfer> transfer_;
};

inline WebRequest::Awaiter operator co_await(std::shared_ptr<WebRequest> request) {
    return {std::move(request)};
}

} // namespace garrison
