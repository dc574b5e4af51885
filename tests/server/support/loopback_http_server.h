#pragma once
// Runs an httplib server (plain or TLS) on a free port of 127.0.0.1 for the length of a test.
#include <httplib.h>

#include <chrono>
#include <stdexcept>
#include <thread>

namespace server::test {

class LoopbackHttpServer {
public:
    explicit LoopbackHttpServer(httplib::Server& http) : http_(http) {
        port_ = http_.bind_to_any_port("127.0.0.1");
        if (port_ <= 0) throw std::runtime_error("no free loopback port");
        thread_ = std::thread([this] { http_.listen_after_bind(); });
        // stop() is ignored before the accept loop runs, so wait for it.
        while (!http_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~LoopbackHttpServer() {
        http_.stop();
        thread_.join();
    }
    LoopbackHttpServer(const LoopbackHttpServer&) = delete;
    LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

    int port() const { return port_; }
    std::string origin(const char* scheme = "http") const {
        return std::string(scheme) + "://127.0.0.1:" + std::to_string(port_);
    }

private:
    httplib::Server& http_;
    int port_ = 0;
    std::thread thread_;
};

}  // namespace server::test
