#include "account/account_service.h"

#include <httplib.h>

#include <chrono>

namespace server {

namespace {

constexpr time_t kReadSeconds = 10;
constexpr time_t kWriteSeconds = 10;

}  // namespace

AccountService::AccountService(DatabaseOpener open, std::string appId,
                               std::shared_ptr<FacebookTokenVerifier> verifier, AccountApiOptions options)
    : pool_(std::move(open)), api_(pool_, std::move(appId), std::move(verifier), std::move(options)) {}

AccountService::~AccountService() { stop(); }

bool AccountService::start(const std::string& host, int port, const std::string& certFile,
                           const std::string& keyFile, std::string& error) {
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
    https->Post(R"(/api/1/([a-z]+/[a-z-]+))", [this](const httplib::Request& request, httplib::Response& response) {
        const std::string action = request.matches[1];
        if (!AccountApi::knows(action)) {
            response.status = 404;
            return;
        }
        const auto fields = requestFields(request.get_header_value("Content-Type"), request.body);
        const std::string answer =
            fields ? api_.handle(action, *fields, request.remote_addr)
                   : R"({"success":false,"message":"The request cannot be read.","error_code":"MISSING_FIELDS"})";
        response.set_content(answer, "application/json");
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
