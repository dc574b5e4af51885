#pragma once
// The game's one long-lived connection to the game server: numbers and sends messages, hands
// received ones to its delegate one per frame, and keeps the line alive with pings. A ping
// goes out after 40 s without traffic either way; an answer is awaited for 20 s.
#include <cstdint>
#include <string>

#include "engine/ref.h"
#include "net/game_socket_delegate.h"
#include "net/socket_thread_helper.h"

namespace base {

class GameSocket : public SocketThreadHelper_delegate {
public:
    static constexpr int32_t kPingCommand = 2;
    static constexpr int32_t kLastIndex = 999999;
    static constexpr uint32_t kPingAnswerWaitMs = 20001;
    static constexpr uint32_t kIdleBeforePingMs = 40001;

    GameSocket();
    GameSocket(const GameSocket&) = delete;
    GameSocket& operator=(const GameSocket&) = delete;
    ~GameSocket() override;

    // Starts connecting in the background.
    bool initWith(const std::string& host, int port);
    void setDelegate(GameSocketDelegate* delegate) { delegate_ = delegate; }
    GameSocketDelegate* getDelegate() const { return delegate_; }

    // Stamps the message with the next index and queues it; without a connection worker,
    // nothing happens. Messages queued while connecting go out once connected.
    void sendMessage(Message* message);
    void ping();
    void beginPing();
    // No event follows a close made here; queued messages are dropped.
    void close();
    bool isOnConnecting() const;
    bool isWaitingForPing() const { return waitingForPing_; }

    void onUIThreadReceiveMessage(Message* message) override;
    void onUIThreadLoop() override;

private:
    engine::RefPtr<SocketThreadHelper> worker_;
    int64_t pingStart_ = 0;
    bool waitingForPing_ = false;
    bool closing_ = false;
    bool pinging_ = false;
    GameSocketDelegate* delegate_ = nullptr;
    int64_t lastActivity_ = 0;
    int32_t counter_ = 0;
};

} // namespace base
