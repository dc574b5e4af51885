// Slope masks read from pictures: bits, rows and sharing one mask.
#include <gtest/gtest.h>

#include "../../data/test_support.h"
#include "hazard_test_support.h"
#include "platformer/objects/cache_line_map.h"

namespace {

using hazard_test::writeMaskPicture;

// Exercises one-bit-per-pixel masks, first filled by hand and then read from small pictures
// written to the writable directory. Masks read by path are kept in a list: asking for the same
// path again yields the same mask, and it stays listed until every retain has been matched by a
// release. A picture that cannot be read leaves no entry.
class CacheLineMapTest : public test_support::WritableDirTest {};

TEST(CacheLineMap, BitsArePixelsRowByRowAndNothingOutside)
{
    auto mask = engine::makeRef<CacheLineMap>();
    ASSERT_TRUE(mask->initWith("hand made", 5, 3));
    mask->set2(4, 0, 1);
    mask->set2(0, 1, 1);
    mask->set2(3, 2, 1);
    // The flat index is y * width + x, so 7 = 1 * 5 + 2. In the same way get(5) reads (0, 1) and
    // get(13) reads (3, 2).
    mask->set(7, 1); // pixel (2, 1)
    EXPECT_EQ(mask->get(4), 1);
    EXPECT_EQ(mask->get(5), 1);
    EXPECT_EQ(mask->get(13), 1);
    EXPECT_EQ(mask->get2(2, 1), 1);
    int solid = 0;
    // The loops go one pixel beyond each side, so the sum would also catch a stray bit read from
    // outside.
    for (int y = -1; y <= 3; ++y)
        for (int x = -1; x <= 5; ++x) solid += mask->get2(x, y);
    EXPECT_EQ(solid, 4) << "nothing else is set, and nothing outside reads solid";
    mask->set2(0, 1, 0);
    EXPECT_EQ(mask->get2(0, 1), 0);
    EXPECT_EQ(mask->get2(4, 0), 1) << "clearing one bit leaves its byte's others";

    struct Outside {
        int x, y;
    } outside[] = {{-1, 0}, {5, 0}, {0, -1}, {0, 3}, {-100, 100}, {4, 3}};
    // With every pixel set, a coordinate that wrapped into a neighbouring row would read 1: (5, 0)
    // flattens to index 5, which is pixel (0, 1).
    auto full = engine::makeRef<CacheLineMap>();
    full->initWith("full", 5, 3);
    for (int i = 0; i < 15; ++i) full->set(i, 1);
    for (const Outside& o : outside) EXPECT_EQ(full->get2(o.x, o.y), 0) << o.x << ", " << o.y;
}

TEST_F(CacheLineMapTest, MaskRowZeroIsThePicturesBottomAndOnlyRedCounts)
{
    const std::string path = writeMaskPicture("shape.png", {
                                                               "#...",
                                                               "gggg",
                                                               "..##",
                                                               "####",
                                                           });
    test_support::LogLines log;
    CacheLineMap* mask = getCacheLineMapByPath(path);
    ASSERT_NE(mask, nullptr);
    // 4 x 4 pixels at 4 bytes each make 64.
    EXPECT_TRUE(log.contains("size_image = 64; getBitPerPixel = 32"));
    EXPECT_EQ(mask->getWidth(), 4);
    EXPECT_EQ(mask->getHeight(), 4);
    const int expected[4][4] = {{1, 1, 1, 1}, {0, 0, 1, 1}, {0, 0, 0, 0}, {1, 0, 0, 0}}; // [y][x], bottom first
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) EXPECT_EQ(mask->get2(x, y), expected[y][x]) << x << ", " << y;
    // Taking one hold and dropping it lets the mask go, so it does not stay listed after the test.
    retainCacheLine(mask);
    releaseCacheLine(mask);
}

TEST_F(CacheLineMapTest, SlopesShareOneMaskUntilTheLastLetsGo)
{
    test_support::LogLines log;
    const std::string path = writeMaskPicture("shared.png", hazard_test::floorRows(8, 4, 2));
    CacheLineMap* first = getCacheLineMapByPath(path);
    retainCacheLine(first);
    CacheLineMap* second = getCacheLineMapByPath(path);
    retainCacheLine(second);
    EXPECT_EQ(first, second);
    // Both pointers are the same mask, so a release through either drops one hold. The mask may be
    // read until the second release, but not after it.
    releaseCacheLine(first);
    EXPECT_TRUE(isCacheLineListed(path)) << "one slope still uses it";
    EXPECT_EQ(second->get2(0, 0), 1);
    releaseCacheLine(second);
    EXPECT_FALSE(isCacheLineListed(path));
}

TEST_F(CacheLineMapTest, AMissingPictureGivesNoMask)
{
    test_support::LogLines log;
    const std::string path = engine::FileUtils::getInstance().getWritablePath() + "absent.png";
    EXPECT_EQ(getCacheLineMapByPath(path), nullptr);
    EXPECT_FALSE(isCacheLineListed(path));
    // A slope left without a mask can release what it got, since null is accepted.
    releaseCacheLine(nullptr);
}

} // namespace
