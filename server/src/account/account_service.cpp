#include "account/account_service.h"

#include <httplib.h>

#include <chrono>

#include "app/server_log.h"

namespace server {

namespace {

constexpr time_t kReadSeconds = 10;
constexpr time_t kWriteSeconds = 10;
// An idle kept-alive connection holds a worker, and a stopping server waits for it.
constexpr time_t kKeepAliveSeconds = 2;

}  // namespace

AccountService::AccountService(DatabaseOpener open, std::string appId, std::shared_ptr<FacebookTokenVerifier> verifier,
                               AccountApiOptions options)
    : pool_(std::move(open)), api_(pool_, std::move(appId), std::move(verifier), std::move(options)) {}

AccountService::~AccountService() {
    stop();
}

bool AccountService::start(const std::string& host, int port, const std::string& certFile, const std::string& keyFile,
                           std::string& error) {
    if (https_) {
        error = "the account service is already running";
        return false;
    }
    if (!api_.prepare(error)) return false;
    auto https = std::make_unique<httplib::SSLServer>(certFile.c_str(), keyFile.c_str());
    if (!https->is_valid()) {
        error = "the TLS certificate or key cannot be loaded";
        return false;
    }
    https->set_payload_max_length(kLargestAccountBody);
    https->set_read_timeout(kReadSeconds, 0);
    https->set_write_timeout(kWriteSeconds, 0);
    https->set_keep_alive_timeout(kKeepAliveSeconds);
    // Path, status and size only: the bodies hold passwords and sessions.
    https->set_logger([](const httplib::Request& request, const httplib::Response& response) {
        logLine("account %s %s %d %zu", request.method.c_str(), request.path.c_str(), response.status,
                response.body.size());
    });
    // The body is read here rather than by the library, so forms and JSON share one cap and
    // fields in the address are never mixed in.
    https->Post(R"(/api/1/([a-z]+/[a-z-]+))", [this](const httplib::Request& request, httplib::Response& response,
                                                     const httplib::ContentReader& readContent) {
        const std::string action = request.matches[1];
        if (!AccountApi::knows(action)) {
            response.status = 404;
            return;
        }
        std::string body;
        bool tooLarge = false;
        readContent([&](const char* data, std::size_t length) {
            tooLarge = body.size() + length > kLargestAccountBody;
            if (!tooLarge) body.append(data, length);
            return !tooLarge;
        });
        if (tooLarge) {
            response.status = 413;
            return;
        }
        const AccountAnswer answer = api_.answer(
            AccountRequest{action, request.get_header_value("Content-Type"), std::move(body), request.remote_addr});
        // The library answers 413 itself for a body past the cap, unless a status is set.
        if (answer.status != 200) response.status = answer.status;
        if (answer.retryAfterSeconds > 0) response.set_header("Retry-After", std::to_string(answer.retryAfterSeconds));
        if (!answer.body.empty()) response.set_content(answer.body, "application/json");
    });

    const int bound = port == 0 ? https->bind_to_any_port(host) : (https->bind_to_port(host, port) ? port : -1);
    if (bound <= 0) {
        error = "cannot listen on " + host + ":" + std::to_string(port);
        return false;
    }
    https_ = std::move(https);
    port_ = bound;
    listener_ = std::thread([this] { https_->listen_after_bind(); });
    // stop() only reaches a server whose accept loop runs.
    while (!https_->is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return true;
}

void AccountService::stop() {
    if (!https_) return;
    https_->stop();
    if (listener_.joinable()) listener_.join();
    https_.reset();
    port_ = 0;
}

}  // namespace server
