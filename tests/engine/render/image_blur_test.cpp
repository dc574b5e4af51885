// The image blur behind dialogs: softened edges, transparent neighbours and the trivial cases.
#include "engine/render/image_blur.h"

#include <gtest/gtest.h>

#include "../pixel_test_support.h"

using namespace engine;
using namespace pixel_support;

namespace {

TEST(ImageBlur, SoftensAnEdgeSymmetricallyAndKeepsFlatAreas)
{
    RgbaImage image = solidImage(40, 20, {0, 0, 0, 255});
    // White starts at column 20, so columns 19 and 20 are the pair on either side of the edge.
    paint(image, 20, 0, 20, 20, {255, 255, 255, 255});
    RgbaImage blurred = blurImage(image, 4, 4);
    ASSERT_EQ(blurred.width, 40);
    ASSERT_EQ(blurred.height, 20);
    EXPECT_TRUE(near(pixelAt(blurred, 2, 10), {0, 0, 0, 255}));
    EXPECT_TRUE(near(pixelAt(blurred, 37, 10), {255, 255, 255, 255}));
    const int left = pixelAt(blurred, 19, 10).r;
    const int right = pixelAt(blurred, 20, 10).r;
    EXPECT_GT(left, 20);
    EXPECT_LT(right, 235);
    // Black and white are spread by equal amounts, so what column 19 gains column 20 loses; the 4
    // allows for rounding.
    EXPECT_NEAR(left + right, 255, 4) << "the edge spreads evenly to both sides";
    for (int x = 1; x < 40; ++x) EXPECT_GE(pixelAt(blurred, x, 10).r, pixelAt(blurred, x - 1, 10).r) << x;
    EXPECT_EQ(pixelAt(blurred, 19, 3), pixelAt(blurred, 19, 16)) << "a vertical edge blurs the same on every row";
}

TEST(ImageBlur, TransparentNeighboursDoNotDarkenColours)
{
    RgbaImage image = solidImage(20, 20, {0, 0, 0, 0});
    paint(image, 5, 5, 10, 10, {255, 40, 40, 255});
    RgbaImage blurred = blurImage(image, 3, 3);
    const Color4B rim = pixelAt(blurred, 5, 10);
    EXPECT_LT(rim.a, 255);
    EXPECT_GT(rim.a, 0);
    // Colour has to be weighted by alpha. Averaging one opaque red pixel with one clear black one
    // would halve the red to about 127; weighted, it stays 255 and only alpha halves.
    EXPECT_TRUE(near(rim, {255, 40, 40, rim.a}, 2));
}

TEST(ImageBlur, NoRadiusOrNoSamplesGivesTheSamePicture)
{
    RgbaImage image = solidImage(8, 8, {10, 20, 30, 255});
    paint(image, 2, 2, 3, 3, {200, 100, 0, 255});
    // A zero radius, zero samples and a negative radius each turn the blur off, byte for byte.
    for (auto [radius, samples] : {std::pair{0.0f, 5}, std::pair{4.0f, 0}, std::pair{-1.0f, 3}})
        EXPECT_EQ(blurImage(image, radius, samples).rgba, image.rgba) << radius << " " << samples;
    // A 4x4 picture needs 64 bytes and this one has none, so the size of the data must be checked
    // before any pixel is read.
    RgbaImage broken;
    broken.width = 4;
    broken.height = 4;
    EXPECT_TRUE(blurImage(broken, 3, 3).rgba.empty()) << "a picture without its pixels is handed back";
}

} // namespace
