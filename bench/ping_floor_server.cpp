#include "ping_floor_server.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <thread>
#include <unordered_map>
#include <vector>

#include "data/data.h"
#include "net/frame_codec.h"

namespace bench {
namespace {

struct Line {
    bool helloSeen = false;
    base::frame::Decoder decoder;
};

int listenOn(int port, bool sharePort)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    const int one = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    if (sharePort) ::setsockopt(fd, SOL_SOCKET, SO_REUSEPORT, &one, sizeof one);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(fd, 65535) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

int portOf(int fd)
{
    sockaddr_in address{};
    socklen_t length = sizeof address;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    return ntohs(address.sin_port);
}

std::vector<unsigned char> pingAnswer(int32_t index)
{
    base::Data body;
    body.writeInt32(2);
    body.writeLong64(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
            .count());
    return base::frame::encode(index, body);
}

void serveOne(int listener, const std::atomic<bool>& stop)
{
    const int events = ::epoll_create1(EPOLL_CLOEXEC);
    epoll_event listen{};
    listen.events = EPOLLIN;
    listen.data.fd = listener;
    ::epoll_ctl(events, EPOLL_CTL_ADD, listener, &listen);
    std::unordered_map<int, std::unique_ptr<Line>> lines;
    std::vector<epoll_event> ready(1024);
    unsigned char buffer[64 * 1024];
    while (!stop) {
        const int count = ::epoll_wait(events, ready.data(), int(ready.size()), 100);
        for (int i = 0; i < count; ++i) {
            const int fd = ready[std::size_t(i)].data.fd;
            if (fd == listener) {
                for (int accepted;
                     (accepted = ::accept4(listener, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC)) >= 0;) {
                    const int one = 1;
                    ::setsockopt(accepted, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
                    epoll_event line{};
                    line.events = EPOLLIN;
                    line.data.fd = accepted;
                    ::epoll_ctl(events, EPOLL_CTL_ADD, accepted, &line);
                    lines[accepted] = std::make_unique<Line>();
                }
                continue;
            }
            Line& line = *lines[fd];
            const ssize_t got = ::read(fd, buffer, sizeof buffer);
            if (got <= 0) {
                ::close(fd);
                lines.erase(fd);
                continue;
            }
            std::size_t used = 0;
            if (!line.helloSeen) {
                line.helloSeen = true;
                used = 1;
            }
            line.decoder.feed(buffer + used, std::size_t(got) - used);
            std::vector<unsigned char> out;
            while (auto frame = line.decoder.next()) {
                base::Data message(frame->data(), int(frame->size()));
                const auto answer = pingAnswer(message.readInt32());
                out.insert(out.end(), answer.begin(), answer.end());
            }
            if (!out.empty() && ::send(fd, out.data(), out.size(), MSG_NOSIGNAL) < 0) {
                ::close(fd);
                lines.erase(fd);
            }
        }
    }
    for (auto& [fd, line] : lines) ::close(fd);
    ::close(events);
}

} // namespace

void servePingFloor(int threads, int port, std::atomic<int>& listening, const std::atomic<bool>& stop)
{
    const bool share = threads > 1;
    std::vector<int> listeners;
    listeners.push_back(listenOn(port, share));
    if (listeners[0] < 0) return;
    const int chosen = portOf(listeners[0]);
    for (int i = 1; i < threads; ++i) listeners.push_back(listenOn(chosen, share));
    listening = chosen;
    std::vector<std::thread> workers;
    for (int listener : listeners) workers.emplace_back([listener, &stop] { serveOne(listener, stop); });
    for (auto& worker : workers) worker.join();
    for (int listener : listeners) ::close(listener);
}

} // namespace bench
