// Ice blocks: sliding along their area, rising when hit and sinking when stood on.
#include <gtest/gtest.h>

#include "block_level.h"
#include "platformer/objects/ice_block.h"

namespace {

using block_test::BlockLevelTest;

// The block's area covers columns 6 to 8, so two pushes bring it to the end and further pushing
// must leave it there.
TEST_F(BlockLevelTest, IceBlockSlidesAlongItsAreaAndStopsAtItsEdgeLightingIt)
{
    saveLevel(
        "slide",
        {"..................................................", "..................................................",
         "..................................................", "##################################################",
         "##################################################", "##################################################"},
        {{"tile_move2", 6, 3, 1}});
    LevelSession* s = open("slide", 3, 3);
    step(2);
    IceBlock* block = liveOf<IceBlock>(s);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(block->getArea()->getOpacity(), IceBlock::kAreaDim);
    EXPECT_EQ(block->getArea()->getChildrenCount(), 6u) << "one frame per cell of its 3 x 2 area";
    hold(s, false, true);
    ASSERT_TRUE(stepUntil([&] { return block->getCellX() == 8; }, 200)) << "pushed twice";
    // The right key is still held, so these frames push against a block that has no cell left to
    // go to.
    step(60);
    EXPECT_EQ(block->getCellX(), 8) << "the area's last column";
    EXPECT_EQ(block->getArea()->getOpacity(), IceBlock::kAreaLit) << "trying lights the area";
    // The map's tiles carry the block's solidity, so they must move with it: filled where it
    // stands, emptied behind it, and untouched in column 9 beyond the area.
    EXPECT_EQ(s->getMap()->getTileIdData(8, 3), TileData::kInvisibleSolid);
    EXPECT_EQ(s->getMap()->getTileIdData(6, 3), TileData::kEmpty);
    EXPECT_EQ(s->getMap()->getTileIdData(7, 3), TileData::kEmpty);
    EXPECT_EQ(s->getMap()->getTileIdData(9, 3), TileData::kEmpty);
    // Turning him left for two frames takes him off the block before the keys are let go; the 40
    // frames after that leave time for the dimming.
    hold(s, true, false);
    step(2);
    hold(s, false, false);
    step(40);
    EXPECT_EQ(block->getArea()->getOpacity(), IceBlock::kAreaDim) << "dims again";
}

// The hero starts in column 6 under the block, which hangs at y = 160 with one open row between,
// so a jump on the spot hits it.
TEST_F(BlockLevelTest, IceBlockRisesWhenHitFromBelowAndSinksWhenStoodOn)
{
    saveLevel(
        "lift",
        {"..................................................", "..................................................",
         "..................................................", "..................................................",
         "..................................................", "..................................................",
         "##################################################", "##################################################"},
        {{"tile_move2", 6, 4, 0, 0}});
    LevelSession* s = open("lift", 6, 2);
    step(2);
    IceBlock* block = liveOf<IceBlock>(s);
    ASSERT_NE(block, nullptr);
    ASSERT_EQ(block->getCellY(), 4);
    Character* hero = s->getHero();
    // Acts as a jump key pressed on the current frame, without going through the keyboard.
    s->getInput().jumpKeyFrame = static_cast<int>(s->frameCounter.getValue());
    ASSERT_TRUE(stepUntil([&] { return block->getCellY() == 5; }, 60)) << "bumped up a row";
    EXPECT_EQ(s->getMap()->getTileIdData(6, 4), TileData::kEmpty);
    // Up onto it: from the left, a jump, then over the block.
    hero->setPosition(241, 241);
    // Moved along with the position, so the jump to a point just over the block, whose top is now
    // y = 240, does not count as a movement through it.
    hero->previousPosition = hero->getPosition();
    ASSERT_TRUE(stepUntil([&] { return block->getCellY() == 4; }, 60)) << "sinks under his weight";
    step(60);
    EXPECT_EQ(block->getCellY(), 4) << "the area's bottom row";
    // The top of row 4, as rows are 40 points high: 5 x 40 = 200.
    EXPECT_EQ(hero->getPositionY(), 200) << "standing on it";
}

} // namespace
