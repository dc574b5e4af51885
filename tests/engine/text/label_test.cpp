// Labels: line breaks and wrapping, alignment, kerning, outline and glow, repaints and failures.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/io/file_utils.h"
#include "engine/log.h"
#include "engine/render/render_backend.h"
#include "engine/text/label.h"
#include "../recording_renderer.h"

namespace {

using engine::Color3B;
using engine::Color4B;
using engine::Label;
using engine::Size;
using engine::TextHAlignment;
using engine::TextVAlignment;

// The expected line counts and the tolerances for ink positions depend on this face's letter
// widths, so changing the font means checking those numbers again.
constexpr const char* kFont = "fonts/myriadprobold.ttf";

// Ink extent of a label's picture, in picture pixels (y down).
struct Ink {
    // The starting values lie outside any picture, so the first pixel found replaces all four.
    // While right is still -1 nothing has been found, and the centres mean nothing; check empty()
    // before using them.
    int left = 1 << 30, right = -1, top = 1 << 30, bottom = -1;
    bool empty() const { return right < 0; }
    float centreX() const { return (left + right) * 0.5f; }
    float centreY() const { return (top + bottom) * 0.5f; }
};

// Looks only at alpha, the fourth byte of each pixel, so the colour of the text does not matter.
// The default of 128 ignores faint edge pixels; a threshold of 1 takes in the softest glow and 250
// only the solid letters.
Ink inkOf(const engine::RgbaImage& image, uint8_t threshold = 128)
{
    Ink ink;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
            if (image.rgba[(size_t(y) * size_t(image.width) + size_t(x)) * 4 + 3] >= threshold) {
                ink.left = std::min(ink.left, x);
                ink.right = std::max(ink.right, x);
                ink.top = std::min(ink.top, y);
                ink.bottom = std::max(ink.bottom, y);
            }
    return ink;
}

class LabelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Skipping in SetUp keeps the test body from running, so a missing font shows as skipped
        // tests and not as failures. The test for a missing font at the end does not use this
        // fixture and runs either way.
        if (!engine::FileUtils::getInstance().isFileExist(kFont))
            GTEST_SKIP() << kFont << " is not in the asset folder yet (NORRIK_ASSET_DIR); build the assets first";
    }

    // Dimensions of (0, 0) mean no fixed box: the label is then as large as its text.
    static engine::RefPtr<Label> make(const std::string& text, float size = 26, Size dimensions = Size(0, 0),
                                      TextHAlignment h = TextHAlignment::LEFT, TextVAlignment v = TextVAlignment::TOP)
    {
        return Label::createWithTTF(text, kFont, size, dimensions, h, v);
    }
};

struct LineCase {
    const char* text;
    // 0 means no limit, so only newlines break the text.
    float maxLineWidth;
    int lines;
};

TEST_F(LabelTest, BreaksAtNewlinesAndWrapsToTheWidth)
{
    // Empty text has no lines at all, but an empty line between two newlines counts, so "a\n\nb"
    // has three. A single word wider than the limit is cut inside the word, here into five pieces,
    // and bytes that are not valid UTF-8 still give a line instead of a failure. The results for
    // widths 120 and 60 belong to this font at size 26.
    const LineCase cases[] = {
        {"", 0, 0},
        {"Tutorial", 0, 1},
        {"Norrik\n x   ", 0, 2},
        {"a\n\nb", 0, 3},
        {"one two three four five six", 0, 1},
        {"one two three four five six", 120, 4},
        {"Supercalifragilistic", 60, 5},
        {"\xff\xfe broken", 0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        auto label = make(c.text);
        label->setMaxLineWidth(c.maxLineWidth);
        ASSERT_TRUE(label->hasFont());
        EXPECT_EQ(label->getStringNumLines(), c.lines);
        // The height is a whole number of line heights, so empty text has height 0.
        EXPECT_FLOAT_EQ(label->getContentSize().height, c.lines * label->getLineHeight());
        if (c.maxLineWidth > 0) {
            EXPECT_LE(label->getContentSize().width, c.maxLineWidth);
        }
    }
}

TEST_F(LabelTest, WrappedLinesKeepWholeWordsAndSizeGrowsWithLines)
{
    auto one = make("Sync score");
    auto two = make("Sync\nscore");
    EXPECT_FLOAT_EQ(two->getContentSize().height, 2 * one->getContentSize().height);
    EXPECT_LT(two->getContentSize().width, one->getContentSize().width);

    // Wrapping at the width of the longer word must give the same two lines as the explicit break.
    auto wrapped = make("Sync score");
    // One unit more than the longer word leaves room for rounding, yet is too narrow for both
    // words on one line.
    wrapped->setMaxLineWidth(make("score")->getContentSize().width + 1);
    EXPECT_EQ(wrapped->getStringNumLines(), 2);
    EXPECT_EQ(wrapped->getContentSize(), two->getContentSize());

    // Without spaces as break points, the same width cuts inside the words.
    wrapped->setLineBreakWithoutSpace(true);
    EXPECT_GE(wrapped->getStringNumLines(), 2);
    // Wrapping affects only the layout; the string given back has no added line breaks.
    EXPECT_EQ(wrapped->getString(), "Sync score");
}

TEST_F(LabelTest, DimensionsFixTheBoxAndWrapInsideIt)
{
    auto label = make("The quick brown fox jumps over the lazy dog", 22, Size(340, 140));
    // With both dimensions set, the box keeps its size whatever the number of lines the text
    // needs.
    EXPECT_EQ(label->getContentSize(), Size(340, 140));
    EXPECT_GT(label->getStringNumLines(), 1);

    // Height 0: as tall as the wrapped text, as wide as the box.
    label->setDimensions(200, 0);
    EXPECT_FLOAT_EQ(label->getContentSize().width, 200);
    EXPECT_FLOAT_EQ(label->getContentSize().height, label->getStringNumLines() * label->getLineHeight());
}

struct AlignmentCase {
    TextHAlignment h;
    TextVAlignment v;
    // The ink is measured by its centre, so text at the left edge is expected slightly inside the
    // box and not at 0. In a box 400 wide, 0.05 is 20 units, and the tolerance of 0.06 allows 24
    // either way.
    float expectedX; // ink centre as a fraction of the box
    float expectedY; // from the top
};

TEST_F(LabelTest, AlignmentMovesTheLinesInsideTheBox)
{
    const AlignmentCase cases[] = {
        {TextHAlignment::LEFT, TextVAlignment::TOP, 0.05f, 0.1f},
        {TextHAlignment::CENTER, TextVAlignment::CENTER, 0.5f, 0.5f},
        {TextHAlignment::RIGHT, TextVAlignment::BOTTOM, 0.95f, 0.9f},
    };
    const Size box(400, 200);
    for (const auto& c : cases) {
        // Shows both alignments in a single number, the horizontal one in the tens and the
        // vertical one in the units.
        SCOPED_TRACE(int(c.h) * 10 + int(c.v));
        auto label = make("Hi", 26, box, c.h, c.v);
        ASSERT_NE(label->getTexture(), nullptr);
        // The label has not been drawn on a screen yet, so its picture has one pixel per unit and
        // ink positions can be divided by the box size directly.
        Ink ink = inkOf(label->getTexture()->getPixels());
        ASSERT_FALSE(ink.empty());
        EXPECT_NEAR(ink.centreX() / box.width, c.expectedX, 0.06f);
        EXPECT_NEAR(ink.centreY() / box.height, c.expectedY, 0.08f);
    }
}

TEST_F(LabelTest, EachLineIsAlignedOnItsOwn)
{
    auto label = make("WWWWWW\ni", 26, Size(0, 0), TextHAlignment::RIGHT);
    const auto& pixels = label->getTexture()->getPixels();
    // The short second line hugs the right edge that the long first line sets.
    engine::RgbaImage secondLine = pixels;
    int lineHeight = int(label->getLineHeight());
    // Clears the rows of the first line, one line height times the picture width at 4 bytes a
    // pixel. Without this, the wide first line would decide the ink extent and hide where the "i"
    // stands.
    std::fill(secondLine.rgba.begin(), secondLine.rgba.begin() + size_t(lineHeight) * size_t(pixels.width) * 4, 0);
    Ink ink = inkOf(secondLine);
    ASSERT_FALSE(ink.empty());
    EXPECT_GT(ink.left, pixels.width * 3 / 4);
}

TEST_F(LabelTest, AdditionalKerningGoesBetweenEveryPairOfLetters)
{
    const float plain = make("ROUND")->getContentSize().width;
    // Five letters have four gaps, so the width changes by four times the kerning: -4 takes away
    // 16, -2 takes away 8 and 3 adds 12. Nothing is added after the last letter.
    const float cases[][2] = {{-4, plain - 16}, {-2, plain - 8}, {3, plain + 12}};
    for (const auto& c : cases) {
        auto label = make("ROUND");
        label->setAdditionalKerning(c[0]);
        EXPECT_FLOAT_EQ(label->getContentSize().width, c[1]) << "kerning " << c[0];
        // The lines are laid out again: letters are drawn closer, not just cut off.
        Ink ink = inkOf(label->getTexture()->getPixels());
        // Both ends of the ink are pixels that belong to it, hence the + 1. The tolerance allows
        // for the blank space that the outer letters keep at their sides.
        EXPECT_NEAR(ink.right - ink.left + 1, c[1], 4.0f);
    }
}

TEST_F(LabelTest, MultiByteLettersCountAsOneLetterEach)
{
    // Spacing goes between letters, not bytes: three two-byte letters have two gaps.
    auto tight = make("\xc3\xa9\xc3\xa9\xc3\xa9");
    auto spaced = make("\xc3\xa9\xc3\xa9\xc3\xa9");
    spaced->setAdditionalKerning(10);
    // Two gaps of 10 make 20. Counting the six bytes as letters would give five gaps and 50.
    EXPECT_FLOAT_EQ(spaced->getContentSize().width - tight->getContentSize().width, 20);
    EXPECT_EQ(spaced->getStringNumLines(), 1);
}

TEST_F(LabelTest, OutlineSurroundsTheLettersInItsColour)
{
    auto plain = make("GO", 32);
    auto outlined = make("GO", 32);
    outlined->enableOutline(Color4B(0, 0, 0, 255), 2);
    // An outline of 2 adds 2 on each side, so both width and height grow by 4.
    EXPECT_FLOAT_EQ(outlined->getContentSize().width, plain->getContentSize().width + 4);
    EXPECT_FLOAT_EQ(outlined->getContentSize().height, plain->getContentSize().height + 4);

    // Counts fully opaque pixels on one side of a brightness limit. Red alone is enough to judge
    // by, since the letters are white and the outline black, and blended edge pixels with lower
    // alpha are left out.
    auto countOpaque = [](const engine::RgbaImage& image, bool dark) {
        int n = 0;
        for (size_t i = 0; i < image.rgba.size(); i += 4)
            if (image.rgba[i + 3] == 255 && (image.rgba[i] < 40) == dark) ++n;
        return n;
    };
    const auto& plainPixels = plain->getTexture()->getPixels();
    const auto& outlinedPixels = outlined->getTexture()->getPixels();
    // The plain label has no dark pixels, so any found in the other picture must come from the
    // outline.
    EXPECT_EQ(countOpaque(plainPixels, true), 0);
    EXPECT_GT(countOpaque(outlinedPixels, true), 0);
    // The white letters stay on top of their outline.
    EXPECT_GT(countOpaque(outlinedPixels, false), countOpaque(plainPixels, false) / 2);
}

TEST_F(LabelTest, GlowSpreadsASoftHaloBeyondTheText)
{
    auto label = make("Rank", 24);
    const Size content = label->getContentSize();
    label->enableGlow(Color4B(0, 0, 0, 255));
    // Unlike an outline, a glow leaves the content size alone, so turning it on does not move
    // anything placed by that size. Only the picture grows, by the margin on each side.
    EXPECT_EQ(label->getContentSize(), content);
    const float margin = label->getPictureMargin();
    ASSERT_GT(margin, 0);
    const auto& pixels = label->getTexture()->getPixels();
    EXPECT_EQ(pixels.width, int(content.width + 2 * margin));

    // The same picture is measured twice: nearly transparent pixels give the reach of the halo,
    // nearly opaque ones that of the letters.
    Ink faint = inkOf(pixels, 1);
    Ink solid = inkOf(pixels, 250);
    EXPECT_LT(faint.left, solid.left);
    EXPECT_GT(faint.bottom, solid.bottom);
    bool halfTransparent = false;
    // Starts at the first alpha byte and steps by whole pixels, looking for values between clear
    // and solid, which a soft halo must contain.
    for (size_t i = 3; i < pixels.rgba.size(); i += 4) halfTransparent |= pixels.rgba[i] > 20 && pixels.rgba[i] < 200;
    EXPECT_TRUE(halfTransparent);
}

TEST_F(LabelTest, PaintsAgainOnlyWhenTextOrStyleChange)
{
    auto label = make("12");
    // The version rises when the picture is painted again, which makes a repaint visible without
    // comparing pixels.
    const uint32_t first = label->getTexture()->getVersion();
    // These calls set values the label already has, so they must not cause a repaint.
    label->setString("12");
    label->setAdditionalKerning(0);
    label->setHorizontalAlignment(TextHAlignment::LEFT);
    EXPECT_EQ(label->getTexture()->getVersion(), first);

    label->setString("13");
    const uint32_t second = label->getTexture()->getVersion();
    EXPECT_GT(second, first);
    label->setTextColor(Color4B(255, 77, 30, 255));
    EXPECT_GT(label->getTexture()->getVersion(), second);
    // Tinting the node does not touch the picture.
    const uint32_t third = label->getTexture()->getVersion();
    // The node's colour is applied to the vertices when drawing, so the picture itself can stay as
    // it is.
    label->setColor(Color3B{10, 20, 30});
    EXPECT_EQ(label->getTexture()->getVersion(), third);
}

TEST_F(LabelTest, DrawsOneQuadTintedByItsDisplayedColourAndOpacity)
{
    auto parent = engine::Node::create();
    // Without cascading, the parent's opacity would not reach the label and the vertices would
    // keep an alpha of 255.
    parent->setCascadeOpacityEnabled(true);
    parent->setOpacity(128);
    auto label = make("Score", 32);
    label->setColor(Color3B{139, 139, 139});
    label->setAnchorPoint(engine::Vec2(0, 0));
    label->setPosition(100, 50);
    parent->addChild(label);

    testing_support::RecordingRenderer renderer;
    parent->visit(renderer, engine::AffineTransform::identity());
    ASSERT_EQ(renderer.draws.size(), 1u);
    const auto& draw = renderer.draws[0];
    EXPECT_EQ(draw.texture, label->getTexture());
    ASSERT_EQ(draw.vertices.size(), 4u);
    EXPECT_EQ(draw.indices.size(), 6u);
    // The colour is the label's own; the alpha is its full opacity scaled by the parent's: 255 ×
    // 128 / 255 = 128.
    EXPECT_EQ(draw.vertices[0].color, Color4B(139, 139, 139, 128));
    // With the anchor at (0, 0) the first vertex lies exactly on the position. The third is the
    // opposite corner, one content size further along both axes.
    EXPECT_EQ(draw.vertices[0].position, engine::Vec2(100, 50));
    EXPECT_EQ(draw.vertices[2].position,
              engine::Vec2(100 + label->getContentSize().width, 50 + label->getContentSize().height));
}

TEST_F(LabelTest, PaintsAtThePixelDensityOfTheScreenItIsDrawnOn)
{
    auto label = make("Refresh stage", 32);
    label->setAnchorPoint(engine::Vec2(0, 0));
    label->setPosition(10, 10);
    // Measured before the label is drawn, because drawing it on the denser screen replaces the
    // picture.
    const Ink designInk = inkOf(label->getTexture()->getPixels());
    const int designWidth = label->getTexture()->getWidth();

    auto screen = engine::createOffscreenRenderer(1920, 1280);
    ASSERT_NE(screen, nullptr);
    // 1920 / 960 and 1280 / 640 are both 2, so each design unit covers two screen pixels in either
    // direction.
    screen->setDesignSize(Size(960, 640));
    // A transparent background leaves the letters as the only pixels with alpha, which is what
    // inkOf looks for.
    screen->setClearColor(Color4B(0, 0, 0, 0));
    screen->beginFrame();
    label->visit(*screen, engine::AffineTransform::identity());
    // The pixels are read after the visit and before the frame is ended.
    const engine::RgbaImage frame = screen->readPixels();
    screen->endFrame();

    EXPECT_FLOAT_EQ(label->getPictureScale(), 2);
    EXPECT_NEAR(label->getTexture()->getWidth(), 2 * designWidth, 2);
    // Twice the pixels, the same size in design units: the letters span twice as many screen pixels.
    const Ink screenInk = inkOf(frame);
    ASSERT_FALSE(screenInk.empty());
    EXPECT_NEAR(screenInk.right - screenInk.left, 2 * (designInk.right - designInk.left), 6);
    // The label stands 10 units from the left, so its ink starts at twice the sum of that and the
    // ink's own inset.
    EXPECT_NEAR(screenInk.left, 2 * (10 + designInk.left), 4);
}

TEST(LabelWithoutFont, StaysAnEmptyNodeAndLogsOnce)
{
    std::vector<std::string> lines;
    // The sink refers to a local vector, so it has to be taken out before the test returns. That
    // is done right after the two labels are created, ahead of any ASSERT that could end the test
    // early.
    engine::setLogSink([&lines](const std::string& line) { lines.push_back(line); });
    engine::setLogQuiet(true);
    auto first = Label::createWithTTF("Hello", "fonts/no-such-face.ttf", 26);
    // Same missing file, different size: the single logged line shows that the report goes by path
    // and not by path and size together.
    auto second = Label::createWithTTF("Again", "fonts/no-such-face.ttf", 30);
    engine::setLogQuiet(false);
    engine::setLogSink(nullptr);

    ASSERT_NE(first, nullptr);
    EXPECT_FALSE(first->hasFont());
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("fonts/no-such-face.ttf"), std::string::npos);

    // Setters have to work without a font. The text is remembered, but there is nothing to lay
    // out, so size, line count and picture stay empty even with an outline enabled.
    first->setString("Changed");
    first->enableOutline(Color4B(0, 0, 0, 255), 2);
    EXPECT_EQ(first->getString(), "Changed");
    EXPECT_EQ(first->getContentSize(), Size(0, 0));
    EXPECT_EQ(first->getStringNumLines(), 0);
    EXPECT_EQ(first->getTexture(), nullptr);
    testing_support::RecordingRenderer renderer;
    // Visiting a label without a picture must be harmless and send nothing to the renderer.
    second->visit(renderer, engine::AffineTransform::identity());
    EXPECT_TRUE(renderer.draws.empty());
}

} // namespace
