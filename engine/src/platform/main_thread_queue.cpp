#include "platform/main_thread_queue.h"

#include <mutex>
#include <vector>

namespace engine {
namespace {

// Never destroyed: a network thread may still hand over an answer while the process exits.
std::mutex& queueMutex()
{
    static auto* m = new std::mutex;
    return *m;
}
std::vector<std::function<void()>>& queue()
{
    static auto* q = new std::vector<std::function<void()>>;
    return *q;
}

} // namespace

void runOnMainThread(std::function<void()> work)
{
    if (!work) return;
    std::lock_guard<std::mutex> lock(queueMutex());
    queue().push_back(std::move(work));
}

void drainMainThreadQueue()
{
    std::vector<std::function<void()>> batch;
    {
        std::lock_guard<std::mutex> lock(queueMutex());
        batch.swap(queue());
    }
    for (auto& work : batch) work();
}

} // namespace engine
