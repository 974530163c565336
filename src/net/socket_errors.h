#pragma once
// The socket error of a failed operation as the game's log lines and events know it: the numbering and names of
// the socket errors of the game's original platform, so that a time-out is 10060 everywhere.

#include <system_error>

namespace garrison::ClientNetwork {

struct SocketError {
    static constexpr int kTimedOut = 10060;
    int code;
    const char* name;
};

// An error without a socket error number of its own keeps its system number and gets the name "SocketError".
SocketError SocketErrorOf(const std::error_code& error);

} // namespace garrison::ClientNetwork
