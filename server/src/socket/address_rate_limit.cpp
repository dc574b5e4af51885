#include "socket/address_rate_limit.h"

#include <cmath>

namespace server {

namespace {

// Beyond this many addresses the quiet ones are dropped, so a spread of addresses cannot grow
// the table without end.
constexpr std::size_t kForgetAbove = 4096;

}  // namespace

std::chrono::seconds AddressRateLimit::retryAfter(const std::string& address, Clock::time_point now)
{
    std::lock_guard<std::mutex> guard(lock_);
    if (entries_.size() > kForgetAbove) forgetQuiet(now);
    auto found = entries_.find(address);
    if (found == entries_.end())
        found = entries_.emplace(address, Entry{TokenBucket(perMinute_ / 60.0, perMinute_, now), now}).first;
    found->second.last = now;
    if (found->second.bucket.take(now)) return std::chrono::seconds(0);
    const double wait = std::ceil(found->second.bucket.untilNext().count());
    return std::chrono::seconds(std::max<long long>(1, static_cast<long long>(wait)));
}

void AddressRateLimit::forgetQuiet(Clock::time_point now)
{
    // A minute's quiet fills a bucket again, so forgetting it changes nothing.
    std::erase_if(entries_, [now](const auto& entry) { return now - entry.second.last >= std::chrono::minutes(1); });
}

}  // namespace server
