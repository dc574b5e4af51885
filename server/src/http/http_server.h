#pragma once
// One HTTP listener, plain or over TLS, on Boost.Beast: connections are read and written
// asynchronously on the I/O threads it is handed, so a slow or silent client holds a little
// memory and a deadline, never a thread; handlers, which may wait on storage or on Facebook,
// run on the worker pool. Every request is logged on one line with its service, method, path
// shape, status, size and duration, never its query, body or headers.
//
// Each connection lives on one context of the server's I/O pool from accept to close, like the
// game socket's, so its handlers never need a lock.
#include <boost/asio/ssl/context.hpp>
#include <boost/asio/thread_pool.hpp>

#include <memory>
#include <string>

#include "http/http_exchange.h"
#include "http/http_limits.h"

namespace server {

class IoPool;
class Metrics;
class TrustedProxies;
class WebSocketDoor;

class HttpServer {
public:
    struct Options {
        // The log lines' and the metrics' prefix: "http", "account", "metrics".
        std::string service = "http";
        HttpLimits limits;
        // Set: the listener speaks TLS only.
        std::shared_ptr<boost::asio::ssl::context> tls;
        // Peers whose X-Forwarded-For or Forwarded name the client; none when null. Must
        // outlive the server.
        const TrustedProxies* trustedProxies = nullptr;
        // Where request counts go; none when null. Must outlive the server.
        Metrics* metrics = nullptr;
    };

    // io and workers must outlive the server; stop() before io stops.
    HttpServer(Options options, IoPool& io, boost::asio::thread_pool& workers);
    ~HttpServer();
    HttpServer(const HttpServer&) = delete;
    HttpServer& operator=(const HttpServer&) = delete;

    // Before listen. A path ending in '/' takes every path under it; otherwise only itself.
    // The longest match wins; a request no route takes is answered 404.
    void route(const std::string& path, HttpHandler handler);
    // Before listen: WebSocket upgrades on path go to door.
    void upgrade(const std::string& path, std::shared_ptr<WebSocketDoor> door);

    // Binds and listens on host:port (0: a free port) without serving yet, so that every port
    // is known to be free before any is announced. False with error when it cannot.
    bool listen(const std::string& host, int port, std::string& error);
    int port() const;
    void start();
    // Stops accepting and closes every connection; answers in progress are dropped.
    void stop();

    class State;

private:
    std::shared_ptr<State> state_;
};

} // namespace server
