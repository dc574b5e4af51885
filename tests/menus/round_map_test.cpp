// The round map: which rounds are open, scrolling, playing a round and what finishing it records.
#include <gtest/gtest.h>

#include "engine/io/user_default.h"

#include "core/sound_effect_helper.h"
#include "engine/actions/actions_interval.h"
#include "engine/io/user_default.h"
#include "engine/text/label.h"
#include "menus/account_login_screen.h"
#include "menus/result_screen.h"
#include "menus/round_map.h"
#include "menus/round_node.h"
#include "menus_test_support.h"
#include "ui/layer_pan_zoom.h"
#include "ui/picture_button.h"

namespace {

using menus_support::MemoryProgressStore;

// Plays the campaign through the round map, with progress kept in memory in place of a real save.
// A test fills the saved values, opens the map, starts a LevelSession from it and ends that
// session through win(). The map then records the finish and puts a ResultScreen on the session,
// whose callbacks lead on to the next round, a retry or back to the map. The progress object is
// shared with the store the map owns, so tests can read what was written and how many times.
class RoundMapTest : public menus_support::MenusTest {
protected:
    void SetUp() override
    {
        MenusTest::SetUp();
        // Stands in for the screen the map was opened from, which it hides and pauses and later
        // has to bring back.
        previous = engine::Node::create();
        uiLayer()->addChild(previous);
        // The map takes ownership of its store, so the state lives in a shared object the fixture
        // can still reach.
        progress = std::make_shared<MemoryProgressStore::Shared>();
    }
    // The map goes before the node it was given as its previous screen, and both go before the
    // base fixture.
    void TearDown() override
    {
        map.reset();
        previous.reset();
        MenusTest::TearDown();
    }
    // Call this before openMap(), which loads the values. Times are stored in frames, 60 to the
    // second.
    void saveProgress(int version, int unlock, std::vector<std::pair<int, int32_t>> times = {})
    {
        progress->saved.setIntegerForKey("ver", version);
        progress->saved.setIntegerForKey("unlock", unlock);
        for (const auto& [round, frames] : times)
            progress->saved.setLongForKey(("round_" + std::to_string(round)).c_str(), frames);
    }
    RoundMap* openMap()
    {
        map = engine::makeRef<RoundMap>();
        EXPECT_TRUE(map->initWith(previous.get(), std::make_unique<MemoryProgressStore>(progress)));
        uiLayer()->addChild(map);
        steps(1);
        return map.get();
    }
    // The position in the result is the round number: 0 is the tutorial, 13 the last round.
    std::vector<KRoundNode_Status> statuses() const
    {
        std::vector<KRoundNode_Status> all;
        for (RoundNode* node : map->getRoundNodes()) all.push_back(node->getStatus());
        return all;
    }
    float scrollWidth() const { return map->getMapLayer()->getContainer()->getContentSize().width; }
    // A finger on the visible button of a round, once the map has glided to where it is going.
    void tapRound(int round)
    {
        // Waits for the glide to end, because the point to tap is worked out once from where the
        // button is at that moment.
        steps(120);
        RoundNode* node = map->getRoundNodes()[size_t(round)];
        // A node has one button for each status and shows the one that fits, so one of the three
        // must be visible for the tap to have a target.
        PictureButton* button = nullptr;
        for (PictureButton* b : {node->getLockedButton(), node->getSelectedButton(), node->getOpenButton()})
            if (b->isVisible()) button = b;
        const engine::Size size = button->getContentSize();
        tap(button->convertToWorldSpace(engine::Vec2(size.width * 0.5f, size.height * 0.5f)));
        steps(1);
    }
    // Plays the selected round as a tap on it does, and returns its session.
    LevelSession* playSelected()
    {
        // Starts the round directly through playMap, without a tap or the wait for the glide.
        const int round = map->getProgress()->getSelectedRound();
        EXPECT_TRUE(map->playMap(round, nullptr));
        EXPECT_NE(session(), nullptr);
        return session();
    }
    // The goal of a round links to another map: in a round of the campaign that wins it.
    static void win(LevelSession* played, int32_t frames)
    {
        // The frame count is set before the restart, since that call finishes the round and the
        // time is taken from it.
        played->frameCounter = frames;
        played->restart("Elsewhere", 1, 1);
    }
    // The result screen is a child of the finished session, not of the map. Null means that the
    // finish showed no result.
    ResultScreen* resultOn(LevelSession* played) const
    {
        for (engine::Node* child : played->getChildren())
            if (auto* r = dynamic_cast<ResultScreen*>(child)) return r;
        return nullptr;
    }

    engine::RefPtr<engine::Node> previous;
    std::shared_ptr<MemoryProgressStore::Shared> progress;
    engine::RefPtr<RoundMap> map;
};

// Short names let the status of all fourteen rounds stand in one line, in round order.
constexpr KRoundNode_Status L = KRoundNode_Locked;
constexpr KRoundNode_Status S = KRoundNode_Selected;
constexpr KRoundNode_Status O = KRoundNode_Open;

TEST_F(RoundMapTest, AFreshInstallOffersOnlyTheTutorial)
{
    openMap();
    EXPECT_EQ(statuses(), std::vector<KRoundNode_Status>({S, L, L, L, L, L, L, L, L, L, L, L, L, L}));
    // The path needs 300 points per unlocked round plus 760 and 150. With none unlocked that is
    // 910, so the screen width of 960 takes over.
    EXPECT_FLOAT_EQ(scrollWidth(), 960) << "910 points of path, but never less than the screen";
    RoundNode* tutorial = map->getRoundNodes()[0];
    EXPECT_TRUE(tutorial->getInfoNode()->isVisible());
    EXPECT_EQ(tutorial->getRoundLabel()->getString(), "Tutorial");
    EXPECT_FALSE(tutorial->getTimeLabel()->isVisible());
    EXPECT_FALSE(tutorial->getLeaderBoardButton()->isVisible()) << "the tutorial has no leaderboard";
    for (size_t i = 1; i < map->getRoundNodes().size(); ++i)
        EXPECT_FALSE(map->getRoundNodes()[i]->getInfoNode()->isVisible()) << i;
    EXPECT_FALSE(previous->isVisible());
    EXPECT_TRUE(previous->isPaused());
}

// An account player whose login was not kept (no keyring) opens the map on the local progress:
// they are told why their rounds look locked, and a player who never had an account is not.
TEST_F(RoundMapTest, AnAccountPlayerNotLoggedInIsToldToLogInToSeeTheirProgress)
{
    auto& defaults = engine::UserDefault::getInstance();
    for (const char* name : {"", "holly"}) {
        SCOPED_TRACE(name);
        defaults.setStringForKey(AccountLoginScreen::kNameKey, name);
        // Lines from the first pass must not count for the second.
        logLines.clear();
        auto plain = engine::makeRef<RoundMap>();
        // No store is passed, so the map picks its own source of progress, the case in which the
        // notice matters.
        ASSERT_TRUE(plain->initWith(previous.get()));
        EXPECT_EQ(logged("Log in to see your progress"), std::string(name) != "");
    }
    // The defaults are one shared object, so a name left here would reach the tests that follow.
    defaults.deleteValueForKey(AccountLoginScreen::kNameKey);
}

TEST_F(RoundMapTest, AnOlderSaveOpensTheRoundAfterItsLastFinishedOne)
{
    // In a version 2 save "unlock" names the last finished round, so 4 opens round 5. In a version
    // 3 save it is the newest open round itself. The time is 83 * 60 + 20 = 5000 frames, shown as
    // its 83 whole seconds, 01:23.
    saveProgress(2, 4, {{4, 83 * 60 + 20}});
    openMap();
    EXPECT_EQ(statuses(), std::vector<KRoundNode_Status>({O, O, O, O, O, S, L, L, L, L, L, L, L, L}));
    // 1500 + 760 + 150 = 2410.
    EXPECT_FLOAT_EQ(scrollWidth(), 5 * 300 + 760 + 150);

    // A tap on an open round selects it without starting it, and the round selected before goes
    // back to open.
    tapRound(4);
    RoundNode* four = map->getRoundNodes()[4];
    ASSERT_EQ(four->getStatus(), S);
    EXPECT_EQ(map->getRoundNodes()[5]->getStatus(), O);
    EXPECT_EQ(four->getRoundLabel()->getString(), "Round 4");
    EXPECT_TRUE(four->getTimeLabel()->isVisible());
    EXPECT_EQ(four->getTimeLabel()->getString(), "01:23");
    EXPECT_TRUE(four->getLeaderBoardButton()->isVisible());
    EXPECT_FALSE(map->getRoundNodes()[5]->getInfoNode()->isVisible());
    // Centred on the chosen round, as far as the scroll limits allow.
    EXPECT_FLOAT_EQ(map->getMapLayer()->getContainer()->getPositionX(), 480 - four->getPositionX());

    tapRound(9);
    EXPECT_EQ(four->getStatus(), S) << "a locked round cannot be chosen";
}

TEST_F(RoundMapTest, TheLastRoundUnlockedScrollsNoFurtherThanItsPath)
{
    saveProgress(3, 13);
    openMap();
    // 3900 + 760 = 4660. The extra 150 points of the other widths are not added once the last
    // round is open.
    EXPECT_FLOAT_EQ(scrollWidth(), 13 * 300 + 760);
    steps(120);
    const float x = map->getMapLayer()->getContainer()->getPositionX();
    // The furthest scroll is 960 - 4660 = -3700, where the right end of the path meets the right
    // edge of the screen.
    EXPECT_FLOAT_EQ(x, 960 - scrollWidth()) << "the last round sits as far right as the map allows";
}

TEST_F(RoundMapTest, ADragThatStartsOnARoundScrollsTheMapInsteadOfChoosingIt)
{
    saveProgress(3, 13);
    openMap();
    steps(120);
    // Round 12 is open but not selected, so a drag mistaken for a tap would show as a change of
    // selection.
    RoundNode* twelve = map->getRoundNodes()[12];
    PictureButton* button = twelve->getOpenButton();
    const engine::Size size = button->getContentSize();
    const engine::Vec2 start = button->convertToWorldSpace(engine::Vec2(size.width * 0.5f, size.height * 0.5f));
    const float before = map->getMapLayer()->getContainer()->getPositionX();
    down(0, start);
    // The finger moves 100 points to the right in ten steps with a frame after each, as a real
    // drag would reach the map.
    for (int i = 1; i <= 10; ++i) {
        move(0, start + engine::Vec2(10.0f * float(i), 0));
        steps(1);
    }
    up(0, start + engine::Vec2(100, 0));
    steps(2);
    EXPECT_GT(map->getMapLayer()->getContainer()->getPositionX(), before);
    EXPECT_EQ(twelve->getStatus(), O);
    EXPECT_EQ(map->getRoundNodes()[13]->getStatus(), S);
}

TEST_F(RoundMapTest, TheMapWaitsForAProgressThatArrivesLater)
{
    // The store keeps the map's callback in "pending" instead of answering at once, as a slow
    // source would.
    progress->holdAnswer = true;
    saveProgress(3, 2);
    openMap();
    EXPECT_EQ(map->getProgress(), nullptr);
    // Until the progress arrives there is none to ask, and every round stays locked.
    EXPECT_EQ(statuses(), std::vector<KRoundNode_Status>(14, L));
    ASSERT_TRUE(progress->pending);
    // Delivers the saved values through the kept callback; the open map must update its nodes by
    // itself.
    progress->pending(MemoryProgressStore(progress).copyOfSaved());
    EXPECT_EQ(statuses(), std::vector<KRoundNode_Status>({O, O, S, L, L, L, L, L, L, L, L, L, L, L}));
}

TEST_F(RoundMapTest, TheBackButtonBringsThePreviousScreenBack)
{
    openMap();
    const engine::Size size = map->getBackButton()->getContentSize();
    tap(map->getBackButton()->convertToWorldSpace(engine::Vec2(size.width * 0.5f, size.height * 0.5f)));
    steps(1);
    EXPECT_EQ(map->getParent(), nullptr);
    // The fixture's reference kept the map alive after it left its parent. The previous screen is
    // checked once that has gone too.
    map.reset();
    EXPECT_TRUE(previous->isVisible());
    EXPECT_FALSE(previous->isPaused());
}

TEST_F(RoundMapTest, TheLeaderboardButtonOpensThatRoundsBoard)
{
    saveProgress(3, 6);
    openMap();
    steps(120);
    RoundNode* six = map->getRoundNodes()[6];
    ASSERT_EQ(six->getStatus(), S);
    const engine::Size size = six->getLeaderBoardButton()->getContentSize();
    tap(six->getLeaderBoardButton()->convertToWorldSpace(engine::Vec2(size.width * 0.5f, size.height * 0.5f)));
    steps(1);
    const auto opened = sent("open_leaderboard");
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].parameters.at("round"), "6");
    // The button belongs to the node of the selected round, and a tap on that round would play it.
    // The press must be used up by the leaderboard.
    EXPECT_EQ(six->getStatus(), S) << "the board does not start the round";
    EXPECT_EQ(session(), nullptr);
}

TEST_F(RoundMapTest, TappingTheSelectedRoundPlaysItAndLeavingItComesBackToTheMap)
{
    openMap();
    // Round 0 is selected from the start, so one tap is enough to play it.
    tapRound(0);
    LevelSession* played = session();
    ASSERT_NE(played, nullptr);
    EXPECT_EQ(played->getMapName(), "Main");
    EXPECT_EQ(played->getSessionMode(), LevelSession::kModeRounds);
    EXPECT_FALSE(map->isVisible());

    played->clickBack();
    EXPECT_TRUE(map->isVisible());
    EXPECT_FALSE(map->isPaused());
    // Leaving a round also has to bring back the map's own music.
    EXPECT_EQ(SoundEffectHelper::shareSoundEffectHelper()->getPathBackgroundCurrent(), RoundMap::kMusic);
    EXPECT_EQ(map->getRoundNodes()[0]->getStatus(), S);
}

TEST_F(RoundMapTest, ARetryFromTheStartRestartsTheClockButOneFromASavePointDoesNot)
{
    // A round other than the tutorial needs its map file before it can be played.
    writeRound("Map1");
    saveProgress(3, 1);
    const struct {
        bool atSavePoint;
        int32_t clockAfterRetry;
    } cases[] = {{false, 0}, {true, 500}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.atSavePoint);
        openMap();
        sessionDialogs.clear();
        LevelSession* played = playSelected();
        // The save point has to be set before the life is lost, because it decides whether the
        // clock is kept.
        if (c.atSavePoint) played->saveCharAt("Map1", 5, 1);
        // With one life left, the restart uses up the last one and opens the "Failed" dialog
        // instead of continuing.
        played->lives = 1;
        played->frameCounter = 500;
        played->restart();
        ASSERT_EQ(sessionDialogs.size(), 1u);
        ASSERT_EQ(sessionDialogs[0].title, "Failed");
        // The first button of the dialog is the retry. It builds a new session, so the clock is
        // read from that one.
        sessionDialogs[0].buttons.at(0).onPress();
        LevelSession* retried = session();
        ASSERT_NE(retried, nullptr);
        ASSERT_NE(retried, played);
        EXPECT_EQ(retried->frameCounter.getValue(), c.clockAfterRetry);
        retried->clickBack();
        // The loop opens a fresh map for the next case, so this one must leave the layer.
        map->removeFromParent();
    }
}

TEST_F(RoundMapTest, AMissingRoundLeavesThePlayerOnTheMap)
{
    writeDamagedRound("Map12");
    saveProgress(3, 12);
    openMap();
    // The failed load is reported in a dialog and by the result, and the map must not have been
    // hidden or paused for a round that never began.
    EXPECT_FALSE(map->playMap(12, nullptr));
    ASSERT_EQ(sessionDialogs.size(), 1u);
    EXPECT_EQ(sessionDialogs[0].title, "LOAD DATA");
    EXPECT_EQ(session(), nullptr);
    EXPECT_TRUE(map->isVisible());
    EXPECT_FALSE(map->isPaused());
}

TEST_F(RoundMapTest, AFasterReplayKeepsItsTimeAndUnlocksNothing)
{
    writeRound("Map3");
    saveProgress(3, 7, {{3, 90 * 60}});
    openMap();
    ASSERT_TRUE(map->getProgress());
    // Selects round 3 directly, since a map opened at unlock 7 starts on round 7.
    map->onClickUntaget(map->getRoundNodes()[3]);
    LevelSession* played = playSelected();
    // 70 * 60 + 30 = 4230 frames, which is 70.5 seconds. The save keeps the frames, while the
    // leaderboard and the screen get the whole 70 seconds.
    win(played, 70 * 60 + 30);

    EXPECT_EQ(progress->saves, 1);
    EXPECT_EQ(progress->saved.getLongForKey("round_3", 0), 70 * 60 + 30);
    EXPECT_EQ(progress->saved.getIntegerForKey("unlock", -1), 7);
    EXPECT_EQ(progress->saved.getIntegerForKey("ver", -1), 3);
    // The selection moves on to the round after the one just won, even though round 7 stays the
    // newest open one.
    EXPECT_EQ(map->getProgress()->getSelectedRound(), 4);
    const auto scores = sent("submit_score");
    ASSERT_EQ(scores.size(), 1u);
    EXPECT_EQ(scores[0].parameters.at("round"), "3");
    EXPECT_EQ(scores[0].parameters.at("time"), "70");

    ResultScreen* result = resultOn(played);
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->getTitleLabel()->getString(), "PASS ROUND 3");
    EXPECT_EQ(result->getTimeValue()->getString(), "01:10");
    EXPECT_EQ(result->getSecondLabel()->getString(), "Previous best");
    EXPECT_EQ(result->getSecondValue()->getString(), "01:30");
    EXPECT_EQ(controller->getNotificationNode()->getChildrenCount(), 1u) << "the new-record banner";

    // By now round 4 is selected, yet the board that opens must be that of round 3, the one the
    // result is about.
    result->leaderboardCallback(result);
    const auto opened = sent("open_leaderboard");
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].parameters.at("round"), "3");
}

TEST_F(RoundMapTest, ASlowerFinishKeepsTheBestAndStillSubmitsIt)
{
    writeRound("Map2");
    saveProgress(3, 2, {{2, 50 * 60}});
    openMap();
    // 65 seconds against a best of 50: the best stays, but the finish still unlocks round 3.
    win(playSelected(), 65 * 60);
    EXPECT_EQ(progress->saved.getLongForKey("round_2", 0), 50 * 60);
    EXPECT_EQ(progress->saved.getIntegerForKey("unlock", -1), 3);
    const auto scores = sent("submit_score");
    ASSERT_EQ(scores.size(), 1u);
    // The score sent is the best time, not the 65 seconds just played.
    EXPECT_EQ(scores[0].parameters.at("time"), "50");
    ASSERT_NE(resultOn(session()), nullptr);
    EXPECT_EQ(resultOn(session())->getSecondLabel()->getString(), "Best");
    EXPECT_EQ(controller->getNotificationNode()->getChildrenCount(), 0u) << "no record, no banner";
}

TEST_F(RoundMapTest, NextPlaysTheFollowingRoundWithTheCoinsAndLivesWon)
{
    writeRound("Map5");
    // Round 5 is played here and round 6 is what Next will open, so both files must exist.
    writeRound("Map6");
    saveProgress(3, 5);
    openMap();
    LevelSession* played = playSelected();
    played->coins = 7;
    played->lives = 2;
    win(played, 40 * 60);
    EXPECT_EQ(progress->saved.getIntegerForKey("unlock", -1), 6);
    ResultScreen* result = resultOn(played);
    ASSERT_NE(result, nullptr);
    EXPECT_FALSE(result->getSecondLabel()->isVisible()) << "a first finish shows only its time";

    // Next replaces the session. This reference keeps the old one alive for the checks below, and
    // keeps the new one from being created at the same address, which would make the comparison
    // meaningless.
    engine::RefPtr<LevelSession> old = engine::RefPtr<LevelSession>::share(played);
    PictureButton* nextButton = result->getNextButton();
    const engine::Size size = nextButton->getContentSize();
    tap(nextButton->convertToWorldSpace(engine::Vec2(size.width * 0.5f, size.height * 0.5f)));
    steps(1);

    LevelSession* next = session();
    ASSERT_NE(next, nullptr);
    EXPECT_NE(next, old.get());
    EXPECT_EQ(old->getParent(), nullptr) << "the finished session is gone";
    EXPECT_EQ(next->getMapName(), "Map6");
    EXPECT_EQ(next->coins.getValue(), 7);
    EXPECT_EQ(next->lives.getValue(), 2);
    // Coins and lives carry over, but each round is timed from zero.
    EXPECT_EQ(next->frameCounter.getValue(), 0);
    EXPECT_EQ(next->getLastScreen(), map.get());
    EXPECT_FALSE(map->isVisible());
    // The way back to the map has passed to the new session, and the finished one no longer holds
    // it.
    EXPECT_EQ(old->getLastScreen(), nullptr);

    next->clickBack();
    EXPECT_TRUE(map->isVisible());
    EXPECT_EQ(map->getRoundNodes()[6]->getStatus(), S);
}

TEST_F(RoundMapTest, TheTutorialEndsWithAResultWhoseNextPlaysRoundOne)
{
    // Next will open round 1, so its file has to be there although the test starts with the
    // tutorial.
    writeRound("Map1");
    openMap();
    LevelSession* tutorial = playSelected();
    tutorial->coins = 4;
    tutorial->lives = 1;
    engine::RefPtr<LevelSession> old = engine::RefPtr<LevelSession>::share(tutorial);
    win(tutorial, 30 * 60);
    ResultScreen* result = resultOn(tutorial);
    ASSERT_NE(result, nullptr) << "no drop into round 1";
    EXPECT_TRUE(sent("submit_score").empty()) << "the tutorial has no leaderboard";
    // A fresh install has nothing beyond round 0, so this finish both unlocks round 1 and selects
    // it.
    EXPECT_EQ(map->getProgress()->getUnlockedRound(), 1);
    EXPECT_EQ(map->getProgress()->getSelectedRound(), 1);
    EXPECT_EQ(progress->saved.getLongForKey("round_0", 0), 30 * 60);
    EXPECT_EQ(progress->saves, 1);

    result->nextCallback(result);
    LevelSession* first = session();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->getMapName(), "Map1");
    EXPECT_EQ(first->coins.getValue(), 4);
    EXPECT_EQ(first->lives.getValue(), 1);
    EXPECT_EQ(old->getParent(), nullptr);
}

TEST_F(RoundMapTest, TheLastRoundsResultHasNoNextAndLeadsBackToTheMap)
{
    writeRound("Map13");
    saveProgress(3, 13);
    openMap();
    LevelSession* played = playSelected();
    win(played, 200 * 60);
    // There is no round 14, so the unlocked and the selected round both stay at 13 while the time
    // is saved as usual.
    EXPECT_EQ(map->getProgress()->getUnlockedRound(), 13);
    EXPECT_EQ(map->getProgress()->getSelectedRound(), 13);
    EXPECT_EQ(progress->saves, 1);
    EXPECT_EQ(progress->saved.getLongForKey("round_13", 0), 200 * 60);
    ASSERT_EQ(sent("submit_score").size(), 1u);
    EXPECT_EQ(sent("submit_score")[0].parameters.at("round"), "13");
    ResultScreen* result = resultOn(played);
    ASSERT_NE(result, nullptr);
    EXPECT_FALSE(result->getNextButton()->isVisible());
    // The result screen leaves closing to the map: this callback ends the session and shows the
    // map again.
    result->roundMapCallback(result);
    EXPECT_EQ(session(), nullptr);
    EXPECT_TRUE(map->isVisible());
}

TEST_F(RoundMapTest, RetryPlaysTheSameRoundAfreshAndItsFinishStillCounts)
{
    writeRound("Map3");
    writeRound("Map4");
    saveProgress(3, 3);
    openMap();
    LevelSession* played = playSelected();
    win(played, 50 * 60);
    ResultScreen* result = resultOn(played);
    ASSERT_NE(result, nullptr);
    // The first win has moved the selection on to round 4, and a finish on a map other than the
    // selected round's is not saved. The retry therefore has to make round 3 the current one
    // again.
    result->retryCallback(result);
    LevelSession* again = session();
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->getMapName(), "Map3");
    EXPECT_EQ(again->frameCounter.getValue(), 0);
    win(again, 45 * 60);
    EXPECT_EQ(progress->saved.getLongForKey("round_3", 0), 45 * 60) << "the retry's better time is kept";
}

TEST_F(RoundMapTest, TheAssistGivesSpareLivesAndItsTimesAreNeverRankedNorRecords)
{
    // Set before the round starts, because the session takes its assist mark and its lives from
    // it.
    engine::UserDefault::getInstance().setBoolForKey(RoundMap::kAssistKey, true);
    writeRound("Map3");
    writeRound("Map4");
    saveProgress(3, 3);
    openMap();
    LevelSession* played = playSelected();
    EXPECT_TRUE(played->assisted);
    EXPECT_EQ(played->lives.getValue(), RoundMap::kAssistLives);
    win(played, 50 * 60);
    // Switched off once the win has been recorded and before the next ASSERT, so a failure there
    // cannot leave the assist on for other tests.
    engine::UserDefault::getInstance().setBoolForKey(RoundMap::kAssistKey, false);
    EXPECT_TRUE(sent("submit_score").empty());
    // 0 is the default passed in, so it means that no time was written.
    EXPECT_EQ(progress->saved.getLongForKey("round_3", 0), 0) << "no best time from an assisted run";
    EXPECT_EQ(map->getProgress()->getUnlockedRound(), 4) << "the next round still opens";
    ResultScreen* result = resultOn(played);
    ASSERT_NE(result, nullptr);
    EXPECT_TRUE(result->getNote()->isVisible());
    EXPECT_FALSE(result->getLeaderBoardButton()->isVisible());
}

TEST_F(RoundMapTest, AFinishOnAnotherRoundsMapSavesNothing)
{
    writeRound("Map2");
    saveProgress(3, 3);
    openMap();
    map->onClickUntaget(map->getRoundNodes()[2]);
    LevelSession* played = playSelected();
    // The selection changes while round 2 is still being played, so the win comes from a map that
    // is not the selected round's. The session closes, and neither progress nor a score is
    // written.
    map->onClickUntaget(map->getRoundNodes()[3]);
    win(played, 10 * 60);
    EXPECT_EQ(session(), nullptr);
    EXPECT_TRUE(map->isVisible());
    EXPECT_EQ(progress->saves, 0);
    EXPECT_TRUE(sent("submit_score").empty());
}

TEST_F(RoundMapTest, ANextRoundThatCannotBeOpenedBringsTheMapBack)
{
    writeRound("Map8");
    // Round 8 can be won, but the round that Next leads to cannot be loaded.
    writeDamagedRound("Map9");
    saveProgress(3, 8);
    openMap();
    LevelSession* played = playSelected();
    win(played, 40 * 60);
    ResultScreen* result = resultOn(played);
    ASSERT_NE(result, nullptr);
    result->nextCallback(result);
    ASSERT_EQ(sessionDialogs.size(), 1u);
    EXPECT_EQ(sessionDialogs[0].title, "LOAD DATA");
    // The won session has been closed as well, so the map must come back visible and running or
    // the player would have no screen left.
    EXPECT_EQ(session(), nullptr);
    EXPECT_TRUE(map->isVisible());
    EXPECT_FALSE(map->isPaused());
    // Progress was saved at the win, before Next was pressed, so the failed load does not undo it.
    EXPECT_EQ(map->getRoundNodes()[9]->getStatus(), S) << "the won round's progress was kept";
    EXPECT_EQ(progress->saved.getIntegerForKey("unlock", -1), 9);
}

} // namespace
