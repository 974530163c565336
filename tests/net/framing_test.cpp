// The frame a packet is built into, the socket errors the client names, and the address utility.

#include "net/ipv6.h"
#include "net/net_packet.h"
#include "net/socket_errors.h"
#include "net_fixture.h"

#include <asio/error.hpp>

#include <cerrno>
#include <stdexcept>

namespace garrison::testing {
namespace {

using ClientNetwork::NetPacket;

TEST(BuildProtoPacket, PrefixesTheBodyWithItsLengthPlusTwoBigEndian) {
    for (size_t n : {size_t{0}, size_t{1}, size_t{255}, size_t{256}, size_t{10000}, size_t{32765}}) {
        std::vector<uint8_t> body(n);
        for (size_t i = 0; i < n; ++i) body[i] = static_cast<uint8_t>(i * 7);
        NetPacket packet;
        packet.buildProtoPacket(body);
        ASSERT_EQ(packet.bytes.size(), n + 2) << n;
        EXPECT_EQ(packet.bytes[0] << 8 | packet.bytes[1], static_cast<int>(n + 2)) << n;
        EXPECT_TRUE(std::equal(body.begin(), body.end(), packet.bytes.begin() + 2)) << n;
    }
}

// The receiver reads the length as a signed 16-bit number, so a body beyond 32765 bytes has no frame.
TEST(BuildProtoPacket, RefusesABodyTheLengthFieldCannotCarryAndKeepsTheLastFrame) {
    NetPacket packet;
    packet.buildProtoPacket(std::vector<uint8_t>{1, 2, 3});
    for (size_t n : {size_t{32766}, size_t{65534}, size_t{65535}, size_t{70000}}) {
        EXPECT_THROW(packet.buildProtoPacket(std::vector<uint8_t>(n)), std::invalid_argument) << n;
        EXPECT_EQ(packet.bytes, (std::vector<uint8_t>{0, 5, 1, 2, 3})) << n;
    }
}

TEST(NetPacket, StartsWithTheProtocolsBuffersAndResetForgetsWhatArrived) {
    NetPacket packet;
    EXPECT_EQ(packet.headBytes.size(), 2u);
    EXPECT_EQ(packet.bodyBytes.size(), 10002u);
    EXPECT_TRUE(packet.bytes.empty());
    EXPECT_EQ(packet.socket, nullptr);
    packet.readLength = 7;
    packet.Reset();
    EXPECT_EQ(packet.readLength, 0);
}

TEST(SocketErrorOf, NamesTheErrorsByTheGamesNumbers) {
    struct Row {
        int value;
        int code;
        std::string name;
    };
    for (const Row& row : {Row{ETIMEDOUT, 10060, "TimedOut"}, Row{ECONNRESET, 10054, "ConnectionReset"},
                           Row{EHOSTDOWN, 10064, "HostDown"}, Row{ECONNREFUSED, 10061, "ConnectionRefused"},
                           Row{EPIPE, 10058, "Shutdown"}, Row{EIO, EIO, "SocketError"}}) {
        // As the socket layer reports them, and as the system's own numbers.
        for (const std::error_category* category : {&asio::system_category(), &std::system_category()}) {
            ClientNetwork::SocketError error = ClientNetwork::SocketErrorOf(std::error_code(row.value, *category));
            EXPECT_EQ(error.code, row.code) << row.name << " " << category->name();
            EXPECT_EQ(error.name, row.name) << category->name();
        }
    }
    EXPECT_EQ(ClientNetwork::SocketErrorOf(asio::error::timed_out).code, 10060);
    EXPECT_EQ(ClientNetwork::SocketErrorOf(asio::error::connection_reset).code, 10054);
}

TEST(IPv6, AnyAddressStaysAsItIsAndIPv4) {
    EXPECT_EQ(ClientNetwork::IPv6::GetIPv6("10.0.0.1", "12002"), "10.0.0.1&&ipv4");
    for (const char* ip : {"127.0.0.1", "::1", "game.example.com", ""}) {
        std::string newIp = "unchanged?";
        auto family = ClientNetwork::AddressFamily::InterNetworkV6;
        ClientNetwork::IPv6::getIPType(ip, "12002", newIp, family);
        EXPECT_EQ(newIp, ip);
        EXPECT_EQ(family, ClientNetwork::AddressFamily::InterNetwork) << ip;
    }
}

// The same members as the game reaches them, under their names in ClientNetwork.
TEST_F(NetTest, TheGameFramesAndAsksTheAddressTypeThroughTheContract) {
    EXPECT_EQ(Game("Frame", {Value::Number(TypeOf<int32_t>(), 0)}).AsString(), "2:0002");
    EXPECT_EQ(Game("Frame", {Value::Number(TypeOf<int32_t>(), 10000)}).AsString(), "10002:2712");
    EXPECT_EQ(Game("Frame", {Value::Number(TypeOf<int32_t>(), 40000)}).AsString(), "ArgumentException kept=3");
    EXPECT_EQ(Game("IPType", {Value::Text("192.168.1.9")}).AsString(), "192.168.1.9 InterNetwork=2");
    EXPECT_EQ(Game("Constants").AsString(), "2 10000 5000 15000 10002 3");
    // The byte members are C# arrays, each a copy of the packet's bytes made where it crosses.
    EXPECT_EQ(Game("Copies").AsString(), "00-05-01-02-03 00-05 09-02-03 fresh null->(0)");
    EXPECT_EQ(State(), "Closed connected=False sending=True socket=null");
}

} // namespace
} // namespace garrison::testing
