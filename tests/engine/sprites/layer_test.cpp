// Colour and gradient layers: what they fill and how opacity and blending show.
#include <gtest/gtest.h>

#include "engine/sprites/layer_color.h"
#include "../pixel_test_support.h"

using namespace engine;
using namespace pixel_support;

namespace {

TEST(LayerColor, FillsItsRectangleFromItsPosition)
{
    auto red = LayerColor::create({255, 0, 0, 255}, 16, 16);
    RgbaImage image = drawTree(*red, 16, 16);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) ASSERT_TRUE(near(pixelAt(image, x, y), {255, 0, 0, 255})) << x << ", " << y;

    auto small = LayerColor::create({0, 255, 0, 255}, 4, 2);
    // Positions count up from the bottom while image rows count down from the top. A layer 2 high
    // at y = 2 therefore fills rows 12 and 13 of 16, and columns 8 to 11. The probes below take
    // two opposite corners and the pixels just outside.
    small->setPosition(8, 2);
    image = drawTree(*small, 16, 16);
    EXPECT_TRUE(near(pixelAt(image, 8, 13), {0, 255, 0, 255})) << "position places the lower-left corner";
    EXPECT_TRUE(near(pixelAt(image, 11, 12), {0, 255, 0, 255}));
    EXPECT_TRUE(near(pixelAt(image, 7, 13), {0, 0, 0, 255}));
    EXPECT_TRUE(near(pixelAt(image, 12, 13), {0, 0, 0, 255}));
    EXPECT_TRUE(near(pixelAt(image, 8, 14), {0, 0, 0, 255}));
}

TEST(LayerColor, ItsAlphaIsItsOpacity)
{
    // Alpha 100 of black over 200 leaves 200 × (1 - 100/255), about 122.
    auto shade = LayerColor::create({0, 0, 0, 100}, 4, 4);
    EXPECT_EQ(shade->getOpacity(), 100);
    EXPECT_EQ(shade->getColor(), (Color3B{0, 0, 0}));
    EXPECT_TRUE(near(pixelAt(drawTree(*shade, 4, 4, {200, 200, 200, 255}), 1, 1), {122, 122, 122, 255}));

    shade->setColor(Color3B{0, 0, 255});
    shade->setOpacity(255);
    EXPECT_TRUE(near(pixelAt(drawTree(*shade, 4, 4, {200, 200, 200, 255}), 1, 1), {0, 0, 255, 255}));

    // Blue is now added to the background instead of covering it, so its red and green of 200
    // survive. The background has no blue, so the sum reaches 255 without being cut off.
    shade->setBlendFunc(BlendFunc::ADDITIVE);
    EXPECT_TRUE(near(pixelAt(drawTree(*shade, 4, 4, {200, 200, 0, 255}), 1, 1), {200, 200, 255, 255}));
}

struct GradientCase {
    const char* name;
    Vec2 direction;
    // Top-left, top-right, bottom-left, bottom-right corners of a 16 × 16 layer, in the fraction
    // of the way from the start colour to the end colour.
    float corners[4];
};

// Directions have y pointing up, so (0, -1) runs down the picture. For (1, 1) the start is the
// bottom-left corner and the end the top-right one, with the other two half way. Only the
// direction of the vector counts, not its length.
const GradientCase kGradients[] = {
    {"downwards", {0, -1}, {0, 0, 1, 1}},
    {"upwards", {0, 1}, {1, 1, 0, 0}},
    {"rightwards", {1, 0}, {0, 1, 0, 1}},
    {"leftwards, any length", {-5, 0}, {1, 0, 1, 0}},
    {"diagonal", {1, 1}, {0.5f, 1, 0, 0.5f}},
    {"no direction: the start colour", {0, 0}, {0, 0, 0, 0}},
};

TEST(LayerGradient, RunsFromTheStartToTheEndAlongItsVector)
{
    const Color4B start{255, 0, 0, 255}, end{0, 0, 255, 255};
    for (const auto& c : kGradients) {
        SCOPED_TRACE(c.name);
        auto gradient = LayerGradient::create(start, end, c.direction);
        gradient->setContentSize(Size(16, 16));
        const RgbaImage image = drawTree(*gradient, 16, 16);
        // In the same order as the corners of the case, with y counted down from the top.
        const int probes[4][2] = {{0, 0}, {15, 0}, {0, 15}, {15, 15}};
        for (int i = 0; i < 4; ++i) {
            const float t = c.corners[i];
            const Color4B expected{uint8_t(255 * (1 - t)), 0, uint8_t(255 * t), 255};
            // Pixel centres lie half a pixel inside the corner, about 1/32 of the way along a
            // 16-pixel run or 8 levels of 255, so an exact corner colour needs a wide tolerance.
            EXPECT_TRUE(near(pixelAt(image, probes[i][0], probes[i][1]), expected, 24)) << "corner " << i;
        }
    }
}

TEST(LayerGradient, AFadingAdditiveGlowLightsTheEdgeOnly)
{
    // A portal's edge glow: green at opacity 120 fading to nothing, added to what is below.
    auto glow = LayerGradient::create({0, 255, 0, 120}, {0, 255, 0, 0}, Vec2(0, 1));
    glow->setContentSize(Size(8, 32));
    glow->setBlendFunc(BlendFunc::ADDITIVE);
    // The grey of 40 stays in red and blue, and green gains up to 120 at the bottom row. Half way
    // it gains about 60, and at the top almost nothing. The tolerance of 8 takes up the half-pixel
    // offsets.
    const RgbaImage image = drawTree(*glow, 8, 32, {40, 40, 40, 255});
    EXPECT_TRUE(near(pixelAt(image, 4, 31), {40, 155, 40, 255}, 8)) << "bright at the bottom edge";
    EXPECT_TRUE(near(pixelAt(image, 4, 16), {40, 98, 40, 255}, 8)) << "half way";
    EXPECT_TRUE(near(pixelAt(image, 4, 0), {40, 40, 40, 255}, 8)) << "gone at the far edge";
}

TEST(LayerGradient, OpacityAndColourTintBothEnds)
{
    // Both ends are opaque white, so the pixel shows the node's tint and opacity alone: red at 128
    // over black.
    auto gradient = LayerGradient::create({255, 255, 255, 255}, {255, 255, 255, 255});
    gradient->setContentSize(Size(4, 4));
    gradient->setColor(Color3B{255, 0, 0});
    gradient->setOpacity(128);
    EXPECT_TRUE(near(pixelAt(drawTree(*gradient, 4, 4), 1, 1), {128, 0, 0, 255}));
    // The node's opacity is still 128, so the result is black only if it multiplies the opacity of
    // the ends rather than replacing it.
    gradient->setStartOpacity(0);
    gradient->setEndOpacity(0);
    EXPECT_TRUE(near(pixelAt(drawTree(*gradient, 4, 4), 1, 1), {0, 0, 0, 255}));
}

} // namespace
