#pragma once
// Runs an HttpServer (plain) on a free port of 127.0.0.1 for the length of a test, on threads
// of its own.
#include <boost/asio/thread_pool.hpp>

#include <stdexcept>
#include <string>

#include "http/http_server.h"
#include "net/io_pool.h"

namespace server::test {

class LoopbackHttpServer {
public:
    // mount adds the routes before the listener starts.
    template <class Mount>
    explicit LoopbackHttpServer(Mount mount, HttpServer::Options options = {})
            : io_(1), workers_(4), http_(std::move(options), io_, workers_)
    {
        mount(http_);
        std::string error;
        if (!http_.listen("127.0.0.1", 0, error)) throw std::runtime_error(error);
        http_.start();
        io_.start();
    }
    ~LoopbackHttpServer()
    {
        http_.stop();
        io_.stop();
        workers_.join();
    }
    LoopbackHttpServer(const LoopbackHttpServer&) = delete;
    LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

    int port() const { return http_.port(); }
    std::string origin(const char* scheme = "http") const
    {
        return std::string(scheme) + "://127.0.0.1:" + std::to_string(port());
    }

private:
    IoPool io_;
    boost::asio::thread_pool workers_;
    HttpServer http_;
};

}  // namespace server::test
