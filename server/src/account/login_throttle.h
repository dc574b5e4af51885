#pragma once
// Slows down password guessing: after a few failed logins for one name (or from one address)
// each further try must wait, twice as long after every failure, up to a ceiling. A success
// clears the name's count. Kept in memory: a restart forgives everybody, which is fine for the
// few minutes of waiting it is about.
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>

namespace server {

struct LoginThrottlePolicy {
    int freeFailures = 5;
    std::chrono::seconds firstWait{1};
    std::chrono::seconds longestWait{std::chrono::minutes(15)};
    std::chrono::seconds forgetAfter{std::chrono::hours(1)};
};

class LoginThrottle {
public:
    using Policy = LoginThrottlePolicy;
    using Clock = std::function<std::chrono::steady_clock::time_point()>;

    explicit LoginThrottle(Policy policy = {}, Clock clock = std::chrono::steady_clock::now);

    // How long the caller must still wait before key may try again; zero when it may now.
    std::chrono::seconds waitFor(const std::string& key);
    void failed(const std::string& key);
    void succeeded(const std::string& key);

private:
    struct Record {
        int failures = 0;
        std::chrono::steady_clock::time_point lastFailure;
    };

    std::chrono::seconds waitAfter(int failures) const;
    void forgetOld(std::chrono::steady_clock::time_point now);

    Policy policy_;
    Clock clock_;
    std::mutex mutex_;
    std::map<std::string, Record> records_;
};

}  // namespace server
