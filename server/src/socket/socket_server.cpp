/*
 * Accepts game connections on the first I/O thread and spreads them over all of them in turn;
 * clients upgraded to a WebSocket come in by a second way and stay on the thread they arrived on.
 * Both ways ask admission_ first, then count, build, register and start the connection. What
 * connections share belongs to Impl and reaches them through one ConnectionContext, whose
 * callbacks lead back to logging, shedding and login announcements. With a database given, a
 * further thread exchanges login news with other processes. Stopping goes in a fixed order, from
 * the acceptor to the deadline wheels.
 */
#include "socket/socket_server.h"

#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <future>
#include <mutex>
#include <optional>
#include <random>
#include <thread>

#include "app/log_text.h"
#include "app/metrics.h"
#include "app/server_log.h"
#include "http/websocket_door.h"
#include "net/deadline_wheel.h"
#include "net/io_pool.h"
#include "socket/address_rate_limit.h"
#include "socket/buffer_budget.h"
#include "socket/connection_admission.h"
#include "socket/game_connection.h"
#include "socket/news_budget.h"
#include "socket/once_a_second.h"
#include "socket/session_registry.h"
#include "socket/storage_workers.h"
#include "socket/websocket_transport.h"
#include "storage/database.h"

namespace server {
namespace {

// Second logins travel between processes on this channel as "<process id> <login µs> <player>".
const std::string kLoginChannel = "norrik_game_login";

// A positive setting is taken as it is. Otherwise it is half the cores, from 1 to fallback: with a
// fallback of 8, 4 cores give 2 and 32 give 8. An unknown core count reads as 0 and gives 1.
int threadsFor(int asked, int fallback)
{
    if (asked > 0) return asked;
    const int cores = int(std::thread::hardware_concurrency());
    return std::clamp(cores / 2, 1, fallback);
}

// Lets a process recognise its own announcements when they come back. It is made of digits only,
// so it cannot contain the space that ends it in a payload.
std::string randomProcessId()
{
    std::random_device random;
    return std::to_string(random()) + std::to_string(random());
}

// Descriptors kept back from the game port for the database, the data files and the web side.
constexpr std::size_t kReservedDescriptors = 256;

// With no setting the cap follows the soft descriptor limit: 1024 leaves 768 after the reserve,
// while 300 is too small for a full reserve and is halved to 150. The result is at least 1.
std::size_t connectionCap(std::size_t asked)
{
    if (asked > 0) return asked;
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return 100000;
    const std::size_t descriptors = std::size_t(limit.rlim_cur);
    return std::max<std::size_t>(
        descriptors > 2 * kReservedDescriptors ? descriptors - kReservedDescriptors : descriptors / 2, 1);
}

// Deadlines are seen at most a quarter of the shortest one late.
std::chrono::milliseconds deadlineTick(const SocketServerLimits& limits)
{
    // A shortest timeout of 2 s gives a tick of 500 ms. The bounds keep a tiny timeout from waking
    // the threads all the time and a long one from ticking less than once a second.
    const auto shortest = std::min(limits.handshakeTimeout, limits.idleTimeout);
    return std::clamp<std::chrono::milliseconds>(shortest / 4, std::chrono::milliseconds(10),
                                                 std::chrono::milliseconds(1000));
}

// Connections taken from the backlog in one go before the acceptor waits again.
constexpr int kAcceptsPerWake = 64;
// The pause starts at 0 after a success; doubled and clamped it runs 10, 20, 40 and so on to 640,
// then stays at 1000 ms.
constexpr auto kFirstAcceptPause = std::chrono::milliseconds(10);
constexpr auto kLongestAcceptPause = std::chrono::milliseconds(1000);

// Shortages that last until something is freed, unlike errors that concern a single incoming
// connection. acceptFailed waits on these and retries at once on the others.
bool outOfDescriptors(const boost::system::error_code& error)
{
    return error == boost::asio::error::no_descriptors || error == boost::system::errc::too_many_files_open_in_system ||
        error == boost::asio::error::no_buffer_space || error == boost::asio::error::no_memory;
}

}  // namespace

// Holds the state behind SocketServer. Handlers and callbacks capture this without owning it, so
// Impl has to outlive them.
class SocketServer::Impl {
public:
    // A null pool, metrics or facebookLogins makes the server create its own. ownPool_ stays null
    // when the pool is borrowed, and stop goes by that.
    Impl(GameServicesFactory services, SocketServerLimits limits, std::function<void(const std::string&)> lines,
         IoPool* pool, Metrics* metrics, std::shared_ptr<AddressRateLimit> facebookLogins)
            : ownPool_(pool ? nullptr : std::make_unique<IoPool>(threadsFor(limits.ioThreads, 8))),
              pool_(pool ? *pool : *ownPool_), ownMetrics_(metrics ? nullptr : std::make_unique<Metrics>()),
              metrics_(metrics ? *metrics : *ownMetrics_), limits_(limits), lines_(std::move(lines)),
              services_(std::move(services)),
              facebookLogins_(facebookLogins ? std::move(facebookLogins) : std::make_shared<AddressRateLimit>(60)),
              news_(limits.newsFramesPerSecond),
              admission_(connectionCap(limits.maxConnections), limits.maxConnectionsPerAddress),
              buffers_(limits.bufferBudget), processId_(randomProcessId())
    {
        // A wheel's index is its lane number, which is how a connection is given the wheel of its
        // own thread.
        for (std::size_t lane = 0; lane < pool_.size(); ++lane)
            wheels_.push_back(std::make_unique<DeadlineWheel>(pool_.at(lane), deadlineTick(limits_)));
        // Created here and not in start, so that stop can close and cancel them even if start was
        // never called or failed.
        acceptor_.emplace(pool_.at(0));
        acceptPause_.emplace(pool_.at(0));
    }

    bool start(const std::string& host, int port, std::string& error, std::unique_ptr<Database> notifications)
    {
        boost::system::error_code failure;
        const auto address = asio::ip::make_address(host, failure);
        if (failure) {
            error = "not an address: " + host;
            return false;
        }
        const asio::ip::tcp::endpoint endpoint(address, static_cast<unsigned short>(port));
        auto& acceptor = *acceptor_;
        acceptor.open(endpoint.protocol(), failure);
        // Each step runs only if the ones before it worked, so failure still holds the first error
        // when it is reported. reuse_address lets a restarted server bind while old connections
        // linger in TIME_WAIT.
        if (!failure) acceptor.set_option(asio::socket_base::reuse_address(true), failure);
        if (!failure) acceptor.bind(endpoint, failure);
        // The kernel trims the backlog to its own cap; asking for more lets an operator's larger
        // somaxconn take effect.
        if (!failure) acceptor.listen(65535, failure);
        // The loop in accept takes connections with a synchronous call, which would block the
        // whole I/O thread on an empty backlog without this.
        if (!failure) acceptor.non_blocking(true, failure);
        if (failure) {
            error = "cannot listen on " + host + ":" + std::to_string(port) + ": " + failure.message();
            return false;
        }
        // Read back from the socket, because port 0 asks the system to choose one.
        port_ = acceptor.local_endpoint().port();
        // Has to exist before the context, which keeps a reference to it.
        storage_ = std::make_unique<StorageWorkers>(services_, threadsFor(limits_.storageThreads, 4));
        context_ = std::make_unique<ConnectionContext>(ConnectionContext{
            limits_, *storage_, *facebookLogins_, news_, sessions_, buffers_, admission_, metrics_,
            [this](const std::string& line) { log(line); }, [this] { shed(); },
            [this](const std::string& player, std::int64_t loginUs) { announceLogin(player, loginUs); }});
        if (notifications) startNotifications(std::move(notifications));
        // Posted and not called, because the acceptor and turn_ belong to the first I/O thread and
        // start runs on the caller's.
        asio::post(pool_.at(0), [this] { accept(); });
        pool_.start();
        return true;
    }

    void stop()
    {
        // Only the first call does the work; the destructor calls stop again after an explicit
        // one.
        if (stopped_.exchange(true)) return;
        // The acceptor first, so that every connection there will be is in the registry.
        onEveryLane([this](std::size_t lane) {
            // The other lanes have nothing to close: the acceptor and its timer are touched on the
            // first thread alone.
            if (lane > 0) return;
            boost::system::error_code ignored;
            acceptor_->close(ignored);
            acceptPause_->cancel();
        });
        for (const auto& connection : sessions_.all()) connection->close("", ClosedBecause::Stopping);
        // Null when start failed before it got that far or was never called.
        if (storage_) storage_->stop();
        stopNotifications();
        // Behind every close and every storage answer posted above, so that on a pool that runs
        // on, nothing of this server's is left to run.
        onEveryLane([this](std::size_t lane) { wheels_[lane]->clear(); });
        // A borrowed pool keeps running for its owner.
        if (ownPool_) ownPool_->stop();
        sessions_.clear();
    }

    int port() const { return port_; }
    std::size_t onlineCount() const { return sessions_.loggedInCount(); }

private:
    // On the first I/O thread. Each connection goes to the next thread in turn and stays there.
    void accept()
    {
        // Chosen before the connection arrives, because the new socket is tied to that lane's
        // context as it is accepted. The handler itself still runs on the acceptor's thread.
        const std::size_t lane = nextLane();
        acceptor_->async_accept(pool_.at(lane),
                                [this, lane](const boost::system::error_code& error, asio::ip::tcp::socket socket) {
                                    // acceptFailed takes over the next accept. Each path out of
                                    // this handler must arrange at most one, or two chains of
                                    // accepts would run side by side.
                                    if (error) {
                                        acceptFailed(error);
                                        return;
                                    }
                                    // One success ends a shortage: the next one starts again from
                                    // the shortest pause.
                                    acceptPauseLength_ = std::chrono::milliseconds(0);
                                    admit(std::move(socket), lane);
                                    // A burst waits in the backlog: take what is there before waiting again.
                                    for (int taken = 1; taken < kAcceptsPerWake; ++taken) {
                                        // Counting starts at 1 for the connection already admitted
                                        // above, so a wake takes 64 at most, and then the thread's
                                        // other work gets a turn.
                                        const std::size_t next = nextLane();
                                        boost::system::error_code failure;
                                        asio::ip::tcp::socket more = acceptor_->accept(pool_.at(next), failure);
                                        // The backlog is empty, which is the normal end of a burst
                                        // and no failure.
                                        if (failure == asio::error::would_block || failure == asio::error::try_again)
                                            break;
                                        if (failure) {
                                            acceptFailed(failure);
                                            return;
                                        }
                                        admit(std::move(more), next);
                                    }
                                    accept();
                                });
    }

    // A plain counter is enough for accept, which runs on the first thread only. With three lanes
    // it gives 0, 1, 2, 0.
    std::size_t nextLane() { return turn_++ % pool_.size(); }

    // Runs job on every I/O thread with its lane number and waits until all are done; on the
    // calling thread when the threads do not run.
    void onEveryLane(const std::function<void(std::size_t)>& job)
    {
        // Posted jobs would not run on a stopped pool and the wait below would never end.
        if (!pool_.running()) {
            for (std::size_t lane = 0; lane < pool_.size(); ++lane) job(lane);
            return;
        }
        // Must not be called on an I/O thread of the pool: it would wait for a job that its own
        // thread cannot get to. The wait also keeps job alive for the handlers, which hold it by
        // reference.
        std::vector<std::future<void>> done;
        for (std::size_t lane = 0; lane < pool_.size(); ++lane) {
            auto finished = std::make_shared<std::promise<void>>();
            done.push_back(finished->get_future());
            asio::post(pool_.at(lane), [&job, lane, finished] {
                job(lane);
                finished->set_value();
            });
        }
        for (auto& lane : done) lane.wait();
    }

    void acceptFailed(const boost::system::error_code& error)
    {
        // Closing the acceptor ends the pending accept with an error; returning here without a new
        // one lets the chain end.
        if (!acceptor_->is_open()) return;
        if (!outOfDescriptors(error)) {
            // A connection gone before it was taken: nothing to wait for.
            if (acceptWarning_.due()) log("game: accept failed: " + error.message() + acceptWarning_.suppressed());
            accept();
            return;
        }
        // Counts failed tries and not clients: one shortage adds one for each pause it lasts.
        metrics_.refused(RefusedBecause::OutOfDescriptors).add();
        // Trying again at once would spin: wait, longer each time, until descriptors come back.
        acceptPauseLength_ = std::clamp(acceptPauseLength_ * 2, std::chrono::milliseconds(kFirstAcceptPause),
                                        std::chrono::milliseconds(kLongestAcceptPause));
        if (acceptWarning_.due())
            log("game: accepting paused for " + std::to_string(acceptPauseLength_.count()) + " ms: " + error.message() +
                acceptWarning_.suppressed());
        acceptPause_->expires_after(acceptPauseLength_);
        acceptPause_->async_wait([this](const boost::system::error_code& cancelled) {
            // Cancelling cannot recall a wait that has already expired and is queued, so the
            // acceptor is checked as well.
            if (!cancelled && acceptor_->is_open()) accept();
        });
    }

    void admit(asio::ip::tcp::socket socket, std::size_t lane)
    {
        boost::system::error_code error;
        // Fails when the client has already hung up. No admission has been taken yet, so there is
        // nothing to release.
        const auto peer = socket.remote_endpoint(error);
        if (error) return; // gone already
        const std::string address = peer.address().to_string();
        // The flag is false for a trusted proxy, whose address stands for many clients and not for
        // one.
        const auto verdict = admission_.admit(address, !limits_.trustedProxies.trusts(address));
        if (verdict != ConnectionAdmission::Verdict::Admitted) {
            const bool full = verdict == ConnectionAdmission::Verdict::ServerFull;
            metrics_.refused(full ? RefusedBecause::ServerFull : RefusedBecause::AddressFull).add();
            if (refusalWarning_.due())
                log("game: refused " + address + ": " +
                    (full ? "the server is full (" + std::to_string(admission_.open()) + " open)"
                          : std::string("too many connections from that address")) +
                    refusalWarning_.suppressed());
            socket.close(error);
            return;
        }
        metrics_.open().add(1);
        auto connection =
            std::make_shared<GameConnection>(tcpTransport(std::move(socket)), address,
                                             limits_.trustedProxies.trusts(address), *context_, *wheels_[lane]);
        // Registered before it starts, so that stop and shed can already find it once its reads
        // are under way.
        sessions_.add(connection);
        connection->start();
    }

public:
    // On the I/O thread of stream: a client the http port upgraded to a WebSocket.
    void adoptWebSocket(boost::beast::tcp_stream stream,
                        boost::beast::http::request<boost::beast::http::string_body> upgrade,
                        const std::string& address)
    {
        // The stream cannot change threads, so the lane is looked up from its executor and not
        // taken in turn; the deadline wheel must be the one on that same thread.
        const std::size_t lane = laneOf(stream.get_executor());
        const auto verdict = admission_.admit(address, true);
        if (stopped_ || lane == pool_.size() || verdict != ConnectionAdmission::Verdict::Admitted) {
            // Admission was asked before the other conditions were looked at, so a place that was
            // granted has to be given back here. Only a real refusal is counted as one.
            if (verdict == ConnectionAdmission::Verdict::Admitted) admission_.release(address);
            else
                metrics_
                    .refused(verdict == ConnectionAdmission::Verdict::ServerFull ? RefusedBecause::ServerFull
                                                                                 : RefusedBecause::AddressFull)
                    .add();
            boost::system::error_code ignored;
            stream.socket().close(ignored);
            return;
        }
        auto transport = std::make_unique<WebSocketTransport>(
            std::move(stream), std::size_t(limits_.maxFrameLength) + 64, limits_.handshakeTimeout);
        // Taken before the pointer moves into pending, because accept is called on the object
        // after that.
        WebSocketTransport& opening = *transport;
        // A handler kept in a std::function must be copyable, which a captured unique_ptr would
        // prevent; the shared_ptr around it solves that and keeps the transport alive during the
        // handshake.
        auto pending = std::make_shared<std::unique_ptr<WebSocketTransport>>(std::move(transport));
        opening.accept(std::move(upgrade), [this, pending, address, lane](const boost::system::error_code& failure) {
            // stopped_ is asked again because the server may have stopped during the handshake,
            // when this client was not yet in the registry for stop to find.
            if (failure || stopped_) {
                (*pending)->close();
                admission_.release(address);
                return;
            }
            metrics_.open().add(1);
            // The address came with the upgrade, so the connection is not treated as a trusted
            // proxy's, unlike in admit.
            auto connection =
                std::make_shared<GameConnection>(std::move(*pending), address, false, *context_, *wheels_[lane]);
            sessions_.add(connection);
            connection->start();
        });
    }

private:
    std::size_t laneOf(const asio::any_io_executor& executor)
    {
        // Compares the identity of the contexts: the cast to their common base makes both sides
        // pointers of one type. pool_.size() is the answer for a stream from some other context.
        const auto& context = asio::query(executor, asio::execution::context);
        for (std::size_t lane = 0; lane < pool_.size(); ++lane)
            if (&context == static_cast<asio::execution_context*>(&pool_.at(lane))) return lane;
        return pool_.size();
    }

    // Closes the connections holding the most until what is left fits the budget again.
    void shed()
    {
        // Paired with endShedding below; nothing between the two may return early.
        if (!buffers_.beginShedding()) return;
        auto connections = sessions_.all();
        std::sort(connections.begin(), connections.end(),
                  [](const auto& a, const auto& b) { return a->buffered() > b->buffered(); });
        std::size_t freed = 0;
        for (const auto& connection : connections) {
            const std::size_t held = connection->buffered();
            // Closing gives memory back only later, so used() may not have dropped yet and freed
            // stands in for it. With a limit of 100 MiB, 130 in use and holdings of 20, 15 and 5,
            // the first two are closed: 130 is above 120 but not above 135.
            if (buffers_.used() <= buffers_.limit() + freed || held == 0) break;
            // One told to close already gives its bytes back soon: it counts as freed.
            freed += held;
            if (connection->markShed())
                connection->close("over the buffer budget (" + std::to_string(held / 1024) + " KiB held)",
                                  ClosedBecause::Budget);
        }
        buffers_.endShedding();
    }

    void log(const std::string& line)
    {
        // Lines come from several threads; the lock lets lines_ be called by one at a time.
        std::lock_guard<std::mutex> guard(logLock_);
        // Stamped and escaped like every other line of the server's log.
        if (lines_) lines_(escapedForLog(line));
        else logLine("%s", line.c_str());
    }

    void announceLogin(const std::string& player, std::int64_t loginUs)
    {
        // Without a notifier thread nothing would empty the outbox, and it would grow with each
        // login.
        if (!notifying_) return;
        std::lock_guard<std::mutex> guard(outboxLock_);
        // Only queued, so the thread that handles the login does not wait for the database; the
        // notifier sends it on its next round.
        outbox_.push_back(processId_ + " " + std::to_string(loginUs) + " " + player);
    }

    // A login elsewhere pushes off the session here only if that one is older: news of a login
    // can arrive after the player already came back here.
    void heardOfLogin(const std::string& payload)
    {
        // Split at the first two spaces only, since a player's name may contain more: "4217 1500
        // Ann Lee" is process 4217, time 1500 and player "Ann Lee".
        const std::size_t first = payload.find(' ');
        const std::size_t second = first == std::string::npos ? first : payload.find(' ', first + 1);
        // Drops malformed payloads and this process's own announcements, which need no action
        // here.
        if (second == std::string::npos || payload.compare(0, first, processId_) == 0) return;
        const std::int64_t loginUs = std::atoll(payload.substr(first + 1, second - first - 1).c_str());
        auto here = sessions_.find(payload.substr(second + 1));
        // News of a login at 1500 pushes off a session from 1000 but leaves one from 2000, and one
        // of exactly 1500, alone.
        if (here && here->loggedInAt() < loginUs) here->kick();
    }

    // One thread owns the notification connection: it sends what logins announced and delivers
    // what other processes sent.
    void startNotifications(std::unique_ptr<Database> database)
    {
        // Listening is set up before the thread exists, so the connection is never used from two
        // threads at once.
        notifications_ = std::move(database);
        notifications_->listen(kLoginChannel, [this](const std::string& payload) { heardOfLogin(payload); });
        // Must be set before the thread starts, or its loop could find it false and end at once.
        notifying_ = true;
        notifier_ = std::thread([this] {
            while (notifying_) {
                std::vector<std::string> outgoing;
                {
                    // The queue is swapped out under the lock and sent without it, so a slow
                    // database does not hold up logins that want to add to it.
                    std::lock_guard<std::mutex> guard(outboxLock_);
                    outgoing.swap(outbox_);
                }
                for (const auto& payload : outgoing) notifications_->notify(kLoginChannel, payload);
                // News from other processes is delivered from here, so heardOfLogin runs on this
                // thread and not on an I/O thread.
                notifications_->poll(50);
            }
        });
    }

    void stopNotifications()
    {
        // True only if a thread was started and not yet joined; joining one that never ran would
        // throw.
        if (!notifying_.exchange(false)) return;
        notifier_.join();
    }

    // Members are destroyed in reverse order, so an own pool, declared first, outlives the wheels,
    // the acceptor and the timer that use its contexts.
    std::unique_ptr<IoPool> ownPool_;
    IoPool& pool_;
    std::unique_ptr<Metrics> ownMetrics_;
    SocketMetrics metrics_;
    // One per I/O thread, on that thread's context.
    std::vector<std::unique_ptr<DeadlineWheel>> wheels_;
    SocketServerLimits limits_;
    std::function<void(const std::string&)> lines_;
    std::mutex logLock_;
    GameServicesFactory services_;
    std::shared_ptr<AddressRateLimit> facebookLogins_;
    NewsBudget news_;
    ConnectionAdmission admission_;
    BufferBudget buffers_;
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
    // These belong to the first I/O thread.
    std::optional<asio::ip::tcp::acceptor> acceptor_;
    std::optional<asio::steady_timer> acceptPause_;
    std::chrono::milliseconds acceptPauseLength_{0};
    OnceASecond acceptWarning_;
    OnceASecond refusalWarning_;
    std::size_t turn_ = 0;
};

namespace {

// Passes upgraded clients from the http side to the server. It holds a plain reference, so it must
// not be used once the SocketServer is gone, however long the shared pointer to it lives.
class GameWebSocketDoor : public WebSocketDoor {
public:
    explicit GameWebSocketDoor(SocketServer::Impl& server) : server_(server) {}
    void enter(boost::beast::tcp_stream stream, boost::beast::http::request<boost::beast::http::string_body> upgrade,
               const std::string& peer) override
    {
        server_.adoptWebSocket(std::move(stream), std::move(upgrade), peer);
    }

private:
    SocketServer::Impl& server_;
};

} // namespace

SocketServer::SocketServer(GameServicesFactory services, SocketServerLimits limits,
                           std::function<void(const std::string&)> lines, IoPool* pool, Metrics* metrics,
                           std::shared_ptr<AddressRateLimit> facebookLogins)
        : impl_(std::make_unique<Impl>(std::move(services), limits, std::move(lines), pool, metrics,
                                       std::move(facebookLogins)))
{
}

// An explicit stop is optional thanks to this. The notifier has to be joined before its
// std::thread is destroyed, or the program would terminate.
SocketServer::~SocketServer() { stop(); }

bool SocketServer::start(const std::string& host, int port, std::string& error,
                         std::unique_ptr<Database> notifications)
{
    return impl_->start(host, port, error, std::move(notifications));
}

// 0 until start has bound the socket.
int SocketServer::port() const { return impl_->port(); }

void SocketServer::stop() { impl_->stop(); }

std::shared_ptr<WebSocketDoor> SocketServer::webSocketDoor() { return std::make_shared<GameWebSocketDoor>(*impl_); }

std::size_t SocketServer::onlineCount() const { return impl_->onlineCount(); }

// Raises the soft descriptor limit to the hard one and returns the limit then in force, or 0 if it
// cannot be read. Call it before constructing a SocketServer, whose constructor works out the
// default connection cap from the soft limit.
std::size_t raiseOpenFileLimit()
{
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0) return 0;
    if (limit.rlim_cur < limit.rlim_max) {
        limit.rlim_cur = limit.rlim_max;
        // When the change is refused, limit still holds the value asked for, so the real one is
        // read again.
        if (::setrlimit(RLIMIT_NOFILE, &limit) != 0) ::getrlimit(RLIMIT_NOFILE, &limit);
    }
    return std::size_t(limit.rlim_cur);
}

}  // namespace server
