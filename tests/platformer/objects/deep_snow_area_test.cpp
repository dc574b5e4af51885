// Deep snow: the hero falls slowly and walks in small steps.
#include <gtest/gtest.h>

#include "hazard_test_support.h"
#include "platformer/objects/deep_snow_area.h"

// The sheets, particles and the inside test it shares with the ice are checked with the ice.
namespace {

using hazard_test::HazardTest;
using hazard_test::openField;

TEST_F(HazardTest, InSnowTheHeroFallsSlowly)
{
    LevelSession* s = play(openField());
    place(s, "area_slow", 10, 3, 2, 3);
    step(1);
    Character* hero = heroAt(s, 420, 200, 0, -1);
    hero->groundCounter = 0;
    step(1);
    EXPECT_FLOAT_EQ(hero->speedY, -1.1f);
}

TEST_F(HazardTest, InSnowTheHeroWalksInSmallSteps)
{
    LevelSession* s = play(openField());
    place(s, "area_slow", 8, 2, 6, 1);
    step(1);
    Character* hero = heroAt(s, 340, 80, 5);
    step(1);
    EXPECT_EQ(hero->getPositionX(), 340) << "the step is put aside to be walked slowly";
    EXPECT_GT(hero->slowSteps, 0);
    step(1);
    EXPECT_EQ(hero->getPositionX(), 342) << "two points a frame, not five";
}

} // namespace
