// The bat: waking, swooping, resting and flying home, and its contact with the hero.
#include <gtest/gtest.h>

#include "../../support/case_name.h"
#include "block_level.h"
#include "platformer/objects/bat.h"

namespace {

using block_test::BlockLevelTest;

// A flat cave and one bat serve two session tests; a third needs no session. The first follows the
// bat through its whole round, hovering, waking, swooping, resting and returning, by moving the
// hero in and out of its watch and counting frames. The contact cases bring the bat to a chosen
// state the same way, then place the hero by hand and call updateEnd alone. The rows are listed
// top first, so the two rows of # are rows 0 and 1 and the floor lies at y 80.
const std::vector<std::string> kCave = {
    "..................................................", "..................................................",
    "..................................................", "..................................................",
    "..................................................", "..................................................",
    "##################################################", "##################################################",
};

// A bat at home in cell (8, 4), watching three cells to each side and down to the ground.
const block_test::Placed kBat{"bat", 8, 4, 3, 0, 3, 3};

// Tests the point against the bat's square from its lower left corner, edges included.
bool contains(const engine::Node& bat, const engine::Vec2& p)
{
    const engine::Vec2 b = bat.getPosition();
    return p.x >= b.x && p.x <= b.x + Bat::kSize && p.y >= b.y && p.y <= b.y + Bat::kSize;
}

TEST_F(BlockLevelTest, BatWakesSwoopsAtWhereTheHeroWasRestsAndFliesHome)
{
    saveLevel("bat", kCave, {kBat});
    LevelSession* s = open("bat", 1, 2);
    step(2);
    Bat* bat = liveOf<Bat>(s);
    ASSERT_NE(bat, nullptr);
    const engine::Vec2 home(320, 160);
    ASSERT_EQ(bat->getPosition(), home);
    step(30);
    EXPECT_EQ(bat->getState(), Bat::kHovering) << "the hero is outside its watch";

    Character* hero = s->getHero();
    // The watch spans columns 5 to 11, so it starts at x 200; one point further in is enough to
    // wake the bat.
    hero->setPositionX(201);
    step();
    ASSERT_EQ(bat->getState(), Bat::kWaking);
    // Half of the hero's 26 x 53 box is added, so the aim is his centre. He stands still while the
    // bat wakes, so the point still holds when the dash begins.
    const engine::Vec2 target = hero->getPosition() + engine::Vec2(13, 26.5f);
    // Waking lasts 50 frames: the one that noticed him plus these 49. The next step starts the
    // dash.
    step(49);
    EXPECT_EQ(bat->getState(), Bat::kWaking);
    EXPECT_EQ(bat->getPosition(), home);
    step();
    ASSERT_EQ(bat->getState(), Bat::kSwooping);
    EXPECT_TRUE(bat->getAttackPicture()->isVisible());
    // Out of the way: the dash goes for where he was.
    hero->setPositionX(40);
    int steps = 0;
    // The cap ends the loop if the bat never stops; the limit of 31 below then reports it.
    while (bat->getState() == Bat::kSwooping && steps < 40) {
        step();
        ++steps;
    }
    EXPECT_LE(steps, 31);
    EXPECT_TRUE(contains(*bat, target)) << "ends on the point";
    EXPECT_EQ(bat->getState(), Bat::kResting);
    const engine::Vec2 rest = bat->getPosition();
    // The frame that ends the dash is the first of its 50 frames of rest.
    step(48);
    EXPECT_EQ(bat->getState(), Bat::kResting);
    EXPECT_EQ(bat->getPosition(), rest);
    step();
    ASSERT_EQ(bat->getState(), Bat::kReturning);
    engine::Vec2 last = bat->getPosition();
    // The condition runs after steps and also checks the pace: at most one point on either axis
    // since the last look. The rest point may be up to 145 points left of home (320 - 175), so 200
    // frames leave room.
    ASSERT_TRUE(stepUntil(
        [&] {
            const engine::Vec2 p = bat->getPosition();
            EXPECT_LE(std::fabs(p.x - last.x), 1);
            EXPECT_LE(std::fabs(p.y - last.y), 1);
            last = p;
            return bat->getState() == Bat::kHovering;
        },
        200));
    EXPECT_EQ(bat->getPosition(), home);
    EXPECT_FALSE(hero->dead);
}

struct BatContactCase {
    const char* name;
    int state;
    bool fromAbove;
    bool heroDies;
    bool batDies;
};

class BatContactTest : public BlockLevelTest, public ::testing::WithParamInterface<BatContactCase> {};

TEST_P(BatContactTest, ContactDependsOnTheBatsStateAndWhereTheHeroCameFrom)
{
    const BatContactCase& c = GetParam();
    saveLevel("batcontact", kCave, {kBat});
    LevelSession* s = open("batcontact", 1, 2);
    step(2);
    Bat* bat = liveOf<Bat>(s);
    ASSERT_NE(bat, nullptr);
    Character* hero = s->getHero();
    if (c.state != Bat::kHovering) {
        // The hero is the bait: inside the watch until the dash starts, then back at x 40 so that
        // the bat goes on to the wanted state without touching him.
        hero->setPositionX(201);
        ASSERT_TRUE(stepUntil([&] { return bat->getState() == Bat::kSwooping; }, 60));
        hero->setPositionX(40);
        ASSERT_TRUE(stepUntil([&] { return bat->getState() == c.state; }, 60)) << c.name;
    }
    // The session stays frozen: one contact, set up by hand.
    const engine::Vec2 b = bat->getPosition();
    if (c.fromAbove) {
        // Feet 4 points over the bat's top a frame ago and 8 points below it now, so he crossed
        // the top edge coming down.
        hero->previousPosition = engine::Vec2(b.x + 5, b.y + Bat::kSize + 4);
        hero->setPosition(b.x + 5, b.y + Bat::kSize - 8);
    } else {
        // His right edge goes from 4 points short of the bat to 6 points inside it, at the bat's
        // own height, so this is no landing.
        hero->previousPosition = engine::Vec2(b.x - 30, b.y);
        hero->setPosition(b.x - 20, b.y);
    }
    // Called directly because a full step would move both of them and undo the positions just set.
    bat->updateEnd(s);
    EXPECT_EQ(hero->dead, c.heroDies) << c.name;
    EXPECT_EQ(bat->removed, c.batDies) << c.name;
    if (c.batDies) {
        EXPECT_FLOAT_EQ(hero->speedY, Bat::kBounceSpeed) << c.name;
        EXPECT_EQ(bat->getParent(), nullptr) << c.name;
        EXPECT_EQ(bat->getDiePicture()->getParent(), s->getMap()) << c.name;
    }
    // A kill during the dash is left out: kHasKilled is expected only when a hovering or resting
    // bat kills.
    if (c.heroDies && c.state != Bat::kSwooping) {
        EXPECT_EQ(bat->getState(), Bat::kHasKilled) << c.name;
    }
}

INSTANTIATE_TEST_SUITE_P(Contacts, BatContactTest,
                         ::testing::Values(BatContactCase{"hovering, landed on", Bat::kHovering, true, false, true},
                                           BatContactCase{"hovering, flown into", Bat::kHovering, false, true, false},
                                           BatContactCase{"swooping, landed on", Bat::kSwooping, true, true, false},
                                           BatContactCase{"resting, landed on", Bat::kResting, true, false, true},
                                           BatContactCase{"resting, walked into", Bat::kResting, false, true, false}),
                         CaseNamedByWords());

TEST(BatFacing, FacesThePointAndTiltsTowardsItByTheFactor)
{
    auto bat = engine::makeRef<Bat>();
    ASSERT_TRUE(bat->initWith(nullptr, nullptr));
    bat->setPosition(0, 0);
    const engine::Vec2 centre(19.5f, 19.5f);
    struct Case {
        engine::Vec2 point;
        float factor;
        float scaleX, rotation;
    };
    // The picture looks left at scale 1, so a point to the right needs -1. A 45 degree slope at
    // factor 0.3 gives -13.5, the same for up right and down left because of the mirroring. Factor
    // 0 removes the tilt but still turns the bat.
    for (const Case& c :
         {Case{centre + engine::Vec2(100, 100), 0.3f, -1, -45 * 0.3f},
          Case{centre + engine::Vec2(-100, -100), 0.3f, 1, -45 * 0.3f}, Case{centre + engine::Vec2(-100, 0), 1, 1, 0},
          Case{centre + engine::Vec2(100, -100), 0, -1, 0}}) {
        bat->setRotateTo(c.point, c.factor);
        EXPECT_EQ(bat->getBody()->getScaleX(), c.scaleX);
        EXPECT_NEAR(bat->getBody()->getRotation(), c.rotation, 1e-3);
    }
}

} // namespace
