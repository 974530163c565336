#pragma once
// TCPPeer: the game-server client. The game makes it around its packet sink, connects, sends framed packets and
// closes; the client cuts the incoming stream into bodies and hands each body, and each connection event, to the
// sink on the I/O thread that noticed it (see NetPacket for the frame and the marks).
//
// Threads. Connect, Reconnect, Send and Close are the game's, normally on the main thread, and never wait on the
// network: names are resolved, connections made and bytes moved on the client's I/O threads. The client's lock
// (recursive: the sink may call back in) guards Connect, Close, the connect completion and the whole read chain,
// which is strictly sequential; each completion starts the next read while holding it. Send takes only the
// socket's lock. A completion acts only while its connection is still the current one, so nothing of an old
// connection reaches a new one, and a closed client posts nothing more for the connection it closed.

#include "scripthost/network_manager_adapter.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <system_error>
#include <vector>

namespace garrison::ClientNetwork {

class NetPacket;
class PeerSocket;

class TCPPeer : public std::enable_shared_from_this<TCPPeer> {
public:
    enum class SocketState { Connecting = 0, Connected = 1, Error = 2, Closed = 3 };

    static constexpr int16_t SendTimeout = 5000;     // milliseconds a write may take before it counts as lost
    static constexpr int16_t ReceiveTimeout = 15000; // for callers; reads have no time-out

    explicit TCPPeer(std::shared_ptr<NetworkManagerAdapter> netMgr);
    ~TCPPeer();
    TCPPeer(const TCPPeer&) = delete;
    TCPPeer& operator=(const TCPPeer&) = delete;

    // Closes the current connection (posting nothing for it) and opens a new one to `ip` (a literal address,
    // else a name whose first IPv4 address is tried); the outcome arrives as "OnConnected" or "OnConnectFailed".
    void Connect(const std::string& ip, int32_t port);
    // Connects to the configured login server.
    void Reconnect();
    // Queues `packet.bytes` on `sk`; does nothing for a socket that is not connected or a packet never framed.
    void Send(const std::shared_ptr<PeerSocket>& sk, const std::shared_ptr<NetPacket>& packet);
    // Shuts the current connection down and forgets it; no event. Nothing when there is none.
    void Close();
    // Start the next read of the length field or of the body; the read chain calls them itself, and a call while
    // a read is pending, or once the connection is lost, does nothing.
    void ReceiveHeader();
    void ReceiveBody();
    // Hands an event packet of `msg` about `sk` to the sink, on the calling thread.
    void AddInternalPacket(const std::string& msg, const std::shared_ptr<PeerSocket>& sk);

    std::shared_ptr<PeerSocket> mSocket() const;
    void set_mSocket(std::shared_ptr<PeerSocket> socket);
    const std::shared_ptr<NetPacket>& mPacket() const { return packet_; }
    // What the game sees of mPacket: a copy of the read state, taken under the client's lock. The read chain fills
    // mPacket's own buffers (from the connection's incoming buffer, under that lock), so the game must never hold
    // or replace them.
    std::shared_ptr<NetPacket> ReadStateCopy();
    const std::shared_ptr<NetworkManagerAdapter>& networkMgr() const { return sink_; }
    SocketState mState() const { return state_; }

    std::atomic<bool> isSendSuccess{true};
    std::atomic<bool> connectSucFlag{false};

private:
    struct Handlers; // the completions, which reach the private steps below

    void StartConnect(const std::string& address, int32_t port); // `address` is a literal one
    void ConnectCannotStart(const std::string& why);
    void ConnectDone(const std::shared_ptr<PeerSocket>& sk, const std::error_code& error);
    void HeaderDone(const std::shared_ptr<PeerSocket>& sk, const std::error_code& error, size_t n);
    void BodyDone(const std::shared_ptr<PeerSocket>& sk, const std::error_code& error, size_t n);
    void StartWrite(const std::shared_ptr<PeerSocket>& sk);
    void WriteSome(const std::shared_ptr<PeerSocket>& sk);
    void WriteDone(const std::shared_ptr<PeerSocket>& sk, const std::error_code& error, size_t n);
    void WriteTimedOut(const std::shared_ptr<PeerSocket>& sk, uint64_t write);
    // Appends the n bytes that sk's read received to `buffer` (the packet's length field or body) at readLength.
    void TakeReceived(const PeerSocket& sk, std::vector<uint8_t>& buffer, size_t n);
    void DeliverBody(const std::shared_ptr<PeerSocket>& sk);
    void LostWithNoData(const std::shared_ptr<PeerSocket>& sk, const char* line);
    void BadLength(const std::shared_ptr<PeerSocket>& sk, int length);
    void SocketFailure(const std::shared_ptr<PeerSocket>& sk, const std::error_code& error);
    void Post(const std::shared_ptr<NetPacket>& packet);
    bool IsCurrent(const std::shared_ptr<PeerSocket>& sk) const;

    std::shared_ptr<NetworkManagerAdapter> sink_;
    std::shared_ptr<NetPacket> packet_;
    std::atomic<SocketState> state_{SocketState::Closed};

    std::recursive_mutex lock_; // the client's lock
    uint64_t attempt_ = 0;      // under the lock: each Connect and Close starts a new one, so late resolves die

    mutable std::mutex socketLock_; // guards only the pointer below; nothing is called while holding it
    std::shared_ptr<PeerSocket> socket_;
};

} // namespace garrison::ClientNetwork
