#pragma once
// The local server's HTTP/1.1 side: one coroutine a connection, GET and HEAD only, keep-alive, single byte
// ranges, and the faults that tests switch on. The master and the resource server are two sites of it, each a
// handler from request to answer; what goes on the wire (ranges, cuts, flipped bytes, delays, error pages) is
// decided here, the same for both.

#include <asio/awaitable.hpp>
#include <asio/ip/tcp.hpp>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace garrison::tool {

struct HttpRequest {
    std::string method;
    std::string target;                         // as sent: path and query
    std::string path;                           // percent-decoded, without the query
    std::map<std::string, std::string> query;   // form-decoded fields of the query
    std::map<std::string, std::string> headers; // names in lower case

    std::string Header(const std::string& lowerName) const;
};

// An answer before ranges and faults: a text body, or the bytes of a file.
struct HttpAnswer {
    int status = 200;
    std::string contentType = "text/plain; charset=utf-8";
    std::string body;
    std::filesystem::path file; // when not empty, the body is this file's bytes
};

// A fault concerns the requests whose decoded path equals `pattern`, or starts with it when it ends in "*".
struct HttpFault {
    enum class Kind { Cut, IgnoreRanges, Flip, Error, Delay };
    Kind kind = Kind::Cut;
    std::string pattern;
    int64_t value = 0; // Cut: body bytes sent before closing; Flip: offset of the byte; Error: status; Delay: ms
    std::string body;  // Error: the page
    int times = -1;    // how many more matching requests it concerns; negative: every one

    bool Matches(std::string_view path) const;
};

// The request's range against a body of `size` bytes: [begin, end).
struct ByteRange {
    enum class Kind { Whole, Part, Unsatisfiable };
    Kind kind = Kind::Whole;
    uint64_t begin = 0;
    uint64_t end = 0;
};
// A Range header of one byte range ("bytes=a-b", "bytes=a-", "bytes=-n"); several ranges, another unit or
// a malformed value are answered with the whole body, as a server may.
ByteRange ParseRange(std::string_view header, uint64_t size);

// Percent-decoding; `plusIsSpace` for the form encoding of query fields. Nullopt on a broken escape.
std::optional<std::string> PercentDecode(std::string_view text, bool plusIsSpace);

// The target with the values of secret query fields (names holding "token" or "passw") written as "***".
std::string MaskSecrets(std::string_view target);

struct HttpSite {
    std::string name;                                     // in the request log: "master", "resource"
    std::function<HttpAnswer(const HttpRequest&)> answer; // the site's own answers
    std::vector<HttpFault>* faults = nullptr;             // shared by the sites; one thread uses them
};

asio::awaitable<void> ServeHttpConnection(asio::ip::tcp::socket socket, HttpSite& site);

} // namespace garrison::tool
