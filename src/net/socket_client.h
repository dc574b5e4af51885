#pragma once
// The TCP connection under the game server's socket: a name lookup and a connect that a shutdown
// ends at once, whole writes, reads, and the frames of net/frame_codec.h on top of them. The reading thread owns
// the connection; the main thread may only ask whether it is still connecting and shut it
// down, so those parts are atomic.
#include <netdb.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/ref.h"
#include "net/frame_codec.h"
#include "net/message.h"

namespace base {

class SocketAdapter {
public:
    // Bounds the connect and every wait for incoming bytes.
    static constexpr int kTimeoutSeconds = 120;
    // The byte the server expects right after the connection opens, before any frame.
    static constexpr unsigned char kHelloByte = 12;

    SocketAdapter();
    SocketAdapter(const SocketAdapter&) = delete;
    SocketAdapter& operator=(const SocketAdapter&) = delete;
    virtual ~SocketAdapter();
    virtual void connect_extension(const std::string& host, int port);

    // Sends all bytes; stops silently at the first failed send.
    void sendBytes(const unsigned char* bytes, int count);
    // Reads what has arrived, at least one byte and at most count; -1 when a read gives nothing.
    int readSome(unsigned char* bytes, int count);
    // Any thread: makes a connect in progress, the wait before the opening byte, or a blocked
    // read or send fail at once, and every later connect too.
    void shutdown_extension();
    void close_extension();
    bool isConnected() const { return connected_; }
    bool isOnConnecting() const { return connecting_; }

    // How long a new connection waits before its first byte; the server needs a moment to set
    // up the session it accepted.
    static void setHelloDelayMs(int milliseconds);

    // The name lookup, getaddrinfo unless a test stands in a slow one. It runs on a thread that
    // a close leaves behind, so a close never waits for it.
    using NameLookupFunction =
        std::function<int(const char* host, const char* service, const addrinfo* hints, addrinfo** found)>;
    static void setNameLookup(NameLookupFunction lookup);

private:
    bool openConnection(const std::string& host, int port);

    std::atomic<int> socket_{-1};
    std::atomic<bool> connected_{false};
    std::atomic<bool> connecting_{false};
    std::atomic<bool> abandoned_{false};
    // Written by shutdown_extension, watched by every wait of the reading thread.
    int wake_[2] = {-1, -1};
};

class SocketClient : public SocketAdapter {
public:
    static constexpr int32_t kMaxFrameLength = frame::kMaxLength;

    // The bytes of one frame for a message and the index it goes out with.
    static std::vector<unsigned char> buildFrame(int32_t index, const Data& body);

    void sendMessage(const std::vector<unsigned char>& frame);
    // A new message (count 1, owned by the caller), or null when the frame could not be read or
    // is not valid; the connection is of no further use then. A frame that arrived but is not
    // valid leaves the reason in refusal. Runs on the reading thread, which must not log.
    Message* getMessage(std::string& refusal);

private:
    static constexpr int32_t kReadChunk = 64 * 1024;

    // Several frames may arrive in one read; the decoder keeps the ones not asked for yet.
    frame::Decoder decoder_;
    std::vector<unsigned char> chunk_ = std::vector<unsigned char>(kReadChunk);
};

} // namespace base
