/*
 * Draws the scrolling path of rounds, opens a level session for the one the player picks and
 * records how it ended. Progress comes from a ProgressStore through a callback; until it arrives
 * progress_ is null, and needLayout, saveData and the round selection do nothing. playMap wires
 * each session's hooks back to the map: closing leads to comeBackFromSession, and finishing to
 * onFinishRound, which updates progress, puts the result screen on the session and saves. From
 * there the player goes to the next round, a retry or the map. Best times are kept in frames and
 * become seconds only for display and ranking.
 */
#include "menus/round_map.h"

#include <algorithm>

#include "controller/game_controller.h"
#include "core/native_adapter.h"
#include "core/sound_effect_helper.h"
#include "core/utilities.h"
#include "data/dictionary.h"
#include "engine/io/user_default.h"
#include "engine/log.h"
#include "engine/scene/director.h"
#include "menus/account_login_screen.h"
#include "menus/account_progress_store.h"
#include "menus/controls_panel.h"
#include "menus/result_screen.h"
#include "menus/round_node.h"
#include "menus/round_scenery.h"
#include "platformer/level_session.h"
#include "services/account_client.h"
#include "ui/back_key.h"
#include "ui/capture_screen.h"
#include "ui/layer_pan_zoom.h"
#include "ui/picture_button.h"

namespace {

// Dividing by this drops the fraction: 2550 frames are 42 seconds, not 42.5.
constexpr int kFramesPerSecond = 60;
// Past the unlocked round the map shows this much of the path, so the next locked round peeks in.
constexpr float kScrollTail = 760;
constexpr float kScrollPeek = 150;
// The result screen sits above everything the session draws.
constexpr int kResultZOrder = 100;

float fullMapWidth(float screenWidth)
{
    const float width = round_scenery::kRoundStep * RoundProgress::kLastRound + round_scenery::kLeftMargin * 2;
    return std::max(width, screenWidth);
}

} // namespace

// Undoes what initWith did to the previous screen. The back button and the back key only remove
// the map from its parent; the previous screen returns when the map is destroyed.
RoundMap::~RoundMap()
{
    if (!previousScreen_) return;
    previousScreen_->setVisible(true);
    Utilities::resumeAllInNode(previousScreen_.get());
}

bool RoundMap::initWith(engine::Node* previousScreen)
{
    if (account::AccountClient::GetInstance()->hasSession())
        return initWith(previousScreen, std::make_unique<AccountProgressStore>());
    // A player who keeps progress with an account but is not logged in this run (the login is
    // not kept without a keyring) would otherwise see round 1 locked and think it lost.
    if (!engine::UserDefault::getInstance().getStringForKey(AccountLoginScreen::kNameKey).empty())
        if (GameController* controller = GameController::getInstance())
            controller->pushLog("Log in to see your progress");
    return initWith(previousScreen, std::make_unique<LocalProgressStore>());
}

bool RoundMap::initWith(engine::Node* previousScreen, std::unique_ptr<ProgressStore> store)
{
    // Refused before the previous screen is paused or hidden, so a failed call leaves it as it
    // was.
    if (!store) return false;
    store_ = std::move(store);
    setContentSize(engine::Director::getInstance().getVisibleSize());
    // Shared ownership keeps the hidden screen alive until the destructor can show it again.
    previousScreen_ = engine::RefPtr<engine::Node>::share(previousScreen);
    if (previousScreen_) {
        Utilities::pauseAllInNode(previousScreen_.get());
        previousScreen_->setVisible(false);
    }
    // The map has to exist before loading starts: a store that answers at once runs needLayout
    // inside loadData, and that uses mapLayer_ and the round nodes.
    createMap();
    loadData();
    createCloud();
    addBackButton();
    return true;
}

void RoundMap::createMap()
{
    const engine::Size screen = getContentSize();
    mapWidth_ = fullMapWidth(screen.width);
    auto layer = LayerPanZoom::create(screen, engine::Size(mapWidth_, screen.height), 1.0f, 1.0f);
    layer->setSpeedMove(3);
    layer->setSmoothMove(0.15f);
    layer->getContainer()->setPositionX(0);
    addChild(layer);
    mapLayer_ = layer.get();
    mapContent_ = mapLayer_->getContainerSmooth();

    round_scenery::addGround(mapContent_, mapWidth_);
    round_scenery::addTreesAndHouses(mapContent_, mapWidth_);
    round_scenery::addPath(mapContent_, mapWidth_);
    round_scenery::addWorldGates(mapContent_, RoundProgress::kLastRound);

    for (int i = 0; i < RoundProgress::kRoundCount; ++i) {
        auto node = RoundNode::create(i);
        node->onSelectedClick = [this](RoundNode* n) { playMap(n->getIndex(), nullptr); };
        node->onOpenClick = [this](RoundNode* n) { onClickUntaget(n); };
        node->onLeaderBoardClick = [this](RoundNode* n) { onClickLeaderBoard(n); };
        node->setPosition(round_scenery::kLeftMargin + i * round_scenery::kRoundStep, round_scenery::kPathY);
        // Rounds stand in front of the scenery and of the clouds drifting low over the path.
        mapContent_->addChild(node, 1);
        roundNodes_.push_back(node.get());
    }
}

void RoundMap::createCloud() { round_scenery::addClouds(mapContent_, mapWidth_, getContentSize().width); }

void RoundMap::addBackButton()
{
    auto back = PictureButton::create();
    back->initWithTwoPath("buttons_back.png", "buttons_back_selected.png");
    back->setAnchorPoint({0, 1});
    back->setPosition(12, getContentSize().height - 6);
    back->callbackClick = [this](Button*) { removeFromParent(); };
    listenForBack(this, [this] { removeFromParent(); });
    addChild(back);
    backButton_ = back.get();
}

void RoundMap::loadData()
{
    if (progress_) return;
    store_->load([this](std::unique_ptr<base::Dictionary> saved) {
        progress_ = std::make_unique<RoundProgress>(std::move(saved));
        needLayout(true);
    });
}

void RoundMap::saveData()
{
    // Before the load has answered there is nothing to write, and saving then could put empty
    // progress over the stored one.
    if (!progress_) return;
    store_->save(progress_->prepareForSave());
}

// Brings the scroll range and the round nodes in line with the progress. moveToSelected also
// centres the selected round.
void RoundMap::needLayout(bool moveToSelected)
{
    if (!progress_) return;
    const int unlocked = progress_->getUnlockedRound();
    const int selected = progress_->getSelectedRound();
    const engine::Size screen = getContentSize();
    float scrollWidth = unlocked * round_scenery::kRoundStep + kScrollTail;
    // With round 3 unlocked, the width is three steps plus 760 + 150 = 910. At the last round no
    // locked one follows, so only the 760 is added.
    if (unlocked != RoundProgress::kLastRound) scrollWidth += kScrollPeek;
    scrollWidth = std::max(scrollWidth, screen.width);
    mapLayer_->setConfigAgain(screen, engine::Size(scrollWidth, screen.height), 1.0f, 1.0f);

    for (RoundNode* node : roundNodes_) {
        const int i = node->getIndex();
        // With round 5 unlocked and round 3 selected, rounds 6 and up are locked, 3 is selected
        // and 0 to 2, 4 and 5 are open. Only the selected one is given its best time; the others
        // get -1.
        if (i > unlocked) {
            node->setStatus(KRoundNode_Locked);
            node->setTime(-1);
        } else if (i == selected) {
            node->setStatus(KRoundNode_Selected);
            node->setTime(progress_->getBestTime(i));
            node->setRoundDisplay(i);
            if (moveToSelected) {
                // The container moves opposite to the view: on a screen 960 wide, a node at x 1500
                // needs 480 - 1500 = -1020 to stand in the middle.
                mapLayer_->getContainer()->setPositionX(screen.width * 0.5f - node->getPositionX());
                mapLayer_->layoutContainer();
            }
        } else {
            node->setStatus(KRoundNode_Open);
            node->setTime(-1);
        }
    }
}

void RoundMap::onClickUntaget(RoundNode* node)
{
    if (!progress_ || node->getIndex() == progress_->getSelectedRound()) return;
    // The layout is redone only if the progress accepted the choice.
    if (progress_->selectRound(node->getIndex())) needLayout(true);
}

void RoundMap::onClickLeaderBoard(RoundNode* node)
{
    const int round = node->getIndex();
    if (round < 1 || round > RoundProgress::kLastRound) return;
    NativeAdapter::sharedNativeAdapter()->open_leaderboard(round);
}

// Opens a round in a new session. previousSession is given only when going on from a finished
// round, and its coins and lives are carried over; a tap on the map or a retry passes null and
// starts with the session's own values.
bool RoundMap::playMap(int round, LevelSession* previousSession)
{
    GameController* controller = GameController::getInstance();
    if (!controller) return false;
    auto session = engine::makeRef<LevelSession>();
    session->setSessionMode(LevelSession::kModeRounds);
    if (previousSession) {
        session->coins = previousSession->coins.getValue();
        session->lives = previousSession->lives.getValue();
    }
    if (isAssistOn()) {
        session->assisted = true;
        // Comes after the carry-over, which would otherwise overwrite it. The assist only raises
        // the lives: a larger number brought from the last round stays.
        session->lives = std::max(session->lives.getValue(), kAssistLives);
    }
    session->setTitleCard(RoundProgress::roundName(round), progress_ ? progress_->getBestTime(round) : 0);
    session->onShowControls = [] { showControls(); };
    // The session goes on the UI node and not under the map, because the map is hidden during play
    // and would hide its children too.
    session->onLoaded = [controller](LevelSession* loaded) { controller->getUINode()->addChild(loaded); };
    session->onClosed = [this](LevelSession*) { comeBackFromSession(); };
    // A retry from the round's start is a fresh attempt, so its clock starts again.
    session->onReplaced = [](LevelSession*, LevelSession* fresh) {
        // -1, -1 is the same "no save point" pair that initWith gets below. A replacement that
        // resumes from a save point keeps its clock running.
        if (fresh->getSaveX() == -1 && fresh->getSaveY() == -1) fresh->frameCounter = 0;
    };
    session->onFinished = [this](LevelSession* finished) { onFinishRound(finished); };
    if (session->initWith(this, getContentSize(), RoundProgress::getPathByIndext(round), -1, -1, "")) return true;
    engine::log("RoundMap: round %d could not be opened", round);
    // The session may have hidden the map before it failed; the player must not be left without it.
    comeBackFromSession();
    return false;
}

void RoundMap::comeBackFromSession()
{
    setVisible(true);
    Utilities::resumeAllInNode(this);
    // The finished round may have unlocked or selected another one, so the nodes and the scroll
    // position are redone on return.
    needLayout(true);
    SoundEffectHelper::shareSoundEffectHelper()->playMusicBackGround(kMusic);
    if (GameController* controller = GameController::getInstance()) controller->hideAds();
}

void RoundMap::onFinishRound(LevelSession* session)
{
    engine::RefPtr<LevelSession> keep = engine::RefPtr<LevelSession>::share(session);
    const int round = progress_ ? progress_->getSelectedRound() : -1;
    // A result counts only for the selected round. If the progress is not loaded or the session
    // played another map, it closes with nothing recorded.
    if (!progress_ || session->getMapName() != RoundProgress::getPathByIndext(round)) {
        session->clickBack();
        return;
    }
    const int32_t played = session->frameCounter.getValue();
    // Read before recordTime can replace it; otherwise a new record would be compared with itself
    // on the result screen.
    const int32_t oldBest = static_cast<int32_t>(progress_->getBestTime(round));
    // A time played with the assist is neither a record nor ranked.
    if (!session->assisted) {
        const RoundProgress::Finish finish = progress_->recordTime(round, played);
        if (finish.newRecord && round > 0) LevelSession::SHOW_NEWSCORE(round, 0.2f);
        // The standing best is submitted, not the time just played, so a slower replay does not
        // send a worse score. The tutorial is not submitted.
        if (round > 0) NativeAdapter::sharedNativeAdapter()->submit_score(round, finish.best / kFramesPerSecond);
    }
    // Assisted wins move the player on as well; only their time is ignored. After the last round
    // the selection stays.
    if (round < RoundProgress::kLastRound) progress_->advancePast(round);
    showResult(session, round, played / kFramesPerSecond, oldBest / kFramesPerSecond);
    // Last, so that one save holds both the time and the newly selected round.
    saveData();
}

void RoundMap::goToNextRound(LevelSession* finished)
{
    engine::RefPtr<LevelSession> keep = engine::RefPtr<LevelSession>::share(finished);
    // The new session takes the map as its last screen; the finished one must not bring it back.
    finished->setLastScreen(nullptr);
    // onFinishRound has already moved the selection on, so the selected round is the next one. The
    // finished session is removed only after its coins and lives have been read.
    playMap(progress_->getSelectedRound(), finished);
    finished->removeFromParent();
}

void RoundMap::showResult(LevelSession* finished, int round, int32_t seconds, int32_t oldBestSeconds)
{
    ResultScreen::Summary summary;
    summary.round = round;
    summary.time = seconds;
    summary.oldBest = oldBestSeconds;
    summary.coins = finished->coins.getValue();
    summary.deaths = finished->deaths;
    summary.assisted = finished->assisted;
    summary.hasNext = round < RoundProgress::kLastRound;
    auto result = engine::makeRef<ResultScreen>();
    result->initWith(summary);
    result->setPosition(finished->getContentSize().width * 0.5f, finished->getContentSize().height * 0.5f);
    // The session is captured as a bare pointer because the dialog is its child. A counted
    // reference held here would form a cycle and keep both alive.
    result->nextCallback = [this, finished](ResultScreen*) { goToNextRound(finished); };
    result->retryCallback = [this, finished, round](ResultScreen*) { retryRound(finished, round); };
    result->roundMapCallback = [finished](ResultScreen*) { finished->clickBack(); };
    result->leaderboardCallback = [round](ResultScreen*) {
        NativeAdapter::sharedNativeAdapter()->open_leaderboard(round);
    };
    finished->addChild(result, kResultZOrder);
}

void RoundMap::retryRound(LevelSession* finished, int round)
{
    engine::RefPtr<LevelSession> keep = engine::RefPtr<LevelSession>::share(finished);
    finished->setLastScreen(nullptr);
    // Finishing moved the selection to the next round. Without this step the replay's map would
    // not match the selected round, and onFinishRound would discard its result.
    progress_->selectRound(round);
    playMap(round, nullptr);
    finished->removeFromParent();
}

bool RoundMap::isAssistOn() { return engine::UserDefault::getInstance().getBoolForKey(kAssistKey, false); }

void RoundMap::showControls()
{
    // The panel is shown from the callback, since it needs the captured picture of the screen.
    CaptureScreen::create([](engine::Texture2D* screen) { ControlsPanel::show(screen); });
}
