/*
 * Runs a real TCP listener inside the test process. One thread accepts connections, and a further
 * thread for each connection reads a request head, records it, asks the test's handler for raw
 * bytes and sends them. Handlers therefore run on connection threads, possibly several at once, so
 * state they capture must be atomic or locked. The static helpers build ordinary answers that a
 * handler can return as they are, or cut, stall or alter first. A connection carries one request,
 * which is why the built answers announce that it closes.
 */
#pragma once
// A tiny HTTP/1.1 server on the loopback address with full control over each answer (status, ranges, stalls,
// dropped connections), for the downloader's tests.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace garrison::testing {

struct HttpRequest {
    std::string method;
    std::string path;
    int64_t rangeStart = -1; // from "Range: bytes=N-"
};

struct HttpAnswer {
    std::string bytes;     // everything sent on the connection (empty: close without an answer)
    size_t stallAfter = 0; // when > 0: send this many bytes, then hold the connection until the server stops
};

class LoopbackServer {
public:
    using Handler = std::function<HttpAnswer(const HttpRequest&)>;

    explicit LoopbackServer(Handler handler) : handler_(std::move(handler)) {
        listen_ = socket(AF_INET, SOCK_STREAM, 0);
        int one = 1;
        setsockopt(listen_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(listen_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        socklen_t len = sizeof addr;
        // The port was left 0 in the zeroed address, so bind let the kernel choose a free one; it
        // is read back here for Url.
        getsockname(listen_, reinterpret_cast<sockaddr*>(&addr), &len);
        port = ntohs(addr.sin_port);
        listen(listen_, 64);
        // Started after listen, so a client can connect as soon as the constructor returns, and in
        // the body, when the mutex and vectors declared after the thread already exist.
        acceptor_ = std::thread([this] { Accept(); });
    }

    ~LoopbackServer() {
        // Set first, because it ends the wait of stalled connections; without it the joins below
        // would hang on them.
        stop_ = true;
        // On Linux this wakes an accept blocked on the socket, which close alone does not do.
        shutdown(listen_, SHUT_RDWR);
        close(listen_);
        // Joined before the loop, so nothing can append to connections_ while it is walked without
        // the lock.
        acceptor_.join();
        for (auto& t : connections_)
            t.join();
    }

    std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port) + path; }

    std::vector<HttpRequest> Requests() {
        std::lock_guard lock(lock_);
        return requests_;
    }
    std::vector<HttpRequest> Gets() {
        std::vector<HttpRequest> out;
        for (auto& r : Requests())
            if (r.method == "GET") out.push_back(r);
        return out;
    }

    // A normal answer for `body`: 200, or 206 from the requested start; HEAD gets the headers only.
    static HttpAnswer Serve(const std::string& body, const HttpRequest& req, bool honourRange = true) {
        std::string head;
        std::string payload = body;
        if (honourRange && req.rangeStart >= 0) {
            // A start equal to the size leaves no byte to send: 300000 of a 300000-byte body gives
            // 416, with the size in Content-Range.
            if (req.rangeStart >= static_cast<int64_t>(body.size()))
                return {"HTTP/1.1 416 Range Not Satisfiable\r\nContent-Range: bytes */" + std::to_string(body.size()) +
                        "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n"};
            payload = body.substr(static_cast<size_t>(req.rangeStart));
            head = "HTTP/1.1 206 Partial Content\r\nContent-Range: bytes " + std::to_string(req.rangeStart) + "-" +
                   std::to_string(body.size() - 1) + "/" + std::to_string(body.size()) + "\r\n";
        } else {
            head = "HTTP/1.1 200 OK\r\n";
        }
        // Counted from the payload for HEAD too, so a length probe learns the size although no
        // body follows.
        head += "Content-Length: " + std::to_string(payload.size()) + "\r\nConnection: close\r\n\r\n";
        return {req.method == "HEAD" ? head : head + payload};
    }
    static HttpAnswer Status(int code, const std::string& body = "error page") {
        std::string head = "HTTP/1.1 " + std::to_string(code) + " X\r\nContent-Length: " + std::to_string(body.size()) +
                           "\r\nConnection: close\r\n\r\n";
        return {head + body};
    }

    int port = 0;

private:
    void Accept() {
        while (!stop_) {
            int fd = accept(listen_, nullptr, nullptr);
            if (fd < 0) return;
            std::lock_guard lock(lock_);
            connections_.emplace_back([this, fd] { Serve(fd); });
        }
    }

    void Serve(int fd) {
        std::string in;
        char buf[4096];
        while (in.find("\r\n\r\n") == std::string::npos) {
            ssize_t n = recv(fd, buf, sizeof buf, 0);
            if (n <= 0) {
                close(fd);
                return;
            }
            in.append(buf, static_cast<size_t>(n));
        }
        HttpRequest req;
        size_t sp1 = in.find(' '), sp2 = in.find(' ', sp1 + 1);
        req.method = in.substr(0, sp1);
        req.path = in.substr(sp1 + 1, sp2 - sp1 - 1);
        size_t range = in.find("Range: bytes=");
        // Parsing stops at the first non-digit, so "bytes=150000-" gives 150000; 13 is the length
        // of the searched text.
        if (range != std::string::npos) req.rangeStart = std::stoll(in.substr(range + 13));
        {
            // Logged before the handler runs, so a request is visible while its answer stalls, and
            // the lock is released before test code is called.
            std::lock_guard lock(lock_);
            requests_.push_back(req);
        }
        HttpAnswer answer = handler_(req);
        // The minimum keeps a stallAfter beyond the answer's end from reading past it.
        size_t limit = answer.stallAfter > 0 ? std::min(answer.stallAfter, answer.bytes.size()) : answer.bytes.size();
        size_t sent = 0;
        while (sent < limit) {
            // With MSG_NOSIGNAL a client that has gone gives an error here instead of a SIGPIPE
            // that would end the test program.
            ssize_t n = send(fd, answer.bytes.data() + sent, limit - sent, MSG_NOSIGNAL);
            if (n <= 0) break;
            sent += static_cast<size_t>(n);
        }
        if (answer.stallAfter > 0)
            while (!stop_)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
        // Ends the sending side, then reads until the client closes; closing with unread input
        // could reset the connection and lose the end of the answer.
        shutdown(fd, SHUT_WR);
        while (recv(fd, buf, sizeof buf, 0) > 0) {
        }
        close(fd);
    }

    Handler handler_;
    int listen_ = -1;
    std::atomic<bool> stop_{false};
    std::thread acceptor_;
    std::mutex lock_;
    std::vector<std::thread> connections_;
    std::vector<HttpRequest> requests_;
};

} // namespace garrison::testing
