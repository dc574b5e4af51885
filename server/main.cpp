// norrik-server: the game's web API, the framed game server and the account service in one
// process. Standard output carries exactly one line per listening service, which scripts and
// tests read for the real ports; everything else goes to the log on standard error.
#include <boost/asio/thread_pool.hpp>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "account/account_service.h"
#include "account/database_pool.h"
#include "account/tls_certificate.h"
#include "app/metrics.h"
#include "app/operator_endpoints.h"
#include "app/server_log.h"
#include "app/server_options.h"
#include "app/stop_signals.h"
#include "facebook/dev_facebook.h"
#include "facebook/graph_address.h"
#include "facebook/graph_token_verifier.h"
#include "game/client_release.h"
#include "game/game_store.h"
#include "game/store_game_services.h"
#include "game/varn_http.h"
#include "http/http_server.h"
#include "http/static_files.h"
#include "net/io_pool.h"
#include "socket/socket_server.h"
#include "storage/database.h"

namespace {

// Called after a service has bound or started, with the port that service reports rather than the
// one in the options, because a script may connect as soon as it reads the line. The flush matters
// when standard output is a pipe: the text would otherwise sit in the buffer while the reader
// waits.
void announce(const char* service, const std::string& host, int port) {
    std::printf("norrik-server: %s listening on %s:%d\n", service, host.c_str(), port);
    std::fflush(stdout);
}

// Start-up failures leave with code 1, while a command line that does not parse leaves with 2. The
// code is returned, not passed to exit, so that main unwinds and the destructors of whatever was
// already started still run.
int fail(const std::string& why) {
    std::fprintf(stderr, "norrik-server: %s\n", why.c_str());
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    const server::ParsedCommandLine parsed =
        server::parseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
    if (parsed.helpWanted) {
        std::fputs(server::usageText(), stdout);
        return 0;
    }
    if (!parsed.options) {
        std::fprintf(stderr, "norrik-server: %s\n%s", parsed.error.c_str(), server::usageText());
        return 2;
    }
    const server::ServerOptions& options = *parsed.options;

    std::error_code created;
    std::filesystem::create_directories(options.dataDir, created);
    if (created) return fail("cannot create the data directory: " + created.message());
    // Its database, certificate key and settings are nobody else's business.
    std::filesystem::permissions(options.dataDir, std::filesystem::perms::owner_all, created);
    if (created) return fail("cannot keep the data directory to its owner: " + created.message());

    // A peer that hangs up mid-answer must not end the process.
    std::signal(SIGPIPE, SIG_IGN);
    server::StopSignals stopSignals;

    std::string error;
    const server::DatabasePool::Opener openDatabase = [&options](std::string& why) {
        return server::openDatabase(options.database, options.dataDir, why);
    };
    {
        const auto schema = openDatabase(error);
        if (!schema) return fail("cannot open the database: " + error);
        if (!schema->migrate(server::GameStore::migrations(), error)) return fail("game store schema: " + error);
    }
    const server::ClientRelease release = server::loadClientRelease(options.dataDir);

    server::Metrics metrics;
    // One set of I/O threads for every door; the HTTP handlers, which wait on storage, Argon2
    // and Facebook, run on workers of their own.
    server::IoPool io;
    boost::asio::thread_pool handlers(std::clamp(int(std::thread::hardware_concurrency()), 4, 16));
    server::HttpServer::Options web;
    web.trustedProxies = &options.trustedProxies;
    web.metrics = &metrics;
    server::HttpServer http(web, io, handlers);
    // Every port is taken before any is announced: a port in use is a failed start, not a
    // server that announced a service and then went away.
    if (!http.listen(options.host, options.httpPort, error)) return fail(error);
    const auto verifier = std::make_shared<server::GraphTokenVerifier>(
        server::graphBaseUrl(options.graphUrl, options.devFacebook, options.host, http.port()), options.facebookAppId);
    if (!verifier->addressError().empty()) return fail("--graph-url: " + verifier->addressError());
    server::DatabasePool webConnections(openDatabase);
    // Every way to a Facebook login (the web API, the socket's tunnel, the account service) draws
    // on one allowance per address.
    const auto facebookLogins = std::make_shared<server::AddressRateLimit>(options.facebookLoginsPerMinute);
    server::mountVarnApi(http, webConnections, *verifier, release, server::systemSeconds, *facebookLogins);
    // Only a developer's server plays Facebook itself.
    server::DevFacebook devFacebook(options.facebookAppId);
    if (options.devFacebook) devFacebook.mount(http, "/graph");
    std::unique_ptr<server::StaticFiles> webGame;
    if (!options.webRoot.empty()) {
        webGame = server::StaticFiles::open(options.webRoot, error);
        if (!webGame) return fail(error);
        webGame->mount(http);
    }

    server::HttpServer::Options operatorOptions;
    operatorOptions.service = "metrics";
    server::HttpServer operatorPort(operatorOptions, io, handlers);
    server::DatabasePool operatorConnections(openDatabase);
    if (options.metricsPort >= 0) {
        mountOperatorEndpoints(operatorPort, metrics, operatorConnections);
        if (!operatorPort.listen(options.metricsHost, options.metricsPort, error)) return fail(error);
    }

    server::TlsFiles tls{options.tlsCert, options.tlsKey};
    if (tls.certificate.empty() && !server::ensureSelfSignedCertificate(options.dataDir, tls, error))
        return fail(error);
    server::AccountApiOptions accountOptions;
    accountOptions.facebookLogins = facebookLogins;
    server::AccountService account(io, handlers, openDatabase, options.accountAppId, verifier, accountOptions, web);
    if (!account.start(options.host, options.accountPort, tls.certificate, tls.privateKey, error))
        return fail("account service: " + error);

    server::raiseOpenFileLimit();
    server::SocketServerLimits limits;
    limits.maxConnections = std::size_t(options.maxConnections);
    limits.maxConnectionsPerAddress = std::size_t(options.maxConnectionsPerAddress);
    limits.bufferBudget = std::size_t(options.bufferBudgetMiB) * 1024 * 1024;
    limits.trustedProxies = options.trustedProxies;
    server::SocketServer game(
        [&] {
            return std::make_unique<server::StoreGameServices>(openDatabase, *verifier, release, server::systemSeconds);
        },
        limits, nullptr, &io, &metrics, facebookLogins);
    if (!game.start(options.host, options.gamePort, error, openDatabase(error))) return fail(error);

    // The browser build's game socket: the same connections, limits and login as the game port.
    http.upgrade("/game", game.webSocketDoor());
    http.start();
    if (options.metricsPort >= 0) operatorPort.start();
    announce("http", options.host, http.port());
    announce("game", options.host, game.port());
    announce("account", options.host, account.port());
    if (options.metricsPort >= 0) announce("metrics", options.metricsHost, operatorPort.port());

    const int signal = stopSignals.wait();
    server::logLine("stopping on signal %d", signal);
    account.stop();
    http.stop();
    operatorPort.stop();
    game.stop();
    io.stop();
    handlers.join();
    return 0;
}
