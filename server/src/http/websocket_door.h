#pragma once
// Where the HTTP listener hands a connection that asked for a WebSocket on a path of its own:
// the door accepts the upgrade and owns the connection from then on.
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/http/message.hpp>
#include <boost/beast/http/string_body.hpp>

#include <string>

namespace server {

class WebSocketDoor {
public:
    virtual ~WebSocketDoor() = default;
    // Called on the connection's I/O thread, with the upgrade request as it was read; peer is
    // the client's address. The stream's deadline is the caller's: the door sets its own.
    virtual void enter(boost::beast::tcp_stream stream,
                       boost::beast::http::request<boost::beast::http::string_body> upgrade,
                       const std::string& peer) = 0;
};

} // namespace server
