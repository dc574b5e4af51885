// The game controller's core: its layers, the ad controller, the loading counter and the notices.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../net/loopback_server.h"
#include "controller/game_controller.h"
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

// Drives a GameController by hand inside a running Director and checks its layers, loading
// counter, notice queue, play-time count and version check. SetUp builds a scene around the
// controller and installs it as the shared instance; after that, steps() advances frames while
// clockMs is the time Utilities reports, and neither moves the other. What the controller did is
// read from its getters or from captured log lines. The settings, clock, log sink and instance are
// process-wide, so TearDown takes back the hooks that point into the fixture before it is
// destroyed.
class GameControllerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        engine::setLogQuiet(true);
        engine::setLogSink([this](const std::string& line) { logLines.push_back(line); });
        // The session only ever talks to the test's own server.
        GameSettings::shared().overrideForTests(setting::kGameServerHost, "127.0.0.1");
        // The port is already known here, since the server is a member and was constructed before
        // SetUp runs.
        GameSettings::shared().overrideForTests(setting::kGameServerPort, std::to_string(server.port()));
        GameSettings::shared().overrideForTests(setting::kGameServerBaseUrl, "http://server.test");
        base::SocketAdapter::setHelloDelayMs(0);
        auto& director = engine::Director::getInstance();
        director.reset();
        director.setDesignResolutionSize(960, 640);
        director.setFrameSize(960, 640);
        scene = engine::Scene::create();
        director.runWithScene(scene);
        controller = GameController::create();
        scene->addChild(controller);
        GameController::setInstance(controller.get());
        director.step();
        // The lambda reads the field at every call, so a test moves time by adding to clockMs,
        // with no waiting.
        Utilities::setClock([this] { return clockMs; });
    }
    void TearDown() override
    {
        Utilities::setClock(nullptr);
        // Closes the session while the server member still exists, as members are destroyed after
        // TearDown.
        controller->clearSocket();
        GameController::setInstance(nullptr);
        engine::Director::getInstance().reset();
        engine::setLogSink(nullptr);
    }
    // A step counts as 1/60 s for running actions: the 198 steps of a plain notice are its 3.3 s.
    void steps(int n)
    {
        for (int i = 0; i < n; ++i) engine::Director::getInstance().step();
    }
    // Compares whole lines, so a message with anything before or after the text does not count.
    bool logged(const std::string& line) const
    {
        for (const auto& l : logLines)
            if (l == line) return true;
        return false;
    }
    // Tunnelled requests the controller sent to a path of the game server.
    int requestsTo(const std::string& path) const
    {
        const std::string line = "HttpSocketRequest:------->[" + path + "]";
        int n = 0;
        for (const auto& l : logLines) n += l == line;
        return n;
    }

    std::vector<std::string> logLines;
    // Declared before the scene and the controller, so it is destroyed after them.
    net_test::LoopbackServer server;
    engine::RefPtr<engine::Scene> scene;
    engine::RefPtr<GameController> controller;
    int64_t clockMs = 1'700'000'000'000;
};

TEST_F(GameControllerTest, LayersAreStackedUiHubNotification)
{
    const auto& children = controller->getChildren();
    ASSERT_EQ(children.size(), 3u);
    EXPECT_EQ(children[0], controller->getUINode());
    EXPECT_EQ(children[1], controller->getHubNode());
    EXPECT_EQ(children[2], controller->getNotificationNode());
    EXPECT_EQ(controller->getContentSize(), engine::Director::getInstance().getVisibleSize());
    EXPECT_EQ(GameController::getInstance(), controller.get());
}

TEST_F(GameControllerTest, TheAdControllerLivesOnTheHubLayer)
{
    ASSERT_NE(controller->getAdsHelper(), nullptr);
    EXPECT_EQ(controller->getAdsHelper()->getParent(), controller->getHubNode());
    controller->setEnableAds(true);
    EXPECT_TRUE(controller->getAdsHelper()->isEnableAds());
}

TEST_F(GameControllerTest, LoadingCounterShowsHidesAndClamps)
{
    controller->increaseLoading();
    controller->increaseLoading();
    // The count goes 1, 2, 1. The indicator must stay up, because one of the two users is still
    // loading.
    controller->decreaseLoading();
    ASSERT_NE(controller->getLoadingNode(), nullptr);
    EXPECT_TRUE(controller->getLoadingNode()->isVisible());
    EXPECT_EQ(controller->getLoadingNode()->getParent(), controller->getHubNode());
    EXPECT_EQ(controller->getLoadingNode()->getLocalZOrder(), 9999);
    EXPECT_TRUE(logged("increaseLoading_countLoading = 2"));
    EXPECT_TRUE(logged("decreaseLoading_countLoading = 1"));

    controller->decreaseLoading();
    EXPECT_FALSE(controller->getLoadingNode()->isVisible());
    EXPECT_FALSE(controller->isLoading());

    // One decrease too many is logged and the count is put back to 0. Left at -1, the next
    // increase would only reach 0 and the indicator would stay hidden.
    controller->decreaseLoading();
    EXPECT_TRUE(logged("Error log: [countLoading < 0]"));
    EXPECT_EQ(controller->getCountLoading(), 0);
    EXPECT_FALSE(controller->getLoadingNode()->isVisible());

    LoadingNode* first = controller->getLoadingNode();
    controller->increaseLoading();
    EXPECT_EQ(controller->getLoadingNode(), first);
    EXPECT_TRUE(first->isVisible());
}

// Records, step by step, how many notices the notification layer shows.
std::vector<size_t> noticeTimeline(GameController& c, int steps)
{
    // Entry i holds the count after step i + 1.
    std::vector<size_t> timeline;
    for (int i = 0; i < steps; ++i) {
        engine::Director::getInstance().step();
        timeline.push_back(c.getNotificationNode()->getChildrenCount());
    }
    return timeline;
}

TEST_F(GameControllerTest, NoticesAppearOneAfterAnotherForTheirFullTime)
{
    controller->pushLog("first %d", 1);
    controller->pushLogError("second");
    controller->pushLog("third");
    // The first notice is on the layer before any step has run; the other two wait in the queue.
    EXPECT_EQ(controller->getNotificationNode()->getChildrenCount(), 1u);
    EXPECT_EQ(controller->getPendingNotificationCount(), 2u);
    EXPECT_TRUE(logged("first 1"));

    engine::Node* first = controller->getNotificationNode()->getChildren()[0];
    // The extra reference keeps the node alive after the layer drops it. Without it, reading its
    // parent would touch freed memory, and the second notice could get the same address.
    engine::RefPtr<engine::Node> keepFirst = engine::RefPtr<engine::Node>::share(first);
    // plain notice: 0.1 + 3 + 0.2 s = 198 steps; error notice: 0.2 + 3 + 0.2 s = 204 steps.
    steps(197);
    EXPECT_EQ(first->getParent(), controller->getNotificationNode());
    steps(1);
    EXPECT_EQ(first->getParent(), nullptr);
    // The next notice goes up in the same step in which the previous one leaves, so there is no
    // empty frame between them.
    ASSERT_EQ(controller->getNotificationNode()->getChildrenCount(), 1u);
    engine::Node* second = controller->getNotificationNode()->getChildren()[0];
    EXPECT_NE(second, first);
    EXPECT_EQ(controller->getPendingNotificationCount(), 1u);

    auto timeline = noticeTimeline(*controller, 204 + 198);
    for (size_t shown : timeline) EXPECT_LE(shown, 1u);
    // Entry 202 is step 203 of the error notice's 204, so it is still up one step before its end.
    // After all 402 steps the third notice has run its 198 as well.
    EXPECT_EQ(timeline[202], 1u);
    EXPECT_EQ(controller->getNotificationNode()->getChildrenCount(), 0u);
    EXPECT_EQ(controller->getPendingNotificationCount(), 0u);
}

TEST_F(GameControllerTest, ANoticeWaitsForAnotherQueuedNode)
{
    auto popup = engine::Node::create();
    // The delay of one second is 60 steps, and the removal happens in the step that completes it:
    // still there after 59, gone after 60.
    auto wait = engine::Sequence::create({engine::DelayTime::create(1.0f), engine::RemoveSelf::create()});
    controller->runOnNotificationNode(popup, wait);
    controller->pushLog("after the popup");
    EXPECT_EQ(controller->getPendingNotificationCount(), 1u);
    steps(59);
    EXPECT_EQ(popup->getParent(), controller->getNotificationNode());
    steps(1);
    EXPECT_EQ(popup->getParent(), nullptr);
    EXPECT_EQ(controller->getNotificationNode()->getChildrenCount(), 1u);
}

TEST_F(GameControllerTest, ServerTimeBeforeAnyPingIsZero) { EXPECT_EQ(controller->getServerTime(), 0); }

TEST_F(GameControllerTest, PlayTimeGrowsOnlyWhileTheServerTimeIsFresh)
{
    // Play time is counted only while there is a socket; the end of this test removes it and the
    // count stands still.
    controller->connectSocket(false);
    auto pushes = [&] { return requestsTo("/varn/updated_user.php"); };
    controller->setDataUser(new base::Dictionary());

    controller->onPingAnswer(clockMs - 1000);
    // The stamp takes the local clock, not the server's time, which lies 1000 ms behind it here.
    EXPECT_EQ(controller->getTickStamp(), clockMs);
    clockMs += 40'000;
    steps(1);
    EXPECT_EQ(controller->getTimePlayed(), 40'000);
    EXPECT_EQ(pushes(), 1);
    clockMs += 1'000;
    steps(1);
    EXPECT_EQ(controller->getTimePlayed(), 41'000);
    EXPECT_EQ(pushes(), 1) << "one push per ping answer";

    // The last answer is now 40 + 1 + 120 = 161 s old, which is too stale to count; at 41 s it
    // still counted.
    clockMs += 120'000; // no answer for two minutes: counting stops
    steps(1);
    EXPECT_EQ(controller->getTimePlayed(), 41'000);

    controller->onPingAnswer(clockMs - 10);
    steps(1);
    // 41,000 + 120,000 = 161,000: the gap was held back, not lost.
    EXPECT_EQ(controller->getTimePlayed(), 161'000) << "the first frame after an answer adds the whole gap";
    // Milliseconds are cut to whole seconds, so a time ending in 160,990 ms gives second 160.
    EXPECT_EQ(controller->getServerTime(), (clockMs - 10) / 1000);

    controller->clearSocket();
    clockMs += 1'000;
    steps(1);
    EXPECT_EQ(controller->getTimePlayed(), 161'000);
}

TEST_F(GameControllerTest, ForegroundMovesTheTickStampSoBackgroundTimeIsNotCounted)
{
    controller->connectSocket(false);
    controller->setDataUser(new base::Dictionary());
    controller->onPingAnswer(clockMs);
    clockMs += 60'000;
    // Coming back moves the stamp to now, so the 60 s before it drop out and the 500 ms after it
    // are all that is counted.
    controller->applicationWillEnterForeground();
    controller->onPingAnswer(clockMs);
    clockMs += 500;
    steps(1);
    EXPECT_EQ(controller->getTimePlayed(), 500);
}

TEST_F(GameControllerTest, TimeFieldsRoundTripThroughTheDictionary)
{
    base::Dictionary empty;
    controller->loadGame(&empty);
    EXPECT_EQ(controller->getTimeCurrent(), -1);
    EXPECT_EQ(controller->getTimeServer(), -1);
    EXPECT_EQ(controller->getTimePlayed(), 0);

    controller->connectSocket(false);
    controller->setDataUser(new base::Dictionary());
    controller->onPingAnswer(clockMs);
    // Five billion milliseconds do not fit in 32 bits, so a narrower type anywhere on the way to
    // the dictionary would change the saved values.
    clockMs += 5'000'000'000;
    controller->onPingAnswer(clockMs);
    steps(1);
    base::Dictionary saved;
    controller->saveGame(&saved);
    EXPECT_EQ(saved.getStringForKey("t_tp", ""), std::to_string(controller->getTimePlayed()));
    EXPECT_EQ(saved.getLongLongForKey("t_s", 0), clockMs);
}

TEST_F(GameControllerTest, VersionCheckRunsOnceUntilItEnds)
{
    // No call here signs the listener up: constructing it is enough to receive notifications.
    struct Counter : NotificationListener {
        int foregrounds = 0;
        void performListener(const TNOTIFICATION& kind, engine::Ref*) override
        {
            if (kind == NOTIFY_ENTER_FOREGROUND) ++foregrounds;
        }
    } counter;
    auto checks = [&] { return requestsTo("/varn/version_android.php"); };
    // With a registered name the foreground notification is held back until the version check
    // ends.
    controller->setUserRegister("norrik");
    controller->applicationWillEnterForeground();
    EXPECT_EQ(checks(), 1);
    EXPECT_EQ(counter.foregrounds, 0);
    // While the check is running, a second return starts no other request and its notification
    // goes out at once.
    controller->applicationWillEnterForeground();
    EXPECT_EQ(checks(), 1);
    EXPECT_EQ(counter.foregrounds, 1);
    // Ending the check delivers the notification held since the first return, which makes two.
    controller->versionCheckFinished();
    EXPECT_EQ(counter.foregrounds, 2);
    EXPECT_FALSE(controller->isVersionChecking());
}

} // namespace
