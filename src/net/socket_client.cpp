#include "net/socket_client.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

namespace base {

namespace {

std::atomic<int> helloDelayMs{1000};

std::mutex lookupLock;
SocketAdapter::NameLookupFunction& nameLookup()
{
    static SocketAdapter::NameLookupFunction lookup = ::getaddrinfo;
    return lookup;
}

SocketAdapter::NameLookupFunction currentNameLookup()
{
    std::lock_guard lock(lookupLock);
    return nameLookup();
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

// A name lookup cannot be interrupted, so it runs on a thread of its own that the connecting
// thread waits for, together with its wake-up pipe. A connection closed during the lookup goes at
// once; the lookup thread is left to finish alone and frees what it found.
class NameLookup {
public:
    // The addresses, or null when the lookup failed or the wake-up pipe fired first. The caller
    // frees them with freeaddrinfo.
    static addrinfo* resolveUnlessWoken(const std::string& host, const std::string& service, int wakeFd)
    {
        auto lookup = std::make_shared<NameLookup>();
        if (!lookup->ready()) return nullptr;
        try {
            std::thread([lookup, host, service, function = currentNameLookup()] {
                lookup->run(function, host, service);
            }).detach();
        } catch (const std::system_error&) {
            return nullptr;
        }
        pollfd waiting[2] = {{lookup->done_[0], POLLIN, 0}, {wakeFd, POLLIN, 0}};
        int ready = -1;
        do {
            ready = ::poll(waiting, 2, -1);
        } while (ready < 0 && errno == EINTR);
        std::lock_guard lock(lookup->mutex_);
        if (ready > 0 && waiting[1].revents == 0 && lookup->finished_) return std::exchange(lookup->found_, nullptr);
        lookup->abandoned_ = true;
        return nullptr;
    }

    NameLookup()
    {
        if (::pipe2(done_, O_CLOEXEC | O_NONBLOCK) != 0) done_[0] = done_[1] = -1;
    }
    ~NameLookup()
    {
        if (found_) freeaddrinfo(found_);
        for (int fd : done_)
            if (fd >= 0) ::close(fd);
    }

private:
    bool ready() const { return done_[0] >= 0; }

    void run(const SocketAdapter::NameLookupFunction& function, const std::string& host, const std::string& service)
    {
        addrinfo hints{};
        hints.ai_family = AF_UNSPEC;
        hints.ai_socktype = SOCK_STREAM;
        addrinfo* found = nullptr;
        if (function(host.c_str(), service.c_str(), &hints, &found) != 0) found = nullptr;
        std::lock_guard lock(mutex_);
        finished_ = true;
        // Nobody waits any more: what was found goes with the last reference.
        found_ = found;
        if (abandoned_) return;
        const unsigned char done = 1;
        [[maybe_unused]] const ssize_t written = ::write(done_[1], &done, 1);
    }

    std::mutex mutex_;
    int done_[2] = {-1, -1};
    addrinfo* found_ = nullptr;
    bool finished_ = false;
    bool abandoned_ = false;
};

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

void SocketAdapter::setNameLookup(NameLookupFunction lookup)
{
    std::lock_guard lock(lookupLock);
    nameLookup() = lookup ? std::move(lookup) : NameLookupFunction(::getaddrinfo);
}

bool SocketAdapter::openConnection(const std::string& host, int port)
{
    addrinfo* found = NameLookup::resolveUnlessWoken(host, std::to_string(port), wake_[0]);
    if (!found) return false;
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

int SocketAdapter::readSome(unsigned char* bytes, int count)
{
    const int fd = socket_;
    if (fd < 0) return -1;
    for (;;) {
        const ssize_t n = ::recv(fd, bytes, size_t(count), 0);
        if (n < 0 && errno == EINTR) continue;
        return n < 1 ? -1 : int(n);
    }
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

} // namespace base
