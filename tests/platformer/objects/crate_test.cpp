// Crates: solid ground whose cells stay, and never over the ground beneath.
#include <gtest/gtest.h>

#include "block_level.h"
#include "platformer/objects/crate.h"

namespace {

using block_test::BlockLevelTest;

// Two tests on flat ground, whose top is at y 80, look at the map cell under a crate rather than
// at the crate alone. One drops the hero on it and then sends him far away, so that the live
// object is put back while its cell must stay solid. The other sets a crate into the ground
// itself, where the cell must keep its tile.
const std::vector<std::string> kFlat = {
    "............................................................",
    "............................................................",
    "............................................................",
    "............................................................",
    "............................................................",
    "............................................................",
    "############################################################",
    "############################################################",
};

TEST_F(BlockLevelTest, CrateIsSolidGroundAndItsCellsStayAfterItIsPutBack)
{
    saveLevel("box", kFlat, {{"box", 6, 2}});
    LevelSession* s = open("box", 6, 5);
    ASSERT_TRUE(stepUntil([&] { return s->getHero()->groundCounter > 0; }, 60));
    // The crate fills row 2, from y 80 to 120, so he lands on the cell's top although the crate
    // itself measures 39 points.
    EXPECT_EQ(s->getHero()->getPositionY(), 120) << "stands on the crate's cell";
    ASSERT_NE(liveOf<Crate>(s), nullptr);
    EXPECT_EQ(liveOf<Crate>(s)->getContentSize(), engine::Size(39, 39));
    EXPECT_EQ(s->getMap()->getTileIdData(6, 2), TileData::kInvisibleSolid);

    s->getHero()->setPositionX(2000);
    ASSERT_TRUE(stepUntil([&] { return liveOf<Crate>(s) == nullptr; }, 200)) << "put back out of range";
    EXPECT_EQ(s->getMap()->getTileIdData(6, 2), TileData::kInvisibleSolid);
    // The dormant object stays on the map, so the crate can be made live again.
    EXPECT_NE(s->getMap()->findTileObjByKey("box"), nullptr);
}

TEST_F(BlockLevelTest, CrateNeverOverwritesGroundUnderIt)
{
    saveLevel("boxground", kFlat, {{"box", 6, 1}});
    LevelSession* s = open("boxground", 2, 2);
    step(2);
    ASSERT_NE(liveOf<Crate>(s), nullptr);
    // Writing kInvisibleSolid here would replace the drawn ground tile.
    EXPECT_EQ(s->getMap()->getTileIdData(6, 1), tile_legend::tileIdOf('#')) << "the ground it was drawn with";
}

} // namespace
