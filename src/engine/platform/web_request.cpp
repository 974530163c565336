/*
 * Runs web requests over libcurl, and serves file addresses and plain paths through the same
 * request object. Send puts an HTTP transfer on one multi handle that the main thread drives from
 * the engine's I/O wait, while SendBlocking runs it on the calling worker thread. Both build a
 * Transfer with Prepare, collect headers and body through its callbacks and turn the outcome into
 * response fields with Settle. Files bypass libcurl and are read before the call returns. A
 * request is sent once, and done_ is set after its results are in place.
 */
#include "engine/platform/web_request.h"

#include "engine/engine.h"
#include "engine/log.h"
#include "engine/reflect.h"
#include "engine/time.h"
#include "engine/world.h"

#include <curl/curl.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <stdexcept>
#include <thread>

namespace garrison {

namespace {

// Filled during static initialization, which runs on the thread that goes on to enter main.
// SendBlocking and Abort compare against it.
const std::thread::id kMainThread = std::this_thread::get_id();
constexpr const char* kAborted = "Request aborted";
constexpr const char* kRefused = "Download stopped by its receiver";

// The cast to unsigned char matters: std::tolower has undefined behaviour for negative char
// values, which bytes above 127 can be.
std::string Lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

std::string Trim(std::string_view s) {
    size_t b = 0, e = s.size();
    while (b < e && std::isspace(static_cast<unsigned char>(s[b])))
        ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1])))
        --e;
    return std::string(s.substr(b, e - b));
}

// Must run before the first multi or share handle is made. A worker thread may get here before the
// main thread does, hence call_once.
void InitCurlOnce() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// A share handle with one lock per kind of shared data, so that handles on several threads may use it.
class Share {
public:
    // libcurl keeps `this` as the user data of the lock callbacks, so a Share must stay at one
    // address for as long as any handle uses it. Its holders allocate it on the heap and do not
    // free it.
    explicit Share(std::initializer_list<curl_lock_data> kinds) : share_(curl_share_init()) {
        for (curl_lock_data kind : kinds)
            curl_share_setopt(share_, CURLSHOPT_SHARE, kind);
        curl_share_setopt(share_, CURLSHOPT_LOCKFUNC, &Lock);
        curl_share_setopt(share_, CURLSHOPT_UNLOCKFUNC, &Unlock);
        curl_share_setopt(share_, CURLSHOPT_USERDATA, this);
    }
    CURLSH* get() const { return share_; }

private:
    static void Lock(CURL*, curl_lock_data data, curl_lock_access, void* self) {
        // The kind of data picks the mutex, so a thread in the name cache does not hold up one in
        // the session cache. The modulo keeps the index inside the array.
        static_cast<Share*>(self)->locks_[static_cast<size_t>(data) % kLocks].lock();
    }
    static void Unlock(CURL*, curl_lock_data data, void* self) {
        static_cast<Share*>(self)->locks_[static_cast<size_t>(data) % kLocks].unlock();
    }
    static constexpr size_t kLocks = 16;
    CURLSH* share_;
    std::array<std::mutex, kLocks> locks_;
};

bool IsHttp(const std::string& url) {
    std::string head = Lower(url.substr(0, 8));
    return head.starts_with("http://") || head.starts_with("https://");
}

// The local path of a file address, or of a plain path; false for any other scheme.
bool LocalPath(const std::string& url, std::string& path) {
    std::string head = Lower(url.substr(0, 7));
    if (head == "file://") {
        path = url.substr(7);
        if (Lower(path.substr(0, 10)) == "localhost/") path = path.substr(9);
        return true;
    }
    if (url.find("://") != std::string::npos) return false;
    path = url;
    return true;
}

// A single "bytes=first-last", "bytes=first-" or "bytes=-suffix" range over `size` bytes.
enum class RangeResult { None, Valid, Unsatisfiable };
// Both ends are inclusive. With size 1000, "bytes=200-" gives 200 to 999, "bytes=900-2000" is cut
// to 900 to 999, and "bytes=1000-" is Unsatisfiable because the last valid offset is 999. A list
// of ranges, another unit or malformed numbers give None.
RangeResult ParseRange(const std::string& header, uint64_t size, uint64_t& first, uint64_t& last) {
    std::string h = Trim(header);
    if (!Lower(h).starts_with("bytes=") || h.find(',') != std::string::npos) return RangeResult::None;
    std::string bounds = h.substr(6);
    size_t dash = bounds.find('-');
    if (dash == std::string::npos) return RangeResult::None;
    std::string a = Trim(bounds.substr(0, dash)), b = Trim(bounds.substr(dash + 1));
    auto number = [](const std::string& s, uint64_t& out) {
        // The digit check comes first because std::stoull would also accept leading spaces and a
        // sign. A number too large for it throws and counts as malformed.
        if (s.empty() || !std::all_of(s.begin(), s.end(), [](unsigned char c) { return std::isdigit(c); }))
            return false;
        try {
            out = std::stoull(s);
        } catch (...) {
            return false;
        }
        return true;
    };
    if (a.empty()) {
        uint64_t suffix = 0;
        if (!number(b, suffix)) return RangeResult::None;
        if (suffix == 0 || size == 0) return RangeResult::Unsatisfiable;
        // The suffix is capped at the size so the unsigned subtraction cannot wrap: of 1000 bytes,
        // "bytes=-200" starts at 800 and "bytes=-5000" at 0.
        first = size - std::min(suffix, size);
        last = size - 1;
        return RangeResult::Valid;
    }
    if (!number(a, first)) return RangeResult::None;
    if (b.empty())
        last = size == 0 ? 0 : size - 1;
    else if (!number(b, last) || last < first)
        return RangeResult::None;
    if (first >= size) return RangeResult::Unsatisfiable;
    last = std::min(last, size - 1);
    return RangeResult::Valid;
}

} // namespace

// One libcurl transfer of a request.
struct WebRequest::Transfer {
    CURL* easy = nullptr;
    curl_slist* headers = nullptr;
    // libcurl writes here during the transfer, so the buffer has to live as long as the easy
    // handle does.
    char errorBuffer[CURL_ERROR_SIZE] = {};
    std::string statusLine;
    // Set by Add when it calls Time::BeginRealTimeWork, so that Finish makes the matching
    // EndRealTimeWork call.
    bool realTimeWork = false;
    bool refused = false; // the body's receiver stopped the transfer

    ~Transfer() {
        // The handle goes first, since it still refers to the header list until it is cleaned up.
        if (easy) curl_easy_cleanup(easy);
        if (headers) curl_slist_free_all(headers);
    }

    // Returning fewer bytes than were delivered makes libcurl fail the transfer, which is how both
    // an abort and a refusing onData stop it. With onData set, the body goes there alone and body_
    // stays empty.
    static size_t OnBody(char* data, size_t size, size_t count, void* user) {
        auto* request = static_cast<WebRequest*>(user);
        if (request->abort_.load(std::memory_order_relaxed)) return 0;
        size_t n = size * count;
        if (request->onData) {
            if (!request->onData(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(data), n))) {
                request->transfer_->refused = true;
                return 0;
            }
        } else {
            request->body_.insert(request->body_.end(), data, data + n);
        }
        request->downloaded_.fetch_add(n, std::memory_order_relaxed);
        return n;
    }

    // Called once per header line, line break included. It returns the full count even for lines
    // it ignores, because a different count would fail the transfer.
    static size_t OnHeader(char* data, size_t size, size_t count, void* user) {
        auto* request = static_cast<WebRequest*>(user);
        size_t n = size * count;
        std::string_view line(data, n);
        if (line.starts_with("HTTP/")) {
            // A new answer (after a redirect or an interim answer) replaces the headers of the one before.
            request->responseHeaders_.clear();
            request->transfer_->statusLine = Trim(line);
            request->expected_.store(0, std::memory_order_relaxed);
            return n;
        }
        size_t colon = line.find(':');
        if (colon == std::string_view::npos) return n;
        std::string name = Lower(Trim(line.substr(0, colon)));
        std::string value = Trim(line.substr(colon + 1));
        if (name == "content-length") {
            try {
                // A length that does not parse leaves expected_ at 0, and downloadProgress then
                // reports 0 until the request is done.
                request->expected_.store(std::stoull(value), std::memory_order_relaxed);
            } catch (...) {
            }
        }
        // Names are stored in lower case, as GetResponseHeader looks them up. When a header is
        // repeated, the last value wins.
        request->responseHeaders_[name] = value;
        return n;
    }

    // A non-zero result ends the transfer. libcurl also calls this while no data arrives, so an
    // abort is noticed on a stalled connection too.
    static int OnProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
        return static_cast<WebRequest*>(user)->abort_.load(std::memory_order_relaxed) ? 1 : 0;
    }

    // Sets up the easy handle for `request`.
    bool Prepare(WebRequest& request, CURLSH* share) {
        easy = curl_easy_init();
        if (easy == nullptr) return false;
        curl_easy_setopt(easy, CURLOPT_URL, request.url_.c_str());
        // Limits both the first address and any redirect to HTTP, so a server cannot redirect the
        // request to a file or another protocol.
        curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
        // With a limit of 0 or less redirects are not followed, and the 3xx answer itself becomes
        // the result. curl_easy_setopt is variadic and reads these values as long, hence the casts
        // and L suffixes.
        curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, request.redirectLimit > 0 ? 1L : 0L);
        curl_easy_setopt(easy, CURLOPT_MAXREDIRS, static_cast<long>(std::max(request.redirectLimit, 0)));
        curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
        curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
        // Keeps libcurl from using signals for timeouts, which would not work with transfers on
        // several threads.
        curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(easy, CURLOPT_SHARE, share);
        curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, errorBuffer);
        if (request.timeout > 0) curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, static_cast<long>(request.timeout) * 1000L);
        curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &OnBody);
        curl_easy_setopt(easy, CURLOPT_WRITEDATA, &request);
        curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &OnHeader);
        curl_easy_setopt(easy, CURLOPT_HEADERDATA, &request);
        // libcurl calls the progress function only when this is off, and OnProgress is needed for
        // aborting.
        curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, &OnProgress);
        curl_easy_setopt(easy, CURLOPT_XFERINFODATA, &request);
        curl_easy_setopt(easy, CURLOPT_PRIVATE, &request);
        if (request.method_ == "HEAD") {
            curl_easy_setopt(easy, CURLOPT_NOBODY, 1L);
        } else if (request.method_ == "POST") {
            curl_easy_setopt(easy, CURLOPT_POST, 1L);
            // libcurl does not copy the body but reads it from requestBody_ during the transfer,
            // so that vector must not change until the transfer ends.
            curl_easy_setopt(easy, CURLOPT_POSTFIELDS, request.requestBody_.data());
            curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.requestBody_.size()));
        }
        for (const auto& [name, value] : request.requestHeaders_)
            headers = curl_slist_append(headers, (name + ": " + value).c_str());
        // Without this, a POST body over 1 KiB would first wait for an interim answer.
        headers = curl_slist_append(headers, "Expect:");
        curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers);
        return true;
    }

    // Reads the outcome of a finished transfer into `request`.
    void Settle(WebRequest& request, CURLcode result) {
        long code = 0;
        curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &code);
        request.responseCode_ = code;
        if (request.abort_.load()) {
            request.networkError_ = true;
            request.error_ = kAborted;
        } else if (refused) {
            request.networkError_ = true;
            request.error_ = kRefused;
        } else if (result != CURLE_OK) {
            request.networkError_ = true;
            request.error_ = errorBuffer[0] != '\0' ? errorBuffer : curl_easy_strerror(result);
        } else if (code >= 400) {
            request.error_ = statusLine.empty() ? "HTTP " + std::to_string(code) : statusLine;
        }
    }
};

// The main thread's transfers: one multi handle, driven while the frame loop waits for the next frame.
class WebTransfers {
public:
    static WebTransfers& Get() {
        static WebTransfers* transfers = new WebTransfers();
        return *transfers;
    }

    CURLSH* share() const { return share_.get(); }

    void Add(const std::shared_ptr<WebRequest>& request) {
        if (!installed_) {
            installed_ = true;
            // Registered with the first transfer. Capturing `this` is fine because the object from
            // Get is not destroyed.
            Engine::SetIoWaiter([this](double seconds) { Wait(seconds); }, [this] { curl_multi_wakeup(multi_); });
        }
        CURL* easy = request->transfer_->easy;
        active_.emplace(easy, request);
        request->transfer_->realTimeWork = true;
        Time::BeginRealTimeWork();
        curl_multi_add_handle(multi_, easy);
        // Let the transfer start right away rather than at the end of the frame.
        Drive();
    }

    // Erasing the entry drops the map's reference to the request, so the caller must hold another
    // one.
    void Remove(WebRequest& request) {
        CURL* easy = request.transfer_->easy;
        curl_multi_remove_handle(multi_, easy);
        active_.erase(easy);
    }

    size_t ActiveCount() const { return active_.size(); }

    // Waits up to `seconds` for network activity, returning as soon as a transfer finishes.
    void Wait(double seconds) {
        // A transfer that finishes here ends the wait at once, so the frame loop can react to it
        // without sleeping first.
        if (Drive() || seconds <= 0) return;
        // Rounded up so that a short wait such as 0.0004 s becomes 1 ms; rounding down to 0 would
        // make the loop spin.
        int ms = static_cast<int>(std::ceil(seconds * 1000));
        // Returns early on network activity or on curl_multi_wakeup, and sleeps for the given time
        // even with no transfers.
        curl_multi_poll(multi_, nullptr, 0, ms, nullptr);
        Drive();
    }

    // Moves every transfer on and finishes those that are done; true when one finished.
    bool Drive() {
        if (active_.empty()) return false;
        int running = 0;
        curl_multi_perform(multi_, &running);
        bool finished = false;
        int left = 0;
        while (CURLMsg* msg = curl_multi_info_read(multi_, &left)) {
            if (msg->msg != CURLMSG_DONE) continue;
            auto it = active_.find(msg->easy_handle);
            if (it == active_.end()) continue;
            // This copy keeps the request alive after Finish erases it from active_. The result is
            // read before Finish as well, because removing the handle invalidates msg.
            std::shared_ptr<WebRequest> request = it->second;
            request->transfer_->Settle(*request, msg->data.result);
            Finish(*request);
            finished = true;
        }
        return finished;
    }

    // Order matters: the handle must leave the multi handle before resetting transfer_ cleans it
    // up, and Complete comes last so that waiting routines find the transfer gone and the results
    // ready.
    void Finish(WebRequest& request) {
        Remove(request);
        if (request.transfer_->realTimeWork) Time::EndRealTimeWork();
        request.transfer_.reset();
        request.Complete();
    }

private:
    WebTransfers()
        : multi_((InitCurlOnce(), curl_multi_init())),
          share_(std::make_unique<Share>(std::initializer_list<curl_lock_data>{
              CURL_LOCK_DATA_CONNECT, CURL_LOCK_DATA_DNS, CURL_LOCK_DATA_SSL_SESSION})) {
        // Many requests to one server queue on a few reused connections instead of opening one each.
        curl_multi_setopt(multi_, CURLMOPT_MAX_HOST_CONNECTIONS, kConnectionsPerHost);
    }
    // Must stay a long, the type the variadic curl_multi_setopt reads for this option.
    static constexpr long kConnectionsPerHost = 6;

    CURLM* multi_;
    std::unique_ptr<Share> share_;
    std::map<CURL*, std::shared_ptr<WebRequest>> active_;
    bool installed_ = false;
};

namespace {
// Worker threads share names and sessions but not connections, which libcurl cannot share across threads.
Share& WorkerShare() {
    static Share* share = (InitCurlOnce(), new Share({CURL_LOCK_DATA_DNS, CURL_LOCK_DATA_SSL_SESSION}));
    return *share;
}
} // namespace

WebRequest::WebRequest(std::string url, std::string method) : url_(std::move(url)), method_(std::move(method)) {}
WebRequest::~WebRequest() = default;

std::shared_ptr<WebRequest> WebRequest::Get(std::string url) {
    return std::shared_ptr<WebRequest>(new WebRequest(std::move(url), "GET"));
}
std::shared_ptr<WebRequest> WebRequest::Head(std::string url) {
    return std::shared_ptr<WebRequest>(new WebRequest(std::move(url), "HEAD"));
}
std::shared_ptr<WebRequest> WebRequest::Post(std::string url, std::vector<uint8_t> body, std::string contentType) {
    auto request = std::shared_ptr<WebRequest>(new WebRequest(std::move(url), "POST"));
    request->requestBody_ = std::move(body);
    // Set through SetRequestHeader, so a later call with the same name replaces this content type
    // instead of sending two.
    request->SetRequestHeader("Content-Type", contentType);
    return request;
}
std::shared_ptr<WebRequest> WebRequest::Post(std::string url, const std::string& body, std::string contentType) {
    return Post(std::move(url), std::vector<uint8_t>(body.begin(), body.end()), std::move(contentType));
}

void WebRequest::SetRequestHeader(const std::string& name, const std::string& value) {
    // A line break would smuggle a header of its own into the request.
    if (name.empty() || name.find_first_of("\r\n:") != std::string::npos ||
        value.find_first_of("\r\n") != std::string::npos) {
        Log::Error("web request {}: refused header {}", url_, name);
        return;
    }
    // Names match without regard to case and keep their first spelling: setting "content-type"
    // after "Content-Type" changes the value of the existing entry.
    for (auto& [n, v] : requestHeaders_)
        if (Lower(n) == Lower(name)) {
            v = value;
            return;
        }
    requestHeaders_.emplace_back(name, value);
}

std::string WebRequest::GetResponseHeader(const std::string& name) const {
    auto it = responseHeaders_.find(Lower(name));
    return it == responseHeaders_.end() ? std::string() : it->second;
}

float WebRequest::downloadProgress() const {
    if (isDone()) return 1.0f;
    uint64_t expected = expected_.load(std::memory_order_relaxed);
    if (expected == 0) return 0.0f;
    // 300 of 1200 expected bytes give 0.25. The cap holds the result at 1 when more bytes arrive
    // than were announced.
    return std::min(1.0f, static_cast<float>(static_cast<double>(downloadedBytes()) / static_cast<double>(expected)));
}

// A second call does nothing. For a file the request is already done on return; an HTTP transfer
// normally ends in a later Drive. shared_from_this requires the request to be held by a shared
// pointer, as the factory functions provide.
void WebRequest::Send() {
    if (sent_) return;
    sent_ = true;
    if (!IsHttp(url_)) return SendFile();
    transfer_ = std::make_unique<Transfer>();
    WebTransfers& transfers = WebTransfers::Get();
    if (!transfer_->Prepare(*this, transfers.share())) {
        transfer_.reset();
        networkError_ = true;
        error_ = "Cannot start the transfer";
        return Complete();
    }
    mainLoop_ = true;
    transfers.Add(shared_from_this());
}

void WebRequest::SendBlocking() {
    if (sent_) return;
    if (!IsHttp(url_)) {
        sent_ = true;
        return SendFile();
    }
    // Checked before sent_ is set, so a request rejected here can still be started with Send.
    // Files are exempt and may be read on the main thread.
    if (std::this_thread::get_id() == kMainThread)
        throw std::logic_error("web request " + url_ + ": the main thread must not wait on the network");
    sent_ = true;
    transfer_ = std::make_unique<Transfer>();
    if (!transfer_->Prepare(*this, WorkerShare().get())) {
        networkError_ = true;
        error_ = "Cannot start the transfer";
    } else {
        transfer_->Settle(*this, curl_easy_perform(transfer_->easy));
    }
    transfer_.reset();
    // Set directly rather than through Complete, so no routine is resumed from the worker thread.
    // The release store makes the results visible to a thread that reads done_ with acquire.
    done_.store(true, std::memory_order_release);
}

void WebRequest::Abort() {
    // The exchange lets the first of several Abort calls act; the others return here.
    if (isDone() || abort_.exchange(true)) return;
    if (!sent_) {
        // Marks an unsent request as used, so a later Send or SendBlocking does nothing.
        sent_ = true;
        networkError_ = true;
        error_ = kAborted;
        return Complete();
    }
    if (mainLoop_ && std::this_thread::get_id() == kMainThread) {
        // On the main thread the transfer is not running right now, so it can be settled here.
        networkError_ = true;
        error_ = kAborted;
        responseCode_ = 0;
        WebTransfers::Get().Finish(*this);
        return;
    }
    // A worker's transfer notices the flag in its next callback; the main loop's wakes up to settle it.
    Engine::WakeUp();
}

// Mimics an HTTP answer for a local file, with status codes, content-length and ranges, and calls
// Complete on every path. For a 1000-byte file, "bytes=200-299" gives code 206, "bytes
// 200-299/1000" and a length of 100.
void WebRequest::SendFile() {
    std::string path;
    if (!LocalPath(url_, path)) {
        networkError_ = true;
        error_ = "Unsupported protocol: " + url_;
        return Complete();
    }
    if (method_ != "GET" && method_ != "HEAD") {
        networkError_ = true;
        error_ = "Cannot " + method_ + " a file: " + path;
        return Complete();
    }
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) {
        networkError_ = true;
        error_ = "Cannot read file: " + path;
        return Complete();
    }
    uint64_t size = std::filesystem::file_size(path, ec);
    uint64_t first = 0, last = size == 0 ? 0 : size - 1;
    responseCode_ = 200;
    std::string range;
    for (const auto& [n, v] : requestHeaders_)
        if (Lower(n) == "range") range = v;
    if (!range.empty()) {
        switch (ParseRange(range, size, first, last)) {
        case RangeResult::None:
            first = 0;
            break;
        case RangeResult::Unsatisfiable:
            responseCode_ = 416;
            error_ = "HTTP 416 Range Not Satisfiable";
            responseHeaders_["content-range"] = "bytes */" + std::to_string(size);
            return Complete();
        case RangeResult::Valid:
            responseCode_ = 206;
            responseHeaders_["content-range"] =
                "bytes " + std::to_string(first) + "-" + std::to_string(last) + "/" + std::to_string(size);
            break;
        }
    }
    // Both ends are inclusive, hence the + 1. An empty file needs its own case, as first and last
    // are both 0 there and the formula would give 1.
    uint64_t length = size == 0 ? 0 : last - first + 1;
    responseHeaders_["content-length"] = std::to_string(length);
    expected_ = length;
    // HEAD stops at the headers, and a zero length needs no read.
    if (method_ == "GET" && length > 0 && !ReadFileRange(path, first, length)) {
        body_.clear();
        networkError_ = true;
        // ReadFileRange has already set error_ when onData refused the data, and the response code
        // then stays. An empty error_ means the read itself failed, so the code goes back to 0.
        if (error_.empty()) {
            responseCode_ = 0;
            error_ = "Cannot read file: " + path;
        }
    }
    Complete();
}

// Reads in chunks so that a receiver can take a large file without it all being in memory: 150000
// bytes arrive as 65536, 65536 and 18928. A file that ends before the range does makes the read
// fail and gives false.
bool WebRequest::ReadFileRange(const std::string& path, uint64_t first, uint64_t length) {
    constexpr uint64_t kChunk = 64 * 1024;
    std::ifstream in(path, std::ios::binary);
    in.seekg(static_cast<std::streamoff>(first));
    std::vector<uint8_t> chunk;
    while (length > 0) {
        chunk.resize(std::min(length, kChunk));
        if (!in.read(reinterpret_cast<char*>(chunk.data()), static_cast<std::streamsize>(chunk.size()))) return false;
        length -= chunk.size();
        downloaded_ += chunk.size();
        if (!onData) {
            body_.insert(body_.end(), chunk.begin(), chunk.end());
        } else if (!onData(chunk)) {
            error_ = kRefused;
            return false;
        }
    }
    return true;
}

void WebRequest::Complete() {
    done_.store(true, std::memory_order_release);
    // Moved out first, so a wake that touches wakes_ does not disturb this loop.
    auto wakes = std::move(wakes_);
    for (const auto& wake : wakes)
        (*wake)();
}

void WebRequest::Awaiter::await_suspend(std::coroutine_handle<Routine::promise_type> h) {
    // Stores the awaiting coroutine as the routine's current one, then has WaitSignal supply the
    // wake function that Complete will call.
    RoutineState* s = h.promise().state;
    s->current = h;
    std::shared_ptr<std::function<void()>> wake;
    Routines::WaitSignal(*s, wake);
    request->wakes_.push_back(std::move(wake));
}

// Counts transfers on the main loop; file requests and those run by SendBlocking are not included.
size_t WebRequest::ActiveCount() {
    return WebTransfers::Get().ActiveCount();
}

// SendBlocking and onData are not registered, so requests made through reflection start with Send
// and gather their body in memory. The lambda for Post picks the string overload and leaves the
// content type at its default.
GARRISON_REFLECT(WebRequest) {
    r.Static("Get", [](std::string url) { return WebRequest::Get(std::move(url)); });
    r.Static("Head", [](std::string url) { return WebRequest::Head(std::move(url)); });
    r.Static("Post", [](std::string url, std::string body) { return WebRequest::Post(std::move(url), body); });
    r.Property("url", [](WebRequest& w) { return w.url(); });
    r.Property("method", [](WebRequest& w) { return w.method(); });
    r.Field("timeout", &WebRequest::timeout);
    r.Field("redirectLimit", &WebRequest::redirectLimit);
    r.Method("SetRequestHeader", &WebRequest::SetRequestHeader);
    r.Method("GetResponseHeader", &WebRequest::GetResponseHeader);
    r.Method("Send", &WebRequest::Send);
    r.Method("Abort", &WebRequest::Abort);
    r.Method("Dispose", &WebRequest::Dispose);
    r.Property("isDone", &WebRequest::isDone);
    r.Property("error", [](WebRequest& w) { return w.error(); });
    r.Property("isNetworkError", &WebRequest::isNetworkError);
    r.Property("isHttpError", &WebRequest::isHttpError);
    r.Property("responseCode", [](WebRequest& w) { return static_cast<int64_t>(w.responseCode()); });
    r.Property("bytes", [](WebRequest& w) { return w.bytes(); });
    r.Property("text", &WebRequest::text);
    r.Property("downloadedBytes", &WebRequest::downloadedBytes);
    r.Property("downloadProgress", &WebRequest::downloadProgress);
}

} // namespace garrison
