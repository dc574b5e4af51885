// Spikes: their size and what they do from above, below and the side.
#include <gtest/gtest.h>

#include "hazard_test_support.h"
#include "platformer/objects/spikes.h"

namespace {

using hazard_test::HazardTest;
using hazard_test::openField;

// Places rows of spikes in an open field and checks their size, their pictures and what happens to
// a hero who touches them. Three cells give a width of 3 * 40 - 1 = 119, with a picture in the
// middle of each cell. For single contacts the tests set the hero's previous and present positions
// by hand and call updateEnd, which judges the contact from them. The last test steps real frames
// to see the same results in play.
TEST_F(HazardTest, SpikesAreLowAndAPointShortOfTheirCells)
{
    LevelSession* s = play(openField());
    place(s, "thorn", 10, 2, 3, 1);
    wakeAndHold(s);
    Spikes* spikes = liveOf<Spikes>(s);
    ASSERT_NE(spikes, nullptr);
    EXPECT_EQ(spikes->getContentSize(), engine::Size(119, 10));
    std::vector<float> columns;
    for (engine::Node* child : spikes->getChildren()) columns.push_back(child->getPositionX());
    EXPECT_EQ(columns, (std::vector<float>{20, 60, 100}));
}

TEST_F(HazardTest, SpikesKillFromAboveBumpFromBelowAndStopFromTheSide)
{
    // A row of two on the ground, (400, 80) to (479, 90), and one in the air, (600, 160) to (639, 170).
    struct Case {
        const char* what;
        // The hero is 26 wide. At 375 his right edge is at 401, past the spikes' edge at 400, so
        // he is set back to 400 - 26 - 1 = 373. From the other side he is moved from 478 to 480,
        // just past their right edge at 479. At exactly 480 he does not touch them and keeps his
        // speed.
        engine::Vec2 previous, now;
        bool dies;
        engine::Vec2 after;
        float speedX, speedY;
    } cases[] = {
        {"landing on them", {410, 95}, {410, 88}, true, {410, 88}, 3, -7},
        {"falling onto their top edge", {410, 97}, {410, 91}, true, {410, 91}, 3, -6},
        {"walking right into them", {372, 80}, {375, 80}, false, {373, 80}, 0, 0},
        {"walking left into them", {482, 80}, {478, 80}, false, {480, 80}, 0, 0},
        {"just beside them", {482, 80}, {480, 80}, false, {480, 80}, 3, 0},
        {"jumping into them from below", {610, 100}, {610, 110}, false, {610, 106}, 3, 0.4f},
        {"falling past their side", {590, 200}, {600, 190}, false, {600, 190}, 3, -10},
    };
    for (const Case& c : cases) {
        LevelSession* s = play(openField(), 10, 2);
        place(s, "thorn", 10, 2, 2, 1);
        place(s, "thorn", 15, 4, 1, 1);
        wakeAndHold(s);
        Character* hero = s->getHero();
        hero->setPosition(c.now);
        hero->previousPosition = c.previous;
        hero->speedX = 3;
        // The vertical speed is taken from the two positions, so that both tell the spikes the
        // same direction of movement.
        hero->speedY = c.now.y - c.previous.y;
        for (const LevelObjectPtr& live : s->getLiveObjects()) live->updateEnd(s);
        EXPECT_EQ(hero->dead, c.dies) << c.what;
        if (!c.dies) {
            EXPECT_EQ(hero->getPosition(), c.after) << c.what;
            EXPECT_FLOAT_EQ(hero->speedX, c.speedX) << c.what;
            EXPECT_FLOAT_EQ(hero->speedY, c.speedY) << c.what;
        }
        root_->removeAllChildren();
    }
}

TEST_F(HazardTest, TheHeroWalksUpToSpikesAliveButDiesDroppingOnThem)
{
    LevelSession* s = play(openField({{"thorn", {10, 2}}}), 6, 2);
    s->getRightMarker()->setVisible(true);
    step(90);
    EXPECT_FALSE(s->getHero()->dead);
    EXPECT_EQ(s->getHero()->getPositionX(), 373) << "held against their side";

    s->getRightMarker()->setVisible(false);
    heroAt(s, 405, 200);
    EXPECT_TRUE(stepUntil([&] { return s->getHero()->dead; }, 60));
}

} // namespace
