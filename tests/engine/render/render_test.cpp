// The render backend: each blend function, straight alpha and the scale from design units to
// pixels.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/render/image.h"
#include "engine/render/render_backend.h"
#include "engine/render/render_texture.h"
#include "engine/render/texture.h"
#include "engine/render/texture_cache.h"
#include "engine/sprites/sprite.h"
#include "../pixel_test_support.h"

using namespace engine;
using namespace pixel_support;

namespace {

// One textured quad covering [x0, x1] × [y0, y1] in design units.
void drawQuad(Renderer& renderer, Texture2D* texture, Rect area, Color4B color = {255, 255, 255, 255},
              BlendFunc blend = BlendFunc::ALPHA_NON_PREMULTIPLIED)
{
    // v runs against y, so the picture's top row lands on the area's upper edge. The default white
    // colour leaves the texels as they are, and with no texture the quad is filled with the colour
    // itself.
    const Vertex vertices[4] = {
        {{area.getMinX(), area.getMinY()}, color, {0, 1}},
        {{area.getMaxX(), area.getMinY()}, color, {1, 1}},
        {{area.getMaxX(), area.getMaxY()}, color, {1, 0}},
        {{area.getMinX(), area.getMaxY()}, color, {0, 0}},
    };
    static constexpr uint16_t indices[6] = {0, 1, 2, 0, 2, 3};
    renderer.drawTriangles(texture, vertices, 4, indices, 6, blend);
}

// The expected colour has straight alpha. The source weighs 128 / 255, about 0.502. Normal red is
// 200 × 0.502 + 20 × 0.498 = 110; additive red is 20 + 100 = 120; multiply red is 20 × 100.4 / 255
// + 20 × 0.498, about 18.
struct BlendCase {
    const char* name;
    BlendFunc blend;
    Color4B expected;
};

// A half-transparent (200, 100, 50) over an opaque (20, 40, 80): the picture each blend must give.
const BlendCase kBlendCases[] = {
    {"normal", BlendFunc::ALPHA_NON_PREMULTIPLIED, {110, 70, 65, 255}},
    {"premultiplied pictures look like normal ones", BlendFunc::ALPHA_PREMULTIPLIED, {110, 70, 65, 255}},
    {"additive", BlendFunc::ADDITIVE, {120, 90, 105, 255}},
    {"multiply darkens by the premultiplied colour", BlendFunc::MULTIPLY, {18, 28, 48, 255}},
    {"disabled replaces", BlendFunc::DISABLE, {200, 100, 50, 128}},
};

TEST(RenderBackend, EachBlendFunctionGivesItsPicture)
{
    // One texture with straight colours serves the whole table, the premultiplied case too, which
    // is why that row expects the same picture as the normal one.
    auto texture = Texture2D::create(solidImage(2, 2, {200, 100, 50, 128}));
    for (const auto& c : kBlendCases) {
        SCOPED_TRACE(c.name);
        // A new renderer for each case keeps one blend's result from lying under the next.
        auto renderer = createOffscreenRenderer(8, 8);
        renderer->setClearColor({20, 40, 80, 255});
        renderer->beginFrame();
        drawQuad(*renderer, texture, Rect(0, 0, 8, 8), {255, 255, 255, 255}, c.blend);
        renderer->endFrame();
        EXPECT_TRUE(near(pixelAt(renderer->readPixels(), 4, 4), c.expected));
    }
}

TEST(RenderBackend, FadedMultiplyDarkensOnlyByItsOpacity)
{
    // A white icon at opacity 100 multiplied onto grey must leave the grey alone: white times
    // anything is that thing. Straight colours would brighten it instead.
    auto white = Texture2D::create(solidImage(1, 1, {255, 255, 255, 255}));
    auto renderer = createOffscreenRenderer(4, 4);
    renderer->setClearColor({100, 100, 100, 255});
    renderer->beginFrame();
    // Premultiplied, the source is 100 in each channel: 100 × 100 / 255 + 100 × (1 - 100 / 255) =
    // 39.2 + 60.8 = 100. With straight white the first term would be 100 and the sum about 161.
    drawQuad(*renderer, white, Rect(0, 0, 4, 4), {255, 255, 255, 100}, BlendFunc::MULTIPLY);
    renderer->endFrame();
    EXPECT_TRUE(near(pixelAt(renderer->readPixels(), 1, 1), {100, 100, 100, 255}));
}

TEST(RenderBackend, ReadsStraightAlphaFromATransparentSurface)
{
    // Over a clear surface the blend leaves premultiplied red, (128, 0, 0, 128). Reading has to
    // divide by alpha again to give the expected 255.
    auto renderer = createOffscreenRenderer(4, 4);
    renderer->setClearColor({0, 0, 0, 0});
    renderer->beginFrame();
    drawQuad(*renderer, nullptr, Rect(0, 0, 4, 4), {255, 0, 0, 128});
    renderer->endFrame();
    EXPECT_TRUE(near(pixelAt(renderer->readPixels(), 2, 2), {255, 0, 0, 128}));
}

TEST(RenderBackend, ScalesDesignUnitsToPixelsWithYUp)
{
    auto renderer = createOffscreenRenderer(96, 64);
    // 480 × 320 units on 96 × 64 pixels makes five units a pixel, so the quad below covers columns
    // 0 to 47 and, with y up, rows 32 to 63.
    renderer->setDesignSize(Size(480, 320));
    renderer->beginFrame();
    drawQuad(*renderer, nullptr, Rect(0, 0, 240, 160), {255, 0, 0, 255});
    renderer->endFrame();
    // Asked through a const base reference, so the call compiles only while getPixelSize is a
    // const member of Renderer itself.
    const Renderer& plain = *renderer;
    EXPECT_EQ(plain.getPixelSize(), Size(96, 64)) << "the density is known through the plain interface";
    const RgbaImage image = renderer->readPixels();
    ASSERT_EQ(image.width, 96);
    ASSERT_EQ(image.height, 64);
    EXPECT_TRUE(near(pixelAt(image, 10, 60), {255, 0, 0, 255})) << "lower left quarter";
    // The quad's last column and top row: a scale or rounding off by one pixel shows here first.
    EXPECT_TRUE(near(pixelAt(image, 47, 32), {255, 0, 0, 255}));
    // No clear colour was set, so this also fixes the default as opaque black.
    EXPECT_TRUE(near(pixelAt(image, 10, 10), {0, 0, 0, 255})) << "upper left stays clear";
    EXPECT_TRUE(near(pixelAt(image, 60, 60), {0, 0, 0, 255})) << "lower right stays clear";
}

TEST(RenderBackend, ALetterboxedFrameDrawsInsideItsViewportBetweenBlackBars)
{
    auto renderer = createOffscreenRenderer(140, 64);
    renderer->setClearColor({0, 0, 255, 255});
    // The viewport spans columns 22 to 117 of 140, which leaves bars 22 pixels wide on both sides.
    // Design units are scaled to it and not to the surface: again five units a pixel.
    renderer->setViewport(Rect(22, 0, 96, 64));
    renderer->setDesignSize(Size(480, 320));
    renderer->beginFrame();
    EXPECT_EQ(renderer->getPixelSize(), Size(96, 64)) << "text is painted for the viewport's density";
    // An upright quad (our own blitter), a lone triangle (SDL's rasteriser) and a clip.
    drawQuad(*renderer, nullptr, Rect(0, 0, 240, 160), {255, 0, 0, 255});
    // The right angle sits in the design's top right corner, with legs of 80 units or 16 pixels.
    // The pixel checked later, (94, 1), lies well inside it.
    const Vertex triangle[3] = {{{480, 320}, {0, 255, 0, 255}, {}}, {{400, 320}, {0, 255, 0, 255}, {}},
                                {{480, 240}, {0, 255, 0, 255}, {}}};
    static constexpr uint16_t indices[3] = {0, 1, 2};
    renderer->drawTriangles(nullptr, triangle, 3, indices, 3, BlendFunc::ALPHA_NON_PREMULTIPLIED);
    // Clips are given in design units too and have to follow the viewport. This one covers columns
    // 48 to 95 and the lowest eight rows, 56 to 63, of the picture.
    renderer->pushClipRect(Rect(240, 0, 240, 40));
    drawQuad(*renderer, nullptr, Rect(0, 0, 480, 320), {255, 255, 0, 255});
    renderer->popClipRect();
    // Read before endFrame, so the draws still waiting in a batch have to be carried out first.
    // While the viewport is set, pixel (0, 0) is its corner and not the surface's.
    const RgbaImage inside = renderer->readPixels();
    renderer->endFrame();
    ASSERT_EQ(inside.width, 96) << "a capture of the screen is the picture, not the bars";
    ASSERT_EQ(inside.height, 64);
    EXPECT_TRUE(near(pixelAt(inside, 10, 60), {255, 0, 0, 255})) << "lower left quarter";
    EXPECT_TRUE(near(pixelAt(inside, 94, 1), {0, 255, 0, 255})) << "the triangle in the top right corner";
    EXPECT_TRUE(near(pixelAt(inside, 70, 60), {255, 255, 0, 255})) << "inside the clip";
    EXPECT_TRUE(near(pixelAt(inside, 70, 50), {0, 0, 255, 255})) << "above the clip: the clear colour";

    // An empty rectangle takes the viewport away, and the next read returns the whole surface with
    // the finished frame still on it.
    renderer->setViewport(Rect());
    const RgbaImage whole = renderer->readPixels();
    ASSERT_EQ(whole.width, 140);
    // The first and last columns of each bar. They are black although the clear colour is blue, so
    // clearing must stay inside the viewport.
    for (int x : {0, 21, 118, 139}) EXPECT_TRUE(near(pixelAt(whole, x, 32), {0, 0, 0, 255})) << "bar at " << x;
    // The same spots as in the capture above, moved right by the left bar's 22 pixels.
    EXPECT_TRUE(near(pixelAt(whole, 22 + 10, 60), {255, 0, 0, 255})) << "the picture sits between the bars";
    EXPECT_TRUE(near(pixelAt(whole, 22 + 70, 50), {0, 0, 255, 255}));
}

TEST(RenderBackend, NestedClipRectsIntersectAndPopBack)
{
    auto renderer = createOffscreenRenderer(20, 20);
    renderer->beginFrame();
    renderer->pushClipRect(Rect(0, 0, 10, 20));
    // Alone this clip would reach column 19. Cut by the outer one it leaves columns 5 to 9 of the
    // lower ten rows.
    renderer->pushClipRect(Rect(5, 0, 15, 10));
    drawQuad(*renderer, nullptr, Rect(0, 0, 20, 20), {255, 0, 0, 255});
    renderer->popClipRect();
    // Covers the top five pixel rows, and the outer clip cuts it to columns 0 to 9.
    drawQuad(*renderer, nullptr, Rect(0, 15, 20, 5), {0, 255, 0, 255});
    renderer->popClipRect();
    // Drawn with no clip, over the top two rows at full width, so it also covers part of the
    // green.
    drawQuad(*renderer, nullptr, Rect(0, 18, 20, 2), {0, 0, 255, 255});
    renderer->endFrame();
    const RgbaImage image = renderer->readPixels();
    EXPECT_TRUE(near(pixelAt(image, 7, 15), {255, 0, 0, 255})) << "inside both";
    EXPECT_TRUE(near(pixelAt(image, 2, 15), {0, 0, 0, 255})) << "outside the inner one";
    // Inside the inner rectangle but outside the outer one: red here would mean that the second
    // push replaced the first clip instead of narrowing it.
    EXPECT_TRUE(near(pixelAt(image, 12, 15), {0, 0, 0, 255})) << "outside the outer one";
    EXPECT_TRUE(near(pixelAt(image, 2, 3), {0, 255, 0, 255})) << "outer clip again";
    EXPECT_TRUE(near(pixelAt(image, 15, 3), {0, 0, 0, 255}));
    EXPECT_TRUE(near(pixelAt(image, 15, 0), {0, 0, 255, 255})) << "no clip left";
}

// A stretched picture cut on texel borders by the clip and by the surface edge keeps each texel
// where it belongs.
TEST(RenderBackend, AStretchedPictureCutByTheClipKeepsItsTexelsInPlace)
{
    // One colour per texel, red, green, blue and white, so a pixel's colour tells which texel it
    // came from.
    RgbaImage stripes = solidImage(4, 1, {255, 0, 0, 255});
    paint(stripes, 1, 0, 1, 1, {0, 255, 0, 255});
    paint(stripes, 2, 0, 1, 1, {0, 0, 255, 255});
    paint(stripes, 3, 0, 1, 1, {255, 255, 255, 255});
    auto picture = Texture2D::create(std::move(stripes));
    const Color4B black{0, 0, 0, 255}, green{0, 255, 0, 255}, blue{0, 0, 255, 255}, white{255, 255, 255, 255};
    // At 0 only the surface edge cuts the picture; at 12 the clip takes the green texel away as
    // well. The clip's right edge stays at 40 in both rounds.
    for (float clipLeft : {0.0f, 12.0f}) {
        SCOPED_TRACE(clipLeft);
        auto renderer = createOffscreenRenderer(40, 4);
        renderer->beginFrame();
        renderer->pushClipRect(Rect(clipLeft, 0, 40 - clipLeft, 4));
        // Each texel spans 12 pixels; the red one lies wholly left of the surface.
        drawQuad(*renderer, picture.get(), Rect(-12, 0, 48, 4));
        renderer->popClipRect();
        renderer->endFrame();
        const RgbaImage image = renderer->readPixels();
        // The checks take the first and last pixel of each 12-pixel run, where a shift of one
        // pixel would show.
        EXPECT_TRUE(near(pixelAt(image, 0, 2), clipLeft > 0 ? black : green));
        EXPECT_TRUE(near(pixelAt(image, 11, 2), clipLeft > 0 ? black : green));
        EXPECT_TRUE(near(pixelAt(image, 12, 2), blue));
        EXPECT_TRUE(near(pixelAt(image, 23, 2), blue));
        EXPECT_TRUE(near(pixelAt(image, 24, 2), white));
        EXPECT_TRUE(near(pixelAt(image, 35, 2), white));
        // The quad ends at 36, four pixels before the surface does.
        EXPECT_TRUE(near(pixelAt(image, 36, 2), black));
    }
}

// Cut inside a texel, by the surface edge on the left and the clip on the right, the stretched
// texels stay where they were: no texel grows, shrinks or moves to the cut.
TEST(RenderBackend, AStretchedPictureCutInsideATexelKeepsItsTexelsInPlace)
{
    RgbaImage stripes = solidImage(4, 1, {255, 0, 0, 255});
    paint(stripes, 1, 0, 1, 1, {0, 255, 0, 255});
    paint(stripes, 2, 0, 1, 1, {0, 0, 255, 255});
    paint(stripes, 3, 0, 1, 1, {255, 255, 255, 255});
    auto picture = Texture2D::create(std::move(stripes));
    auto renderer = createOffscreenRenderer(40, 4);
    renderer->beginFrame();
    // Two cuts fall inside texels: the surface edge leaves 4 of red's 12 pixels and the clip at 33
    // leaves 5 of white's. Stretching whole texels over the visible part would move the borders
    // between them.
    renderer->pushClipRect(Rect(0, 0, 33, 4));
    // Texels of 12 pixels from -8: red to 4, green to 16, blue to 28, white to 40.
    drawQuad(*renderer, picture.get(), Rect(-8, 0, 48, 4));
    renderer->popClipRect();
    renderer->endFrame();
    const RgbaImage image = renderer->readPixels();
    // First and last pixel of each visible run, then 33, the first pixel past the clip.
    const std::vector<std::pair<int, Color4B>> expected = {
        {0, {255, 0, 0, 255}},   {3, {255, 0, 0, 255}},       {4, {0, 255, 0, 255}},
        {15, {0, 255, 0, 255}},  {16, {0, 0, 255, 255}},      {27, {0, 0, 255, 255}},
        {28, {255, 255, 255, 255}}, {32, {255, 255, 255, 255}}, {33, {0, 0, 0, 255}},
    };
    for (const auto& [x, color] : expected) EXPECT_TRUE(near(pixelAt(image, x, 2), color)) << "x = " << x;
}

TEST(RenderBackend, AnEnormousUprightQuadFillsTheSurface)
{
    auto picture = Texture2D::create(solidImage(2, 2, {0, 200, 0, 255}));
    // 1e12 no longer fits a 32-bit integer and 1e30 not even a 64-bit one, and converting such a
    // float is undefined in C++. The quad therefore has to be cut to the surface before its edges
    // become pixel numbers. The picture has one colour, so lost precision in the texel position
    // does not matter.
    for (float reach : {1e6f, 1e12f, 1e30f}) {
        SCOPED_TRACE(reach);
        auto renderer = createOffscreenRenderer(16, 8);
        renderer->beginFrame();
        drawQuad(*renderer, picture.get(), Rect(-reach, -reach, 2 * reach, 2 * reach));
        renderer->endFrame();
        const RgbaImage image = renderer->readPixels();
        EXPECT_TRUE(near(pixelAt(image, 0, 0), {0, 200, 0, 255}));
        EXPECT_TRUE(near(pixelAt(image, 15, 7), {0, 200, 0, 255}));
    }
}

TEST(RenderBackend, AnEmptyClipDrawsNothing)
{
    auto renderer = createOffscreenRenderer(8, 8);
    renderer->beginFrame();
    renderer->pushClipRect(Rect(0, 0, 4, 4));
    // Shares no point with the first clip. The empty result has to stay a clip that shuts
    // everything out and must not be taken for having no clip.
    renderer->pushClipRect(Rect(5, 5, 2, 2));
    drawQuad(*renderer, nullptr, Rect(0, 0, 8, 8), {255, 0, 0, 255});
    renderer->endFrame();
    const RgbaImage image = renderer->readPixels();
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) ASSERT_TRUE(near(pixelAt(image, x, y), {0, 0, 0, 255}));
    // The draw is dropped before it counts as a batch.
    EXPECT_EQ(renderer->getStats().drawCalls, 0);
}

TEST(RenderBackend, RefusesIndicesPastTheVerticesWithOneLine)
{
    LogLines log;
    auto renderer = createOffscreenRenderer(8, 8);
    renderer->beginFrame();
    const Vertex vertices[3] = {{{0, 0}, {255, 0, 0, 255}, {}}, {{8, 0}, {255, 0, 0, 255}, {}},
                                {{0, 8}, {255, 0, 0, 255}, {}}};
    // With three vertices the last valid index is 2. The whole call is refused, not just the bad
    // corner, and the log gets a single line.
    const uint16_t indices[3] = {0, 1, 3};
    renderer->drawTriangles(nullptr, vertices, 3, indices, 3, BlendFunc::ALPHA_NON_PREMULTIPLIED);
    renderer->endFrame();
    EXPECT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(renderer->getStats().triangles, 0);
    // This pixel lies inside the triangle that corners 0, 1 and 2 would have made, so a call that
    // mended the index and drew would be noticed.
    EXPECT_TRUE(near(pixelAt(renderer->readPixels(), 1, 6), {0, 0, 0, 255}));
}

// The letter picks the texture and the rest the blend. CLIP draws nothing; it narrows the clip for
// the steps after it.
enum Step { A_NORMAL, A_ADDITIVE, A_PREMULTIPLIED, B_NORMAL, UNTEXTURED, CLIP };

// textureSwitches counts the first texture of a frame as a switch, so even one batch gives 1, and
// so do untextured draws.
struct BatchCase {
    const char* name;
    std::vector<Step> steps;
    int drawCalls;
    int textureSwitches;
};

// Only neighbours may merge, since the quads overlap and their order decides the picture: a, b, a
// needs three calls, not two. A change of blend or clip starts a new batch but keeps the texture,
// so calls rise while switches stay at 1.
const BatchCase kBatchCases[] = {
    {"one texture, one blend", {A_NORMAL, A_NORMAL, A_NORMAL}, 1, 1},
    {"premultiplied and normal look alike and share a batch", {A_NORMAL, A_PREMULTIPLIED}, 1, 1},
    {"a blend change splits", {A_NORMAL, A_ADDITIVE, A_NORMAL}, 3, 1},
    {"textures alternate", {A_NORMAL, B_NORMAL, A_NORMAL}, 3, 3},
    {"runs of textures", {A_NORMAL, A_NORMAL, B_NORMAL, B_NORMAL}, 2, 2},
    {"untextured draws batch together", {UNTEXTURED, UNTEXTURED}, 1, 1},
    {"a clip change splits", {A_NORMAL, CLIP, A_NORMAL}, 2, 1},
};

TEST(RenderBackend, MergesConsecutiveDrawsThatShareTextureBlendAndClip)
{
    auto a = Texture2D::create(solidImage(2, 2, {255, 0, 0, 255}));
    auto b = Texture2D::create(solidImage(2, 2, {0, 255, 0, 255}));
    // One renderer runs the whole table. The row with CLIP leaves its clip pushed and stands last,
    // so no other row draws under it; keep that in mind when adding rows.
    auto renderer = createOffscreenRenderer(16, 16);
    for (const auto& c : kBatchCases) {
        SCOPED_TRACE(c.name);
        renderer->beginFrame();
        int quads = 0;
        for (Step step : c.steps) {
            const Rect area(0, 0, 16, 16);
            switch (step) {
            case A_NORMAL: drawQuad(*renderer, a, area); break;
            case A_ADDITIVE: drawQuad(*renderer, a, area, {255, 255, 255, 255}, BlendFunc::ADDITIVE); break;
            case A_PREMULTIPLIED:
                drawQuad(*renderer, a, area, {255, 255, 255, 255}, BlendFunc::ALPHA_PREMULTIPLIED);
                break;
            case B_NORMAL: drawQuad(*renderer, b, area); break;
            case UNTEXTURED: drawQuad(*renderer, nullptr, area); break;
            // The continue belongs to the loop, not the switch, and skips the count below because
            // no quad was drawn.
            case CLIP: renderer->pushClipRect(Rect(0, 0, 8, 8)); continue;
            }
            ++quads;
        }
        renderer->endFrame();
        EXPECT_EQ(renderer->getStats().drawCalls, c.drawCalls);
        EXPECT_EQ(renderer->getStats().textureSwitches, c.textureSwitches);
        // Merging lowers the number of calls but not of triangles: each quad still brings two.
        EXPECT_EQ(renderer->getStats().triangles, quads * 2);
    }
}

TEST(RenderBackend, StatsStartAgainEachFrame)
{
    auto renderer = createOffscreenRenderer(4, 4);
    renderer->beginFrame();
    drawQuad(*renderer, nullptr, Rect(0, 0, 4, 4));
    renderer->endFrame();
    EXPECT_EQ(renderer->getStats().drawCalls, 1);
    // An empty frame: the counters survive endFrame, so they can be read after it, and go back to
    // zero with the next frame.
    renderer->beginFrame();
    renderer->endFrame();
    EXPECT_EQ(renderer->getStats().drawCalls, 0);
    EXPECT_EQ(renderer->getStats().triangles, 0);
}

TEST(RenderBackend, RedrawsATextureWhosePixelsChanged)
{
    auto texture = Texture2D::create(solidImage(2, 2, {255, 0, 0, 255}));
    auto renderer = createOffscreenRenderer(4, 4);
    // The first colour repeats what the texture holds, the second changes the pixels at the same
    // size, and the third also widens the picture to 3 × 2, so a device copy made for the old size
    // no longer fits.
    for (Color4B color : {Color4B(255, 0, 0, 255), Color4B(0, 0, 255, 255), Color4B(0, 255, 0, 255)}) {
        ASSERT_TRUE(texture->updatePixels(solidImage(color == Color4B(0, 255, 0, 255) ? 3 : 2, 2, color)));
        renderer->beginFrame();
        drawQuad(*renderer, texture, Rect(0, 0, 4, 4));
        renderer->endFrame();
        EXPECT_TRUE(near(pixelAt(renderer->readPixels(), 1, 1), color));
    }
}

TEST(RenderBackend, TexturesOutliveTheirRenderersAndServeTheNext)
{
    auto texture = Texture2D::create(solidImage(2, 2, {0, 0, 255, 255}));
    // The second round draws a texture whose first renderer is already gone, so the new one has to
    // make a device copy of its own.
    for (int round = 0; round < 2; ++round) {
        auto renderer = createOffscreenRenderer(4, 4);
        renderer->beginFrame();
        drawQuad(*renderer, texture, Rect(0, 0, 4, 4), {255, 255, 255, 255}, BlendFunc::MULTIPLY);
        // The opaque blue covers the multiplied quad, so the check reads this draw alone; the
        // first is there to use the texture with a second blend.
        drawQuad(*renderer, texture, Rect(0, 0, 4, 4));
        renderer->endFrame();
        EXPECT_TRUE(near(pixelAt(renderer->readPixels(), 2, 2), {0, 0, 255, 255}));
    }
    auto renderer = createOffscreenRenderer(4, 4);
    renderer->beginFrame();
    drawQuad(*renderer, texture, Rect(0, 0, 4, 4));
    // The frame is still open and its draw may be waiting. The renderer goes first and the texture
    // after it, and the test passes if neither step crashes.
    renderer.reset();
    texture.reset(); // its device copies belong to dead renderers: nothing may be freed twice
}

TEST(RenderBackend, DrawsATextureReleasedBeforeTheFrameEnds)
{
    auto renderer = createOffscreenRenderer(4, 4);
    renderer->beginFrame();
    {
        // The last reference held here ends with this block, before the frame does. A batch that
        // kept a bare pointer would read a dead texture when it is carried out.
        auto shortLived = Texture2D::create(solidImage(1, 1, {0, 255, 0, 255}));
        drawQuad(*renderer, shortLived, Rect(0, 0, 4, 4));
    }
    renderer->endFrame();
    EXPECT_TRUE(near(pixelAt(renderer->readPixels(), 1, 1), {0, 255, 0, 255}));
}

TEST(RenderBackend, SavesWhatItDrewAsPng)
{
    auto renderer = createOffscreenRenderer(6, 4);
    // A clear background lets the test see that alpha reaches the file: the quad fills the left
    // three columns and the other three stay transparent.
    renderer->setClearColor({0, 0, 0, 0});
    renderer->beginFrame();
    drawQuad(*renderer, nullptr, Rect(0, 0, 3, 4), {10, 200, 30, 255});
    renderer->endFrame();
    const std::string path = FileUtils::getInstance().getWritablePath() + "render_backend_saved.png";
    ASSERT_TRUE(renderer->savePng(path));
    auto image = makeRef<Image>();
    // The file is read back through Image, so size, colours and alpha pass through both writing
    // and reading.
    ASSERT_TRUE(image->initWithImageFile(path));
    EXPECT_EQ(image->getWidth(), 6);
    EXPECT_EQ(image->getHeight(), 4);
    EXPECT_TRUE(near(pixelAt(image->getRgbaImage(), 1, 1), {10, 200, 30, 255}));
    // Only alpha is compared, because a clear pixel's colour carries no meaning.
    EXPECT_EQ(pixelAt(image->getRgbaImage(), 5, 1).a, 0);
    // Reached only if the assertions above held; otherwise the file stays in the writable
    // directory.
    std::filesystem::remove(path);
}

TEST(RenderBackend, RefusesAnEmptySurface)
{
    LogLines log;
    // A width of zero and a missing window both give a null renderer and one log line each, hence
    // the two lines counted below.
    EXPECT_EQ(createOffscreenRenderer(0, 10), nullptr);
    EXPECT_EQ(createWindowRenderer(nullptr), nullptr);
    EXPECT_EQ(log.lines().size(), 2u);
}

TEST(RenderBackend, AWindowShowsWhatTheOffscreenSurfaceShows)
{
    // SDL counts how often a subsystem is started, so this call is paired with the
    // SDL_QuitSubSystem below and leaves other users of video alone.
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    SDL_Window* window = SDL_CreateWindow("render test", 0, 0, 64, 32, SDL_WINDOW_HIDDEN);
    ASSERT_NE(window, nullptr) << SDL_GetError();
    auto texture = Texture2D::create(solidImage(2, 2, {200, 100, 50, 128}));
    std::vector<RgbaImage> pictures;
    // The renderer lives for one round only, so the window's renderer is gone before the window is
    // destroyed.
    for (bool onWindow : {true, false}) {
        auto renderer = onWindow ? createWindowRenderer(window) : createOffscreenRenderer(64, 32);
        ASSERT_TRUE(renderer);
        // Fifteen units a pixel: each quad fills 32 of the 64 columns, the normal blend on the
        // left and multiply on the right.
        renderer->setDesignSize(Size(960, 480));
        renderer->setClearColor({20, 40, 80, 255});
        renderer->beginFrame();
        drawQuad(*renderer, texture, Rect(0, 0, 480, 480));
        drawQuad(*renderer, texture, Rect(480, 0, 480, 480), {255, 255, 255, 255}, BlendFunc::MULTIPLY);
        // Read before endFrame, because SDL does not promise what the back buffer holds once a
        // frame has been presented.
        pictures.push_back(renderer->readPixels());
        renderer->endFrame();
    }
    SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    ASSERT_EQ(pictures[0].width, 64);
    // One column from each half, so both blends are compared between the window and the offscreen
    // surface.
    for (int x : {10, 50}) EXPECT_TRUE(near(pixelAt(pictures[0], x, 16), pixelAt(pictures[1], x, 16))) << x;
}

TEST(Texture2D, RefusesPixelsThatDoNotMatchTheSize)
{
    LogLines log;
    RgbaImage image = solidImage(4, 4, {1, 2, 3, 4});
    // 4 × 4 pixels need 64 bytes; one fewer no longer matches the stated size.
    image.rgba.pop_back();
    EXPECT_EQ(Texture2D::create(image), nullptr);
    EXPECT_EQ(Texture2D::create(RgbaImage{}), nullptr);
    auto texture = Texture2D::create(solidImage(2, 2, {1, 2, 3, 4}));
    // A refused update must leave the texture as it was. The version is compared as well as the
    // size, since a new number would announce a change that never happened.
    const uint32_t version = texture->getVersion();
    EXPECT_FALSE(texture->updatePixels(image));
    EXPECT_EQ(texture->getVersion(), version);
    EXPECT_EQ(texture->getWidth(), 2);
}

// Stands in for a renderer's copy of a texture. It reads its flag through a pointer, so the test
// can declare the renderer dead after the copy has been handed over.
struct FakeDeviceCopy : BackendTexture {
    explicit FakeDeviceCopy(const bool* rendererGone) : rendererGone_(rendererGone) {}
    bool isOrphaned() const override { return *rendererGone_; }
    // Points at a variable of the test and does not own it.
    const bool* rendererGone_;
};

TEST(Texture2D, DropsDeviceCopiesOfDeadRenderersWhenANewOneComes)
{
    auto texture = Texture2D::create(solidImage(1, 1, {1, 2, 3, 4}));
    bool firstGone = false, secondGone = false;
    texture->setBackendTexture(1, std::make_unique<FakeDeviceCopy>(&firstGone));
    texture->setBackendTexture(2, std::make_unique<FakeDeviceCopy>(&secondGone));
    // Changing the flag tells the texture nothing: the copy is still found until the next one is
    // added.
    firstGone = true;
    EXPECT_NE(texture->getBackendTexture(1), nullptr) << "kept until a new copy is added";
    // Adding a copy is the moment when orphaned ones are dropped. This one shares the second flag,
    // which stays false, so copies 2 and 3 both remain.
    texture->setBackendTexture(3, std::make_unique<FakeDeviceCopy>(&secondGone));
    EXPECT_EQ(texture->getBackendTexture(1), nullptr);
    EXPECT_NE(texture->getBackendTexture(2), nullptr);
    EXPECT_NE(texture->getBackendTexture(3), nullptr);
}

TEST(RenderTexture, DrawsATreeIntoItsPictureAndKeepsItUntilCleared)
{
    auto target = RenderTexture::create(8, 4);
    ASSERT_TRUE(target);
    EXPECT_EQ(pixelAt(target->newImage(), 0, 0).a, 0) << "starts transparent";

    // The reference returned by create ends with this statement, so the sprite has to hold its own
    // for the texture to be there when it is drawn.
    auto left = Sprite::createWithTexture(Texture2D::create(solidImage(4, 4, {255, 0, 0, 255})).get());
    // Puts the sprite's lower left corner, instead of its centre, at its position, so it fills
    // columns 0 to 3.
    left->setAnchorPoint(Vec2(0, 0));
    // begin returns the renderer that the tree draws into, and end must follow before the picture
    // is read. begin keeps what is already there, which the second sprite relies on.
    left->visit(target->begin(), AffineTransform::identity());
    target->end();

    auto right = Sprite::createWithTexture(Texture2D::create(solidImage(4, 4, {0, 0, 255, 255})).get());
    right->setAnchorPoint(Vec2(0, 0));
    // Moves the second sprite to columns 4 to 7, beside the first, so neither hides the other.
    right->setPosition(4, 0);
    right->visit(target->begin(), AffineTransform::identity());
    target->end();

    RgbaImage image = target->newImage();
    EXPECT_TRUE(near(pixelAt(image, 1, 1), {255, 0, 0, 255})) << "earlier drawing kept";
    EXPECT_TRUE(near(pixelAt(image, 6, 1), {0, 0, 255, 255}));
    // The texture offered to sprites has to hold the same bytes as the image read back, not an
    // older state.
    EXPECT_EQ(target->getTexture()->getPixels().rgba, image.rgba);

    // Unlike begin, this wipes the earlier picture; with nothing drawn before end, the clear
    // colour is what remains.
    target->beginWithClear({0, 255, 0, 255});
    target->end();
    EXPECT_TRUE(near(pixelAt(target->newImage(), 1, 1), {0, 255, 0, 255}));
}

TEST(RenderTexture, ItsSpriteShowsThePictureOnAnotherRenderer)
{
    auto target = RenderTexture::create(4, 4);
    auto layerLike = Sprite::createWithTexture(Texture2D::create(solidImage(4, 4, {255, 255, 0, 255})).get());
    layerLike->setAnchorPoint(Vec2(0, 0));
    layerLike->visit(target->begin(), AffineTransform::identity());
    target->end();

    // The picture is centred on the node, so at (2, 2) it fills the 4 × 4 screen. Were its corner
    // there instead, it would start at column 2 and the pixel checked below would stay empty.
    target->setPosition(2, 2);
    const RgbaImage screen = drawTree(*target, 4, 4);
    EXPECT_TRUE(near(pixelAt(screen, 1, 2), {255, 255, 0, 255}));
}

TEST(RenderTexture, SavesIntoTheWritableDirectory)
{
    auto target = RenderTexture::create(3, 3);
    // Clears without a begin and end around it.
    target->clear({255, 0, 255, 255});
    // Takes a bare file name and puts it under the writable path, where the test then looks for
    // it.
    ASSERT_TRUE(target->saveToFile("render_texture_saved.png"));
    const std::string path = FileUtils::getInstance().getWritablePath() + "render_texture_saved.png";
    auto image = makeRef<Image>();
    ASSERT_TRUE(image->initWithImageFile(path));
    EXPECT_TRUE(near(pixelAt(image->getRgbaImage(), 2, 2), {255, 0, 255, 255}));
    std::filesystem::remove(path);
}

} // namespace
