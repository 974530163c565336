// The packet sink: packets from two socket threads at once each reach the hot network manager exactly once,
// and a sink without a hot AddPacket, or of a dropped domain, does nothing.

#include "by_name_fixture.h"

#include "scripthost/network_manager_adapter.h"

#include <thread>

namespace garrison::testing {
namespace {

Value Static(const char* method, std::shared_ptr<std::vector<Value>> args = nullptr) {
    auto steps = std::array{Method(method, std::move(args))};
    return ScriptHostManager::Invoke(std::string_view("NetworkManager"), steps);
}

TEST_F(ByNameTest, PacketsFromTwoThreadsAtOnceEachArriveOnce) {
    Static("Forget");
    NetworkManagerAdapter sink(New("NetworkManager"));
    constexpr int kPerThread = 5000;
    auto send = [&sink](char thread) {
        for (int i = 0; i < kPerThread; ++i)
            sink.AddPacket(Value::Text(std::string(1, thread) + ":" + std::to_string(i)));
    };
    std::thread first(send, 'A'), second(send, 'B');
    first.join();
    second.join();
    EXPECT_EQ(Static("Received").AsInt(), 2 * kPerThread);
    EXPECT_EQ(Static("Distinct").AsInt(), 2 * kPerThread); // no packet lost to, or doubled by, the other thread
    auto steps = std::array{Method("Saw", Params({Value::Text("B:4999")}))};
    EXPECT_TRUE(ScriptHostManager::Invoke(std::string_view("NetworkManager"), steps).AsBool());
}

TEST_F(ByNameTest, ASinkWithoutAHotAddPacketDoesNothingAndLooksOnlyOnce) {
    NetworkManagerAdapter sink(New("NoSink"));
    sink.AddPacket(Value::Text("p"));
    EXPECT_TRUE(sink.mAddPacket.Got());
    sink.AddPacket(Value::Text("p"));
    NetworkManagerAdapter notHot(Value::Text("not a hot object"));
    EXPECT_TRUE(notHot.instance.IsEmpty());
    notHot.AddPacket(Value::Text("p"));
}

// The hot AddPacket runs on the calling socket thread, and its failure is that thread's to handle.
TEST_F(ByNameTest, AFailingHotAddPacketReachesTheSocketThread) {
    NetworkManagerAdapter sink(New("FailingHooks"));
    std::string message;
    std::thread socket([&] {
        try {
            sink.AddPacket(Value::Text("p1"));
        } catch (const ManagedError& e) {
            message = e.TypeName() + ": " + e.Message();
        }
    });
    socket.join();
    EXPECT_EQ(message, "System.ArgumentException: bad packet p1");
}

TEST_F(ByNameTest, ASinkOfADroppedDomainDoesNothing) {
    NetworkManagerAdapter sink(New("NetworkManager"));
    ScriptHostManager::set_appdomain(nullptr);
    EXPECT_TRUE(sink.instance.IsInert());
    std::thread late([&sink] { EXPECT_NO_THROW(sink.AddPacket(Value::Text("late"))); });
    late.join();
}

} // namespace
} // namespace garrison::testing
