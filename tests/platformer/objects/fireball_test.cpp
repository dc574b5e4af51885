// Fireballs: their track, bouncing at its ends, vertical runs and flicker.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "hazard_test_support.h"
#include "platformer/objects/fireball.h"

namespace {

using hazard_test::HazardTest;
using hazard_test::openField;

// These tests cover the flame's track, look and touch. Most hold the session and call updateBegin
// for movement and flicker or updateEnd for the hit, so one call is one frame and the numbers are
// exact. The sign of the speed carries the direction, and a track longer than one cell makes the
// flame turn at both ends. The last two tests let the session run by itself, to see a flame put
// back and made live again and a hero walk into one.
TEST_F(HazardTest, FireKeysSetTheTrackAndTheFirstWay)
{
    struct Case {
        const char* key;
        bool vertical;
        float speed;
    } cases[] = {{"fire_down", true, 2}, {"fire_up", true, -2}, {"fire_right", false, 2}, {"fire_left", false, -2}};
    for (const Case& c : cases) {
        LevelSession* s = play(openField({{c.key, {10, 4}}}));
        wakeAndHold(s);
        Fireball* fire = liveOf<Fireball>(s);
        ASSERT_NE(fire, nullptr) << c.key;
        EXPECT_EQ(fire->isVertical(), c.vertical) << c.key;
        EXPECT_EQ(fire->getSpeed(), c.speed) << c.key;
        EXPECT_EQ(fire->getContentSize(), engine::Size(20, 20)) << c.key;
        root_->removeAllChildren();
    }
}

TEST_F(HazardTest, FireBouncesAtTheEndsOfItsTrackKeepingTheOvershoot)
{
    // Tracks of three cells from cell 3 (vertical) or column 10 (horizontal).
    struct Case {
        const char* key;
        float from, speed, to, speedAfter;
    } cases[] = {
        {"fire_down", 150, 2, 152, 2},   {"fire_down", 208, 2, 210, -2},  {"fire_down", 209, 2, 209, -2},
        {"fire_down", 140, -2, 138, -2}, {"fire_down", 131, -2, 131, 2},  {"fire_down", 132, -2, 130, 2},
        {"fire_right", 489, 2, 489, -2}, {"fire_right", 411, -2, 411, 2}, {"fire_right", 450, 2, 452, 2},
    };
    for (const Case& c : cases) {
        LevelSession* s = play(openField());
        const bool vertical = std::string(c.key) == "fire_down";
        place(s, c.key, vertical ? 10 : 10, 3, vertical ? 1 : 3, vertical ? 3 : 1);
        wakeAndHold(s);
        Fireball* fire = liveOf<Fireball>(s);
        fire->setSpeed(c.speed);
        if (vertical) fire->setPositionY(c.from);
        else fire->setPositionX(c.from);
        fire->updateBegin(s);
        EXPECT_EQ(vertical ? fire->getPositionY() : fire->getPositionX(), c.to) << c.key << " from " << c.from;
        EXPECT_EQ(fire->getSpeed(), c.speedAfter) << c.key << " from " << c.from;
        // The other coordinate must stay at the placement, column 10 or row 3.
        EXPECT_EQ(vertical ? fire->getPositionX() : fire->getPositionY(), vertical ? 400 : 120) << "stays on its track";
        root_->removeAllChildren();
    }
}

TEST_F(HazardTest, VerticalFireRunsBetweenTenPointsIntoItsEndCells)
{
    LevelSession* s = play(openField());
    place(s, "fire_down", 10, 3, 1, 3);
    wakeAndHold(s);
    Fireball* fire = liveOf<Fireball>(s);
    // The flame is placed at 120, ten points under the low end of its run, so samples taken from
    // the start could spoil the minimum.
    for (int i = 0; i < 60; ++i) fire->updateBegin(s); // past the first turn
    float low = 1e9f, high = -1e9f;
    // One way is 80 points or 40 frames, so 200 frames pass both ends more than once.
    for (int i = 0; i < 200; ++i) {
        const float before = fire->getPositionY();
        fire->updateBegin(s);
        // The flame meets both ends exactly, as 80 divides by 2, so even the turning frames move
        // it a full 2 points.
        EXPECT_EQ(std::fabs(fire->getPositionY() - before), 2) << "frame " << i;
        low = std::min(low, fire->getPositionY());
        high = std::max(high, fire->getPositionY());
    }
    EXPECT_EQ(low, 3 * 40 + 10);
    EXPECT_EQ(high, 3 * 40 + 90);
}

TEST_F(HazardTest, FireOfOneCellStaysAndFlickersEverySixFrames)
{
    LevelSession* s = play(openField({{"fire_right", {10, 4}}}));
    wakeAndHold(s);
    Fireball* fire = liveOf<Fireball>(s);
    const engine::Vec2 placed = fire->getPosition();
    std::vector<bool> mirrored;
    for (int i = 0; i < 13; ++i) {
        fire->updateBegin(s);
        mirrored.push_back(fire->getPicture()->isFlippedX());
    }
    EXPECT_EQ(fire->getPosition(), placed);
    // The sixth call mirrors the picture and the twelfth turns it back: five false, six true, then
    // false again.
    const std::vector<bool> expected = {false, false, false, false, false, true, true,
                                        true,  true,  true,  true,  false, false};
    EXPECT_EQ(mirrored, expected);
    EXPECT_EQ(fire->getPicture()->getRotation(), 90) << "a sideways flame lies on its side";
    EXPECT_TRUE(fire->getPicture()->isFlippedY()) << "upside down while the speed is positive";
    fire->setSpeed(-2);
    // The flip follows the speed only when the flame is updated, hence one more call before the
    // check.
    fire->updateBegin(s);
    EXPECT_FALSE(fire->getPicture()->isFlippedY());
}

TEST_F(HazardTest, FireKillsOnTouchEdgesIncluded)
{
    // The flame's box is (400, 160) to (420, 180); the hero 26 x 53.
    struct Case {
        float x, y;
        bool dies;
    } cases[] = {{400, 150, true}, {374, 150, true},  {373, 150, false}, {420, 150, true}, {421, 150, false},
                 {405, 180, true}, {405, 181, false}, {405, 107, true},  {405, 106, false}};
    for (const Case& c : cases) {
        LevelSession* s = play(openField({{"fire_down", {10, 4}}}));
        wakeAndHold(s);
        Character* hero = heroAt(s, c.x, c.y);
        liveOf<Fireball>(s)->updateEnd(s);
        EXPECT_EQ(hero->dead, c.dies) << c.x << ", " << c.y;
        root_->removeAllChildren();
    }
}

TEST_F(HazardTest, FireComesBackFromItsPlacementAfterBeingPutBack)
{
    LevelSession* s = play(openField());
    place(s, "fire_up", 10, 3, 1, 3);
    step(40);
    ASSERT_NE(liveOf<Fireball>(s), nullptr);
    ASSERT_NE(liveOf<Fireball>(s)->getPositionY(), 120);
    // Far enough for the flame to be put back; the return to x 80 below makes it live again.
    heroAt(s, 1500, 80);
    ASSERT_TRUE(stepUntil([&] { return liveOf<Fireball>(s) == nullptr; }, 300));
    heroAt(s, 80, 80);
    ASSERT_TRUE(stepUntil([&] { return liveOf<Fireball>(s) != nullptr; }, 300));
    // Speed and column are checked but not the height, since the new flame may have moved already.
    EXPECT_EQ(liveOf<Fireball>(s)->getSpeed(), -2);
    EXPECT_EQ(liveOf<Fireball>(s)->getPositionX(), 400);
}

TEST_F(HazardTest, WalkingIntoFireKills)
{
    LevelSession* s = play(openField({{"fire_down", {10, 2}}}), 6, 2);
    s->getRightMarker()->setVisible(true);
    EXPECT_TRUE(stepUntil([&] { return s->getHero()->dead; }, 120));
    // He has to die on reaching the flame at x 400, not after running through it.
    EXPECT_LE(s->getHero()->getPositionX(), 400);
}

} // namespace
