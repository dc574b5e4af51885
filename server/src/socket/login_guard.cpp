/*
 * Turns each address's count of failed logins into the wait before its next one. The methods that
 * touch records_ take the lock; delayAfter reads only the limits, so delayFor can call it while
 * holding that non-recursive mutex.
 */
#include "socket/login_guard.h"

#include <algorithm>

#include "socket/quiet_addresses.h"

namespace server {

std::chrono::milliseconds LoginGuard::delayFor(const std::string& address, Clock::time_point now)
{
    std::lock_guard<std::mutex> guard(lock_);
    auto found = records_.find(address);
    if (found == records_.end()) return std::chrono::milliseconds(0);
    if (now - found->second.last > limits_.forgiveAfter) {
        records_.erase(found);
        return std::chrono::milliseconds(0);
    }
    return delayAfter(found->second.failures);
}

std::chrono::milliseconds LoginGuard::delayAfter(int failures) const
{
    // The last free failure already brings a wait: with the default limits 3 failures give 500 ms,
    // 4 give 1000, 7 give 8000, and 8 double to 16000, which is cut to 10000.
    const int over = failures - limits_.freeFailures;
    if (over < 0) return std::chrono::milliseconds(0);
    auto delay = limits_.firstDelay;
    for (int i = 0; i < over && delay < limits_.maxDelay; ++i) delay *= 2;
    return std::min(delay, limits_.maxDelay);
}

void LoginGuard::recordFailure(const std::string& address, Clock::time_point now, int sharedFailures)
{
    std::lock_guard<std::mutex> guard(lock_);
    // An address quiet past the forgiving spell would be forgiven on its next login anyway.
    forgetQuietAddresses(records_, now, limits_.forgiveAfter);
    Record& record = records_[address];
    record.failures = std::max(record.failures + 1, sharedFailures);
    record.last = now;
}

void LoginGuard::recordSuccess(const std::string& address)
{
    std::lock_guard<std::mutex> guard(lock_);
    records_.erase(address);
}

}  // namespace server
