#pragma once
// What the process may spend on news of other players' scores: each frame pushed to a listener
// costs one, refilled at a steady rate. When a piece of news would cost more than is left, it
// is not told at all (it is news, not a record): a score flood to many listeners cannot take
// the I/O threads from the players. Shared by every connection, so it is locked.
#include <algorithm>
#include <chrono>
#include <cstddef>
#include <mutex>

namespace server {

class NewsBudget {
public:
    using Clock = std::chrono::steady_clock;

    // framesPerSecond: the steady rate; a second's worth may go at once.
    explicit NewsBudget(double framesPerSecond) : rate_(framesPerSecond), tokens_(framesPerSecond), last_(Clock::now())
    {}

    // True, and spent, when frames fit in what is left now.
    bool spend(std::size_t frames, Clock::time_point now)
    {
        std::lock_guard<std::mutex> guard(lock_);
        tokens_ = std::min(rate_, tokens_ + std::chrono::duration<double>(now - last_).count() * rate_);
        last_ = now;
        if (double(frames) > tokens_) return false;
        tokens_ -= double(frames);
        return true;
    }

private:
    std::mutex lock_;
    double rate_;
    double tokens_;
    Clock::time_point last_;
};

} // namespace server
