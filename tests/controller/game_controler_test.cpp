// The game controller's core: its layers, the ad controller, the loading counter and the notices.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../net/loopback_server.h"
#include "controller/game_controler.h"
#include "core/game_settings.h"
#include "core/notification_manager.h"
#include "core/utilities.h"
#include "data/dictionary.h"
#include "engine/actions/actions_instant.h"
#include "engine/actions/actions_interval.h"
#include "engine/log.h"
#include "engine/scene/director.h"
#include "engine/scene/scene.h"
#include "net/socket_client.h"
#include "services/ads_helper.h"
#include "ui/loading_node.h"

namespace {

// Runs one controller inside a bare engine scene, with a loopback server as its only peer and a
// clock that the test moves by hand. Time therefore has two independent sources: director steps
// drive actions and notices, while clockMs drives what reads Utilities' clock, such as playing
// time. A test of playing time has to move clockMs and then step.
class GameControlerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        engine::setLogQuiet(true);
        engine::setLogSink([this](const std::string& line) { logLines.push_back(line); });
        // The session only ever talks to the test's own server.
        GameSettings::shared().overrideForTests(setting::kGameServerHost, "127.0.0.1");
        // The port can be read here because the server member is constructed with the fixture,
        // before SetUp runs. The settings are overridden before the controller exists, so nothing
        // it does can see other values.
        GameSettings::shared().overrideForTests(setting::kGameServerPort, std::to_string(server.port()));
        GameSettings::shared().overrideForTests(setting::kGameServerBaseUrl, "http://server.test");
        base::SocketAdapter::setHelloDelayMs(0);
        auto& director = engine::Director::getInstance();
        director.reset();
        director.setDesignResolutionSize(960, 640);
        director.setFrameSize(960, 640);
        scene = engine::Scene::create();
        director.runWithScene(scene);
        controler = GameControler::create();
        scene->addChild(controler);
        GameControler::setGameControler(controler.get());
        director.step();
        // Installed after the first step, so clockMs governs only the steps that a test makes
        // itself.
        Utilities::setClock([this] { return clockMs; });
    }
    void TearDown() override
    {
        // The clock and the log sink are lambdas that capture this fixture, so both have to be
        // taken out before it is destroyed. The sink goes last and still records what is logged
        // while the controller and the director shut down.
        Utilities::setClock(nullptr);
        controler->clearSocket();
        GameControler::setGameControler(nullptr);
        engine::Director::getInstance().reset();
        engine::setLogSink(nullptr);
    }
    void steps(int n)
    {
        for (int i = 0; i < n; ++i) engine::Director::getInstance().step();
    }
    bool logged(const std::string& line) const
    {
        // Compares whole lines, so an expected text must be complete, including any prefix the
        // logger's caller wrote.
        for (const auto& l : logLines)
            if (l == line) return true;
        return false;
    }
    // Tunnelled requests the controller sent to a path of the game server.
    int requestsTo(const std::string& path) const
    {
        // Counts log lines instead of frames at the server, so the result is there at once,
        // without waiting for the network. The path is given without the base url, as in
        // "/varn/updated_user.php".
        const std::string line = "HttpSocketRequest:------->[" + path + "]";
        int n = 0;
        for (const auto& l : logLines) n += l == line;
        return n;
    }

    std::vector<std::string> logLines;
    // Members are destroyed in reverse order, so the references to the controller and the scene
    // are released before the server.
    net_test::LoopbackServer server;
    engine::RefPtr<engine::Scene> scene;
    engine::RefPtr<GameControler> controler;
    // Milliseconds. It stands still unless a test changes it, which is what makes exact sums of
    // playing time possible.
    int64_t clockMs = 1'700'000'000'000;
};

TEST_F(GameControlerTest, LayersAreStackedUiHubNotification)
{
    const auto& children = controler->getChildren();
    ASSERT_EQ(children.size(), 3u);
    EXPECT_EQ(children[0], controler->getUINode());
    EXPECT_EQ(children[1], controler->getHubNode());
    EXPECT_EQ(children[2], controler->getNotificationNode());
    EXPECT_EQ(controler->getContentSize(), engine::Director::getInstance().getVisibleSize());
    EXPECT_EQ(GameControler::sharedGameControler(), controler.get());
}

TEST_F(GameControlerTest, TheAdControllerLivesOnTheHubLayer)
{
    ASSERT_NE(controler->getAdsHelper(), nullptr);
    EXPECT_EQ(controler->getAdsHelper()->getParent(), controler->getHubNode());
    controler->setEnableAds(true);
    EXPECT_TRUE(controler->getAdsHelper()->isEnableAds());
}

TEST_F(GameControlerTest, LoadingCounterShowsHidesAndClamps)
{
    // The count goes 1, 2, 1: one decrease does not hide the node while another user still needs
    // it.
    controler->increaseLoading();
    controler->increaseLoading();
    controler->decreaseLoading();
    ASSERT_NE(controler->getLoadingNode(), nullptr);
    EXPECT_TRUE(controler->getLoadingNode()->isVisible());
    EXPECT_EQ(controler->getLoadingNode()->getParent(), controler->getHubNode());
    EXPECT_EQ(controler->getLoadingNode()->getLocalZOrder(), 9999);
    EXPECT_TRUE(logged("increaseLoading_countLoading = 2"));
    EXPECT_TRUE(logged("decreaseLoading_countLoading = 1"));

    controler->decreaseLoading();
    EXPECT_FALSE(controler->getLoadingNode()->isVisible());
    EXPECT_FALSE(controler->isLoading());

    // One decrease too many is logged and the count stays at 0. If it went to -1, the next
    // increase would only bring it back to 0 and the node would stay hidden.
    controler->decreaseLoading();
    EXPECT_TRUE(logged("Error log: [countLoading < 0]"));
    EXPECT_EQ(controler->getCountLoading(), 0);
    EXPECT_FALSE(controler->getLoadingNode()->isVisible());

    // The node is hidden and shown again, not rebuilt, so the pointer taken before the increase
    // must still be the current one.
    LoadingNode* first = controler->getLoadingNode();
    controler->increaseLoading();
    EXPECT_EQ(controler->getLoadingNode(), first);
    EXPECT_TRUE(first->isVisible());
}

// Records, step by step, how many notices the notification layer shows.
std::vector<size_t> noticeTimeline(GameControler& c, int steps)
{
    // Entry i holds the count after step i + 1, so timeline[0] is the state after the first step.
    std::vector<size_t> timeline;
    for (int i = 0; i < steps; ++i) {
        engine::Director::getInstance().step();
        timeline.push_back(c.getNotificationNode()->getChildrenCount());
    }
    return timeline;
}

TEST_F(GameControlerTest, NoticesAppearOneAfterAnotherForTheirFullTime)
{
    // The first notice is shown within the call, before any step. The other two wait, and the
    // pending count of 2 leaves out the one on show.
    controler->pushLog("first %d", 1);
    controler->pushLogError("second");
    controler->pushLog("third");
    EXPECT_EQ(controler->getNotificationNode()->getChildrenCount(), 1u);
    EXPECT_EQ(controler->getPendingNotificationCount(), 2u);
    EXPECT_TRUE(logged("first 1"));

    engine::Node* first = controler->getNotificationNode()->getChildren()[0];
    // Holds a reference, because the layer lets go of the notice when its time is up and
    // getParent() is still called on it afterwards.
    engine::RefPtr<engine::Node> keepFirst = engine::RefPtr<engine::Node>::share(first);
    // plain notice: 0.1 + 3 + 0.2 s = 198 steps; error notice: 0.2 + 3 + 0.2 s = 204 steps.
    steps(197);
    EXPECT_EQ(first->getParent(), controler->getNotificationNode());
    // Step 198 both removes the first notice and shows the second, so the layer is not empty for a
    // frame between them.
    steps(1);
    EXPECT_EQ(first->getParent(), nullptr);
    ASSERT_EQ(controler->getNotificationNode()->getChildrenCount(), 1u);
    engine::Node* second = controler->getNotificationNode()->getChildren()[0];
    EXPECT_NE(second, first);
    EXPECT_EQ(controler->getPendingNotificationCount(), 1u);

    // Covers exactly the second notice (204 steps) and the third (198), 402 steps in all, after
    // which the layer and the queue are both empty.
    auto timeline = noticeTimeline(*controler, 204 + 198);
    for (size_t shown : timeline) EXPECT_LE(shown, 1u);
    // Index 202 is the state after step 203, the last one on which the second notice is still due.
    EXPECT_EQ(timeline[202], 1u);
    EXPECT_EQ(controler->getNotificationNode()->getChildrenCount(), 0u);
    EXPECT_EQ(controler->getPendingNotificationCount(), 0u);
}

TEST_F(GameControlerTest, ANoticeWaitsForAnotherQueuedNode)
{
    // The popup and the notices share one queue, so the text has to wait although it is no popup.
    // At 60 steps a second the delay of 1 s lasts 60 steps; RemoveSelf runs in the same step that
    // ends it, and the notice takes the free place at once.
    auto popup = engine::Node::create();
    auto wait = engine::Sequence::create({engine::DelayTime::create(1.0f), engine::RemoveSelf::create()});
    controler->runOnNotificationNode(popup, wait);
    controler->pushLog("after the popup");
    EXPECT_EQ(controler->getPendingNotificationCount(), 1u);
    steps(59);
    EXPECT_EQ(popup->getParent(), controler->getNotificationNode());
    steps(1);
    EXPECT_EQ(popup->getParent(), nullptr);
    EXPECT_EQ(controler->getNotificationNode()->getChildrenCount(), 1u);
}

TEST_F(GameControlerTest, ServerTimeBeforeAnyPingIsZero) { EXPECT_EQ(controler->getServerTime(), 0); }

TEST_F(GameControlerTest, PlayTimeGrowsOnlyWhileTheServerTimeIsFresh)
{
    controler->connectSocket(false);
    auto pushes = [&] { return requestsTo("/varn/updated_user.php"); };
    controler->setDataUser(new base::Dictionary());

    // The answer carries a server time one second behind the local clock, which shows that the
    // tick stamp is taken from the local clock and not from the answer.
    controler->onPingAnswer(clockMs - 1000);
    EXPECT_EQ(controler->getTickStamp(), clockMs);
    clockMs += 40'000;
    steps(1);
    EXPECT_EQ(controler->getTimePlayed(), 40'000);
    EXPECT_EQ(pushes(), 1);
    clockMs += 1'000;
    steps(1);
    EXPECT_EQ(controler->getTimePlayed(), 41'000);
    EXPECT_EQ(pushes(), 1) << "one push per ping answer";

    clockMs += 120'000; // no answer for two minutes: counting stops
    steps(1);
    EXPECT_EQ(controler->getTimePlayed(), 41'000);

    // The gap of 120,000 ms was held back, not lost: the tick stamp did not move while the answer
    // was stale, so 41,000 becomes 161,000.
    controler->onPingAnswer(clockMs - 10);
    steps(1);
    EXPECT_EQ(controler->getTimePlayed(), 161'000) << "the first frame after an answer adds the whole gap";
    // getServerTime() is in seconds, while the ping answer is in milliseconds.
    EXPECT_EQ(controler->getServerTime(), (clockMs - 10) / 1000);

    // Without a socket the clock may run on, but the next step adds nothing.
    controler->clearSocket();
    clockMs += 1'000;
    steps(1);
    EXPECT_EQ(controler->getTimePlayed(), 161'000);
}

TEST_F(GameControlerTest, ForegroundMovesTheTickStampSoBackgroundTimeIsNotCounted)
{
    controler->connectSocket(false);
    controler->setDataUser(new base::Dictionary());
    controler->onPingAnswer(clockMs);
    clockMs += 60'000;
    // Returning to the foreground sets the tick stamp to the present, so only the 500 ms after it
    // count. Without that the result would be 60,500.
    controler->applicationWillEnterForeground();
    controler->onPingAnswer(clockMs);
    clockMs += 500;
    steps(1);
    EXPECT_EQ(controler->getTimePlayed(), 500);
}

TEST_F(GameControlerTest, TimeFieldsRoundTripThroughTheDictionary)
{
    // An empty dictionary gives -1 for both times, meaning not known, but 0 for the playing time,
    // which is a sum.
    base::Dictionary empty;
    controler->loadGame(&empty);
    EXPECT_EQ(controler->getTimeCurrent(), -1);
    EXPECT_EQ(controler->getTimeServer(), -1);
    EXPECT_EQ(controler->getTimePlayed(), 0);

    controler->connectSocket(false);
    controler->setDataUser(new base::Dictionary());
    controler->onPingAnswer(clockMs);
    // 5,000,000,000 ms does not fit in 32 bits, so a playing time cut short on its way into the
    // dictionary would no longer match.
    clockMs += 5'000'000'000;
    controler->onPingAnswer(clockMs);
    steps(1);
    base::Dictionary saved;
    controler->saveGame(&saved);
    EXPECT_EQ(saved.getStringForKey("t_tp", ""), std::to_string(controler->getTimePlayed()));
    EXPECT_EQ(saved.getLongLongForKey("t_s", 0), clockMs);
}

TEST_F(GameControlerTest, VersionCheckRunsOnceUntilItEnds)
{
    struct Counter : NotificationListener {
        int foregrounds = 0;
        void performListener(const TNOTIFICATION& kind, engine::Ref*) override
        {
            if (kind == NOTIFY_ENTER_FOREGROUND) ++foregrounds;
        }
    } counter;
    auto checks = [&] { return requestsTo("/varn/version_android.php"); };
    controler->setUserRegister("norrik");
    // The first return to the foreground starts the check and holds its notification back. A
    // second one during the check sends no new request but does notify. Ending the check delivers
    // the notification that was held back, which makes two.
    controler->applicationWillEnterForeground();
    EXPECT_EQ(checks(), 1);
    EXPECT_EQ(counter.foregrounds, 0);
    controler->applicationWillEnterForeground();
    EXPECT_EQ(checks(), 1);
    EXPECT_EQ(counter.foregrounds, 1);
    controler->versionCheckFinished();
    EXPECT_EQ(counter.foregrounds, 2);
    EXPECT_FALSE(controler->isVersionChecking());
}

} // namespace
