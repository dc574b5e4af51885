#include "attack_support.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <fstream>

namespace server::test {

RawConnection::RawConnection(int port, std::chrono::milliseconds timeout)
{
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd_ < 0) return;
    timeval limit{};
    limit.tv_sec = timeout.count() / 1000;
    limit.tv_usec = (timeout.count() % 1000) * 1000;
    setsockopt(fd_, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
    setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd_);
        fd_ = -1;
    }
}

RawConnection::~RawConnection()
{
    if (fd_ >= 0) ::close(fd_);
}

bool RawConnection::send(const std::string& bytes)
{
    std::size_t sent = 0;
    while (fd_ >= 0 && sent < bytes.size()) {
        const ssize_t n = ::send(fd_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) return false;
        sent += std::size_t(n);
    }
    return fd_ >= 0;
}

std::string RawConnection::receiveAll()
{
    std::string received;
    char buffer[4096];
    while (fd_ >= 0) {
        const ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
        if (n <= 0) break;
        received.append(buffer, std::size_t(n));
    }
    return received;
}

bool RawConnection::closedWithin(std::chrono::milliseconds wait)
{
    const auto end = std::chrono::steady_clock::now() + wait;
    char buffer[4096];
    while (fd_ >= 0 && std::chrono::steady_clock::now() < end) {
        pollfd ready{fd_, POLLIN, 0};
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        if (::poll(&ready, 1, int(std::max<long>(1, left.count()))) <= 0) continue;
        const ssize_t n = ::recv(fd_, buffer, sizeof buffer, MSG_DONTWAIT);
        if (n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK)) return true;
    }
    return false;
}

long residentBytes(pid_t pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6)) * 1024;
    return 0;
}

GoodClient::GoodClient(std::function<bool()> ask) : ask_(std::move(ask))
{
    thread_ = std::thread([this] {
        while (running_) {
            const auto start = std::chrono::steady_clock::now();
            const bool good = ask_();
            const auto took =
                std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start);
            if (good) {
                ++answered_;
                slowest_ = std::max(slowest_, took);
            } else {
                ++failed_;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    });
}

GoodClient::~GoodClient() { stop(); }

std::chrono::microseconds GoodClient::stop()
{
    running_ = false;
    if (thread_.joinable()) thread_.join();
    return slowest_;
}

} // namespace server::test
