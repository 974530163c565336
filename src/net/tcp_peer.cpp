#include "net/tcp_peer.h"

#include "common/config_data.h"
#include "engine/log.h"
#include "engine/reflect.h"
#include "net/net_packet.h"
#include "net/peer_socket.h"
#include "net/socket_errors.h"

#include <algorithm>
#include <chrono>
#include <limits>

namespace garrison::ClientNetwork {
namespace {

using tcp = asio::ip::tcp;

const char* StateName(TCPPeer::SocketState state) {
    switch (state) {
    case TCPPeer::SocketState::Connecting:
        return "Connecting";
    case TCPPeer::SocketState::Connected:
        return "Connected";
    case TCPPeer::SocketState::Error:
        return "Error";
    case TCPPeer::SocketState::Closed:
        return "Closed";
    }
    return "?";
}

const char* TrueFalse(bool b) {
    return b ? "True" : "False";
}

} // namespace

// Each completion holds its connection and only a weak reference to the client, which the game may drop while
// an operation is pending; the client's destructor then closes the connection.
struct TCPPeer::Handlers {
    static auto Connected(TCPPeer& peer, std::shared_ptr<PeerSocket> sk) {
        return [weak = peer.weak_from_this(), sk = std::move(sk)](const std::error_code& error) {
            if (auto self = weak.lock()) self->ConnectDone(sk, error);
        };
    }
    static auto Header(TCPPeer& peer, std::shared_ptr<PeerSocket> sk) {
        return [weak = peer.weak_from_this(), sk = std::move(sk)](const std::error_code& error, size_t n) {
            if (auto self = weak.lock()) self->HeaderDone(sk, error, n);
        };
    }
    static auto Body(TCPPeer& peer, std::shared_ptr<PeerSocket> sk) {
        return [weak = peer.weak_from_this(), sk = std::move(sk)](const std::error_code& error, size_t n) {
            if (auto self = weak.lock()) self->BodyDone(sk, error, n);
        };
    }
    static auto Written(TCPPeer& peer, std::shared_ptr<PeerSocket> sk) {
        return [weak = peer.weak_from_this(), sk = std::move(sk)](const std::error_code& error, size_t n) {
            if (auto self = weak.lock()) self->WriteDone(sk, error, n);
        };
    }
};

TCPPeer::TCPPeer(std::shared_ptr<NetworkManagerAdapter> netMgr)
    : sink_(std::move(netMgr)), packet_(std::make_shared<NetPacket>()) {}

TCPPeer::~TCPPeer() {
    if (socket_) socket_->Abandon();
}

std::shared_ptr<PeerSocket> TCPPeer::mSocket() const {
    std::lock_guard guard(socketLock_);
    return socket_;
}

void TCPPeer::set_mSocket(std::shared_ptr<PeerSocket> socket) {
    std::lock_guard guard(socketLock_);
    socket_ = std::move(socket);
}

bool TCPPeer::IsCurrent(const std::shared_ptr<PeerSocket>& sk) const {
    std::lock_guard guard(socketLock_);
    return socket_ != nullptr && socket_ == sk;
}

// ---- connecting ----

void TCPPeer::Connect(const std::string& ip, int32_t port) {
    Close();
    std::lock_guard guard(lock_);
    Log::Info("->>>start connect     ip:{}     port:{}", ip, port);
    asio::error_code error;
    asio::ip::make_address(ip, error);
    if (!error) {
        StartConnect(ip, port);
        return;
    }
    // A name is resolved on the I/O threads; a later Connect or Close makes this attempt stale. The socket is
    // of the IPv4 family, so only IPv4 addresses of the name can be reached.
    auto resolver = std::make_shared<tcp::resolver>(SocketLayer());
    resolver->async_resolve(
        tcp::v4(), ip, "",
        [weak = weak_from_this(), resolver, attempt = attempt_, port](const std::error_code& failure,
                                                                     const tcp::resolver::results_type& found) {
            auto self = weak.lock();
            if (!self) return;
            std::lock_guard guard(self->lock_);
            if (attempt != self->attempt_) return;
            if (failure || found.empty())
                self->ConnectCannotStart(failure ? failure.message() : "the name has no IPv4 address");
            else
                self->StartConnect(found.begin()->endpoint().address().to_string(), port);
        });
}

void TCPPeer::Reconnect() {
    Connect(ConfigData::IP_Extranet_Login, ConfigData::Port_Login);
}

void TCPPeer::StartConnect(const std::string& address, int32_t port) {
    const asio::ip::address to = asio::ip::make_address(address);
    if (!to.is_v4()) return ConnectCannotStart("an IPv6 address cannot be reached from an IPv4 socket");
    if (port < 0 || port > std::numeric_limits<uint16_t>::max())
        return ConnectCannotStart("port " + std::to_string(port) + " is out of range");
    auto sk = std::make_shared<PeerSocket>();
    asio::error_code error;
    sk->socket.open(tcp::v4(), error);
    if (error) return ConnectCannotStart(error.message());
    set_mSocket(sk);
    state_ = SocketState::Connecting;
    sk->socket.set_option(tcp::no_delay(true), error); // small packets leave at once
    if (error) return ConnectCannotStart(error.message());
    std::lock_guard socketGuard(sk->lock);
    sk->socket.async_connect(tcp::endpoint(to, static_cast<uint16_t>(port)), Handlers::Connected(*this, sk));
}

void TCPPeer::ConnectCannotStart(const std::string& why) {
    state_ = SocketState::Error;
    Log::Info("{}", why);
    AddInternalPacket("OnConnectFailed", nullptr);
}

void TCPPeer::ConnectDone(const std::shared_ptr<PeerSocket>& sk, const std::error_code& error) {
    std::lock_guard guard(lock_);
    if (!IsCurrent(sk)) return; // closed, or connected elsewhere, meanwhile
    if (error) {
        state_ = SocketState::Error;
        Log::Error("connect failed: {}", error.message());
        AddInternalPacket("OnConnectFailed", sk);
        return;
    }
    sk->connected = true;
    isSendSuccess = false;
    connectSucFlag = true;
    AddInternalPacket("OnConnected", sk);
    if (!IsCurrent(sk)) return; // the sink closed or reconnected
    state_ = SocketState::Connected;
    packet_->Reset(); // the new connection is read from the start of a frame
    ReceiveHeader();
    AddInternalPacket("SDKWaitConnect", sk);
    if (ConfigData::isResetLogin && IsCurrent(sk)) AddInternalPacket("OnInitLogin", sk);
}

void TCPPeer::Close() {
    std::lock_guard guard(lock_);
    ++attempt_;
    std::shared_ptr<PeerSocket> sk = mSocket();
    if (!sk) return;
    state_ = SocketState::Closed;
    sk->Abandon();
    set_mSocket(nullptr);
}

// ---- the read chain ----

void TCPPeer::ReceiveHeader() {
    std::lock_guard guard(lock_);
    if (state_ != SocketState::Connected) {
        Log::Error("接收包头时出现状态异常：{}", StateName(state_));
        return;
    }
    std::shared_ptr<PeerSocket> sk = mSocket();
    if (!sk || sk->reading || !sk->Connected()) return; // a lost connection is not read again
    NetPacket& p = *packet_;
    if (p.headBytes.size() != NetPacket::headLength) p.headBytes.assign(NetPacket::headLength, 0);
    if (p.readLength < 0 || p.readLength >= NetPacket::headLength) p.readLength = 0;
    sk->reading = true;
    sk->incoming.resize(static_cast<size_t>(NetPacket::headLength - p.readLength));
    std::lock_guard socketGuard(sk->lock);
    sk->socket.async_read_some(asio::buffer(sk->incoming), Handlers::Header(*this, sk));
}

void TCPPeer::HeaderDone(const std::shared_ptr<PeerSocket>& sk, const std::error_code& error, size_t n) {
    std::lock_guard guard(lock_);
    sk->reading = false;
    if (!IsCurrent(sk) || sk->abandoned) return;
    if (error == asio::error::eof || (!error && n == 0)) {
        state_ = SocketState::Error;
        return LostWithNoData(sk, "socket 断开? ");
    }
    if (error) return SocketFailure(sk, error);
    NetPacket& p = *packet_;
    TakeReceived(*sk, p.headBytes, n);
    if (p.readLength < NetPacket::headLength) return ReceiveHeader();
    p.readLength = 0;
    const int length = static_cast<int16_t>((p.headBytes[0] << 8) | p.headBytes[1]);
    if (length < NetPacket::headLength) return BadLength(sk, length);
    p.bodyBytes = std::vector<uint8_t>(static_cast<size_t>(length - NetPacket::headLength));
    if (p.bodyBytes.empty()) return DeliverBody(sk); // a read of nothing would look like a closed connection
    ReceiveBody();
}

void TCPPeer::ReceiveBody() {
    std::lock_guard guard(lock_);
    if (state_ != SocketState::Connected) {
        Log::Error("接收包体时出现状态异常：{}", StateName(state_));
        return;
    }
    std::shared_ptr<PeerSocket> sk = mSocket();
    NetPacket& p = *packet_;
    if (!sk || sk->reading || !sk->Connected()) return;
    if (p.readLength < 0 || static_cast<size_t>(p.readLength) >= p.bodyBytes.size()) return;
    sk->reading = true;
    sk->incoming.resize(p.bodyBytes.size() - static_cast<size_t>(p.readLength));
    std::lock_guard socketGuard(sk->lock);
    sk->socket.async_read_some(asio::buffer(sk->incoming), Handlers::Body(*this, sk));
}

void TCPPeer::BodyDone(const std::shared_ptr<PeerSocket>& sk, const std::error_code& error, size_t n) {
    std::lock_guard guard(lock_);
    sk->reading = false;
    if (!IsCurrent(sk) || sk->abandoned) return;
    if (error == asio::error::eof || (!error && n == 0)) {
        LostWithNoData(sk, "Socket断开? ");
        if (IsCurrent(sk)) state_ = SocketState::Error;
        return;
    }
    if (error) return SocketFailure(sk, error);
    NetPacket& p = *packet_;
    TakeReceived(*sk, p.bodyBytes, n);
    if (static_cast<size_t>(p.readLength) < p.bodyBytes.size()) return ReceiveBody();
    DeliverBody(sk);
}

// The read state the game may copy at any time (ReadStateCopy) changes only here, under the client's lock.
void TCPPeer::TakeReceived(const PeerSocket& sk, std::vector<uint8_t>& buffer, size_t n) {
    NetPacket& p = *packet_;
    std::copy_n(sk.incoming.begin(), n, buffer.begin() + p.readLength);
    p.readLength += static_cast<int32_t>(n);
}

// The delivered packet takes the body array itself; the next length field gets a new one.
void TCPPeer::DeliverBody(const std::shared_ptr<PeerSocket>& sk) {
    Post(std::make_shared<NetPacket>(std::move(packet_->bodyBytes)));
    packet_->readLength = 0;
    if (IsCurrent(sk)) ReceiveHeader();
}

// The peer closed the connection in order: it no longer reports itself connected, so this is "OnLost".
void TCPPeer::LostWithNoData(const std::shared_ptr<PeerSocket>& sk, const char* line) {
    sk->connected = false;
    Log::Error("{}{}", line, TrueFalse(sk->Connected()));
    AddInternalPacket("OnLost", sk);
}

// No body size can be taken from such a length field, and the stream cannot be followed past it.
void TCPPeer::BadLength(const std::shared_ptr<PeerSocket>& sk, int length) {
    state_ = SocketState::Error;
    Log::Error("length field {} describes no body; closing the connection", length);
    sk->Abandon();
    AddInternalPacket("OnNetException", sk);
}

void TCPPeer::SocketFailure(const std::shared_ptr<PeerSocket>& sk, const std::error_code& error) {
    if (sk->abandoned) return; // closed by the client itself: nothing failed
    sk->connected = false;
    state_ = SocketState::Error;
    const SocketError named = SocketErrorOf(error);
    Log::Error("{},{}", named.code, named.name);
    AddInternalPacket(named.code == SocketError::kTimedOut ? "OnLost" : "OnNetException", mSocket());
}

// ---- sending ----

void TCPPeer::Send(const std::shared_ptr<PeerSocket>& sk, const std::shared_ptr<NetPacket>& packet) {
    if (!sk || !packet || packet->bytes.empty()) return;
    std::lock_guard guard(sk->lock);
    if (!sk->Connected()) return;
    isSendSuccess = true;
    sk->writes.push_back(packet->bytes); // the game may frame its packet again while this one is on its way
    if (!sk->writing) StartWrite(sk);
}

// Under the socket's lock.
void TCPPeer::StartWrite(const std::shared_ptr<PeerSocket>& sk) {
    sk->writing = true;
    sk->written = 0;
    const uint64_t write = ++sk->writeSerial;
    sk->writeTimer.expires_after(std::chrono::milliseconds(SendTimeout));
    sk->writeTimer.async_wait([weak = weak_from_this(), sk, write](const std::error_code& error) {
        if (error) return;
        if (auto self = weak.lock()) self->WriteTimedOut(sk, write);
    });
    WriteSome(sk);
}

// Under the socket's lock, like every start of an operation on the connection, so that none of them runs while
// another thread closes it.
void TCPPeer::WriteSome(const std::shared_ptr<PeerSocket>& sk) {
    const std::vector<uint8_t>& head = sk->writes.front();
    sk->socket.async_write_some(asio::buffer(head.data() + sk->written, head.size() - sk->written),
                                Handlers::Written(*this, sk));
}

void TCPPeer::WriteDone(const std::shared_ptr<PeerSocket>& sk, const std::error_code& error, size_t n) {
    {
        std::lock_guard guard(sk->lock);
        if (!error && !sk->abandoned) {
            sk->written += n;
            if (sk->written < sk->writes.front().size()) return WriteSome(sk); // the rest of the packet
        }
        sk->writeTimer.cancel();
        sk->writing = false;
        if (error || sk->abandoned) {
            sk->writes.clear(); // the stream is broken: what is queued behind cannot follow
        } else {
            sk->writes.pop_front();
            if (!sk->writes.empty()) StartWrite(sk);
        }
    }
    if (sk->abandoned || !IsCurrent(sk)) return;
    if (error) return SocketFailure(sk, error);
    isSendSuccess = false;
}

// A write that has not ended within SendTimeout: the connection is as good as lost, so it is closed, which ends
// the write and the pending read without further events.
void TCPPeer::WriteTimedOut(const std::shared_ptr<PeerSocket>& sk, uint64_t write) {
    {
        std::lock_guard guard(sk->lock);
        if (!sk->writing || sk->writeSerial != write || sk->abandoned) return;
    }
    const bool current = IsCurrent(sk);
    sk->Abandon();
    if (!current) return;
    state_ = SocketState::Error;
    Log::Error("{},{}", SocketError::kTimedOut, "TimedOut");
    AddInternalPacket("OnLost", sk);
}

// ---- the sink ----

void TCPPeer::AddInternalPacket(const std::string& msg, const std::shared_ptr<PeerSocket>& sk) {
    auto packet = std::make_shared<NetPacket>();
    packet->mark = msg;
    packet->socket = sk;
    Post(packet);
}

// The sink runs on an I/O thread, where no failure may escape; the connection goes on.
void TCPPeer::Post(const std::shared_ptr<NetPacket>& packet) {
    if (!sink_) return;
    try {
        sink_->AddPacket(ToValue(packet));
    } catch (const std::exception& e) {
        Log::Error("the network manager failed on a packet \"{}\": {}", packet->mark, e.what());
    } catch (...) {
        Log::Error("the network manager failed on a packet \"{}\"", packet->mark);
    }
}

std::shared_ptr<NetPacket> TCPPeer::ReadStateCopy() {
    std::lock_guard lock(lock_);
    return std::make_shared<NetPacket>(*packet_);
}

GARRISON_ENUM_NAMED(TCPPeer::SocketState, "ClientNetwork::TCPPeer::SocketState", Connecting, Connected, Error, Closed)

GARRISON_REFLECT(ClientNetwork::TCPPeer) {
    r.Constructor<std::shared_ptr<NetworkManagerAdapter>>();
    r.Property("mSocket", &TCPPeer::mSocket, &TCPPeer::set_mSocket);
    r.Property("mPacket", &TCPPeer::ReadStateCopy);
    r.Property("isSendSuccess", [](TCPPeer& p) { return p.isSendSuccess.load(); },
               [](TCPPeer& p, bool v) { p.isSendSuccess = v; });
    r.Property("connectSucFlag", [](TCPPeer& p) { return p.connectSucFlag.load(); },
               [](TCPPeer& p, bool v) { p.connectSucFlag = v; });
    r.Property("networkMgr", &TCPPeer::networkMgr);
    r.Property("mState", &TCPPeer::mState);
    r.StaticProperty("SendTimeout", [] { return TCPPeer::SendTimeout; });
    r.StaticProperty("ReceiveTimeout", [] { return TCPPeer::ReceiveTimeout; });
    r.Method("Connect", &TCPPeer::Connect);
    r.Method("Reconnect", &TCPPeer::Reconnect);
    r.Method("Send", &TCPPeer::Send);
    r.Method("Close", &TCPPeer::Close);
    r.Method("ReceiveHeader", &TCPPeer::ReceiveHeader);
    r.Method("ReceiveBody", &TCPPeer::ReceiveBody);
    r.Method("AddInternalPacket", &TCPPeer::AddInternalPacket);
}

} // namespace garrison::ClientNetwork
