/*
 * Sizes, runs and joins the I/O and worker threads.
 */
#include "http/http_threads.h"

#include <algorithm>

namespace server {

namespace {

std::size_t threadsFor(int asked, int perCores, int most)
{
    if (asked > 0) return std::size_t(asked);
    const int cores = std::max(1, int(std::thread::hardware_concurrency()));
    // On 8 cores this gives 2 I/O threads (8 / 4) and 8 workers.
    return std::size_t(std::clamp(cores / perCores, 1, most));
}

} // namespace

HttpThreads::HttpThreads(int ioThreads, int workerThreads)
        : work_(boost::asio::make_work_guard(io_)), workers_(threadsFor(workerThreads, 1, 16))
{
    for (std::size_t i = threadsFor(ioThreads, 4, 4); i > 0; --i) threads_.emplace_back([this] { io_.run(); });
}

HttpThreads::~HttpThreads() { stop(); }

void HttpThreads::stop()
{
    work_.reset();
    io_.stop();
    for (auto& thread : threads_) thread.join();
    // Emptied so that a second stop, such as the destructor's, joins no thread twice.
    threads_.clear();
    workers_.join();
}

} // namespace server
