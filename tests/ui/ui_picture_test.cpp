// Draws a dialog over a running screen and the busy indicator off-screen, keeps the pictures in
// the test's writable folder for a look, and checks what a broken backdrop or frame would show.
#include <gtest/gtest.h>

#include "engine/file_utils.h"
#include "engine/label.h"
#include "engine/layer_color.h"
#include "engine/render_backend.h"
#include "ui/capture_screen.h"
#include "ui/dod_irura.h"
#include "ui/loading_node.h"
#include "ui_controler_support.h"

namespace {

engine::Color4B pixelAt(const engine::RgbaImage& image, int x, int yFromBottom)
{
    const int y = image.height - 1 - yFromBottom;
    const uint8_t* p = &image.rgba[(size_t(y) * image.width + x) * 4];
    return {p[0], p[1], p[2], p[3]};
}

class UiPictureTest : public ui_support::ControlerTest {
protected:
    void SetUp() override
    {
        ControlerTest::SetUp();
        renderer = engine::createOffscreenRenderer(960, 640);
        ASSERT_NE(renderer, nullptr);
        renderer->setDesignSize(engine::Size(960, 640));
    }
    // A screen with sharp edges: bright stripes and a title, so a blur shows.
    void buildScreen()
    {
        const engine::Color4B stripes[] = {{200, 40, 40, 255}, {40, 160, 60, 255}, {240, 220, 200, 255},
                                           {30, 60, 140, 255}};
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
        renderer->savePng(engine::FileUtils::getInstance().getWritablePath() + name);
    }

    std::unique_ptr<engine::RenderBackend> renderer;
};

TEST_F(UiPictureTest, DialogOverARunningScreen)
{
    buildScreen();
    const engine::RgbaImage sharp = drawFrame();
    engine::RefPtr<DodIrura> dialog;
    CaptureScreen::create([&](engine::Texture2D* screen) {
        ASSERT_NE(screen, nullptr);
        dialog = engine::makeRef<DodIrura>();
        dialog->initWith();
        dialog->setTile("SYNC SCORE")
            ->setCenterDirectorAddBack(screen, true)
            ->setText("Log in to keep your best times on the ranking board.", 0.38f, 22)
            ->createBt("LATER", BT_LEFT, BT_COLOR_RED, nullptr, 0)
            ->createBt("SYNC", BT_RIGHT, BT_COLOR_GREEN, nullptr, 0);
        uiLayer()->addChild(dialog);
    });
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
    EXPECT_GT(inStripe.r, inStripe.g);
    EXPECT_GT(inStripe.r, inStripe.b);
    // The frame covers the middle with its own picture, not the stripes.
    const engine::Color4B middle = pixelAt(shown, 480, 330);
    const engine::Color4B middleBefore = pixelAt(sharp, 480, 330);
    EXPECT_NE(middle, middleBefore);
}

TEST_F(UiPictureTest, BusyIndicatorOverAScreen)
{
    buildScreen();
    const engine::RgbaImage before = drawFrame();
    controler->increaseLoading();
    steps(70); // the dimming takes a second
    const engine::RgbaImage busy = drawFrame();
    save("busy_indicator.png");
    const engine::Color4B cornerBefore = pixelAt(before, 5, 5);
    const engine::Color4B corner = pixelAt(busy, 5, 5);
    EXPECT_LT(corner.r, cornerBefore.r * 0.6) << "the screen is dimmed";
    const engine::Color4B centre = pixelAt(busy, 480, 320);
    EXPECT_NE(centre, pixelAt(before, 480, 320)) << "the spinner shows in the middle";
    controler->decreaseLoading();
}

} // namespace
