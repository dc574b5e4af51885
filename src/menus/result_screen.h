#pragma once
// The dialog over a won round: the round, the time just played, the previous or the standing
// best with a ring on the better of the two, whether it is a new record, the coins and the
// deaths of the round, and the actions whose meaning the round map decides: the next round, the
// same round again, the round map and the round's leaderboard. Times are whole seconds.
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

    struct Summary {
        // 0 is the tutorial.
        int round = 0;
        int32_t time = 0;
        // 0: the round had never been finished, so only the time is shown.
        int32_t oldBest = 0;
        int coins = 0;
        int deaths = 0;
        // Played with the assist's spare lives: not ranked, and no record.
        bool assisted = false;
        // The last round has no next one.
        bool hasNext = true;
    };

    bool initWith(const Summary& summary);

    engine::Label* getTimeValue() const { return timeValue_; }
    engine::Label* getSecondLabel() const { return secondLabel_; }
    engine::Label* getSecondValue() const { return secondValue_; }
    engine::Label* getCoinsValue() const { return coinsValue_; }
    engine::Label* getDeathsValue() const { return deathsValue_; }
    // "New record!", or the assist's note; hidden when neither applies.
    engine::Label* getNote() const { return note_; }
    engine::Sprite* getRing() const { return ring_; }
    PictureButton* getLeaderBoardButton() const { return leaderBoardButton_; }
    PictureButton* getNextButton() const { return nextButton_; }
    PictureButton* getRetryButton() const { return retryButton_; }
    PictureButton* getRoundMapButton() const { return roundMapButton_; }

    Callback nextCallback;
    Callback retryCallback;
    Callback roundMapCallback;
    Callback leaderboardCallback;

private:
    engine::Label* addLine(const std::string& text, float size, const engine::Color3B& color, float x, float y);
    PictureButton* addAction(const std::string& text, float x, Callback* callback);

    engine::Label* timeValue_ = nullptr;
    engine::Label* secondLabel_ = nullptr;
    engine::Label* secondValue_ = nullptr;
    engine::Label* coinsValue_ = nullptr;
    engine::Label* deathsValue_ = nullptr;
    engine::Label* note_ = nullptr;
    engine::Sprite* ring_ = nullptr;
    PictureButton* leaderBoardButton_ = nullptr;
    PictureButton* nextButton_ = nullptr;
    PictureButton* retryButton_ = nullptr;
    PictureButton* roundMapButton_ = nullptr;
};
