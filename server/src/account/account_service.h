#pragma once
// The account service: the actions of AccountApi over HTTPS, as POSTs under "/api/1/". It
// listens on its own port beside the game server and keeps its tables in the shared database.
#include <memory>
#include <string>

#include "account/account_api.h"
#include "account/database_pool.h"
#include "facebook/token_verifier.h"
#include "http/http_server.h"

namespace server {

// Bodies larger than this are refused before they are read to the end.
inline constexpr std::size_t kLargestAccountBody = 64 * 1024;

class AccountService {
public:
    using DatabaseOpener = DatabasePool::Opener;

    // open is called for each connection the service needs (one per busy worker). listener:
    // the trusted proxies and metrics; its service, TLS and body cap are the service's own.
    AccountService(IoPool& io, boost::asio::thread_pool& workers, DatabaseOpener open, std::string appId,
                   std::shared_ptr<FacebookTokenVerifier> verifier, AccountApiOptions options = {},
                   HttpServer::Options listener = {});
    ~AccountService();
    AccountService(const AccountService&) = delete;
    AccountService& operator=(const AccountService&) = delete;

    // Migrates the schema, loads the certificate and listens; port 0 picks a free port.
    bool start(const std::string& host, int port, const std::string& certFile, const std::string& keyFile,
               std::string& error);
    // The port listened on, 0 before start.
    int port() const { return port_; }
    void stop();

private:
    IoPool& io_;
    boost::asio::thread_pool& workers_;
    DatabasePool pool_;
    AccountApi api_;
    HttpServer::Options listenerOptions_;
    std::unique_ptr<HttpServer> https_;
    int port_ = 0;
};

}  // namespace server
