#include "platform/frame_clock.h"

#include <cmath>

namespace engine {

FrameClock::FrameClock(double stepSeconds, int maxSteps)
    : step_(stepSeconds > 0 ? stepSeconds : 1.0 / 60.0), maxSteps_(maxSteps > 0 ? maxSteps : 1), credit_(step_ / 2)
{
}

void FrameClock::reset() { credit_ = step_ / 2; }

int FrameClock::advance(double elapsedSeconds)
{
    // A clock that jumps back, or a bogus reading, adds nothing.
    if (!(elapsedSeconds > 0)) return 0;
    credit_ += elapsedSeconds;
    double whole = std::floor(credit_ / step_);
    if (whole > maxSteps_) {
        reset();
        return maxSteps_;
    }
    credit_ -= whole * step_;
    return static_cast<int>(whole);
}

} // namespace engine
