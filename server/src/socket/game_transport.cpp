/*
 * Carries a game connection's bytes over a plain TCP socket by passing each request on to the
 * matching Asio operation, behind a factory that shows callers nothing but the GameTransport
 * interface.
 */
#include "socket/game_transport.h"

#include <boost/asio/write.hpp>

namespace server {

namespace {

class TcpTransport : public GameTransport {
public:
    explicit TcpTransport(boost::asio::ip::tcp::socket socket) : socket_(std::move(socket))
    {
        // Without no_delay small answers could be held back to be sent together; the socket still
        // works if the option fails.
        boost::system::error_code ignored;
        socket_.set_option(boost::asio::ip::tcp::no_delay(true), ignored);
    }

    boost::asio::any_io_executor executor() override { return socket_.get_executor(); }
    void readSome(boost::asio::mutable_buffer into, Done done) override
    {
        socket_.async_read_some(into, std::move(done));
    }
    void write(std::vector<boost::asio::const_buffer> buffers, Done done) override
    {
        // async_write goes on after partial writes, so done runs once for the whole; the bytes
        // behind buffers are not copied and must live until then.
        boost::asio::async_write(socket_, std::move(buffers), std::move(done));
    }
    void close() override
    {
        boost::system::error_code ignored;
        socket_.shutdown(boost::asio::ip::tcp::socket::shutdown_both, ignored);
        socket_.close(ignored);
    }

private:
    boost::asio::ip::tcp::socket socket_;
};

} // namespace

std::unique_ptr<GameTransport> tcpTransport(boost::asio::ip::tcp::socket socket)
{
    return std::make_unique<TcpTransport>(std::move(socket));
}

} // namespace server
