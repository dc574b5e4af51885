// The game's frames over a WebSocket on the http port, as the browser build sends them: the
// same bytes as on the game port, in binary messages, answered by the same connection logic.
#include <gtest/gtest.h>

#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>

#include <optional>

#include "../../support/server_process.h"
#include "data/data.h"
#include "net/frame_codec.h"

namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;

// Both directions use this number: pingFrame writes it as the frame's whole body, and the first
// test expects it back after the index.
constexpr int32_t kPing = 2;

// A blocking client. Each send is one WebSocket message, while nextFrame goes by frames, so the
// two need not line up.
class WebSocketClient {
public:
    explicit WebSocketClient(int port) : socket_(io_)
    {
        beast::get_lowest_layer(socket_).expires_after(std::chrono::seconds(5));
        // This overload throws on failure, as does the handshake below, so a test never goes on
        // with a half-open client.
        beast::get_lowest_layer(socket_).connect(
            asio::ip::tcp::endpoint(asio::ip::make_address("127.0.0.1"), static_cast<unsigned short>(port)));
        socket_.handshake("127.0.0.1:" + std::to_string(port), "/game");
        // Messages are text by default, and text must be valid UTF-8, which a frame's raw bytes
        // need not be.
        socket_.binary(true);
    }

    void send(const std::vector<unsigned char>& bytes) { socket_.write(asio::buffer(bytes)); }

    // The next whole frame's bytes (index, command, payload), or nothing within the deadline.
    std::optional<std::vector<unsigned char>> nextFrame()
    {
        while (true) {
            // The decoder is asked before the socket, because one message may complete several
            // frames. Reading first could wait for a message that never comes while a frame lies
            // ready.
            if (auto frame = decoder_.next()) return frame;
            // A new buffer each time round: read appends to what a buffer holds, so a reused one
            // would feed old bytes twice.
            beast::flat_buffer message;
            beast::get_lowest_layer(socket_).expires_after(std::chrono::seconds(5));
            boost::system::error_code failure;
            socket_.read(message, failure);
            if (failure) return std::nullopt;
            const auto bytes = message.data();
            decoder_.feed(static_cast<const unsigned char*>(bytes.data()), bytes.size());
        }
    }

private:
    // Declared before the socket, so that it is destroyed after it.
    asio::io_context io_;
    websocket::stream<beast::tcp_stream> socket_;
    // Kept between calls, so a frame begun in one message can be finished by a later one.
    base::frame::Decoder decoder_;
};

std::vector<unsigned char> pingFrame(int32_t index)
{
    base::Data body;
    body.writeInt32(kPing);
    return base::frame::encode(index, body);
}

TEST(WebSocketGame, APingOverTheHttpPortIsAnsweredLikeOneOnTheGamePort)
{
    test_support::ServerProcess server({{}, {"http", "game"}});
    std::string error;
    ASSERT_TRUE(server.start(error)) << error;
    WebSocketClient client(server.port("http"));
    // The opening byte and a first ping in one message, a second ping split over two.
    std::vector<unsigned char> first{12};
    const auto ping = pingFrame(0);
    first.insert(first.end(), ping.begin(), ping.end());
    client.send(first);
    const auto second = pingFrame(1);
    // Neither part is a whole frame: the index alone takes four bytes.
    client.send({second.begin(), second.begin() + 3});
    client.send({second.begin() + 3, second.end()});
    for (int32_t index = 0; index < 2; ++index) {
        const auto answer = client.nextFrame();
        ASSERT_TRUE(answer) << "no answer to ping " << index;
        base::Data frame(answer->data(), int(answer->size()));
        EXPECT_EQ(frame.readInt32(), index);
        EXPECT_EQ(frame.readInt32(), kPing);
    }
}

TEST(WebSocketGame, OnlyTheGamePathUpgrades)
{
    test_support::ServerProcess server({{}, {"http", "game"}});
    std::string error;
    ASSERT_TRUE(server.start(error)) << error;
    asio::io_context io;
    websocket::stream<beast::tcp_stream> socket(io);
    beast::get_lowest_layer(socket).expires_after(std::chrono::seconds(5));
    beast::get_lowest_layer(socket).connect(
        asio::ip::tcp::endpoint(asio::ip::make_address("127.0.0.1"), static_cast<unsigned short>(server.port("http"))));
    boost::system::error_code failure;
    // The overload with an error code, since a refusal is the expected result here. The connect
    // above still throws, so a dead port cannot pass for a refusal.
    socket.handshake("127.0.0.1", "/varn/version_android.php", failure);
    EXPECT_TRUE(failure);
}

} // namespace
