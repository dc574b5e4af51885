#pragma once
// How long the session waits before trying the game server again: one second, then 1.6 times
// longer after every failure, never more than two minutes, each wait spread by up to a fifth
// either way so that players dropped together do not all come back in the same second. It starts
// again from one second only after a session that stayed up and useful for a while: a server
// that accepts the login and then drops the line (a crash loop) keeps meeting longer waits.
#include <cstdint>
#include <optional>
#include <random>

namespace base {

class ReconnectBackoff {
public:
    static constexpr double kFirstDelaySeconds = 1.0;
    static constexpr double kGrowth = 1.6;
    static constexpr double kMaxDelaySeconds = 120.0;
    static constexpr double kJitter = 0.2;
    // How long a session must stay up after its data loaded for its end to start again.
    static constexpr int64_t kStableSessionMs = 30000;

    ReconnectBackoff();

    // The wait before the next attempt; counts the attempt.
    double nextDelaySeconds();
    // The same for a given draw in [0, 1): 0 is the shortest spread, 1 the longest.
    double nextDelaySeconds(double draw);
    void reset() { attempts_ = 0; }
    int attempts() const { return attempts_; }

    // The session is of use from now on (its data loaded, its pings answered); later calls
    // before it ends keep the first moment.
    void sessionUseful(int64_t nowMs);
    // The session ended now: the waits start again when it was useful long enough.
    void sessionEnded(int64_t nowMs);

private:
    int attempts_ = 0;
    std::optional<int64_t> usefulSinceMs_;
    // Not the game's generator: the level sessions replay it, and network timing must not touch it.
    std::minstd_rand random_;
};

} // namespace base
