// The game socket in a web page: the same byte stream as the desktop's TCP connection, carried
// by a WebSocket to "/game" on the page's own server. A page has no sockets of its own; the
// browser's WebSocket lives on the main thread and answers there between frames, so the
// connection's reading and sending threads only wait for what the main thread hands over and
// ask the main thread to send, and the main thread never waits for them.
#include <emscripten.h>
#include <emscripten/threading.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <mutex>

#include "net/socket_client.h"

namespace base {
namespace {

std::atomic<int> helloDelayMs{1000};

// What the browser handed over for one connection, shared by the main thread and the worker
// threads.
struct Channel {
    std::mutex lock;
    std::condition_variable changed;
    std::deque<unsigned char> received;
    bool opened = false;
    bool ended = false;
};

// Connections by the browser's number for them. Only the main thread adds to it (as it opens a
// WebSocket) and only the adapter owning the connection takes its entry out.
std::mutex channelsLock;
std::map<int, std::shared_ptr<Channel>> channels;

std::shared_ptr<Channel> channelOf(int id)
{
    std::lock_guard guard(channelsLock);
    auto it = channels.find(id);
    return it == channels.end() ? nullptr : it->second;
}

void endChannel(Channel& channel)
{
    {
        std::lock_guard guard(channel.lock);
        channel.ended = true;
    }
    channel.changed.notify_all();
}

} // namespace
} // namespace base

// The browser's side, called on the main thread by the WebSocket's handlers.
extern "C" {

EMSCRIPTEN_KEEPALIVE void norrikSocketRegister(int id)
{
    std::lock_guard guard(base::channelsLock);
    base::channels[id] = std::make_shared<base::Channel>();
}

EMSCRIPTEN_KEEPALIVE void norrikSocketOpened(int id)
{
    if (auto channel = base::channelOf(id)) {
        {
            std::lock_guard guard(channel->lock);
            channel->opened = true;
        }
        channel->changed.notify_all();
    }
}

EMSCRIPTEN_KEEPALIVE void norrikSocketReceived(int id, const unsigned char* bytes, int count)
{
    if (auto channel = base::channelOf(id)) {
        {
            std::lock_guard guard(channel->lock);
            channel->received.insert(channel->received.end(), bytes, bytes + count);
        }
        channel->changed.notify_all();
    }
}

EMSCRIPTEN_KEEPALIVE void norrikSocketEnded(int id)
{
    if (auto channel = base::channelOf(id)) base::endChannel(*channel);
}

} // extern "C"

namespace base {
namespace {

// On the main thread: a new WebSocket to the page's "/game", its number once registered.
int openWebSocket()
{
    // clang-format off
    return MAIN_THREAD_EM_ASM_INT({
        var sockets = Module['norrikSockets'] = Module['norrikSockets'] || { next: 1 };
        var id = sockets.next++;
        var socket;
        try {
            socket = new WebSocket((location.protocol == 'https:' ? 'wss://' : 'ws://') + location.host + '/game');
        } catch (error) {
            return 0;
        }
        socket.binaryType = 'arraybuffer';
        sockets[id] = socket;
        _norrikSocketRegister(id);
        socket.onopen = function() { _norrikSocketOpened(id); };
        socket.onmessage = function(event)
        {
            var bytes = new Uint8Array(event.data);
            var at = _malloc(bytes.length);
            HEAPU8.set(bytes, at);
            _norrikSocketReceived(id, at, bytes.length);
            _free(at);
        };
        socket.onclose = socket.onerror = function()
        {
            delete sockets[id];
            _norrikSocketEnded(id);
        };
        return id;
    });
    // clang-format on
}

// Sends a copy of the bytes from the main thread, without waiting for it; the main thread frees
// the copy.
void sendOnMainThread(int id, const unsigned char* bytes, int count)
{
    auto* copy = static_cast<unsigned char*>(std::malloc(size_t(count)));
    if (!copy) return;
    std::memcpy(copy, bytes, size_t(count));
    // clang-format off
    MAIN_THREAD_ASYNC_EM_ASM(
        {
            var socket = Module['norrikSockets'] && Module['norrikSockets'][$0];
            if (socket && socket.readyState == 1) socket.send(HEAPU8.slice($1, $1 + $2));
            _free($1);
        },
        id, copy, count);
    // clang-format on
}

void closeOnMainThread(int id)
{
    MAIN_THREAD_ASYNC_EM_ASM(
        {
            var socket = Module['norrikSockets'] && Module['norrikSockets'][$0];
            if (socket) socket.close();
        },
        id);
}

} // namespace

SocketAdapter::SocketAdapter() = default;

SocketAdapter::~SocketAdapter() { close_extension(); }

void SocketAdapter::setHelloDelayMs(int milliseconds) { helloDelayMs = milliseconds; }

// The page's own server is the game server, whatever the settings name: host and port are not
// the browser's to choose.
bool SocketAdapter::openConnection(const std::string&, int)
{
    const int id = openWebSocket();
    auto channel = channelOf(id);
    if (!channel) return false;
    socket_ = id;
    std::unique_lock guard(channel->lock);
    channel->changed.wait_for(guard, std::chrono::seconds(kTimeoutSeconds),
                              [&] { return channel->opened || channel->ended || abandoned_; });
    if (channel->opened && !channel->ended && !abandoned_) return true;
    guard.unlock();
    close_extension();
    return false;
}

void SocketAdapter::connect_extension(const std::string& host, int port)
{
    if (connected_) return;
    connecting_ = true;
    // A failed attempt leaves the connecting flag up: the connection is over either way.
    if (!openConnection(host, port)) return;
    connected_ = true;
    if (auto channel = channelOf(socket_); channel && helloDelayMs > 0) {
        std::unique_lock guard(channel->lock);
        if (channel->changed.wait_for(guard, std::chrono::milliseconds(helloDelayMs.load()),
                                      [&] { return channel->ended || abandoned_; })) {
            guard.unlock();
            close_extension();
            return;
        }
    }
    const unsigned char hello = kHelloByte;
    sendBytes(&hello, 1);
    connecting_ = false;
}

void SocketAdapter::sendBytes(const unsigned char* bytes, int count)
{
    const int id = socket_;
    if (id > 0 && count > 0) sendOnMainThread(id, bytes, count);
}

int SocketAdapter::readSome(unsigned char* bytes, int count)
{
    auto channel = channelOf(socket_);
    if (!channel) return -1;
    std::unique_lock guard(channel->lock);
    channel->changed.wait_for(guard, std::chrono::seconds(kTimeoutSeconds),
                              [&] { return !channel->received.empty() || channel->ended || abandoned_; });
    if (channel->received.empty() || abandoned_) return -1;
    const int taken = std::min(count, int(channel->received.size()));
    std::copy_n(channel->received.begin(), taken, bytes);
    channel->received.erase(channel->received.begin(), channel->received.begin() + taken);
    return taken;
}

void SocketAdapter::shutdown_extension()
{
    abandoned_ = true;
    const int id = socket_;
    if (id <= 0) return;
    if (auto channel = channelOf(id)) endChannel(*channel);
    closeOnMainThread(id);
}

void SocketAdapter::close_extension()
{
    const int id = socket_.exchange(-1);
    connected_ = false;
    if (id <= 0) return;
    closeOnMainThread(id);
    std::lock_guard guard(channelsLock);
    channels.erase(id);
}

} // namespace base
