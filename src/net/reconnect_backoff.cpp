/*
 * Turns the number of attempts since the last reset into a randomly spread wait, and clears that
 * number when a session ends after being useful long enough.
 */
#include "net/reconnect_backoff.h"

#include <algorithm>
#include <cmath>

namespace base {

ReconnectBackoff::ReconnectBackoff() : random_(std::random_device{}()) {}

double ReconnectBackoff::nextDelaySeconds()
{
    return nextDelaySeconds(std::uniform_real_distribution<double>(0.0, 1.0)(random_));
}

double ReconnectBackoff::nextDelaySeconds(double draw)
{
    // Past the cap the exponent only grows; stopping it keeps the power finite.
    const double base = std::min(kMaxDelaySeconds, kFirstDelaySeconds * std::pow(kGrowth, std::min(attempts_, 64)));
    ++attempts_;
    // Draws of 0 and 1 give factors 0.8 and 1.2, so the third wait, 2.56 s, becomes 2.048 to 3.072
    // s.
    const double spread = 1.0 + kJitter * (2.0 * std::clamp(draw, 0.0, 1.0) - 1.0);
    return std::min(kMaxDelaySeconds, base * spread);
}

void ReconnectBackoff::sessionUseful(int64_t nowMs)
{
    if (!usefulSinceMs_) usefulSinceMs_ = nowMs;
}

void ReconnectBackoff::sessionEnded(int64_t nowMs)
{
    if (usefulSinceMs_ && nowMs - *usefulSinceMs_ >= kStableSessionMs) reset();
    // Cleared after short sessions too, so the next one is timed from its own start.
    usefulSinceMs_.reset();
}

} // namespace base
