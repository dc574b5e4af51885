#pragma once
// The menu a round shows while it stands still: go on, go back to the last save point, set the
// keys, switch the music and the sounds, or leave for the round map. What each choice does is
// the session's business; the menu only offers them.
#include <functional>

#include "ui/dialog_frame.h"

class PictureButton;

class PauseMenu : public DialogFrame {
public:
    struct Choices {
        std::function<void()> resume;
        std::function<void()> lastSavePoint;
        // Empty when there is no controls panel to open.
        std::function<void()> controls;
        std::function<void()> roundMap;
    };

    bool initWith(Choices choices);

    PictureButton* getResumeButton() const { return resume_; }
    PictureButton* getSavePointButton() const { return savePoint_; }
    PictureButton* getControlsButton() const { return controls_; }
    PictureButton* getMusicButton() const { return music_; }
    PictureButton* getSoundsButton() const { return sounds_; }
    PictureButton* getRoundMapButton() const { return roundMap_; }

private:
    PictureButton* addChoice(const std::string& text, float x, float y, std::function<void()> action);
    void refreshSwitches();

    PictureButton* resume_ = nullptr;
    PictureButton* savePoint_ = nullptr;
    PictureButton* controls_ = nullptr;
    PictureButton* music_ = nullptr;
    PictureButton* sounds_ = nullptr;
    PictureButton* roundMap_ = nullptr;
};
