// A quad the software renderer copies as a rectangle shows, at every pixel centre, the texel
// under it, blended as its blend function says, for every blend, tint and stretch. The expected
// picture is worked out here in floating point, pixel by pixel.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/render/render_backend.h"
#include "engine/render/texture.h"
#include "../pixel_test_support.h"

using namespace engine;
using namespace pixel_support;

namespace {

// A picture with every alpha from clear to opaque across it and colours changing down it.
RgbaImage ramps()
{
    // The values stay inside a byte: red runs 40, 100, 160, 220 down the four rows, green falls
    // from 250 to 25 across, and blue and alpha climb by 17 a column from 0 to 255. Neighbouring
    // columns differ in alpha by 17, so a copy that lands one column off shows up.
    RgbaImage image = solidImage(16, 4, {0, 0, 0, 0});
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 16; ++x)
            paint(image, x, y, 1, 1, {uint8_t(40 + 60 * y), uint8_t(250 - 15 * x), uint8_t(17 * x), uint8_t(x * 17)});
    return image;
}

Vertex corner(float x, float y, float u, float v, Color4B tint) { return {{x, y}, tint, {u, v}}; }

// Opaque, so its premultiplied form is the colour itself and additive and multiply results keep
// alpha 255.
const Color4B kBackground{30, 120, 200, 255};

// Draws the quad once on a fresh 48 × 24 renderer. No design size is set, and the expectations
// count one unit as one pixel.
RgbaImage drawOver(Texture2D* texture, Rect area, Color4B tint, BlendFunc blend)
{
    auto renderer = createOffscreenRenderer(48, 24);
    renderer->setClearColor(kBackground);
    renderer->beginFrame();
    // Texture v is 1 at the area's lower edge and 0 at its upper one: positions have y up while
    // picture row 0 is the top row.
    const Vertex v[4] = {corner(area.getMinX(), area.getMinY(), 0, 1, tint),
                         corner(area.getMaxX(), area.getMinY(), 1, 1, tint),
                         corner(area.getMaxX(), area.getMaxY(), 1, 0, tint),
                         corner(area.getMinX(), area.getMaxY(), 0, 0, tint)};
    // The two triangles share the diagonal from corner 0 to corner 2, so together they form the
    // upright rectangle.
    static constexpr uint16_t indices[6] = {0, 1, 2, 0, 2, 3};
    renderer->drawTriangles(texture, v, 4, indices, 6, blend);
    renderer->endFrame();
    return renderer->readPixels();
}

// Pixels are compared in this form because the colour of a clear pixel means nothing: with alpha 0
// it becomes (0, 0, 0, 0) whatever its colour bytes were.
struct Premultiplied {
    float r, g, b, a; // 0..255, colour × alpha
};

// For example (200, 100, 50, 128) becomes about (100.4, 50.2, 25.1, 128).
Premultiplied premultiplied(Color4B c) { return {c.r * c.a / 255.0f, c.g * c.a / 255.0f, c.b * c.a / 255.0f, float(c.a)}; }

// What the pixel must be: the tinted texel put over the background by the blend.
Premultiplied expectedPixel(Color4B texel, Color4B tint, const BlendFunc& blend)
{
    // The tint multiplies the straight colours before blending. Integer division rounds down:
    // alpha 17 under tint alpha 140 is 9, not 9.33. The tolerance in the test has to cover such
    // steps.
    const Color4B tinted{uint8_t(texel.r * tint.r / 255), uint8_t(texel.g * tint.g / 255),
                         uint8_t(texel.b * tint.b / 255), uint8_t(texel.a * tint.a / 255)};
    const Premultiplied s = premultiplied(tinted), d = premultiplied(kBackground);
    // The share of the background that still shows: 1 under a clear texel, 0 under an opaque one.
    const float keep = 1 - s.a / 255;
    // Replaces the background, alpha included, so this blend can leave pixels that are not opaque.
    if (blend == BlendFunc::DISABLE) return s;
    // Sums stop at 255. The last texel of the bottom row, (220, 25, 255, 255), over the background
    // gives (250, 145, 255), the blue sum of 455 being cut.
    if (blend == BlendFunc::ADDITIVE)
        return {std::min(255.0f, d.r + s.r), std::min(255.0f, d.g + s.g), std::min(255.0f, d.b + s.b), d.a};
    // The second term stops a clear or faded texel from darkening. With source alpha 0 the first
    // term is 0 and the background comes back whole; white at any alpha also leaves it unchanged.
    if (blend == BlendFunc::MULTIPLY)
        return {d.r * s.r / 255 + d.r * keep, d.g * s.g / 255 + d.g * keep, d.b * s.b / 255 + d.b * keep, d.a};
    // Ordinary source-over. The source colour is already multiplied by its alpha, so only the
    // background is scaled here.
    return {s.r + d.r * keep, s.g + d.g * keep, s.b + d.b * keep, s.a + d.a * keep};
}

struct CopyCase {
    // Becomes the end of the test's name, so it must be unique and made of letters, digits or
    // underscores, as GoogleTest demands.
    std::string name;
    BlendFunc blend;
    Color4B tint;
    Rect area;
};

class QuadCopyTest : public ::testing::TestWithParam<CopyCase> {};

TEST_P(QuadCopyTest, EveryPixelShowsItsTexelBlended)
{
    const RgbaImage picture = ramps();
    // Hands over a copy, since the original is still needed to work out the expected texels.
    auto texture = Texture2D::create(RgbaImage(picture));
    const CopyCase& c = GetParam();
    const RgbaImage drawn = drawOver(texture.get(), c.area, c.tint, c.blend);
    ASSERT_EQ(drawn.width, 48);
    ASSERT_EQ(drawn.height, 24);
    // Pixel rows count from the top but the area's y counts from the bottom, so the first row is
    // found from its upper edge: kStretched ends at y 18, which gives row 24 - 18 = 6.
    const float left = c.area.getMinX(), top = float(drawn.height) - c.area.getMaxY();
    for (int y = 0; y < drawn.height; ++y)
        for (int x = 0; x < drawn.width; ++x) {
            // The half takes the pixel's centre. In kStretched, pixel x = 4 gives u = 2.5 / 32,
            // and times 16 that is 1.25, so column 1.
            const float u = (float(x) + 0.5f - left) / c.area.size.width;
            const float v = (float(y) + 0.5f - top) / c.area.size.height;
            // The upper bounds are left out, which keeps the texel indices below within 0 to 15
            // and 0 to 3.
            const bool inside = u >= 0 && u < 1 && v >= 0 && v < 1;
            const Premultiplied want =
                inside ? expectedPixel(pixelAt(picture, int(u * 16), int(v * 4)), c.tint, c.blend)
                       : premultiplied(kBackground);
            const Premultiplied got = premultiplied(pixelAt(drawn, x, y));
            const float off = std::max({std::abs(got.r - want.r), std::abs(got.g - want.g),
                                        std::abs(got.b - want.b), std::abs(got.a - want.a)});
            // The limit is in steps of 0 to 255. The assertion ends the test at the first bad
            // pixel, so a broken blend does not print up to 1152 failures.
            ASSERT_LE(off, 3.0f) << "at " << x << ", " << y << ": got " << got.r << " " << got.g << " " << got.b
                                 << " " << got.a << ", want " << want.r << " " << want.g << " " << want.b << " "
                                 << want.a;
        }
}

// As large as the picture, so one texel fills one pixel.
const Rect kOneToOne(4, 4, 16, 4);
// Each texel covers two pixels across and four down.
const Rect kStretched(2, 2, 32, 16);

INSTANTIATE_TEST_SUITE_P(
    Blends, QuadCopyTest,
    ::testing::Values(CopyCase{"Normal", BlendFunc::ALPHA_NON_PREMULTIPLIED, {255, 255, 255, 255}, kOneToOne},
                      CopyCase{"NormalStretched", BlendFunc::ALPHA_NON_PREMULTIPLIED, {255, 255, 255, 255}, kStretched},
                      CopyCase{"NormalTintedAndFaded", BlendFunc::ALPHA_NON_PREMULTIPLIED, {250, 90, 160, 140}, kStretched},
                      CopyCase{"Additive", BlendFunc::ADDITIVE, {255, 255, 255, 255}, kStretched},
                      CopyCase{"AdditiveTinted", BlendFunc::ADDITIVE, {100, 200, 255, 180}, kOneToOne},
                      CopyCase{"Multiply", BlendFunc::MULTIPLY, {255, 255, 255, 255}, kStretched},
                      CopyCase{"Disabled", BlendFunc::DISABLE, {255, 255, 255, 255}, kOneToOne},
                      CopyCase{"DisabledTinted", BlendFunc::DISABLE, {128, 255, 64, 255}, kStretched}),
    [](const ::testing::TestParamInfo<CopyCase>& caseInfo) { return caseInfo.param.name; });


// A picture drawn again is blended from texels prepared on its first draw, along other code
// (whole rows copied, a stretched row gathered once for all the pixel rows it covers, a fade
// applied two channels at a time). The second frame must show what the first showed: the same
// pixels where nothing tints them, and within a rounding step where a tint or fade does.
struct RepeatCase {
    std::string name;
    BlendFunc blend;
    Color4B tint;
    Rect area;
    bool mirrored;
};

class RepeatedDrawTest : public ::testing::TestWithParam<RepeatCase> {};

TEST_P(RepeatedDrawTest, ASecondFrameShowsTheSamePixelsAsTheFirst)
{
    const RepeatCase& c = GetParam();
    // Texture and renderer are made once, outside the loop, so that what the first frame prepared
    // is still there for the later ones.
    auto texture = Texture2D::create(ramps());
    auto renderer = createOffscreenRenderer(48, 24);
    renderer->setClearColor(kBackground);
    // Mirroring swaps only the u coordinates: the corners stay in place and the left edge shows
    // the picture's last column.
    const float u0 = c.mirrored ? 1.0f : 0.0f, u1 = 1 - u0;
    const Vertex v[4] = {corner(c.area.getMinX(), c.area.getMinY(), u0, 1, c.tint),
                         corner(c.area.getMaxX(), c.area.getMinY(), u1, 1, c.tint),
                         corner(c.area.getMaxX(), c.area.getMaxY(), u1, 0, c.tint),
                         corner(c.area.getMinX(), c.area.getMaxY(), u0, 0, c.tint)};
    static constexpr uint16_t indices[6] = {0, 1, 2, 0, 2, 3};
    // One first draw and two repeats, both held against the first.
    RgbaImage frames[3];
    for (RgbaImage& frame : frames) {
        renderer->beginFrame();
        renderer->drawTriangles(texture.get(), v, 4, indices, 6, c.blend);
        renderer->endFrame();
        frame = renderer->readPixels();
    }
    // A fade alone, such as (255, 255, 255, 150), counts as a tint too, because it also changes
    // the texels on their way to the surface.
    const bool tinted = c.tint.r != 255 || c.tint.g != 255 || c.tint.b != 255 || c.tint.a != 255;
    const int tolerance = tinted ? 2 : 0;
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 48; ++x) {
            const Premultiplied first = premultiplied(pixelAt(frames[0], x, y));
            for (int f = 1; f < 3; ++f) {
                const Premultiplied again = premultiplied(pixelAt(frames[f], x, y));
                const float off = std::max({std::abs(again.r - first.r), std::abs(again.g - first.g),
                                            std::abs(again.b - first.b), std::abs(again.a - first.a)});
                // The extra 0.01 only absorbs floating point error. On an opaque pixel a single
                // step in one colour is already 1.0, so the untinted cases have to match exactly
                // there.
                ASSERT_LE(off, float(tolerance) + 0.01f) << "frame " << f << " at " << x << ", " << y;
            }
        }
    // Without this the test would pass if no frame drew anything, since blank frames equal each
    // other.
    EXPECT_NE(frames[0].rgba, solidImage(48, 24, kBackground).rgba) << "the quad was drawn";
}

// Each texel is a block of 2 × 2 pixels.
const Rect kDoubled(3, 1, 32, 8);
// A texel is 2.5 pixels wide and 2.75 high, so columns and rows alternate between covering two and
// three pixels.
const Rect kStretchedUnevenly(1, 3, 40, 11);

// The two cut cases split a texel. From x = -1 the first texel spans -1 to 1 and loses its left
// half; from x = 21 the fourteenth spans 47 to 49 and loses its right half at the surface edge,
// 48.
INSTANTIATE_TEST_SUITE_P(
    Paths, RepeatedDrawTest,
    ::testing::Values(RepeatCase{"Normal", BlendFunc::ALPHA_NON_PREMULTIPLIED, {255, 255, 255, 255}, kOneToOne, false},
                      RepeatCase{"NormalDoubled", BlendFunc::ALPHA_NON_PREMULTIPLIED, {255, 255, 255, 255}, kDoubled, false},
                      RepeatCase{"NormalMirroredUneven", BlendFunc::ALPHA_NON_PREMULTIPLIED, {255, 255, 255, 255},
                                 kStretchedUnevenly, true},
                      RepeatCase{"NormalDoubledCutAtTheEdge", BlendFunc::ALPHA_NON_PREMULTIPLIED, {255, 255, 255, 255},
                                 Rect(-1, 1, 32, 8), false},
                      RepeatCase{"NormalDoubledCutAtTheRightEdge", BlendFunc::ALPHA_NON_PREMULTIPLIED, {255, 255, 255, 255},
                                 Rect(21, 1, 32, 8), false},
                      RepeatCase{"NormalFadedDoubled", BlendFunc::ALPHA_NON_PREMULTIPLIED, {255, 255, 255, 150}, kDoubled, false},
                      RepeatCase{"PremultipliedFaded", BlendFunc::ALPHA_PREMULTIPLIED, {255, 255, 255, 150}, kStretchedUnevenly, false},
                      RepeatCase{"NormalTinted", BlendFunc::ALPHA_NON_PREMULTIPLIED, {250, 90, 160, 140}, kStretchedUnevenly, false},
                      RepeatCase{"AdditiveFadedDoubled", BlendFunc::ADDITIVE, {255, 255, 255, 120}, kDoubled, false},
                      RepeatCase{"Additive", BlendFunc::ADDITIVE, {255, 255, 255, 255}, kOneToOne, true},
                      RepeatCase{"Disabled", BlendFunc::DISABLE, {255, 255, 255, 255}, kOneToOne, false},
                      RepeatCase{"DisabledDoubled", BlendFunc::DISABLE, {255, 255, 255, 255}, kDoubled, false},
                      RepeatCase{"DisabledTintedUneven", BlendFunc::DISABLE, {128, 255, 64, 255}, kStretchedUnevenly, true}),
    [](const ::testing::TestParamInfo<RepeatCase>& caseInfo) { return caseInfo.param.name; });

} // namespace
