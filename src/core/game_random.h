#pragma once
// The game's one pseudo-random generator. It is never reseeded, so every launch replays the same
// sequence: effects and the level session look the same from run to run.
#include <cstdint>

class GameRandom {
public:
    static constexpr int32_t kStartState = 36974042;

    // The next 31-bit value: state * 1103515245 + 12345, top bit cleared.
    int32_t next()
    {
        // Unsigned arithmetic: the multiplication is meant to wrap.
        state_ = static_cast<int32_t>((static_cast<uint32_t>(state_) * 1103515245u + 12345u) & 0x7FFFFFFFu);
        return state_;
    }

private:
    int32_t state_ = kStartState;
};
