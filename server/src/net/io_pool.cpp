/*
 * Spreads work over io_contexts that each run on one thread, and ends those threads together.
 */
#include "net/io_pool.h"

#include <algorithm>

namespace server {

IoPool::IoPool(int threads)
{
    // Half the hardware threads: 8 give 4. An unknown count is reported as 0 and still gives one.
    if (threads <= 0) threads = std::max(1, int(std::thread::hardware_concurrency()) / 2);
    for (int i = 0; i < threads; ++i) lanes_.push_back(std::make_unique<Lane>());
}

IoPool::~IoPool() { stop(); }

boost::asio::io_context& IoPool::next()
{
    // Relaxed order is enough, as the counter only spreads the load and guards no other data.
    return lanes_[turn_.fetch_add(1, std::memory_order_relaxed) % lanes_.size()]->context;
}

void IoPool::start()
{
    if (!threads_.empty()) return;
    for (auto& lane : lanes_) threads_.emplace_back([context = &lane->context] { context->run(); });
}

void IoPool::stop()
{
    // Every context is told to stop before the first join, so the threads wind down side by side.
    for (auto& lane : lanes_) {
        lane->work.reset();
        lane->context.stop();
    }
    for (auto& thread : threads_) thread.join();
    threads_.clear();
}

} // namespace server
