// The sprite-frame cache: plain, rotated and trimmed frames, both key namings and damaged lists.
#include <gtest/gtest.h>

#include "engine/render/texture_cache.h"
#include "engine/sprites/sprite.h"
#include "engine/sprites/sprite_frame_cache.h"
#include "../pixel_test_support.h"

using namespace engine;
using namespace pixel_support;

namespace {

// Builds a complete property list around the given frame entries, which are pasted in as raw XML,
// so a frame name containing & or < would have to be escaped by the caller. Only the entries and
// the format number vary. The size and texture name in the metadata are fixed, and the tests hand
// the cache its texture separately.
std::string plistWith(const std::string& frames, int format = 2)
{
    return R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0"><dict><key>frames</key><dict>)" +
           frames + R"(</dict>
<key>metadata</key><dict><key>format</key><integer>)" +
           std::to_string(format) + R"(</integer><key>size</key><string>{64,64}</string>
<key>textureFileName</key><string>atlas.pvr.ccz</string></dict></dict></plist>)";
}

// One frame as written in a list and as it should come out of the cache. The entry holds only the
// inside of the frame's dict; the test adds the key with the name and the dict tags around it.
struct FrameCase {
    const char* name;
    const char* entry;
    Rect rect;
    bool rotated;
    Vec2 offset;
    Size originalSize;
};

// The third entry's source rectangle alone would give an x offset of 3 + 5 - 8 = 0, so its
// expected -1.5 shows that a written offset wins. The last entry has no offset, and it has to be
// worked out from the centres with y pointing up: x is 2 + 5 - 8 = -1, y is 10 - (3 + 3) = 4.
// Other tests use kFrames[0] as their well-formed sample, so the plain frame has to stay first.
const FrameCase kFrames[] = {
    {"ResourceCommon/back_noti.png",
     "<key>frame</key><string>{{0,0},{20,10}}</string><key>offset</key><string>{0,0}</string>"
     "<key>rotated</key><false/><key>sourceColorRect</key><string>{{0,0},{20,10}}</string>"
     "<key>sourceSize</key><string>{20,10}</string>",
     Rect(0, 0, 20, 10), false, Vec2(0, 0), Size(20, 10)},
    {"rotated.png",
     "<key>frame</key><string>{{20,0},{8,12}}</string><key>offset</key><string>{0,0}</string>"
     "<key>rotated</key><true/><key>sourceColorRect</key><string>{{0,0},{8,12}}</string>"
     "<key>sourceSize</key><string>{8,12}</string>",
     Rect(20, 0, 8, 12), true, Vec2(0, 0), Size(8, 12)},
    {"trimmed with offset.png",
     "<key>frame</key><string>{{0,12},{10,6}}</string><key>offset</key><string>{-1.5,2}</string>"
     "<key>rotated</key><false/><key>sourceColorRect</key><string>{{3,5},{10,6}}</string>"
     "<key>sourceSize</key><string>{16,20}</string>",
     Rect(0, 12, 10, 6), false, Vec2(-1.5f, 2), Size(16, 20)},
    {"trimmed, placed by its source rectangle only.png",
     "<key>frame</key><string>{{30,30},{10,6}}</string><key>rotated</key><false/>"
     "<key>sourceColorRect</key><string>{{2,3},{10,6}}</string><key>sourceSize</key><string>{16,20}</string>",
     Rect(30, 30, 10, 6), false, Vec2(-1, 4), Size(16, 20)},
};

class SpriteFrameCacheTest : public ::testing::Test {
protected:
    // Each test gets its own 64 × 64 texture, large enough to contain the rectangles in these
    // lists.
    void SetUp() override { atlas_ = Texture2D::create(solidImage(64, 64, {255, 255, 255, 255})); }
    RefPtr<Texture2D> atlas_;
};

TEST_F(SpriteFrameCacheTest, ReadsPlainRotatedAndTrimmedFrames)
{
    std::string entries;
    for (const auto& f : kFrames) entries += std::string("<key>") + f.name + "</key><dict>" + f.entry + "</dict>";
    auto& cache = SpriteFrameCache::getInstance();
    ASSERT_TRUE(cache.addSpriteFramesWithData(plistWith(entries), atlas_.get(), "frames.plist"));
    // The count covers the whole cache, which is one shared instance, so the check holds only if
    // no frames under other names were there before.
    EXPECT_EQ(cache.getSpriteFrameCount(), std::size(kFrames));
    for (const auto& f : kFrames) {
        SCOPED_TRACE(f.name);
        auto frame = cache.getSpriteFrameByName(f.name);
        ASSERT_TRUE(frame);
        EXPECT_EQ(frame->getTexture(), atlas_.get());
        EXPECT_EQ(frame->getRect(), f.rect);
        EXPECT_EQ(frame->isRotated(), f.rotated);
        EXPECT_EQ(frame->getOffset(), f.offset);
        EXPECT_EQ(frame->getOriginalSize(), f.originalSize);
        // A sprite takes the untrimmed size: the third frame keeps 10 × 6 pixels in the atlas but
        // makes a 16 × 20 sprite. The rotated frame stays 8 × 12, since its sizes are given
        // upright.
        EXPECT_EQ(Sprite::createWithSpriteFrameName(f.name)->getContentSize(), f.originalSize);
    }
}

TEST_F(SpriteFrameCacheTest, ReadsTheNewerKeyNames)
{
    // The numbers in the rectangle and the source size all differ, so a swapped field or a
    // mixed-up x and y would fail a check below. The list is marked as format 3 to go with these
    // key names.
    const std::string entry = "<key>hero.png</key><dict><key>textureRect</key><string>{{4,5},{6,7}}</string>"
                              "<key>textureRotated</key><true/><key>spriteOffset</key><string>{1,-1}</string>"
                              "<key>spriteSourceSize</key><string>{8,9}</string></dict>";
    auto& cache = SpriteFrameCache::getInstance();
    ASSERT_TRUE(cache.addSpriteFramesWithData(plistWith(entry, 3), atlas_.get(), "newer.plist"));
    auto frame = cache.getSpriteFrameByName("hero.png");
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->getRect(), Rect(4, 5, 6, 7));
    EXPECT_TRUE(frame->isRotated());
    EXPECT_EQ(frame->getOffset(), Vec2(1, -1));
    EXPECT_EQ(frame->getOriginalSize(), Size(8, 9));
}

TEST_F(SpriteFrameCacheTest, RefusesDamagedListsWholeWithOneLine)
{
    // A sound entry is placed beside the damaged one, so that a cache which kept whatever it could
    // read would be caught by the count of zero. The same entry under format 7 leaves the format
    // number as the only reason to refuse the list.
    const std::string good = std::string("<key>good.png</key><dict>") + kFrames[0].entry + "</dict>";
    const struct {
        const char* name;
        std::string text;
    } cases[] = {
        {"not xml", "<plist><dict><key>frames"},
        {"no frames", "<plist version=\"1.0\"><dict><key>metadata</key><dict/></dict></plist>"},
        {"a frame without its rectangle", plistWith(good + "<key>bad.png</key><dict><key>rotated</key><false/></dict>")},
        {"an unknown format", plistWith(good, 7)},
    };
    auto& cache = SpriteFrameCache::getInstance();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Created anew for each case, so that the expected single line belongs to this list and
        // not to an earlier one.
        LogLines log;
        EXPECT_FALSE(cache.addSpriteFramesWithData(c.text, atlas_.get(), "broken.plist"));
        EXPECT_EQ(log.lines().size(), 1u);
        EXPECT_EQ(cache.getSpriteFrameCount(), 0u) << "nothing half-added";
    }
}

TEST_F(SpriteFrameCacheTest, AMissingFrameIsNullAndReportedOnce)
{
    auto& cache = SpriteFrameCache::getInstance();
    LogLines log;
    // The same name is asked for three times but may be logged only once, which keeps a lookup
    // repeated in every frame from flooding the log.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(cache.getSpriteFrameByName("no_such_frame.png"), nullptr);
    // The other lookup also returns null for an unknown name but logs nothing, so the total below
    // stays at one line.
    EXPECT_EQ(cache.findSpriteFrame("silent_lookup.png"), nullptr);
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_NE(log.lines()[0].find("no_such_frame.png"), std::string::npos);
}

TEST_F(SpriteFrameCacheTest, LoadsTheListAndItsEncipheredTextureFromFiles)
{
    AssetFolder assets("frame_cache_files");
    const TextureKey savedKey = getTextureContainerKey();
    const TextureKey key{{7, 8, 9, 10}};
    setTextureContainerKey(key);
    RgbaImage page = solidImage(32, 32, {0, 0, 0, 0});
    // Fills exactly the 20 × 10 region that kFrames[0] describes. The rest of the page stays
    // transparent, so red in the drawn sprite means the right region was taken.
    paint(page, 0, 0, 20, 10, {255, 0, 0, 255});
    // Enciphered with the key that was just set for loading; both have to match for the first load
    // to succeed.
    assets.writeBytes("spriteframecache/atlas.pvr.ccz", encodeTextureContainer(page, key));
    assets.writeText("spriteframecache/atlas.plist",
                     plistWith(std::string("<key>ResourceCommon/back_noti.png</key><dict>") + kFrames[0].entry +
                               "</dict>"));
    auto& cache = SpriteFrameCache::getInstance();
    ASSERT_TRUE(cache.addSpriteFramesWithFile("spriteframecache/atlas.plist", "spriteframecache/atlas.pvr.ccz"));
    // No file of this name was written to the asset folder, so the picture can come only from the
    // frame added by the list above.
    auto sprite = Sprite::create("ResourceCommon/back_noti.png");
    ASSERT_TRUE(sprite->getTexture()) << "a picture missing as a file is found in the atlas";
    // The sprite is 20 × 10 and centred on its position, so (10, 5) makes it cover the 20 × 10
    // surface exactly.
    sprite->setPosition(10, 5);
    EXPECT_TRUE(near(pixelAt(drawTree(*sprite, 20, 10), 10, 5), {255, 0, 0, 255}));

    cache.removeSpriteFrames();
    EXPECT_EQ(cache.getSpriteFrameCount(), 0u);
    // The decoded texture has to leave the texture cache as well. If it stayed there, the next
    // load could be served from memory and the wrong key would never be tried.
    TextureCache::getInstance().removeAllTextures();
    setTextureContainerKey(TextureKey{{1, 1, 1, 1}});
    LogLines log;
    EXPECT_FALSE(cache.addSpriteFramesWithFile("spriteframecache/atlas.plist", "spriteframecache/atlas.pvr.ccz"));
    EXPECT_EQ(log.lines().size(), 1u) << "a wrong key is one line";
    // The texture file exists here and the list does not. The log still holds the line from the
    // wrong key, so one new line makes two.
    EXPECT_FALSE(cache.addSpriteFramesWithFile("spriteframecache/none.plist", "spriteframecache/atlas.pvr.ccz"));
    EXPECT_EQ(log.lines().size(), 2u) << "a missing list is one line";
    EXPECT_EQ(cache.getSpriteFrameCount(), 0u);
    setTextureContainerKey(savedKey);
}

} // namespace
