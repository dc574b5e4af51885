// The dialog frame: its size and place, its buttons, the back key, modal taps, the screens it hides
// and the backdrop.
#include "ui/dialog_frame.h"

#include <gtest/gtest.h>

#include "engine/input/event_dispatcher.h"
#include "engine/input/event_listener.h"
#include "engine/render/texture.h"
#include "engine/text/label.h"
#include "ui/picture_button.h"
#include "ui_controller_support.h"

namespace {

// Dialogs and the screens they cover are both added straight to uiLayer(), as siblings, which is
// what lets a frame find the screens it has to hide.
class DialogTest : public ui_support::ControllerTest {
protected:
    // A dialog as most tests need it: title, centred without a captured picture, and one text at
    // 38 % of the height. It has no buttons and no parent yet, so each test decides when it comes
    // on screen.
    engine::RefPtr<DialogFrame> makeDialog()
    {
        auto dialog = engine::makeRef<DialogFrame>();
        EXPECT_TRUE(dialog->initWith());
        dialog->setTitle("RUN ERROR")->setCenterDirectorAddBack(nullptr, true)->setText("Something broke", 0.38f, 22);
        return dialog;
    }
    engine::RefPtr<engine::Node> addScreen()
    {
        auto screen = engine::Node::create();
        uiLayer()->addChild(screen);
        return screen;
    }
    engine::Vec2 worldOf(DialogFrame* dialog, engine::Vec2 local) { return dialog->convertToWorldSpace(local); }
};

TEST_F(DialogTest, BackKeyAnswersWithTheLeftOrCentreButtonAndStopsThere)
{
    // The right button is created first in the first case, so the answer must come from the
    // button's type and not from the order of creation. A lone right button does not answer and
    // the frame stays open, but the key still goes no further.
    struct Case {
        const char* what;
        std::vector<BT_TYPE> buttons;
        bool closesOnTapOutside;
        const char* answer; // null: no button answers
        bool closes;
    } cases[] = {
        {"yes and no", {BT_RIGHT, BT_LEFT}, false, "left", true},   {"one button", {BT_CENTER}, false, "center", true},
        {"only a right button", {BT_RIGHT}, false, nullptr, false}, {"no buttons", {}, false, nullptr, false},
        {"a panel a tap outside closes", {}, true, nullptr, true},
    };
    for (const Case& c : cases) {
        auto screen = addScreen();
        int screenHeard = 0;
        auto screenBack = engine::EventListenerKeyboard::create();
        // The screen's listener counts releases, the same event the frame answers to, so any key
        // the frame lets through shows up here.
        screenBack->onKeyReleased = [&](engine::KeyCode, engine::Event*) { ++screenHeard; };
        input().addEventListenerWithSceneGraphPriority(screenBack, screen.get());
        engine::RefPtr<DialogFrame> dialog;
        if (c.closesOnTapOutside) {
            // As the credits are built: no buttons, closed by a tap outside.
            dialog = engine::makeRef<DialogFrame>();
            ASSERT_TRUE(dialog->initWith());
            dialog->setCenterDirectorAddBack(nullptr, false)->createTouchTouchOutToRemove();
        } else {
            dialog = makeDialog();
        }
        std::string answered;
        for (BT_TYPE type : c.buttons) {
            const char* name = type == BT_LEFT ? "left" : type == BT_RIGHT ? "right" : "center";
            dialog->createBt(
                name, type, BT_COLOR_GREEN,
                [&answered, name](DialogFrame* d) {
                    answered = name;
                    d->removeFromParent();
                },
                0);
        }
        uiLayer()->addChild(dialog);
        input().handleKeyPressed(engine::KeyCode::KEY_ESCAPE);
        input().handleKeyReleased(engine::KeyCode::KEY_ESCAPE);
        EXPECT_EQ(answered, c.answer ? c.answer : "") << c.what;
        // The test's own reference keeps the frame alive after it has removed itself, so its
        // parent can still be read.
        EXPECT_EQ(dialog->getParent() == nullptr, c.closes) << c.what;
        EXPECT_EQ(screenHeard, 0) << c.what << ": the screen below heard the key too";
        dialog->removeFromParent();
        screen->removeFromParent();
    }
}

TEST_F(DialogTest, AHiddenFrameLeavesTheBackKeyToTheScreenBelow)
{
    // The second pass hides only the panel, and the frame's own flag stays visible. The frame
    // therefore has to look at its ancestors too before it takes the key.
    for (bool hideTheFrameItself : {true, false}) {
        auto screen = addScreen();
        int screenHeard = 0;
        auto screenBack = engine::EventListenerKeyboard::create();
        screenBack->onKeyReleased = [&](engine::KeyCode, engine::Event*) { ++screenHeard; };
        input().addEventListenerWithSceneGraphPriority(screenBack, screen.get());
        // A form frame kept behind its sibling in a panel, or the panel itself put away.
        auto panel = engine::Node::create();
        uiLayer()->addChild(panel);
        // Not centred over the screen: that would hide the panel too, and the frame would keep it.
        auto dialog = engine::makeRef<DialogFrame>();
        ASSERT_TRUE(dialog->initWith());
        bool answered = false;
        dialog->createBt(
            "left", BT_LEFT, BT_COLOR_GREEN, [&answered](DialogFrame*) { answered = true; }, 0);
        panel->addChild(dialog);
        (hideTheFrameItself ? static_cast<engine::Node*>(dialog.get()) : panel.get())->setVisible(false);
        input().handleKeyPressed(engine::KeyCode::KEY_ESCAPE);
        input().handleKeyReleased(engine::KeyCode::KEY_ESCAPE);
        EXPECT_FALSE(answered) << (hideTheFrameItself ? "hidden frame" : "hidden panel");
        // The count must be exactly 1: the key reaches the screen below, and reaches it once.
        EXPECT_EQ(screenHeard, 1) << (hideTheFrameItself ? "hidden frame" : "hidden panel");
        panel->removeFromParent();
        screen->removeFromParent();
    }
}

TEST_F(DialogTest, FrameTakesItsBackgroundSizeAndSitsInTheMiddle)
{
    auto dialog = makeDialog();
    EXPECT_GT(dialog->getContentSize().width, 440) << "the background picture is missing";
    EXPECT_EQ(dialog->getAnchorPoint(), engine::Vec2(0.5f, 0.5f));
    // This is the middle of the 960 x 640 design area. With the anchor at the frame's own middle,
    // the frame is centred whatever the size of its background picture.
    EXPECT_EQ(dialog->getPosition(), engine::Vec2(480, 320));
    dialog->setTitle("LOAD DATA");
    size_t labels = 0;
    for (engine::Node* child : dialog->getChildren())
        if (dynamic_cast<engine::Label*>(child)) ++labels;
    // The two labels are the title and the text. A third would mean that setTitle() had added a
    // new label over the old one.
    EXPECT_EQ(labels, 2u) << "a second title replaces the text of the first";
    EXPECT_EQ(dialog->getTitleLabel()->getString(), "LOAD DATA");
    EXPECT_EQ(dialog->getTitleLabel()->getPosition().y, dialog->getContentSize().height - 36);
    EXPECT_FLOAT_EQ(dialog->getTextLabel()->getPosition().y, dialog->getContentSize().height * 0.38f);
}

TEST_F(DialogTest, ButtonsArePlacedByTypeAndKeepOutOfEachOther)
{
    auto dialog = makeDialog();
    const float width = dialog->getContentSize().width;
    // The extra touch margin of 20 lies on the outer side only for the left and right buttons, so
    // their hit areas do not grow towards each other. An unknown type, here 7, is placed like a
    // centre button.
    const struct {
        BT_TYPE type;
        float x;
        float marginLeft, marginRight;
    } table[] = {
        {BT_LEFT, width * 0.28f, 20, 0},
        {BT_RIGHT, width * 0.72f, 0, 20},
        {BT_CENTER, width * 0.5f, 20, 20},
        {BT_TYPE(7), width * 0.5f, 20, 20},
    };
    for (const auto& row : table) dialog->createBt("OK", row.type, BT_COLOR_GREEN, nullptr, 0);
    // Buttons are listed in the order they were created, which is why the table's row number can
    // serve as the index.
    ASSERT_EQ(dialog->getButtons().size(), 4u);
    for (size_t i = 0; i < 4; ++i) {
        PictureButton* button = dialog->getButtons()[i];
        EXPECT_FLOAT_EQ(button->getPositionX(), table[i].x) << i;
        EXPECT_FLOAT_EQ(button->getPositionY(), 18) << i;
        EXPECT_EQ(button->marginLeft, table[i].marginLeft) << i;
        EXPECT_EQ(button->marginRight, table[i].marginRight) << i;
        EXPECT_GT(button->getContentSize().width, 0) << "the button pictures are missing";
    }
}

TEST_F(DialogTest, HiddenUiComesBackWhenTheFrameGoesEvenIfItWasRemovedMeanwhile)
{
    auto screen = addScreen();
    auto panel = addScreen();
    auto alreadyHidden = addScreen();
    alreadyHidden->setVisible(false);

    auto first = makeDialog();
    uiLayer()->addChild(first);
    EXPECT_FALSE(screen->isVisible());
    EXPECT_FALSE(panel->isVisible());
    // Only the two visible screens are counted. The one hidden beforehand is not recorded, or
    // closing the frame would wrongly show it.
    EXPECT_EQ(first->getHiddenNodeCount(), 2u);
    auto addedLater = addScreen();

    auto second = makeDialog();
    // Each frame hides what is visible when it comes up. The second one thus takes the first frame
    // and the later screen, but not the screens the first already holds hidden.
    uiLayer()->addChild(second);
    EXPECT_FALSE(first->isVisible()) << "the second frame hides the first";
    EXPECT_FALSE(addedLater->isVisible());

    // The panel leaves the tree while it is hidden, so the first frame can no longer find it among
    // its siblings when it restores visibility.
    panel->removeFromParent();
    second->removeFromParent();
    // The test's reference is dropped as well before the checks, so they describe a frame that is
    // gone altogether and not just out of the tree.
    second.reset();
    EXPECT_TRUE(first->isVisible());
    EXPECT_TRUE(addedLater->isVisible());

    first->removeFromParent();
    first.reset();
    EXPECT_TRUE(screen->isVisible());
    EXPECT_TRUE(panel->isVisible()) << "restored through the reference the frame kept";
    EXPECT_FALSE(alreadyHidden->isVisible()) << "what was hidden before stays hidden";
}

TEST_F(DialogTest, AModalFrameSwallowsTapsMeantForWhatIsBelow)
{
    auto below = PictureButton::create();
    auto box = engine::Node::create();
    // The button below fills the whole 960 x 640 area, so any tap the frame lets through, wherever
    // it lands, would count as a click.
    box->setContentSize(engine::Size(960, 640));
    below->initWithTwoPath(box.get(), nullptr);
    int belowClicks = 0;
    below->callbackClick = [&](Button*) { ++belowClicks; };
    controller->getHubNode()->addChild(below, -1);
    scene->reorderChild(controller, 0);

    int closed = 0;
    auto dialog = makeDialog();
    dialog->createBt(
        "OK", BT_CENTER, BT_COLOR_GREEN,
        [&](DialogFrame* d) {
            ++closed;
            d->removeFromParent();
        },
        0);
    // The second reference lets the test read the frame's parent after the OK button has closed
    // it.
    engine::RefPtr<DialogFrame> keep = dialog;
    scene->addChild(dialog, 5);
    dialog.reset();

    // One tap falls outside the frame and one on its empty face above the button. A modal frame
    // has to stop both, and the frame step gives a click that slipped through time to be
    // delivered.
    tap({20, 20});
    tap(keep->convertToWorldSpace({keep->getContentSize().width * 0.5f, keep->getContentSize().height * 0.6f}));
    steps(1);
    EXPECT_EQ(belowClicks, 0);

    tap(keep->getButtons()[0]->convertToWorldSpace({keep->getButtons()[0]->getContentSize().width * 0.5f, 10}));
    steps(1);
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(keep->getParent(), nullptr);
    // The single sound is the OK button's. The two swallowed taps made none.
    EXPECT_EQ(clickSounds(), 1u);
    keep.reset();

    tap({20, 20});
    steps(1);
    EXPECT_EQ(belowClicks, 1) << "taps reach the screen again once the frame is gone";
}

TEST_F(DialogTest, TapOutsideClosesOnlyWhenTheTouchBeganOutside)
{
    // Where the touch began decides, and the release does not matter: a touch sliding from outside
    // onto the frame closes it, and one sliding off it does not.
    const struct {
        const char* name;
        engine::Vec2 from, to; // in the frame's own coordinates
        bool closes;
    } table[] = {
        {"outside to inside", {-30, 10}, {50, 50}, true},
        {"inside to outside", {50, 50}, {-30, 10}, false},
        {"inside", {50, 50}, {60, 60}, false},
        {"above the top edge", {50, 1000}, {50, 1000}, true},
    };
    for (const auto& row : table) {
        auto dialog = engine::makeRef<DialogFrame>();
        dialog->initWith();
        // The closing handler is requested twice with createTouch() in between, so every row also
        // checks that repeated set-up calls leave the behaviour unchanged.
        dialog->setCenter()->createTouchTouchOutToRemove()->createTouch()->createTouchTouchOutToRemove();
        uiLayer()->addChild(dialog);
        down(0, dialog->convertToWorldSpace(row.from));
        move(0, dialog->convertToWorldSpace(row.to));
        up(0, dialog->convertToWorldSpace(row.to));
        EXPECT_EQ(dialog->getParent(), uiLayer()) << row.name << ": closed from inside the touch handler";
        // Closing waits for the next frame, so that the frame is not removed while its touch is
        // still being handled.
        steps(1);
        EXPECT_EQ(dialog->getParent() == nullptr, row.closes) << row.name;
        dialog->removeFromParent();
    }
}

TEST_F(DialogTest, CountdownButtonPressesItselfLikeATapAndMayCloseTheDialog)
{
    int pressed = 0;
    auto dialog = makeDialog();
    dialog->createBt(
        "Retry", BT_CENTER, BT_COLOR_GREEN,
        [&](DialogFrame* d) {
            ++pressed;
            d->removeFromParent();
        },
        5);
    uiLayer()->addChild(dialog);
    // From here on the layer alone keeps the dialog, so the callback's removeFromParent() can
    // destroy it while its button's countdown is still being updated.
    dialog.reset();
    // Five seconds are 300 frames. At 299 the button must not have fired, and two more frames
    // cover both the end of the count and the delivery of the click.
    steps(299);
    EXPECT_EQ(pressed, 0);
    steps(2);
    EXPECT_EQ(pressed, 1);
    EXPECT_EQ(clickSounds(), 1u);
    EXPECT_TRUE(uiLayer()->getChildren().empty());
}

TEST_F(DialogTest, CapturedScreenBecomesAFullScreenBackdropBehindTheFrame)
{
    engine::RgbaImage picture;
    picture.width = 960;
    picture.height = 640;
    // Every byte is 200, because only the picture's size matters to this test.
    picture.rgba.assign(size_t(960) * 640 * 4, 200);
    auto screen = engine::Texture2D::create(picture);
    auto dialog = engine::makeRef<DialogFrame>();
    dialog->initWith();
    dialog->setCenterDirectorAddBack(screen.get(), false);
    engine::Node* backdrop = dialog->getChildren().front();
    EXPECT_LT(backdrop->getLocalZOrder(), 0);
    // The backdrop is a fifth of the captured size: 960 / 5 = 192 and 640 / 5 = 128.
    EXPECT_FLOAT_EQ(backdrop->getContentSize().width, 192);
    EXPECT_FLOAT_EQ(backdrop->getContentSize().height, 128);
    // Its own size is small, so the coverage is checked in world coordinates. The node must be
    // enlarged five times and shifted by the centred frame's offset to span exactly 0 to 960 and 0
    // to 640.
    const engine::Rect box = engine::applyToRect(backdrop->getNodeToWorldTransform(),
                                                 engine::Rect(engine::Vec2(), backdrop->getContentSize()));
    EXPECT_NEAR(box.getMinX(), 0, 0.01);
    EXPECT_NEAR(box.getMinY(), 0, 0.01);
    EXPECT_NEAR(box.getMaxX(), 960, 0.01);
    EXPECT_NEAR(box.getMaxY(), 640, 0.01);
}

} // namespace
