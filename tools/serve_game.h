#pragma once
// The local game server: the client's framing (a 16-bit big-endian length that counts its own two bytes, then
// the body) and one answer frame for every frame received.

#include <asio/awaitable.hpp>
#include <asio/ip/tcp.hpp>

#include <optional>
#include <string>

namespace garrison::tool {

struct GameSettings {
    std::optional<std::string> hello; // a frame sent as soon as a client connects
    std::optional<std::string> reply; // the body of every answer; unset: the received body is echoed
    bool closeAtOnce = false;         // fault: every connection is closed as soon as it is accepted
    std::optional<int> badLength;     // fault: the length field of every frame sent, in place of the true one
};

// The largest body the length field can carry.
constexpr size_t kMaxGameBody = 0xFFFF - 2;

asio::awaitable<void> ServeGameConnection(asio::ip::tcp::socket socket, const GameSettings& settings);

} // namespace garrison::tool
