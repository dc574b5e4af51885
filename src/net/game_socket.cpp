/*
 * Drives one server connection through a worker that does the socket work. Outgoing messages are
 * numbered, framed and queued on the worker; the worker calls back with received messages and with
 * a loop tick. Connection events arrive as messages with special command numbers, so one switch
 * turns both events and server traffic into delegate calls. lastActivity_, pingStart_ and
 * waitingForPing_ link that switch to the tick, which decides when to ping and when to report a
 * missing answer.
 */
#include "net/game_socket.h"

#include "core/utilities.h"
#include "engine/log.h"
#include "net/socket_client.h"

namespace base {

namespace {

int64_t now() { return Utilities::getCurrentMicroseconds(); }

// Differences on the low 32 bits, so that a clock wrap there still gives a small difference.
uint32_t elapsedSince(int64_t then) { return uint32_t(now()) - uint32_t(then); }

} // namespace

// Idle time counts from construction; a zero here would make the line look long idle at once.
GameSocket::GameSocket() : lastActivity_(now()) {}

GameSocket::~GameSocket()
{
    close();
    engine::log("GameSocket (%p) release", static_cast<void*>(this));
}

bool GameSocket::initWith(const std::string& host, int port)
{
    worker_ = engine::makeRef<SocketThreadHelper>();
    // Set before the worker starts, so that its first events already have a receiver.
    worker_->setDelegate(this);
    return worker_->initWith(host, port);
}

void GameSocket::sendMessage(Message* message)
{
    if (!worker_ || message == nullptr) return;
    // Sending counts as traffic and puts off the next idle ping.
    lastActivity_ = now();
    message->setIndextMessage(counter_);
    // The frame carries the same index that was just stamped on the message, so counter_ may move
    // on only after this.
    worker_->sendMessageToSenderThread(SocketClient::buildFrame(counter_, *message->getData()));
    engine::log("GameSocket (%p) (%d) send message    (%d) (%d byte)", static_cast<void*>(this), counter_,
                message->getId(), message->getData()->getLenght());
    // Indexes run from 0 to 999999 and then start again at 0.
    counter_ = counter_ >= kLastIndex ? 0 : counter_ + 1;
}

void GameSocket::ping()
{
    waitingForPing_ = true;
    pingStart_ = now();
    auto message = engine::makeRef<Message>(kPingCommand);
    sendMessage(message.get());
}

// Sends one ping at once and turns on the idle pings; ping() alone leaves them off.
void GameSocket::beginPing()
{
    ping();
    pinging_ = true;
}

void GameSocket::close()
{
    // A close() reached again from within the worker's shutdown returns here instead of tearing it
    // down twice.
    if (closing_) return;
    closing_ = true;
    if (worker_) {
        worker_->closeAllThread();
        worker_->setDelegate(nullptr);
        worker_ = nullptr;
    }
    closing_ = false;
}

bool GameSocket::isOnConnecting() const { return worker_ && worker_->isOnConnecting(); }

void GameSocket::onUIThreadReceiveMessage(Message* message)
{
    const int32_t command = message->getId();
    // The four bytes taken off the logged size are the command number.
    engine::log("GameSocket (%p) (%d) received message (%d) (%d byte)", static_cast<void*>(this),
                message->getIndextMessage(), command, message->getData()->getLenght() - 4);
    switch (command) {
    case kPingCommand: {
        waitingForPing_ = false;
        lastActivity_ = now();
        const int64_t serverTime = message->getData()->readLong64();
        engine::log("Ping %lld", static_cast<long long>(lastActivity_ - pingStart_));
        if (delegate_) delegate_->receivePing(serverTime);
        break;
    }
    case kSocketConnected:
        lastActivity_ = now();
        if (delegate_) delegate_->connectSuccess(this);
        break;
    case kSocketConnectFailed:
        if (delegate_) delegate_->connectFailed(this);
        break;
    case kSocketEnded: {
        // Built here rather than received, so its body still starts with the command number.
        Data* body = message->getData();
        body->readInt32();
        const std::string refusal = body->readUTF();
        if (!refusal.empty())
            engine::log("GameSocket (%p) frame refused: %s", static_cast<void*>(this), refusal.c_str());
        if (delegate_) delegate_->onClose(this);
        break;
    }
    default:
        // Ordinary messages renew lastActivity_ but leave waitingForPing_ set, so a ping still
        // needs its own answer.
        lastActivity_ = now();
        if (delegate_) delegate_->receiveMessage(this, message);
        break;
    }
}

void GameSocket::onUIThreadLoop()
{
    // While an answer is awaited no further idle ping goes out, so pingStart_ keeps marking the
    // first unanswered one.
    if (waitingForPing_) {
        const uint32_t elapsed = elapsedSince(pingStart_);
        if (elapsed >= kPingAnswerWaitMs && delegate_) delegate_->connectTimeOut(this, long(elapsed));
    } else if (pinging_ && elapsedSince(lastActivity_) >= kIdleBeforePingMs) {
        ping();
    }
}

} // namespace base
