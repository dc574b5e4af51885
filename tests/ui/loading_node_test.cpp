// The busy indicator: swallowing taps while shown.
#include "ui/loading_node.h"

#include <gtest/gtest.h>

#include "engine/sprites/sprite.h"
#include "ui/picture_button.h"
#include "ui_controller_support.h"

namespace {

// Drives the busy indicator through the controller's count of waits and judges it by its effect on
// a button on the same UI layer. The fixture counts the button's clicks, and each test raises and
// lowers the count with increaseLoading and decreaseLoading, then taps or steps frames and
// compares. Every raise is paired with a lower, so a test ends with the count it began with.
class BusyIndicatorTest : public ui_support::ControllerTest {
protected:
    void SetUp() override
    {
        ControllerTest::SetUp();
        auto area = engine::Node::create();
        area->setContentSize(engine::Size(200, 100));
        button = PictureButton::create();
        button->initWithTwoPath(area.get(), nullptr);
        button->setPosition(380, 270);
        button->callbackClick = [this](Button*) { ++clicks; };
        uiLayer()->addChild(button);
    }
    void tapButton()
    {
        // The point is 380 + 200 / 2 and 270 + 100 / 2, the middle of the button measured from its
        // lower left corner.
        tap({480, 320});
        steps(1);
    }

    engine::RefPtr<PictureButton> button;
    int clicks = 0;
};

TEST_F(BusyIndicatorTest, SwallowsTapsWhileShownAndLetsThemThroughOnceHidden)
{
    controller->increaseLoading();
    tapButton();
    EXPECT_EQ(clicks, 0);
    controller->decreaseLoading();
    tapButton();
    EXPECT_EQ(clicks, 1) << "taps work again at once";
    controller->increaseLoading();
    tapButton();
    EXPECT_EQ(clicks, 1);
    controller->decreaseLoading();
}

// A server that never answers must not hold the player behind the indicator: after a few seconds
// a tap puts it away, while the count stays with the request that still runs.
TEST_F(BusyIndicatorTest, AfterAFewSecondsATapPutsItAwayAndTheGameGoesOn)
{
    controller->increaseLoading();
    LoadingNode* loading = controller->getLoadingNode();
    ASSERT_NE(loading, nullptr);
    steps(60);
    EXPECT_FALSE(loading->offersWayOut());
    tapButton();
    EXPECT_TRUE(loading->isVisible()) << "not before the way out is offered";
    // These steps come on top of the 60 already played, so a fraction cut off by int() cannot
    // leave the delay unfinished.
    steps(int(LoadingNode::kWayOutSeconds * 60));
    EXPECT_TRUE(loading->offersWayOut());
    tapButton();
    EXPECT_FALSE(loading->isVisible());
    EXPECT_EQ(controller->getCountLoading(), 1);
    tapButton();
    // Three taps have been made and one clicked: the early tap and the one that put the indicator
    // away were both swallowed.
    EXPECT_EQ(clicks, 1) << "the game takes taps again";
    // The count goes from 1 to 0 and back to 1, so the next raise is a new wait and not a second
    // one on top of the first.
    controller->decreaseLoading();
    controller->increaseLoading();
    EXPECT_TRUE(loading->isVisible());
    EXPECT_FALSE(loading->offersWayOut()) << "a new wait starts its delay again";
    controller->decreaseLoading();
}

TEST_F(BusyIndicatorTest, ShowingTwiceRestartsNothing)
{
    controller->increaseLoading();
    LoadingNode* loading = controller->getLoadingNode();
    ASSERT_NE(loading, nullptr);
    ASSERT_NE(loading->getSpinner(), nullptr);
    steps(30);
    const uint8_t dimmed = loading->getOpacity();
    const engine::Vec3 turned = loading->getSpinner()->getRotation3D();
    // The fade must be caught halfway, strictly between 0 and its end value of 150, or a restart
    // could not be told from a fade that goes on.
    EXPECT_GT(dimmed, 0);
    EXPECT_LT(dimmed, 150);
    loading->setVisible(true);
    controller->increaseLoading();
    EXPECT_EQ(loading->getOpacity(), dimmed) << "the fade is not started again";
    steps(1);
    EXPECT_GT(loading->getOpacity(), dimmed);
    EXPECT_NE(loading->getSpinner()->getRotation3D(), turned);

    controller->decreaseLoading();
    // Two raises need two lowers; the indicator is checked only after the count is back at 0.
    controller->decreaseLoading();
    EXPECT_FALSE(loading->isVisible());
    const engine::Vec3 stopped = loading->getSpinner()->getRotation3D();
    steps(20);
    EXPECT_EQ(loading->getSpinner()->getRotation3D(), stopped) << "the hidden spinner rests";
    steps(40);
    controller->increaseLoading();
    EXPECT_EQ(loading->getOpacity(), 0) << "showing again fades in from clear";
    // The fade is still short of 150 after 30 steps and has to rest exactly there after 70.
    steps(70);
    EXPECT_EQ(loading->getOpacity(), 150);
    controller->decreaseLoading();
}

} // namespace
