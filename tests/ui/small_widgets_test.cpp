// Screen capture, the blurring sprite and the nine-slice wrapper.
#include <gtest/gtest.h>

#include "engine/render/render_backend.h"
#include "engine/render/texture_cache.h"
#include "engine/sprites/layer_color.h"
#include "engine/sprites/scale9_sprite.h"
#include "ui/capture_screen.h"
#include "ui/scale9_sprite_ex.h"
#include "ui/sprite_blur.h"
#include "ui_test_support.h"

namespace {

// Checks three small widgets by looking at the pixels and sizes they produce. The capture tests
// draw the scene with a renderer and then step a frame, because the callback comes only after
// drawing. The blur and nine-slice tests feed in two-coloured pictures built in memory and compare
// the result with known rows and sizes. Pixels are read from tightly packed RGBA rows, top row
// first: in a picture 960 wide, column 10 of row 10 starts at byte (10 * 960 + 10) * 4 = 38440.
engine::Color4B texel(const engine::Texture2D* texture, int x, int yFromTop)
{
    const uint8_t* p = &texture->getPixels().rgba[(size_t(yFromTop) * texture->getWidth() + x) * 4];
    return {p[0], p[1], p[2], p[3]};
}

// Builds a picture row by row with a hard edge across the middle. With a height of 60, rows 0 to
// 29 take the top colour and 30 to 59 the bottom one; an odd height gives the extra row to the
// bottom.
engine::RgbaImage halves(int width, int height, engine::Color4B top, engine::Color4B bottom)
{
    engine::RgbaImage image;
    image.width = width;
    image.height = height;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const engine::Color4B c = y < height / 2 ? top : bottom;
            image.rgba.insert(image.rgba.end(), {c.r, c.g, c.b, c.a});
        }
    return image;
}

class SmallWidgetsTest : public ui_support::SceneTest {};

TEST_F(SmallWidgetsTest, CaptureDeliversTheDrawnFrameOnTheNextFrameTheRightWayUp)
{
    auto top = engine::LayerColor::create({220, 30, 30, 255}, 960, 320);
    // Scene coordinates grow upwards, so y = 320 puts the red layer in the upper half of the 640
    // high screen, while blue stays at the origin.
    top->setPosition(0, 320);
    scene->addChild(top);
    auto bottom = engine::LayerColor::create({30, 30, 220, 255}, 960, 320);
    scene->addChild(bottom);

    std::vector<engine::RefPtr<engine::Texture2D>> delivered;
    int calls = 0;
    // Keeps a counted reference to each texture, so the pictures can still be compared after the
    // callback has returned.
    auto keep = [&](engine::Texture2D* t) {
        ++calls;
        delivered.push_back(engine::RefPtr<engine::Texture2D>::share(t));
    };
    // Both captures are requested before the same draw, which is what lets them share one picture.
    CaptureScreen::create(keep);
    CaptureScreen::create(keep);
    auto renderer = engine::createOffscreenRenderer(960, 640);
    engine::Director::getInstance().drawScene(*renderer);
    EXPECT_EQ(calls, 0) << "never from inside the drawing";
    steps(1);
    ASSERT_EQ(calls, 2);
    ASSERT_NE(delivered[0], nullptr);
    EXPECT_EQ(delivered[0], delivered[1]) << "captures of one frame share its picture";
    EXPECT_EQ(delivered[0]->getWidth(), 960);
    EXPECT_EQ(delivered[0]->getHeight(), 640);
    EXPECT_EQ(texel(delivered[0].get(), 10, 10), (engine::Color4B{220, 30, 30, 255})) << "top row first";
    EXPECT_EQ(texel(delivered[0].get(), 10, 630), (engine::Color4B{30, 30, 220, 255}));
    // Another drawn frame, with steps after it, would raise the count if a capture stayed
    // registered after its first delivery.
    engine::Director::getInstance().drawScene(*renderer);
    steps(3);
    EXPECT_EQ(calls, 2) << "each capture calls back once";
}

TEST_F(SmallWidgetsTest, ACaptureThatCannotReadTheFrameDeliversNull)
{
    // A renderer that only counts, with no pixels behind it.
    struct Blind : engine::Renderer {
        void beginFrame() override {}
        void endFrame() override {}
        void drawTriangles(engine::Texture2D*, const engine::Vertex*, int, const uint16_t*, int,
                           engine::BlendFunc) override {}
        void pushClipRect(const engine::Rect&) override {}
        void popClipRect() override {}
        const engine::RenderStats& getStats() const override { return stats; }
        void setDesignSize(const engine::Size&) override {}
        engine::Size getDesignSize() const override { return {960, 640}; }
        void setClearColor(const engine::Color4B&) override {}
        void setClearsOnBegin(bool) override {}
        engine::RenderStats stats;
    } blind;
    bool called = false;
    // Starts from a non-null marker, so the final null can only have come from the callback. The
    // marker is compared, never dereferenced.
    engine::Texture2D* got = reinterpret_cast<engine::Texture2D*>(1);
    CaptureScreen::create([&](engine::Texture2D* t) {
        called = true;
        got = t;
    });
    engine::Director::getInstance().drawScene(blind);
    steps(1);
    EXPECT_TRUE(called);
    EXPECT_EQ(got, nullptr);
}

TEST_F(SmallWidgetsTest, BakedBlurIsReducedAndSoftAndTheLiveOneFollowsItsRadius)
{
    auto source = engine::Texture2D::create(halves(100, 60, {255, 255, 255, 255}, {0, 0, 0, 255}));
    auto baked = SpriteBlur::createSpriteStatic(source.get(), 3, 4, 4);
    ASSERT_NE(baked, nullptr);
    // Reducing by 3 turns 100 by 60 into 33.3 by 20, and the fraction is dropped.
    EXPECT_EQ(baked->getContentSize(), engine::Size(33, 20)) << "truncated to whole pixels";
    engine::Texture2D* small = baked->getTexture();
    EXPECT_GT(texel(small, 16, 2).r, 240) << "the top stays on top";
    EXPECT_LT(texel(small, 16, 18).r, 15);
    // In the 20 row result the edge lies between rows 9 and 10. Row 9 would be a plain 255 without
    // blur, so a value in between shows that black was mixed in.
    const int nearEdge = texel(small, 16, 9).r;
    EXPECT_GT(nearEdge, 60);
    EXPECT_LT(nearEdge, 250);

    auto live = SpriteBlur::createWithTexture(source.get());
    EXPECT_FLOAT_EQ(live->getBlurRadius(), 0);
    EXPECT_FLOAT_EQ(live->getBlurSampleNum(), 7);
    auto renderer = engine::createOffscreenRenderer(100, 60);
    live->visit(*renderer, engine::AffineTransform::identity());
    // Visiting with a radius of 0 must leave the source texture in place, so an unblurred sprite
    // costs no extra picture.
    EXPECT_EQ(live->getTexture(), source.get()) << "no radius, no blur";
    live->setBlurRadius(6);
    // The new radius shows in the texture only after this visit, so the checks below have to
    // follow it.
    live->visit(*renderer, engine::AffineTransform::identity());
    ASSERT_NE(live->getTexture(), source.get());
    // Row 29 is the last white row of the source. It reads 255 when sharp, and a mix with the
    // black rows below pulls it under 235.
    const int blurredEdge = texel(live->getTexture(), 50, 29).r;
    EXPECT_GT(blurredEdge, 20);
    EXPECT_LT(blurredEdge, 235);
    EXPECT_EQ(live->getContentSize(), engine::Size(100, 60));
}

TEST_F(SmallWidgetsTest, NineSliceWrapperScalesDownInsteadOfSqueezing)
{
    // Registers the picture under a made-up name, so the wrapper finds it in the cache without a
    // file on disk.
    engine::TextureCache::getInstance().addImage(halves(100, 60, {255, 0, 0, 255}, {0, 255, 0, 255}),
                                                 "test/frame_100x60.png");
    // The insets leave 20 pixel borders on every side: 20 + 60 + 20 across and 20 + 20 + 20 down.
    auto wrapper = Scale9SpriteEx::create("test/frame_100x60.png", engine::Rect(), engine::Rect(20, 20, 60, 20));
    ASSERT_NE(wrapper, nullptr);
    EXPECT_EQ(wrapper->getAnchorPoint(), engine::Vec2(0.5f, 0.5f));
    EXPECT_EQ(wrapper->getContentSize(), engine::Size(100, 60));
    // Each axis is worked out by itself. The slice never gets smaller than the 100 by 60 picture,
    // and scale makes up the rest. Asking for 80 by 120 gives a width of 100 scaled by 0.8, and a
    // height of 120 at scale 1.
    const struct {
        engine::Size asked;
        engine::Size slice;
        float scaleX, scaleY;
    } table[] = {
        {{80, 120}, {100, 120}, 0.8f, 1},
        {{200, 30}, {200, 60}, 1, 0.5f},
        {{50, 30}, {100, 60}, 0.5f, 0.5f},
        {{300, 90}, {300, 90}, 1, 1},
    };
    for (const auto& row : table) {
        wrapper->setContentSize(row.asked);
        EXPECT_EQ(wrapper->getContentSize(), row.asked);
        EXPECT_EQ(wrapper->getScale9Sprite()->getContentSize(), row.slice) << row.asked.width;
        EXPECT_FLOAT_EQ(wrapper->getScale9Sprite()->getScaleX(), row.scaleX) << row.asked.width;
        EXPECT_FLOAT_EQ(wrapper->getScale9Sprite()->getScaleY(), row.scaleY) << row.asked.width;
    }
    // Opacity and colour set on the wrapper have to reach the inner sprite, which is the one that
    // draws.
    wrapper->setOpacity(90);
    wrapper->setColor(engine::Color3B{10, 20, 30});
    EXPECT_EQ(wrapper->getScale9Sprite()->getOpacity(), 90);
    EXPECT_EQ(wrapper->getScale9Sprite()->getColor(), (engine::Color3B{10, 20, 30}));
    EXPECT_NE(wrapper->getBatchNode(), nullptr);
    engine::TextureCache::getInstance().removeTextureForKey("test/frame_100x60.png");
}

} // namespace
