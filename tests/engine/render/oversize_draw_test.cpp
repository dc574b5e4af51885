// Pictures far larger than the surface still land with every row and column in place.
#include <gtest/gtest.h>

#include "engine/render/texture.h"
#include "engine/sprites/sprite.h"
#include "../pixel_test_support.h"

namespace {

using namespace pixel_support;

// Backgrounds are often wider than the screen and hang off both sides; the software rasteriser
// must still see only what lies on the surface, or it leaves wedges undrawn (or crashes).
TEST(OversizeDraw, APictureFarWiderThanTheSurfaceCoversItWhole)
{
    struct Case {
        float width, height, x, y;
    };
    const Case cases[] = {
        {1386, 640, 480, 320},  // the start screen's backdrop, centred
        {2000, 640, 1000, 320}, // from the left edge to twice the width
        {3000, 1500, 300, 100}, // off every side
    };
    const engine::Color4B green{0, 200, 0, 255};
    for (const Case& c : cases) {
        auto texture = engine::Texture2D::create(solidImage(int(c.width), int(c.height), green));
        auto root = engine::Node::create();
        auto sprite = engine::Sprite::createWithTexture(texture);
        sprite->setPosition(c.x, c.y);
        root->addChild(sprite);
        const engine::RgbaImage frame = drawTree(*root, 960, 640);
        int wrong = 0;
        for (int y = 0; y < 640; y += 7)
            for (int x = 0; x < 960; x += 7)
                if (!near(pixelAt(frame, x, y), green)) ++wrong;
        EXPECT_EQ(wrong, 0) << c.width << "x" << c.height << " at " << c.x << "," << c.y;
    }
}

// A large picture must show each of its pixels where it belongs: the rasteriser's texture
// coordinates drift across big triangles, which once showed a wedge of the wrong rows.
TEST(OversizeDraw, ALargePictureKeepsEveryRowAndColumnInPlace)
{
    const int w = 1386, h = 640;
    engine::RgbaImage ramp = solidImage(w, h, {0, 0, 0, 255});
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* p = &ramp.rgba[(size_t(y) * w + x) * 4];
            p[0] = uint8_t(x * 255 / (w - 1));
            p[1] = uint8_t(y * 255 / (h - 1));
        }
    auto texture = engine::Texture2D::create(ramp);
    texture->setAliasTexParameters();
    auto root = engine::Node::create();
    auto sprite = engine::Sprite::createWithTexture(texture);
    sprite->setPosition(480, 320); // hangs 213 pixels off each side
    root->addChild(sprite);
    const engine::RgbaImage frame = drawTree(*root, 960, 640);
    int wrong = 0;
    for (int y = 2; y < 638; y += 9)
        for (int x = 2; x < 958; x += 9) {
            const int u = x + 213, v = y; // texture pixel under screen pixel (x, y), top row first
            const engine::Color4B expected{uint8_t(u * 255 / (w - 1)), uint8_t(v * 255 / (h - 1)), 0, 255};
            if (!near(pixelAt(frame, x, y), expected, 4)) ++wrong;
        }
    EXPECT_EQ(wrong, 0);
}

} // namespace
