#pragma once
// The per-connection message rate cap: a bucket of burst tokens refilled at rate per second;
// each message takes one. A client of the game sends a handful per second, so a connection
// that empties the bucket is flooding.
#include <chrono>

namespace server {

class TokenBucket {
public:
    using Clock = std::chrono::steady_clock;

    TokenBucket(double ratePerSecond, double burst, Clock::time_point now)
        : rate_(ratePerSecond), burst_(burst), tokens_(burst), last_(now)
    {
    }

    // How long until take() would succeed, counted from the last take().
    std::chrono::duration<double> untilNext() const
    {
        return std::chrono::duration<double>(tokens_ >= 1.0 ? 0.0 : (1.0 - tokens_) / rate_);
    }

    bool take(Clock::time_point now)
    {
        const double elapsed = std::chrono::duration<double>(now - last_).count();
        last_ = now;
        tokens_ = tokens_ + elapsed * rate_;
        if (tokens_ > burst_) tokens_ = burst_;
        if (tokens_ < 1.0) return false;
        tokens_ -= 1.0;
        return true;
    }

private:
    double rate_;
    double burst_;
    double tokens_;
    Clock::time_point last_;
};

}  // namespace server
