#include "net/socket_thread_helper.h"

#include "engine/log.h"
#include "engine/scene/director.h"
#include "engine/scene/scheduler.h"
#include "net/socket_client.h"

namespace base {

SocketThreadHelper::~SocketThreadHelper()
{
    closeAllThread();
    for (Message* message : uiQueue_) message->release();
    delete adapter_.exchange(nullptr);
    engine::log("SocketThreadHelper (%p) release", static_cast<void*>(this));
}

bool SocketThreadHelper::initWith(const std::string& host, int port)
{
    host_ = host;
    port_ = port;
    // Made here rather than on the reading thread, so that a close coming at once has a
    // connection to shut down instead of waiting out the connect.
    adapter_ = new SocketClient();
    readerRunning_ = true;
    reader_ = std::thread(&SocketThreadHelper::threadEntryReadFunc, this);
    // The pump's own reference: dropped when the pump ends, or when the scheduler lets it go.
    engine::RefPtr<SocketThreadHelper> self = engine::RefPtr<SocketThreadHelper>::share(this);
    engine::Director::getInstance().getScheduler()->scheduleUpdate(this, 0, false,
                                                                    [self](float dt) { self->update(dt); });
    pumping_ = true;
    return true;
}

void SocketThreadHelper::threadEntryReadFunc()
{
    SocketClient* adapter = adapter_;
    adapter->connect_extension(host_, port_);
    if (adapter->isConnected()) {
        sendMessageToUIThread(new Message(kSocketConnected));
        createSendindThread();
    } else {
        sendMessageToUIThread(new Message(kSocketConnectFailed));
    }
    std::string refusal;
    while (!closing_ && adapter->isConnected()) {
        Message* message = adapter->getMessage(refusal);
        if (message == nullptr) break;
        if (!queueReceived(message)) {
            refusal = "receive queue full";
            break;
        }
    }
    auto* ended = new Message(kSocketEnded);
    ended->getData()->writeUTF(refusal);
    sendMessageToUIThread(ended);
    closing_ = true;
    wakeSender();
    readerRunning_ = false;
}

void SocketThreadHelper::createSendindThread()
{
    // Once closing has begun nobody will join a thread started now, so none is.
    if (closing_) return;
    senderRunning_ = true;
    sender_ = std::thread(&SocketThreadHelper::threadEntrySendFunc, this);
}

void SocketThreadHelper::threadEntrySendFunc()
{
    SocketClient* adapter = adapter_;
    while (true) {
        std::vector<unsigned char> frame;
        {
            std::unique_lock<std::mutex> lock(sendLock_);
            sendReady_.wait(lock, [this] { return closing_ || !sendQueue_.empty(); });
            if (closing_) break;
            frame = std::move(sendQueue_.front());
            sendQueue_.pop_front();
        }
        adapter->sendMessage(frame);
    }
    senderRunning_ = false;
}

bool SocketThreadHelper::queueReceived(Message* message)
{
    const size_t bytes = static_cast<size_t>(message->getData()->getLenght());
    {
        std::lock_guard<std::mutex> lock(uiLock_);
        if (uiQueue_.size() < kMaxQueuedMessages && uiQueueBytes_ + bytes <= kMaxQueuedBytes) {
            uiQueue_.push_back(message);
            uiQueueBytes_ += bytes;
            return true;
        }
    }
    message->release();
    return false;
}

// The worker's own events always find room: they are few and say how the connection went.
void SocketThreadHelper::sendMessageToUIThread(Message* message)
{
    std::lock_guard<std::mutex> lock(uiLock_);
    uiQueue_.push_back(message);
    uiQueueBytes_ += static_cast<size_t>(message->getData()->getLenght());
}

void SocketThreadHelper::sendMessageToSenderThread(std::vector<unsigned char> frame)
{
    {
        std::lock_guard<std::mutex> lock(sendLock_);
        sendQueue_.push_back(std::move(frame));
    }
    sendReady_.notify_one();
}

void SocketThreadHelper::wakeSender()
{
    // Taking the lock orders the flag before the sender's check, so the wake-up is not lost.
    { std::lock_guard<std::mutex> lock(sendLock_); }
    sendReady_.notify_all();
}

void SocketThreadHelper::update(float)
{
    // Read before the queue: a thread queues its last message before it clears its flag, so a
    // flag seen clear means that message is already in the queue.
    const bool running = readerRunning_ || senderRunning_;
    const auto deadline = std::chrono::steady_clock::now() + kHandOverBudget;
    bool delivered = false;
    // A delegate that closes the socket while handling one message is gone by the next one,
    // which is then only released.
    while (true) {
        Message* message = nullptr;
        {
            std::lock_guard<std::mutex> lock(uiLock_);
            if (!uiQueue_.empty()) {
                message = uiQueue_.front();
                uiQueue_.pop_front();
                uiQueueBytes_ -= static_cast<size_t>(message->getData()->getLenght());
            }
        }
        if (message == nullptr) break;
        delivered = true;
        if (delegate_) delegate_->onUIThreadReceiveMessage(message);
        message->release();
        if (std::chrono::steady_clock::now() >= deadline) break;
    }
    if (delivered) return;
    if (delegate_) delegate_->onUIThreadLoop();
    if (running || !pumping_) return;
    pumping_ = false;
    engine::log("Socket Read Theard: Close");
    if (sender_.joinable()) engine::log("Socket Send Theard: Close");
    engine::log("Socket UI Theard: Close");
    engine::Director::getInstance().getScheduler()->unscheduleUpdate(this);
}

void SocketThreadHelper::closeAllThread()
{
    closing_ = true;
    wakeSender();
    if (SocketClient* adapter = adapter_) adapter->shutdown_extension();
    // The reader first: it is the one that may still start the sender.
    if (reader_.joinable()) reader_.join();
    if (sender_.joinable()) sender_.join();
}

bool SocketThreadHelper::isOnConnecting() const
{
    const SocketClient* adapter = adapter_;
    return adapter != nullptr && adapter->isOnConnecting();
}

} // namespace base
