#pragma once
// One plain-HTTP listener (cpp-httplib) on its own thread. The port is bound first, so routes
// that need to know it (the Facebook stand-in's own address) can be mounted before serving
// starts; every request is logged with its path, status and size only:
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

    // Binds host:port (0: any free port).
    bool bind(const std::string& host, int port, std::string& error);
    int port() const { return port_; }
    // Serves, on a thread of its own, the routes mounted by now.
    void serve();
    void stop();

private:
    httplib::Server server_;
    std::thread thread_;
    int port_ = 0;
};

}  // namespace server
