// Wrap-around portals: vertical and horizontal wraps and their glow.
#include <gtest/gtest.h>

#include "engine/sprites/layer_color.h"
#include "hazard_test_support.h"
#include "platformer/objects/wrap_portal.h"

namespace {

using hazard_test::HazardTest;
using hazard_test::openField;

// One frame of movement, from previous to now, and the position expected after the portal has
// handled it.
struct Wrap {
    const char* what;
    engine::Vec2 previous, now;
    float speedY;
    engine::Vec2 after;
};

// Sets up the move by hand and calls updateEnd once instead of stepping, so gravity and collisions
// cannot change the numbers.
void expectWraps(LevelSession* s, WrapPortal* portal, const Wrap& c)
{
    Character* hero = s->getHero();
    hero->setPosition(c.now);
    hero->previousPosition = c.previous;
    hero->speedY = c.speedY;
    portal->updateEnd(s);
    EXPECT_EQ(hero->getPosition(), c.after) << c.what;
    EXPECT_EQ(hero->speedY, c.speedY) << c.what << ": the speed is kept";
}

TEST_F(HazardTest, VerticalPortalWrapsTheBottomToTheTop)
{
    LevelSession* s = play(openField());
    place(s, "teleport_y", 10, 3, 2, 3); // (400, 120) to (480, 240)
    wakeAndHold(s);
    WrapPortal* portal = liveOf<WrapPortal>(s);
    ASSERT_TRUE(portal->isVertical());
    // The hero is 26 wide and 53 tall. Falling to 117 is 3 past the edge at 120, so it comes back
    // at 240 - 53 - 1 - 3 = 183: one point inside the top, with the overshoot kept. At 186, where
    // a wrap from exactly 120 puts it, rising by 1 must not throw it straight back.
    const Wrap cases[] = {
        {"falling out at the bottom", {420, 125}, {420, 117}, -8, {420, 240 - 53 - 1 - 3}},
        {"standing on its bottom edge", {420, 120}, {420, 120}, 0, {420, 186}},
        {"rising out at the top", {420, 185}, {420, 190}, 5, {420, 4 + 121}},
        {"rising out at the top slowly", {420, 186}, {420, 187}, 1, {420, 187}},
        {"came from outside", {420, 110}, {420, 117}, -8, {420, 117}},
        {"partly beside it now", {420, 125}, {460, 117}, -8, {460, 117}},
        {"moving inside", {420, 150}, {420, 142}, -8, {420, 142}},
    };
    for (const Wrap& c : cases) expectWraps(s, portal, c);
    // Repeats the first row's move, which wraps a living hero, so the only difference is that this
    // one is dead.
    s->getHero()->dead = true;
    expectWraps(s, portal, {"dead", {420, 125}, {420, 117}, -8, {420, 117}});
}

TEST_F(HazardTest, HorizontalPortalWrapsTheSides)
{
    LevelSession* s = play(openField());
    place(s, "teleport_x", 10, 3, 3, 2); // (400, 120) to (520, 200)
    wakeAndHold(s);
    WrapPortal* portal = liveOf<WrapPortal>(s);
    ASSERT_FALSE(portal->isVertical());
    // The same sums sideways: 398 is 2 past the left edge at 400, giving 520 - 26 - 1 - 2 = 491.
    // In the third row the hero's top is at 150 + 53 = 203, above the portal's 200, so it does not
    // wrap.
    const Wrap cases[] = {
        {"out at the left", {402, 130}, {398, 130}, 0, {520 - 26 - 1 - 2, 130}},
        {"out at the right", {490, 130}, {494, 130}, 0, {1 + 401, 130}},
        {"out at the left but poking out of the top", {402, 130}, {398, 150}, 0, {398, 150}},
        {"came from outside", {395, 130}, {398, 130}, 0, {398, 130}},
        {"moving inside", {420, 130}, {424, 130}, 0, {424, 130}},
    };
    for (const Wrap& c : cases) expectWraps(s, portal, c);
}

TEST_F(HazardTest, PortalEndsGlowGreenFadingInwards)
{
    struct Case {
        const char* key;
        int w, h;
        engine::Rect first, second;
        // Rectangles are relative to the portal: three cells are 120 points, so a 20-point strip
        // at the far end starts at 100. Each vector points towards the middle, which puts the
        // stronger start colour at the edge.
        engine::Vec2 firstVector, secondVector;
    } cases[] = {
        {"teleport_y", 2, 3, {0, 100, 80, 20}, {0, 0, 80, 20}, {0, -1}, {0, 1}},
        {"teleport_x", 3, 2, {0, 0, 20, 80}, {100, 0, 20, 80}, {1, 0}, {-1, 0}},
    };
    for (const Case& c : cases) {
        LevelSession* s = play(openField());
        place(s, c.key, 10, 3, c.w, c.h);
        wakeAndHold(s);
        std::vector<engine::LayerGradient*> glows;
        for (engine::Node* child : liveOf<WrapPortal>(s)->getChildren())
            if (auto* glow = dynamic_cast<engine::LayerGradient*>(child)) glows.push_back(glow);
        ASSERT_EQ(glows.size(), 2u) << c.key;
        EXPECT_EQ(engine::Rect(glows[0]->getPosition(), glows[0]->getContentSize()), c.first) << c.key;
        EXPECT_EQ(engine::Rect(glows[1]->getPosition(), glows[1]->getContentSize()), c.second) << c.key;
        EXPECT_EQ(glows[0]->getVector(), c.firstVector) << c.key;
        EXPECT_EQ(glows[1]->getVector(), c.secondVector) << c.key;
        for (auto* glow : glows) {
            EXPECT_EQ(glow->getStartColor(), engine::Color4B(0, 255, 0, 120));
            EXPECT_EQ(glow->getEndColor(), engine::Color4B(0, 255, 0, 0));
            EXPECT_EQ(glow->getBlendFunc(), engine::BlendFunc::ADDITIVE);
        }
        // Clears the level away so that the next row's portal is built on an empty root.
        root_->removeAllChildren();
    }
}

TEST_F(HazardTest, AHeroFallingInAVerticalPortalFallsForever)
{
    LevelSession* s = play(openField());
    place(s, "teleport_y", 10, 3, 2, 4); // (400, 120) to (480, 280)
    step(1);
    Character* hero = heroAt(s, 420, 200);
    hero->groundCounter = 0;
    // At a full speed of 8 points a frame, 200 frames cover up to 1600 points, ten times the
    // portal's 160. The hero must therefore wrap again and again without gaining speed or slipping
    // out.
    step(200);
    EXPECT_FALSE(hero->dead);
    EXPECT_GE(hero->getPositionY(), 120);
    EXPECT_LE(hero->getPositionY() + 53, 280);
    EXPECT_FLOAT_EQ(hero->speedY, -8) << "still falling at full speed";
}

} // namespace
