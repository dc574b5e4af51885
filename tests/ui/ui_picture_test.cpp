// Draws a dialog over a running screen and the busy indicator off-screen, keeps the pictures in
// the test's writable folder for a look, and checks what a broken backdrop or frame would show.
#include <gtest/gtest.h>

#include "engine/io/file_utils.h"
#include "engine/render/render_backend.h"
#include "engine/sprites/layer_color.h"
#include "engine/text/label.h"
#include "ui/capture_screen.h"
#include "ui/dialog_frame.h"
#include "ui/loading_node.h"
#include "ui/picture_button.h"
#include "ui/text_box_ex.h"
#include "ui_controller_support.h"

namespace {

// Draws whole screens off-screen, saves them as PNG files and compares single pixels, mostly
// against an earlier frame or another spot rather than with fixed colours. A test builds its nodes
// on the UI layer, calls drawFrame for an image, save for the file, and pixelAt for the checks.
// pixelAt counts y from the bottom as node positions do, while image rows run from the top: in an
// image 640 high, y 40 is row 640 - 1 - 40 = 599. It does not check its range, so the point must
// lie inside the image.
engine::Color4B pixelAt(const engine::RgbaImage& image, int x, int yFromBottom)
{
    const int y = image.height - 1 - yFromBottom;
    const uint8_t* p = &image.rgba[(size_t(y) * image.width + x) * 4];
    return {p[0], p[1], p[2], p[3]};
}

class UiPictureTest : public ui_support::ControllerTest {
protected:
    void SetUp() override
    {
        ControllerTest::SetUp();
        renderer = engine::createOffscreenRenderer(960, 640);
        ASSERT_NE(renderer, nullptr);
        // The design size equals the renderer's size, so one unit is one pixel and node positions
        // can be handed to pixelAt unchanged.
        renderer->setDesignSize(engine::Size(960, 640));
    }
    // A screen with sharp edges: bright stripes and a title, so a blur shows.
    void buildScreen()
    {
        const engine::Color4B stripes[] = {{200, 40, 40, 255}, {40, 160, 60, 255}, {240, 220, 200, 255},
                                           {30, 60, 140, 255}};
        // Eight stripes of 120 fill the width of 960, with an edge at each multiple of 120. The
        // four colours repeat, so stripe 4, which starts at x 480, is red like stripe 0.
        for (int i = 0; i < 8; ++i) {
            auto stripe = engine::LayerColor::create(stripes[i % 4], 120, 640);
            stripe->setPosition(float(i) * 120, 0);
            uiLayer()->addChild(stripe);
        }
        auto title = engine::Label::createWithTTF("Round 3", "fonts/myriadprobold.ttf", 64);
        title->setPosition(380, 560);
        uiLayer()->addChild(title);
    }
    engine::RgbaImage drawFrame()
    {
        engine::Director::getInstance().drawScene(*renderer);
        return renderer->readPixels();
    }
    void save(const std::string& name)
    {
        // Nothing is drawn here: the file shows the frame drawn last, so save belongs right after
        // the drawFrame whose image is checked.
        renderer->savePng(engine::FileUtils::getInstance().getWritablePath() + name);
    }

    std::unique_ptr<engine::RenderBackend> renderer;
};

TEST_F(UiPictureTest, DialogOverARunningScreen)
{
    buildScreen();
    const engine::RgbaImage sharp = drawFrame();
    // Declared outside the callback, which runs only after create has returned and fills it in by
    // reference.
    engine::RefPtr<DialogFrame> dialog;
    CaptureScreen::create([&](engine::Texture2D* screen) {
        // A failed ASSERT leaves only the callback, not the test, which is why dialog is checked
        // again after the step.
        ASSERT_NE(screen, nullptr);
        dialog = engine::makeRef<DialogFrame>();
        dialog->initWith();
        dialog->setTitle("SYNC SCORE")
            ->setCenterDirectorAddBack(screen, true)
            ->setText("Log in to keep your best times on the ranking board.", 0.38f, 22)
            ->createBt("LATER", BT_LEFT, BT_COLOR_RED, nullptr, 0)
            ->createBt("SYNC", BT_RIGHT, BT_COLOR_GREEN, nullptr, 0);
        uiLayer()->addChild(dialog);
    });
    // The capture needs a drawn frame, and the step after it delivers the result; the dialog does
    // not exist before both have run.
    drawFrame();
    steps(1);
    ASSERT_NE(dialog, nullptr) << "the capture is delivered on the next frame";
    const engine::RgbaImage shown = drawFrame();
    save("dialog_over_screen.png");

    // Far from the frame, the backdrop mixes neighbouring stripes where the screen had an edge...
    const engine::Color4B edgeBefore = pixelAt(sharp, 120 - 2, 40);
    const engine::Color4B edgeAfter = pixelAt(shown, 120 - 2, 40);
    EXPECT_GT(std::abs(int(edgeAfter.g) - int(edgeBefore.g)), 20) << "the backdrop is not blurred";
    // ...but keeps the screen's colours in the middle of a wide stripe, the right way up.
    const engine::Color4B inStripe = pixelAt(shown, 60, 20);
    // The channels are compared with each other and not with 200, 40, 40, so a backdrop that is
    // evenly darkened still passes.
    EXPECT_GT(inStripe.r, inStripe.g);
    EXPECT_GT(inStripe.r, inStripe.b);
    // The frame covers the middle with its own picture, not the stripes.
    const engine::Color4B middle = pixelAt(shown, 480, 330);
    const engine::Color4B middleBefore = pixelAt(sharp, 480, 330);
    EXPECT_NE(middle, middleBefore);
}

TEST_F(UiPictureTest, CountdownDialogWithoutABackdrop)
{
    buildScreen();
    auto dialog = engine::makeRef<DialogFrame>();
    dialog->initWith();
    dialog->setTitle("Failed")
        ->setCenterDirectorAddBack(nullptr, true)
        ->setText("Back to the last tree lights?", 0.38f, 22)
        ->createBt("RETRY", BT_CENTER, BT_COLOR_GREEN, nullptr, 5);
    uiLayer()->addChild(dialog);
    steps(60);
    const engine::RgbaImage shown = drawFrame();
    save("dialog_countdown.png");
    // This point lies in the first stripe and would be a shade of red if the screen were still
    // drawn.
    EXPECT_EQ(pixelAt(shown, 20, 20), (engine::Color4B{0, 0, 0, 255})) << "no capture: the hidden screen leaves black";
}

TEST_F(UiPictureTest, BusyIndicatorOverAScreen)
{
    buildScreen();
    // Taken before the count is raised, as the checks below need the undimmed screen to compare
    // with.
    const engine::RgbaImage before = drawFrame();
    controller->increaseLoading();
    steps(70); // the dimming takes a second
    const engine::RgbaImage busy = drawFrame();
    save("busy_indicator.png");
    const engine::Color4B cornerBefore = pixelAt(before, 5, 5);
    const engine::Color4B corner = pixelAt(busy, 5, 5);
    // The corner is in the red stripe, so its red must fall from 200 to below 120. Black at the
    // full opacity of 150 out of 255 would leave about 82.
    EXPECT_LT(corner.r, cornerBefore.r * 0.6) << "the screen is dimmed";
    const engine::Color4B centre = pixelAt(busy, 480, 320);
    EXPECT_NE(centre, pixelAt(before, 480, 320)) << "the spinner shows in the middle";
    controller->decreaseLoading();
}

TEST_F(UiPictureTest, TextBoxesAndButtonLooks)
{
    auto back = engine::LayerColor::create({230, 236, 244, 255}, 960, 640);
    uiLayer()->addChild(back);
    auto name = TextBoxEx::create(engine::Size(360, 56));
    name->setPosition(480, 480);
    name->setPlaceHolder("User name");
    uiLayer()->addChild(name);
    auto password = TextBoxEx::create(engine::Size(360, 56));
    password->setPosition(480, 390);
    password->setInputFlag(engine::EditBox::InputFlag::PASSWORD);
    password->setText("secret");
    uiLayer()->addChild(password);
    auto typed = TextBoxEx::create(engine::Size(360, 56));
    typed->setPosition(480, 300);
    uiLayer()->addChild(typed);

    auto glow = PictureButton::create();
    glow->initWithOneSprite("dialog_bt_01.png");
    glow->addText("PLAY", 24, engine::Color3B::WHITE, 0);
    glow->setAnchorPoint({0.5f, 0.5f});
    glow->setPosition(330, 160);
    uiLayer()->addChild(glow);
    auto lit = PictureButton::create();
    lit->initWithLightFromSpriteFrame("dialog_bt_01.png");
    lit->addText("LIT", 24, engine::Color3B::WHITE, 2);
    lit->setAnchorPoint({0.5f, 0.5f});
    lit->setPosition(630, 160);
    uiLayer()->addChild(lit);
    drawFrame();
    // The finger stays down until the picture is saved, because the glow checked at the end
    // belongs to a held button.
    down(0, {330, 160});
    down(1, {630, 160}); // a second finger presses nothing
    // The keyboard is opened after the touches and just before the input, so the text goes to this
    // box and it is still being edited when checked.
    typed->openKeyboard();
    input().handleTextInput("Norrik the snow runner of the north");
    for (int i = 0; i < 30; ++i) drawFrame();
    const engine::RgbaImage shown = drawFrame();
    save("text_boxes_and_buttons.png");
    up(0, {330, 160});
    up(1, {630, 160});

    // The point (900, 600) is bare background, so a difference means that something is drawn at
    // the middle of the first box.
    EXPECT_NE(pixelAt(shown, 480, 480), pixelAt(shown, 900, 600)) << "the box background shows";
    EXPECT_TRUE(typed->isEditing());
    // The size is in bytes: six letters, each shown as a sign that takes three bytes in UTF-8,
    // make 18.
    EXPECT_EQ(password->getDisplayedText().size(), 6u * 3u);
    // x 230 is 100 to the left of the button's centre. Without the glow it would show the same
    // plain background as (900, 100).
    EXPECT_NE(pixelAt(shown, 330 - 100, 160), pixelAt(shown, 900, 100)) << "the glow shows around the held button";
}

} // namespace
