// A socket game server on loopback for the client tests: it records frames and answers as told.
#include "loopback_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>

#include "data/token.h"

namespace net_test {

namespace {

// The server gives up on its own after this long, so a stuck test cannot keep it running.
constexpr auto kLifetime = std::chrono::seconds(60);
// The longest a poll sleeps before its loop looks at the stop flag again, which keeps the join in
// the destructor short.
constexpr int kPollMs = 20;

// Writes the highest byte first, so 258 becomes 0, 0, 1, 2. The shifts work on an unsigned copy,
// which keeps negative values well defined.
void put32(std::vector<unsigned char>& out, int32_t value)
{
    const uint32_t v = uint32_t(value);
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<unsigned char>(v >> shift));
}

int32_t get32(const unsigned char* at)
{
    // The bytes are widened before shifting, since a high byte of 0x80 or more would not fit a
    // signed int. ff ff ff f0 gives -16.
    return int32_t((uint32_t(at[0]) << 24) | (uint32_t(at[1]) << 16) | (uint32_t(at[2]) << 8) | uint32_t(at[3]));
}

// Reads exactly count bytes, giving up when the server stops or the peer goes.
bool readExactly(int fd, unsigned char* into, size_t count, const std::atomic<bool>& stop)
{
    size_t got = 0;
    while (got < count && !stop) {
        pollfd waiting{fd, POLLIN, 0};
        if (::poll(&waiting, 1, kPollMs) != 1) continue;
        const ssize_t n = ::recv(fd, into + got, count - got, 0);
        // Zero means the peer closed its side and a negative value is an error; either way the
        // rest will not come.
        if (n <= 0) return false;
        got += size_t(n);
    }
    return got == count;
}

} // namespace

std::vector<unsigned char> encodeFrame(int32_t index, int32_t command, const base::Data& payload)
{
    std::vector<unsigned char> frame;
    // The length counts index, command and payload, but neither itself nor the token. Three
    // payload bytes give a length of 11 and a frame of 19 bytes.
    put32(frame, 8 + payload.getLenght());
    put32(frame, index);
    put32(frame, command);
    frame.insert(frame.end(), payload.getRaw(), payload.getRaw() + payload.getLenght());
    // The checksum skips the 4 length bytes and is computed before the token is appended, so it
    // covers index, command and payload.
    put32(frame, base::token::checksum(frame.data() + 4, int(frame.size()) - 4, base::token::kSocketSeed));
    return frame;
}

std::vector<unsigned char> encodeFrame(int32_t index, int32_t command) { return encodeFrame(index, command, base::Data()); }

LoopbackServer::LoopbackServer()
{
    listenFd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system pick a free port, which getsockname reads back after the bind.
    address.sin_port = 0;
    ::bind(listenFd_, reinterpret_cast<sockaddr*>(&address), sizeof(address));
    ::listen(listenFd_, 4);
    socklen_t length = sizeof(address);
    ::getsockname(listenFd_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
    // Started last, because run uses the listening socket at once.
    thread_ = std::thread(&LoopbackServer::run, this);
}

LoopbackServer::~LoopbackServer()
{
    stop_ = true;
    // The thread polls the listening socket until it ends, so the join must come before the close.
    thread_.join();
    ::close(listenFd_);
}

void LoopbackServer::setHandler(Handler handler)
{
    std::lock_guard<std::mutex> guard(lock_);
    handler_ = std::move(handler);
}

void LoopbackServer::run()
{
    const auto end = std::chrono::steady_clock::now() + kLifetime;
    while (!stop_ && std::chrono::steady_clock::now() < end) {
        pollfd waiting{listenFd_, POLLIN, 0};
        if (::poll(&waiting, 1, kPollMs) != 1) continue;
        const int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) continue;
        // Counted before serve starts, so frames of the first connection carry 1.
        ++connections_;
        clientFd_ = fd;
        serve(fd);
        {
            // sendToClient and dropClient use the descriptor under this lock. Closing it under the
            // same lock keeps them from touching a number that may already belong to something
            // else.
            std::lock_guard<std::mutex> guard(sendLock_);
            clientFd_ = -1;
            ::close(fd);
        }
    }
}

void LoopbackServer::serve(int fd)
{
    unsigned char hello = 0;
    if (!readExactly(fd, &hello, 1, stop_)) return;
    if (hello == 12) ++helloSeen_;
    while (!stop_) {
        unsigned char head[4];
        if (!readExactly(fd, head, 4, stop_)) return;
        const int32_t n = get32(head);
        // Index and command take 8 bytes, so less cannot be a frame here. The upper bound of 1 MiB
        // keeps a bad length from driving the resize below.
        if (n < 8 || n > (1 << 20)) return;
        std::vector<unsigned char> raw(head, head + 4);
        // The whole frame is n plus 4 length and 4 token bytes. For n = 8 that is 16, of which 12
        // are still to be read.
        raw.resize(size_t(n) + 8);
        if (!readExactly(fd, raw.data() + 4, size_t(n) + 4, stop_)) return;
        Frame frame;
        frame.index = get32(raw.data() + 4);
        frame.command = get32(raw.data() + 8);
        // The payload ends where the token begins: n = 11 takes bytes 12 to 14, n = 8 takes none.
        // The token stays in raw for the tests.
        frame.payload.assign(raw.begin() + 12, raw.begin() + 4 + n);
        frame.raw = raw;
        frame.connection = connections_;
        Handler handler;
        {
            // The frame is recorded before its answer goes out, so a client that has the answer
            // finds the frame listed. The handler is copied to run outside the lock and may itself
            // call frames or setHandler.
            std::lock_guard<std::mutex> guard(lock_);
            frames_.push_back(frame);
            handler = handler_;
        }
        std::vector<unsigned char> answer;
        // Pings are answered before the handler is considered; it sees them once
        // setAnswerPings(false) is set.
        if (frame.command == 2 && answerPings_) {
            base::Data time;
            time.writeLong64(kServerTimeMs);
            answer = encodeFrame(frame.index, 2, time);
        } else if (handler) {
            answer = handler(frame);
        }
        if (!answer.empty()) sendToClient(answer);
    }
}

bool LoopbackServer::waitForClient() const
{
    // The client may see its connection open before this side has accepted it.
    for (int waited = 0; clientFd_ < 0 && waited < 2000; waited += 2)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    return clientFd_ >= 0;
}

bool LoopbackServer::sendToClient(const std::vector<unsigned char>& bytes)
{
    // Waits before taking the lock, so run can close an old connection meanwhile. The descriptor
    // is read under the lock because the client may have gone since.
    waitForClient();
    std::lock_guard<std::mutex> guard(sendLock_);
    const int fd = clientFd_;
    if (fd < 0) return false;
    size_t sent = 0;
    while (sent < bytes.size()) {
        // send may take part of the bytes, hence the loop. MSG_NOSIGNAL turns a vanished peer into
        // an error return instead of a signal that ends the test process.
        const ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) return false;
        sent += size_t(n);
    }
    return true;
}

void LoopbackServer::dropClient()
{
    waitForClient();
    std::lock_guard<std::mutex> guard(sendLock_);
    const int fd = clientFd_;
    // Shuts down without closing: serve's read then ends, and run closes the descriptor once.
    if (fd >= 0) ::shutdown(fd, SHUT_RDWR);
}

std::vector<Frame> LoopbackServer::frames() const
{
    std::lock_guard<std::mutex> guard(lock_);
    return frames_;
}

std::vector<Frame> LoopbackServer::framesWithCommand(int32_t command) const
{
    std::vector<Frame> found;
    for (const Frame& frame : frames())
        if (frame.command == command) found.push_back(frame);
    return found;
}

// pred works on a copy of the frames, without the lock held. The check after the loop covers the
// last sleep, and makes a maxMs of 0 still test once.
bool LoopbackServer::waitFor(const std::function<bool(const std::vector<Frame>&)>& pred, int maxMs) const
{
    for (int waited = 0; waited < maxMs; waited += 2) {
        if (pred(frames())) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return pred(frames());
}

// Binds to get a free port but does not listen, then releases it, so a connect there is refused
// while nobody else takes the port.
int closedLoopbackPort()
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address));
    socklen_t length = sizeof(address);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(fd);
    return ntohs(address.sin_port);
}

namespace {

// Returns without waiting for the connect to finish; completes finds out how it went. The caller
// closes the descriptor.
int connectNonBlocking(int port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(port));
    ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address));
    return fd;
}

// Whether the connect on fd completes within the wait.
bool completes(int fd, int waitMs)
{
    pollfd waiting{fd, POLLOUT, 0};
    if (::poll(&waiting, 1, waitMs) != 1) return false;
    // A failed connect also makes the socket writable, so the pending error has to be read to tell
    // the two apart.
    int error = 0;
    socklen_t length = sizeof(error);
    return getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) == 0 && error == 0;
}

} // namespace

FullBacklogListener::FullBacklogListener()
{
    listenFd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(listenFd_, reinterpret_cast<sockaddr*>(&address), sizeof(address));
    ::listen(listenFd_, 0);
    socklen_t length = sizeof(address);
    ::getsockname(listenFd_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
    // The queue holds a connection or two whatever the backlog says; fill it until one hangs.
    for (int i = 0; i < 8; ++i) {
        const int fd = connectNonBlocking(port_);
        // Stored before the check, so the connect that hangs is kept too. The fillers stay open to
        // hold their places until the destructor.
        fillers_.push_back(fd);
        if (!completes(fd, 200)) break;
    }
}

FullBacklogListener::~FullBacklogListener()
{
    for (int fd : fillers_) ::close(fd);
    ::close(listenFd_);
}

bool FullBacklogListener::holdsConnects() const
{
    const int fd = connectNonBlocking(port_);
    const bool held = !completes(fd, 200);
    ::close(fd);
    return held;
}

} // namespace net_test
