#pragma once
// Raw loopback connections for attacking a server the way a hostile client would, and a
// well-behaved client timing its answers meanwhile. Every socket has send and receive time-outs,
// so no attack outlives its test.
#include <sys/types.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>

namespace server::test {

class RawConnection {
public:
    explicit RawConnection(int port, std::chrono::milliseconds timeout = std::chrono::milliseconds(2000));
    ~RawConnection();
    RawConnection(const RawConnection&) = delete;
    RawConnection& operator=(const RawConnection&) = delete;

    bool connected() const { return fd_ >= 0; }
    // False once the server closed or reset the connection (or the send timed out).
    bool send(const std::string& bytes);
    // What arrives until the server closes or the time-out passes.
    std::string receiveAll();
    // True when the server closed the connection within the wait.
    bool closedWithin(std::chrono::milliseconds wait);

private:
    int fd_ = -1;
};

// A process's resident memory in bytes, 0 when unknown.
long residentBytes(pid_t pid);

// Calls ask again and again on a thread of its own until stopped, keeping the slowest answer
// and whether every one was good.
class GoodClient {
public:
    explicit GoodClient(std::function<bool()> ask);
    ~GoodClient();
    // Stops and returns the slowest answer.
    std::chrono::microseconds stop();
    int answered() const { return answered_; }
    int failed() const { return failed_; }

private:
    std::function<bool()> ask_;
    std::atomic<bool> running_{true};
    std::atomic<int> answered_{0};
    std::atomic<int> failed_{0};
    std::chrono::microseconds slowest_{0};
    std::thread thread_;
};

} // namespace server::test
