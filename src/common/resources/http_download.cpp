#include "common/resources/http_download.h"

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

CurlPtr NewCurl(const std::string& url, int stallSeconds) {
    static CurlInit init;
    CurlPtr curl(curl_easy_init());
    if (!curl) return curl;
    curl_easy_setopt(curl.get(), CURLOPT_URL, url.c_str());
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
    int64_t length = -1;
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
    if (code != CURLE_OK && !answer.answered) {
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
    int64_t rangeStart = -1; // start of a 206 answer's range
    int64_t rangeTotal = -1; // total of a 206 answer's range
    std::atomic<float>* progress = nullptr;
    // Stall watch: when the received count last moved.
    curl_off_t lastReceived = -1;
    std::chrono::steady_clock::time_point lastChange;
    std::chrono::seconds stallLimit{30};
    bool stalled = false;
};

size_t OnHeader(char* data, size_t size, size_t count, void* user) {
    auto& t = *static_cast<Transfer*>(user);
    std::string_view line(data, size * count);
    if (line.starts_with("HTTP/")) {
        // A new answer (also after a redirect): forget what an earlier one said.
        t.status = 0;
        t.rangeStart = t.rangeTotal = -1;
        size_t space = line.find(' ');
        if (space != std::string_view::npos) {
            std::string_view code = line.substr(space + 1, 3);
            std::from_chars(code.data(), code.data() + code.size(), t.status);
        }
        return line.size();
    }
    constexpr std::string_view kRange = "content-range:";
    if (line.size() > kRange.size()) {
        std::string lower(line.substr(0, kRange.size()));
        for (char& c : lower)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (lower == kRange) {
            std::string_view value = line.substr(kRange.size());
            size_t bytes = value.find("bytes");
            if (bytes != std::string_view::npos) {
                value = value.substr(bytes + 5);
                while (!value.empty() && value.front() == ' ')
                    value.remove_prefix(1);
                int64_t start = -1;
                auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), start);
                if (ec == std::errc()) t.rangeStart = start;
                size_t slash = value.find('/');
                if (slash != std::string_view::npos) {
                    int64_t total = -1;
                    auto v = value.substr(slash + 1);
                    if (std::from_chars(v.data(), v.data() + v.size(), total).ec == std::errc()) t.rangeTotal = total;
                }
            }
        }
    }
    return line.size();
}

size_t OnBody(char* data, size_t size, size_t count, void* user) {
    auto& t = *static_cast<Transfer*>(user);
    size_t n = size * count;
    if (t.owner->isStop.load(std::memory_order_relaxed)) return 0; // a piece read after the stop is not written
    if (!t.accepted) {
        if (t.status == 206 && t.rangeStart == t.have) {
            t.accepted = true;
        } else if (t.status == 200) {
            // The whole file again: start over from byte 0. (An empty file is left alone: truncating it
            // would make some file systems flush it on close.)
            if (t.have > 0 && ftruncate(t.fd, 0) != 0) {
                t.writeFailed = true;
                return 0;
            }
            t.have = 0;
            t.accepted = true;
        } else {
            if (t.status == 206) t.restart = true; // a range that does not continue the file
            return 0;                              // never store an error page or a wrong range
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
    thread = std::thread([this, url = std::move(url), savePath = std::move(savePath)]() mutable {
        Run(std::move(url), std::move(savePath));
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

bool HttpDownLoad::Pause() {
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(retryDelayMs);
    while (!isStop) {
        auto now = std::chrono::steady_clock::now();
        if (now >= until) return true;
        std::this_thread::sleep_for(
            std::min<std::chrono::steady_clock::duration>(until - now, std::chrono::milliseconds(20)));
    }
    return false;
}

int64_t HttpDownLoad::GetLength(const std::string& url) {
    return Head(url, stallSeconds).length;
}

bool HttpDownLoad::UrlIsExist(const std::string& url) {
    CURLU* parsed = curl_url();
    bool valid = parsed && curl_url_set(parsed, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK;
    if (parsed) curl_url_cleanup(parsed);
    if (!valid) return false;
    HeadAnswer answer = Head(url, 30);
    // Without an answer nothing says the file is missing: an unreachable server counts as existing.
    return !answer.answered || answer.status != 404;
}

void HttpDownLoad::Run(std::string url, std::string savePath) {
    std::error_code ec;
    std::filesystem::path path(savePath);
    if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), ec);
    int fd = open(savePath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) {
        SetError(fmt::format("cannot open {}", savePath));
        Log::Error("download: cannot open {}", savePath);
        failed_ = true;
        return;
    }
    auto fail = [&](std::string why) {
        Log::Error("download of {} failed: {}", url, why);
        SetError(std::move(why));
        failed_.store(true, std::memory_order_release);
    };

    while (!isStop) {
        HeadAnswer head = Head(url, stallSeconds, &isStop);
        if (isStop) break;
        if (head.answered && head.status == 404) {
            fail("404 not found");
            break;
        }
        if (!head.answered || head.status >= 400) {
            SetError(head.answered ? fmt::format("length query answered {}", head.status) : head.error);
            if (!Pause()) break;
            continue;
        }
        Transfer t;
        t.owner = this;
        t.fd = fd;
        t.total = head.length;
        t.progress = &progress_;
        t.stallLimit = std::chrono::seconds(std::max(1, stallSeconds));
        t.lastChange = std::chrono::steady_clock::now();
        t.have = FileLength(fd);
        if (t.total >= 0 && t.have > t.total) {
            // Longer than the server's file: it is not that file, so fetch it again.
            if (ftruncate(fd, 0) != 0) {
                fail("cannot truncate the file");
                break;
            }
            t.have = 0;
        }
        if (t.total >= 0 && t.have == t.total) {
            progress_ = 1.0f;
            done_.store(true, std::memory_order_release);
            break;
        }
        if (t.total > 0) progress_ = static_cast<float>(static_cast<double>(t.have) / static_cast<double>(t.total));

        CurlPtr curl = NewCurl(url, stallSeconds);
        if (!curl) {
            SetError("no request could be made");
            if (!Pause()) break;
            continue;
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
        if (isStop) break;
        if (t.writeFailed) {
            fail(fmt::format("cannot write {}", savePath));
            break;
        }
        if (t.status == 404) {
            fail("404 not found");
            break;
        }
        if (t.restart && ftruncate(fd, 0) != 0) {
            fail("cannot truncate the file");
            break;
        }
        if (t.status == 416 && t.total < 0) {
            // Nothing past our length, and no length to compare with: fetch the whole file again.
            if (ftruncate(fd, 0) != 0) {
                fail("cannot truncate the file");
                break;
            }
        }
        bool complete = code == CURLE_OK && t.accepted;
        if (t.total >= 0 ? t.have == t.total : complete) {
            if (t.total < 0) t.total = t.have;
            progress_ = 1.0f;
            done_.store(true, std::memory_order_release);
            break;
        }
        if (t.total >= 0 && t.have > t.total) {
            // The server sent more than it announced: the file is not trustworthy, start over.
            if (ftruncate(fd, 0) != 0) {
                fail("cannot truncate the file");
                break;
            }
        }
        SetError(t.stalled          ? std::string("the connection stalled")
                 : code != CURLE_OK ? std::string(curl_easy_strerror(code))
                                    : fmt::format("answered {}", t.status));
        if (!Pause()) break;
    }
    close(fd);
}

GARRISON_REFLECT(HttpDownLoad) {
    r.Property("isDone", [](HttpDownLoad& d) { return d.isDone(); });
    r.Property("progress", [](HttpDownLoad& d) { return d.progress(); });
    r.Property("isFailed", [](HttpDownLoad& d) { return d.isFailed(); });
    r.Property("error", [](HttpDownLoad& d) { return d.error(); });
    r.Property(
        "isStop", [](HttpDownLoad& d) { return d.isStop.load(); }, [](HttpDownLoad& d, bool v) { d.isStop = v; });
    r.Field("stallSeconds", &HttpDownLoad::stallSeconds);
    r.Field("retryDelayMs", &HttpDownLoad::retryDelayMs);
    r.Method("DownLoad", &HttpDownLoad::DownLoad);
    r.Method("Close", &HttpDownLoad::Close);
    r.Method("GetLength", &HttpDownLoad::GetLength);
    r.Static("UrlIsExist", &HttpDownLoad::UrlIsExist);
}

} // namespace garrison
