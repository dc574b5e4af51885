#pragma once
// The dialog over a won numbered round: the round, the time just played, the previous or the
// standing best, a ring on the better of the two, and two actions whose meaning the round map
// decides: the next round and the round's leaderboard. Times are whole seconds.
#include <cstdint>
#include <functional>

#include "ui/dialog_frame.h"

namespace engine {
class Label;
class Sprite;
} // namespace engine

class ResultScreen : public DialogFrame {
public:
    using Callback = std::function<void(ResultScreen*)>;

    // oldBest 0: the round had never been finished, so only the time is shown.
    bool initWith(int32_t round, int32_t time, int32_t oldBest);

    engine::Label* getTimeValue() const { return timeValue_; }
    engine::Label* getSecondLabel() const { return secondLabel_; }
    engine::Label* getSecondValue() const { return secondValue_; }
    engine::Sprite* getRing() const { return ring_; }
    PictureButton* getLeaderBoardButton() const { return leaderBoardButton_; }

    Callback nextCallback;
    Callback leaderboardCallback;

private:
    engine::Label* addLine(const std::string& text, float size, const engine::Color3B& color, float x, float y);

    engine::Label* timeValue_ = nullptr;
    engine::Label* secondLabel_ = nullptr;
    engine::Label* secondValue_ = nullptr;
    engine::Sprite* ring_ = nullptr;
    PictureButton* leaderBoardButton_ = nullptr;
};
