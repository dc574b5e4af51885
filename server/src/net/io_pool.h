#pragma once
// The server's I/O threads: one io_context per thread, each run by that thread alone, so that
// whatever lives on a context (a connection from accept to close, its reads, its writes, its
// answers) never meets a lock or wakes another thread. Work for a context from elsewhere is
// posted to it. Services take a context with next() and keep everything of one client there.
//
//     IoPool pool(4);
//     auto& context = pool.next();   // round-robin
//     pool.start();                  // the threads run until stop()
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>

#include <atomic>
#include <cstddef>
#include <memory>
#include <thread>
#include <vector>

namespace server {

class IoPool {
public:
    // threads: 0 sizes the pool by the machine's cores.
    explicit IoPool(int threads = 0);
    // Stops and joins the threads; handlers still queued are dropped with their contexts.
    ~IoPool();
    IoPool(const IoPool&) = delete;
    IoPool& operator=(const IoPool&) = delete;

    std::size_t size() const { return lanes_.size(); }
    boost::asio::io_context& at(std::size_t lane) { return lanes_[lane]->context; }
    // The next context in turn, from any thread.
    boost::asio::io_context& next();

    // Starts one thread per context; a second call does nothing.
    void start();
    // Ends every thread once its current handler returns, and waits for them.
    void stop();
    bool running() const { return !threads_.empty(); }

private:
    struct Lane {
        // One thread runs it, which lets the context skip the locking a shared one needs.
        boost::asio::io_context context{1};
        boost::asio::executor_work_guard<boost::asio::io_context::executor_type> work =
            boost::asio::make_work_guard(context);
    };

    std::vector<std::unique_ptr<Lane>> lanes_;
    std::vector<std::thread> threads_;
    std::atomic<std::size_t> turn_{0};
};

} // namespace server
