#include "socket/socket_server.h"

#include <asio.hpp>
#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <mutex>
#include <random>
#include <thread>

#include "app/log_text.h"
#include "app/server_log.h"
#include "socket/address_rate_limit.h"
#include "socket/game_connection.h"
#include "socket/news_budget.h"
#include "socket/session_registry.h"
#include "socket/storage_workers.h"
#include "storage/database.h"

namespace server {
namespace {

// Second logins travel between processes on this channel as "<process id> <login µs> <player>".
const std::string kLoginChannel = "norrik_game_login";

int threadsFor(int asked, int fallback)
{
    if (asked > 0) return asked;
    const int cores = int(std::thread::hardware_concurrency());
    return std::clamp(cores / 2, 1, fallback);
}

std::string randomProcessId()
{
    std::random_device random;
    return std::to_string(random()) + std::to_string(random());
}

}  // namespace

class SocketServer::Impl {
public:
    Impl(GameServicesFactory services, SocketServerLimits limits, std::function<void(const std::string&)> lines,
         std::shared_ptr<AddressRateLimit> facebookLogins)
            : limits_(limits), lines_(std::move(lines)), services_(std::move(services)),
              facebookLogins_(facebookLogins ? std::move(facebookLogins) : std::make_shared<AddressRateLimit>(60)),
              news_(limits.newsFramesPerSecond), processId_(randomProcessId())
    {
    }

    bool start(const std::string& host, int port, std::string& error, std::unique_ptr<Database> notifications)
    {
        asio::error_code failure;
        const auto address = asio::ip::make_address(host, failure);
        if (failure) {
            error = "not an address: " + host;
            return false;
        }
        const asio::ip::tcp::endpoint endpoint(address, static_cast<unsigned short>(port));
        acceptor_.open(endpoint.protocol(), failure);
        if (!failure) acceptor_.set_option(asio::socket_base::reuse_address(true), failure);
        if (!failure) acceptor_.bind(endpoint, failure);
        if (!failure) acceptor_.listen(asio::socket_base::max_listen_connections, failure);
        if (failure) {
            error = "cannot listen on " + host + ":" + std::to_string(port) + ": " + failure.message();
            return false;
        }
        port_ = acceptor_.local_endpoint().port();
        storage_ = std::make_unique<StorageWorkers>(services_, threadsFor(limits_.storageThreads, 4));
        context_ = std::make_unique<ConnectionContext>(ConnectionContext{
            limits_, *storage_, *facebookLogins_, news_, sessions_, [this](const std::string& line) { log(line); },
            [this](const std::string& player, std::int64_t loginUs) { announceLogin(player, loginUs); }});
        if (notifications) startNotifications(std::move(notifications));
        accept();
        for (int i = threadsFor(limits_.ioThreads, 8); i > 0; --i) ioThreads_.emplace_back([this] { io_.run(); });
        return true;
    }

    void stop()
    {
        if (stopped_.exchange(true)) return;
        // The acceptor is not safe across threads: it is closed on its own strand.
        asio::post(acceptor_.get_executor(), [this] {
            asio::error_code ignored;
            acceptor_.close(ignored);
        });
        for (const auto& connection : sessions_.all()) connection->close("");
        if (storage_) storage_->stop();
        stopNotifications();
        work_.reset();
        io_.stop();
        for (auto& thread : ioThreads_) thread.join();
        ioThreads_.clear();
        sessions_.clear();
    }

    int port() const { return port_; }
    std::size_t onlineCount() const { return sessions_.loggedInCount(); }

private:
    void accept()
    {
        acceptor_.async_accept(asio::make_strand(io_), [this](const asio::error_code& error, asio::ip::tcp::socket socket) {
            if (error) {
                if (!acceptor_.is_open()) return;
                // Out of descriptors or a connection gone before it was taken: keep serving the rest.
                log("game: accept failed: " + error.message());
            } else {
                auto connection = std::make_shared<GameConnection>(std::move(socket), *context_);
                sessions_.add(connection);
                connection->start();
            }
            accept();
        });
    }

    void log(const std::string& line)
    {
        std::lock_guard<std::mutex> guard(logLock_);
        // Stamped and escaped like every other line of the server's log.
        if (lines_) lines_(escapedForLog(line));
        else logLine("%s", line.c_str());
    }

    void announceLogin(const std::string& player, std::int64_t loginUs)
    {
        if (!notifying_) return;
        std::lock_guard<std::mutex> guard(outboxLock_);
        outbox_.push_back(processId_ + " " + std::to_string(loginUs) + " " + player);
    }

    // A login elsewhere pushes off the session here only if that one is older: news of a login
    // can arrive after the player already came back here.
    void heardOfLogin(const std::string& payload)
    {
        const std::size_t first = payload.find(' ');
        const std::size_t second = first == std::string::npos ? first : payload.find(' ', first + 1);
        if (second == std::string::npos || payload.compare(0, first, processId_) == 0) return;
        const std::int64_t loginUs = std::atoll(payload.substr(first + 1, second - first - 1).c_str());
        auto here = sessions_.find(payload.substr(second + 1));
        if (here && here->loggedInAt() < loginUs) here->kick();
    }

    // One thread owns the notification connection: it sends what logins announced and delivers
    // what other processes sent.
    void startNotifications(std::unique_ptr<Database> database)
    {
        notifications_ = std::move(database);
        notifications_->listen(kLoginChannel, [this](const std::string& payload) { heardOfLogin(payload); });
        notifying_ = true;
        notifier_ = std::thread([this] {
            while (notifying_) {
                std::vector<std::string> outgoing;
                {
                    std::lock_guard<std::mutex> guard(outboxLock_);
                    outgoing.swap(outbox_);
                }
                for (const auto& payload : outgoing) notifications_->notify(kLoginChannel, payload);
                notifications_->poll(50);
            }
        });
    }

    void stopNotifications()
    {
        if (!notifying_.exchange(false)) return;
        notifier_.join();
    }

    SocketServerLimits limits_;
    std::function<void(const std::string&)> lines_;
    std::mutex logLock_;
    GameServicesFactory services_;
    std::shared_ptr<AddressRateLimit> facebookLogins_;
    NewsBudget news_;
    SessionRegistry sessions_;
    std::string processId_;
    std::unique_ptr<StorageWorkers> storage_;
    std::unique_ptr<ConnectionContext> context_;
    std::unique_ptr<Database> notifications_;
    std::atomic<bool> notifying_{false};
    std::thread notifier_;
    std::mutex outboxLock_;
    std::vector<std::string> outbox_;
    int port_ = 0;
    std::atomic<bool> stopped_{false};
    std::vector<std::thread> ioThreads_;
    // Last, so that handlers still queued (and the connections they hold) go first.
    asio::io_context io_;
    asio::executor_work_guard<asio::io_context::executor_type> work_ = asio::make_work_guard(io_);
    asio::ip::tcp::acceptor acceptor_{asio::make_strand(io_)};
};

SocketServer::SocketServer(GameServicesFactory services, SocketServerLimits limits,
                           std::function<void(const std::string&)> lines,
                           std::shared_ptr<AddressRateLimit> facebookLogins)
        : impl_(std::make_unique<Impl>(std::move(services), limits, std::move(lines), std::move(facebookLogins)))
{
}

SocketServer::~SocketServer() { stop(); }

bool SocketServer::start(const std::string& host, int port, std::string& error,
                         std::unique_ptr<Database> notifications)
{
    return impl_->start(host, port, error, std::move(notifications));
}

int SocketServer::port() const { return impl_->port(); }

void SocketServer::stop() { impl_->stop(); }

std::size_t SocketServer::onlineCount() const { return impl_->onlineCount(); }

void raiseOpenFileLimit()
{
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur >= limit.rlim_max) return;
    limit.rlim_cur = limit.rlim_max;
    ::setrlimit(RLIMIT_NOFILE, &limit);
}

}  // namespace server
