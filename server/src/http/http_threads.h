#pragma once
// The threads the HTTP listeners run on: I/O threads that only read, write and parse, and a
// worker pool for the handlers, which may wait on storage, on Argon2 or on Facebook.
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/thread_pool.hpp>

#include <thread>
#include <vector>

namespace server {

class HttpThreads {
public:
    // 0 sizes them by the machine's cores.
    explicit HttpThreads(int ioThreads = 0, int workerThreads = 0);
    // Stops and joins every thread; listeners on it must be stopped first.
    ~HttpThreads();
    HttpThreads(const HttpThreads&) = delete;
    HttpThreads& operator=(const HttpThreads&) = delete;

    boost::asio::io_context& io() { return io_; }
    boost::asio::thread_pool& workers() { return workers_; }
    void stop();

private:
    boost::asio::io_context io_;
    boost::asio::executor_work_guard<boost::asio::io_context::executor_type> work_;
    boost::asio::thread_pool workers_;
    std::vector<std::thread> threads_;
};

} // namespace server
