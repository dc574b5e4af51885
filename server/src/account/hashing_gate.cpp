/*
 * Limits how many callers run work at once: each takes a slot under the lock, queueing if none is
 * free, then runs its work unlocked.
 */
#include "account/hashing_gate.h"

#include <algorithm>
#include <thread>

namespace server {

// hardware_concurrency may return 0, hence the floor of one slot. With 8 slots the default queue
// holds 32.
HashingGate::HashingGate(std::size_t slots, std::size_t waiting)
        : slots_(slots ? slots : std::max(1u, std::thread::hardware_concurrency())),
          mostWaiting_(waiting ? waiting : 4 * slots_)
{}

bool HashingGate::run(const std::function<void()>& work)
{
    {
        std::unique_lock<std::mutex> guard(lock_);
        if (running_ >= slots_) {
            if (waiting_ >= mostWaiting_) return false;
            ++waiting_;
            freed_.wait(guard, [this] { return running_ < slots_; });
            --waiting_;
        }
        ++running_;
    }
    // Freed in a destructor, so the slot comes back even when work throws.
    struct Release {
        HashingGate& gate;
        ~Release()
        {
            {
                std::lock_guard<std::mutex> guard(gate.lock_);
                --gate.running_;
            }
            gate.freed_.notify_one();
        }
    } release{*this};
    work();
    return true;
}

std::size_t HashingGate::queued() const
{
    std::lock_guard<std::mutex> guard(lock_);
    return waiting_;
}

} // namespace server
