#pragma once
// The bytes every game connection of the process holds together for unfinished frames and
// unsent answers. Each connection reports what it holds after every read and write; once the
// sum passes the budget, the one told so closes the heaviest connections until it fits again,
// so one client streaming big frames cannot take the memory everyone else needs.
#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>

namespace server {

class BufferBudget {
public:
    explicit BufferBudget(std::size_t limit) : limit_(limit) {}

    // A connection that held `held` now holds `now`; `held` is updated. True when the process
    // is over its budget afterwards.
    bool update(std::atomic<std::size_t>& held, std::size_t now)
    {
        const std::size_t before = held.exchange(now, std::memory_order_relaxed);
        const auto total = used_.fetch_add(std::int64_t(now) - std::int64_t(before), std::memory_order_relaxed) +
            std::int64_t(now) - std::int64_t(before);
        return total > std::int64_t(limit_);
    }

    std::size_t limit() const { return limit_; }
    std::size_t used() const { return std::size_t(std::max<std::int64_t>(0, used_.load(std::memory_order_relaxed))); }

    // Only one caller at a time closes connections; the others carry on.
    bool beginShedding() { return !shedding_.exchange(true, std::memory_order_acquire); }
    void endShedding() { shedding_.store(false, std::memory_order_release); }

private:
    std::size_t limit_;
    std::atomic<std::int64_t> used_{0};
    std::atomic<bool> shedding_{false};
};

} // namespace server
