#pragma once
// One play session of one level map: it loads the map, puts the hero on its start, builds the
// backgrounds, controls and head-up display, and runs the per-frame loop (live objects, hero,
// camera, activation, crush and death, coins and lives, the clock). A restart never resets a
// session in place: a new session is built and takes the old one's place.
#include <functional>
#include <string>
#include <vector>

#include "core/notification_manager.h"
#include "core/time_info.h"
#include "data/data.h"
#include "data/protected_value.h"
#include "engine/input/key_code.h"
#include "engine/input/touch.h"
#include "engine/particles/particle_system.h"
#include "engine/scene/node.h"
#include "engine/sprites/sprite.h"
#include "engine/text/label.h"
#include "platformer/character.h"
#include "platformer/hero_motion.h"
#include "platformer/level_object.h"
#include "platformer/map_data.h"
#include "platformer/parallax_strip.h"
#include "platformer/tile_dynamic_wait.h"

class PauseMenu;
class PictureButton;

class LevelSession : public engine::Node, public NotificationListener, public HeroWorld {
public:
    using SessionCallback = std::function<void(LevelSession* session)>;
    using ReplacedCallback = std::function<void(LevelSession* oldSession, LevelSession* newSession)>;

    static constexpr int kModeLocal = 1;
    static constexpr int kModeRounds = 3;
    static constexpr int kModeOnline = 4;
    static constexpr int kCoinsPerLife = 10;
    // Kept: a restart reopens a downloaded level from this file.
    static constexpr const char* kCacheMapName = "cache_file_map";
    static constexpr float kMapScale = 1.2f;
    // The strip along the top of the screen that the back and restart buttons and the head-up
    // display take, in screen points.
    static constexpr float kHudBand = 88;
    static constexpr float kHudWidth = 300;
    // The on-screen buttons are see-through enough that a hazard behind one stays in sight.
    static constexpr uint8_t kTouchOpacity = 110;
    // A phone has no keys to fall back on, so its buttons never hide.
#if defined(__ANDROID__) || (defined(__APPLE__) && defined(TARGET_OS_IPHONE) && TARGET_OS_IPHONE)
    static constexpr bool kTouchScreenOnly = true;
#else
    static constexpr bool kTouchScreenOnly = false;
#endif

    LevelSession();
    ~LevelSession() override;

    // Opens the session. False when a local load failed (the caller then releases it).
    bool initWith(engine::Node* lastScreen, const engine::Size& size, const std::string& mapName, int startX,
                  int startY, const std::string& mapOwner);
    // Builds the session from level-file bytes.
    bool loadData(base::Data* data, const std::string& mapName);
    void setLastScreen(engine::Node* screen);
    void clickBack();

    // --- services for level objects --------------------------------------------------------
    void increasePause() { ++pauseCount_; }
    void decreasePause() { --pauseCount_; }
    int getPauseCount() const { return pauseCount_; }
    void pushLog(const std::string& text);
    void saveCharAt(const std::string& mapName, int x, int y);
    // Continues at tile (x, y) of the named map in a new session, or ends the round.
    void restart(const std::string& mapName, int x, int y);
    // The hero's death is final for this attempt: a life for a retry, or the game is over.
    void restart();
    void visibleAllBt();
    void setEmptyTile(int x, int y);
    static void SHOW_NEWSCORE(int round, float delay);
    // Starts decoding the background pictures every session shows, away from the game thread,
    // so that the first level opened does not stop to decode them. Called at start-up.
    static void prefetchBackgrounds();

    // --- per frame ------------------------------------------------------------------------
    void update(float dt) override;
    void updateCharacter();
    void displayCamera(float factor);
    void checkCoin();
    void getObjDynamic();
    void updateEndObjDynamic();
    void checkRebuildTile();

    // --- input ------------------------------------------------------------------------------
    virtual void onKeyPressed(engine::KeyCode key);
    virtual void onKeyReleased(engine::KeyCode key);
    void performListener(const TNOTIFICATION& kind, engine::Ref* payload) override;
    void onTouchesBegan(const std::vector<engine::Touch*>& touches);
    void onTouchesMoved(const std::vector<engine::Touch*>& touches);
    void onTouchesEnded(const std::vector<engine::Touch*>& touches);
    void checkBt();

    // --- HeroWorld ----------------------------------------------------------------------------
    int tileSize() const override { return map_ ? map_->getSizeTile() : 1; }
    int8_t collisionId(int x, int y) const override { return map_->getTileIdData(x, y); }
    void breakTile(int x, int y) override { setEmptyTile(x, y); }
    void collectCoins() override { checkCoin(); }
    void beforeCharMove() override;
    void playJumpSound(bool small) override;
    void setJumpMarkerShown(bool shown) override;

    // --- read by objects, the round map and the runner ------------------------------------------
    MapData* getMap() const { return map_.get(); }
    Character* getHero() const { return hero_.get(); }
    engine::Node* getLastScreen() const { return lastScreen_.get(); }
    bool isLeftHeld() const { return leftMarker_ && leftMarker_->isVisible(); }
    bool isRightHeld() const { return rightMarker_ && rightMarker_->isVisible(); }
    // The left, right and jump buttons show while the player plays by touch: from a touch on the
    // screen until a key or pad button is pressed.
    bool areTouchControlsShown() const { return touchControlsShown_; }
    bool isJumpMarkerShown() const { return jumpMarker_ && jumpMarker_->isVisible(); }
    engine::Sprite* getLeftMarker() const { return leftMarker_; }
    engine::Sprite* getRightMarker() const { return rightMarker_; }
    engine::Sprite* getJumpButton() const { return jumpButton_; }
    engine::Node* getCameraNode() const { return cameraNode_; }
    PictureButton* getBackButton() const { return backButton_; }
    PictureButton* getRestartButton() const { return restartButton_; }
    PauseMenu* getPauseMenu() const { return pauseMenu_; }
    // The round stands still while its menu is open (the back key, the back button).
    void openPauseMenu();
    void closePauseMenu();
    engine::Rect getCameraRect() const;
    // The part of the camera's view, in map points, that nothing of the head-up display covers.
    engine::Rect getReadableArea() const;
    // Where the head-up display sits, in the session's points.
    engine::Rect getHudArea() const;
    const std::vector<LevelObjectPtr>& getLiveObjects() const { return liveObjects_; }
    void addTileRestorer(int id, int column, int row);
    const std::string& getMapName() const { return mapName_; }
    const std::string& getSaveMap() const { return saveMap_; }
    int getSaveX() const { return saveX_; }
    int getSaveY() const { return saveY_; }
    int getSessionMode() const { return sessionMode_; }
    void setSessionMode(int mode) { sessionMode_ = mode; }
    const std::string& getMapOwner() const { return mapOwner_; }
    const std::string& getMusicPath() const { return musicPath_; }
    void setMusicPath(const std::string& path) { musicPath_ = path; }
    // Opens the round with a card naming it and its best time (0: none yet); the clock waits for
    // the player's first key or touch. Set before initWith.
    void setTitleCard(const std::string& title, long bestFrames)
    {
        title_ = title;
        titleBestFrames_ = bestFrames;
    }
    engine::Node* getTitleCard() const { return titleCard_; }
    bool isWaitingForStart() const { return waitingForStart_; }
    HeroInput& getInput() { return input_; }

    ProtectedLong frameCounter;
    ProtectedInt coins;
    ProtectedInt lives;
    // Deaths in this round, retries included.
    int deaths = 0;
    // The round was started with the assist's spare lives: its time is not a ranked one.
    bool assisted = false;

    SessionCallback onLoaded;
    SessionCallback onLoadFailed;
    SessionCallback onSaved;
    SessionCallback onClosed;
    ReplacedCallback onReplaced;
    SessionCallback onFinished;
    // Opens the panel where the player picks the keys; the pause menu offers it when set.
    std::function<void()> onShowControls;

private:
    // Keeps the level's bytes as "cache_file_map", which the restart of a downloaded map opens.
    void saveCacheCopy(const base::Data& data);
    void buildBackgrounds();
    void buildControls();
    void buildHud();
    void buildBackAndRestart();
    void placeHero();
    void openLoadedSession();
    void takeOver(LevelSession* fresh, const std::string& mapName, int x, int y);
    void showFailedOrGameOver();
    void confirmQuit();
    void confirmReturnToSave();
    void refreshCoinLabel();
    void showTouchControls(bool shown);
    void showTitleCard();
    void startOnFirstInput();
    void refreshLivesLabel();
    void showLifeGained();
    void dropJumpTouch();
    void putBack(LevelObject* live, bool atAnchor);
    engine::Rect grownCamera(int tiles) const;
    // The boxes of the moving planks and lifts near the camera, awake or asleep.
    std::vector<engine::Rect> platformsAround() const;
    // Where a sleeping object stands in the map, as it will when it wakes.
    engine::Vec2 placedPosition(const DormantObject& placed) const;

    engine::RefPtr<engine::Node> lastScreen_;
    engine::RefPtr<MapData> map_;
    engine::RefPtr<Character> hero_;
    std::vector<LevelObjectPtr> liveObjects_;
    std::vector<engine::RefPtr<TileDynamicWait>> tileRestorers_;
    engine::Node* cameraNode_ = nullptr;
    engine::Node* cameraNode2_ = nullptr;
    engine::Vec2 cameraTarget_{-1, -1};
    bool verticalFollow_ = false;
    // A hero standing still this long is waiting for something: the camera shows him the
    // plank or lift that is coming.
    static constexpr int kStillFramesBeforeLeaning = 30;
    // How far beyond the view the camera looks for a sleeping plank, in tiles.
    static constexpr int kPlatformSearchTiles = 12;
    int heroStillFrames_ = 0;
    engine::Vec2 lastHeroPosition_{-1, -1};
    engine::ParticleSystem* snow_ = nullptr;
    std::string mapName_;
    int startX_ = -1;
    int startY_ = -1;
    std::string saveMap_;
    int saveX_ = -1;
    int saveY_ = -1;
    std::string mapOwner_;
    std::string musicPath_;
    int sessionMode_ = kModeLocal;
    int pauseCount_ = 0;
    HeroInput input_;
    int jumpTouchAge_ = 0;
    TimeInfo timeDisplay_;

    // Controls and head-up display.
    engine::Node* controlsPanel_ = nullptr;
    engine::Sprite* leftButton_ = nullptr;
    engine::Sprite* rightButton_ = nullptr;
    engine::Sprite* leftMarker_ = nullptr;
    engine::Sprite* rightMarker_ = nullptr;
    engine::Sprite* jumpButton_ = nullptr;
    engine::Sprite* jumpMarker_ = nullptr;
    PictureButton* backButton_ = nullptr;
    PictureButton* restartButton_ = nullptr;
    PauseMenu* pauseMenu_ = nullptr;
    std::string title_;
    long titleBestFrames_ = 0;
    engine::Node* titleCard_ = nullptr;
    bool waitingForStart_ = false;
    std::vector<engine::RefPtr<engine::Touch>> touches_;
    // Whether the player last played by touch: the next round opens the way this one ended.
    static bool playingByTouch_;
    bool touchControlsShown_ = kTouchScreenOnly || playingByTouch_;
    engine::Label* timerLabel_ = nullptr;
    engine::Label* coinLabel_ = nullptr;
    engine::Label* livesLabel_ = nullptr;
    ParallaxStrip* farBack_ = nullptr;
    ParallaxStrip* nearBack_ = nullptr;
};
