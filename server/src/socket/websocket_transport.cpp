/*
 * Adapts a Beast WebSocket stream to the GameTransport calls. The constructor sets timeouts, size
 * cap and binary mode; accept() must then complete before readSome() and write() can carry bytes.
 * Both pass their completion handler straight to Beast.
 */
#include "socket/websocket_transport.h"

#include <boost/beast/websocket.hpp>

namespace server {

namespace websocket = boost::beast::websocket;

WebSocketTransport::WebSocketTransport(boost::beast::tcp_stream stream, std::size_t largestMessage,
                                       std::chrono::milliseconds handshakeTimeout)
        : socket_(std::move(stream))
{
    // The game connection keeps its own idle and slow-reader deadlines; only the handshake and
    // the closing one are the WebSocket's.
    websocket::stream_base::timeout timeouts{};
    timeouts.handshake_timeout = handshakeTimeout;
    timeouts.idle_timeout = websocket::stream_base::none();
    timeouts.keep_alive_pings = false;
    socket_.set_option(timeouts);
    // A longer message makes the read fail with an error.
    socket_.read_message_max(largestMessage);
    socket_.binary(true);
    boost::system::error_code ignored;
    boost::beast::get_lowest_layer(socket_).socket().set_option(boost::asio::ip::tcp::no_delay(true), ignored);
}

void WebSocketTransport::accept(boost::beast::http::request<boost::beast::http::string_body> upgrade,
                                std::function<void(const boost::system::error_code&)> done)
{
    // Kept until the handshake is answered: the accept reads from it.
    upgrade_ = std::move(upgrade);
    socket_.async_accept(upgrade_, std::move(done));
}

boost::asio::any_io_executor WebSocketTransport::executor() { return socket_.get_executor(); }

void WebSocketTransport::readSome(boost::asio::mutable_buffer into, Done done)
{
    // May deliver only part of a message, and its end is not reported, so the caller reassembles
    // frames.
    socket_.async_read_some(into, std::move(done));
}

void WebSocketTransport::write(std::vector<boost::asio::const_buffer> buffers, Done done)
{
    // Sends all buffers as one message; the bytes they point to must stay alive until done runs.
    socket_.async_write(std::move(buffers), std::move(done));
}

void WebSocketTransport::close()
{
    boost::system::error_code ignored;
    // Ends the TCP connection directly, without a WebSocket close frame; pending operations
    // complete with an error.
    auto& socket = boost::beast::get_lowest_layer(socket_).socket();
    socket.shutdown(boost::asio::ip::tcp::socket::shutdown_both, ignored);
    socket.close(ignored);
}

} // namespace server
