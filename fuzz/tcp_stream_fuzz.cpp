// The game server's TCP stream, as the client cuts it into frames (a 16-bit big-endian length that counts itself,
// then the body). A loopback server writes the input to a connected client and closes: whatever the bytes, the
// client must follow them without a fault and notice the end of the stream (or refuse a length field) in time.

#include "fuzz_support.h"

#include "net/tcp_peer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <thread>

using namespace garrison;
using garrison::ClientNetwork::TCPPeer;

namespace {

using State = TCPPeer::SocketState;

constexpr auto kStreamEndWithin = std::chrono::seconds(5);

class Listener {
public:
    Listener() {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        int yes = 1;
        ::setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        fuzz::Check(::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0, "cannot bind");
        fuzz::Check(::listen(fd_, 4) == 0, "cannot listen");
        socklen_t length = sizeof address;
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length);
        port = ntohs(address.sin_port);
    }
    // The next connection, or -1 after two seconds.
    int Accept() const {
        pollfd p{fd_, POLLIN, 0};
        if (::poll(&p, 1, 2000) <= 0) return -1;
        return ::accept(fd_, nullptr, nullptr);
    }
    int port = 0;

private:
    int fd_ = -1;
};

bool WaitFor(TCPPeer& peer, State state) {
    const auto deadline = std::chrono::steady_clock::now() + kStreamEndWithin;
    while (peer.mState() != state) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return true;
}

// Writes what the client takes; a client that refused a length field closes its end, and the rest is dropped.
void WriteAll(int fd, const uint8_t* data, size_t size) {
    for (size_t at = 0; at < size;) {
        ssize_t n = ::send(fd, data + at, size - at, MSG_NOSIGNAL);
        if (n <= 0) return;
        at += static_cast<size_t>(n);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::QuietLog();
    static Listener listener;
    auto peer = std::make_shared<TCPPeer>(nullptr);
    peer->Connect("127.0.0.1", listener.port);
    const int server = listener.Accept();
    fuzz::Check(server >= 0, "the client did not connect");
    fuzz::Check(WaitFor(*peer, State::Connected), "the connection was not reported");
    WriteAll(server, data, size);
    ::shutdown(server, SHUT_WR);
    fuzz::Check(WaitFor(*peer, State::Error), "the client did not notice the end of the stream");
    peer->Close();
    ::close(server);
    return 0;
}
