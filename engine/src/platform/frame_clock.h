#pragma once
// Turns the real time between displayed frames into a number of fixed logic steps.
//
// The time is accumulated and paid out in whole steps. The account starts half a step in
// credit, so a display running at the step rate gets exactly one step per frame even when the
// measured frame times jitter by almost half a step either way, while a slower or faster display
// still gets the right number of steps on average (no drift). After a hitch at most `maxSteps`
// are run and the rest is dropped: the game slows down for a moment rather than racing to catch
// up.
namespace engine {

class FrameClock {
public:
    explicit FrameClock(double stepSeconds = 1.0 / 60.0, int maxSteps = 4);

    // Feeds the real seconds since the previous frame; returns how many steps to run now.
    int advance(double elapsedSeconds);
    // Forgets the time carried over (after the game comes back from the background).
    void reset();

    double getStepSeconds() const { return step_; }

private:
    double step_;
    int maxSteps_;
    double credit_;
};

} // namespace engine
