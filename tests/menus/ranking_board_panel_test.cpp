// The desktop's answers to the trophy buttons and to finished rounds: the ranking board opened
// over the screen, and the round's time sent to the game server now or at the next login.
#include "menus/ranking_board_panel.h"

#include <gtest/gtest.h>

#include "../services/facebook_test_support.h"
#include "app/desktop_platform_side.h"
#include "core/native_bridge.h"
#include "engine/input/key_code.h"
#include "menus/list_rank_player.h"
#include "menus/ranking_board.h"

namespace {

using facebook_support::kBaseUrl;

// Messages go in through the bridge, as the game sends them, and the results are read from the
// panel, from the requests recorded in tunnel and from the desktop's list of waiting times. The
// bridge is declared before desktop because desktop is built with a reference to it.
class DesktopBoardTest : public facebook_support::FacebookTest {
protected:
    void SetUp() override
    {
        FacebookTest::SetUp();
        // Closes the circle: what send() gives to the bridge is received by desktop.
        bridge.setPlatformSide(&desktop);
        // These values come back in the expected request addresses, where the space in the name
        // has turned into an underscore.
        player()->setId("g42");
        player()->setFb_Id("100200300");
        player()->setUsername("Anna Berg");
    }
    void TearDown() override
    {
        // An open board is taken down while the controller is still there.
        uiLayer()->removeAllChildren();
        FacebookTest::TearDown();
    }
    void send(const std::string& name, const BridgeParameters& parameters) { bridge.sendMessage(name, &parameters); }
    // Counts requests whether or not they have been answered, so sending can be told apart from
    // being acknowledged.
    size_t requestsTo(const std::string& path) const
    {
        size_t n = 0;
        for (const auto& t : tunnel)
            if (t.url.find(path) != std::string::npos) ++n;
        return n;
    }

    NativeBridge bridge;
    DesktopPlatformSide desktop{bridge};
};

TEST_F(DesktopBoardTest, OpenLeaderboardOpensTheRankingBoardOnTheGlobalTab)
{
    send("open_leaderboard", {{"round", "3"}});
    RankingBoardPanel* panel = RankingBoardPanel::current();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->getParent(), uiLayer());
    EXPECT_EQ(panel->getRound(), 3);
    ASSERT_NE(panel->getBoard(), nullptr);
    EXPECT_EQ(panel->getBoard()->getTab(), RankingBoard::kTabGlobal);
    EXPECT_EQ(panel->getBoard()->getContentSize(), engine::Size(956, RankingBoardPanel::kBoardHeight));
    ASSERT_EQ(tunnel.size(), 1u);
    EXPECT_EQ(tunnel[0].url, std::string(kBaseUrl) + "/varn/get_rankingplayerdrimo.php?player_id=g42&round=3");
    EXPECT_EQ(panel->getBoard()->getRound(), 3) << "the board of the round whose trophy was pressed";

    // Asks for another round while the board is up: the same panel stays and no second request
    // leaves.
    send("open_leaderboard", {{"round", "4"}});
    EXPECT_EQ(RankingBoardPanel::current(), panel) << "one board at a time";
    EXPECT_EQ(tunnel.size(), 1u);

    // A single record in the server's form, its fields joined by "&" and its end marked by "*".
    answerTunnel(0, true, "player_id=7&fb_id=&player_name=Jo_Ann&round=12&time_create=1&time_play=125*");
    EXPECT_EQ(panel->getBoard()->getList()->getRecordCount(), 1u);
}

TEST_F(DesktopBoardTest, ATapOutsideTheBoardOrTheBackKeyClosesIt)
{
    send("open_leaderboard", {{"round", "1"}});
    ASSERT_NE(RankingBoardPanel::current(), nullptr);
    // The middle of the screen, which the board covers; the later tap at y 630 is 10 points below
    // the top edge and above the board.
    tap(engine::Vec2(480, 320));
    steps(1);
    EXPECT_NE(RankingBoardPanel::current(), nullptr) << "a tap on the board keeps it";
    tap(engine::Vec2(480, 630));
    steps(1);
    EXPECT_EQ(RankingBoardPanel::current(), nullptr);

    send("open_leaderboard", {{"round", "1"}});
    ASSERT_NE(RankingBoardPanel::current(), nullptr);
    input().handleKeyPressed(engine::KeyCode::KEY_ESCAPE);
    input().handleKeyReleased(engine::KeyCode::KEY_ESCAPE);
    steps(1);
    EXPECT_EQ(RankingBoardPanel::current(), nullptr);
}

TEST_F(DesktopBoardTest, ALoggedInPlayersTimeGoesToTheGameServerAtOnce)
{
    controller->setUserRegister("g42");
    postLogin(LOGIN_DATA_LOADED);
    send("submit_score", {{"round", "5"}, {"time", "83"}});
    ASSERT_EQ(requestsTo("/varn/create_score_drimo.php"), 1u);
    EXPECT_EQ(tunnel.back().url,
              std::string(kBaseUrl) +
                  "/varn/create_score_drimo.php?player_id=g42&fb_id=100200300&player_name=Anna_Berg"
                  "&round=5&time_create=" +
                  std::to_string(controller->getServerTime()) + "&time_play=83");
    // Sending does not take the time off the list. It leaves when the server answers "1", so an
    // answer that never comes does not lose it.
    EXPECT_EQ(desktop.getServerScores().getWaiting().size(), 1u) << "kept until the server has it";
    // The newest request is the score; others may have been sent before it by the login.
    answerTunnel(tunnel.size() - 1, true, "1");
    EXPECT_TRUE(desktop.getServerScores().getWaiting().empty());
}

TEST_F(DesktopBoardTest, ATimeFinishedLoggedOutWaitsForTheNextLogin)
{
    send("submit_score", {{"round", "5"}, {"time", "83"}});
    send("submit_score", {{"round", "6"}, {"time", "90"}});
    EXPECT_EQ(requestsTo("/varn/create_score_drimo.php"), 0u);
    EXPECT_EQ(desktop.getServerScores().getWaiting().size(), 2u);

    controller->setUserRegister("g42");
    // The first of two login events. It must send nothing, although the user is already
    // registered; the times leave with the second event.
    postLogin(LOGIN_WELCOME);
    EXPECT_EQ(requestsTo("/varn/create_score_drimo.php"), 0u) << "not before the player's data is there";
    postLogin(LOGIN_DATA_LOADED);
    EXPECT_EQ(requestsTo("/varn/create_score_drimo.php"), 2u);
    // The last request carries round 6, so the times go out in the order they were finished.
    EXPECT_NE(tunnel.back().url.find("&round=6&"), std::string::npos);
    // Neither time has been acknowledged yet, so both could still be waiting; a repeated event
    // must not send them twice all the same.
    postLogin(LOGIN_DATA_LOADED);
    EXPECT_EQ(requestsTo("/varn/create_score_drimo.php"), 2u) << "each time goes once";
}

TEST_F(DesktopBoardTest, OnlyALoggedOutPlayerIsOfferedTheLogin)
{
    send("open_leaderboard", {{"round", "1"}});
    ASSERT_NE(RankingBoardPanel::current(), nullptr);
    EXPECT_NE(RankingBoardPanel::current()->getLoginButton(), nullptr);
    // Closed first, because an open board would simply be kept and would not decide about its
    // login button again.
    RankingBoardPanel::current()->close();
    controller->setUserRegister("g42");
    send("open_leaderboard", {{"round", "1"}});
    ASSERT_NE(RankingBoardPanel::current(), nullptr);
    EXPECT_EQ(RankingBoardPanel::current()->getLoginButton(), nullptr);
}

TEST_F(DesktopBoardTest, AFailedLoginFromTheBoardLeavesTheButtonAndTheBusyIndicatorDown)
{
    send("open_leaderboard", {{"round", "1"}});
    RankingBoardPanel* panel = RankingBoardPanel::current();
    panel->logIn();
    // A second call during a running login must not raise the loading count to 2, since the one
    // answer below has to bring it back to 0.
    panel->logIn();
    EXPECT_EQ(controller->getCountLoading(), 1) << "one login at a time";
    ASSERT_TRUE(facebook->answerLogin(engine::FacebookPlugin::RESULT_FAILED, "cancelled"));
    // The board stays usable after the failure: the busy count is down and the button is there for
    // another try.
    steps(2);
    EXPECT_EQ(controller->getCountLoading(), 0);
    EXPECT_NE(panel->getLoginButton(), nullptr);
}

TEST_F(DesktopBoardTest, TimesWaitingForALoginOutliveTheRun)
{
    send("submit_score", {{"round", "7"}, {"time", "140"}});
    // A second desktop side, made after the time was submitted and on a bridge of its own, stands
    // for the next start of the game. It shares no objects with the fixture's side, so round 7
    // with its 140 seconds must come from what was stored.
    NativeBridge nextRunBridge;
    DesktopPlatformSide nextRun(nextRunBridge);
    ASSERT_EQ(nextRun.getServerScores().getWaiting().size(), 1u);
    EXPECT_EQ(nextRun.getServerScores().getWaiting()[0].round, 7);
    EXPECT_EQ(nextRun.getServerScores().getWaiting()[0].seconds, 140);

    controller->setUserRegister("g42");
    postLogin(LOGIN_DATA_LOADED);
    answerTunnel(tunnel.size() - 1, true, "1");
    // A third side reads the store again after the server's "1", which shows that the acknowledged
    // time was removed there and not just from a list in memory.
    NativeBridge laterBridge;
    DesktopPlatformSide later(laterBridge);
    EXPECT_TRUE(later.getServerScores().getWaiting().empty()) << "acknowledged times are not kept";
}

} // namespace
