/*
 * Counts failures per key and turns the count into a wait measured from the last failure. Callers
 * ask waitFor before an attempt and report its result through failed or succeeded. One mutex
 * guards the records, and those older than forgetAfter are dropped when met or in a sweep.
 */
#include "account/login_throttle.h"

#include <algorithm>

namespace server {

namespace {

// Old records are swept at most this often, so a flood of names cannot grow the map forever.
constexpr std::size_t kSweepEvery = 1024;

}  // namespace

LoginThrottle::LoginThrottle(Policy policy, Clock clock) : policy_(policy), clock_(std::move(clock)) {}

// With the default policy 4 failures cost nothing, the 5th gives 1 s, the 8th 8 s, and from the
// 15th on the doubled 1024 s is cut to 900 s. The loop ends once the ceiling is reached, so a huge
// count cannot overflow the wait.
std::chrono::seconds LoginThrottle::waitAfter(int failures) const {
    const int extra = failures - policy_.freeFailures;
    if (extra < 0) return std::chrono::seconds(0);
    auto wait = policy_.firstWait;
    for (int i = 0; i < extra && wait < policy_.longestWait; ++i) wait *= 2;
    return std::min(wait, policy_.longestWait);
}

std::chrono::seconds LoginThrottle::waitFor(const std::string& key) {
    std::lock_guard lock(mutex_);
    const auto found = records_.find(key);
    if (found == records_.end()) return std::chrono::seconds(0);
    const auto now = clock_();
    const auto elapsed = now - found->second.lastFailure;
    if (elapsed >= policy_.forgetAfter) {
        records_.erase(found);
        return std::chrono::seconds(0);
    }
    const auto wait = waitAfter(found->second.failures);
    if (elapsed >= wait) return std::chrono::seconds(0);
    // Rounded up, so 0.3 s left is reported as 1 s and not as zero, which would mean "try now".
    return std::chrono::ceil<std::chrono::seconds>(wait - elapsed);
}

void LoginThrottle::failed(const std::string& key) {
    std::lock_guard lock(mutex_);
    const auto now = clock_();
    // Must come before the record is looked up: a sweep afterwards could erase the entry that the
    // reference points to.
    if (records_.size() % kSweepEvery == 0) forgetOld(now);
    Record& record = records_[key];
    // An old count starts afresh even if waitFor was not called to drop it.
    if (now - record.lastFailure >= policy_.forgetAfter) record.failures = 0;
    ++record.failures;
    record.lastFailure = now;
}

void LoginThrottle::succeeded(const std::string& key) {
    std::lock_guard lock(mutex_);
    records_.erase(key);
}

// Expects mutex_ to be held by the caller; locking it again here would deadlock.
void LoginThrottle::forgetOld(std::chrono::steady_clock::time_point now) {
    std::erase_if(records_, [&](const auto& entry) { return now - entry.second.lastFailure >= policy_.forgetAfter; });
}

}  // namespace server
