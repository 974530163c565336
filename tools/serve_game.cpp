#include "serve_game.h"

#include <asio/read.hpp>
#include <asio/use_awaitable.hpp>
#include <asio/write.hpp>

#include <cstdint>
#include <iostream>

namespace garrison::tool {

namespace {

using asio::ip::tcp;

constexpr size_t kHeadLength = 2;

std::string Frame(const std::string& body, std::optional<int> badLength) {
    unsigned length = badLength ? static_cast<unsigned>(*badLength) : static_cast<unsigned>(body.size() + kHeadLength);
    std::string frame;
    frame += static_cast<char>((length >> 8) & 0xFF);
    frame += static_cast<char>(length & 0xFF);
    return frame + body;
}

asio::awaitable<void> Send(tcp::socket& socket, const std::string& body, const GameSettings& settings) {
    std::string frame = Frame(body, settings.badLength);
    co_await asio::async_write(socket, asio::buffer(frame), asio::use_awaitable);
    std::cout << "serve: game sent " << body.size() << " bytes" << std::endl;
}

} // namespace

asio::awaitable<void> ServeGameConnection(tcp::socket socket, const GameSettings& settings) {
    std::cout << "serve: game connection" << (settings.closeAtOnce ? " closed at once" : "") << std::endl;
    if (settings.closeAtOnce) co_return;
    try {
        if (settings.hello) co_await Send(socket, *settings.hello, settings);
        while (true) {
            uint8_t head[kHeadLength];
            co_await asio::async_read(socket, asio::buffer(head), asio::use_awaitable);
            size_t length = size_t(head[0]) << 8 | head[1];
            if (length < kHeadLength) {
                std::cout << "serve: game length field " << length << " carries no body; closing" << std::endl;
                break;
            }
            std::string body(length - kHeadLength, '\0');
            co_await asio::async_read(socket, asio::buffer(body), asio::use_awaitable);
            std::cout << "serve: game received " << body.size() << " bytes" << std::endl;
            co_await Send(socket, settings.reply ? *settings.reply : body, settings);
        }
    } catch (const std::system_error& e) {
        std::cout << "serve: game connection "
                  << (e.code() == asio::error::eof ? std::string("ended") : e.code().message()) << std::endl;
    }
}

} // namespace garrison::tool
