#pragma once
// How long the session waits before trying the game server again: one second, then 1.6 times
// longer after every failure, never more than two minutes, each wait spread by up to a fifth
// either way so that players dropped together do not all come back in the same second. A
// successful login starts again from one second.
#include <random>

namespace base {

class ReconnectBackoff {
public:
    static constexpr double kFirstDelaySeconds = 1.0;
    static constexpr double kGrowth = 1.6;
    static constexpr double kMaxDelaySeconds = 120.0;
    static constexpr double kJitter = 0.2;

    ReconnectBackoff();

    // The wait before the next attempt; counts the attempt.
    double nextDelaySeconds();
    // The same for a given draw in [0, 1): 0 is the shortest spread, 1 the longest.
    double nextDelaySeconds(double draw);
    void reset() { attempts_ = 0; }
    int attempts() const { return attempts_; }

private:
    int attempts_ = 0;
    // Not the game's generator: the level sessions replay it, and network timing must not touch it.
    std::minstd_rand random_;
};

} // namespace base
