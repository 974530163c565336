#pragma once
// The game-server client's tests: a game server on the loopback address whose every byte the test writes itself,
// and the test game assembly (NetGame.cs) driving the client through the contract, as a downloaded one does.

#include "engine/log.h"
#include "engine/reflect.h"
#include "engine/value.h"
#include "scripthost/script_host_manager.h"
#include "test_files.h"
#include "world_fixture.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace garrison::testing {

// One accepted connection of the loopback server. Bytes written leave at once (no coalescing), so the client
// sees them in the pieces the test wrote.
class ServerConnection {
public:
    explicit ServerConnection(int fd) : fd_(fd) {}
    ServerConnection(ServerConnection&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
    ~ServerConnection() {
        if (fd_ >= 0) ::close(fd_);
    }
    bool Valid() const { return fd_ >= 0; }

    void Write(const std::string& bytes) {
        for (size_t at = 0; at < bytes.size();) {
            ssize_t n = ::send(fd_, bytes.data() + at, bytes.size() - at, MSG_NOSIGNAL);
            ASSERT_GT(n, 0) << "the client's end is gone";
            at += static_cast<size_t>(n);
        }
    }
    // Writes each piece alone, with a pause between, so that each arrives as a read of its own.
    void WriteInPieces(const std::vector<std::string>& pieces) {
        for (const std::string& piece : pieces) {
            Write(piece);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
    // Exactly `n` bytes, or what arrived before the client closed or two seconds passed.
    std::string Read(size_t n) {
        std::string out;
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        while (out.size() < n && std::chrono::steady_clock::now() < deadline) {
            pollfd p{fd_, POLLIN, 0};
            if (::poll(&p, 1, 50) <= 0) continue;
            char buffer[4096];
            ssize_t got = ::recv(fd_, buffer, std::min(sizeof buffer, n - out.size()), 0);
            if (got <= 0) break;
            out.append(buffer, static_cast<size_t>(got));
        }
        return out;
    }
    // Whether the client has closed its end: a read finds the end of the stream (or a reset) within a second.
    bool ClientClosed() {
        pollfd p{fd_, POLLIN, 0};
        if (::poll(&p, 1, 1000) <= 0) return false;
        char byte;
        return ::recv(fd_, &byte, 1, MSG_DONTWAIT) <= 0;
    }
    void CloseOrderly() {
        ::shutdown(fd_, SHUT_RDWR);
        ::close(fd_);
        fd_ = -1;
    }
    // Closes with a reset instead of the orderly end of the stream.
    void Reset() {
        linger hard{1, 0};
        ::setsockopt(fd_, SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
        ::close(fd_);
        fd_ = -1;
    }

private:
    int fd_;
};

class LoopbackServer {
public:
    // `receiveBuffer` > 0 makes each accepted connection's receive buffer that small.
    explicit LoopbackServer(int receiveBuffer = 0) {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        int yes = 1;
        ::setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        if (receiveBuffer > 0) ::setsockopt(fd_, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(fd_, 8);
        socklen_t size = sizeof address;
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &size);
        port = ntohs(address.sin_port);
    }
    ~LoopbackServer() { ::close(fd_); }

    // The next connection, within two seconds; an invalid one when none came.
    ServerConnection Accept() {
        pollfd p{fd_, POLLIN, 0};
        if (::poll(&p, 1, 2000) <= 0) return ServerConnection(-1);
        int fd = ::accept(fd_, nullptr, nullptr);
        int yes = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
        return ServerConnection(fd);
    }

    int port = 0;

private:
    int fd_;
};

// A frame as the server writes it: the 16-bit big-endian length that counts itself, then the body.
inline std::string Frame(const std::string& body) {
    const size_t length = body.size() + 2;
    return std::string{static_cast<char>(length >> 8), static_cast<char>(length & 0xFF)} + body;
}

// Waits up to `seconds` for `done`, checking every millisecond.
inline bool WaitUntil(const std::function<bool()>& done, double seconds = 3) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

class NetTest : public WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        ScriptHostManager::Reset();
        ScriptHostManager::InstanceAppDomain(ReadBytes(GARRISON_NET_FIXTURE),
                                             ReadBytes(std::string(GARRISON_NET_FIXTURE) + ".mdb"));
        Game("Start");
    }
    void TearDown() override {
        Game("Close");
        ScriptHostManager::Reset();
        WorldTest::TearDown();
    }

    // A static method of the game's NetGame.
    static Value Game(std::string name, std::vector<Value> args = {}) {
        auto steps = std::array{InvokeStack{std::move(name), InvokeType::Method,
                                            std::make_shared<std::vector<Value>>(std::move(args)), nullptr}};
        return ScriptHostManager::Invoke(std::string_view("NetGame"), steps);
    }
    static void Connect(int port, const std::string& ip = "127.0.0.1") {
        Game("Connect", {Value::Text(ip), Value::Number(TypeOf<int32_t>(), port)});
    }
    static void Send(const std::string& body) { Game("Send", {Value::Text(body)}); }
    static int Count() { return static_cast<int>(Game("Count").AsInt()); }
    static std::string State() { return Game("State").AsString(); }
    // Waits until the manager holds `n` packets, then takes them.
    static std::string Take(int n) {
        EXPECT_TRUE(WaitUntil([n] { return Count() >= n; })) << "only " << Count() << " of " << n << " packets";
        return Game("Take").AsString();
    }
    // Whatever arrives within `seconds`; for checking that nothing does.
    static std::string TakeAfter(double seconds) {
        std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
        return Game("Take").AsString();
    }

    // Connects to `server` and returns its end, with the connection's events taken.
    ServerConnection Connected(LoopbackServer& server) {
        Connect(server.port);
        ServerConnection connection = server.Accept();
        EXPECT_TRUE(connection.Valid());
        EXPECT_EQ(Take(2), "OnConnected@current;SDKWaitConnect@current");
        return connection;
    }
};

} // namespace garrison::testing
