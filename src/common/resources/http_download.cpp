#include "common/resources/http_download.h"

#include "common/resources/write_faults.h"
#include "engine/log.h"
#include "engine/reflect.h"

#include <curl/curl.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <charconv>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string_view>

namespace garrison {
namespace {

struct CurlInit {
    CurlInit() { curl_global_init(CURL_GLOBAL_DEFAULT); }
};

struct CurlDeleter {
    void operator()(CURL* c) const { curl_easy_cleanup(c); }
};
using CurlPtr = std::unique_ptr<CURL, CurlDeleter>;

// The address comes from the server's lists: only a web address may be fetched, never a local file or another
// protocol, also not by a redirect.
constexpr const char* kWebProtocols = "http,https";

bool IsWebAddress(const std::string& url) {
    CURLU* parsed = curl_url();
    if (!parsed) return false;
    char* scheme = nullptr;
    bool web = curl_url_set(parsed, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK &&
               curl_url_get(parsed, CURLUPART_SCHEME, &scheme, 0) == CURLUE_OK &&
               (std::string_view(scheme) == "http" || std::string_view(scheme) == "https");
    curl_free(scheme);
    curl_url_cleanup(parsed);
    return web;
}

CurlPtr NewCurl(const std::string& url, int stallSeconds) {
    static CurlInit init;
    CurlPtr curl(curl_easy_init());
    if (!curl) return curl;
    curl_easy_setopt(curl.get(), CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl.get(), CURLOPT_PROTOCOLS_STR, kWebProtocols);
    curl_easy_setopt(curl.get(), CURLOPT_REDIR_PROTOCOLS_STR, kWebProtocols);
    curl_easy_setopt(curl.get(), CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl.get(), CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl.get(), CURLOPT_MAXREDIRS, 5L);
    curl_easy_setopt(curl.get(), CURLOPT_CONNECTTIMEOUT, static_cast<long>(stallSeconds));
    curl_easy_setopt(curl.get(), CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(curl.get(), CURLOPT_LOW_SPEED_TIME, static_cast<long>(stallSeconds));
    return curl;
}

struct HeadAnswer {
    bool answered = false; // an HTTP answer came
    long status = 0;
    int64_t length = -1; // only from an answer that completed
    std::string error;
};

int StopRequested(void* stop, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    return stop && static_cast<const std::atomic<bool>*>(stop)->load(std::memory_order_relaxed) ? 1 : 0;
}

// `stop`, when given, ends the request early once it is set.
HeadAnswer Head(const std::string& url, int stallSeconds, const std::atomic<bool>* stop = nullptr) {
    HeadAnswer answer;
    CurlPtr curl = NewCurl(url, stallSeconds);
    if (!curl) {
        answer.error = "no request could be made";
        return answer;
    }
    curl_easy_setopt(curl.get(), CURLOPT_NOBODY, 1L);
    curl_easy_setopt(curl.get(), CURLOPT_TIMEOUT, static_cast<long>(stallSeconds));
    if (stop) {
        curl_easy_setopt(curl.get(), CURLOPT_XFERINFOFUNCTION, &StopRequested);
        curl_easy_setopt(curl.get(), CURLOPT_XFERINFODATA, const_cast<std::atomic<bool>*>(stop));
        curl_easy_setopt(curl.get(), CURLOPT_NOPROGRESS, 0L);
    }
    CURLcode code = curl_easy_perform(curl.get());
    curl_easy_getinfo(curl.get(), CURLINFO_RESPONSE_CODE, &answer.status);
    answer.answered = answer.status != 0;
    if (code != CURLE_OK) {
        // A redirect that could not be followed still leaves its own status: it says the address exists,
        // but its length is not the file's.
        answer.error = curl_easy_strerror(code);
        return answer;
    }
    curl_off_t length = -1;
    if (curl_easy_getinfo(curl.get(), CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) == CURLE_OK && length >= 0)
        answer.length = static_cast<int64_t>(length);
    return answer;
}

// State of one ranged GET, shared with curl's callbacks.
struct Transfer {
    HttpDownLoad* owner = nullptr;
    int fd = -1;
    int64_t have = 0;   // bytes in the file
    int64_t total = -1; // server length, -1 unknown
    long status = 0;
    bool accepted = false; // the answer's body belongs to the file
    bool restart = false;  // the file must be rewritten from byte 0
    bool writeFailed = false;
    bool writeAsked = false; // WriteFaults has been asked about this answer's body
    int64_t rangeStart = -1; // start of a 206 answer's range
    int64_t rangeTotal = -1; // file length in a 206 or 416 answer's Content-Range
    std::atomic<float>* progress = nullptr;
    // Stall watch: when the received count last moved.
    curl_off_t lastReceived = -1;
    std::chrono::steady_clock::time_point lastChange;
    std::chrono::seconds stallLimit{30};
    bool stalled = false;
};

// "Content-Range: bytes START-END/TOTAL" of a 206, or "bytes */TOTAL" of a 416; a part it lacks stays -1.
void ReadContentRange(std::string_view value, int64_t& start, int64_t& total) {
    size_t bytes = value.find("bytes");
    if (bytes == std::string_view::npos) return;
    value = value.substr(bytes + 5);
    while (!value.empty() && value.front() == ' ')
        value.remove_prefix(1);
    std::from_chars(value.data(), value.data() + value.size(), start);
    size_t slash = value.find('/');
    if (slash == std::string_view::npos) return;
    std::string_view rest = value.substr(slash + 1);
    std::from_chars(rest.data(), rest.data() + rest.size(), total);
}

bool HasName(std::string_view line, std::string_view lowerName) {
    if (line.size() <= lowerName.size()) return false;
    for (size_t i = 0; i < lowerName.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(line[i])) != lowerName[i]) return false;
    return true;
}

size_t OnHeader(char* data, size_t size, size_t count, void* user) {
    auto& t = *static_cast<Transfer*>(user);
    std::string_view line(data, size * count);
    constexpr std::string_view kRange = "content-range:";
    if (line.starts_with("HTTP/")) {
        // A new answer (also after a redirect): forget what an earlier one said.
        t.status = 0;
        t.rangeStart = t.rangeTotal = -1;
        size_t space = line.find(' ');
        if (space != std::string_view::npos) {
            std::string_view code = line.substr(space + 1, 3);
            std::from_chars(code.data(), code.data() + code.size(), t.status);
        }
    } else if (HasName(line, kRange)) {
        ReadContentRange(line.substr(kRange.size()), t.rangeStart, t.rangeTotal);
    }
    return line.size();
}

// Decides, at the answer's first body byte, whether that body belongs in the file. Only a 206 that continues
// the file at its length, of a file as long as the one announced, is appended; a 200 is the whole file again
// and rewrites it from byte 0. A 206 of another range or another length means the file is not what we have:
// it is fetched anew. Anything else is an error page and is never stored.
bool AcceptBody(Transfer& t) {
    if (t.status == 206) {
        bool sameFile = t.rangeTotal < 0 || t.total < 0 || t.rangeTotal == t.total;
        if (t.rangeStart != t.have || !sameFile) {
            t.restart = true;
            return false;
        }
        if (t.total < 0) t.total = t.rangeTotal; // the length probe was refused: the range says it
        return true;
    }
    if (t.status != 200) return false;
    // (An empty file is left alone: truncating it would make some file systems flush it on close.)
    if (t.have > 0 && ftruncate(t.fd, 0) != 0) {
        t.writeFailed = true;
        return false;
    }
    t.have = 0;
    return true;
}

size_t OnBody(char* data, size_t size, size_t count, void* user) {
    auto& t = *static_cast<Transfer*>(user);
    size_t n = size * count;
    if (t.owner->isStop.load(std::memory_order_relaxed)) return 0; // a piece read after the stop is not written
    if (!t.accepted && !(t.accepted = AcceptBody(t))) return 0;
    if (!t.writeAsked) {
        t.writeAsked = true;
        if (!WriteFaults::Allow()) {
            t.writeFailed = true;
            return 0;
        }
    }
    const char* p = data;
    size_t left = n;
    while (left > 0) {
        ssize_t wrote = pwrite(t.fd, p, left, static_cast<off_t>(t.have));
        if (wrote <= 0) {
            t.writeFailed = true;
            return 0;
        }
        p += wrote;
        left -= static_cast<size_t>(wrote);
        t.have += wrote;
    }
    if (t.total > 0)
        t.progress->store(static_cast<float>(std::min(1.0, static_cast<double>(t.have) / static_cast<double>(t.total))),
                          std::memory_order_relaxed);
    return n;
}

int OnProgress(void* user, curl_off_t, curl_off_t received, curl_off_t, curl_off_t) {
    auto& t = *static_cast<Transfer*>(user);
    if (t.owner->isStop.load(std::memory_order_relaxed)) return 1;
    auto now = std::chrono::steady_clock::now();
    if (received != t.lastReceived) {
        t.lastReceived = received;
        t.lastChange = now;
    } else if (now - t.lastChange > t.stallLimit) {
        t.stalled = true; // no byte for too long: give up this request and try again
        return 1;
    }
    return 0;
}

int64_t FileLength(int fd) {
    struct stat st {};
    return fstat(fd, &st) == 0 ? static_cast<int64_t>(st.st_size) : 0;
}

} // namespace

HttpDownLoad::~HttpDownLoad() {
    Close();
    if (thread.joinable()) thread.join();
}

void HttpDownLoad::DownLoad(std::string url, std::string savePath) {
    Close();
    if (thread.joinable()) thread.join();
    done_ = false;
    failed_ = false;
    progress_ = 0.0f;
    SetError({});
    isStop = false;
    Timing timing{std::max(1, stallSeconds), std::max(0, retryDelayMs)};
    thread = std::thread([this, url = std::move(url), savePath = std::move(savePath), timing]() mutable {
        Run(std::move(url), std::move(savePath), timing);
    });
}

void HttpDownLoad::Close() {
    isStop = true;
}

std::string HttpDownLoad::error() const {
    std::lock_guard lock(errorLock_);
    return error_;
}

void HttpDownLoad::SetError(std::string text) {
    std::lock_guard lock(errorLock_);
    error_ = std::move(text);
}

bool HttpDownLoad::Pause(Timing timing) {
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timing.retryDelayMs);
    while (!isStop) {
        auto now = std::chrono::steady_clock::now();
        if (now >= until) return true;
        std::this_thread::sleep_for(
            std::min<std::chrono::steady_clock::duration>(until - now, std::chrono::milliseconds(20)));
    }
    return false;
}

int64_t HttpDownLoad::GetLength(const std::string& url) {
    if (!IsWebAddress(url)) return -1;
    HeadAnswer answer = Head(url, std::max(1, stallSeconds));
    // An error page's length is not the file's.
    return answer.status >= 200 && answer.status < 300 ? answer.length : -1;
}

bool HttpDownLoad::UrlIsExist(const std::string& url) {
    if (!IsWebAddress(url)) return false;
    HeadAnswer answer = Head(url, 30);
    // Without an answer nothing says the file is missing: an unreachable server counts as existing.
    return !answer.answered || answer.status != 404;
}

HttpDownLoad::Attempt HttpDownLoad::Fail(const std::string& url, std::string why) {
    Log::Error("download of {} failed: {}", url, why);
    SetError(std::move(why));
    failed_.store(true, std::memory_order_release);
    return Attempt::Failed;
}

void HttpDownLoad::Run(std::string url, std::string savePath, Timing timing) {
    if (!IsWebAddress(url)) {
        Fail(url, "not an http or https address");
        return;
    }
    std::error_code ec;
    std::filesystem::path path(savePath);
    if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), ec);
    int fd = open(savePath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) {
        Fail(url, fmt::format("cannot open {}", savePath));
        return;
    }
    auto length = [fd] {
        struct stat info {};
        return fstat(fd, &info) == 0 ? static_cast<int64_t>(info.st_size) : int64_t(0);
    };
    int64_t longest = length();
    fruitless_ = 0;
    while (!isStop) {
        Attempt attempt = TryOnce(url, savePath, fd, timing);
        if (attempt == Attempt::Done) {
            progress_ = 1.0f;
            done_.store(true, std::memory_order_release);
        }
        if (attempt == Attempt::Retry) {
            int64_t now = length();
            if (now > longest) {
                longest = now;
                fruitless_ = 0;
            } else {
                fruitless_.fetch_add(1, std::memory_order_relaxed);
            }
        }
        if (attempt != Attempt::Retry || !Pause(timing)) break;
    }
    close(fd);
}

HttpDownLoad::Attempt HttpDownLoad::TryOnce(const std::string& url, const std::string& savePath, int fd,
                                            Timing timing) {
    auto truncated = [&] { return ftruncate(fd, 0) == 0 ? Attempt::Retry : Fail(url, "cannot truncate the file"); };

    HeadAnswer head = Head(url, timing.stallSeconds, &isStop);
    if (isStop) return Attempt::Stopped;
    if (head.status == 404) return Fail(url, "404 not found");
    if (!head.answered) {
        SetError(head.error);
        return Attempt::Retry;
    }
    Transfer t;
    t.owner = this;
    t.fd = fd;
    // A server that refuses the length probe (403, 405, ...) may still serve the GET, whose range says the length.
    t.total = head.status < 300 ? head.length : -1;
    t.progress = &progress_;
    t.stallLimit = std::chrono::seconds(timing.stallSeconds);
    t.lastChange = std::chrono::steady_clock::now();
    t.have = FileLength(fd);
    if (t.total >= 0 && t.have > t.total) {
        // Longer than the server's file: it is not that file, so fetch it again.
        if (truncated() != Attempt::Retry) return Attempt::Failed;
        t.have = 0;
    }
    if (t.total >= 0 && t.have == t.total) return Attempt::Done;
    if (t.total > 0) progress_ = static_cast<float>(static_cast<double>(t.have) / static_cast<double>(t.total));

    CurlPtr curl = NewCurl(url, timing.stallSeconds);
    if (!curl) {
        SetError("no request could be made");
        return Attempt::Retry;
    }
    std::string range = fmt::format("{}-", t.have);
    if (t.have > 0) curl_easy_setopt(curl.get(), CURLOPT_RANGE, range.c_str());
    curl_easy_setopt(curl.get(), CURLOPT_HEADERFUNCTION, &OnHeader);
    curl_easy_setopt(curl.get(), CURLOPT_HEADERDATA, &t);
    curl_easy_setopt(curl.get(), CURLOPT_WRITEFUNCTION, &OnBody);
    curl_easy_setopt(curl.get(), CURLOPT_WRITEDATA, &t);
    curl_easy_setopt(curl.get(), CURLOPT_XFERINFOFUNCTION, &OnProgress);
    curl_easy_setopt(curl.get(), CURLOPT_XFERINFODATA, &t);
    curl_easy_setopt(curl.get(), CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl.get(), CURLOPT_BUFFERSIZE, 64L * 1024L);
    CURLcode code = curl_easy_perform(curl.get());

    if (isStop) return Attempt::Stopped;
    if (t.writeFailed) return Fail(url, fmt::format("cannot write {}", savePath));
    if (t.status == 404) return Fail(url, "404 not found");
    if (t.restart) return truncated();
    if (t.status == 416) {
        // Nothing past our length. The answer's own length, where it gives one, says whether the file is whole
        // or the server's file is now shorter; with no length at all, the file is fetched again.
        if (t.total < 0 && t.rangeTotal == t.have) return Attempt::Done;
        bool shorter = t.rangeTotal >= 0 && t.rangeTotal < t.have;
        if (shorter || (t.total < 0 && t.rangeTotal < 0)) return truncated();
    }
    bool complete = code == CURLE_OK && t.accepted;
    if (t.total >= 0 ? t.have == t.total : complete) return Attempt::Done;
    // The server sent more than it announced: the file is not trustworthy, start over.
    if (t.total >= 0 && t.have > t.total) return truncated();
    // A refused body makes curl report a write error; the answer's status is the real reason.
    bool refused = !t.accepted && t.status != 0;
    SetError(t.stalled                     ? std::string("the connection stalled")
             : refused || code == CURLE_OK ? fmt::format("answered {}", t.status)
                                           : std::string(curl_easy_strerror(code)));
    return Attempt::Retry;
}

GARRISON_REFLECT(HttpDownLoad) {
    r.Constructor();
    r.Property("isDone", [](HttpDownLoad& d) { return d.isDone(); });
    r.Property("progress", [](HttpDownLoad& d) { return d.progress(); });
    r.Property("isFailed", [](HttpDownLoad& d) { return d.isFailed(); });
    r.Property("error", [](HttpDownLoad& d) { return d.error(); });
    // A plain field by kind; its accessors make the cross-thread read safe.
    r.Property(
         "isStop", [](HttpDownLoad& d) { return d.isStop.load(); }, [](HttpDownLoad& d, bool v) { d.isStop = v; })
        .isProperty = false;
    r.Field("stallSeconds", &HttpDownLoad::stallSeconds);
    r.Field("retryDelayMs", &HttpDownLoad::retryDelayMs);
    r.Method("DownLoad", &HttpDownLoad::DownLoad);
    r.Method("Close", &HttpDownLoad::Close);
    r.Method("GetLength", &HttpDownLoad::GetLength);
    r.Static("UrlIsExist", &HttpDownLoad::UrlIsExist);
}

} // namespace garrison
