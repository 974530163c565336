#include "serve_http.h"

#include "files.h"

#include <asio/read.hpp>
#include <asio/read_until.hpp>
#include <asio/redirect_error.hpp>
#include <asio/steady_timer.hpp>
#include <asio/streambuf.hpp>
#include <asio/use_awaitable.hpp>
#include <asio/write.hpp>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <fstream>
#include <iostream>

namespace garrison::tool {

namespace {

using asio::ip::tcp;

constexpr size_t kMaxHead = 16 * 1024; // request line and headers
constexpr size_t kMaxBody = 1 << 20;   // a request body is read and dropped
constexpr size_t kChunk = 64 * 1024;   // bytes read from a file and written at a time
constexpr char kHeadEnd[] = "\r\n\r\n";

std::string_view Trim(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r'))
        text.remove_suffix(1);
    return text;
}

std::optional<uint64_t> Number(std::string_view text) {
    uint64_t value = 0;
    if (text.empty()) return std::nullopt;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

const char* Reason(int status) {
    switch (status) {
    case 200:
        return "OK";
    case 206:
        return "Partial Content";
    case 400:
        return "Bad Request";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 405:
        return "Method Not Allowed";
    case 413:
        return "Content Too Large";
    case 416:
        return "Range Not Satisfiable";
    case 431:
        return "Request Header Fields Too Large";
    case 500:
        return "Internal Server Error";
    case 501:
        return "Not Implemented";
    case 502:
        return "Bad Gateway";
    case 503:
        return "Service Unavailable";
    default:
        return "Status";
    }
}

// Parses the request line and headers of `head` (without the blank line); false on anything malformed.
bool ParseHead(std::string_view head, HttpRequest& request, std::string& version) {
    size_t lineEnd = head.find("\r\n");
    std::string_view line = head.substr(0, lineEnd);
    size_t space1 = line.find(' ');
    size_t space2 = line.rfind(' ');
    if (space1 == std::string_view::npos || space1 == space2) return false;
    request.method = std::string(line.substr(0, space1));
    request.target = std::string(line.substr(space1 + 1, space2 - space1 - 1));
    version = std::string(line.substr(space2 + 1));
    if (version.rfind("HTTP/1.", 0) != 0 || request.target.empty() || request.target[0] != '/') return false;

    std::string_view rest = lineEnd == std::string_view::npos ? std::string_view() : head.substr(lineEnd + 2);
    while (!rest.empty()) {
        size_t end = rest.find("\r\n");
        std::string_view field = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 2);
        size_t colon = field.find(':');
        if (colon == std::string_view::npos || colon == 0) return false;
        request.headers[Lower(std::string(field.substr(0, colon)))] = std::string(Trim(field.substr(colon + 1)));
    }

    size_t question = request.target.find('?');
    auto path = PercentDecode(std::string_view(request.target).substr(0, question), false);
    if (!path) return false;
    request.path = *path;
    if (question == std::string::npos) return true;
    std::string_view query = std::string_view(request.target).substr(question + 1);
    while (!query.empty()) {
        size_t amp = query.find('&');
        std::string_view pair = query.substr(0, amp);
        query = amp == std::string_view::npos ? std::string_view() : query.substr(amp + 1);
        if (pair.empty()) continue;
        size_t equals = pair.find('=');
        auto name = PercentDecode(pair.substr(0, equals), true);
        auto value =
            PercentDecode(equals == std::string_view::npos ? std::string_view() : pair.substr(equals + 1), true);
        if (!name || !value) return false;
        request.query[*name] = *value;
    }
    return true;
}

uint64_t BodySize(const HttpAnswer& answer) {
    if (answer.file.empty()) return answer.body.size();
    std::error_code ec;
    uint64_t size = std::filesystem::file_size(answer.file, ec);
    return ec ? 0 : size;
}

// The faults of `kind` that concern `path`; each that fires counts one of its times.
const HttpFault* Fire(std::vector<HttpFault>* faults, HttpFault::Kind kind, std::string_view path) {
    if (faults == nullptr) return nullptr;
    for (HttpFault& fault : *faults) {
        if (fault.kind != kind || fault.times == 0 || !fault.Matches(path)) continue;
        if (fault.times > 0) --fault.times;
        return &fault;
    }
    return nullptr;
}

std::string Head(int status, const HttpAnswer& answer, uint64_t length, const std::string& extra, bool close) {
    std::string head = "HTTP/1.1 " + std::to_string(status) + " " + Reason(status) + "\r\n";
    head += "Content-Type: " + answer.contentType + "\r\n";
    head += "Content-Length: " + std::to_string(length) + "\r\n";
    if (status == 200 || status == 206 || status == 416) head += "Accept-Ranges: bytes\r\n";
    head += extra;
    if (close) head += "Connection: close\r\n";
    return head + "\r\n";
}

// Writes bytes [begin, begin + count) of the answer's body, the byte at `flip` (an offset into the whole body)
// inverted.
asio::awaitable<void> WriteBody(tcp::socket& socket, const HttpAnswer& answer, uint64_t begin, uint64_t count,
                                std::optional<uint64_t> flip) {
    std::ifstream file;
    if (!answer.file.empty()) {
        file.open(answer.file, std::ios::binary);
        file.seekg(static_cast<std::streamoff>(begin));
    }
    std::string chunk;
    for (uint64_t at = begin; at < begin + count;) {
        size_t n = static_cast<size_t>(std::min<uint64_t>(kChunk, begin + count - at));
        if (answer.file.empty()) {
            chunk.assign(answer.body, static_cast<size_t>(at), n);
        } else {
            chunk.resize(n);
            file.read(chunk.data(), static_cast<std::streamsize>(n));
            if (static_cast<size_t>(file.gcount()) != n)
                throw std::runtime_error("short read of " + answer.file.string());
        }
        if (flip && *flip >= at && *flip < at + n) chunk[*flip - at] = static_cast<char>(~chunk[*flip - at]);
        co_await asio::async_write(socket, asio::buffer(chunk), asio::use_awaitable);
        at += n;
    }
}

// What of a body goes out, with what status and headers.
struct Slice {
    int status = 200;
    uint64_t begin = 0;
    uint64_t end = 0;
    std::string headers;
};

Slice Ranged(const ByteRange& wanted, uint64_t size) {
    if (wanted.kind == ByteRange::Kind::Part)
        return {206, wanted.begin, wanted.end,
                "Content-Range: bytes " + std::to_string(wanted.begin) + "-" + std::to_string(wanted.end - 1) + "/" +
                    std::to_string(size) + "\r\n"};
    if (wanted.kind == ByteRange::Kind::Unsatisfiable)
        return {416, 0, 0, "Content-Range: bytes */" + std::to_string(size) + "\r\n"};
    return {200, 0, size, ""};
}

// Answers one request; false when the connection is to be closed.
asio::awaitable<bool> Answer(tcp::socket& socket, HttpSite& site, const HttpRequest& request, bool keepAlive) {
    if (const HttpFault* delay = Fire(site.faults, HttpFault::Kind::Delay, request.path)) {
        asio::steady_timer timer(socket.get_executor(), std::chrono::milliseconds(delay->value));
        co_await timer.async_wait(asio::use_awaitable);
    }

    HttpAnswer answer;
    bool head = request.method == "HEAD";
    if (request.method != "GET" && !head) {
        answer = {405, "text/plain; charset=utf-8", "only GET and HEAD\n", {}};
    } else if (const HttpFault* error = Fire(site.faults, HttpFault::Kind::Error, request.path)) {
        answer = {static_cast<int>(error->value), "text/html; charset=utf-8", error->body, {}};
    } else {
        answer = site.answer(request);
    }

    uint64_t size = BodySize(answer);
    Slice slice{answer.status, 0, size, answer.status == 405 ? "Allow: GET, HEAD\r\n" : ""};
    std::string range = request.Header("range");
    if (slice.status == 200 && !head && !range.empty() &&
        !Fire(site.faults, HttpFault::Kind::IgnoreRanges, request.path))
        slice = Ranged(ParseRange(range, size), size);
    int status = slice.status;
    uint64_t begin = slice.begin;
    uint64_t end = slice.end;
    const std::string& extra = slice.headers;

    // Cuts and flips concern bodies only, so that the existence test before a download leaves them for the
    // download itself.
    uint64_t length = end - begin;
    uint64_t sent = head || status == 416 ? 0 : length;
    const HttpFault* cut = nullptr;
    std::optional<uint64_t> flip;
    if (sent > 0) {
        cut = Fire(site.faults, HttpFault::Kind::Cut, request.path);
        if (cut && static_cast<uint64_t>(cut->value) < sent)
            sent = static_cast<uint64_t>(cut->value);
        else
            cut = nullptr;
        if (const HttpFault* f = Fire(site.faults, HttpFault::Kind::Flip, request.path))
            flip = std::min<uint64_t>(static_cast<uint64_t>(f->value), size - 1);
    }

    std::cout << "serve: " << site.name << " " << request.method << " " << MaskSecrets(request.target) << " -> "
              << status << " " << length << (cut ? " (cut after " + std::to_string(sent) + ")" : "")
              << (flip ? " (byte " + std::to_string(*flip) + " flipped)" : "") << std::endl;

    std::string headText = Head(status, answer, length, extra, !keepAlive || cut);
    co_await asio::async_write(socket, asio::buffer(headText), asio::use_awaitable);
    co_await WriteBody(socket, answer, begin, sent, flip);
    co_return keepAlive && !cut;
}

asio::awaitable<void> Refuse(tcp::socket& socket, int status, const std::string& why) {
    HttpAnswer answer{status, "text/plain; charset=utf-8", why + "\n", {}};
    std::string text = Head(status, answer, answer.body.size(), "", true) + answer.body;
    co_await asio::async_write(socket, asio::buffer(text), asio::use_awaitable);
}

} // namespace

std::string HttpRequest::Header(const std::string& lowerName) const {
    auto it = headers.find(lowerName);
    return it == headers.end() ? std::string() : it->second;
}

bool HttpFault::Matches(std::string_view path) const {
    if (!pattern.empty() && pattern.back() == '*')
        return path.substr(0, pattern.size() - 1) == std::string_view(pattern).substr(0, pattern.size() - 1);
    return path == pattern;
}

ByteRange ParseRange(std::string_view header, uint64_t size) {
    ByteRange whole{ByteRange::Kind::Whole, 0, size};
    header = Trim(header);
    if (header.size() < 6 || Lower(std::string(header.substr(0, 6))) != "bytes=") return whole;
    std::string_view spec = Trim(header.substr(6));
    size_t dash = spec.find('-');
    if (spec.find(',') != std::string_view::npos || dash == std::string_view::npos) return whole;
    std::string_view first = Trim(spec.substr(0, dash));
    std::string_view last = Trim(spec.substr(dash + 1));
    ByteRange none{ByteRange::Kind::Unsatisfiable, 0, 0};
    if (first.empty()) { // the last n bytes
        auto n = Number(last);
        if (!n) return whole;
        if (*n == 0 || size == 0) return none;
        return {ByteRange::Kind::Part, size > *n ? size - *n : 0, size};
    }
    auto from = Number(first);
    if (!from) return whole;
    std::optional<uint64_t> to;
    if (!last.empty()) {
        to = Number(last);
        if (!to || *to < *from) return whole;
    }
    if (*from >= size) return none;
    return {ByteRange::Kind::Part, *from, to ? std::min(*to + 1, size) : size};
}

std::optional<std::string> PercentDecode(std::string_view text, bool plusIsSpace) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '+' && plusIsSpace) {
            out += ' ';
        } else if (c == '%') {
            if (i + 2 >= text.size()) return std::nullopt;
            unsigned value = 0;
            auto [end, error] = std::from_chars(text.data() + i + 1, text.data() + i + 3, value, 16);
            if (error != std::errc() || end != text.data() + i + 3) return std::nullopt;
            out += static_cast<char>(value);
            i += 2;
        } else {
            out += c;
        }
    }
    return out;
}

std::string MaskSecrets(std::string_view target) {
    size_t question = target.find('?');
    if (question == std::string_view::npos) return std::string(target);
    std::string out(target.substr(0, question + 1));
    std::string_view query = target.substr(question + 1);
    bool firstField = true;
    while (true) {
        size_t amp = query.find('&');
        std::string_view pair = query.substr(0, amp);
        size_t equals = pair.find('=');
        std::string name = Lower(std::string(pair.substr(0, equals)));
        if (!firstField) out += '&';
        firstField = false;
        bool secret = name.find("token") != std::string::npos || name.find("passw") != std::string::npos;
        out += secret && equals != std::string_view::npos ? std::string(pair.substr(0, equals + 1)) + "***"
                                                          : std::string(pair);
        if (amp == std::string_view::npos) break;
        query = query.substr(amp + 1);
    }
    return out;
}

asio::awaitable<void> ServeHttpConnection(tcp::socket socket, HttpSite& site) {
    try {
        std::string buffer;
        while (true) {
            std::error_code ec;
            size_t headSize = co_await asio::async_read_until(socket, asio::dynamic_buffer(buffer, kMaxHead), kHeadEnd,
                                                              asio::redirect_error(asio::use_awaitable, ec));
            if (ec == asio::error::not_found) co_await Refuse(socket, 431, "request head too large");
            if (ec) co_return;
            HttpRequest request;
            std::string version;
            bool parsed = ParseHead(std::string_view(buffer).substr(0, headSize - 4), request, version);
            buffer.erase(0, headSize);
            if (!parsed) {
                co_await Refuse(socket, 400, "malformed request");
                co_return;
            }
            if (!request.Header("transfer-encoding").empty()) {
                co_await Refuse(socket, 501, "request bodies in chunks are not read");
                co_return;
            }
            // A request body means nothing here; it is read and dropped so that the next request lines up.
            if (std::string length = request.Header("content-length"); !length.empty()) {
                auto n = Number(length);
                if (!n || *n > kMaxBody) {
                    co_await Refuse(socket, 413, "request body too large");
                    co_return;
                }
                if (buffer.size() < *n)
                    co_await asio::async_read(socket, asio::dynamic_buffer(buffer),
                                              asio::transfer_exactly(*n - buffer.size()), asio::use_awaitable);
                buffer.erase(0, static_cast<size_t>(*n));
            }
            std::string connection = Lower(request.Header("connection"));
            bool keepAlive = version == "HTTP/1.0" ? connection == "keep-alive" : connection != "close";
            if (!co_await Answer(socket, site, request, keepAlive)) break;
        }
        std::error_code ignored;
        socket.shutdown(tcp::socket::shutdown_both, ignored);
    } catch (const std::system_error&) {
        // The peer went away mid-answer: nothing to tell it.
    } catch (const std::exception& e) {
        std::cout << "serve: " << site.name << ": " << e.what() << std::endl;
    }
}

} // namespace garrison::tool
