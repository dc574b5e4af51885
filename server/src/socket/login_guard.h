#pragma once
// Slows down whoever keeps guessing login tickets: each address may fail a few times freely,
// then every further login from it waits twice as long as the one before, up to a cap. A quiet
// spell forgives it. Shared by every connection, so it is locked.
#include <chrono>
#include <mutex>
#include <string>
#include <unordered_map>

namespace server {

class LoginGuard {
public:
    using Clock = std::chrono::steady_clock;

    struct Limits {
        int freeFailures = 3;
        std::chrono::milliseconds firstDelay{500};
        std::chrono::milliseconds maxDelay{10000};
        std::chrono::milliseconds forgiveAfter{std::chrono::minutes(10)};
    };

    explicit LoginGuard(Limits limits) : limits_(limits) {}

    // How long the next login from address must wait before its ticket is checked, by what
    // this process saw.
    std::chrono::milliseconds delayFor(const std::string& address, Clock::time_point now);
    // The same wait for a count of failures seen elsewhere.
    std::chrono::milliseconds delayAfter(int failures) const;
    std::chrono::milliseconds forgiveAfter() const { return limits_.forgiveAfter; }
    // sharedFailures: the count all processes share after this failure (0 when unknown); this
    // process keeps the larger, so one that takes turns with others still sees every failure.
    void recordFailure(const std::string& address, Clock::time_point now, int sharedFailures = 0);
    void recordSuccess(const std::string& address);

private:
    struct Record {
        int failures = 0;
        Clock::time_point last;
    };

    Limits limits_;
    std::mutex lock_;
    std::unordered_map<std::string, Record> records_;
};

}  // namespace server
