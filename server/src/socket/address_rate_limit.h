#pragma once
// A cap on how often one address may make a costly request: each address has its own token
// bucket. Shared by every listener thread, so it is locked.
#include <chrono>
#include <mutex>
#include <string>
#include <unordered_map>

#include "socket/token_bucket.h"

namespace server {

class AddressRateLimit {
public:
    using Clock = std::chrono::steady_clock;

    // perMinute: the steady rate; also the burst, so an address that was quiet for a minute
    // may make that many at once.
    explicit AddressRateLimit(int perMinute) : perMinute_(perMinute) {}

    // Zero when address may go ahead now (which counts as one request); otherwise the whole
    // seconds it must wait, at least one.
    std::chrono::seconds retryAfter(const std::string& address, Clock::time_point now);

private:
    struct Entry {
        TokenBucket bucket;
        Clock::time_point last;
    };

    int perMinute_;
    std::mutex lock_;
    std::unordered_map<std::string, Entry> entries_;
};

}  // namespace server
