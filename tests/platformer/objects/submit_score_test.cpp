// The score-sync event: the dialog, logging in, submitting and going on to the target map.
#include "platformer/objects/submit_score.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../../services/facebook_test_support.h"
#include "../level_session_support.h"
#include "core/resource_map_editor.h"
#include "data/data.h"
#include "engine/input/event_dispatcher.h"
#include "engine/text/label.h"
#include "platformer/objects/event_trigger.h"
#include "platformer/objects/exit_pipe.h"
#include "services/facebook_login.h"
#include "ui/dialog_frame.h"
#include "ui/picture_button.h"

namespace {

using facebook_support::kBaseUrl;
using session_test::Level;

// A level whose hero walks into a score-sync event right away.
Level syncLevel(const std::string& linkMap, const std::string& code)
{
    // The third list runs parallel to the second: the start gets an empty entry, and the event
    // gets the link map, the target cell (5, 1) and the command text. Keep both lists in the same
    // order when adding objects.
    return Level{{
                     "....................",
                     "....................",
                     "....................",
                     "####################",
                 },
                 {{"start", {2, 1}}, {"event", {3, 1}}},
                 {{}, {linkMap, 5, 1, code}}};
}

// Fixture with a live GameController, a logged-on player record and doubles for Facebook and the
// network. Tests drive it by hand: a press, then a ping or login answer, then a few frames.
class SubmitScoreTest : public session_test::SessionTest, protected facebook_support::FacebookDoubles {
protected:
    // The base set-up has to come first because the controller is hung under its scene_. The
    // doubles go in only once the controller exists and is the global instance.
    void SetUp() override
    {
        SessionTest::SetUp();
        // The sink captures this fixture, so TearDown must clear it before the fixture is
        // destroyed.
        engine::setLogSink([this](const std::string& line) { logLines.push_back(line); });
        // Every test starts on a fresh engine, so each loads the atlas it draws from.
        ASSERT_TRUE(ResourceMapEditor::loadLevelSpriteFrameCache());
        controller = GameController::create();
        scene_->addChild(controller);
        GameController::setInstance(controller.get());
        installDoubles();
        player()->setUsername("Anna Berg");
        player()->setId("g42");
        player()->setFb_Id("100200300");
    }
    void TearDown() override
    {
        // The doubles are taken out while the controller they were attached to is still alive and
        // still the global instance.
        removeDoubles(controller.get());
        GameController::setInstance(nullptr);
        controller->removeFromParent();
        engine::setLogSink(nullptr);
        SessionTest::TearDown();
        // This member holds a reference of its own, so the controller outlives its removal from
        // the scene and the base teardown, and is let go last.
        controller.reset();
    }

    MyChar* player() const { return controller->getMyChar(); }

    // Opens the level and steps until its event has put up the box.
    SubmitScore* openAndTrigger(const std::string& linkMap = "",
                                const std::string& code = R"({"type": "submit", "round": "7"})")
    {
        // Both maps are saved before opening, so that a link to "next" has something to load. The
        // event in "next" has an empty command, so arriving there puts up no second box.
        save("sync", syncLevel(linkMap, code));
        save("next", syncLevel("", "{}"));
        session = open("sync");
        // Holding right walks the hero into the event.
        session->getRightMarker()->setVisible(true);
        // The wait is bounded at 60 frames. If no box comes this records a failure and returns
        // null, which is why each caller asserts on the result before using it.
        EXPECT_TRUE(stepUntil([&] { return submitOf(session) != nullptr; }, 60));
        return submitOf(session);
    }
    static SubmitScore* submitOf(LevelSession* s)
    {
        // Looks only at direct children and returns the first match or null. It takes the session
        // as an argument so that it can also check the one that takes over after a map change.
        for (engine::Node* child : s->getChildren())
            if (auto* found = dynamic_cast<SubmitScore*>(child)) return found;
        return nullptr;
    }
    void pressSync(SubmitScore* submit)
    {
        // Presses the box's first button with a real touch through the event dispatcher instead of
        // calling its callback. The button's centre is converted to world space because touches
        // are given in that space.
        PictureButton* button = submit->getDialog()->getButtons().at(0);
        const engine::Size size = button->getContentSize();
        const engine::Vec2 p = button->convertToWorldSpace(engine::Vec2(size.width * 0.5f, size.height * 0.5f));
        auto* input = engine::Director::getInstance().getEventDispatcher();
        // Begin and end use the same touch id and the same point, so the pair counts as one tap
        // and not as a drag.
        input->handleTouchesBegin({{0, p}});
        input->handleTouchesEnd({{0, p}});
        step(1);
    }
    // Compares whole lines, so a message with anything before or after the text does not count.
    bool logged(const std::string& line) const
    {
        for (const auto& l : logLines)
            if (l == line) return true;
        return false;
    }
    // The query is appended as it stands, so callers pass it already in its escaped form.
    std::string scoreUrl(const std::string& query) const
    {
        return std::string(kBaseUrl) + "/varn/create_score_drimo.php?" + query;
    }

    engine::RefPtr<GameController> controller;
    // A plain pointer that owns nothing. Once the target map has taken over it may only be
    // compared, not followed.
    LevelSession* session = nullptr;
    std::vector<std::string> logLines;
};

TEST_F(SubmitScoreTest, EventPutsUpTheSyncBoxAndHoldsTheLevel)
{
    SubmitScore* submit = openAndTrigger("next");
    ASSERT_NE(submit, nullptr);
    EXPECT_EQ(submit->getRound(), 7);
    EXPECT_EQ(submit->targetMap, "next");
    EXPECT_EQ(submit->targetX, 5);
    EXPECT_EQ(submit->targetY, 1);
    EXPECT_EQ(submit->getDialog()->getTitleLabel()->getString(), "SYNC SCORE");
    EXPECT_EQ(submit->getDialog()->getTextLabel()->getString(), "Sync your score!");
    ASSERT_EQ(submit->getDialog()->getButtons().size(), 1u) << "syncing is the only way on";
    EXPECT_EQ(session->getPauseCount(), 1);
    // Read after the box is up, so the count is already frozen. Thirty further frames must leave
    // it unchanged.
    const int frames = static_cast<int>(session->frameCounter.getValue());
    step(30);
    EXPECT_EQ(session->frameCounter.getValue(), frames) << "the clock stands while the box is up";
}

TEST_F(SubmitScoreTest, LoggedInPlayerSubmitsOnTheNextPingThenGoesToTheTargetMap)
{
    // Registering the user is what makes SYNC wait for a ping. Without it the same press starts a
    // Facebook login, as the login tests below show.
    controller->setUserRegister("g42");
    SubmitScore* submit = openAndTrigger("next");
    ASSERT_NE(submit, nullptr);
    // 125 frames at 60 a second are 2.08 seconds, which the request must cut down to time_play=2.
    // The level is paused, so the value stays put until the submission.
    session->frameCounter = 125;
    pressSync(submit);
    EXPECT_TRUE(submit->isWaiting());
    EXPECT_EQ(controller->getCountLoading(), 1) << "the busy indicator shows until the ping answer";
    // The press alone sends nothing: the request goes out with the next ping answer.
    EXPECT_TRUE(tunnel.empty());
    postPing();
    EXPECT_FALSE(submit->isWaiting());
    ASSERT_EQ(tunnel.size(), 1u);
    // The expected time comes from the controller's server time after the ping, not from the local
    // clock, because time_create is taken from there.
    const std::string time = std::to_string(controller->getServerTime());
    EXPECT_EQ(tunnel[0].url, scoreUrl("player_id=g42&fb_id=100200300&player_name=Anna_Berg&round=7&time_create=" +
                                      time + "&time_play=2"));
    EXPECT_EQ(tunnel[0].body, "");
    // A second ping checks that the first one ended the waiting state and that the score is not
    // sent twice.
    postPing();
    EXPECT_EQ(tunnel.size(), 1u) << "one ping answer, one submission";
    // The answer is a failure with an empty body on purpose: going on to the next map must not
    // depend on the server accepting the score.
    answerTunnel(0, false, "");
    EXPECT_TRUE(logged("Synchronized server")) << "said whatever the server answered";
    EXPECT_EQ(controller->getCountLoading(), 0);
    // The old session, box and all, is gone once the target map has taken over.
    ASSERT_TRUE(stepUntil([&] { return !replaced_.empty(); }, 10)) << "the level goes on to the target map";
    // Only the address of the old session is compared here; nothing is read through it.
    EXPECT_EQ(replaced_[0].first, session);
    ASSERT_NE(current(), nullptr);
    EXPECT_EQ(submitOf(current()), nullptr);
    EXPECT_EQ(current()->getPauseCount(), 0);
}

TEST_F(SubmitScoreTest, WithoutALinkMapTheLevelGoesOnWhereTheHeroIs)
{
    controller->setUserRegister("g42");
    SubmitScore* submit = openAndTrigger();
    ASSERT_NE(submit, nullptr);
    // Lets go of the right key that openAndTrigger pressed. Otherwise the hero would walk on as
    // soon as the box closes, and the position check below would measure that walk.
    session->getRightMarker()->setVisible(false);
    const engine::Vec2 hero = session->getHero()->getPosition();
    pressSync(submit);
    postPing();
    ASSERT_EQ(tunnel.size(), 1u);
    answerTunnel(0, true, "1");
    step(5);
    EXPECT_EQ(submitOf(session), nullptr);
    EXPECT_EQ(session->getPauseCount(), 0);
    EXPECT_TRUE(replaced_.empty());
    EXPECT_EQ(current(), session);
    // The tolerance is one 40-point cell. The event's target cell x is 5, about 200 points in, so
    // a hero wrongly moved there would fail this.
    EXPECT_NEAR(session->getHero()->getPositionX(), hero.x, 40);
}

TEST_F(SubmitScoreTest, NoPlayerIdsMeansNoRequestAndTheBoxCloses)
{
    // The user is registered, so the press still goes into waiting. Only when the ping arrives do
    // the two empty ids stop the request.
    controller->setUserRegister("g42");
    player()->setId("");
    player()->setFb_Id("");
    SubmitScore* submit = openAndTrigger();
    ASSERT_NE(submit, nullptr);
    pressSync(submit);
    postPing();
    EXPECT_TRUE(tunnel.empty());
    EXPECT_EQ(submitOf(session), nullptr);
    EXPECT_EQ(session->getPauseCount(), 0);
    // The message belongs to an answered request, and here none was sent. The box still has to
    // close, or the level would stay paused for good.
    EXPECT_FALSE(logged("Synchronized server"));
    EXPECT_EQ(controller->getCountLoading(), 0);
}

TEST_F(SubmitScoreTest, FailedFacebookLoginLeavesTheBoxUpToTryAgain)
{
    // No user is registered here, although the player record has ids, so the press takes the login
    // path.
    SubmitScore* submit = openAndTrigger("next");
    ASSERT_NE(submit, nullptr);
    pressSync(submit);
    ASSERT_NE(submit->getLogin(), nullptr);
    // The login is a child of the box, so its lifetime is tied to it.
    EXPECT_EQ(submit->getLogin()->getParent(), submit);
    EXPECT_EQ(controller->getCountLoading(), 1);
    ASSERT_TRUE(facebook->answerLogin(2, "cancelled"));
    // Gives the box two frames to drop the finished login before the pointer is checked.
    step(2);
    EXPECT_EQ(submit->getLogin(), nullptr);
    EXPECT_EQ(controller->getCountLoading(), 0);
    EXPECT_EQ(submitOf(session), submit);
    // The count is still exactly 1: the box kept its one hold on the level and did not add
    // another.
    EXPECT_EQ(session->getPauseCount(), 1);
    EXPECT_FALSE(submit->isWaiting());
    pressSync(submit);
    // The double records one entry per login request, so the first press and the retry make two.
    EXPECT_EQ(facebook->loginPermissions.size(), 2u) << "SYNC starts a new login";
}

TEST_F(SubmitScoreTest, FacebookLoginThenTheFirstPingOfTheNewLoginSubmits)
{
    // The ids are cleared so that finding them in the request at the end proves the login filled
    // them in.
    player()->setId("");
    player()->setFb_Id("");
    // With the double already logged in, the login skips the permission step and goes straight to
    // the profile call answered below.
    facebook->loggedIn = true;
    SubmitScore* submit = openAndTrigger("next");
    ASSERT_NE(submit, nullptr);
    pressSync(submit);
    pressSync(submit);
    ASSERT_TRUE(facebook->answerApi(0, R"({"name": "Anna Berg"})"));
    EXPECT_EQ(facebook->apiCalls.size(), 1u) << "a second press while logging in starts nothing";
    // The first tunnel request belongs to the login itself, so the score submission later appears
    // at index 1.
    ASSERT_EQ(tunnel.size(), 1u);
    answerTunnel(0, true, "user=g42");
    // This ping arrives with the login still unfinished. If it counted, a score would go out too
    // early.
    postPing();
    EXPECT_EQ(tunnel.size(), 1u) << "not waiting before the login has finished";
    postLogin(LOGIN_DATA_LOADED);
    step(2);
    EXPECT_TRUE(submit->isWaiting());
    EXPECT_EQ(controller->getCountLoading(), 1);
    postPing();
    ASSERT_EQ(tunnel.size(), 2u);
    // Only the front of the query is matched, since the time values after it are not fixed in this
    // test.
    EXPECT_NE(tunnel[1].url.find("player_id=g42&fb_id=100200300&player_name=Anna_Berg&round=7&"), std::string::npos)
        << tunnel[1].url;
}

TEST_F(SubmitScoreTest, BoxGoneWhileWaitingGivesBackTheBusyIndicator)
{
    controller->setUserRegister("g42");
    SubmitScore* submit = openAndTrigger();
    ASSERT_NE(submit, nullptr);
    pressSync(submit);
    // The second press must not raise the busy count again: 1 and not 2, or one removal could not
    // bring it back to zero.
    pressSync(submit);
    EXPECT_EQ(controller->getCountLoading(), 1);
    // The pointer must not be used after this, as the session's child list may have held the last
    // reference.
    submit->removeFromParent();
    EXPECT_EQ(controller->getCountLoading(), 0);
}

TEST_F(SubmitScoreTest, SyncPointShowsASpinningMarkerInASquareBox)
{
    // Both events lie several cells from the start at x 2, so two frames make them live without
    // the hero reaching either.
    save("far", Level{{"....................", "....................", "####################"},
                      {{"start", {2, 1}}, {"event", {8, 1}}, {"event", {10, 1}}},
                      {{}, {"", 0, 0, R"({"type": "submit"})"}, {"", 0, 0, R"({"type": "n1", "c": "hi"})"}}});
    LevelSession* s = open("far");
    step(2);
    std::vector<EventTrigger*> events;
    for (const LevelObjectPtr& live : s->getLiveObjects())
        if (auto* e = dynamic_cast<EventTrigger*>(live.get())) events.push_back(e);
    ASSERT_EQ(events.size(), 2u);
    // The order of the live list is not relied on. Whichever trigger has a child is taken as the
    // sync point, and the other must then have none.
    if (events[0]->getChildren().empty()) std::swap(events[0], events[1]);
    EventTrigger* sync = events[0];
    // The inset pos_x is taken off at both sides, and the same side length is expected for width
    // and height.
    const float side = static_cast<float>(EventTrigger::kSubmitMarkerSide - 2 * sync->getData().pos_x);
    EXPECT_EQ(sync->getContentSize().width, side);
    EXPECT_EQ(sync->getContentSize().height, side);
    ASSERT_EQ(sync->getChildren().size(), 1u);
    engine::Node* marker = sync->getChildren()[0];
    const float before = marker->getRotation();
    step(30);
    // Thirty frames are half a second, so 60 degrees a second gives 30. The 2 degrees of slack
    // allow for a frame more or less.
    EXPECT_NEAR(marker->getRotation() - before, 30.0f, 2.0f) << "60 degrees a second";
    EXPECT_TRUE(events[1]->getChildren().empty()) << "other commands stay invisible";
}

// The query field is the expected tail of the URL, starting with the escaped name right after
// "player_name=".
struct UrlCase {
    const char* label;
    const char* name;
    long timePlay;
    const char* query;
};

class SubmitScoreUrlTest : public ::testing::TestWithParam<UrlCase> {
protected:
    // Building the URL is a static call that needs only the server address, so no level or
    // controller is set up.
    void SetUp() override { GameSettings::shared().overrideForTests(setting::kGameServerBaseUrl, kBaseUrl); }
};

TEST_P(SubmitScoreUrlTest, TextsStayOneValueEach)
{
    // The id "g 1" becomes g_1, so ids get the same treatment as names.
    EXPECT_EQ(SubmitScore::scoreRequestUrl("g 1", "55", GetParam().name, 3, 1700000000123LL, GetParam().timePlay),
              std::string(kBaseUrl) + "/varn/create_score_drimo.php?player_id=g_1&fb_id=55&player_name=" +
                  GetParam().query);
}

// Spaces turn into underscores and characters with a meaning in a query are percent-escaped,
// including the percent sign itself as %25. A name like "a&round=9" therefore stays one value and
// cannot add a second round. An empty name leaves its key with nothing behind it.
INSTANTIATE_TEST_SUITE_P(
    Names, SubmitScoreUrlTest,
    ::testing::Values(UrlCase{"TwoWords", "Anna Berg", 2, "Anna_Berg&round=3&time_create=1700000000123&time_play=2"},
                      UrlCase{"QueryCharacters", "a&round=9=#%+?", 0,
                              "a%26round%3D9%3D%23%25%2B%3F&round=3&time_create=1700000000123&time_play=0"},
                      UrlCase{"Empty", "", 61, "&round=3&time_create=1700000000123&time_play=61"}),
    [](const auto& caseInfo) { return std::string(caseInfo.param.label); });

// --- the exit's own submission in the online game -------------------------------------------------

// A flat level whose hero drops onto an exit towards "next" that completes round.
Level exitLevel(const std::string& round)
{
    // The round is spliced into the command as a quoted string, so "4" gives {"round": "4"}. The
    // entry belongs to the exit, the second object.
    return Level{{
                     "........................................",
                     "........................................",
                     "........................................",
                     "........................................",
                     "########################################",
                 },
                 {{"start", {2, 1}}, {"end", {10, 1}}},
                 {{}, {"next", 0, 0, R"({"round": ")" + round + R"("})"}}};
}

// Adds runs that end at an exit instead of a sync box; the doubles and the player are the same.
class ExitSubmissionTest : public SubmitScoreTest {
protected:
    // Opens the level in the given mode with the hero above the exit and steps until it sank in.
    void playToTheExit(int mode, const std::string& round = "4")
    {
        save("exit", exitLevel(round));
        save("next", syncLevel("", "{}"));
        // Cell (10, 3) is two rows above the exit at (10, 1), so the hero drops onto it without
        // any key being pressed.
        session = open("exit", 10, 3);
        session->setSessionMode(mode);
        session->frameCounter = 0;
        // Stops at whichever comes first: a request, a map change or the end of the session. The
        // assertion leaves only this helper, so the calling test still runs its own checks
        // afterwards.
        ASSERT_TRUE(stepUntil([&] { return !tunnel.empty() || !replaced_.empty() || finished_ > 0; }, 300));
    }
    size_t bannerCount() const
    {
        // Counts banners on show and those still queued, because a new one may have to wait behind
        // another. Tests compare the count before and after an answer.
        return controller->getNotificationNode()->getChildrenCount() + controller->getPendingNotificationCount();
    }
};

TEST_F(ExitSubmissionTest, OnlineExitSendsTheTimeAndANewRecordShowsTheBanner)
{
    controller->setUserRegister("g42");
    playToTheExit(LevelSession::kModeOnline);
    ASSERT_EQ(tunnel.size(), 1u);
    // Whole seconds, rounded down as in the request. The session can still be read because the
    // next map has not been opened yet.
    const long seconds = static_cast<long>(session->frameCounter.getValue() / 60);
    EXPECT_EQ(tunnel[0].url,
              scoreUrl("player_id=g42&fb_id=100200300&player_name=Anna_Berg&round=4&time_create=" +
                       std::to_string(controller->getServerTime()) + "&time_play=" + std::to_string(seconds)));
    EXPECT_TRUE(replaced_.empty()) << "the next map waits for the answer";
    EXPECT_EQ(controller->getCountLoading(), 1);
    const size_t banners = bannerCount();
    // The body has a leading space, so the answer must be recognised as a record despite white
    // space around the 1.
    answerTunnel(0, true, " 1");
    EXPECT_EQ(bannerCount(), banners + 1) << "a new record";
    EXPECT_EQ(controller->getCountLoading(), 0);
    ASSERT_TRUE(stepUntil([&] { return !replaced_.empty(); }, 10)) << "then the next map";
}

struct ExitAnswerCase {
    const char* name;
    bool success;
    const char* body;
};

// The parameter interface is mixed in separately because the fixture already derives from the test
// base class.
class ExitAnswerTest : public ExitSubmissionTest, public ::testing::WithParamInterface<ExitAnswerCase> {};

TEST_P(ExitAnswerTest, NoRecordNoBannerButTheNextMapAllTheSame)
{
    controller->setUserRegister("g42");
    playToTheExit(LevelSession::kModeOnline);
    ASSERT_EQ(tunnel.size(), 1u);
    const size_t banners = bannerCount();
    // Neither the number 2, an empty body nor a failed request may show a banner, and none of them
    // may keep the player from the next map.
    answerTunnel(0, GetParam().success, GetParam().body);
    EXPECT_EQ(bannerCount(), banners);
    ASSERT_TRUE(stepUntil([&] { return !replaced_.empty(); }, 10));
}

INSTANTIATE_TEST_SUITE_P(Answers, ExitAnswerTest,
                         ::testing::Values(ExitAnswerCase{"NotARecord", true, "2"}, ExitAnswerCase{"Empty", true, ""},
                                           ExitAnswerCase{"Failed", false, ""}),
                         [](const auto& caseInfo) { return std::string(caseInfo.param.name); });

struct ExitWithoutSubmissionCase {
    const char* name;
    int mode;
    const char* round;
    const char* playerId;
};

// Each row changes one thing against the case that does submit, which is online mode, round 4 and
// id g42.
class ExitWithoutSubmissionTest : public ExitSubmissionTest,
                                  public ::testing::WithParamInterface<ExitWithoutSubmissionCase> {};

TEST_P(ExitWithoutSubmissionTest, GoesStraightOn)
{
    controller->setUserRegister("g42");
    player()->setId(GetParam().playerId);
    playToTheExit(GetParam().mode, GetParam().round);
    EXPECT_TRUE(tunnel.empty());
    // Depending on the mode the exit either finishes the session or opens the linked map; both
    // count as going on.
    EXPECT_TRUE(finished_ > 0 || !replaced_.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Exits, ExitWithoutSubmissionTest,
    ::testing::Values(ExitWithoutSubmissionCase{"OfflineRoundMap", LevelSession::kModeRounds, "4", "g42"},
                      ExitWithoutSubmissionCase{"OnlineTutorial", LevelSession::kModeOnline, "0", "g42"},
                      ExitWithoutSubmissionCase{"OnlineWithoutPlayerId", LevelSession::kModeOnline, "4", ""}),
    [](const auto& caseInfo) { return std::string(caseInfo.param.name); });

TEST(ScoreRecordTest, CarriesWhoPassedWhichRoundInHowManySeconds)
{
    auto player = MyChar::create();
    player->setId("g42");
    player->setFb_Id("100200300");
    player->setUsername("Anna Berg");
    auto record = SubmitScore::scoreRecord(*player, 12, 125);
    // Each read moves the position forward, so the order and the types here are the record's
    // format: three strings, a 32-bit round, then the seconds as 64 bits. The name keeps its
    // space, unlike in the URL.
    EXPECT_EQ(record->readUTF(), "g42");
    EXPECT_EQ(record->readUTF(), "100200300");
    EXPECT_EQ(record->readUTF(), "Anna Berg");
    EXPECT_EQ(record->readInt32(), 12);
    EXPECT_EQ(record->readLong64(), 125);
}

} // namespace
