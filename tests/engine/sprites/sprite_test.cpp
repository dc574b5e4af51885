// Sprites and textures: flips, placement, tint, frames, missing and damaged pictures, batches and
// the texture cache.
#include <gtest/gtest.h>

#include "engine/actions/actions_instant.h"
#include "engine/render/image.h"
#include "engine/render/texture_cache.h"
#include "engine/sprites/sprite.h"
#include "engine/sprites/sprite_batch_node.h"
#include "engine/sprites/sprite_frame_cache.h"
#include "../pixel_test_support.h"

using namespace engine;
using namespace pixel_support;

namespace {

// All colours are opaque, which lets a drawn pixel be compared directly with the colour it was
// painted from.
constexpr Color4B RED{255, 0, 0, 255}, GREEN{0, 255, 0, 255}, BLUE{0, 0, 255, 255}, YELLOW{255, 255, 0, 255};
// What the tests expect wherever nothing was drawn, unless they pass drawTree a background of
// their own.
constexpr Color4B BLACK{0, 0, 0, 255};

// A 4 × 4 picture with a colour per quarter: red top-left, green top-right, blue bottom-left,
// yellow bottom-right.
RgbaImage quarters()
{
    // Red fills the whole picture first and the other three quarters are painted over it, so red
    // is left only at the top left.
    RgbaImage image = solidImage(4, 4, RED);
    paint(image, 2, 0, 2, 2, GREEN);
    paint(image, 0, 2, 2, 2, BLUE);
    paint(image, 2, 2, 2, 2, YELLOW);
    return image;
}

class SpriteTest : public ::testing::Test {
protected:
    // The quarters of a sprite drawn centred on an 8 × 8 surface, each read in its middle.
    static std::array<Color4B, 4> drawnQuarters(Sprite& sprite)
    {
        // Moves the sprite and leaves it there. The sprite has to be 8 × 8 after scaling for the
        // samples at 2 and 5 to fall into different quarters, which meet at 4.
        sprite.setPosition(4, 4);
        const RgbaImage image = drawTree(sprite, 8, 8);
        return {pixelAt(image, 2, 2), pixelAt(image, 5, 2), pixelAt(image, 2, 5), pixelAt(image, 5, 5)};
    }
};

struct FlipCase {
    bool flipX, flipY;
    std::array<Color4B, 4> expected; // top-left, top-right, bottom-left, bottom-right
};

TEST_F(SpriteTest, FlipsMirrorThePictureInsideItsBox)
{
    auto texture = Texture2D::create(quarters());
    // Flipping x swaps the two columns and flipping y swaps the two rows. With x alone, the top
    // row red, green becomes green, red and the bottom row blue, yellow becomes yellow, blue.
    const FlipCase cases[] = {
        {false, false, {RED, GREEN, BLUE, YELLOW}},
        {true, false, {GREEN, RED, YELLOW, BLUE}},
        {false, true, {BLUE, YELLOW, RED, GREEN}},
        {true, true, {YELLOW, BLUE, GREEN, RED}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "flip x " << c.flipX << " flip y " << c.flipY);
        // A new sprite for each case keeps one case's flips out of the next, while the texture is
        // shared because flipping must not alter it.
        auto sprite = Sprite::createWithTexture(texture.get());
        sprite->setScale(2);
        sprite->setFlippedX(c.flipX);
        sprite->setFlippedY(c.flipY);
        // Scaled by 2 about its centre: each quarter covers a 4 × 4 block of the surface.
        sprite->setPosition(4, 4);
        const RgbaImage image = drawTree(*sprite, 8, 8);
        // The samples lie one pixel in from each corner, away from the seams at 4 where
        // neighbouring colours could blend when the picture is scaled.
        const Color4B seen[4] = {pixelAt(image, 1, 1), pixelAt(image, 6, 1), pixelAt(image, 1, 6), pixelAt(image, 6, 6)};
        for (int i = 0; i < 4; ++i) EXPECT_TRUE(near(seen[i], c.expected[i])) << "quarter " << i;
    }
}

TEST_F(SpriteTest, FlipActionsReachTheSprite)
{
    auto sprite = Sprite::createWithTexture(Texture2D::create(quarters()).get());
    auto flipX = FlipX::create(true);
    // The actions are driven by hand, without a scheduler: startWithTarget gives the action its
    // sprite, and update(1) is the completed step that sets the flip. The order matters, since
    // update has nothing to act on before a target is set.
    flipX->startWithTarget(sprite.get());
    flipX->update(1);
    auto flipY = FlipY::create(true);
    flipY->startWithTarget(sprite.get());
    flipY->update(1);
    EXPECT_TRUE(sprite->isFlippedX());
    EXPECT_TRUE(sprite->isFlippedY());
}

TEST_F(SpriteTest, IsCentredOnItsPositionWithTheTextureSize)
{
    auto sprite = Sprite::createWithTexture(Texture2D::create(quarters()).get());
    EXPECT_EQ(sprite->getContentSize(), Size(4, 4));
    EXPECT_EQ(sprite->getAnchorPoint(), Vec2(0.5f, 0.5f));
    // Positions count y upwards and pixels count it downwards. Centred on (6, 2), the 4 × 4 sprite
    // spans x 4 to 8 and y 0 to 4 from the bottom, which is rows 4 to 7 from the top. The two
    // black checks sit just left of and just above that box.
    sprite->setPosition(6, 2);
    const RgbaImage image = drawTree(*sprite, 8, 8);
    EXPECT_TRUE(near(pixelAt(image, 4, 4), RED)) << "top-left quarter at (4..6, 4..6) from the top";
    EXPECT_TRUE(near(pixelAt(image, 7, 7), YELLOW));
    EXPECT_TRUE(near(pixelAt(image, 3, 4), BLACK));
    EXPECT_TRUE(near(pixelAt(image, 5, 3), BLACK));
}

TEST_F(SpriteTest, ColourAndOpacityTintThePicture)
{
    // White takes on the tint unchanged, so the expected values come from colour and opacity
    // alone. At opacity 64, green over black gives 255 × 64 / 255 = 64, and the alpha stays 255
    // because the surface is opaque.
    auto white = Texture2D::create(solidImage(2, 2, {255, 255, 255, 255}));
    struct Case {
        Color3B color;
        uint8_t opacity;
        Color4B expected;
    } cases[] = {
        {{255, 255, 255}, 128, {128, 128, 128, 255}},
        {{255, 0, 0}, 255, RED},
        {{0, 255, 0}, 64, {0, 64, 0, 255}},
    };
    for (const auto& c : cases) {
        auto sprite = Sprite::createWithTexture(white.get());
        sprite->setColor(c.color);
        sprite->setOpacity(c.opacity);
        sprite->setPosition(1, 1);
        EXPECT_TRUE(near(pixelAt(drawTree(*sprite, 2, 2), 0, 0), c.expected));
    }
}

TEST_F(SpriteTest, AdditiveBlendBrightensWhatIsBelow)
{
    auto sprite = Sprite::createWithTexture(Texture2D::create(solidImage(2, 2, {100, 50, 0, 255})).get());
    // The sprite's colour times its opacity is added to what is already there. With opacity 128,
    // about half of (100, 50, 0) is added to the background (50, 50, 50), which gives about (100,
    // 75, 50).
    sprite->setBlendFunc(BlendFunc::ADDITIVE);
    sprite->setOpacity(128);
    sprite->setPosition(1, 1);
    EXPECT_TRUE(near(pixelAt(drawTree(*sprite, 2, 2, {50, 50, 50, 255}), 0, 0), {100, 75, 50, 255}));
}

TEST_F(SpriteTest, TextureRectShowsPartOfTheTexture)
{
    // Texture rectangles are measured from the top left with y down, so (2, 2) picks the yellow
    // quarter and (2, 0) the green one. The content size follows the rectangle, not the 4 × 4
    // texture.
    auto sprite = Sprite::createWithTexture(Texture2D::create(quarters()).get(), Rect(2, 2, 2, 2));
    EXPECT_EQ(sprite->getContentSize(), Size(2, 2));
    sprite->setPosition(1, 1);
    EXPECT_TRUE(near(pixelAt(drawTree(*sprite, 2, 2), 1, 1), YELLOW));
    sprite->setTextureRect(Rect(2, 0, 2, 2));
    EXPECT_TRUE(near(pixelAt(drawTree(*sprite, 2, 2), 1, 1), GREEN));
}

TEST_F(SpriteTest, RotatedAndTrimmedFramesShowTheOriginalPicture)
{
    // The quarters picture stored a quarter-turn clockwise at (1, 1) of an atlas: its left
    // column lies along the region's top row.
    RgbaImage atlas = solidImage(8, 8, {0, 0, 0, 0});
    // Upright, the left column is red over blue. Turned clockwise, its lower end comes to the
    // left, so the top row reads blue, red. In the same way the right column, green over yellow,
    // becomes the bottom row yellow, green.
    paint(atlas, 1, 1, 2, 2, BLUE);
    paint(atlas, 3, 1, 2, 2, RED);
    paint(atlas, 1, 3, 2, 2, YELLOW);
    paint(atlas, 3, 3, 2, 2, GREEN);
    auto texture = Texture2D::create(atlas);
    auto rotated = SpriteFrame::create(texture.get(), Rect(1, 1, 4, 4), true, Vec2(), Size(4, 4));
    auto sprite = Sprite::createWithSpriteFrame(rotated.get());
    // Brings the 4 × 4 frame to 8 × 8, the size drawnQuarters needs for its sample points.
    sprite->setScale(2);
    const auto seen = drawnQuarters(*sprite);
    const Color4B expected[4] = {RED, GREEN, BLUE, YELLOW};
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(near(seen[i], expected[i])) << "quarter " << i;

    // Trimmed: only the green 2 × 2 was kept of an 8 × 8 picture, offset to its top-right quarter.
    auto trimmed = SpriteFrame::create(texture.get(), Rect(3, 3, 2, 2), false, Vec2(2, 2), Size(8, 8));
    // The offset runs from the centre of the original picture with y up. On an 8 × 8 surface the
    // piece is centred at (6, 6) from the bottom left, so it covers columns 5 and 6 and rows 1 and
    // 2 from the top. The trimmed-away remainder draws nothing, so the middle stays black.
    auto trimmedSprite = Sprite::createWithSpriteFrame(trimmed.get());
    EXPECT_EQ(trimmedSprite->getContentSize(), Size(8, 8));
    trimmedSprite->setPosition(4, 4);
    const RgbaImage image = drawTree(*trimmedSprite, 8, 8);
    EXPECT_TRUE(near(pixelAt(image, 5, 2), GREEN));
    EXPECT_TRUE(near(pixelAt(image, 2, 5), BLACK));
    EXPECT_TRUE(near(pixelAt(image, 4, 4), BLACK));
}

TEST_F(SpriteTest, SpriteFrameCanBeSwappedAndRecognised)
{
    auto texture = Texture2D::create(quarters());
    // Both frames have the same texture and size and differ only in their rectangles, so comparing
    // textures would not be enough to tell which one is displayed.
    auto green = SpriteFrame::create(texture.get(), Rect(2, 0, 2, 2));
    auto blue = SpriteFrame::create(texture.get(), Rect(0, 2, 2, 2));
    auto sprite = Sprite::createWithSpriteFrame(green.get());
    EXPECT_TRUE(sprite->isFrameDisplayed(green.get()));
    sprite->setSpriteFrame(blue.get());
    EXPECT_FALSE(sprite->isFrameDisplayed(green.get()));
    EXPECT_TRUE(sprite->isFrameDisplayed(blue.get()));
    sprite->setPosition(1, 1);
    EXPECT_TRUE(near(pixelAt(drawTree(*sprite, 2, 2), 0, 0), BLUE));
}

// Which picture a name reaches when it lives as a file, as an atlas frame, in both or nowhere.
struct LookupCase {
    // The name doubles as the file path and as the frame's key in the cache, which is what lets
    // one lookup fall back to the other.
    const char* name;
    bool asFile, asFrame;
    Color4B fromCreate;      // Sprite::create: file first
    Color4B fromFrameName;   // Sprite::createWithSpriteFrameName: frame first
};

TEST_F(SpriteTest, PictureNamesFallBackBetweenFilesAndFrames)
{
    AssetFolder assets("sprite_lookup");
    // Atlas frames are blue and files are red, so the drawn colour tells which source was used.
    // For the name that exists as both, create gives red and createWithSpriteFrameName gives blue.
    auto atlas = Texture2D::create(solidImage(2, 2, BLUE));
    const LookupCase cases[] = {
        {"lookup/file_only.png", true, false, RED, RED},
        {"lookup/frame_only.png", false, true, BLUE, BLUE},
        {"lookup/both.png", true, true, RED, BLUE},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.asFile) assets.writePng(c.name, solidImage(2, 2, RED));
        if (c.asFrame)
            SpriteFrameCache::getInstance().addSpriteFrame(SpriteFrame::create(atlas.get(), Rect(0, 0, 2, 2)).get(), c.name);
        LogLines log;
        // Either way of creating the sprite has to find a picture of the full size, including when
        // the source it tries first does not have the name.
        for (auto sprite : {Sprite::create(c.name), Sprite::createWithSpriteFrameName(c.name)}) {
            ASSERT_TRUE(sprite->getTexture());
            EXPECT_EQ(sprite->getContentSize(), Size(2, 2));
        }
        auto fromCreate = Sprite::create(c.name);
        auto fromFrameName = Sprite::createWithSpriteFrameName(c.name);
        fromCreate->setPosition(1, 1);
        fromFrameName->setPosition(1, 1);
        EXPECT_TRUE(near(pixelAt(drawTree(*fromCreate, 2, 2), 0, 0), c.fromCreate));
        EXPECT_TRUE(near(pixelAt(drawTree(*fromFrameName, 2, 2), 0, 0), c.fromFrameName));
        // A fallback that succeeds is not an error, so the first source's miss must not be logged.
        EXPECT_TRUE(log.lines().empty());
    }
}

TEST_F(SpriteTest, AMissingPictureGivesAnEmptySpriteAndOneLogLine)
{
    LogLines log;
    // Six attempts through two different lookups ask for the same name, and together they may log
    // one line.
    for (int i = 0; i < 3; ++i) {
        for (auto sprite : {Sprite::create("nowhere/missing_sprite.png"),
                            Sprite::createWithSpriteFrameName("nowhere/missing_sprite.png")}) {
            // The result is a real sprite without a texture, never null, so callers can place and
            // draw it without a check. Its size is zero and the surface under it stays black.
            ASSERT_TRUE(sprite);
            EXPECT_EQ(sprite->getTexture(), nullptr);
            EXPECT_EQ(sprite->getContentSize(), Size());
            sprite->setPosition(1, 1);
            EXPECT_TRUE(near(pixelAt(drawTree(*sprite, 2, 2), 0, 0), BLACK));
        }
    }
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_NE(log.lines()[0].find("nowhere/missing_sprite.png"), std::string::npos);
}

TEST_F(SpriteTest, ADamagedFileGivesAnEmptySpriteAndOneLogLine)
{
    AssetFolder assets("sprite_damaged");
    // The text starts with the first four bytes of a PNG signature, but no valid picture follows.
    // The file exists, so the failure comes from reading its content and not from looking it up.
    assets.writeText("damaged.png", "\x89PNG but not really");
    LogLines log;
    auto sprite = Sprite::create("damaged.png");
    EXPECT_EQ(sprite->getTexture(), nullptr);
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_NE(log.lines()[0].find("damaged.png"), std::string::npos);
}

TEST_F(SpriteTest, SpritesOfOneAtlasUnderABatchDrawInOneCall)
{
    auto atlas = Texture2D::create(quarters());
    auto other = Texture2D::create(solidImage(1, 1, RED));
    auto batch = SpriteBatchNode::createWithTexture(atlas.get());
    // The sprites alternate between the red and the green region of the same texture. Differing
    // rectangles and positions must not split the batch: 50 quads of 2 triangles make 100
    // triangles in one call.
    for (int i = 0; i < 50; ++i) {
        auto sprite = Sprite::createWithTexture(atlas.get(), Rect(float(i % 2) * 2, 0, 2, 2));
        sprite->setPosition(float(i % 8), float(i / 8));
        batch->addChild(sprite);
    }
    auto renderer = createOffscreenRenderer(16, 16);
    renderer->beginFrame();
    batch->visit(*renderer, AffineTransform::identity());
    renderer->endFrame();
    EXPECT_EQ(renderer->getStats().drawCalls, 1);
    EXPECT_EQ(renderer->getStats().triangles, 100);

    // The sprite with the other texture is placed between sprites of the atlas. Drawing order has
    // to be kept, so the atlas sprites cannot be merged across it: atlas, other, atlas makes three
    // calls. There are also three texture switches, because the first texture of a frame counts as
    // one. The earlier frame's call is not included, so the statistics start afresh with each
    // frame.
    batch->addChild(Sprite::createWithTexture(other.get()), 0);
    batch->addChild(Sprite::createWithTexture(atlas.get()), 0);
    renderer->beginFrame();
    batch->visit(*renderer, AffineTransform::identity());
    renderer->endFrame();
    EXPECT_EQ(renderer->getStats().drawCalls, 3);
    EXPECT_EQ(renderer->getStats().textureSwitches, 3);
}

// Adds nothing of its own; it gives the image tests a separate suite name on top of the same
// fixture.
class ImageTest : public SpriteTest {};

TEST_F(ImageTest, ReadsPngPixelsTopRowFirst)
{
    AssetFolder assets("image_read");
    assets.writePng("pixels.png", quarters());
    auto image = makeRef<Image>();
    ASSERT_TRUE(image->initWithImageFile("pixels.png"));
    EXPECT_EQ(image->getWidth(), 4);
    EXPECT_EQ(image->getHeight(), 4);
    EXPECT_EQ(image->getBitsPerPixel(), 32);
    EXPECT_TRUE(image->hasAlpha());
    // 4 × 4 pixels of 4 bytes each make 64. The test stops here if the length differs, because the
    // next check reads exactly 64 bytes from the raw pointer.
    ASSERT_EQ(image->getDataLen(), 64u);
    EXPECT_EQ(std::vector<uint8_t>(image->getData(), image->getData() + 64), quarters().rgba);
}

TEST_F(ImageTest, MissingAndDamagedFilesFailWithOneLineEach)
{
    AssetFolder assets("image_fail");
    // Both files hold just a few bytes, so the name is found but no picture can be decoded.
    // Together with the absent file this covers failing to open and failing to read.
    assets.writeBytes("short.png", {0x89, 'P', 'N', 'G', 1, 2, 3});
    assets.writeBytes("cut.pvr.ccz", {'N', 'R', 'K', 'T', 1, 0});
    for (const char* name : {"absent.png", "short.png", "cut.pvr.ccz"}) {
        SCOPED_TRACE(name);
        LogLines log;
        auto image = makeRef<Image>();
        EXPECT_FALSE(image->initWithImageFile(name));
        ASSERT_EQ(log.lines().size(), 1u);
        // A container's line comes from its decoder, which says what is wrong rather than where.
        if (std::string(name).find(".pvr.ccz") == std::string::npos) {
            EXPECT_NE(log.lines()[0].find(name), std::string::npos);
        }
        // A second attempt through the texture cache fails as well and adds a line of its own.
        // These loaders report each failed attempt, unlike the sprite lookups, which report a
        // missing name once.
        EXPECT_EQ(TextureCache::getInstance().addImage(name), nullptr);
        EXPECT_EQ(log.lines().size(), 2u);
    }
}

// The container key and the premultiplied setting are shared by all loads, so the fixture saves
// both and puts them back in TearDown. GoogleTest runs TearDown even when an ASSERT ends a test
// early, so later tests get the earlier settings back.
class TextureContainerLoad : public SpriteTest {
protected:
    void SetUp() override
    {
        SpriteTest::SetUp();
        savedKey_ = getTextureContainerKey();
        savedPremultiplied_ = isTextureContainerPremultiplied();
        setTextureContainerKey(key_);
    }
    void TearDown() override
    {
        setTextureContainerKey(savedKey_);
        setTextureContainerPremultiplied(savedPremultiplied_);
        SpriteTest::TearDown();
    }
    // Tests encode with this key when the load should succeed and with a different one when it
    // should fail.
    TextureKey key_{{0x11111111, 0x22222222, 0x33333333, 0x44444444}};
    TextureKey savedKey_;
    bool savedPremultiplied_ = false;
};

TEST_F(TextureContainerLoad, PremultipliedContainersComeBackStraight)
{
    AssetFolder assets("container_load");
    RgbaImage premultiplied = solidImage(2, 1, {100, 50, 0, 128});
    // The flag describes the pixels handed to the encoder. The loader is told separately through
    // setTextureContainerPremultiplied, and the two have to agree for the colours to be restored
    // correctly.
    premultiplied.premultiplied = true;
    assets.writeBytes("page.pvr.ccz", encodeTextureContainer(premultiplied, key_));
    setTextureContainerPremultiplied(true);
    auto texture = TextureCache::getInstance().addImage("page.pvr.ccz");
    ASSERT_TRUE(texture);
    EXPECT_FALSE(texture->getPixels().premultiplied);
    // Straight colour is the stored value times 255 / 128: 100 becomes about 199, 50 becomes about
    // 100 and 0 stays 0, while the alpha is unchanged.
    EXPECT_TRUE(near(pixelAt(texture->getPixels(), 1, 0), {199, 100, 0, 128}));
}

TEST_F(TextureContainerLoad, AWrongKeyGivesANullTextureAndOneLogLine)
{
    AssetFolder assets("container_wrong_key");
    const TextureKey other{{1, 2, 3, 4}};
    // Encoded with a key other than the one SetUp made current, so the file is intact and only the
    // key is wrong.
    assets.writeBytes("foreign.pvr.ccz", encodeTextureContainer(solidImage(2, 2, RED), other));
    LogLines log;
    EXPECT_EQ(TextureCache::getInstance().addImage("foreign.pvr.ccz"), nullptr);
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_NE(log.lines()[0].find("wrong key"), std::string::npos);
}

TEST_F(SpriteTest, TextureCacheSharesOneTexturePerFile)
{
    AssetFolder assets("texture_cache");
    assets.writePng("shared.png", solidImage(3, 2, GREEN));
    auto& cache = TextureCache::getInstance();
    auto byName = cache.addImage("shared.png");
    ASSERT_TRUE(byName);
    EXPECT_EQ(cache.addImage(assets.path() + "shared.png").get(), byName.get()) << "name and path are one entry";
    EXPECT_EQ(cache.getTextureForKey("shared.png").get(), byName.get());
    cache.removeTextureForKey("shared.png");
    EXPECT_EQ(cache.getTextureForKey("shared.png"), nullptr);
    // The variable byName still holds the first texture, so its address cannot be reused. A
    // different pointer therefore proves that a new texture was created.
    EXPECT_NE(cache.addImage("shared.png").get(), byName.get()) << "loaded again after removal";

    // A picture made in memory has no file name, so the caller supplies the key. It is then
    // removed through its pointer, which must clear the entry stored under that key.
    auto made = cache.addImage(solidImage(1, 1, RED), "made in memory");
    EXPECT_EQ(cache.getTextureForKey("made in memory").get(), made.get());
    cache.removeTexture(made.get());
    EXPECT_EQ(cache.getTextureForKey("made in memory"), nullptr);
}

} // namespace
