// The level session: start, coins and lives, death and retry, pause, controls, camera and dialogs.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <functional>

#include "controller/game_controller.h"
#include "core/resource_map_editor.h"
#include "engine/input/event_dispatcher.h"
#include "engine/scene/director.h"
#include "engine/text/label.h"
#include "level_session_support.h"
#include "net/my_char.h"
#include "platformer/objects/level_object_factory.h"
#include "platformer/objects/rail_plank.h"
#include "platformer/pause_menu.h"
#include "ui/picture_button.h"

namespace {

using session_test::Level;
using session_test::SessionTest;

// Rows run from top to bottom here, but map rows count from the bottom: text row r is map row 5 -
// r. The two rows of # are map rows 1 and 0, so the ground's top is at y = 80 with 40-point tiles,
// and the start at cell (2, 2) rests right on it.
const Level kFlat = {{
                         "..............................................................",
                         "..............................................................",
                         "..............................................................",
                         "..............................................................",
                         "##############################################################",
                         "##############################################################",
                     },
                     {{"start", {2, 2}}},
                     {}};

TEST_F(SessionTest, HeroStandsOnTheStartAndTheStartLeavesTheMap)
{
    save("flat", kFlat);
    LevelSession* s = open("flat");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->getParent(), root_.get());
    // A start cell puts the hero one point in from the cell's corner on both axes: 2 * 40 + 1 =
    // 81.
    EXPECT_EQ(s->getHero()->getPosition(), engine::Vec2(81, 81));
    EXPECT_EQ(s->getMap()->findTileObjByKey("start"), nullptr);
    EXPECT_EQ(s->getSaveMap(), "flat");
    step(5);
    EXPECT_EQ(s->getHero()->getPositionY(), 80);
    EXPECT_EQ(s->frameCounter.getValue(), 5);
}

// The cache copy holds the level last opened, as the file saved with it; opening the same level
// again leaves the file alone rather than waiting for the disk to write it once more.
TEST_F(SessionTest, OpeningALevelKeepsItsCacheCopyAndRewritesItOnlyForAnotherLevel)
{
    // The inode tells a file that was replaced from one left alone even when the bytes are equal,
    // which comparing contents could not. A missing file gives 0.
    auto inodeOfCache = [this] {
        struct stat info {};
        return ::stat(pathOf(LevelSession::kCacheMapName).c_str(), &info) == 0 ? info.st_ino : ino_t(0);
    };
    save("flat", kFlat);
    Level other = kFlat;
    other.rows[0][10] = 'c';
    save("other", other);

    open("flat");
    EXPECT_EQ(readWhole(LevelSession::kCacheMapName), readWhole("flat"));
    const ino_t first = inodeOfCache();
    // Without this, a cache file that was never written would give 0 both times and pass as
    // unchanged.
    ASSERT_NE(first, ino_t(0));
    open("flat");
    EXPECT_EQ(inodeOfCache(), first) << "the same level: the copy is left as it was";
    open("other");
    EXPECT_EQ(readWhole(LevelSession::kCacheMapName), readWhole("other"));
    EXPECT_NE(inodeOfCache(), first);
}

TEST_F(SessionTest, GivenStartCellLeavesTheStartInTheMapUntilItIsTakenOutAndDropped)
{
    save("flat", kFlat);
    LevelSession* s = open("flat", 10, 2);
    EXPECT_EQ(s->getHero()->getPosition(), engine::Vec2(401, 81));
    // The first frame's activation reaches the start object, which has no live form.
    step(1);
    EXPECT_EQ(s->getMap()->findTileObjByKey("start"), nullptr);
    // Taken out of the map but not live: an object without a live form is dropped, not kept for
    // later.
    EXPECT_TRUE(s->getLiveObjects().empty());
}

TEST_F(SessionTest, MissingLevelOrLevelWithoutStartFailsToOpen)
{
    Level noStart = kFlat;
    noStart.objects.clear();
    save("nostart", noStart);
    for (const char* name : {"nostart", "missing"}) {
        auto session = engine::makeRef<LevelSession>();
        EXPECT_FALSE(session->initWith(nullptr, engine::Size(960, 640), name, -1, -1, "")) << name;
    }
}

TEST_F(SessionTest, TenthCoinGivesALifeAndLeavesNoCoins)
{
    Level coins = kFlat;
    // Twelve coins in columns 4 to 15, on map row 2 where the hero runs: ten buy the life and two
    // are left over.
    coins.rows[3] = "....cccccccccccc..............................................";
    save("coins", coins);
    LevelSession* s = open("coins");
    // The marker's visibility counts as the held arrow, so the hero runs right through the coins
    // with no touch or key.
    s->getRightMarker()->setVisible(true);
    int lifeFrame = -1;
    // Stops on the very frame the life arrives, so the coin count can be checked before the next
    // coin is picked up. If 200 frames bring no life, lifeFrame stays -1 and the assertion after
    // the loop fails.
    for (int i = 0; i < 200 && lifeFrame < 0; ++i) {
        step();
        if (s->lives == 1) lifeFrame = i;
        // The tenth coin is exchanged within its own frame, so a count of 10 is not seen between
        // steps.
        ASSERT_LE(s->coins.getValue(), 9);
    }
    ASSERT_GE(lifeFrame, 0);
    EXPECT_EQ(s->coins.getValue(), 0);
    step(100);
    EXPECT_EQ(s->coins.getValue(), 2);
    EXPECT_EQ(s->lives.getValue(), 1);
    EXPECT_EQ(s->getMap()->getTileIdDataTrue(6, 3), -1);
}

TEST_F(SessionTest, DeathCostsALifeForARetryThatKeepsCoinsLivesAndTime)
{
    save("flat", kFlat);
    LevelSession* s = open("flat");
    // One life allows exactly one retry: the first death spends it, the second ends the game.
    s->lives = 1;
    s->coins = 4;
    step(10);
    s->getHero()->death();
    step(69);
    EXPECT_TRUE(dialogs_.empty()) << "the hero falls for 70 frames first";
    step(1);
    ASSERT_EQ(dialogs_.size(), 1u);
    EXPECT_EQ(dialogs_[0].title, "Failed");
    EXPECT_EQ(dialogs_[0].text, "Norrik x 0");
    EXPECT_EQ(s->lives.getValue(), 0);
    EXPECT_EQ(s->getPauseCount(), 1);
    const int frames = static_cast<int>(s->frameCounter.getValue());
    step(5);
    EXPECT_EQ(s->frameCounter.getValue(), frames) << "frozen behind the dialog";

    // The retry replaces the session under the root, so the checks after this go through
    // current(); s is compared only as an address.
    dialogs_[0].buttons.at(0).onPress();
    ASSERT_EQ(replaced_.size(), 1u);
    LevelSession* fresh = current();
    ASSERT_NE(fresh, nullptr);
    EXPECT_NE(fresh, s);
    EXPECT_EQ(replaced_[0].second, fresh);
    EXPECT_EQ(fresh->coins.getValue(), 4);
    EXPECT_EQ(fresh->lives.getValue(), 0);
    EXPECT_EQ(fresh->frameCounter.getValue(), frames);
    // The pause of the old session's dialog is not carried over, or the retry would start frozen.
    EXPECT_EQ(fresh->getPauseCount(), 0);
    EXPECT_EQ(root_->getChildrenCount(), 1u) << "the old session is gone";
    step(3);
    EXPECT_EQ(fresh->frameCounter.getValue(), frames + 3);

    // With no lives left the same fall leads to another dialog, the count stays at 0 instead of
    // going below, and the button closes the session rather than replacing it.
    fresh->getHero()->death();
    step(70);
    ASSERT_EQ(dialogs_.size(), 2u);
    EXPECT_EQ(dialogs_[1].title, "Game Over");
    EXPECT_EQ(fresh->lives.getValue(), 0);
    dialogs_[1].buttons.at(0).onPress();
    EXPECT_EQ(closed_, 1);
    EXPECT_EQ(current(), nullptr);
}

TEST_F(SessionTest, FallingOutOfTheMapKills)
{
    Level pit = kFlat;
    pit.rows[4] = "#####.........................................................";
    pit.rows[5] = "#####.........................................................";
    save("pit", pit);
    // Both ground rows end after column 4, at x = 200, and the hero starts at 6 * 40 + 1 = 241, so
    // nothing is under it from the first frame.
    LevelSession* s = open("pit", 6, 3);
    step(60);
    EXPECT_TRUE(s->getHero()->dead);
}

TEST_F(SessionTest, PauseCounterFreezesTheSessionUntilEveryReasonIsGone)
{
    save("flat", kFlat);
    LevelSession* s = open("flat");
    step(2);
    // Two separate reasons to pause: the app going to the background and a direct call. Taking
    // back one must not release the other.
    s->performListener(NOTIFY_ENTER_BACKGROUND, nullptr);
    s->increasePause();
    step(10);
    EXPECT_EQ(s->frameCounter.getValue(), 2);
    s->performListener(NOTIFY_ENTER_FOREGROUND, nullptr);
    step(10);
    EXPECT_EQ(s->frameCounter.getValue(), 2);
    s->decreasePause();
    step(10);
    EXPECT_EQ(s->frameCounter.getValue(), 12);
}

TEST_F(SessionTest, JumpTouchHeldPastTwentyFramesIsDropped)
{
    save("flat", kFlat);
    LevelSession* s = open("flat");
    step(3);
    // Without control the hero cannot use the touch, so only the age can end it.
    s->getHero()->control = false;
    // The point is in the right half and below the top fifth, where a touch means jump. The id 5
    // is what the input remembers.
    auto finger = engine::makeRef<engine::Touch>(5, engine::Vec2(900, 100));
    s->onTouchesBegan({finger.get()});
    EXPECT_TRUE(s->isJumpMarkerShown());
    EXPECT_EQ(s->getInput().jumpTouch, 5);
    step(20);
    EXPECT_EQ(s->getInput().jumpTouch, 5);
    step(1);
    EXPECT_EQ(s->getInput().jumpTouch, HeroInput::kNoTouch) << "dropped on the 21st frame";
    EXPECT_FALSE(s->isJumpMarkerShown());
}

struct TouchCase {
    const char* what;
    std::vector<engine::Vec2> fingers;
    bool left, right, jump;
};

TEST_F(SessionTest, TouchesPressTheButtonsUnderThem)
{
    save("flat", kFlat);
    // On a 960 by 640 view the top fifth starts at y = 512, so touches at 600 do nothing; x = 480
    // parts the arrows from the jump half, so 420 is still the right arrow.
    const TouchCase cases[] = {
        {"upper fifth moves nothing", {{100, 600}, {900, 600}}, false, false, false},
        {"one finger on each arrow", {{0, 200}, {420, 100}}, true, true, false},
        {"right half jumps", {{800, 100}}, false, false, true},
        {"left arrow only", {{0, 200}}, true, false, false},
    };
    for (const TouchCase& c : cases) {
        LevelSession* s = open("flat");
        // The session is handed plain pointers, so this list keeps the touches alive until they
        // have been ended.
        std::vector<engine::RefPtr<engine::Touch>> held;
        std::vector<engine::Touch*> touches;
        for (size_t i = 0; i < c.fingers.size(); ++i) {
            held.push_back(engine::makeRef<engine::Touch>(static_cast<int>(i), c.fingers[i]));
            touches.push_back(held.back().get());
        }
        s->onTouchesBegan(touches);
        EXPECT_EQ(s->isLeftHeld(), c.left) << c.what;
        EXPECT_EQ(s->isRightHeld(), c.right) << c.what;
        EXPECT_EQ(s->isJumpMarkerShown(), c.jump) << c.what;
        s->onTouchesEnded(touches);
        EXPECT_FALSE(s->isLeftHeld() || s->isRightHeld() || s->isJumpMarkerShown()) << c.what;
        s->removeFromParent();
    }
}

TEST_F(SessionTest, KeysHoldTheArrowsAndRememberTheJumpFrame)
{
    save("flat", kFlat);
    LevelSession* s = open("flat");
    step(4);
    s->onKeyPressed(engine::KeyCode::KEY_LEFT_ARROW);
    s->onKeyPressed(engine::KeyCode::KEY_SPACE);
    EXPECT_TRUE(s->isLeftHeld());
    EXPECT_EQ(s->getInput().jumpKeyFrame, 4);
    step(1);
    EXPECT_GT(s->getHero()->speedY, 0) << "the key jump";
    s->onKeyReleased(engine::KeyCode::KEY_LEFT_ARROW);
    s->onKeyReleased(engine::KeyCode::KEY_SPACE);
    EXPECT_FALSE(s->isLeftHeld());
    EXPECT_FALSE(s->isJumpMarkerShown());
}

TEST_F(SessionTest, CameraNeverShowsBelowTheMap)
{
    save("flat", kFlat);
    LevelSession* s = open("flat");
    for (int i = 0; i < 30; ++i) {
        step();
        // A map position above 0 would lift the map's bottom edge off the screen's and open a gap
        // under the ground.
        EXPECT_LE(s->getMap()->getPositionY(), 0);
    }
    EXPECT_GE(s->getCameraRect().origin.y, 0);
}

TEST_F(SessionTest, AHeroWaitingBesideAPlankOutOfSightSeesItComing)
{
    Level level = kFlat;
    level.objects.push_back({"brick", {26, 2}});
    save("plank", level);
    // The hero starts at 12 * 40 + 1 = 481, and the right edge of a camera centred on it is 413
    // points further, at 894. The plank starts at 26 * 40 = 1040, so the camera must lean more
    // than 146 points to bring it into view.
    LevelSession* s = open("plank", 12, 2);
    const engine::Rect plank(26 * 40, 80, RailPlank::kWidth, RailPlank::kHeight);
    step(10);
    EXPECT_FALSE(s->getCameraRect().intersectsRect(plank)) << "the plank starts out of sight";
    step(150);
    EXPECT_TRUE(s->getCameraRect().intersectsRect(plank)) << "the camera leans toward it while the hero waits";
    const engine::Rect hero = s->getHero()->getBoundingBox();
    EXPECT_TRUE(s->getCameraRect().containsPoint(hero.origin)) << "and keeps the hero in view";
}

TEST_F(SessionTest, InRoundModeALinkToAnotherMapFinishesTheRound)
{
    save("flat", kFlat);
    save("other", kFlat);
    LevelSession* s = open("flat");
    // In this mode a link to another map ends the round: onFinished fires, and the session is
    // neither replaced nor left paused.
    s->setSessionMode(LevelSession::kModeRounds);
    s->restart("other", 3, 2);
    EXPECT_EQ(finished_, 1);
    EXPECT_TRUE(replaced_.empty());
    EXPECT_EQ(s->getPauseCount(), 0);

    s->setSessionMode(LevelSession::kModeLocal);
    s->coins = 7;
    s->restart("other", 3, 2);
    ASSERT_EQ(replaced_.size(), 1u);
    LevelSession* fresh = current();
    EXPECT_EQ(fresh->getSaveMap(), "other");
    EXPECT_EQ(fresh->getSaveX(), 3);
    EXPECT_EQ(fresh->coins.getValue(), 7);
    // The cell given to restart() places the hero as a start cell does on opening: 3 * 40 + 1 =
    // 121.
    EXPECT_EQ(fresh->getHero()->getPosition(), engine::Vec2(121, 81));
}

TEST_F(SessionTest, RestartIntoAMissingMapClosesTheSession)
{
    save("flat", kFlat);
    LevelSession* s = open("flat");
    s->restart("nowhere", 1, 1);
    EXPECT_EQ(closed_, 1);
    EXPECT_EQ(current(), nullptr);
}

TEST_F(SessionTest, BrickUnderTheHeadBreaksAndPlainGroundDoesNot)
{
    Level ceiling = kFlat;
    // Text row 1 is map row 4, so this is a ground tile at (2, 4), with id 0. A brick is written
    // beside it below, so that the same call is tried on both kinds; -1 is an empty cell.
    ceiling.rows[1] = "..#...........................................................";
    save("ceiling", ceiling);
    LevelSession* s = open("ceiling");
    s->getMap()->setTileIdData(3, 4, TileData::kBrick);
    s->setEmptyTile(3, 4);
    EXPECT_EQ(s->getMap()->getTileIdDataTrue(3, 4), -1);
    s->setEmptyTile(2, 4);
    EXPECT_EQ(s->getMap()->getTileIdDataTrue(2, 4), 0);
}

TEST_F(SessionTest, WithoutALastScreenThereIsNoBackButtonAndRestartSitsAtTheEdge)
{
    save("flat", kFlat);
    LevelSession* alone = open("flat");
    EXPECT_EQ(alone->getBackButton(), nullptr);
    ASSERT_NE(alone->getRestartButton(), nullptr);
    // 6 points from the left edge. With a back button, the same gap is counted from that button's
    // right side instead.
    EXPECT_EQ(alone->getRestartButton()->getPositionX(), 6);
    alone->removeFromParent();

    auto screen = engine::Node::create();
    root_->addChild(screen);
    auto session = engine::makeRef<LevelSession>();
    session->onLoaded = [this](LevelSession* s) { root_->addChild(s); };
    ASSERT_TRUE(session->initWith(screen.get(), engine::Size(960, 640), "flat", -1, -1, ""));
    ASSERT_NE(session->getBackButton(), nullptr);
    EXPECT_FALSE(screen->isVisible()) << "the screen behind is hidden while the session runs";
    EXPECT_EQ(session->getRestartButton()->getPositionX(), session->getBackButton()->getBoundingBox().getMaxX() + 6);
}

TEST_F(SessionTest, RestartHintTextReadsLevelBesideTheButton)
{
    // The button and the pictures take their sizes from the atlas.
    // Every test starts on a fresh engine, so each loads the atlas it draws from.
    ASSERT_TRUE(ResourceMapEditor::loadLevelSpriteFrameCache());
    save("flat", kFlat);
    LevelSession* s = open("flat");
    PictureButton* restart = s->getRestartButton();
    ASSERT_NE(restart, nullptr);
    engine::Label* text = nullptr;
    // A named std::function, since the lambda has to call itself to reach labels at any depth
    // below the button.
    std::function<void(engine::Node*)> find = [&](engine::Node* node) {
        for (engine::Node* child : node->getChildren()) {
            if (auto* label = dynamic_cast<engine::Label*>(child); label && label->getString() == "Refresh stage")
                text = label;
            find(child);
        }
    };
    find(restart);
    ASSERT_NE(text, nullptr);
    const engine::Size size = text->getContentSize();
    // Both bottom corners are taken to world space, where the rotation of the parents counts too.
    // Text turned by a quarter would have its corners above one another, with different y and the
    // same x.
    const engine::Vec2 low = text->convertToWorldSpace(engine::Vec2());
    const engine::Vec2 right = text->convertToWorldSpace(engine::Vec2(size.width, 0));
    EXPECT_NEAR(right.y, low.y, 0.5f) << "the text runs left to right, not on its side";
    EXPECT_GT(right.x, low.x);
    const float buttonBottom = restart->convertToWorldSpace(engine::Vec2()).y;
    const float buttonTop = restart->convertToWorldSpace(engine::Vec2(0, restart->getContentSize().height)).y;
    const float middle = text->convertToWorldSpace(engine::Vec2(0, size.height / 2)).y;
    EXPECT_GT(middle, buttonBottom) << "level with the button";
    EXPECT_LT(middle, buttonTop) << "level with the button";
}

struct ConfirmCase {
    const char* what;
    int lives;
    size_t answer; // index of the pressed button
    std::vector<std::string> titles;
    int livesAfter;
    int pauseAfter;
};

TEST_F(SessionTest, ReturnToSavePointCostsALifeOrSaysThereIsNone)
{
    save("flat", kFlat);
    const ConfirmCase cases[] = {
        {"NO changes nothing", 1, 0, {"Return to last Save Point"}, 1, 0},
        {"YES with a life", 1, 1, {"Return to last Save Point", "Failed"}, 0, 0},
        {"YES without a life", 0, 1, {"Return to last Save Point", "Can't return to last Save Point"}, 0, 1},
    };
    for (const ConfirmCase& c : cases) {
        // The list belongs to the fixture and outlives a case; at(0) below must be this case's
        // confirm dialog.
        dialogs_.clear();
        LevelSession* s = open("flat");
        s->lives = c.lives;
        // More than the 30 frames that hide the button, at 60 frames a second.
        step(40);
        PictureButton* restart = s->getRestartButton();
        ASSERT_TRUE(restart->isVisible()) << "shown after half a second";
        restart->callbackClick(restart);
        EXPECT_EQ(s->getPauseCount(), 1) << c.what;
        // Button 0 is NO and 1 is YES. NO gives back the pause and leaves the life. YES with one
        // life goes on to the Failed dialog and takes lives from 1 to 0. YES with none opens a
        // notice, with the pause still held at 1.
        dialogs_.at(0).buttons.at(c.answer).onPress();
        std::vector<std::string> titles;
        for (const SessionDialog& d : dialogs_) titles.push_back(d.title);
        EXPECT_EQ(titles, c.titles) << c.what;
        EXPECT_EQ(s->lives.getValue(), c.livesAfter) << c.what;
        EXPECT_EQ(s->getPauseCount(), c.pauseAfter) << c.what;
        s->removeFromParent();
    }
}

TEST_F(SessionTest, QuitFromTheBackButtonClosesTheSession)
{
    save("flat", kFlat);
    auto screen = engine::Node::create();
    root_->addChild(screen);
    // This local reference keeps the session alive after it has closed, so its parent can still be
    // read at the end.
    auto session = engine::makeRef<LevelSession>();
    session->onLoaded = [this](LevelSession* s) { root_->addChild(s); };
    session->onClosed = [this](LevelSession*) { ++closed_; };
    ASSERT_TRUE(session->initWith(screen.get(), engine::Size(960, 640), "flat", -1, -1, ""));
    // The way out has three steps: the back button opens the pause menu, the menu's round map
    // button asks with a dialog, and the dialog's second button closes the session.
    session->getBackButton()->callbackClick(session->getBackButton());
    ASSERT_NE(session->getPauseMenu(), nullptr) << "the back button pauses";
    session->getPauseMenu()->getRoundMapButton()->callbackClick(session->getPauseMenu()->getRoundMapButton());
    ASSERT_EQ(dialogs_.size(), 1u);
    EXPECT_EQ(dialogs_[0].title, "Quit Game");
    EXPECT_EQ(session->getPauseCount(), 1);
    dialogs_[0].buttons.at(1).onPress();
    EXPECT_EQ(closed_, 1);
    EXPECT_EQ(session->getParent(), nullptr);
}

TEST_F(SessionTest, BackKeyPausesTheRoundLikeTheBackButtonAndAgainResumes)
{
    save("flat", kFlat);
    LevelSession* s = open("flat");
    step(1);
    // The keys go through the director's dispatcher, not straight to the session's handler, so the
    // test also covers that the session listens to it.
    auto& keys = *engine::Director::getInstance().getEventDispatcher();
    for (engine::KeyCode key : {engine::KeyCode::KEY_ESCAPE, engine::KeyCode::KEY_BACK}) {
        keys.handleKeyPressed(key);
        keys.handleKeyReleased(key);
        ASSERT_NE(s->getPauseMenu(), nullptr);
        EXPECT_EQ(s->getPauseCount(), 1);
        // The second press must close the menu and give back its pause, or the next key in the
        // loop would start with the menu open.
        keys.handleKeyPressed(key);
        keys.handleKeyReleased(key);
        EXPECT_EQ(s->getPauseMenu(), nullptr);
        EXPECT_EQ(s->getPauseCount(), 0) << "goes on playing";
    }
    EXPECT_TRUE(dialogs_.empty());
    EXPECT_EQ(closed_, 0);
}

// Collects label texts below the node, depth first, each label before its own children. The node
// itself is not looked at.
std::vector<std::string> textsUnder(engine::Node* node)
{
    std::vector<std::string> texts;
    for (engine::Node* child : node->getChildren()) {
        if (auto* label = dynamic_cast<engine::Label*>(child)) texts.push_back(label->getString());
        for (const std::string& t : textsUnder(child)) texts.push_back(t);
    }
    return texts;
}

TEST_F(SessionTest, NewRecordBannerNamesTheRoundOrTheTutorial)
{
    auto controller = GameController::create();
    root_->addChild(controller);
    // SHOW_NEWSCORE is static and gets no controller, so the banner reaches the notification node
    // through this shared instance. The instance outlives the test, so it is cleared at the end.
    GameController::setInstance(controller.get());
    // Round 0 is the tutorial, and other rounds are named by number. A user name takes the place
    // of the first line; an empty one leaves the congratulation there.
    const struct {
        int round;
        const char* user;
        const char* text;
    } cases[] = {
        {0, "", "Congratulations\nYou had completed tutorial"},
        {3, "", "Congratulations\nYou got new hight score in round 3"},
        {4, "elf", "elf\nYou got new hight score in round 4"},
    };
    // The login name is the game server's internal id: the banner names the player instead.
    controller->setUserRegister("g4711");
    for (const auto& c : cases) {
        controller->getMyChar()->setUsername(c.user);
        controller->getNotificationNode()->removeAllChildren();
        LevelSession::SHOW_NEWSCORE(c.round, 0.2f);
        ASSERT_EQ(controller->getNotificationNode()->getChildrenCount(), 1u) << c.round;
        EXPECT_EQ(textsUnder(controller->getNotificationNode()), std::vector<std::string>{c.text}) << c.round;
    }
    GameController::setInstance(nullptr);
}

// The banner's text wraps between the picture and the bell and stays inside the banner, for the
// shortest and the longest lines it shows.
TEST_F(SessionTest, NewRecordBannerTextIsClearOfThePictureAndTheBell)
{
    // The button and the pictures take their sizes from the atlas.
    // Every test starts on a fresh engine, so each loads the atlas it draws from.
    ASSERT_TRUE(ResourceMapEditor::loadLevelSpriteFrameCache());
    auto controller = GameController::create();
    root_->addChild(controller);
    GameController::setInstance(controller.get());
    const struct {
        int round;
        const char* user;
    } cases[] = {{0, ""}, {13, ""}, {13, "Snow-Ball-Rider"}};
    for (const auto& c : cases) {
        controller->setUserRegister(c.user);
        controller->getNotificationNode()->removeAllChildren();
        LevelSession::SHOW_NEWSCORE(c.round, 0);
        ASSERT_EQ(controller->getNotificationNode()->getChildrenCount(), 1u);
        engine::Node* banner = controller->getNotificationNode()->getChildren()[0];
        engine::Label* label = nullptr;
        std::vector<engine::Rect> pictures;
        for (engine::Node* child : banner->getChildren()) {
            if (auto* l = dynamic_cast<engine::Label*>(child)) label = l;
            else pictures.push_back(child->getBoundingBox());
        }
        ASSERT_NE(label, nullptr);
        ASSERT_TRUE(label->hasFont());
        // The label and the pictures are children of the same banner, so their boxes share its
        // coordinates and can be compared as they are.
        const engine::Rect text = label->getBoundingBox();
        SCOPED_TRACE(label->getString());
        EXPECT_GE(text.getMinY(), 0) << "no line is cut off below the banner";
        EXPECT_LE(text.getMaxY(), banner->getContentSize().height);
        EXPECT_LE(text.getMaxX(), banner->getContentSize().width);
        // Without the count, a banner with no pictures would pass the loop below.
        ASSERT_EQ(pictures.size(), 2u) << "the picture and the bell";
        for (const engine::Rect& picture : pictures)
            EXPECT_FALSE(picture.intersectsRect(text)) << "text under a picture";
    }
    GameController::setInstance(nullptr);
}

// --- live objects ---------------------------------------------------------------------------------

// A stand-in live object that records what the session asks of it.
class ProbeObj : public LevelObject {
public:
    bool initWith(DormantObject*, LevelSession* session) override
    {
        // The data gives the size in tiles, so a width of 1 becomes 40 points.
        const float s = static_cast<float>(session->getMap()->getSizeTile());
        setContentSize(engine::Size(getData().w * s, getData().h * s));
        return true;
    }
    void updateBegin(LevelSession*) override { ++begins; }
    void updateEnd(LevelSession*) override { ++ends; }
    // One 32-bit value is written and read back; both methods must keep the same fields in the
    // same order.
    void saveStatus(base::Data* data) override { data->writeInt32(status); }
    void loadStatus(base::Data* data) override { status = data->readInt32(); }
    int begins = 0;
    int ends = 0;
    int status = 0;
};

// Adds a probe box at cell (30, 2) to the flat level. On opening, the camera is far to the left of
// it, so each test decides when the box wakes.
class LiveObjects : public SessionTest {
protected:
    void SetUp() override
    {
        SessionTest::SetUp();
        // The factory is shared by the whole program, so the former creator is kept and put back
        // in TearDown. Registering comes before open(), so that the box of this level becomes a
        // probe.
        previous_ = LevelObjectFactory::shared().registerKey(
            "box", [](const DormantObject&, LevelSession&) { return LevelObjectPtr(engine::makeRef<ProbeObj>()); });
        Level level = kFlat;
        level.objects.push_back({"box", {30, 2}});
        save("objects", level);
        session_ = open("objects");
    }
    void TearDown() override
    {
        LevelObjectFactory::shared().registerKey("box", previous_);
        SessionTest::TearDown();
    }
    // Puts the hero at x and moves the camera there at once, then runs the two object passes.
    void cameraAt(float x)
    {
        session_->getHero()->setPositionX(x);
        // The camera has to move before the two passes, since both judge distance by where it
        // stands.
        session_->displayCamera(1);
        session_->updateEndObjDynamic();
        session_->getObjDynamic();
    }
    // The cast holds because the box is the only object of this level with a live form. The
    // pointer is good only while the box is live, so tests ask again after each camera move.
    ProbeObj* probe() const
    {
        const auto& live = session_->getLiveObjects();
        return live.empty() ? nullptr : static_cast<ProbeObj*>(live[0].get());
    }

    LevelObjectFactory::Creator previous_;
    LevelSession* session_ = nullptr;
};

// The camera is 800 points wide and centred on the hero's middle (x + 13): it spans
// x - 387 ... x + 413. The box covers 1200 ... 1240.
TEST_F(LiveObjects, WakeWithinOneTileAndGoBackOnlyBeyondTwo)
{
    // One tile is added for waking: 740 + 413 + 40 = 1193 falls short of the box at 1200, while
    // 760 gives 1213 and reaches it.
    cameraAt(740); // activation reaches 1193
    EXPECT_EQ(probe(), nullptr);
    cameraAt(760); // activation reaches 1213
    ASSERT_NE(probe(), nullptr);
    EXPECT_EQ(probe()->getPosition(), engine::Vec2(1200, 80));
    EXPECT_EQ(probe()->getParent(), session_->getMap());
    // While live, the object is gone from the map's placed ones, so it cannot be woken twice.
    EXPECT_EQ(session_->getMap()->findTileObjByKey("box"), nullptr);
    // Two tiles are added for keeping: 720 + 413 + 80 = 1213. At 740 the box did not wake, yet at
    // 720 it stays, so an object near the edge does not switch back and forth with small camera
    // moves.
    cameraAt(720); // keep rectangle reaches 1213: still live
    ASSERT_NE(probe(), nullptr);
    cameraAt(700); // keep rectangle reaches 1193: back into the map
    EXPECT_EQ(probe(), nullptr);
    DormantObject* placed = session_->getMap()->findTileObjByKey("box");
    ASSERT_NE(placed, nullptr);
    EXPECT_EQ(placed->getCellX(), 30);
    EXPECT_FALSE(placed->isPlacedByPosition());
}

TEST_F(LiveObjects, KeptPositionAndStatusComeBackWithTheObject)
{
    cameraAt(760);
    ASSERT_NE(probe(), nullptr);
    probe()->keepPosition = true;
    probe()->keepStatus = true;
    probe()->status = 42;
    // The object wandered a screen away from its anchor.
    probe()->setPosition(2213, 95);
    // The camera spans 1013 ... 1813 here, 933 ... 1893 with two tiles more: the object at 2213 is
    // outside, its anchor at 1200 inside, and the anchor decides.
    cameraAt(1400);
    ASSERT_NE(probe(), nullptr) << "its anchor box is still in range";
    cameraAt(100);
    ASSERT_EQ(probe(), nullptr);
    DormantObject* placed = session_->getMap()->findTileObjByKey("box");
    ASSERT_NE(placed, nullptr);
    // 2213 = 55 * 40 + 13 and 95 = 2 * 40 + 15: the position is split into a cell and an offset
    // within it.
    EXPECT_EQ(placed->getCellX(), 55);
    EXPECT_EQ(placed->getCellY(), 2);
    EXPECT_EQ(placed->getTileX(), 30) << "the anchor is kept";
    EXPECT_TRUE(placed->isPlacedByPosition());
    EXPECT_EQ(placed->getOffsetX(), 13);
    EXPECT_EQ(placed->getOffsetY(), 15);
    ASSERT_NE(placed->getDataForSave(), nullptr);
    // The range for waking is now 1373 ... 2253, which holds 2213 but not the anchor at 1200, so
    // the object wakes by its kept position.
    cameraAt(1800);
    ASSERT_NE(probe(), nullptr);
    EXPECT_EQ(probe()->getPosition(), engine::Vec2(2213, 95));
    EXPECT_EQ(probe()->status, 42);
    EXPECT_EQ(probe()->getTileX(), 30);
}

TEST_F(LiveObjects, FinishedObjectStaysInertUntilItsAnchorLeavesRange)
{
    cameraAt(760);
    ASSERT_NE(probe(), nullptr);
    session_->updateEndObjDynamic();
    int ends = probe()->ends;
    probe()->removed = true;
    session_->updateEndObjDynamic();
    EXPECT_EQ(probe()->ends, ends) << "no more updateEnd once removed";
    // Holds the object past its removal from the live list, so that its parent can still be asked.
    engine::RefPtr<LevelObject> keep = session_->getLiveObjects()[0];
    cameraAt(700);
    EXPECT_EQ(probe(), nullptr);
    EXPECT_EQ(keep->getParent(), nullptr);
    EXPECT_EQ(session_->getMap()->findTileObjByKey("box"), nullptr) << "finished objects are dropped";
}

TEST_F(LiveObjects, EveryFrameRunsTheObjectBeforeAndAfterTheHero)
{
    cameraAt(760);
    ASSERT_NE(probe(), nullptr);
    int begins = probe()->begins;
    int ends = probe()->ends;
    step(3);
    EXPECT_EQ(probe()->begins, begins + 3);
    EXPECT_EQ(probe()->ends, ends + 3);
}

TEST_F(LiveObjects, TileRestorersWaitUntilTheirCellIsWellOutOfSight)
{
    cameraAt(1000); // the camera spans 613 ... 1413, and 1493 with two tiles more
    session_->addTileRestorer(TileData::kBrick, 30, 3); // in sight
    session_->addTileRestorer(TileData::kBrick, 37, 3); // 1480 ... 1520: within two tiles of the edge
    session_->addTileRestorer(TileData::kBrick, 38, 3); // 1520 ... 1560: beyond
    session_->checkRebuildTile();
    MapData* map = session_->getMap();
    EXPECT_EQ(map->getTileIdDataTrue(30, 3), -1);
    EXPECT_EQ(map->getTileIdDataTrue(37, 3), -1);
    // 1520 is past 1493, so only this cell is rebuilt; 1480 is not, and that cell waits with the
    // one in sight.
    EXPECT_EQ(map->getTileIdDataTrue(38, 3), TileData::kBrick);
    // With two tiles more the range ends at 880, and both waiting cells start beyond it, at 1200
    // and 1480. The earlier check that left them empty has not used their restorers up.
    cameraAt(100); // held at the map's left edge: 0 ... 800
    session_->checkRebuildTile();
    EXPECT_EQ(map->getTileIdDataTrue(30, 3), TileData::kBrick);
    EXPECT_EQ(map->getTileIdDataTrue(37, 3), TileData::kBrick);
}

} // namespace
