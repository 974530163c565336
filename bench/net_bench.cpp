// Receiving 100-byte packets from a loopback game server: into the game's C# network manager through the client,
// beside a bare Asio loop that makes the same two reads a packet (the length field, then the body).

#include "engine/reflect.h"
#include "scripthost/script_host_manager.h"
#include "scripthost/wrapper_cache.h"

#include <asio/connect.hpp>
#include <asio/post.hpp>
#include <asio/io_context.hpp>
#include <asio/ip/tcp.hpp>
#include <asio/read.hpp>
#include <asio/write.hpp>

#include <benchmark/benchmark.h>

#include <array>
#include <atomic>
#include <chrono>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <thread>
#include <vector>

namespace garrison {
namespace {

using tcp = asio::ip::tcp;

constexpr int kBody = 100;
constexpr int kPacketsPerRound = 10000;
constexpr auto kFrame = std::chrono::microseconds(16667); // the normal frame rate, 60 a second

// One round's frames, written in one go.
std::vector<uint8_t> Round() {
    std::vector<uint8_t> bytes;
    for (int i = 0; i < kPacketsPerRound; ++i) {
        bytes.push_back(0);
        bytes.push_back(kBody + 2);
        bytes.insert(bytes.end(), kBody, static_cast<uint8_t>(i));
    }
    return bytes;
}

// The game server: accepts one connection on the loopback address and writes a round when asked.
class Server {
public:
    Server() : acceptor_(io_, tcp::endpoint(asio::ip::address_v4::loopback(), 0)) {}
    int Port() const { return acceptor_.local_endpoint().port(); }
    void Accept() {
        socket_ = std::make_unique<tcp::socket>(acceptor_.accept());
        socket_->set_option(tcp::no_delay(true));
    }
    void Write(const std::vector<uint8_t>& bytes) { asio::write(*socket_, asio::buffer(bytes)); }

private:
    asio::io_context io_;
    tcp::acceptor acceptor_;
    std::unique_ptr<tcp::socket> socket_;
};

// The reference: an Asio loop on a thread of its own, reading each length field and then each body into a new
// array, as the client does, and counting the bodies.
class BareReceiver {
public:
    explicit BareReceiver(int port) : socket_(io_) {
        socket_.connect(tcp::endpoint(asio::ip::address_v4::loopback(), static_cast<uint16_t>(port)));
        ReadHead();
        thread_ = std::thread([this] { io_.run(); });
    }
    ~BareReceiver() {
        asio::post(io_, [this] { socket_.close(); });
        thread_.join();
    }
    std::atomic<int> received{0};

private:
    void ReadHead() {
        asio::async_read(socket_, asio::buffer(head_), [this](const std::error_code& error, size_t) {
            if (error) return;
            body_ = std::vector<uint8_t>((head_[0] << 8 | head_[1]) - 2);
            asio::async_read(socket_, asio::buffer(body_), [this](const std::error_code& error, size_t) {
                if (error) return;
                received.fetch_add(1, std::memory_order_release);
                ReadHead();
            });
        });
    }
    asio::io_context io_;
    tcp::socket socket_;
    std::array<uint8_t, 2> head_{};
    std::vector<uint8_t> body_;
    std::thread thread_;
};

void ReceiveBare(benchmark::State& state) {
    const std::vector<uint8_t> round = Round();
    Server server;
    std::thread accept([&] { server.Accept(); });
    BareReceiver receiver(server.Port());
    accept.join();
    int expected = 0;
    for (auto _ : state) {
        expected += kPacketsPerRound;
        server.Write(round);
        while (receiver.received.load(std::memory_order_acquire) < expected) std::this_thread::yield();
    }
    state.SetItemsProcessed(state.iterations() * kPacketsPerRound);
}

std::vector<uint8_t> ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("missing " + path);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

Value Game(std::string name, std::vector<Value> args = {}) {
    auto steps = std::array{InvokeStack{std::move(name), InvokeType::Method,
                                        std::make_shared<std::vector<Value>>(std::move(args)), nullptr}};
    return ScriptHostManager::Invoke(std::string_view("BenchGame"), steps);
}

// The client made and connected by the game, each body handed to its C# network manager.
void ReceiveIntoCSharp(benchmark::State& state) {
    ScriptHostManager::Reset();
    ScriptHostManager::InstanceAppDomain(ReadBytes(GARRISON_NET_FIXTURE), {});
    const std::vector<uint8_t> round = Round();
    Server server;
    Game("Connect", {Value::Text("127.0.0.1"), Value::Number(TypeOf<int32_t>(), server.Port())});
    server.Accept();
    int expected = static_cast<int>(Game("Received").AsInt());
    // The main thread waits as a running client's frames would: each frame hands the collected wrappers' cells
    // back, so the packets the game has let go of are freed while the next ones arrive.
    auto frame = std::chrono::steady_clock::now();
    for (auto _ : state) {
        expected += kPacketsPerRound;
        server.Write(round);
        while (Game("Received").AsInt() < expected) {
            std::this_thread::sleep_for(std::chrono::microseconds(200));
            if (std::chrono::steady_clock::now() - frame >= kFrame) {
                WrapperCache::DrainReleased();
                frame = std::chrono::steady_clock::now();
            }
        }
    }
    state.SetItemsProcessed(state.iterations() * kPacketsPerRound);
    Game("Close");
    ScriptHostManager::Reset();
}

} // namespace

// Both loops swing by a third from run to run with where the scheduler puts their threads: each is measured
// seven times, interleaved with the other, and compared by medians.
constexpr int kRepetitions = 7;
BENCHMARK(ReceiveBare)
    ->Name("ReceivePackets/bareAsio")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(kRepetitions);
BENCHMARK(ReceiveIntoCSharp)
    ->Name("ReceivePackets/intoCSharp")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(kRepetitions);

} // namespace garrison
