// Walking enemies: dropping, walking, turning, leaving ledges and being stomped.
#include <gtest/gtest.h>

#include "../../support/case_name.h"
#include "block_level.h"
#include "platformer/objects/stompo.h"

namespace {

using block_test::BlockLevelTest;

// Drops walking enemies into small levels and follows them through walking, turning, falling and
// dying. Rows are written from the top down, and the two ground rows end at y = 80, the height at
// which a walker walks. Each level test steps a few frames before fetching the walker with liveOf,
// then steps until its position, direction or removed flag changes. The hero starts out of the way
// unless the test is about him. The last test needs no level and passes a walker's state through a
// record.
TEST_F(BlockLevelTest, WalkerDropsOntoTheGroundExactlyAndWalksOnePointAFrame)
{
    saveLevel("walk", {"..................................................", "..................................................",
                       "..................................................", "..................................................",
                       "..................................................", "##################################################",
                       "##################################################"},
              {{"stompo_right", 8, 4}});
    LevelSession* s = open("walk", 1, 2);
    step(2);
    Stompo* walker = liveOf<Stompo>(s);
    ASSERT_NE(walker, nullptr);
    EXPECT_EQ(walker->getContentSize(), engine::Size(30, 50));
    EXPECT_EQ(walker->getPositionX(), 320 + 5 + 5) << "the entry's offset, then centred in its cell";
    // Waits for exactly 80, so a walker that hovered above the ground or sank into it would run
    // out of frames here.
    ASSERT_TRUE(stepUntil([&] { return walker->getPositionY() == 80; }, 40));
    float x = walker->getPositionX();
    for (int i = 0; i < 20; ++i) {
        step();
        EXPECT_EQ(walker->getPositionY(), 80);
        EXPECT_EQ(walker->getPositionX(), x + 1);
        x = walker->getPositionX();
    }
}

// One obstacle and where the walker must be when it turns. The position is that of its left edge,
// so the expected values differ by side.
struct TurnCase {
    const char* name;
    const char* key;
    std::vector<std::string> rows;
    float turnedAt;
    int directionAfter;
};

class WalkerTurnTest : public BlockLevelTest, public ::testing::WithParamInterface<TurnCase> {};

TEST_P(WalkerTurnTest, WalkerTurnsRoundFlush)
{
    const TurnCase& c = GetParam();
    saveLevel("turn", c.rows, {{c.key, 6, 2}});
    LevelSession* s = open("turn", 0, 5);
    step(2);
    Stompo* walker = liveOf<Stompo>(s);
    ASSERT_NE(walker, nullptr);
    // Remembers the way it walks at first, so that one test serves both keys.
    const int direction = walker->getDirection();
    ASSERT_TRUE(stepUntil([&] { return walker->getDirection() != direction; }, 200)) << c.name;
    // stepUntil stops on the frame of the turn, so this is the turning point itself, before a step
    // the other way.
    EXPECT_EQ(walker->getPositionX(), c.turnedAt) << c.name;
    EXPECT_EQ(walker->getDirection(), c.directionAfter) << c.name;
    EXPECT_EQ(walker->getPositionY(), 80) << c.name;
}

// A walker is 30 wide. Going right it turns at 400 - 31 = 369, with its right edge at 399, a point
// short of column 10. Going left it turns at 160, the right edge of column 3. The tile 8 in the
// ground row turns it at the same place as a wall would, and a coin in the lower of the two cells
// it is tall is enough as well.
INSTANTIATE_TEST_SUITE_P(
    Turns, WalkerTurnTest,
    ::testing::Values(TurnCase{"wall on the right",
                               "stompo_right",
                               {"..............................", "..............................", "..............................",
                                "..........#...................", "..........#...................", "##############################",
                                "##############################"},
                               10 * 40 - 31, -1},
                      TurnCase{"wall on the left",
                               "stompo_left",
                               {"..............................", "..............................", "..............................",
                                "...#..........................", "...#..........................", "##############################",
                                "##############################"},
                               4 * 40, +1},
                      TurnCase{"marked ledge",
                               "stompo_right",
                               {"..............................", "..............................", "..............................",
                                "..............................", "..............................", "##########8###################",
                                "##########.###################"},
                               10 * 40 - 31, -1},
                      TurnCase{"a coin is in the way too",
                               "stompo_left",
                               {"..............................", "..............................", "..............................",
                                "..............................", "...c..........................", "##############################",
                                "##############################"},
                               4 * 40, +1}),
                         CaseNamedByWords());

TEST_F(BlockLevelTest, WalkerWalksOffAnUnmarkedLedgeAndIsGoneOnceItFallsOutOfTheMap)
{
    // The gap in columns 10 to 13 goes through both ground rows, so nothing stops the fall before
    // the map ends.
    saveLevel("pit", {"..............................", "..............................", "..............................",
                      "..............................", "..............................", "##########....################",
                      "##########....################"},
              {{"stompo_right", 6, 2}});
    LevelSession* s = open("pit", 0, 5);
    step(2);
    Stompo* walker = liveOf<Stompo>(s);
    ASSERT_NE(walker, nullptr);
    ASSERT_TRUE(stepUntil([&] { return walker->getPositionY() < 80; }, 200));
    // Measured from a frame when it is already falling, so the first step over the edge does not
    // count towards the speed.
    const float y = walker->getPositionY();
    step();
    EXPECT_EQ(walker->getPositionY(), y - 3) << "falls 3 points a frame";
    ASSERT_TRUE(stepUntil([&] { return walker->removed; }, 60));
    EXPECT_EQ(walker->getParent(), nullptr);
    EXPECT_EQ(walker->getDeathAnimation()->getParent(), s->getMap()) << "its squash plays where it fell";
}

TEST_F(BlockLevelTest, LandingOnAWalkerBouncesTheHeroOffItsTopAndKillsIt)
{
    saveLevel("stomp", {"..............................", "..............................", "..............................",
                        "..............................", "..............................", "##############################",
                        "##############################"},
              {{"stompo_left", 8, 2}});
    // The hero starts in the walker's column, three cells higher, and drops onto it without any
    // button held.
    LevelSession* s = open("stomp", 8, 5);
    step(2);
    Stompo* walker = liveOf<Stompo>(s);
    ASSERT_NE(walker, nullptr);
    ASSERT_TRUE(stepUntil([&] { return walker->removed; }, 60));
    Character* hero = s->getHero();
    EXPECT_FALSE(hero->dead);
    // The walker is 50 tall on ground at 80, so its top was at 130.
    EXPECT_EQ(hero->getPositionY(), 130) << "on the walker's former top";
    // Checked on the very frame of the stomp; a further step would let gravity change the speed.
    EXPECT_FLOAT_EQ(hero->speedY, Stompo::kBounceSpeed);
    EXPECT_EQ(walker->getParent(), nullptr);
    EXPECT_EQ(walker->getDeathAnimation()->getParent(), s->getMap());
}

TEST_F(BlockLevelTest, WalkingIntoAWalkerKillsTheHero)
{
    saveLevel("side", {"..............................", "..............................", "..............................",
                       "..............................", "..............................", "##############################",
                       "##############################"},
              {{"stompo_left", 8, 2}});
    LevelSession* s = open("side", 3, 2);
    // Hero and walker are on the same ground and walk towards each other, so they meet side on and
    // not from above.
    hold(s, false, true);
    ASSERT_TRUE(stepUntil([&] { return s->getHero()->dead; }, 120));
    ASSERT_NE(liveOf<Stompo>(s), nullptr);
    // A touch from the side kills the hero alone, so the walker must still be live.
    EXPECT_FALSE(liveOf<Stompo>(s)->removed);
}

TEST_F(BlockLevelTest, BlockComingIntoAWalkerCrushesIt)
{
    saveLevel("crushed", {"..............................", "..............................", "..............................",
                          "..............................", "..............................", "##############################",
                          "##############################"},
              {{"stompo_right", 8, 2}});
    LevelSession* s = open("crushed", 1, 2);
    step(5);
    Stompo* walker = liveOf<Stompo>(s);
    ASSERT_NE(walker, nullptr);
    // The cell covers y = 120 to 160, while the walker reaches from 80 to 130. The new block thus
    // cuts into its upper 10 points, and one frame must be enough to crush it.
    s->getMap()->setTileIdData(8, 3, TileData::kInvisibleSolid);
    step();
    EXPECT_TRUE(walker->removed);
    EXPECT_EQ(walker->getParent(), nullptr);
}

TEST_F(BlockLevelTest, WalkerPutBackComesBackAtItsAnchorWalkingItsPlacedWay)
{
    saveLevel("home", {"............................................................",
                       "............................................................",
                       "............................................................",
                       "............................................................",
                       "............................................................",
                       "############################################################",
                       "############################################################"},
              {{"stompo_left", 12, 2}});
    LevelSession* s = open("home", 2, 2);
    step(2);
    Stompo* walker = liveOf<Stompo>(s);
    ASSERT_NE(walker, nullptr);
    step(30);
    // It started at 490 and has to have left its cell, or coming back at the start would prove
    // nothing.
    ASSERT_LT(walker->getPositionX(), 480);
    s->getHero()->setPositionX(2300);
    ASSERT_TRUE(stepUntil([&] { return liveOf<Stompo>(s) == nullptr; }, 300));
    s->getHero()->setPositionX(900);
    ASSERT_TRUE(stepUntil([&] { return liveOf<Stompo>(s) != nullptr; }, 300));
    // Fetched again, since the walker found earlier had left the live objects.
    walker = liveOf<Stompo>(s);
    EXPECT_EQ(walker->getDirection(), -1);
    // The cell starts at 480 and the walker stands 10 points in, at 490. The tolerance of 2 allows
    // for a step or so walked before it is found.
    EXPECT_NEAR(walker->getPositionX(), 490, 2) << "from its anchor cell";
}

TEST(StompoStatus, RecordCarriesDirectionAndPosition)
{
    auto walker = engine::makeRef<Stompo>();
    walker->setDirection(-1);
    // The half point would be lost if the position were stored as whole numbers.
    walker->setPosition(123.5f, 80);
    base::Data record;
    walker->saveStatus(&record);
    auto back = engine::makeRef<Stompo>();
    back->loadStatus(&record);
    EXPECT_EQ(back->getDirection(), -1);
    EXPECT_EQ(back->getPosition(), engine::Vec2(123.5f, 80));
    // Four bytes each for the direction, x and y make 12. A change to what is saved alters this
    // length and has to be matched in loadStatus.
    EXPECT_EQ(record.getLenght(), 12) << "an int and two floats";
}

} // namespace
