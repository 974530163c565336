#pragma once
// NetPacket: one packet of the game-server connection. The game builds an outgoing packet with buildProtoPacket,
// which frames its body into `bytes`; the client hands every received body, and every connection event, to the
// game's packet sink as a NetPacket whose `mark` names it ("receiveMessage" for a body, else the event).
//
// Frame on the wire: a 16-bit big-endian length that counts itself (body length + 2), then the body.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace garrison::ClientNetwork {

class PeerSocket;

class NetPacket {
public:
    static constexpr uint16_t headLength = 2;
    static constexpr int max_body_length = 10000; // the largest body of the protocol
    // The largest body a length field can describe: the receiver reads the field as a signed 16-bit number.
    static constexpr int kLargestFramedBody = 0x7FFF - headLength;

    NetPacket();
    // A received body: `bodyBytes` takes the array, `mark` is "receiveMessage" and no receive buffers are made.
    explicit NetPacket(std::vector<uint8_t> receivedBody);

    void Reset() { readLength = 0; }
    // Frames `bs` into `bytes`. Throws std::invalid_argument, leaving `bytes` as it was, for a body longer than
    // kLargestFramedBody, which the length field cannot carry.
    void buildProtoPacket(std::span<const uint8_t> bs);

    std::vector<uint8_t> bytes;     // the framed send buffer; empty until buildProtoPacket
    std::vector<uint8_t> headBytes; // receive buffer of the length field
    std::vector<uint8_t> bodyBytes; // a received body, exactly as long as the body
    std::shared_ptr<PeerSocket> socket; // the connection an event concerns; null for bodies and outgoing packets
    int32_t readLength = 0;             // bytes of the current length field or body that have arrived
    std::string mark;
};

} // namespace garrison::ClientNetwork
