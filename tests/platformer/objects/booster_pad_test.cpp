// Arrow pads: the fling, who counts as on the pad and the flash.
#include <gtest/gtest.h>

#include "hazard_test_support.h"
#include "platformer/objects/booster_pad.h"

namespace {

using hazard_test::HazardTest;
using hazard_test::openField;

// One table of four pads drives both the fling and the flash tests, so a new arrow key needs just
// a row here. The tests put the hero on a pad with heroAt and call updateBeforeCharMove by hand,
// which throws him and disarms the pad until a call finds him off it. The last test drops the hand
// calls and lets him walk onto a pad under the session's own steps.
struct Pad {
    const char* key;
    float speedX, speedY;
    bool facingRight;
    engine::Vec2 flashAnchor;
};
const Pad kPads[] = {
    {"arrow_up", 0, 10.5f, true, {0.5f, 0}},
    {"arrow_down", 0, -9.7f, true, {0.5f, 1}},
    {"arrow_left", -15, 0, false, {0, 0.5f}},
    {"arrow_right", 15, 0, true, {1, 0.5f}},
};

TEST_F(HazardTest, PadsFlingTheHeroTheirWayOncePerVisit)
{
    for (const Pad& pad : kPads) {
        SCOPED_TRACE(pad.key);
        LevelSession* s = play(openField({{pad.key, {10, 2}}}));
        wakeAndHold(s);
        BoosterPad* arrow = liveOf<BoosterPad>(s);
        ASSERT_NE(arrow, nullptr);
        EXPECT_EQ(arrow->getContentSize(), engine::Size(40, 40));

        Character* hero = heroAt(s, 407, 80);
        // He starts facing against the side pads, so the facing checked below must come from the
        // throw. The up and down pads are expected to leave his face as set here.
        hero->setFace(pad.speedX > 0 ? 0 : 1); // side pads turn him round
        // Set above zero so that the 0 expected after an up or down throw proves the pad cleared
        // it.
        hero->groundCounter = 6;
        arrow->updateBeforeCharMove(s);
        EXPECT_FLOAT_EQ(hero->speedX, pad.speedX);
        EXPECT_FLOAT_EQ(hero->speedY, pad.speedY);
        EXPECT_EQ(hero->facingRight, pad.facingRight);
        if (pad.speedY != 0) {
            EXPECT_EQ(hero->groundCounter, 0) << "a jump";
        }
        EXPECT_FALSE(arrow->isArmed());

        // heroAt also puts his speed back to 0, so a second throw would show at once.
        heroAt(s, 407, 80);
        arrow->updateBeforeCharMove(s);
        EXPECT_EQ(hero->speedX, 0) << "still on the pad: no second throw";
        EXPECT_EQ(hero->speedY, 0);

        // Re-arming takes a call that sees him away; moving him off and back between two calls
        // would go unnoticed.
        heroAt(s, 300, 80);
        arrow->updateBeforeCharMove(s);
        EXPECT_TRUE(arrow->isArmed()) << "off the pad it is ready again";
        heroAt(s, 407, 80);
        arrow->updateBeforeCharMove(s);
        EXPECT_FLOAT_EQ(hero->speedX, pad.speedX) << "a new visit throws again";
        EXPECT_FLOAT_EQ(hero->speedY, pad.speedY);
        // Takes the finished session out of the scene before the next pad opens its own.
        root_->removeAllChildren();
    }
}

TEST_F(HazardTest, PadCountsOnlyAHeroFourPointsInside)
{
    LevelSession* s = play(openField({{"arrow_up", {10, 2}}}));
    wakeAndHold(s);
    BoosterPad* arrow = liveOf<BoosterPad>(s);
    // The pad is (400, 80) to (440, 120); the hero 26 x 53.
    struct Case {
        float x, y;
        bool fires;
    } cases[] = {
        {377, 80, false}, {378, 80, true},   {436, 80, true}, {437, 80, false},
        {410, 116, true}, {410, 117, false}, {410, 31, true}, {410, 30, false},
    };
    for (const Case& c : cases) {
        Character* hero = heroAt(s, c.x, c.y);
        arrow->updateBeforeCharMove(s);
        EXPECT_EQ(hero->speedY != 0, c.fires) << c.x << ", " << c.y;
        // A visit far from the pad re-arms it, or the case after a firing one would fail for the
        // wrong reason.
        heroAt(s, 200, 80);
        arrow->updateBeforeCharMove(s);
    }
    Character* hero = heroAt(s, 410, 80);
    hero->dead = true;
    arrow->updateBeforeCharMove(s);
    EXPECT_EQ(hero->speedY, 0) << "a dead hero is not thrown";
    // A dead hero must not use up the throw either.
    EXPECT_TRUE(arrow->isArmed());
}

TEST_F(HazardTest, PadFlashesTowardsItsThrowAndTheFlashGoes)
{
    for (const Pad& pad : kPads) {
        SCOPED_TRACE(pad.key);
        LevelSession* s = play(openField({{pad.key, {10, 2}}}));
        wakeAndHold(s);
        BoosterPad* arrow = liveOf<BoosterPad>(s);
        heroAt(s, 407, 80);
        arrow->updateBeforeCharMove(s);
        ASSERT_EQ(arrow->getPicture()->getChildrenCount(), 1u);
        auto* flash = dynamic_cast<engine::Sprite*>(arrow->getPicture()->getChildren().front());
        ASSERT_NE(flash, nullptr);
        EXPECT_EQ(flash->getBlendFunc(), engine::BlendFunc::ADDITIVE);
        EXPECT_FLOAT_EQ(flash->getScaleX(), 1.1f);
        EXPECT_EQ(flash->getAnchorPoint(), pad.flashAnchor);
        const engine::Size size = arrow->getPicture()->getContentSize();
        // Anchor and position use the same fractions, so the flash is pinned to one edge of the
        // picture: for the up pad (0.5, 0), the middle of the bottom edge.
        EXPECT_EQ(flash->getPosition(), engine::Vec2(size.width * pad.flashAnchor.x, size.height * pad.flashAnchor.y));
        step(50);
        EXPECT_EQ(arrow->getPicture()->getChildrenCount(), 0u);
        root_->removeAllChildren();
    }
}

TEST_F(HazardTest, WalkingOntoARightPadShootsTheHeroAlong)
{
    LevelSession* s = play(openField({{"arrow_right", {8, 2}}}), 5, 2);
    s->getRightMarker()->setVisible(true);
    // The pad gives 15, so a speed above 10 marks the throw.
    ASSERT_TRUE(stepUntil([&] { return s->getHero()->speedX > 10; }, 120));
    const float x = s->getHero()->getPositionX();
    step(1);
    EXPECT_GE(s->getHero()->getPositionX() - x, 10) << "far faster than a run";
}

} // namespace
