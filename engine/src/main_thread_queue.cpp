/*
 * Collects work from other threads under a mutex and runs it, in order, on the thread that drains
 * it.
 */
#include "engine/main_thread_queue.h"

#include <mutex>
#include <vector>

namespace engine {
namespace {

std::mutex queueMutex;
std::vector<std::function<void()>>& queue()
{
    static std::vector<std::function<void()>> q;
    return q;
}

} // namespace

void runOnMainThread(std::function<void()> work)
{
    if (!work) return;
    std::lock_guard<std::mutex> lock(queueMutex);
    queue().push_back(std::move(work));
}

void drainMainThreadQueue()
{
    std::vector<std::function<void()>> batch;
    {
        std::lock_guard<std::mutex> lock(queueMutex);
        batch.swap(queue());
    }
    // Runs without the lock, so work may queue more work; that waits for the next drain.
    for (auto& work : batch) work();
}

} // namespace engine
