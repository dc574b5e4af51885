#pragma once
// The offline campaign: a scrolling winter landscape with the fourteen rounds on a path. It
// keeps the player's progress, shows each round in its state with its best time, plays the
// chosen round in a level session, and handles a won round: best time, leaderboard score,
// the next round unlocked, the result screen, and a save. The screen that opened the map is
// hidden and paused while the map exists.
#include <memory>
#include <vector>

#include "engine/scene/node.h"
#include "menus/progress_store.h"
#include "menus/round_progress.h"

class LevelSession;
class LayerPanZoom;
class RoundNode;
class ResultScreen;
class PictureButton;

class RoundMap : public engine::Node {
public:
    static constexpr const char* kMusic = "sound/back/3.mp3";
    // The user-default switch of the assist: every round starts with spare lives, and its times
    // are neither records nor ranked.
    static constexpr const char* kAssistKey = "assist";
    static constexpr int kAssistLives = 3;
    static bool isAssistOn();
    // Opens the panel where the player picks the keys (the pause menu asks for it).
    static void showControls();

    ~RoundMap() override;

    // Keeps the progress with the account while the account service has a session, else in the
    // local file.
    bool initWith(engine::Node* previousScreen);
    bool initWith(engine::Node* previousScreen, std::unique_ptr<ProgressStore> store);

    void loadData();
    void saveData();
    void needLayout(bool moveToSelected);
    // Opens the round in a new level session; a previous session hands over its coins and lives.
    // False (and the map stays) when the level cannot be opened.
    bool playMap(int round, LevelSession* previousSession);
    void onFinishRound(LevelSession* session);
    // Spelling kept: the round map's taps on a round land here.
    void onClickUntaget(RoundNode* node);
    void onClickLeaderBoard(RoundNode* node);

    // Null until the progress has arrived.
    const RoundProgress* getProgress() const { return progress_.get(); }
    const std::vector<RoundNode*>& getRoundNodes() const { return roundNodes_; }
    LayerPanZoom* getMapLayer() const { return mapLayer_; }
    // What the player sees: the pan layer's eased copy of its container.
    engine::Node* getMapContent() const { return mapContent_; }
    PictureButton* getBackButton() const { return backButton_; }
    engine::Node* getPreviousScreen() const { return previousScreen_.get(); }

private:
    void createMap();
    void createCloud();
    void addBackButton();
    void comeBackFromSession();
    void goToNextRound(LevelSession* finished);
    void showResult(LevelSession* finished, int round, int32_t seconds, int32_t oldBestSeconds);
    void retryRound(LevelSession* finished, int round);

    engine::RefPtr<engine::Node> previousScreen_;
    std::unique_ptr<ProgressStore> store_;
    std::unique_ptr<RoundProgress> progress_;
    LayerPanZoom* mapLayer_ = nullptr;
    engine::Node* mapContent_ = nullptr;
    float mapWidth_ = 0;
    std::vector<RoundNode*> roundNodes_;
    PictureButton* backButton_ = nullptr;
};
