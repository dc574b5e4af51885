#include <gtest/gtest.h>

#include "app/app_delegate.h"
#include "app/game_controler.h"
#include "app/notification_manager.h"
#include "engine/audio_engine.h"
#include "engine/audio_silent_backend.h"
#include "engine/director.h"
#include "engine/log.h"
#include "engine/scene.h"

namespace {

struct LifeCycleCounter : NotificationListener {
    int backgrounds = 0, foregrounds = 0;
    void performListener(const TNOTIFICATION& kind, engine::Ref*) override
    {
        if (kind == NOTIFY_ENTER_BACKGROUND) ++backgrounds;
        if (kind == NOTIFY_ENTER_FOREGROUND) ++foregrounds;
    }
};

class AppDelegateTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        engine::setLogQuiet(true);
        engine::Director::getInstance().reset();
        engine::Director::getInstance().setFrameSize(960, 640);
    }
    void TearDown() override
    {
        GameControler::setGameControler(nullptr);
        engine::Director::getInstance().reset();
    }
};

TEST_F(AppDelegateTest, LifeCycleHooksAreIdempotent)
{
    AppDelegate app;
    app.goLogin();
    engine::Director::getInstance().step();
    LifeCycleCounter counter;

    app.applicationWillEnterForeground();
    EXPECT_EQ(counter.foregrounds, 0) << "foreground without a background first does nothing";

    app.applicationDidEnterBackground();
    app.applicationDidEnterBackground();
    EXPECT_EQ(counter.backgrounds, 1);
    EXPECT_FALSE(engine::Director::getInstance().isAnimationRunning());

    app.applicationWillEnterForeground();
    app.applicationWillEnterForeground();
    EXPECT_EQ(counter.foregrounds, 1);
    EXPECT_TRUE(engine::Director::getInstance().isAnimationRunning());
}

TEST_F(AppDelegateTest, RootSceneHoldsTheControllerWithTheFirstScreen)
{
    AppDelegate app;
    app.goLogin();
    engine::Director::getInstance().step();
    GameControler* controler = GameControler::sharedGameControler();
    ASSERT_NE(controler, nullptr);
    engine::Scene* scene = engine::Director::getInstance().getRunningScene();
    ASSERT_NE(scene, nullptr);
    ASSERT_EQ(scene->getChildrenCount(), 1u);
    EXPECT_EQ(scene->getChildren()[0], controler);
    EXPECT_EQ(controler->getUINode()->getChildrenCount(), 1u);

    app.goLogin(); // a second root scene replaces the first
    engine::Director::getInstance().step();
    EXPECT_NE(engine::Director::getInstance().getRunningScene(), scene);
    EXPECT_NE(GameControler::sharedGameControler(), nullptr);
}

} // namespace
