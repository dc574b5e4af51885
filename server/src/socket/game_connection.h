#pragma once
// One game client's connection: the opening byte, then frames in, answers out. Everything a
// connection does runs on its own strand, so its state needs no lock; other threads reach it
// only through send, kick and close, which post to that strand. Frames are handled one at a
// time and in order: while one waits for storage, the next is not read.
#include <asio.hpp>

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "net/frame_codec.h"
#include "socket/socket_server.h"
#include "socket/token_bucket.h"

namespace base {
class Data;
}

namespace server {

class AddressRateLimit;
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
    std::function<void(const std::string&)> log;
    // Tells the other server processes that player logged in here at loginUs (wall-clock microseconds).
    std::function<void(const std::string& player, std::int64_t loginUs)> announceLogin;
};

class GameConnection : public std::enable_shared_from_this<GameConnection> {
public:
    GameConnection(asio::ip::tcp::socket socket, ConnectionContext& context);

    void start();
    // Any thread.
    void send(Frame frame);
    // Any thread: the player logged in elsewhere; command 15, then the line is closed.
    void kick();
    void close(const std::string& reason);
    // Any thread: when the player logged in on this line (wall-clock microseconds), 0 before.
    std::int64_t loggedInAt() const { return loggedInAt_; }

private:
    using Clock = std::chrono::steady_clock;

    void readHello();
    void readFrames();
    void pump();
    void handle(int32_t index, int32_t command, base::Data& payload);
    void answer(int32_t index, int32_t command, const base::Data& payload);
    void enqueue(Frame frame);
    void write();
    void watch();
    void closeNow(const std::string& reason);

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

    asio::ip::tcp::socket socket_;
    ConnectionContext& context_;
    std::string address_;
    std::string player_;
    base::frame::Decoder decoder_;
    TokenBucket bucket_;
    // New bests this player may tell the others about.
    TokenBucket newsBucket_;
    std::array<unsigned char, 4096> readBuffer_{};
    std::deque<Frame> output_;
    std::size_t outputBytes_ = 0;
    asio::steady_timer watchTimer_;
    asio::steady_timer loginTimer_;
    Clock::time_point lastHeard_;
    std::atomic<std::int64_t> loggedInAt_{0};
    bool helloSeen_ = false;
    bool reading_ = false;
    bool writing_ = false;
    bool busy_ = false;
    bool closing_ = false;
    bool closed_ = false;
};

}  // namespace server
