// The pan-and-zoom layer: centring, drag threshold, edges and double-tap zoom.
#include "ui/layer_pan_zoom.h"

#include <gtest/gtest.h>

#include "core/utilities.h"
#include "ui_test_support.h"

namespace {

// Feeds simulated touches to a LayerPanZoom in a 960 x 640 window and compares its container's
// position and scale with numbers worked out by hand. The fixture replaces the program's clock
// with clockMs, which stands still until a test moves it, so the time between two taps is exact.
// make() builds the layer each test needs, and drag() sends a one-finger drag. The tests near the
// end cover the shared lock manager, through which one listener can claim a touch and make the
// others drop it.
class PanZoomTest : public ui_support::SceneTest {
protected:
    void SetUp() override
    {
        SceneTest::SetUp();
        Utilities::setClock([this] { return clockMs; });
    }
    void TearDown() override
    {
        // The clock function captures this fixture, so it must be taken out before the fixture is
        // destroyed.
        Utilities::setClock(nullptr);
        layer.reset();
        SceneTest::TearDown();
    }
    void make(engine::Size content, float minScale, float maxScale)
    {
        // Replaces the reference to an earlier layer but does not take that layer out of the
        // scene. Tests that call this in a loop remove the old one first, or it would get the
        // touches as well.
        layer = LayerPanZoom::create(engine::Size(960, 640), content, minScale, maxScale);
        scene->addChild(layer);
    }
    engine::Vec2 containerAt() const { return layer->getContainer()->getPosition(); }
    // One finger from a to b in small steps.
    void drag(engine::Vec2 a, engine::Vec2 b, int stepsCount = 10)
    {
        down(0, a);
        // Starting at 1 leaves out a move with no distance and puts the last move exactly on b, so
        // the release adds nothing.
        for (int i = 1; i <= stepsCount; ++i) move(0, a + (b - a) * (float(i) / float(stepsCount)));
        up(0, b);
    }

    engine::RefPtr<LayerPanZoom> layer;
    int64_t clockMs = 1'000'000;
};

TEST_F(PanZoomTest, ContentStartsCentredAndNarrowAxesStayCentred)
{
    make(engine::Size(2000, 400), 1, 1);
    // Centred means half of the difference on each axis: (960 - 2000) / 2 = -520 and (640 - 400) /
    // 2 = 120.
    EXPECT_EQ(containerAt(), engine::Vec2(-520, 120));
    drag({500, 300}, {300, 500});
    drag({500, 300}, {300, 500});
    EXPECT_FLOAT_EQ(containerAt().y, 120) << "content lower than the window cannot move up or down";
    EXPECT_LT(containerAt().x, -520);
}

TEST_F(PanZoomTest, FirstDragOfTheLayersLifeWaitsForItsThreshold)
{
    // The threshold compares the squared distance from the start of the touch with 500, or about
    // 22 points. Once passed, the distance already covered is not made up, so 523 moves the
    // content by 3 and not by 23. The later drag of 2 points counts at once, which gives 5 in
    // total.
    make(engine::Size(2000, 1000), 1, 1);
    const engine::Vec2 start = containerAt();
    down(0, {500, 300});
    move(0, {510, 300});
    move(0, {520, 300}); // 400 <= 500
    EXPECT_EQ(containerAt(), start);
    move(0, {523, 300}); // 529 > 500: moves by this step alone
    EXPECT_EQ(containerAt(), start + engine::Vec2(3, 0));
    up(0, {523, 300});

    clockMs += 1000; // keeps the taps apart
    down(0, {500, 300});
    move(0, {502, 300});
    EXPECT_EQ(containerAt(), start + engine::Vec2(5, 0)) << "later drags move from their first movement";
    up(0, {502, 300});
}

TEST_F(PanZoomTest, DragsStopAtTheWindowEdges)
{
    make(engine::Size(2000, 1000), 1, 1);
    layer->setSpeedMove(2);
    // From -520, 800 points at speed 2 would lead to 1080, so the edge at 0 has to stop the
    // content.
    drag({100, 300}, {900, 300});
    EXPECT_FLOAT_EQ(containerAt().x, 0) << "left edge meets the window's left edge";
    clockMs += 1000;
    // The first drag already reaches the right edge; the others push against it and must change
    // nothing.
    for (int i = 0; i < 3; ++i) {
        drag({900, 300}, {100, 300});
        clockMs += 1000;
    }
    EXPECT_FLOAT_EQ(containerAt().x, 960 - 2000) << "right edge meets the window's right edge";
    drag({300, 100}, {300, 600});
    EXPECT_FLOAT_EQ(containerAt().y, 0);
}

TEST_F(PanZoomTest, DoubleTapTogglesBetweenTheZoomLimits)
{
    // A gap of 500 ms and a distance of 50 points still make a double tap, while 600 ms or 60
    // points do not. With equal limits there is no other scale to change to.
    const struct {
        const char* name;
        int64_t gapMs;
        float distance;
        float minScale, maxScale;
        float expected;
    } table[] = {
        {"500 ms, 50 points", 500, 50, 1, 2, 2},
        {"600 ms apart", 600, 0, 1, 2, 1},
        {"60 points apart", 100, 60, 1, 2, 1},
        {"fixed scale", 100, 0, 1, 1, 1},
    };
    for (const auto& row : table) {
        make(engine::Size(2000, 1000), row.minScale, row.maxScale);
        const engine::Vec2 first(400, 300);
        tap(first);
        clockMs += row.gapMs;
        tap(first + engine::Vec2(row.distance, 0));
        EXPECT_FLOAT_EQ(layer->getContainer()->getScale(), row.expected) << row.name;
        // Keeps the last tap of this row from pairing with the first tap of the next.
        clockMs += 10'000;
        layer->removeFromParent();
    }
}

TEST_F(PanZoomTest, DoubleTapKeepsThePointUnderTheFingerAndSecondDoubleTapZoomsBack)
{
    make(engine::Size(4000, 3000), 1, 2);
    const engine::Vec2 p(400, 300);
    // The content point under the finger, here (1920, 1480). At scale 2 the container must move to
    // (-3440, -2660) to keep it there, which is well inside the edges of the large content, so no
    // clamping disturbs the check.
    const engine::Vec2 under = layer->getContainer()->convertToNodeSpace(p);
    tap(p);
    clockMs += 100;
    tap(p);
    ASSERT_FLOAT_EQ(layer->getContainer()->getScale(), 2);
    const engine::Vec2 back = layer->getContainer()->convertToWorldSpace(under);
    EXPECT_NEAR(back.x, p.x, 0.01);
    EXPECT_NEAR(back.y, p.y, 0.01);
    // A completed double tap forgets its taps. This third tap is therefore a first one again, and
    // the fourth pairs with it to zoom back.
    clockMs += 100;
    tap(p);
    EXPECT_FLOAT_EQ(layer->getContainer()->getScale(), 2) << "the record was cleared: a third tap starts over";
    clockMs += 100;
    tap(p);
    EXPECT_FLOAT_EQ(layer->getContainer()->getScale(), 1);
}

TEST_F(PanZoomTest, PinchZoomsAboutTheMidpointWithinTheLimits)
{
    make(engine::Size(4000, 3000), 0.5f, 2);
    input().handleTouchesBegin({{0, {400, 300}}, {1, {500, 300}}});
    // The distance grows from 100 to 200, a ratio of 2, which lands exactly on the maximum. The
    // next move spreads the fingers to 300 and would give 3 without the limit.
    input().handleTouchesMove({{0, {350, 300}}, {1, {550, 300}}}); // the fingers twice as far apart
    EXPECT_FLOAT_EQ(layer->getContainer()->getScale(), 2);
    input().handleTouchesMove({{0, {300, 300}}, {1, {600, 300}}});
    EXPECT_FLOAT_EQ(layer->getContainer()->getScale(), 2) << "clamped to the maximum";
    input().handleTouchesEnd({{0, {300, 300}}, {1, {600, 300}}});
}

TEST_F(PanZoomTest, PinchAtAFixedScaleOnlyPansAndCoincidingFingersAreGuarded)
{
    // The expected pan is the movement of the midpoint. In the last row it goes from 400 to (380 +
    // 440) / 2 = 410, so the content moves by 10, without the waiting distance of a one-finger
    // drag.
    const struct {
        const char* name;
        engine::Vec2 a0, b0, a1, b1;
        engine::Vec2 pan;
    } table[] = {
        {"both fingers move up", {400, 300}, {500, 300}, {400, 340}, {500, 340}, {0, 40}},
        {"spread without moving the midpoint", {400, 300}, {500, 300}, {300, 300}, {600, 300}, {0, 0}},
        {"fingers on one point", {400, 300}, {400, 300}, {380, 300}, {440, 300}, {10, 0}},
    };
    for (const auto& row : table) {
        make(engine::Size(4000, 3000), 1, 1);
        const engine::Vec2 start = containerAt();
        input().handleTouchesBegin({{0, row.a0}, {1, row.b0}});
        input().handleTouchesMove({{0, row.a1}, {1, row.b1}});
        EXPECT_FLOAT_EQ(layer->getContainer()->getScale(), 1) << row.name;
        EXPECT_EQ(containerAt(), start + row.pan) << row.name;
        input().handleTouchesEnd({{0, row.a1}, {1, row.b1}});
        layer->removeFromParent();
    }
    // Here the scale is free to change, but the starting distance is 0 and cannot serve as a
    // divisor, so the scale must stay at 1.
    make(engine::Size(4000, 3000), 0.5f, 2);
    input().handleTouchesBegin({{0, {400, 300}}, {1, {400, 300}}});
    input().handleTouchesMove({{0, {380, 300}}, {1, {420, 300}}});
    EXPECT_FLOAT_EQ(layer->getContainer()->getScale(), 1) << "no ratio from coinciding fingers";
    input().handleTouchesEnd({{0, {380, 300}}, {1, {420, 300}}});
}

TEST_F(PanZoomTest, SmoothedContainerEasesWithoutOvershoot)
{
    make(engine::Size(2000, 1000), 1, 1);
    engine::Node* smooth = layer->getContainerSmooth();
    EXPECT_EQ(layer->getContainerSmooth(), smooth);
    EXPECT_EQ(smooth->getPosition(), containerAt());
    layer->setSmoothMove(0.15f);
    const engine::Vec2 from = smooth->getPosition();
    layer->getContainer()->setPosition(from + engine::Vec2(100, 0));
    steps(1);
    // Each step covers 15% of what is left: first 15 of 100, then 0.15 * 85 = 12.75. The distance
    // shrinks but is never overshot.
    EXPECT_NEAR(smooth->getPositionX(), from.x + 15, 1e-3);
    steps(1);
    EXPECT_NEAR(smooth->getPositionX(), from.x + 15 + 85 * 0.15f, 1e-3);
    steps(300);
    EXPECT_LE(smooth->getPositionX(), from.x + 100);
    EXPECT_NEAR(smooth->getPositionX(), from.x + 100, 1e-2);

    // The factor is held between 1e-6 and 1, so the smoothed node neither stands still for good
    // nor runs past its target.
    const struct {
        float asked, kept;
    } clamps[] = {{2, 1}, {0, 1e-6f}, {-3, 1e-6f}, {0.5f, 0.5f}};
    for (const auto& row : clamps) {
        layer->setSmoothMove(row.asked);
        EXPECT_FLOAT_EQ(layer->getSmoothMove(), row.kept) << row.asked;
    }
    layer->setSmoothMove(2);
    layer->getContainer()->setPosition(from);
    steps(1);
    EXPECT_EQ(smooth->getPosition(), from) << "a smoothing of 1 jumps";

    layer->getContainer()->setPosition(from + engine::Vec2(7, 0));
    // No step runs between this call and the checks, so the smoothed node must take over size and
    // position at once.
    layer->setConfigAgain(engine::Size(960, 640), engine::Size(3000, 1000), 1, 1);
    EXPECT_EQ(smooth->getContentSize(), engine::Size(3000, 1000));
    EXPECT_EQ(smooth->getPosition(), from + engine::Vec2(7, 0)) << "set again without easing";
}

TEST_F(PanZoomTest, HiddenLayersAndTouchesFromOutsideAreNotTracked)
{
    make(engine::Size(2000, 1000), 1, 1);
    // Halves the layer's width, so x = 700 now lies outside and x = 100 inside.
    layer->setContentSize(engine::Size(480, 640));
    down(0, {700, 300});
    EXPECT_EQ(layer->getTrackedTouchCount(), 0u);
    up(0, {700, 300});
    layer->setVisible(false);
    down(0, {100, 300});
    EXPECT_EQ(layer->getTrackedTouchCount(), 0u);
    up(0, {100, 300});
    layer->setVisible(true);
    // With this on, a tracked touch is checked again on each move and not just when it begins.
    layer->setCheckInsideWhenTouchMove(true);
    down(0, {100, 300});
    EXPECT_EQ(layer->getTrackedTouchCount(), 1u);
    move(0, {700, 300});
    EXPECT_EQ(layer->getTrackedTouchCount(), 0u) << "dropped once it leaves the window";
    up(0, {700, 300});
}

TEST_F(PanZoomTest, LockedTouchesAreDroppedByEveryoneButTheirOwner)
{
    auto* locks = TouchAllAtOnceManager::shareTouchAllAtOnceManager();
    // The manager is shared by the whole program and may hold other listeners, so the test
    // compares against the count at its start.
    const int32_t before = locks->getListenerCount();
    make(engine::Size(2000, 1000), 1, 1);
    auto other = LayerPanZoom::create(engine::Size(960, 640), engine::Size(2000, 1000), 1, 1);
    scene->addChild(other);
    EXPECT_EQ(locks->getListenerCount(), before + 2);

    engine::Touch* finger = nullptr;
    auto spy = engine::EventListenerTouchAllAtOnce::create();
    // The test helpers send just finger numbers; this listener gets hold of the Touch object that
    // lockTouch() needs.
    spy->onTouchesBegan = [&](const std::vector<engine::Touch*>& touches, engine::Event*) { finger = touches[0]; };
    input().addEventListenerWithFixedPriority(spy, 1);
    down(0, {100, 300});
    ASSERT_NE(finger, nullptr);
    ASSERT_EQ(layer->getTrackedTouchCount(), 1u);
    ASSERT_EQ(other->getTrackedTouchCount(), 1u);
    locks->lockTouch(finger, layer.get());
    EXPECT_TRUE(locks->isLock(finger));
    EXPECT_EQ(layer->getTrackedTouchCount(), 1u) << "the owner keeps its touch";
    EXPECT_EQ(other->getTrackedTouchCount(), 0u);
    up(0, {100, 300});
    locks->unLockTouch(finger, layer.get());
    EXPECT_FALSE(locks->isLock(finger));

    // A touch locked as it begins is never tracked by anyone, and the owner is not told.
    struct Locker : TouchAllAtOnceListener {
        void lockTouch(engine::Touch*) override { ++told; }
        int told = 0;
    } locker;
    auto lockFirst = engine::EventListenerTouchOneByOne::create();
    lockFirst->onTouchBegan = [&](engine::Touch* t, engine::Event*) {
        TouchAllAtOnceManager::shareTouchAllAtOnceManager()->lockTouch(t, &locker);
        // Returning false leaves the touch unclaimed, so it is the lock that keeps the layers from
        // tracking it.
        return false;
    };
    input().addEventListenerWithFixedPriority(lockFirst, -1);
    down(0, {100, 300});
    EXPECT_EQ(layer->getTrackedTouchCount(), 0u);
    EXPECT_EQ(other->getTrackedTouchCount(), 0u);
    EXPECT_EQ(locker.told, 0);
    up(0, {100, 300});
    for (const auto& t : locks->getListTouchLock()) locks->unLockTouch(t.get(), &locker);
    EXPECT_TRUE(locks->getListTouchLock().empty());

    other->removeFromParent();
    other.reset();
    // The two are the first layer and the locker; the second layer left the count when it was
    // released.
    EXPECT_EQ(locks->getListenerCount(), before + 2) << "the locker is still registered";
}

TEST(TouchAllAtOnceManagerTest, ListenersMayLeaveWhileBeingTold)
{
    auto* locks = TouchAllAtOnceManager::shareTouchAllAtOnceManager();
    // Declared before the recorders, which keep a reference to it, so it outlives them.
    std::vector<int> heard;
    struct Recorder : TouchAllAtOnceListener {
        Recorder(std::vector<int>& h, int i) : heard(h), id(i) {}
        void lockTouch(engine::Touch*) override
        {
            heard.push_back(id);
            // Leaves the manager's list in the middle of the round that is calling this listener.
            // The ones still to come must be told all the same.
            if (leaveWhenTold) unRegisterListener();
        }
        void unLockTouch(engine::Touch*) override { heard.push_back(-id); }
        std::vector<int>& heard;
        int id;
        bool leaveWhenTold = false;
    };
    // The order of declaration is the order of registration, which the expected lists below rely
    // on.
    Recorder first(heard, 1), owner(heard, 2), third(heard, 3), fourth(heard, 4);
    third.leaveWhenTold = true;
    engine::Touch touch(0, {1, 1});
    locks->lockTouch(&touch, &owner);
    EXPECT_EQ(heard, (std::vector<int>{4, 3, 1})) << "newest first, the owner skipped";
    EXPECT_FALSE(third.isRegistered());
    heard.clear();
    locks->unLockTouch(&touch, &owner);
    // A negative number records an unlock. The third recorder has left by now and the owner is
    // skipped again, so 4 and 1 remain.
    EXPECT_EQ(heard, (std::vector<int>{-4, -1}));
    EXPECT_FALSE(locks->isLock(&touch));
}

} // namespace
