#pragma once
// One plain-HTTP listener (cpp-httplib) on its own thread. Whoever owns the routes mounts them
// on server() before start(); every request is logged with its path, status and size only:
// queries and bodies carry Facebook ids and tokens.
#include <httplib.h>

#include <string>
#include <thread>

namespace server {

class HttpService {
public:
    HttpService();
    ~HttpService();
    HttpService(const HttpService&) = delete;
    HttpService& operator=(const HttpService&) = delete;

    httplib::Server& server() { return server_; }

    // Binds host:port (0: any free port) and serves on a thread of its own.
    bool start(const std::string& host, int port, std::string& error);
    int port() const { return port_; }
    void stop();

private:
    httplib::Server server_;
    std::thread thread_;
    int port_ = 0;
};

}  // namespace server
