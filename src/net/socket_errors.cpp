/*
 * Translates a failed operation's error code into the game's number and name by searching a fixed
 * table, with a fallback for whatever has no row.
 */
#include "net/socket_errors.h"

#include <asio/error.hpp>

#include <cerrno>

namespace garrison::ClientNetwork {
namespace {

struct Row {
    int errnoValue;
    SocketError error;
};

// EPIPE and ESHUTDOWN share 10058. The ETIMEDOUT row must yield kTimedOut, because
// TCPPeer::SocketFailure compares with it to choose "OnLost" over "OnNetException".
constexpr Row kErrors[] = {
    {ETIMEDOUT, {SocketError::kTimedOut, "TimedOut"}},
    {ECONNRESET, {10054, "ConnectionReset"}},
    {ECONNABORTED, {10053, "ConnectionAborted"}},
    {ECONNREFUSED, {10061, "ConnectionRefused"}},
    {EHOSTDOWN, {10064, "HostDown"}},
    {EHOSTUNREACH, {10065, "HostUnreachable"}},
    {ENETDOWN, {10050, "NetworkDown"}},
    {ENETUNREACH, {10051, "NetworkUnreachable"}},
    {ENETRESET, {10052, "NetworkReset"}},
    {ENOTCONN, {10057, "NotConnected"}},
    {EPIPE, {10058, "Shutdown"}},
    {ESHUTDOWN, {10058, "Shutdown"}},
    {ENOBUFS, {10055, "NoBufferSpaceAvailable"}},
    {EMSGSIZE, {10040, "MessageSize"}},
    {EAFNOSUPPORT, {10047, "AddressFamilyNotSupported"}},
    {EADDRNOTAVAIL, {10049, "AddressNotAvailable"}},
};

} // namespace

SocketError SocketErrorOf(const std::error_code& error) {
    // The socket layer reports the system's numbers in a category of its own.
    const std::error_category& category = error.category();
    // A number has meaning only within its category, so one from elsewhere, such as asio's eof,
    // skips the table even if it equals an errno value.
    if (category == asio::system_category() || category == std::system_category() ||
        category == std::generic_category())
        for (const Row& row : kErrors)
            if (row.errnoValue == error.value()) return row.error;
    return {error.value(), "SocketError"};
}

} // namespace garrison::ClientNetwork
