// Mid-air jump areas: who is inside, the jump they allow and their sparkles.
#include <gtest/gtest.h>

#include "hazard_test_support.h"
#include "platformer/objects/air_jump_area.h"

namespace {

using hazard_test::HazardTest;
using hazard_test::openField;

// The tests place an area_jump object in an open field and look at it from three sides. One calls
// updateBegin by hand on a held session and reads the inJumpArea flag left on the hero. Another
// runs whole session steps, so that the area, a key press and gravity act together, and the last
// reads the particle settings.
TEST_F(HazardTest, JumpAreaLetsOnlyAFallingLivingControlledHeroInside)
{
    LevelSession* s = play(openField());
    place(s, "area_jump", 10, 5, 2, 2);
    wakeAndHold(s);
    AirJumpArea* area = liveOf<AirJumpArea>(s);
    ASSERT_NE(area, nullptr);
    ASSERT_EQ(area->getContentSize(), engine::Size(80, 80));

    // With 40-point cells the area covers (400, 200) to (480, 280). The hero is 26 x 53, so x 374
    // puts his right edge on 400 and y 147 his head on 200, and both count. The right side
    // differs: a left edge on 480 is already out.
    struct Case {
        const char* what;
        float x, y, speedY;
        bool dead, control, set;
    } cases[] = {
        {"falling inside", 420, 220, -1, false, true, true},
        {"rising inside", 420, 220, 3, false, true, false},
        {"hovering at speed 0", 420, 220, 0, false, true, false},
        {"right edge touching the area's left edge", 374, 220, -1, false, true, true},
        {"left edge on the area's right edge", 480, 220, -1, false, true, false},
        {"head touching its bottom", 420, 147, -1, false, true, true},
        {"feet touching its top", 420, 280, -1, false, true, true},
        {"a point above it", 420, 281, -1, false, true, false},
        {"dead", 420, 220, -1, true, true, false},
        {"under someone else's control", 420, 220, -1, false, false, false},
    };
    for (const Case& c : cases) {
        Character* hero = heroAt(s, c.x, c.y, 0, c.speedY);
        hero->dead = c.dead;
        hero->control = c.control;
        // Cleared by hand, or a true left by the case before would hide a missing update.
        hero->inJumpArea = false;
        area->updateBegin(s);
        EXPECT_EQ(hero->inJumpArea, c.set) << c.what;
    }
}

TEST_F(HazardTest, FallingThroughAJumpAreaAllowsAJumpInMidAirButRisingDoesNot)
{
    LevelSession* s = play(openField());
    place(s, "area_jump", 10, 5, 2, 2);
    step(1);
    Character* hero = heroAt(s, 420, 240, 0, -2);
    // No ground contact left, so an ordinary jump cannot explain the new speed.
    hero->groundCounter = 0;
    s->getInput().jumpKeyFrame = static_cast<int>(s->frameCounter.getValue());
    step(1);
    EXPECT_FLOAT_EQ(hero->speedY, 8) << "jumped again in the air";
    EXPECT_GT(hero->getPositionY(), 240);

    // Rising through it, a press does nothing: gravity goes on.
    heroAt(s, 420, 210, 0, 4);
    hero->groundCounter = 0;
    s->getInput().jumpKeyFrame = static_cast<int>(s->frameCounter.getValue());
    step(1);
    // Gravity takes 0.4 in the frame: 4 becomes 3.6.
    EXPECT_FLOAT_EQ(hero->speedY, 3.6f);
}

TEST_F(HazardTest, JumpAreaSparklesFillItAndFallDown)
{
    LevelSession* s = play(openField());
    place(s, "area_jump", 10, 5, 2, 1);
    wakeAndHold(s);
    engine::ParticleSystem* sparkles = liveOf<AirJumpArea>(s)->getParticles();
    ASSERT_NE(sparkles, nullptr);
    // The file has 5 particles over a 20 x 20 spread; the area spreads 40 x 20.
    EXPECT_EQ(sparkles->getTotalParticles(), 10);
    // The spread reaches both ways from the centre, so 40 x 20 around (40, 20) fills the 80 x 40
    // area.
    EXPECT_EQ(sparkles->getPosVar(), engine::Vec2(40, 20));
    EXPECT_EQ(sparkles->getPosition(), engine::Vec2(40, 20));
    EXPECT_EQ(sparkles->getGravity(), engine::Vec2(0, 200));
    EXPECT_EQ(sparkles->getPositionType(), engine::ParticleSystem::PositionType::GROUPED);
}

} // namespace
