// Moving planks on rails: their run, the gears, and carrying and lifting the hero.
#include <gtest/gtest.h>

#include "../../support/case_name.h"
#include "block_level.h"
#include "platformer/objects/lift_plank.h"
#include "platformer/objects/rail_plank.h"

namespace {

using block_test::BlockLevelTest;
using block_test::Placed;

// Rows are listed top first but counted from the bottom: the last line is row 0, and the ground's
// top is at y = 80.
const std::vector<std::string> kOpen = {
    "............................................................",
    "............................................................",
    "............................................................",
    "............................................................",
    "............................................................",
    "............................................................",
    "............................................................",
    "............................................................",
    "############################################################",
    "############################################################",
};

// The extra cells are added to the plank's own size: 3 + 2 tiles across, or 1 + 3 up. The ends are
// plank positions, its left edge or its bottom. Across, the rail runs from 200 to 400, so the far
// end is 400 - 120 = 280. Upright, the 20-point plank has its top at 119 and 239, so its bottom is
// at 99 and 219.
struct RailCase {
    const char* key;
    int moreRight, moreUp;
    bool vertical;
    float nearEnd, farEnd;
    float gearSignWhileForward; // how the gears turn while the plank runs right or up
};

class RailTest : public BlockLevelTest, public ::testing::WithParamInterface<RailCase> {};

// Watches 400 frames of free running and takes the ends from the lowest and highest positions
// seen, so overshooting by a single point would show.
TEST_P(RailTest, PlankRunsOnePointAFrameBetweenItsEndsAndItsGearsFollow)
{
    const RailCase& c = GetParam();
    // A rail from cell (5, 2), 5 tiles long or 4 high; the hero waits well aside.
    saveLevel("rail", kOpen, {{c.key, 5, 2, c.moreRight, c.moreUp}});
    LevelSession* s = open("rail", 0, 2);
    step(2);
    auto* plank = liveOf<RailPlank>(s);
    ASSERT_NE(plank, nullptr);
    auto along = [&] { return c.vertical ? plank->getPositionY() : plank->getPositionX(); };
    float low = 1e9f, high = -1e9f;
    int reversals = 0;
    float previousSpeed = plank->getSpeed();
    for (int i = 0; i < 400; ++i) {
        const float before = along();
        const float gearBefore = plank->getGears()[0]->getRotation();
        step();
        const float moved = along() - before;
        EXPECT_LE(std::fabs(moved), 1.f) << "frame " << i;
        const float turned = plank->getGears()[0]->getRotation() - gearBefore;
        // A frame on which the speed changed is left out, since the gears may have turned for
        // either direction.
        if (plank->getSpeed() == previousSpeed && turned != 0) {
            // For the upright rail the sign is -1, so a positive speed must come with a falling
            // rotation.
            EXPECT_EQ(turned > 0, (plank->getSpeed() > 0) == (c.gearSignWhileForward > 0)) << "frame " << i;
        }
        // Compared after the gear check, which still needs the speed of the frame before.
        if (plank->getSpeed() != previousSpeed) ++reversals;
        previousSpeed = plank->getSpeed();
        // A vertical plank starts on its anchor row, below its travel; judge from the first turn.
        if (reversals == 0) continue;
        low = std::min(low, along());
        high = std::max(high, along());
    }
    EXPECT_EQ(low, c.nearEnd);
    EXPECT_EQ(high, c.farEnd);
    // At one point a frame the 80-point run takes 80 frames and the 120-point run 120, so 400
    // frames hold at least three turns in both cases.
    EXPECT_GE(reversals, 3);
}

INSTANTIATE_TEST_SUITE_P(Rails, RailTest,
                         ::testing::Values(
                             // 5 tiles of 40 points less the 120-point plank.
                             RailCase{"brick", 2, 0, false, 200, 280, +1},
                             // Bottom row to top row, the plank's top one point under each.
                             RailCase{"brick2", 0, 3, true, 99, 219, -1}),
                         [](const ::testing::TestParamInfo<RailCase>& caseInfo) {
                             return caseNameFromWords(caseInfo.param.key);
                         });

TEST_F(BlockLevelTest, HeroStandingOnARunningPlankIsCarriedByItsWholeStep)
{
    saveLevel("ride", kOpen, {{"brick", 3, 3, 5, 0}});
    LevelSession* s = open("ride", 4, 7);
    // The lookup waits for two frames, because the plank is not among the live objects before
    // then.
    auto* plank = [&] {
        step(2);
        return liveOf<RailPlank>(s);
    }();
    ASSERT_NE(plank, nullptr);
    Character* hero = s->getHero();
    ASSERT_TRUE(stepUntil([&] { return hero->getPositionY() == plank->getPositionY() + 21; }, 120)) << "landed";
    float plankStep = 0;
    for (int i = 0; i < 60; ++i) {
        const float heroX = hero->getPositionX();
        const float plankX = plank->getPositionX();
        step();
        EXPECT_EQ(hero->getPositionY(), plank->getPositionY() + 21) << "frame " << i;
        // The sideways carry comes one frame late: the hero moves now by the step the plank made
        // in the frame before. The first pass has no earlier step to compare with.
        if (i > 0) {
            EXPECT_EQ(hero->getPositionX() - heroX, plankStep) << "frame " << i;
        }
        plankStep = plank->getPositionX() - plankX;
        // The step just made is left in carryX for the hero's next move, so around a turn he
        // follows one frame behind.
        EXPECT_EQ(hero->carryX, static_cast<int>(plankStep)) << "frame " << i;
    }
}

// The rail reaches x = 520, so without the hero the plank would run on to 400. He stands in its
// way at 361.
TEST_F(BlockLevelTest, PlankStopsBesideTheHeroAndRunsOnWhenHeLeaves)
{
    saveLevel("block", kOpen, {{"brick", 3, 2, 7, 0}});
    LevelSession* s = open("block", 9, 2);
    step(2);
    auto* plank = liveOf<RailPlank>(s);
    ASSERT_NE(plank, nullptr);
    Character* hero = s->getHero();
    ASSERT_EQ(hero->getPositionX(), 361);
    step(150);
    // The plank's right edge stops at 360, one point short of him.
    EXPECT_EQ(plank->getPositionX(), 361 - 1 - 120) << "parked beside him";
    EXPECT_EQ(hero->getPositionX(), 361) << "not shoved";
    // A blocked plank waits and keeps its direction; it does not turn round as it does at the end
    // of its rail.
    EXPECT_GT(plank->getSpeed(), 0);
    hero->setPositionX(500);
    step(5);
    // Five frames at one point each from 240.
    EXPECT_EQ(plank->getPositionX(), 245) << "on in the same direction";
}

TEST_F(BlockLevelTest, RisingPlankLiftsTheStandingHeroByExactlyItsRise)
{
    saveLevel("lift", kOpen, {{"brick2", 3, 2, 0, 4}});
    LevelSession* s = open("lift", 4, 8);
    step(2);
    auto* plank = liveOf<LiftPlank>(s);
    ASSERT_NE(plank, nullptr);
    Character* hero = s->getHero();
    ASSERT_TRUE(stepUntil([&] { return hero->getPositionY() == plank->getPositionY() + 21; }, 120)) << "landed";
    // The travel is four rows, 160 points, so 200 frames include at least one turn and the hero is
    // checked going up and coming down.
    for (int i = 0; i < 200; ++i) {
        const float heroY = hero->getPositionY();
        const float plankY = plank->getPositionY();
        step();
        // Unlike the sideways carry, the vertical one acts within the same frame; a frame's delay
        // would open a gap or sink him into the plank.
        EXPECT_EQ(hero->getPositionY() - heroY, plank->getPositionY() - plankY) << "frame " << i;
        EXPECT_EQ(hero->getPositionY(), plank->getPositionY() + 21) << "frame " << i;
    }
    EXPECT_FALSE(hero->dead);
}

TEST_F(BlockLevelTest, DescendingPlankPushesDownTheHeroItComesOnto)
{
    saveLevel("press", kOpen, {{"brick2", 3, 2, 0, 3}});
    LevelSession* s = open("press", 0, 2);
    step(2);
    auto* plank = liveOf<LiftPlank>(s);
    ASSERT_NE(plank, nullptr);
    // The hero waits far to the side until the plank is on its way down, since the push from above
    // depends on that direction.
    ASSERT_TRUE(stepUntil([&] { return plank->getSpeed() < 0; }, 200));
    // Frozen session: one rule call by hand, his top just at the plank's bottom.
    plank->setPositionY(150);
    Character* hero = s->getHero();
    // He is 53 points tall, so his top touches y = 150, and x = 130 lies under the plank, which
    // spans 120 to 240.
    hero->setPosition(130, 150 - 53);
    hero->previousPosition = hero->getPosition();
    hero->speedY = 0;
    plank->updateBegin(s);
    EXPECT_EQ(plank->getPositionY(), 149);
    // One point more than the plank's own step, so he is moved clear of its bottom and not just
    // level with it.
    EXPECT_EQ(hero->carryY, -2);
    EXPECT_FLOAT_EQ(hero->speedY, 0.4f) << "a head bump";
}

} // namespace
