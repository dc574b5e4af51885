// Nine-slice sprites: corners kept, borders stretched and shrunk, insets, tinting and missing
// pictures.
#include <gtest/gtest.h>

#include "engine/render/texture_cache.h"
#include "engine/sprites/scale9_sprite.h"
#include "engine/sprites/sprite_batch_node.h"
#include "../pixel_test_support.h"

using namespace engine;
using namespace pixel_support;

namespace {

// Each corner has its own colour, so a slice that is swapped, mirrored or turned shows up in a
// single probe.
constexpr Color4B TL{255, 0, 0, 255}, TR{0, 255, 0, 255}, BL{0, 0, 255, 255}, BR{255, 255, 0, 255};
constexpr Color4B EDGE{128, 128, 128, 255}, CENTRE{255, 255, 255, 255};

// A 9 × 9 frame picture: 3 × 3 corners in their own colours, grey edges, a white centre.
RgbaImage framePicture()
{
    // The grey fill comes first; what the later paints leave of it becomes the four edge strips.
    RgbaImage image = solidImage(9, 9, EDGE);
    paint(image, 0, 0, 3, 3, TL);
    paint(image, 6, 0, 3, 3, TR);
    paint(image, 0, 6, 3, 3, BL);
    paint(image, 6, 6, 3, 3, BR);
    paint(image, 3, 3, 3, 3, CENTRE);
    return image;
}

// Draws the nine-slice with its lower-left corner at the surface's.
RgbaImage drawAt(Scale9Sprite& sprite, int width, int height)
{
    // The probes count on the sprite filling the surface from its corner, so the anchor must not
    // shift it.
    sprite.setAnchorPoint(Vec2(0, 0));
    return drawTree(sprite, width, height);
}

TEST(Scale9Sprite, StretchingKeepsTheCornersAndStretchesTheRest)
{
    auto texture = Texture2D::create(framePicture());
    auto frame = SpriteFrame::create(texture.get(), Rect(0, 0, 9, 9));
    auto sprite = Scale9Sprite::createWithSpriteFrame(frame.get(), Rect(3, 3, 3, 3));
    // With 3-pixel borders the middle grows from 3 × 3 to 24 × 15, covering columns 3 to 26 and
    // rows 3 to 17.
    sprite->setContentSize(Size(30, 21));
    const RgbaImage image = drawAt(*sprite, 30, 21);

    // Many probes sit right beside a seam, such as columns 2 and 3 or 26 and 27, to catch a border
    // of the wrong width or colours bleeding from one slice into the next.
    const struct {
        int x, y;
        Color4B expected;
    } probes[] = {
        {1, 1, TL}, {2, 2, TL}, {28, 1, TR}, {27, 2, TR}, {1, 19, BL}, {2, 18, BL}, {28, 19, BR}, {27, 18, BR},
        {3, 1, EDGE}, {15, 1, EDGE}, {26, 1, EDGE}, {15, 19, EDGE}, {1, 10, EDGE}, {28, 10, EDGE},
        {3, 3, CENTRE}, {15, 10, CENTRE}, {26, 17, CENTRE},
    };
    for (const auto& p : probes)
        EXPECT_TRUE(near(pixelAt(image, p.x, p.y), p.expected)) << "at " << p.x << ", " << p.y;
}

TEST(Scale9Sprite, BordersShrinkTogetherWhenTheContentIsSmaller)
{
    auto texture = Texture2D::create(framePicture());
    auto frame = SpriteFrame::create(texture.get(), Rect(0, 0, 9, 9));
    auto sprite = Scale9Sprite::createWithSpriteFrame(frame.get(), Rect(3, 3, 3, 3));
    // The left and right borders need 6 pixels but only 4 are there, so each shrinks to 2. Columns
    // 0 and 1 show the left corner, 2 and 3 the right, and nothing remains for the middle.
    sprite->setContentSize(Size(4, 18));
    const RgbaImage image = drawAt(*sprite, 4, 18);
    EXPECT_TRUE(near(pixelAt(image, 0, 0), TL));
    EXPECT_TRUE(near(pixelAt(image, 1, 1), TL));
    EXPECT_TRUE(near(pixelAt(image, 3, 1), TR));
    EXPECT_TRUE(near(pixelAt(image, 0, 16), BL));
    EXPECT_TRUE(near(pixelAt(image, 1, 8), EDGE)) << "no centre left across";
}

// Cap insets give the stretchable centre as a rectangle measured from the picture's top-left
// corner; the four numbers are the borders expected around it, in picture pixels.
struct InsetCase {
    const char* name;
    Size picture;
    Rect capInsets;
    float left, top, right, bottom;
};

// The right border is what is left after the centre: 100 - 40 - 1 = 59. A zero width or height
// gives thirds for that axis only, so 30 wide makes 10 and 10 while the other axis keeps 2 and 12
// - 2 - 3 = 7. In the last case x = 25 is cut to 20, leaving no right border, and rows -2 to 2 are
// cut to 0 to 2, which leaves 8 below.
const InsetCase kInsets[] = {
    {"a one-pixel centre", Size(100, 100), Rect(40, 46, 1, 1), 40, 46, 59, 53},
    {"the zero rectangle means thirds", Size(30, 12), Rect(), 10, 4, 10, 4},
    {"a zero width means thirds across only", Size(30, 12), Rect(5, 2, 0, 3), 10, 2, 10, 7},
    {"a zero height means thirds down only", Size(30, 12), Rect(5, 2, 4, 0), 5, 4, 21, 4},
    {"insets past the picture are cut back", Size(20, 10), Rect(25, -2, 3, 4), 20, 0, 0, 8},
};

TEST(Scale9Sprite, CapInsetsBecomeFourBorders)
{
    for (const auto& c : kInsets) {
        SCOPED_TRACE(c.name);
        auto texture = Texture2D::create(solidImage(int(c.picture.width), int(c.picture.height), CENTRE));
        // The handle to the frame is a temporary that ends with this statement, so the sprite must
        // keep whatever it needs from it.
        auto sprite = Scale9Sprite::createWithSpriteFrame(SpriteFrame::create(texture.get(), Rect(Vec2(), c.picture)).get(),
                                                          c.capInsets);
        EXPECT_FLOAT_EQ(sprite->getInsetLeft(), c.left);
        EXPECT_FLOAT_EQ(sprite->getInsetTop(), c.top);
        EXPECT_FLOAT_EQ(sprite->getInsetRight(), c.right);
        EXPECT_FLOAT_EQ(sprite->getInsetBottom(), c.bottom);
        EXPECT_EQ(sprite->getOriginalSize(), c.picture);
        // Until a content size is set, the sprite is as large as its picture.
        EXPECT_EQ(sprite->getContentSize(), c.picture);
    }
}

TEST(Scale9Sprite, SingleInsetsMoveOneBorder)
{
    auto texture = Texture2D::create(framePicture());
    auto sprite = Scale9Sprite::createWithSpriteFrame(SpriteFrame::create(texture.get(), Rect(0, 0, 9, 9)).get(),
                                                      Rect(3, 3, 3, 3));
    // All four borders start at 3. With left 1 and bottom 2 the centre becomes 9 - 1 - 3 = 5 wide
    // and 9 - 3 - 2 = 4 high, while its top stays at 3.
    sprite->setInsetLeft(1);
    sprite->setInsetBottom(2);
    EXPECT_EQ(sprite->getCapInsets(), Rect(1, 3, 5, 4));
    sprite->setContentSize(Size(20, 20));
    const RgbaImage image = drawAt(*sprite, 20, 20);
    // Picture columns 1 to 5 now stretch over 16 pixels, so column 4 of the result still comes
    // from column 2 of the picture, inside the old corner. On the bottom row that is the blue
    // corner, but row 12 comes from picture row 5, which is grey edge.
    EXPECT_TRUE(near(pixelAt(image, 0, 0), TL));
    EXPECT_TRUE(near(pixelAt(image, 1, 0), TL)) << "what was the left corner now stretches along the top";
    EXPECT_TRUE(near(pixelAt(image, 4, 19), BL)) << "the bottom border is two rows of the picture";
    EXPECT_TRUE(near(pixelAt(image, 4, 12), EDGE)) << "and no more";
}

TEST(Scale9Sprite, RotatedFramesSliceLikeTheirPicture)
{
    // The frame picture stored a quarter-turn clockwise: its top-left corner is the region's top-right.
    RgbaImage atlas = solidImage(9, 9, EDGE);
    // Turned clockwise, the picture's top-left goes to the region's top-right, top-right to
    // bottom-right, bottom-right to bottom-left and bottom-left to top-left.
    paint(atlas, 6, 0, 3, 3, TL);
    paint(atlas, 6, 6, 3, 3, TR);
    paint(atlas, 0, 0, 3, 3, BL);
    paint(atlas, 0, 6, 3, 3, BR);
    paint(atlas, 3, 3, 3, 3, CENTRE);
    auto texture = Texture2D::create(atlas);
    auto frame = SpriteFrame::create(texture.get(), Rect(0, 0, 9, 9), true, Vec2(), Size(9, 9));
    // The insets are equal on all sides, so a mistake in handling the turn shows in the corner
    // colours and not in the border widths.
    auto sprite = Scale9Sprite::createWithSpriteFrame(frame.get(), Rect(3, 3, 3, 3));
    sprite->setContentSize(Size(18, 12));
    const RgbaImage image = drawAt(*sprite, 18, 12);
    EXPECT_TRUE(near(pixelAt(image, 1, 1), TL));
    EXPECT_TRUE(near(pixelAt(image, 16, 1), TR));
    EXPECT_TRUE(near(pixelAt(image, 1, 10), BL));
    EXPECT_TRUE(near(pixelAt(image, 16, 10), BR));
    EXPECT_TRUE(near(pixelAt(image, 9, 6), CENTRE));
}

TEST(Scale9Sprite, ColourAndOpacityTintEverySlice)
{
    auto texture = Texture2D::create(framePicture());
    auto sprite = Scale9Sprite::createWithSpriteFrame(SpriteFrame::create(texture.get(), Rect(0, 0, 9, 9)).get(),
                                                      Rect(3, 3, 3, 3));
    sprite->setColor(Color3B{255, 0, 0});
    // The white centre times red at 128 gives 128 over the black surface.
    sprite->setOpacity(128);
    const RgbaImage image = drawAt(*sprite, 9, 9);
    EXPECT_TRUE(near(pixelAt(image, 4, 4), {128, 0, 0, 255}));
    EXPECT_TRUE(near(pixelAt(image, 8, 0), {0, 0, 0, 255})) << "green corner times red is black";
}

TEST(Scale9Sprite, FilesFramesAndBatchesAllFeedIt)
{
    // The texture cache is shared by the whole process. It is emptied first so that the file
    // written here is really loaded, and again at the end so that later tests do not find its
    // texture.
    TextureCache::getInstance().removeAllTextures();
    AssetFolder assets("scale9_sources");
    assets.writePng("ResourceCommon/frame.png", framePicture());
    auto fromFile = Scale9Sprite::create("ResourceCommon/frame.png", Rect(3, 3, 3, 3));
    EXPECT_EQ(fromFile->getOriginalSize(), Size(9, 9));
    // The first rectangle picks a region of the file, here the yellow bottom-right corner; the
    // empty second one means thirds, one pixel each.
    auto part = Scale9Sprite::create("ResourceCommon/frame.png", Rect(6, 6, 3, 3), Rect());
    EXPECT_EQ(part->getOriginalSize(), Size(3, 3));
    EXPECT_TRUE(near(pixelAt(drawAt(*part, 3, 3), 1, 1), BR));

    auto batch = SpriteBatchNode::create("ResourceCommon/frame.png");
    ASSERT_TRUE(batch->getTexture());
    // The empty region takes the batch's whole texture, so the lower-right corner of the result is
    // the picture's yellow one.
    auto fromBatch = Scale9Sprite::createWithBatchNode(batch.get(), Rect(), Rect(3, 3, 3, 3));
    fromBatch->setContentSize(Size(12, 12));
    EXPECT_TRUE(near(pixelAt(drawAt(*fromBatch, 12, 12), 11, 11), BR));
    TextureCache::getInstance().removeAllTextures();
}

TEST(Scale9Sprite, AMissingPictureGivesAnEmptyNodeAndOneLine)
{
    // Must exist before the sprite is created, or the line logged by the failed lookup would be
    // missed.
    LogLines log;
    auto sprite = Scale9Sprite::createWithSpriteFrameName("nowhere/missing_frame_back.png", Rect(1, 1, 1, 1));
    ASSERT_TRUE(sprite);
    // Resizing and drawing must both work without a picture, painting nothing and logging nothing
    // more, since the count at the end covers them too.
    sprite->setContentSize(Size(10, 10));
    EXPECT_EQ(sprite->getOriginalSize(), Size());
    EXPECT_TRUE(near(pixelAt(drawAt(*sprite, 10, 10), 5, 5), {0, 0, 0, 255}));
    EXPECT_EQ(log.lines().size(), 1u);
}

} // namespace
