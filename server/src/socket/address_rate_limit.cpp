/*
 * Charges a request to its address's token bucket, under one lock, and turns a refusal into whole
 * seconds.
 */
#include "socket/address_rate_limit.h"

#include <cmath>

#include "socket/quiet_addresses.h"

namespace server {

std::chrono::seconds AddressRateLimit::retryAfter(const std::string& address, Clock::time_point now)
{
    std::lock_guard<std::mutex> guard(lock_);
    // A minute's quiet fills a bucket again, so forgetting it changes nothing.
    forgetQuietAddresses(entries_, now, std::chrono::minutes(1));
    auto found = entries_.find(address);
    if (found == entries_.end())
        found = entries_.emplace(address, Entry{TokenBucket(perMinute_ / 60.0, perMinute_, now), now}).first;
    found->second.last = now;
    if (found->second.bucket.take(now)) return std::chrono::seconds(0);
    // Rounded up so the caller does not return too early: 9.2 s becomes 10. The floor of 1 keeps a
    // refusal apart from zero, which means go ahead.
    const double wait = std::ceil(found->second.bucket.untilNext().count());
    return std::chrono::seconds(std::max<long long>(1, static_cast<long long>(wait)));
}

}  // namespace server
