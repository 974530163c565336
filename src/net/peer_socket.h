#pragma once
// PeerSocket: one TCP connection of the game-server client, as the game holds it (TCPPeer.mSocket, the socket of
// an event packet) and passes it back to TCPPeer.Send.
//
// Its lock is taken by every start of an operation on the connection, the rest of a packet's write too, and by
// the send queue; a path that also holds the client's lock takes the client's first. Writes go out one at a time
// from the queue, so packets sent from several threads leave whole and in the order in which their sends took
// the lock.

#include <asio/io_context.hpp>
#include <asio/ip/tcp.hpp>
#include <asio/steady_timer.hpp>

#include <atomic>
#include <cstdint>
#include <deque>
#include <mutex>
#include <vector>

namespace garrison::ClientNetwork {

// The client's I/O threads: every connection's operations complete on them.
asio::io_context& SocketLayer();

class PeerSocket {
public:
    PeerSocket() : socket(SocketLayer()), writeTimer(SocketLayer()) {}

    // Whether the connection reports itself connected: from a made connection until it is lost, fails or closes.
    bool Connected() const { return connected; }
    // Shuts the connection down both ways and closes it, ignoring failures; its pending operations end as
    // aborted (the queued writes are dropped by the write that completes so), and `abandoned` tells their
    // completions that this was the client's doing. Takes the lock.
    void Abandon();

    asio::ip::tcp::socket socket;
    std::recursive_mutex lock;
    std::atomic<bool> connected{false};
    std::atomic<bool> abandoned{false};
    bool reading = false; // under the client's lock: a read of this connection is pending
    // What the pending read receives. The socket layer fills it outside every lock, so only that read's
    // completion looks at it, and copies it into the client's packet under the client's lock.
    std::vector<uint8_t> incoming;

    // The send queue, under the lock: the head is being written while `writing`.
    std::deque<std::vector<uint8_t>> writes;
    bool writing = false;
    size_t written = 0;            // bytes of the head of the queue that have left
    uint64_t writeSerial = 0;      // counts the writes started, so that a late time-out knows its own
    asio::steady_timer writeTimer; // the write time-out of the head of the queue
};

} // namespace garrison::ClientNetwork
