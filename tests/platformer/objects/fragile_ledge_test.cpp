// Crumbling ledges: bearing the hero, fading and cracking only under weight from above.
#include <gtest/gtest.h>

#include "../../support/case_name.h"
#include "block_level.h"
#include "platformer/objects/fragile_ledge.h"

namespace {

using block_test::BlockLevelTest;

// One test runs the ledge's whole life under a standing hero, frame by frame, and the cases after
// it check what counts as stepping on it. The countdown leaves kIntact at the first weight from
// above, and from then on it decides the fading, the removal and the moment the cell opens. The
// cases skip the session steps: they set the hero's previous and present position and call
// updateEnd once.
const std::vector<std::string> kGap = {
    "............................................................",
    "............................................................",
    "............................................................",
    "............................................................",
    "............................................................",
    "............................................................",
    "############################################################",
    "############################################################",
};

TEST_F(BlockLevelTest, LedgeBearsTheHeroThirtyFramesFadingThenIsGoneForGood)
{
    saveLevel("ice", kGap, {{"fragile", 6, 3}});
    LevelSession* s = open("ice", 6, 6);
    step(2);
    FragileLedge* ledge = liveOf<FragileLedge>(s);
    ASSERT_NE(ledge, nullptr);
    ASSERT_TRUE(stepUntil([&] { return ledge->getCountdown() != FragileLedge::kIntact; }, 60));
    EXPECT_EQ(s->getHero()->getPositionY(), 160) << "standing on the ledge's cell";
    EXPECT_EQ(ledge->getPicture()->getBlendFunc(), engine::BlendFunc::ADDITIVE);
    // The frame that notices him takes the first of the 30, so 29 are left here.
    EXPECT_EQ(ledge->getCountdown(), 29) << "the stepping frame counts";
    step(19);
    EXPECT_EQ(ledge->getPicture()->getOpacity(), 255) << "no fading yet";
    step(1);
    // Fading covers the last ten frames in proportion to the countdown: 9 left gives 229 in whole
    // numbers, and 1 left gives the 25 below.
    EXPECT_EQ(ledge->getPicture()->getOpacity(), 9 * 255 / 10);
    step(8);
    EXPECT_EQ(ledge->getPicture()->getOpacity(), 25);
    EXPECT_EQ(s->getMap()->getTileIdData(6, 3), TileData::kInvisibleSolid) << "still bearing him";
    EXPECT_FALSE(ledge->removed);
    // The 30th frame: 1 + 19 + 1 + 8 + 1. Removal and the opening of the cell come together, so he
    // is borne until then.
    step(1);
    EXPECT_TRUE(ledge->removed);
    EXPECT_EQ(ledge->getParent(), nullptr);
    EXPECT_EQ(s->getMap()->getTileIdData(6, 3), TileData::kEmpty);
    step(10);
    EXPECT_LT(s->getHero()->getPositionY(), 160) << "he drops through";

    s->getHero()->setPosition(2000, 81);
    ASSERT_TRUE(stepUntil([&] { return liveOf<FragileLedge>(s) == nullptr; }, 300));
    // Back near the ledge, just over the floor at 80, for 150 frames: time for it to come back if
    // its placement were still on the map.
    s->getHero()->setPosition(241, 81);
    step(150);
    EXPECT_EQ(liveOf<FragileLedge>(s), nullptr) << "a crumbled ledge never comes back";
    // Unlike a crate that is put back, a crumbled ledge also loses its placement.
    EXPECT_EQ(s->getMap()->findTileObjByKey("fragile"), nullptr);
    EXPECT_EQ(s->getMap()->getTileIdData(6, 3), TileData::kEmpty);
}

struct TouchCase {
    const char* name;
    engine::Vec2 previous, now;
    bool cracks;
};

class LedgeTouchTest : public BlockLevelTest, public ::testing::WithParamInterface<TouchCase> {};

TEST_P(LedgeTouchTest, OnlyWeightFromAboveCracksIt)
{
    const TouchCase& c = GetParam();
    saveLevel("touch", kGap, {{"fragile", 6, 3}});
    LevelSession* s = open("touch", 1, 2);
    step(2);
    FragileLedge* ledge = liveOf<FragileLedge>(s);
    ASSERT_NE(ledge, nullptr);
    // The ledge's box is (240, 146) to (279, 159); the session stays frozen between these calls.
    Character* hero = s->getHero();
    // Both positions matter, since the direction he came from is judged from the step between
    // them.
    hero->previousPosition = c.previous;
    hero->setPosition(c.now);
    ledge->updateEnd(s);
    EXPECT_EQ(ledge->getCountdown() != FragileLedge::kIntact, c.cracks) << c.name;
}

// Standing at 160 counts although the box ends at 159. From the side his right edge touches 240,
// but his feet are at 130, below the top. From below his head goes from 143 to 148, past the
// underside at 146. Jumping off, he rises from 158 to 161, so no weight comes down.
INSTANTIATE_TEST_SUITE_P(Touches, LedgeTouchTest,
                         ::testing::Values(TouchCase{"landing", {250, 170}, {250, 160}, true},
                                           TouchCase{"standing", {250, 160}, {250, 160}, true},
                                           TouchCase{"from the side", {210, 130}, {214, 130}, false},
                                           TouchCase{"head from below", {250, 90}, {250, 95}, false},
                                           TouchCase{"jumping off it", {250, 158}, {250, 161}, false}),
                         CaseNamedByWords());

} // namespace
