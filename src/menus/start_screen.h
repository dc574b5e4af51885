#pragma once
// The first screen: an animated title with sound cues, the big "GO !!!" button that opens the
// round map, and, after a moment, the settings corner with the music and effect switches, the
// credits, fullscreen, the controls panel and the account login. It stays on the UI layer for the whole run; the round
// map hides and pauses it while shown.
#include "engine/scene/node.h"

class AccountLoginScreen;
class RoundMap;
class PictureButton;

class StartScreen : public engine::Node {
public:
    static constexpr const char* kMenuMusic = "sound/back/3.mp3";
    // When the settings corner appears.
    static constexpr float kSettingsDelay = 1.5f;

    // Made and built.
    static engine::RefPtr<StartScreen> create();
    // Refuses a screen that is already built.
    bool initWith();

    void createActionForBt(PictureButton* button, float extraDelay, float dx, float dy);
    void clickOffline();
    RoundMap* goOffline();
    void createBtSetting();
    void showCredits();
    // The panel where the player picks the keys.
    void showControls();
    // Escape on this screen: a question first, then the same way out as closing the window.
    void confirmQuit();
    // Ends any account session and opens the account login over this screen; a login there
    // opens the round map on the account's progress.
    AccountLoginScreen* openAccountLogin();

    PictureButton* getGoButton() const { return goButton_; }
    PictureButton* getSettingsButton() const { return settingsButton_; }
    PictureButton* getCloseButton() const { return closeButton_; }
    engine::Node* getSwitchGroup() const { return switchGroup_; }
    PictureButton* getMusicOnButton() const { return musicOn_; }
    PictureButton* getMusicOffButton() const { return musicOff_; }
    PictureButton* getEffectsOnButton() const { return effectsOn_; }
    PictureButton* getEffectsOffButton() const { return effectsOff_; }
    // Shown in a window: goes fullscreen. Shown while fullscreen: goes back into the window.
    PictureButton* getFullscreenButton() const { return fullscreenButton_; }
    PictureButton* getWindowedButton() const { return windowedButton_; }
    PictureButton* getControlsButton() const { return controlsButton_; }
    // Takes turns between the languages and remembers the choice.
    PictureButton* getLanguageButton() const { return languageButton_; }
    // Switches the assist (spare lives, unranked times) on and off; dim while off.
    PictureButton* getAssistButton() const { return assistButton_; }
    PictureButton* getInfoButton() const { return infoButton_; }
    PictureButton* getAccountButton() const { return accountButton_; }

private:
    void switchLanguage();
    void showAssistSwitch(bool on);
    void addBackground(const engine::Size& visible);
    void addNorrik(const engine::Size& visible);
    void addLogo(const engine::Size& visible);
    void addGoButton();
    void openSettings(bool open);
    void showMusicSwitch(bool on);
    void showEffectsSwitch(bool on);
    void addFullscreenSwitch(engine::Vec2 position);
    void setFullscreen(bool fullscreen);
    void showFullscreenSwitch(bool fullscreen);

    PictureButton* goButton_ = nullptr;
    PictureButton* settingsButton_ = nullptr;
    PictureButton* closeButton_ = nullptr;
    engine::Node* switchGroup_ = nullptr;
    PictureButton* musicOn_ = nullptr;
    PictureButton* musicOff_ = nullptr;
    PictureButton* effectsOn_ = nullptr;
    PictureButton* effectsOff_ = nullptr;
    PictureButton* fullscreenButton_ = nullptr;
    PictureButton* windowedButton_ = nullptr;
    PictureButton* controlsButton_ = nullptr;
    PictureButton* languageButton_ = nullptr;
    PictureButton* assistButton_ = nullptr;
    PictureButton* infoButton_ = nullptr;
    PictureButton* accountButton_ = nullptr;
};
