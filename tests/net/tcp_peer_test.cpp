// The game-server client against a real server on the loopback address, driven by the test game assembly:
// the events of a connection, the cutting of the stream into bodies, the failures and what each one posts, and
// that nothing of a closed or replaced connection reaches the game.

#include "common/config_data.h"
#include "log_capture.h"
#include "net/net_packet.h"
#include "net/peer_socket.h"
#include "net/tcp_peer.h"
#include "net_fixture.h"

#include <atomic>
#include <chrono>
#include <map>
#include <thread>

namespace garrison::testing {
namespace {

using ClientNetwork::NetPacket;
using ClientNetwork::TCPPeer;

// Runs the same connect twice, with the reset-login flag off and then on. The flag is set before
// Connect so that it is in place whenever the client looks at it, and the third event must appear
// only in the second round.
TEST_F(NetTest, AConnectionPostsConnectedThenWaitConnectAndInitLoginOnlyWhenAsked) {
    for (bool resetLogin : {false, true}) {
        ConfigData::isResetLogin = resetLogin;
        LoopbackServer server;
        Connect(server.port);
        ServerConnection connection = server.Accept();
        ASSERT_TRUE(connection.Valid());
        const std::string expected = resetLogin ? "OnConnected@current;SDKWaitConnect@current;OnInitLogin@current"
                                                : "OnConnected@current;SDKWaitConnect@current";
        // Take waits for at least this many packets and then returns whatever the manager holds,
        // so the comparison also catches a surplus event that is already there. The TakeAfter
        // below catches one that comes late.
        EXPECT_EQ(Take(resetLogin ? 3 : 2), expected);
        EXPECT_EQ(TakeAfter(0.05), "");
        EXPECT_EQ(State(), "Connected connected=True sending=False socket=set");
        // The client closes first, because the server's end is destroyed with this scope and would
        // otherwise post OnLost into the next round.
        Game("Close");
    }
    // The flag is static and outlives the test. Connected(), which later tests use, expects
    // exactly two events and would fail on a third.
    ConfigData::isResetLogin = false;
}

// However the stream is cut, each frame arrives once, whole, with a body array of exactly its length.
TEST_F(NetTest, FramesArriveWholeHoweverTheStreamIsCut) {
    // On the wire these are 00 07 "hello" (7 bytes) and 00 08 "world!" (8 bytes), which is what
    // the cut positions below count in.
    const std::string hello = Frame("hello"), world = Frame("world!");
    std::vector<std::string> byteByByte;
    for (char c : hello + world) byteByByte.push_back(std::string(1, c));
    struct Case {
        const char* name;
        std::vector<std::string> pieces;
    };
    // In the length-field case the pieces are 00, then 07 "hello" 00, then 08 "world!", so both
    // lengths are split between reads. In the last case they are 00 07 "h", "e", "llo" 00 08 "wo",
    // "r" and "ld!".
    const Case cases[] = {
        {"whole frames", {hello, world}},
        {"two frames in one segment", {hello + world}},
        {"a byte a read", byteByByte},
        {"cut inside the length field", {hello.substr(0, 1), hello.substr(1) + world.substr(0, 1), world.substr(1)}},
        {"bodies in many pieces", {hello.substr(0, 3), hello.substr(3, 1), hello.substr(4) + world.substr(0, 4),
                                   world.substr(4, 1), world.substr(5)}},
    };
    // One connection serves all the cases in turn, so a byte lost or left over in one case would
    // shift the frames of the next.
    LoopbackServer server;
    ServerConnection connection = Connected(server);
    for (const Case& c : cases) {
        connection.WriteInPieces(c.pieces);
        EXPECT_EQ(Take(2), "receiveMessage:hello;receiveMessage:world!") << c.name;
    }
}

// A text the game spells as a literal crosses as that very string, read after read, and again in the next
// domain, whose strings are all new.
TEST_F(NetTest, AMarkTheGameSpellsAsALiteralCrossesAsThatString) {
    for (int domain = 0; domain < 2; ++domain) {
        if (domain > 0) {
            // Calling the fixture's own steps by hand unloads the script domain and loads the
            // assembly afresh. The framework's TearDown at the end then belongs to this second
            // SetUp.
            TearDown();
            SetUp();
        }
        LoopbackServer server;
        ServerConnection connection = Connected(server);
        connection.Write(Frame("one") + Frame("two"));
        EXPECT_EQ(Take(2), "receiveMessage:one;receiveMessage:two") << "domain " << domain;
        EXPECT_EQ(Game("LiteralMarks").AsInt(), 2) << "domain " << domain;
    }
}

// The game gets at the read state while a body is half received. Whatever it does to its copy, the
// remaining bytes must land in the client's own buffer and complete the body.
TEST_F(NetTest, TheGameSeesACopyOfTheReadStateAndCannotReplaceTheBuffersBeingReadInto) {
    LoopbackServer server;
    ServerConnection connection = Connected(server);
    const std::string frame = Frame("whole");
    // The frame is 00 07 "whole", so these four bytes are the length and "wh". Two of the five
    // body bytes have arrived, which is the 2 that the loop below waits for.
    connection.Write(frame.substr(0, 4)); // a body read is pending with three bytes still to come
    // A partial body posts no event, so Take cannot be used to wait here. The read length is
    // polled instead, for at most 400 times 5 ms, or two seconds.
    for (int i = 0; i < 400 && Game("ReadLength").AsInt() != 2; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(Game("TamperWithReadState").AsString(), "2,2");
    connection.Write(frame.substr(4));
    EXPECT_EQ(Take(1), "receiveMessage:whole");
}

// An empty body is the frame 00 02, whose length counts only itself. No body byte will follow, so
// the client has to deliver it and go on to the next length without waiting for more.
TEST_F(NetTest, AnEmptyBodyArrivesAsAnEmptyPacketAndReadingGoesOn) {
    LoopbackServer server;
    ServerConnection connection = Connected(server);
    connection.Write(Frame("") + Frame("") + Frame("next"));
    EXPECT_EQ(Take(3), "receiveMessage:;receiveMessage:;receiveMessage:next");
}

// 32765 + 2 is 32767, the largest value a signed 16-bit length can hold. That body is also larger
// than the 10002 body bytes a NetPacket starts with, so its size must not be bounded by that
// buffer.
TEST_F(NetTest, TheLargestBodiesArriveWhole) {
    LoopbackServer server;
    ServerConnection connection = Connected(server);
    const std::string largest(32765, 'x');
    connection.Write(Frame(largest) + Frame(std::string(10000, 'y')));
    EXPECT_EQ(Take(2), "receiveMessage:" + largest + ";receiveMessage:" + std::string(10000, 'y'));
}

// A length below 2, or of 32768 and more, describes no body; the stream cannot be followed past it.
TEST_F(NetTest, ALengthFieldThatDescribesNoBodyClosesTheConnectionWithNetException) {
    // The four lengths are 0, 1, 32768 and 65535. Read as signed 16-bit numbers the last two are
    // -32768 and -1, so both ends of the range are covered.
    for (const char* head : {"\x00\x00", "\x00\x01", "\x80\x00", "\xff\xff"}) {
        LoopbackServer server;
        ServerConnection connection = Connected(server);
        // The explicit size of 2 matters: built from the pointer alone, the string would end at
        // the first zero byte. The good frame in front must still be delivered before the
        // connection is given up.
        connection.Write(Frame("before") + std::string(head, 2) + "garbage");
        EXPECT_EQ(Take(2), "receiveMessage:before;OnNetException@current");
        EXPECT_TRUE(connection.ClientClosed());
        EXPECT_EQ(TakeAfter(0.05), "");
        // After a failure the state is Error, but connected stays True and the socket stays set.
        // Only the state tells that the connection is over; compare Close, which sets the socket
        // to null.
        EXPECT_EQ(State(), "Error connected=True sending=False socket=set");
    }
}

TEST_F(NetTest, AnOrderlyCloseByThePeerIsLostAnywhereInAFrame) {
    // The tails end the stream between two frames, after one byte of the length field, and inside
    // a body (00 09 "cut"). None of the leftovers may be delivered as a message.
    for (const std::string& tail : {std::string(), std::string("\x00", 1), Frame("cut off").substr(0, 5)}) {
        LoopbackServer server;
        ServerConnection connection = Connected(server);
        connection.Write(Frame("last") + tail);
        EXPECT_EQ(Take(1), "receiveMessage:last");
        connection.CloseOrderly();
        EXPECT_EQ(Take(1), "OnLost@current") << tail.size();
        EXPECT_EQ(TakeAfter(0.05), "");
        EXPECT_EQ(State(), "Error connected=True sending=False socket=set");
    }
}

// The server's Reset makes the client's read fail with an error instead of finding the end of the
// stream, and that difference selects OnNetException over OnLost.
TEST_F(NetTest, AResetByThePeerIsANetException) {
    LoopbackServer server;
    ServerConnection connection = Connected(server);
    connection.Reset();
    EXPECT_EQ(Take(1), "OnNetException@current");
    EXPECT_EQ(TakeAfter(0.05), "");
}

TEST_F(NetTest, CloseDuringAPendingReadPostsNothingWhateverThePeerDoesNext) {
    LoopbackServer server;
    ServerConnection connection = Connected(server);
    // The frame is complete, so once its body has been taken the client is already waiting for the
    // next length. That is the read Close has to silence.
    connection.Write(Frame("he"));
    EXPECT_EQ(Take(1), "receiveMessage:he");
    Game("Close");
    // Close drops the socket and sets the state, but connected keeps the True it got when the
    // connection was made.
    EXPECT_EQ(State(), "Closed connected=True sending=False socket=null");
    EXPECT_TRUE(connection.ClientClosed());
    Game("Close"); // a second Close changes nothing
    EXPECT_EQ(TakeAfter(0.1), "");
    EXPECT_EQ(State(), "Closed connected=True sending=False socket=null");
}

// A new Connect closes the old connection without an event, and nothing the old peer does reaches the new one.
TEST_F(NetTest, ConnectOnAConnectedClientStartsOverAndTheOldConnectionNeverSpeaksAgain) {
    LoopbackServer first, second;
    ServerConnection old = Connected(first);
    // Four of the seven bytes leave the old connection with three body bytes outstanding. If that
    // progress carried over, the start of the "fresh" frame would be swallowed as the rest of
    // "hello".
    old.Write(Frame("hello").substr(0, 4)); // a frame cut off: the new connection must read from a frame's start
    // Gives the client time to read the partial frame, so that it is in the middle of a body when
    // it is replaced.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    Connect(second.port);
    ServerConnection fresh = second.Accept();
    ASSERT_TRUE(fresh.Valid());
    EXPECT_EQ(Take(2), "OnConnected@current;SDKWaitConnect@current");
    EXPECT_TRUE(old.ClientClosed());
    // The old server end closes only after the new connection is up. A client still listening to
    // it would post OnLost, which the two checks below would show.
    old.CloseOrderly();
    fresh.Write(Frame("fresh"));
    EXPECT_EQ(Take(1), "receiveMessage:fresh");
    EXPECT_EQ(TakeAfter(0.05), "");
}

// A listener whose accept queue is full: the handshake of a further connection goes unanswered, so a connect to
// it stays pending.
class StuckServer {
public:
    // Fills the accept queue before a test connects. The address is bound with port 0, so the
    // system picks the port, and getsockname must write it back before the fillers can use the
    // same address as their target.
    StuckServer() {
        listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(listener_, 0);
        socklen_t size = sizeof address;
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &size);
        port = ntohs(address.sin_port);
        for (int& filler : fillers_) {
            // Non-blocking, because a connect that finds the queue full would otherwise hold up
            // the constructor itself.
            filler = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
            ::connect(filler, reinterpret_cast<sockaddr*>(&address), sizeof address);
        }
        // The fillers' handshakes run on after connect returns. The pause lets them occupy the
        // queue before the port is used by a test.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ~StuckServer() {
        for (int filler : fillers_)
            ::close(filler);
        ::close(listener_);
    }
    int port = 0;

private:
    int listener_;
    // Kept open for the life of the server, so that the connections stay in the queue.
    std::array<int, 3> fillers_{};
};

// A connect that has not completed yet is the old connection too: closing or replacing it silences it.
TEST_F(NetTest, APendingConnectThatIsClosedOrReplacedPostsNothing) {
    StuckServer stuck;
    Connect(stuck.port);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // Guards the premise of the test: if the connect had completed or failed by now, the silence
    // checked below would prove nothing about a pending one.
    ASSERT_EQ(State(), "Connecting connected=False sending=True socket=set") << "the connect did not stay pending";
    Game("Close");
    EXPECT_EQ(TakeAfter(0.1), "");
    EXPECT_EQ(State(), "Closed connected=False sending=True socket=null");

    LoopbackServer good;
    Connect(stuck.port);
    // Replaces the pending connect directly, without a Close between. Only one pair of events may
    // follow, and it belongs to the good server.
    Connect(good.port);
    ServerConnection connection = good.Accept();
    ASSERT_TRUE(connection.Valid());
    EXPECT_EQ(Take(2), "OnConnected@current;SDKWaitConnect@current");
    EXPECT_EQ(TakeAfter(0.1), "");
}

// A game may drop the connection by writing mSocket instead of closing it: the forgotten connection's pending
// read must neither reach the game nor keep the next connection from reading.
TEST_F(NetTest, AConnectionTheGameForgotNeitherSpeaksNorKeepsTheNextFromReading) {
    LoopbackServer first, second;
    ServerConnection old = Connected(first);
    Game("ForgetSocket");
    Connect(second.port);
    ServerConnection fresh = second.Accept();
    ASSERT_TRUE(fresh.Valid());
    EXPECT_EQ(Take(2), "OnConnected@current;SDKWaitConnect@current");
    // The old connection writes first, so if its pending read still reached the game, "old" would
    // show up along with "fresh" in the Take below.
    old.Write(Frame("old"));
    fresh.Write(Frame("fresh"));
    EXPECT_EQ(Take(1), "receiveMessage:fresh");
    old.CloseOrderly();
    EXPECT_EQ(TakeAfter(0.05), "");
}

TEST_F(NetTest, ReconnectGoesToTheConfiguredLoginServer) {
    LoopbackServer server;
    // The login address is static configuration shared with other tests. It is put back right
    // after Accept and before the assertions, so a failing ASSERT cannot leave the changed values
    // behind.
    const std::string ip = ConfigData::IP_Extranet_Login;
    const int port = ConfigData::Port_Login;
    ConfigData::IP_Extranet_Login = "127.0.0.1";
    ConfigData::Port_Login = server.port;
    LogCapture log;
    Game("Reconnect");
    ServerConnection connection = server.Accept();
    ConfigData::IP_Extranet_Login = ip;
    ConfigData::Port_Login = port;
    ASSERT_TRUE(connection.Valid());
    EXPECT_EQ(Take(2), "OnConnected@current;SDKWaitConnect@current");
    EXPECT_TRUE(log.Contains("->>>start connect     ip:127.0.0.1     port:" + std::to_string(server.port)));
}

TEST_F(NetTest, ReadsAskedForOutsideAConnectionLogTheStateAndDoNothing) {
    LogCapture log;
    // With no connection made yet, both reads must end in a log line that names the state, here
    // Closed. After the reset further down the same call names Error.
    Game("ReadHeader");
    Game("ReadBody");
    EXPECT_TRUE(log.Contains("接收包头时出现状态异常：Closed"));
    EXPECT_TRUE(log.Contains("接收包体时出现状态异常：Closed"));
    LoopbackServer server;
    ServerConnection connection = Connected(server);
    // Only the single pending read may consume the stream. Were a second one started, the two
    // would share out the bytes and the frames "one" and "two" would not come out whole.
    Game("ReadHeader"); // a read is already pending: a second one would split the stream
    connection.Write(Frame("one") + Frame("two"));
    EXPECT_EQ(Take(2), "receiveMessage:one;receiveMessage:two");
    connection.Reset();
    EXPECT_EQ(Take(1), "OnNetException@current");
    Game("ReadHeader");
    EXPECT_TRUE(log.Contains("接收包头时出现状态异常：Error"));
    EXPECT_EQ(TakeAfter(0.05), "");
}

// Where in a frame the connection ends decides the line logged for it.
TEST_F(NetTest, ALostConnectionLogsWhereItWasLost) {
    struct Case {
        const char* name;
        std::string tail;
        bool reset;
        const char* line;
        const char* event;
    };
    // The two closed cases differ in the logged text, which tells a loss while waiting for a
    // length from one inside a body. In the reset case 10054 is the number SocketErrorOf gives for
    // ECONNRESET.
    const Case cases[] = {
        {"closed before a length field", "", false, "socket 断开? False", "OnLost@current"},
        {"closed inside a body", Frame("cut off").substr(0, 4), false, "Socket断开? False", "OnLost@current"},
        {"reset", "", true, "10054,ConnectionReset", "OnNetException@current"},
    };
    for (const Case& c : cases) {
        LogCapture log(Log::Level::Error);
        LoopbackServer server;
        ServerConnection connection = Connected(server);
        if (!c.tail.empty()) connection.Write(c.tail);
        // Lets the client consume the tail first, so that it is waiting inside the body, and not
        // still for the length, when the end comes.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        c.reset ? connection.Reset() : connection.CloseOrderly();
        EXPECT_EQ(Take(1), c.event) << c.name;
        EXPECT_TRUE(log.Contains(c.line)) << c.name;
        // A loss is logged once at error level, so a second line from another handler of the same
        // failure would fail here.
        EXPECT_EQ(log.Captured().size(), 1u) << c.name;
        Game("Close");
    }
}

TEST_F(NetTest, AConnectThatCannotBeMadeIsConnectFailed) {
    struct Case {
        const char* name;
        std::string ip;
        int port;
        const char* expected;
    };
    // The temporary server picks a free port and is destroyed when the lambda returns, leaving a
    // port on which nobody listens.
    const int unusedPort = [] { return LoopbackServer().port; }(); // closed again at once
    // Only the refused connect, which the other side answered, is expected with @current. The
    // other three cannot get as far as an answer from a server and are expected with @null.
    const std::vector<Case> cases = {
        {"nobody listens", "127.0.0.1", unusedPort, "OnConnectFailed@current"},
        {"a name that does not resolve", "no-such-host.invalid", 1, "OnConnectFailed@null"},
        {"an IPv6 address on the IPv4 socket", "::1", 1, "OnConnectFailed@null"},
        {"a port out of range", "127.0.0.1", 70000, "OnConnectFailed@null"},
    };
    for (const Case& c : cases) {
        // There is no Close between the cases, so from the second one on this also checks that
        // Connect works from the Error state.
        Connect(c.port, c.ip);
        EXPECT_EQ(Take(1), c.expected) << c.name;
        EXPECT_EQ(State().substr(0, 5), "Error") << c.name;
    }
}

TEST_F(NetTest, AHostNameIsResolvedAndConnected) {
    LoopbackServer server;
    // The server listens on the IPv4 loopback address only, so the name has to lead there even on
    // a machine where it also resolves to ::1.
    Connect(server.port, "localhost");
    ServerConnection connection = server.Accept();
    ASSERT_TRUE(connection.Valid());
    EXPECT_EQ(Take(2), "OnConnected@current;SDKWaitConnect@current");
}

TEST_F(NetTest, TheGamesPacketsReachTheServerFramedAndInOrder) {
    LoopbackServer server;
    ServerConnection connection = Connected(server);
    Send("ping");
    Send("");
    Send("pong");
    // 14 bytes are 6 for "ping", 2 for the empty body and 6 for "pong", each with its two length
    // bytes.
    EXPECT_EQ(connection.Read(14), Frame("ping") + Frame("") + Frame("pong"));
    // The flag falls only when the last write has completed, which may be after the server has
    // read the bytes, so the state is polled.
    EXPECT_TRUE(WaitUntil([] { return State() == "Connected connected=True sending=False socket=set"; }));
}

// The sink runs under the client's lock; a send or a close from inside it must not deadlock.
TEST_F(NetTest, TheManagerMaySendFromInsideTheSink) {
    LoopbackServer server;
    ServerConnection connection = Connected(server);
    Game("EchoOn", {Value::Text("call")});
    connection.Write(Frame("call"));
    // 11 bytes are the two of the length and the nine of "echo:call". A deadlock would show as a
    // short read once Read gives up after two seconds.
    EXPECT_EQ(connection.Read(11), Frame("echo:call"));
    EXPECT_EQ(Take(1), "receiveMessage:call");
}

TEST_F(NetTest, AFailingManagerIsLoggedAndReadingGoesOn) {
    // Static, so that the sink needs no captures and the lines outlive the test body. The lock is
    // needed because the client reports from a thread other than the test's.
    static std::mutex linesLock;
    static std::vector<std::string> lines;
    {
        std::lock_guard guard(linesLock);
        lines.clear(); // from an earlier repetition
    }
    Log::SetSink([](Log::Level level, std::string_view line) {
        std::lock_guard guard(linesLock);
        if (level == Log::Level::Error) lines.emplace_back(line);
    });
    LoopbackServer server;
    ServerConnection connection = Connected(server);
    Game("FailOn", {Value::Text("bad")});
    connection.Write(Frame("bad") + Frame("good"));
    EXPECT_EQ(Take(2), "receiveMessage:bad;receiveMessage:good");
    // The sink is taken away before the lines are examined, so that messages logged later, such as
    // during TearDown, do not go into them.
    Log::SetSink(nullptr);
    std::lock_guard guard(linesLock);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("the manager refuses bad"), std::string::npos) << lines[0];
}

// Without an event stream to check, the client is driven natively here: sends from several threads at once.
TEST(TCPPeerSends, FromSeveralThreadsLeaveWholeAndInTheOrderOfEachThread) {
    LoopbackServer server;
    auto peer = std::make_shared<TCPPeer>(nullptr);
    peer->Connect("127.0.0.1", server.port);
    ServerConnection connection = server.Accept();
    ASSERT_TRUE(connection.Valid());
    // A finished accept on the server's side does not mean the client has noticed its connection
    // yet, and a Send on an unconnected socket is dropped.
    ASSERT_TRUE(WaitUntil([&] { return peer->mState() == TCPPeer::SocketState::Connected; }));
    constexpr int kThreads = 4, kPackets = 300;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < kPackets; ++i) {
                auto packet = std::make_shared<NetPacket>();
                // The body carries its thread, its index and a filler whose length follows from
                // the index, so the reader can check it without shared state. For thread 2 and
                // index 231 the filler is 3003 % 3000 = 3 long, giving "2:231:zzz".
                std::string body = std::to_string(t) + ":" + std::to_string(i) + ":" + std::string(i * 13 % 3000, 'z');
                packet->buildProtoPacket(std::vector<uint8_t>(body.begin(), body.end()));
                peer->Send(peer->mSocket(), packet);
            }
        });
    }
    std::map<int, int> next;
    // Reads while the threads are still sending, which keeps the socket buffers draining so that
    // the writes can go on.
    for (int frame = 0; frame < kThreads * kPackets; ++frame) {
        std::string head = connection.Read(2);
        ASSERT_EQ(head.size(), 2u) << frame;
        // The casts keep bytes of 0x80 and above from being sign-extended where char is signed.
        // The 2 taken off is the length field, which counts itself.
        size_t length = (static_cast<uint8_t>(head[0]) << 8 | static_cast<uint8_t>(head[1])) - 2;
        std::string body = connection.Read(length);
        ASSERT_EQ(body.size(), length);
        int thread = std::stoi(body.substr(0, body.find(':')));
        int index = std::stoi(body.substr(body.find(':') + 1));
        // A thread's counter starts at 0 on first use. Only the order within a thread is checked,
        // as frames of different threads may interleave freely.
        EXPECT_EQ(index, next[thread]++) << "thread " << thread;
        // The second colon ends the header, so for "2:231:zzz" it sits at 5 and the expected size
        // is 5 + 1 + 3 = 9.
        EXPECT_EQ(body.size(), body.find(':', body.find(':') + 1) + 1 + index * 13 % 3000) << "cut frame";
    }
    for (std::thread& t : threads) t.join();
    EXPECT_TRUE(WaitUntil([&] { return !peer->isSendSuccess; }));
}

TEST(TCPPeerSends, NothingHappensForNoSocketAnUnconnectedOneOrAnUnframedPacket) {
    auto peer = std::make_shared<TCPPeer>(nullptr);
    auto packet = std::make_shared<NetPacket>();
    packet->buildProtoPacket(std::vector<uint8_t>{1});
    peer->Send(nullptr, packet);
    peer->Send(std::make_shared<ClientNetwork::PeerSocket>(), packet);
    LoopbackServer server;
    peer->Connect("127.0.0.1", server.port);
    // No Accept is needed: the system completes the handshake for a listening socket, so the
    // client becomes connected while the connection waits in the queue.
    ASSERT_TRUE(WaitUntil([&] { return peer->mState() == TCPPeer::SocketState::Connected; }));
    // A packet that was never built has empty bytes, so even on a live connection there is nothing
    // to write. The flag checked below is the one the previous test waits on to fall after its
    // last send.
    peer->Send(peer->mSocket(), std::make_shared<NetPacket>());
    EXPECT_FALSE(peer->isSendSuccess);
}

// A peer that stops reading: the write cannot end, and after the write time-out the connection is lost.
TEST_F(NetTest, AWriteThatTimesOutIsLost) {
    // The small receive buffer, which nothing here ever reads from, fills quickly and stops the
    // client's writes.
    LoopbackServer server(4096);
    ServerConnection connection = Connected(server);
    const auto start = std::chrono::steady_clock::now();
    // Far more than the two ends' buffers hold.
    Game("SendMany", {Value::Number(TypeOf<int32_t>(), 2000), Value::Number(TypeOf<int32_t>(), 10000)});
    // Waits up to 10 seconds instead of the default 3, because no event is due before the write
    // time-out has run out.
    EXPECT_TRUE(WaitUntil([] { return Count() > 0; }, 10));
    const double waited = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // SendTimeout is in milliseconds. The lower bound shows that the loss came from the time-out
    // and not from an earlier error, with 0.1 s of tolerance; the upper one allows 2 s for a slow
    // machine.
    EXPECT_GE(waited, TCPPeer::SendTimeout / 1000.0 - 0.1);
    EXPECT_LT(waited, TCPPeer::SendTimeout / 1000.0 + 2);
    EXPECT_EQ(Game("Take").AsString(), "OnLost@current");
    EXPECT_TRUE(State().starts_with("Error")) << State();
    // Many packets were still unsent when the connection was lost, yet OnLost is posted once and
    // not again for the others.
    EXPECT_EQ(TakeAfter(0.1), "");
}

} // namespace
} // namespace garrison::testing
