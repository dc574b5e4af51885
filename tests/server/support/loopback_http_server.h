#pragma once
// Runs an HttpServer (plain) on a free port of 127.0.0.1 for the length of a test, on threads
// of its own.
#include <stdexcept>
#include <string>

#include "http/http_server.h"
#include "http/http_threads.h"

namespace server::test {

class LoopbackHttpServer {
public:
    // mount adds the routes before the listener starts.
    template <class Mount>
    explicit LoopbackHttpServer(Mount mount, HttpServer::Options options = {})
            : threads_(1, 4), http_(std::move(options), threads_.io(), threads_.workers())
    {
        mount(http_);
        std::string error;
        if (!http_.listen("127.0.0.1", 0, error)) throw std::runtime_error(error);
        http_.start();
    }
    ~LoopbackHttpServer()
    {
        http_.stop();
        threads_.stop();
    }
    LoopbackHttpServer(const LoopbackHttpServer&) = delete;
    LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

    int port() const { return http_.port(); }
    std::string origin(const char* scheme = "http") const
    {
        return std::string(scheme) + "://127.0.0.1:" + std::to_string(port());
    }

private:
    HttpThreads threads_;
    HttpServer http_;
};

}  // namespace server::test
