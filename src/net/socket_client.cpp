#include "net/socket_client.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "data/token.h"

namespace base {

namespace {

std::atomic<int> helloDelayMs{1000};

void putBigEndian(unsigned char* at, int32_t value)
{
    const uint32_t v = static_cast<uint32_t>(value);
    at[0] = static_cast<unsigned char>(v >> 24);
    at[1] = static_cast<unsigned char>(v >> 16);
    at[2] = static_cast<unsigned char>(v >> 8);
    at[3] = static_cast<unsigned char>(v);
}

int32_t getBigEndian(const unsigned char* at)
{
    return static_cast<int32_t>((uint32_t(at[0]) << 24) | (uint32_t(at[1]) << 16) | (uint32_t(at[2]) << 8) |
                                uint32_t(at[3]));
}

// Waits for fd to be ready for events, or for the wake-up pipe; true only for fd.
bool waitUnlessWoken(int fd, short events, int wakeFd, int timeoutMs)
{
    pollfd waiting[2] = {{fd, events, 0}, {wakeFd, POLLIN, 0}};
    int ready = -1;
    do {
        ready = ::poll(waiting, 2, timeoutMs);
    } while (ready < 0 && errno == EINTR);
    return ready > 0 && waiting[1].revents == 0 && (waiting[0].revents & events) != 0;
}

// A non-blocking connect bounded by poll, then back to blocking with receive and send time-outs.
// The wake-up pipe ends the wait at once: a player quitting while the server does not answer
// must not wait out the time-out.
int connectWithTimeout(const addrinfo& address, int wakeFd)
{
    int fd = ::socket(address.ai_family, address.ai_socktype | SOCK_CLOEXEC, address.ai_protocol);
    if (fd < 0) return -1;
    const int flags = fcntl(fd, F_GETFL, 0);
    fcntl(fd, F_SETFL, flags | O_NONBLOCK);
    int result = ::connect(fd, address.ai_addr, address.ai_addrlen);
    if (result != 0 && errno == EINPROGRESS) {
        result = -1;
        if (waitUnlessWoken(fd, POLLOUT, wakeFd, SocketAdapter::kTimeoutSeconds * 1000)) {
            int error = 0;
            socklen_t length = sizeof(error);
            if (getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) == 0 && error == 0) result = 0;
        }
    }
    if (result != 0) {
        ::close(fd);
        return -1;
    }
    fcntl(fd, F_SETFL, flags);
    timeval timeout{SocketAdapter::kTimeoutSeconds, 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof(timeout));
    setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof(timeout));
    return fd;
}

} // namespace

SocketAdapter::SocketAdapter()
{
    if (::pipe2(wake_, O_CLOEXEC | O_NONBLOCK) != 0) wake_[0] = wake_[1] = -1;
}

SocketAdapter::~SocketAdapter()
{
    close_extension();
    for (int fd : wake_)
        if (fd >= 0) ::close(fd);
}

void SocketAdapter::setHelloDelayMs(int milliseconds) { helloDelayMs = milliseconds; }

bool SocketAdapter::openConnection(const std::string& host, int port)
{
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    const std::string service = std::to_string(port);
    if (getaddrinfo(host.c_str(), service.c_str(), &hints, &found) != 0) return false;
    int fd = -1;
    for (addrinfo* at = found; at != nullptr && fd < 0 && !abandoned_; at = at->ai_next)
        fd = connectWithTimeout(*at, wake_[0]);
    freeaddrinfo(found);
    if (fd < 0) return false;
    socket_ = fd;
    // A shutdown that came between the connect and storing the socket found nothing to shut.
    if (abandoned_) {
        close_extension();
        return false;
    }
    return true;
}

void SocketAdapter::connect_extension(const std::string& host, int port)
{
    if (connected_) return;
    connecting_ = true;
    // A failed attempt leaves the connecting flag up: the connection is over either way.
    if (!openConnection(host, port)) return;
    connected_ = true;
    // Waited on the wake-up pipe rather than slept, so that a shutdown ends it too.
    pollfd wake{wake_[0], POLLIN, 0};
    if (helloDelayMs > 0 && ::poll(&wake, 1, helloDelayMs.load()) != 0) {
        close_extension();
        return;
    }
    const unsigned char hello = kHelloByte;
    sendBytes(&hello, 1);
    connecting_ = false;
}

void SocketAdapter::sendBytes(const unsigned char* bytes, int count)
{
    const int fd = socket_;
    int sent = 0;
    while (fd >= 0 && sent < count) {
        const ssize_t n = ::send(fd, bytes + sent, size_t(count - sent), MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        sent += int(n);
    }
}

int SocketAdapter::readByte(unsigned char* bytes, int count)
{
    const int fd = socket_;
    if (fd < 0) return -1;
    int got = 0;
    while (got < count) {
        const ssize_t n = ::recv(fd, bytes + got, size_t(count - got), 0);
        if (n < 0 && errno == EINTR) continue;
        if (n < 1) return -1;
        got += int(n);
    }
    return got;
}

void SocketAdapter::shutdown_extension()
{
    abandoned_ = true;
    // The pipe is never drained: every later wait on it ends at once as well.
    const unsigned char wake = 1;
    if (wake_[1] >= 0) {
        // A full pipe means woken already, so the result does not matter.
        [[maybe_unused]] const ssize_t written = ::write(wake_[1], &wake, 1);
    }
    const int fd = socket_;
    if (fd >= 0) ::shutdown(fd, SHUT_RDWR);
}

void SocketAdapter::close_extension()
{
    const int fd = socket_.exchange(-1);
    if (fd >= 0) ::close(fd);
    connected_ = false;
}

std::vector<unsigned char> SocketClient::buildFrame(int32_t index, const Data& body)
{
    const int bodyLength = body.getLenght();
    const int n = bodyLength + 4;
    std::vector<unsigned char> frame(size_t(n) + 8);
    putBigEndian(frame.data(), n);
    putBigEndian(frame.data() + 4, index);
    if (bodyLength > 0) std::memcpy(frame.data() + 8, body.getRaw(), size_t(bodyLength));
    putBigEndian(frame.data() + 4 + n, token::checksum(frame.data() + 4, n, token::kSocketSeed));
    return frame;
}

void SocketClient::sendMessage(const std::vector<unsigned char>& frame)
{
    if (!isConnected()) return;
    sendBytes(frame.data(), int(frame.size()));
}

bool SocketClient::readBody(int32_t n)
{
    // The buffer grows with the bytes that actually arrive, not with what the length announces.
    int32_t got = 0;
    while (got < n) {
        const int32_t chunk = std::min(n - got, kReadChunk);
        if (size_t(got + chunk) > readBuffer_.size()) readBuffer_.resize(size_t(got + chunk));
        if (readByte(readBuffer_.data() + got, chunk) != chunk) return false;
        got += chunk;
    }
    return true;
}

Message* SocketClient::getMessage(std::string& refusal)
{
    if (readByte(scratch_, 4) != 4) return nullptr;
    const int32_t n = getBigEndian(scratch_);
    if (n < 4 || n > kMaxFrameLength) {
        refusal = "length " + std::to_string(n);
        return nullptr;
    }
    if (!readBody(n)) return nullptr;
    if (readByte(scratch_, 4) != 4) return nullptr;
    if (getBigEndian(scratch_) != token::checksum(readBuffer_.data(), n, token::kSocketSeed)) {
        refusal = "bad token";
        return nullptr;
    }
    return new Message(n, readBuffer_.data());
}

} // namespace base
