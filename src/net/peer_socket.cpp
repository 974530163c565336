/*
 * Runs the I/O context on which every connection's operations complete, and closes a connection so
 * that its pending completions can tell why they ended.
 */
#include "net/peer_socket.h"

#include "engine/reflect.h"

#include <asio/executor_work_guard.hpp>

#include <thread>

namespace garrison::ClientNetwork {
namespace {

// One thread: the read chain is sequential anyway, and a hand-over between threads would cost every packet a
// wake-up.
constexpr int kSocketThreads = 1;

class SocketThreads {
public:
    // Without the guard, run() would return as soon as no operation was pending, and later
    // completions would never be called.
    SocketThreads() : work_(asio::make_work_guard(io_)) {
        for (int i = 0; i < kSocketThreads; ++i)
            threads_.emplace_back([this] { io_.run(); });
    }
    ~SocketThreads() {
        work_.reset();
        io_.stop();
        for (std::thread& t : threads_)
            t.join();
    }
    asio::io_context io_{kSocketThreads};

private:
    asio::executor_work_guard<asio::io_context::executor_type> work_;
    std::vector<std::thread> threads_;
};

} // namespace

asio::io_context& SocketLayer() {
    static SocketThreads threads;
    return threads.io_;
}

void PeerSocket::Abandon() {
    std::lock_guard guard(lock);
    // Set before the close, so that a completion aborted by it already finds the flag and reports
    // no failure.
    abandoned = true;
    connected = false;
    asio::error_code ignored;
    socket.shutdown(asio::ip::tcp::socket::shutdown_both, ignored);
    socket.close(ignored);
    writeTimer.cancel();
}

GARRISON_REFLECT(ClientNetwork::PeerSocket) {
    r.Property("Connected", &PeerSocket::Connected);
}

} // namespace garrison::ClientNetwork
