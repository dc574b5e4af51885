#pragma once
// Lets a warning that may repeat thousands of times a second (refused connections, a full
// descriptor table) into the log at most once a second, and says how many it held back. Used
// from one thread.
#include <chrono>
#include <cstddef>
#include <string>

namespace server {

class OnceASecond {
public:
    using Clock = std::chrono::steady_clock;

    bool due(Clock::time_point now = Clock::now())
    {
        if (said_ && now - last_ < std::chrono::seconds(1)) {
            ++held_;
            return false;
        }
        said_ = true;
        last_ = now;
        reported_ = held_;
        held_ = 0;
        return true;
    }

    // For the line being written: the ones held back since the last.
    std::string suppressed() const
    {
        return reported_ == 0 ? std::string() : " (" + std::to_string(reported_) + " more since the last such line)";
    }

private:
    bool said_ = false;
    Clock::time_point last_;
    std::size_t held_ = 0;
    std::size_t reported_ = 0;
};

} // namespace server
