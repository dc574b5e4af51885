// Presents the hero pushes: tumbling, getting stuck and falling over edges.
#include <gtest/gtest.h>

#include "../../support/case_name.h"
#include "block_level.h"
#include "platformer/objects/rolling_present.h"

namespace {

using block_test::BlockLevelTest;

// Plays small tile levels with a pushable box at cell (6, 2) and follows the box, its picture and
// the solid map cell that belongs to it. Rows are written from the top down, so with six rows of
// 40-point cells the two ground rows end at y = 80, where the box stands. Each test saves a level,
// opens it and steps some frames before liveOf is asked for the box. Holding the right button then
// starts a push, and the tests step until isRolling or isFalling changes.
TEST_F(BlockLevelTest, PushedPresentTumblesOneCellAndMovesItsSolidCellWithIt)
{
    saveLevel(
        "roll",
        {"..................................................", "..................................................",
         "..................................................", "..................................................",
         "##################################################", "##################################################"},
        {{"tile_move", 6, 2}});
    LevelSession* s = open("roll", 3, 2);
    step(2);
    RollingPresent* box = liveOf<RollingPresent>(s);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->getHolder()->getParent(), s->getMap());
    hold(s, false, true);
    ASSERT_TRUE(stepUntil([&] { return box->isRolling(); }, 60));
    // Let go as soon as the roll starts, so that no second push can follow; the checks below count
    // on the box stopping in column 7.
    hold(s, false, false);
    // The hero is 26 wide, so at x = 213 his right edge is at 239, one point short of the box's
    // left edge at 240.
    EXPECT_EQ(s->getHero()->getPositionX(), 240 - 26 - 1) << "pushing against it";
    EXPECT_EQ(s->getMap()->getTileIdData(7, 2), TileData::kInvisibleSolid) << "the cell ahead is taken at once";
    ASSERT_TRUE(stepUntil([&] { return !box->isRolling(); }, 20)) << "a fifth of a second";
    EXPECT_EQ(box->getCellX(), 7);
    EXPECT_EQ(box->getPosition(), engine::Vec2(280, 80));
    EXPECT_EQ(box->getHolder()->getPosition(), engine::Vec2(280, 80));
    EXPECT_EQ(s->getMap()->getTileIdData(6, 2), TileData::kEmpty);
    EXPECT_NEAR(box->getInner()->getRotation(), 90, 0.01);
    // The picture's box stays on the cell whatever the turn.
    const engine::Rect shown =
        engine::applyToRect(box->getInner()->getNodeToParentTransform(), engine::Rect(0, 0, 40, 40));
    // The turned 40-point square has to land on its own cell again, with its corner at (0, 0) of
    // the holder. The small tolerance is for rounding in the rotation.
    EXPECT_NEAR(shown.origin.x, 0, 0.01);
    EXPECT_NEAR(shown.origin.y, 0, 0.01);
}

// One way to keep the box from moving. The level rows, the hero's starting x and the button vary,
// while the box stays at (6, 2); the name labels failures.
struct StuckCase {
    const char* name;
    std::vector<std::string> rows;
    float heroX;
    bool holdRight;
};

class PresentStuckTest : public BlockLevelTest, public ::testing::WithParamInterface<StuckCase> {};

TEST_P(PresentStuckTest, PresentStaysPut)
{
    const StuckCase& c = GetParam();
    saveLevel("stuck", c.rows, {{"tile_move", 6, 2}});
    LevelSession* s = open("stuck", 3, 2);
    s->getHero()->setPositionX(c.heroX);
    step(2);
    hold(s, false, c.holdRight);
    // The rolling test lets the hero walk up and start his push within the same 60 frames, so a
    // box that could roll would have begun by now.
    step(60);
    RollingPresent* box = liveOf<RollingPresent>(s);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->getCellX(), 6) << c.name;
    EXPECT_FALSE(box->isRolling()) << c.name;
}

// The first block sits at (6, 3), right on top of the box, and the second at (7, 2), where it
// would roll to. In the last case the way is free and the hero already touches the box at 213, but
// no button is held.
INSTANTIATE_TEST_SUITE_P(
    Stuck, PresentStuckTest,
    ::testing::Values(StuckCase{"something on it",
                                {"..............................", "..............................",
                                 "......#.......................", "..............................",
                                 "##############################", "##############################"},
                                121,
                                true},
                      StuckCase{"the next cell taken",
                                {"..............................", "..............................",
                                 "..............................", ".......#......................",
                                 "##############################", "##############################"},
                                121,
                                true},
                      StuckCase{"leaning on it without the button",
                                {"..............................", "..............................",
                                 "..............................", "..............................",
                                 "##############################", "##############################"},
                                213,
                                false}),
    CaseNamedByWords());

TEST_F(BlockLevelTest, PresentPushedOverAnEdgeFallsCellByCellAndStaysWhereItWasLeft)
{
    // Columns 7 to 9 are open in the upper ground row, so after one roll the box has nothing under
    // it at (7, 1) and drops a single cell onto the bottom row.
    saveLevel(
        "drop",
        {"..................................................", "..................................................",
         "..................................................", "..................................................",
         "#######...########################################", "##################################################"},
        {{"tile_move", 6, 2}});
    LevelSession* s = open("drop", 3, 2);
    step(2);
    RollingPresent* box = liveOf<RollingPresent>(s);
    ASSERT_NE(box, nullptr);
    hold(s, false, true);
    ASSERT_TRUE(stepUntil([&] { return box->isRolling(); }, 60));
    hold(s, false, false);
    ASSERT_TRUE(stepUntil([&] { return box->isFalling(); }, 20));
    std::vector<float> heights;
    // The limit of 40 heights ends the loop if the box never lands, and the comparison below then
    // fails instead of hanging.
    while (box->isFalling() && heights.size() < 40) {
        step();
        heights.push_back(box->getHolder()->getPositionY());
    }
    // The fall starts at 80 and covers 40 points in ten frames. The list also fixes the end: a box
    // that went on falling for another frame after reaching 40 would add an eleventh entry.
    const std::vector<float> expected = {76, 72, 68, 64, 60, 56, 52, 48, 44, 40};
    EXPECT_EQ(heights, expected) << "4 points a frame onto the bottom ground";
    EXPECT_EQ(box->getCellX(), 7);
    EXPECT_EQ(box->getCellY(), 1);
    EXPECT_EQ(s->getMap()->getTileIdData(7, 1), TileData::kInvisibleSolid);
    EXPECT_EQ(s->getMap()->getTileIdData(7, 2), TileData::kEmpty);
    step(10);
    EXPECT_EQ(box->getCellY(), 1) << "rests on the ground";

    // Holds a reference of its own, so the node can still be asked for its parent after the box
    // has been put back.
    engine::RefPtr<engine::Node> holder = engine::RefPtr<engine::Node>::share(box->getHolder());
    s->getHero()->setPosition(2000, 81);
    ASSERT_TRUE(stepUntil([&] { return liveOf<RollingPresent>(s) == nullptr; }, 300));
    EXPECT_EQ(holder->getParent(), nullptr) << "its picture left with it";
    s->getHero()->setPosition(121, 81);
    ASSERT_TRUE(stepUntil([&] { return liveOf<RollingPresent>(s) != nullptr; }, 300));
    // The box is looked up again because the earlier one has left the live objects. Its position
    // shows that the place it was pushed to is kept, not its starting cell at (240, 80).
    EXPECT_EQ(liveOf<RollingPresent>(s)->getPosition(), engine::Vec2(280, 40)) << "back where it was left";
}

} // namespace
