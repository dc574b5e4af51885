#pragma once
// What a game connection reads its bytes from and writes its answers to: a plain TCP socket
// on the game port, or a WebSocket on the http port whose binary messages carry the very same
// bytes. The connection's logic does not know which.
#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/buffer.hpp>
#include <boost/asio/ip/tcp.hpp>

#include <functional>
#include <memory>
#include <vector>

namespace server {

class GameTransport {
public:
    using Done = std::function<void(const boost::system::error_code&, std::size_t)>;

    virtual ~GameTransport() = default;
    // The I/O thread the connection lives on.
    virtual boost::asio::any_io_executor executor() = 0;
    // One read, of at least a byte.
    virtual void readSome(boost::asio::mutable_buffer into, Done done) = 0;
    // Everything in buffers, in order; one write at a time.
    virtual void write(std::vector<boost::asio::const_buffer> buffers, Done done) = 0;
    virtual void close() = 0;
};

std::unique_ptr<GameTransport> tcpTransport(boost::asio::ip::tcp::socket socket);

} // namespace server
