/*
 * Creates packets either with receive buffers or around a body already received, frames outgoing
 * bodies, and registers the class for reflection.
 */
#include "net/net_packet.h"

#include "engine/reflect.h"
#include "net/peer_socket.h"

#include <algorithm>
#include <stdexcept>

namespace garrison::ClientNetwork {

// The body buffer holds 10000 + 2 = 10002 bytes.
NetPacket::NetPacket() : headBytes(headLength), bodyBytes(max_body_length + headLength) {}

NetPacket::NetPacket(std::vector<uint8_t> receivedBody) : bodyBytes(std::move(receivedBody)), mark("receiveMessage") {}

void NetPacket::buildProtoPacket(std::span<const uint8_t> bs) {
    // The limit is 32767 - 2 = 32765 bytes, tested before anything is changed.
    if (bs.size() > static_cast<size_t>(kLargestFramedBody))
        throw std::invalid_argument("a packet body of " + std::to_string(bs.size()) + " bytes is longer than the " +
                                    std::to_string(kLargestFramedBody) + " a frame can carry");
    const size_t length = bs.size() + headLength;
    std::vector<uint8_t> framed(length);
    // The high byte goes first: a body of 300 bytes has length 302, or 0x012E, and is sent as
    // 0x01, 0x2E and then the body.
    framed[0] = static_cast<uint8_t>(length >> 8);
    framed[1] = static_cast<uint8_t>(length);
    std::copy(bs.begin(), bs.end(), framed.begin() + headLength);
    // Replaced only once the frame is complete, so a failed allocation also leaves the old bytes
    // in place.
    bytes = std::move(framed);
}

namespace {
// Gives reflection a signature with a plain vector, which converts to the span that the method
// takes.
void BuildProtoPacket(NetPacket& packet, const std::vector<uint8_t>& bs) {
    packet.buildProtoPacket(bs);
}
} // namespace

GARRISON_REFLECT(ClientNetwork::NetPacket) {
    r.Constructor<>();
    r.Property("bytes", &NetPacket::bytes);
    r.Property("headBytes", &NetPacket::headBytes);
    r.Property("bodyBytes", &NetPacket::bodyBytes);
    r.Field("socket", &NetPacket::socket);
    r.Property("readLength", &NetPacket::readLength);
    r.Field("mark", &NetPacket::mark);
    r.StaticProperty("headLength", [] { return NetPacket::headLength; });
    r.StaticProperty("max_body_length", [] { return NetPacket::max_body_length; });
    r.Method("Reset", &NetPacket::Reset);
    r.Method("buildProtoPacket", &BuildProtoPacket);
}

} // namespace garrison::ClientNetwork
