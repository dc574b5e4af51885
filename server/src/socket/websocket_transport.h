#pragma once
// The game's bytes over a WebSocket, for the browser build: every binary message carries the
// next bytes of the same stream the game port reads (the opening byte, then frames), so a
// frame may span messages or share one. The upgrade is accepted within a deadline before the
// connection starts.
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/http/message.hpp>
#include <boost/beast/http/string_body.hpp>
#include <boost/beast/websocket/stream.hpp>

#include <chrono>
#include <memory>

#include "socket/game_transport.h"

namespace server {

class WebSocketTransport : public GameTransport {
public:
    // largestMessage: no message may be longer (the game's own frame cap suits).
    WebSocketTransport(boost::beast::tcp_stream stream, std::size_t largestMessage,
                       std::chrono::milliseconds handshakeTimeout);

    // Answers the upgrade; done is called on the connection's I/O thread.
    void accept(boost::beast::http::request<boost::beast::http::string_body> upgrade,
                std::function<void(const boost::system::error_code&)> done);

    boost::asio::any_io_executor executor() override;
    void readSome(boost::asio::mutable_buffer into, Done done) override;
    void write(std::vector<boost::asio::const_buffer> buffers, Done done) override;
    void close() override;

private:
    boost::beast::websocket::stream<boost::beast::tcp_stream> socket_;
    boost::beast::http::request<boost::beast::http::string_body> upgrade_;
};

} // namespace server
