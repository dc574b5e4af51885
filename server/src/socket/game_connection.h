#pragma once
// One game client's connection: the opening byte, then frames in, answers out. A connection
// lives on one I/O thread from accept to close (the thread of its socket's io_context), so its
// state needs no lock and a frame is read, handled and answered there; other threads reach it
// only through send, kick and close, which post to that thread. Frames are handled one at a
// time and in order: while one waits for storage, the next is not read.
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "net/deadline_wheel.h"
#include "net/frame_codec.h"
#include "socket/game_transport.h"
#include "socket/socket_metrics.h"
#include "socket/socket_server.h"
#include "socket/token_bucket.h"

namespace base {
class Data;
}

namespace server {

namespace asio = boost::asio;

class AddressRateLimit;
class BufferBudget;
class ConnectionAdmission;
class NewsBudget;
class SessionRegistry;
class StorageWorkers;

using Frame = std::shared_ptr<const std::vector<unsigned char>>;

// What every connection shares: the limits, storage, the login guard, the sessions and the log.
struct ConnectionContext {
    const SocketServerLimits& limits;
    StorageWorkers& storage;
    AddressRateLimit& facebookLogins;
    NewsBudget& news;
    SessionRegistry& sessions;
    BufferBudget& buffers;
    ConnectionAdmission& admission;
    SocketMetrics& metrics;
    std::function<void(const std::string&)> log;
    // Called by a connection that found the buffer budget exceeded.
    std::function<void()> overBudget;
    // Tells the other server processes that player logged in here at loginUs (wall-clock microseconds).
    std::function<void(const std::string& player, std::int64_t loginUs)> announceLogin;
};

class GameConnection : public std::enable_shared_from_this<GameConnection>, public DeadlineWheel::Watched {
public:
    // address: the client's, as the transport's peer or a trusted proxy named it. behindProxy:
    // a PROXY header from a trusted balancer comes first. wheel: the deadlines of the
    // transport's I/O thread.
    GameConnection(std::unique_ptr<GameTransport> transport, std::string address, bool behindProxy,
                   ConnectionContext& context, DeadlineWheel& wheel);

    void start();
    // Any thread.
    void send(Frame frame);
    // Any thread: the player logged in elsewhere; command 15, then the line is closed.
    void kick();
    void close(const std::string& reason, ClosedBecause why);
    // Any thread: when the player logged in on this line (wall-clock microseconds), 0 before.
    std::int64_t loggedInAt() const { return loggedInAt_; }
    // Any thread: the bytes this connection holds for an unfinished frame and unsent answers.
    std::size_t buffered() const { return buffered_.load(std::memory_order_relaxed); }
    // Any thread: true the first time only, so a connection is closed for the budget once.
    bool markShed() { return !shed_.exchange(true); }

    std::optional<DeadlineWheel::Clock::time_point> deadlineDue(DeadlineWheel::Clock::time_point now) override;

private:
    using Clock = std::chrono::steady_clock;

    void readFrames();
    void received(std::size_t count);
    // A trusted balancer's PROXY header, over as many reads as it takes.
    void receivedBehindProxy(std::size_t count);
    void consume(const unsigned char* bytes, std::size_t count);
    void pump();
    // Tells the process-wide budget what this connection now holds.
    void account();
    void handle(int32_t index, int32_t command, base::Data& payload);
    void answer(int32_t index, int32_t command, const base::Data& payload);
    void enqueue(Frame frame);
    void write();
    // reason: for the log, empty when there is nothing to say.
    void closeNow(const std::string& reason, ClosedBecause why = ClosedBecause::Protocol);

    void ping(int32_t index);
    void login(int32_t index, base::Data& payload);
    void checkLogin(int32_t index, const std::string& name, const std::string& ticket, Clock::time_point started);
    void waitForLoginTurn(std::chrono::milliseconds wait, int32_t index, const std::string& name,
                          const std::string& ticket, Clock::time_point started);
    void finishLogin(int32_t index, const std::string& name, bool accepted, Clock::time_point started,
                     bool storageFailed = false);
    void forward(base::Data& payload);
    void tunnel(int32_t index, base::Data& payload);
    void dataRequest(int32_t index, base::Data& payload);
    void submitScore(int32_t index, int32_t kind, const std::vector<unsigned char>& record, Clock::time_point started);
    // Pushes news to every other logged-in player, if the process's budget allows it.
    void tellOthers(const Frame& news);
    void saveFile(int32_t index, base::Data& payload);
    void loadFile(int32_t index, base::Data& payload);
    void refuseData(int32_t index, int32_t kind);
    // One line per command: what it was, how it ended, how long it took.
    void logCommand(const std::string& command, const std::string& outcome, Clock::time_point started);
    // Runs job on a storage worker, then done on this strand; no frame is handled meanwhile.
    template <class Result>
    void withStorage(std::function<Result(GameServices&)> job, std::function<void(Result&)> done);

    std::unique_ptr<GameTransport> transport_;
    ConnectionContext& context_;
    DeadlineWheel& wheel_;
    std::string address_;
    std::string player_;
    base::frame::Decoder decoder_;
    TokenBucket bucket_;
    // New bests this player may tell the others about.
    TokenBucket newsBucket_;
    // Small while the client pings, larger while it streams a big frame, small again after.
    std::vector<unsigned char> readBuffer_;
    // Answers waiting for the write in flight, and the ones it is writing.
    std::vector<Frame> queued_;
    std::vector<Frame> inFlight_;
    std::size_t outputBytes_ = 0;
    std::atomic<std::size_t> buffered_{0};
    std::atomic<bool> shed_{false};
    asio::steady_timer loginTimer_;
    Clock::time_point accepted_;
    Clock::time_point lastHeard_;
    Clock::time_point writeStarted_;
    std::atomic<std::int64_t> loggedInAt_{0};
    // From a trusted balancer until its header is read; the bytes of the header so far.
    bool awaitingProxy_ = false;
    std::string proxyHeader_;
    bool helloSeen_ = false;
    bool reading_ = false;
    bool writing_ = false;
    bool busy_ = false;
    bool closing_ = false;
    bool closed_ = false;
};

}  // namespace server
