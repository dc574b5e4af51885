// Falling rocks: trembling, dropping, crushing and coming back armed.
#include <gtest/gtest.h>

#include "block_level.h"
#include "platformer/objects/falling_rock.h"

namespace {

using block_test::BlockLevelTest;

// Three tests follow a rock from its watch to its landing, each time checking both the object and
// the map cells it holds. While waiting it keeps its cells solid, when it lets go they open, and
// where it lands they close again. The small rock ends as a plain stone tile and is removed; the
// big one stays a live object and returns to its start after the hero has been far away. The hero
// is moved by hand to trigger a rock or to get out from under it.
const std::vector<std::string> kValley = {
    "..................................................", "..................................................",
    "..................................................", "..................................................",
    "..................................................", "..................................................",
    "##################################################", "##################################################",
};

TEST_F(BlockLevelTest, RockTremblesWhenTheHeroPassesUnderThenDropsAndBecomesAStoneTile)
{
    // The rock sits in row 5; its watch area is the column from the ground up to it.
    saveLevel("rock", kValley, {{"trap_down_tile", 6, 5, 0, 0, 3}});
    // He starts at x 80, outside the watched column (240 to 280), and has to walk in to set the
    // rock off.
    LevelSession* s = open("rock", 2, 2);
    step(2);
    FallingRock* rock = liveOf<FallingRock>(s);
    ASSERT_NE(rock, nullptr);
    EXPECT_EQ(rock->getPosition(), engine::Vec2(240, 200));
    EXPECT_EQ(s->getMap()->getTileIdData(6, 5), TileData::kInvisibleSolid);
    hold(s, false, true);
    ASSERT_TRUE(stepUntil([&] { return rock->getCountdown() > 0; }, 60));
    EXPECT_TRUE(rock->stayActive);
    EXPECT_EQ(rock->getCountdown(), 23);
    // The first sample belongs to the waking frame, the next three to the steps in the loop: the
    // picture sinks a point a frame from 1 to -2 while the rock itself stays put.
    std::vector<float> tremble{rock->getPicture()->getPositionY() - rock->getPictureBaseY()};
    for (int i = 0; i < 3; ++i) {
        step();
        tremble.push_back(rock->getPicture()->getPositionY() - rock->getPictureBaseY());
    }
    EXPECT_EQ(tremble, (std::vector<float>{1, 0, -1, -2}));
    // Out of its way before it comes down.
    hold(s, false, false);
    s->getHero()->setPositionX(400);
    ASSERT_TRUE(stepUntil([&] { return rock->getCountdown() == FallingRock::kFalling; }, 30));
    // The cell must open in the frame the fall starts, or the rock would leave an unseen block
    // hanging in the air.
    EXPECT_EQ(s->getMap()->getTileIdData(6, 5), TileData::kEmpty) << "its cell opens as it lets go";
    EXPECT_EQ(rock->getPicture()->getPositionY(), rock->getPictureBaseY());
    // The rock started at 200, so its first drop is 9 points.
    EXPECT_EQ(rock->getPositionY(), 191) << "the first drop is in the same frame";
    ASSERT_TRUE(stepUntil([&] { return rock->isLanded(); }, 30));
    EXPECT_EQ(rock->getPositionY(), 80);
    EXPECT_TRUE(rock->removed);
    EXPECT_FALSE(rock->stayActive);
    EXPECT_EQ(rock->getParent(), nullptr);
    // The rock is off the scene by now, so the tile in row 2 takes over as ground.
    EXPECT_EQ(s->getMap()->getTileIdDataTrue(6, 2), TileData::kGround) << "a stone the hero can stand on";
    size_t puffs = 0;
    for (engine::Node* child : s->getMap()->getChildren())
        if (child->getLocalZOrder() == 4 && child->getNumberOfRunningActions() > 0) ++puffs;
    EXPECT_GE(puffs, 4u);
}

TEST_F(BlockLevelTest, RockCrushesTheHeroStandingUnderIt)
{
    saveLevel("crush", kValley, {{"trap_down_tile", 6, 5, 0, 0, 3}});
    LevelSession* s = open("crush", 6, 2);
    // The limit of 80 frames covers the countdown of some 23 and the fall after it.
    ASSERT_TRUE(stepUntil([&] { return s->getHero()->dead; }, 80));
    FallingRock* rock = liveOf<FallingRock>(s);
    ASSERT_NE(rock, nullptr);
    EXPECT_EQ(rock->getCountdown(), FallingRock::kFalling);
}

TEST_F(BlockLevelTest, BigRockRestsWhereItLandsAndIsBackArmedAtItsStartOnceOutOfSight)
{
    saveLevel("big", kValley, {{"trap_down_tile2", 6, 4, 0, 0, 2}});
    LevelSession* s = open("big", 6, 2);
    step(2);
    FallingRock* rock = liveOf<FallingRock>(s);
    ASSERT_NE(rock, nullptr);
    EXPECT_EQ(rock->getBodyWidth(), 2);
    // Two cells of 40 less one point, as a crate of one cell measures 39.
    EXPECT_EQ(rock->getContentSize(), engine::Size(79, 79));
    ASSERT_GT(rock->getCountdown(), 0) << "woken at once: he stands under it";
    // Moved away during the countdown, so the rock lands without crushing him.
    s->getHero()->setPositionX(600);
    ASSERT_TRUE(stepUntil([&] { return rock->isLanded(); }, 60));
    EXPECT_FALSE(rock->removed);
    EXPECT_EQ(rock->getLandingRow(), 2);
    // The 2 x 2 block moves down two rows: rows 2 and 3 turn solid, and of the old rows 4 and 5
    // nothing may stay.
    for (int x : {6, 7})
        for (int y : {2, 3}) EXPECT_EQ(s->getMap()->getTileIdData(x, y), TileData::kInvisibleSolid) << x << "," << y;
    for (int x : {6, 7})
        for (int y : {4, 5}) EXPECT_EQ(s->getMap()->getTileIdData(x, y), TileData::kEmpty) << x << "," << y;

    s->getHero()->setPositionX(2500);
    ASSERT_TRUE(stepUntil([&] { return liveOf<FallingRock>(s) == nullptr; }, 300));
    // Putting the rock back must also empty the landing cells, or solid cells would remain with no
    // rock to be seen.
    for (int x : {6, 7})
        for (int y : {2, 3}) EXPECT_EQ(s->getMap()->getTileIdData(x, y), TileData::kEmpty) << "given back";
    s->getHero()->setPositionX(100);
    ASSERT_TRUE(stepUntil([&] { return liveOf<FallingRock>(s) != nullptr; }, 300));
    rock = liveOf<FallingRock>(s);
    EXPECT_EQ(rock->getPosition(), engine::Vec2(240, 160));
    // A new live rock starts over: waiting, at its placement and with its own cells solid again.
    EXPECT_EQ(rock->getCountdown(), FallingRock::kWaiting);
    EXPECT_EQ(s->getMap()->getTileIdData(6, 4), TileData::kInvisibleSolid);
}

} // namespace
