#include "app/http_service.h"

#include <chrono>

#include "app/server_log.h"

namespace server {

namespace {

// Answers of the web API are short texts; a bigger body is no request of the game.
constexpr std::size_t kMaxRequestBody = 1 << 20;
constexpr time_t kIdleKeepAliveSeconds = 1;

// Numeric path segments are Facebook ids (the stand-in's "/graph/<id>/picture"): the log keeps
// the shape of the path without them.
std::string loggedPath(const std::string& path) {
    std::string logged;
    std::size_t start = 0;
    while (start < path.size()) {
        std::size_t end = path.find('/', start + 1);
        if (end == std::string::npos) end = path.size();
        const std::string segment = path.substr(start, end - start);
        const bool numeric = segment.size() > 1 && segment.find_first_not_of("0123456789", 1) == std::string::npos;
        logged += numeric ? "/<id>" : segment;
        start = end;
    }
    return logged;
}

}  // namespace

HttpService::HttpService() {
    server_.set_payload_max_length(kMaxRequestBody);
    // An idle kept-alive connection holds its handler thread, and a stop waits for it to end.
    server_.set_keep_alive_timeout(kIdleKeepAliveSeconds);
    server_.set_logger([](const httplib::Request& request, const httplib::Response& response) {
        logLine("http %s %s %d %zu", request.method.c_str(), loggedPath(request.path).c_str(), response.status,
                response.body.size());
    });
}

HttpService::~HttpService() { stop(); }

bool HttpService::bind(const std::string& host, int port, std::string& error) {
    port_ = port == 0 ? server_.bind_to_any_port(host) : (server_.bind_to_port(host, port) ? port : -1);
    if (port_ < 0) {
        error = "cannot listen on " + host + ":" + std::to_string(port);
        port_ = 0;
        return false;
    }
    return true;
}

void HttpService::serve() {
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    // A stop that came before the loop began would be lost and leave the loop running.
    while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

void HttpService::stop() {
    if (!thread_.joinable()) return;
    server_.stop();
    thread_.join();
}

}  // namespace server
