// The touch button: its hit area, clicks, fingers, drags, long presses, countdown captions and
// looks.
#include "ui/button.h"

#include <gtest/gtest.h>

#include "engine/input/event_listener.h"
#include "engine/render/render_backend.h"
#include "engine/text/label.h"
#include "ui/picture_button.h"
#include "ui_test_support.h"

namespace {

// A bare node with nothing but a size. Used as a button's picture, it needs no image file and
// gives the button exact, round bounds that the touch points below can be worked out from.
engine::RefPtr<engine::Node> box(float w, float h)
{
    auto node = engine::Node::create();
    node->setContentSize(engine::Size(w, h));
    return node;
}

// Every test starts with a 100 x 40 button on a screen node of its own inside the scene. The
// screen is a separate node so that a test can hide or remove everything around the button without
// touching the scene itself.
class ButtonTest : public ui_support::SceneTest {
protected:
    void SetUp() override
    {
        // The base set-up has to run first, because the next lines already add to the scene.
        SceneTest::SetUp();
        screen = engine::Node::create();
        scene->addChild(screen);
        button = make(100, 40);
        button->setPosition(200, 200);
        button->callbackClick = [this](Button*) { ++clicks; };
        screen->addChild(button);
    }
    // The two boxes are temporaries that die at the end of the init statement, so the button must
    // keep references of its own to its background and pressed look.
    static engine::RefPtr<PictureButton> make(float w, float h)
    {
        auto b = PictureButton::create();
        b->initWithTwoPath(box(w, h).get(), box(w, h).get());
        return b;
    }

    // The button's position is its lower left corner, so its middle is (200 + 100 / 2, 200 + 40 /
    // 2) = (250, 220). Change this together with the size or position in SetUp().
    const engine::Vec2 centre{250, 220};
    engine::RefPtr<engine::Node> screen;
    engine::RefPtr<PictureButton> button;
    int clicks = 0;
};

TEST_F(ButtonTest, HitAreaHasMarginsAMinimumSideAndGrowsWhileHeld)
{
    // Without a margin the 10 x 10 button would reach only 5 from its middle, so the minimum of 15
    // applies. With a margin of 20 it reaches 5 + 20 = 25 and the minimum no longer matters.
    // Holding adds 10 in both cases: 25 and 35.
    const struct {
        float margin;
        bool held;
        float halfSide; // the area is a square of this half side around the 10 x 10 button's middle
    } table[] = {
        {0, false, 15},
        {0, true, 25},
        {20, false, 25},
        {20, true, 35},
    };
    for (const auto& row : table) {
        auto small = make(10, 10);
        small->setPosition(500, 500);
        small->marginTop = small->marginRight = small->marginLeft = small->marginBottom = row.margin;
        scene->addChild(small);
        const engine::Vec2 middle(505, 505);
        if (row.held) down(0, middle);
        ASSERT_EQ(small->isInside(), row.held);
        // Each side has a margin field of its own, so all four directions are probed: a point
        // exactly on the edge still counts as inside, and half a point further does not.
        for (engine::Vec2 dir : {engine::Vec2(1, 0), engine::Vec2(-1, 0), engine::Vec2(0, 1), engine::Vec2(0, -1)}) {
            engine::Touch onEdge(0, middle + dir * row.halfSide);
            engine::Touch beyond(0, middle + dir * (row.halfSide + 0.5f));
            EXPECT_TRUE(small->isTouchInside(&onEdge)) << row.margin << " held " << row.held;
            EXPECT_FALSE(small->isTouchInside(&beyond)) << row.margin << " held " << row.held;
        }
        // The finger is lifted before the next row, since a finger still down would keep that
        // row's button from being pressed.
        if (row.held) up(0, middle);
        small->removeFromParent();
    }
}

TEST_F(ButtonTest, ClickArrivesOnTheNextFrameWithItsSound)
{
    down(0, centre);
    EXPECT_TRUE(button->isPressed());
    up(0, centre);
    EXPECT_EQ(clicks, 0) << "never from inside the touch handler";
    // The touch stays readable between the release and the delivery, so a click callback can still
    // ask where it was tapped. It is cleared once the click has been delivered.
    EXPECT_NE(button->getTouchWhenClick(), nullptr);
    steps(1);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(clickSounds(), 1u);
    EXPECT_EQ(button->getTouchWhenClick(), nullptr);
    // Further frames show that the pending click is used up by its delivery and does not repeat.
    steps(5);
    EXPECT_EQ(clicks, 1);
}

TEST_F(ButtonTest, AButtonWithoutClickCallbackIsSilentButItsDelegateHears)
{
    struct Delegate : ButtonDelegate {
        int clicks = 0;
        void buttonClicked(Button*) override { ++clicks; }
    } delegate;
    // The sound belongs to the callback, not to the click: with only a delegate set, the click is
    // still delivered but nothing is played.
    button->callbackClick = nullptr;
    button->delegate = &delegate;
    tap(centre);
    steps(1);
    EXPECT_EQ(delegate.clicks, 1);
    EXPECT_EQ(clickSounds(), 0u);
}

TEST_F(ButtonTest, AClickThatRemovesItsWholeScreenEndsTheUpdate)
{
    struct Delegate : ButtonDelegate {
        int longClicks = 0;
        void buttonLongPressed(Button*) override { ++longClicks; }
    } delegate;
    button->delegate = &delegate;
    button->callbackClick = [this](Button*) {
        ++clicks;
        screen->removeFromParent();
        screen.reset();
    };
    // With the fixture's reference gone, the callback's removal of the screen can destroy the
    // button while its own update is still running. Keeping the reference here would hide any use
    // of the button after its callback.
    button.reset();
    tap(centre);
    down(0, centre); // pressed again before the click is delivered: the long-press check would run
    steps(1);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(delegate.longClicks, 0);
    // Holding for 30 frames is enough for a long press, so 40 would bring one out if anything of
    // the removed button were still being updated.
    steps(40);
    EXPECT_EQ(delegate.longClicks, 0);
    up(0, centre);
}

// What counts is whether another finger is already down, not the finger's number. Fingers 1 and 3
// are ignored while 0 and 2 rest elsewhere, yet finger 1 clicks when it is alone.
TEST_F(ButtonTest, OnlyTheFirstFingerPresses)
{
    down(0, {10, 10}); // the first finger elsewhere
    down(1, centre);
    EXPECT_FALSE(button->isPressed());
    up(1, centre);
    up(0, {10, 10});
    steps(1);
    EXPECT_EQ(clicks, 0);

    down(2, {10, 10});
    down(3, centre);
    up(3, centre);
    up(2, {10, 10});
    steps(1);
    EXPECT_EQ(clicks, 0) << "on a touch screen the fingers are numbered from 1";

    down(1, centre); // a finger alone on the screen
    up(1, centre);
    steps(1);
    EXPECT_EQ(clicks, 1);
}

TEST_F(ButtonTest, SlidingOffAndBackDecidesTheClick)
{
    std::vector<std::string> seen;
    button->callbackMoveOutSight = [&](Button*) { seen.push_back("out"); };
    button->callbackMoveInSight = [&](Button*) { seen.push_back("in"); };
    // The button covers x 200 to 300 and y 200 to 240. In the last row (250, 270) is 30 above the
    // top edge: near enough that no "out" is reported, but too far for the release to click.
    // Leaving the held area and releasing outside are thus separate decisions.
    const struct {
        const char* name;
        std::vector<engine::Vec2> path;
        int clicks;
        std::vector<std::string> events;
    } table[] = {
        {"released outside", {{600, 600}}, 0, {"out"}},
        {"slid back in", {{600, 600}, {260, 225}}, 1, {"out", "in"}},
        {"30 points above: still held, but released outside", {{250, 270}}, 0, {}},
    };
    for (const auto& row : table) {
        clicks = 0;
        seen.clear();
        down(0, centre);
        for (auto p : row.path) move(0, p);
        up(0, row.path.back());
        steps(1);
        EXPECT_EQ(clicks, row.clicks) << row.name;
        EXPECT_EQ(seen, row.events) << row.name;
    }
}

TEST_F(ButtonTest, DragCancelHandsTheRestOfTheDragToTheListBehind)
{
    auto list = engine::Node::create();
    // The list sits at order -1, behind the button, so it hears of a move only when the button
    // lets it pass.
    scene->addChild(list, -1);
    std::vector<engine::Vec2> listMoves;
    auto listener = engine::EventListenerTouchAllAtOnce::create();
    listener->onTouchesMoved = [&](const std::vector<engine::Touch*>& touches, engine::Event*) {
        listMoves.push_back(touches[0]->getLocation());
    };
    input().addEventListenerWithSceneGraphPriority(listener, list.get());
    button->swallowTouches = false;
    button->cancelOnDrag = true;
    button->setTouchEnable(true);

    down(0, centre);
    move(0, centre + engine::Vec2(12, 0)); // 144 <= 150: still a press
    EXPECT_TRUE(button->isPressed());
    EXPECT_TRUE(listMoves.empty()) << "a press keeps its moves";
    // 13 * 13 = 169 is over the limit of 150, so this move ends the press. The limit is compared
    // with the squared distance from where the touch began.
    move(0, centre + engine::Vec2(13, 0));
    EXPECT_FALSE(button->isPressed());
    EXPECT_EQ(button->getTouchTaget(), nullptr);
    move(0, centre + engine::Vec2(20, 0));
    // The finger comes up on the button's middle and still gives no click: a press cancelled by
    // dragging is not taken up again by coming back.
    up(0, centre);
    steps(1);
    EXPECT_EQ(clicks, 0);
    // The move by 12 was kept from the list, so two entries mean that the cancelling move by 13
    // was itself passed on, as well as the move by 20.
    ASSERT_GE(listMoves.size(), 2u);
    EXPECT_EQ(listMoves.back(), centre + engine::Vec2(20, 0));
}

TEST_F(ButtonTest, HiddenButtonsAndHiddenParentsLetTouchesThrough)
{
    screen->setVisible(false);
    tap(centre);
    steps(1);
    EXPECT_EQ(clicks, 0);
    screen->setVisible(true);
    down(0, centre);
    screen->setVisible(false); // hidden while held: the release does not click
    up(0, centre);
    steps(1);
    EXPECT_EQ(clicks, 0);
}

TEST_F(ButtonTest, CancelledTouchGivesNoClick)
{
    down(0, centre);
    cancel(0, centre);
    steps(1);
    EXPECT_EQ(clicks, 0);
    EXPECT_FALSE(button->isPressed());
}

TEST_F(ButtonTest, LongPressFiresOncePerEntryAndOnlyForTheDelegate)
{
    struct Delegate : ButtonDelegate {
        int longClicks = 0;
        void buttonLongPressed(Button*) override { ++longClicks; }
    } delegate;
    button->delegate = &delegate;
    down(0, centre);
    steps(29);
    EXPECT_EQ(delegate.longClicks, 0);
    steps(2); // the update starts one frame after the press: 30 frames of holding = 0.5 s
    EXPECT_EQ(delegate.longClicks, 1);
    steps(60);
    EXPECT_EQ(delegate.longClicks, 1);
    // Leaving and coming back counts as a new entry, so a second long press needs the full half
    // second again, plus the one frame for the update to start.
    move(0, {700, 600});
    move(0, centre);
    steps(31);
    EXPECT_EQ(delegate.longClicks, 2) << "re-entering restarts the timer";
    // A long press does not use up the touch: releasing on the button still gives its ordinary
    // click.
    up(0, centre);
    steps(1);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(clickSounds(), 1u) << "a long press makes no sound of its own";
}

TEST_F(ButtonTest, CountdownCaptionCountsAndPressesItself)
{
    engine::Label* caption = button->addTextAndClickAffterTime("OK", 5, 23, engine::Color3B{185, 185, 185}, 2);
    EXPECT_EQ(caption->getString(), "OK (5)");
    // The caption changes once every 60 frames, one second of the test's clock. No click may come
    // while it still shows 1 or more.
    for (int shown = 4; shown >= 1; --shown) {
        steps(60);
        EXPECT_EQ(caption->getString(), "OK (" + std::to_string(shown) + ")");
        EXPECT_EQ(clicks, 0);
    }
    steps(60);
    EXPECT_EQ(caption->getString(), "OK (0)");
    // The count reaches 0 after 5 * 60 = 300 frames, and the click has arrived by frame 301, with
    // the sound of a tap by hand.
    steps(1);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(clickSounds(), 1u);
    // Three more seconds check that the count stops at 0 instead of going negative, and that the
    // button does not press itself again.
    steps(180);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(caption->getString(), "OK (0)");
}

TEST_F(ButtonTest, DismissWhileDrawingWaitsForTheDrawToFinish)
{
    struct Dismissing : PictureButton {
        int draws = 0;
        // This runs while the scene walks its children to draw them, so removing the button at
        // once would change the list being walked. Calling dismiss() twice checks that a repeated
        // request does no harm.
        void beforeVisit() override
        {
            ++draws;
            dismiss();
            dismiss();
        }
    };
    auto dismissing = engine::makeRef<Dismissing>();
    dismissing->initWithTwoPath(box(10, 10).get(), box(10, 10).get());
    scene->addChild(dismissing);
    auto renderer = engine::createOffscreenRenderer(64, 64);
    ASSERT_NE(renderer, nullptr);
    renderer->beginFrame();
    scene->visit(*renderer, engine::AffineTransform::identity());
    renderer->endFrame();
    EXPECT_EQ(dismissing->getParent(), scene.get()) << "still in the tree while drawn";
    scene->visit(*renderer, engine::AffineTransform::identity());
    EXPECT_EQ(dismissing->draws, 1) << "a dismissed button draws nothing";
    steps(1);
    EXPECT_EQ(dismissing->getParent(), nullptr);
}

TEST_F(ButtonTest, LooksFollowThePress)
{
    auto normal = box(80, 30);
    auto pressed = box(80, 30);
    auto swap = PictureButton::create();
    ASSERT_TRUE(swap->initWithTwoPath(normal.get(), pressed.get()));
    EXPECT_FALSE(swap->initWithTwoPath2(box(5, 5).get(), box(5, 5).get())) << "a second constructor changes nothing";
    EXPECT_EQ(swap->getBackGround(), normal.get());
    EXPECT_EQ(swap->getContentSize(), engine::Size(80, 30));
    EXPECT_LT(pressed->getLocalZOrder(), normal->getLocalZOrder());
    swap->setPosition(600, 300);
    scene->addChild(swap);
    auto renderer = engine::createOffscreenRenderer(64, 64);
    // The look is brought up to date while drawing, not in the touch handler, so each check below
    // has to draw first.
    auto draw = [&] { scene->visit(*renderer, engine::AffineTransform::identity()); };

    down(0, {640, 315});
    draw();
    EXPECT_FALSE(normal->isVisible());
    EXPECT_TRUE(pressed->isVisible());
    up(0, {640, 315});
    draw();
    EXPECT_TRUE(normal->isVisible());
    EXPECT_FALSE(pressed->isVisible());

    // The shrinking look eases 20 % of the way per drawing and the glow follows the scale.
    button->pressScale = 0.9f;
    button->swapOnPress = false;
    down(0, centre);
    draw();
    // One drawing covers 20 % of the way from 1.0 to 0.9, which gives 1 - 0.1 * 0.2 = 0.98. The
    // glow has then come 20 % of the way to full opacity: 255 * 0.2 = 51.
    EXPECT_NEAR(button->getBackGround()->getScale(), 0.98f, 1e-5);
    EXPECT_NEAR(button->getHighlight()->getOpacity(), 51, 1);
    // Easing alone would still be about 0.1 * 0.8^40 = 0.000013 away after these drawings, more
    // than EXPECT_FLOAT_EQ accepts, so the scale has to land exactly on its target.
    for (int i = 0; i < 40; ++i) draw();
    EXPECT_FLOAT_EQ(button->getBackGround()->getScale(), 0.9f);
    up(0, centre);
    draw();
    // The glow disappears with the first drawing after the release, while the background is still
    // growing back.
    EXPECT_FALSE(button->getHighlight()->isVisible());
    for (int i = 0; i < 40; ++i) draw();
    EXPECT_FLOAT_EQ(button->getBackGround()->getScale(), 1.0f);
}

TEST_F(ButtonTest, CaptionsSitOnWhatScalesAndDropBelowTheMiddle)
{
    auto swap = make(120, 50);
    engine::Label* onButton = swap->addText("GO !!!", 24, engine::Color3B{255, 200, 0}, 0);
    EXPECT_EQ(onButton->getParent(), swap.get()) << "a swapped background hides, so the caption stays on the button";
    // The middle of a 120 x 50 button is (60, 25), so the caption sits 6 below it.
    EXPECT_EQ(onButton->getPosition(), engine::Vec2(60, 19));
    EXPECT_EQ(onButton->getLocalZOrder(), 1);
    EXPECT_EQ(onButton->getColor(), (engine::Color3B{255, 200, 0}));
    EXPECT_EQ(onButton->getOutlineSize(), 0);

    auto shrinking = PictureButton::create();
    shrinking->initWithTwoPath2(box(120, 50).get(), box(120, 50).get());
    shrinking->swapOnPress = false;
    engine::Label* onBackground = shrinking->addText("OK", 24, engine::Color3B::WHITE, 2);
    EXPECT_EQ(onBackground->getParent(), shrinking->getBackGround()) << "it shrinks with the background";
    EXPECT_EQ(onBackground->getOutlineSize(), 2);
    EXPECT_FLOAT_EQ(onBackground->getAdditionalKerning(), -4);

    swap->addTextNoelStyle("PLAY", "life.png");
    engine::Label* noel = nullptr;
    engine::Node* icon = nullptr;
    // addTextNoelStyle() is not asked for its nodes here, so they are searched for: the label is
    // the one that is not the earlier caption, and the icon is recognised by its position alone.
    for (engine::Node* child : swap->getChildren()) {
        if (auto* label = dynamic_cast<engine::Label*>(child); label && label != onButton) noel = label;
        if (child->getPosition() == engine::Vec2(65, 27)) icon = child;
    }
    ASSERT_NE(noel, nullptr);
    EXPECT_NE(icon, nullptr) << "the icon sits left of the caption";
    EXPECT_FLOAT_EQ(noel->getPositionX(), 60 + 28);
    EXPECT_FLOAT_EQ(noel->getFontSize(), 32);
    EXPECT_EQ(noel->getOutlineSize(), 2);
    EXPECT_FLOAT_EQ(noel->getAdditionalKerning(), -4);
}

} // namespace
