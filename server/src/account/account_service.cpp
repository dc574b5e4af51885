/*
 * Puts AccountApi behind an HTTPS listener. start migrates the tables, loads the certificate,
 * makes one route per action and listens; each POST then becomes an AccountRequest, and its answer
 * is turned back into HTTP. stop takes the listener down, after which start can be called again.
 */
#include "account/account_service.h"

#include "http/tls_context.h"

namespace server {

namespace {

constexpr std::string_view kApiPrefix = "/api/1/";

}  // namespace

// api_ keeps a reference to pool_, so the class must go on declaring pool_ first: it is then built
// before api_ and destroyed after it.
AccountService::AccountService(IoPool& io, boost::asio::thread_pool& workers, DatabaseOpener open, std::string appId,
                               std::shared_ptr<FacebookTokenVerifier> verifier, AccountApiOptions options,
                               HttpServer::Options listener)
        : io_(io), workers_(workers), pool_(std::move(open)),
          api_(pool_, std::move(appId), std::move(verifier), std::move(options)), listenerOptions_(std::move(listener))
{}

// The handlers hold this, so the listener is stopped before any member goes away.
AccountService::~AccountService() { stop(); }

bool AccountService::start(const std::string& host, int port, const std::string& certFile, const std::string& keyFile,
                           std::string& error)
{
    if (https_) {
        error = "the account service is already running";
        return false;
    }
    if (!api_.prepare(error)) return false;
    // A copy, so a later start begins from the caller's options again.
    HttpServer::Options options = listenerOptions_;
    options.service = "account";
    options.limits.maxBodyBytes = kLargestAccountBody;
    options.tls = serverTlsContext(certFile, keyFile, error);
    if (!options.tls) return false;
    auto https = std::make_unique<HttpServer>(std::move(options), io_, workers_);
    // Fields are read from the body only, so secrets never sit in an address that is logged.
    const auto handler = [this](const HttpRequest& request) {
        if (request.method != "POST") return HttpAnswer::text(404, {});
        // The path loses its 7-byte prefix: "/api/1/account/logout" becomes "account/logout".
        const AccountAnswer answer = api_.answer(AccountRequest{
            request.path.substr(kApiPrefix.size()), request.header("Content-Type"), request.body, request.peer});
        HttpAnswer http = HttpAnswer::text(answer.status, answer.body, answer.body.empty() ? "" : "application/json");
        http.outcome = answer.outcome;
        if (answer.retryAfterSeconds > 0)
            http.headers.emplace_back("Retry-After", std::to_string(answer.retryAfterSeconds));
        return http;
    };
    for (const std::string& action : AccountApi::actions()) https->route(std::string(kApiPrefix) + action, handler);
    if (!https->listen(host, port, error)) return false;
    https->start();
    port_ = https->port();
    // Kept only once everything has worked; a failure earlier drops the local listener and leaves
    // the service stopped.
    https_ = std::move(https);
    return true;
}

void AccountService::stop()
{
    // Makes a second stop, or one before start, do nothing.
    if (!https_) return;
    https_->stop();
    https_.reset();
    port_ = 0;
}

}  // namespace server
