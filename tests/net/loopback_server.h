#pragma once
// A game server on 127.0.0.1 for tests: it accepts one connection after another, checks the
// opening byte, decodes the frames the client sends, answers them through a handler that runs
// on its own thread, and can push any bytes to the client. Every wait is bounded, and it stops
// by itself after a while even if a test forgets it.
#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "data/data.h"

namespace net_test {

struct Frame {
    int32_t index = 0;
    int32_t command = 0;
    std::vector<unsigned char> payload;
    std::vector<unsigned char> raw; // the whole frame as it came, length to token
    int connection = 0;             // 1 for the first accepted connection, 2 for the next...
};

// The bytes of a frame as the game server sends it.
std::vector<unsigned char> encodeFrame(int32_t index, int32_t command, const base::Data& payload);
std::vector<unsigned char> encodeFrame(int32_t index, int32_t command);

class LoopbackServer {
public:
    // Gets every frame; returns the bytes to send back (nothing = no answer).
    using Handler = std::function<std::vector<unsigned char>(const Frame&)>;

    LoopbackServer();
    ~LoopbackServer();

    int port() const { return port_; }
    void setHandler(Handler handler);
    // Answers pings with this server time (ms); on by default.
    void setAnswerPings(bool answer) { answerPings_ = answer; }
    static constexpr int64_t kServerTimeMs = 1'700'000'123'456;

    // To the connection that is open now (waiting a moment for one); false when there is none.
    bool sendToClient(const std::vector<unsigned char>& bytes);
    // Ends the open connection from the server side.
    void dropClient();

    std::vector<Frame> frames() const;
    std::vector<Frame> framesWithCommand(int32_t command) const;
    int connections() const { return connections_; }
    int helloBytesSeen() const { return helloSeen_; }
    // Waits (bounded) until pred holds over the frames received.
    bool waitFor(const std::function<bool(const std::vector<Frame>&)>& pred, int maxMs = 5000) const;

private:
    void run();
    void serve(int fd);
    bool waitForClient() const;

    int listenFd_ = -1;
    int port_ = 0;
    std::atomic<int> clientFd_{-1};
    std::atomic<bool> stop_{false};
    std::atomic<bool> answerPings_{true};
    std::atomic<int> connections_{0};
    std::atomic<int> helloSeen_{0};
    mutable std::mutex lock_;
    std::vector<Frame> frames_;
    Handler handler_;
    std::mutex sendLock_;
    std::thread thread_;
};

// A port on 127.0.0.1 where nobody listens.
int closedLoopbackPort();

// A listener on 127.0.0.1 that never accepts, its backlog filled by connections of its own:
// a connect to it stays unanswered until its time-out, as to a server that hangs.
class FullBacklogListener {
public:
    FullBacklogListener();
    ~FullBacklogListener();
    FullBacklogListener(const FullBacklogListener&) = delete;
    FullBacklogListener& operator=(const FullBacklogListener&) = delete;
    int port() const { return port_; }
    // Whether one more connect now hangs (checked with a connect of its own).
    bool holdsConnects() const;

private:
    int listenFd_ = -1;
    int port_ = 0;
    std::vector<int> fillers_;
};

} // namespace net_test
