// A picture hanging off the surface still paints its border pixels.
#include <gtest/gtest.h>

#include "engine/render/texture.h"
#include "engine/sprites/sprite.h"
#include "../pixel_test_support.h"

using namespace engine;
using namespace pixel_support;

namespace {

struct HangingCase {
    const char* name;
    float x, y, scaleX, scaleY, rotation;
};

// Pictures that hang off the surface at awkward, fractional places and scales, so that the
// surface's borders cut them at non-integer points.
const HangingCase kHanging[] = {
    {"off the right and the top", 3.3f, 1.7f, 21.7f, 13.9f, 0},
    {"off every side", -17.3f, -11.1f, 16.1f, 11.3f, 0},
    {"turned", -200.5f, 100.25f, 23.1f, 17.9f, 17},
    {"turned the other way", -100.75f, -300.5f, 23.1f, 15.7f, -41},
};

// Every pixel on the surface's borders that a picture covers must be painted: the last row and
// column included.
TEST(SurfaceEdges, APictureHangingOffTheSurfacePaintsItsBorderPixels)
{
    const int width = 960, height = 640;
    const Color4B white{255, 255, 255, 255};
    auto texture = Texture2D::create(solidImage(64, 64, white));
    for (const auto& c : kHanging) {
        SCOPED_TRACE(c.name);
        auto sprite = Sprite::createWithTexture(texture.get());
        sprite->setAnchorPoint({0, 0});
        sprite->setPosition(c.x, c.y);
        sprite->setScale(c.scaleX, c.scaleY);
        sprite->setRotation(c.rotation);
        const RgbaImage frame = drawTree(*sprite, width, height);
        const AffineTransform toPicture = sprite->getNodeToWorldTransform().inverse();
        // Pixel (x, y) from the top; covered when its centre lies well inside the picture.
        auto covered = [&](int x, int y) {
            const Vec2 p = toPicture.apply(Vec2(float(x) + 0.5f, float(height - y) - 0.5f));
            return p.x > 1 && p.y > 1 && p.x < 63 && p.y < 63;
        };
        int checked = 0, unpainted = 0;
        auto check = [&](int x, int y) {
            if (!covered(x, y)) return;
            ++checked;
            unpainted += !near(pixelAt(frame, x, y), white);
        };
        for (int x = 0; x < width; ++x) {
            check(x, 0);
            check(x, height - 1);
        }
        for (int y = 0; y < height; ++y) {
            check(0, y);
            check(width - 1, y);
        }
        EXPECT_GT(checked, 0);
        EXPECT_EQ(unpainted, 0);
    }
}

} // namespace
