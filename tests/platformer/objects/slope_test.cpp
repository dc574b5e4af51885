// Bitmap slopes: carrying the hero up and down and their pictures and cells.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>

#include "../../data/test_support.h"
#include "hazard_test_support.h"
#include "platformer/objects/slope.h"

namespace {

using hazard_test::floorRows;
using hazard_test::HazardTest;
using hazard_test::Level;
using hazard_test::openField;
using hazard_test::writeMaskPicture;

// Ground to y = 80 everywhere and a plateau to y = 160 from column 12 on; the "line1" slope at
// (8, 2) rises from the low ground to the plateau over (320, 80) to (480, 160).
Level rampToPlateau()
{
    Level level = openField({{"line1", {8, 2}}});
    // Rows 4 and 5 from the top are the cells between y = 80 and 160. Exactly 28 characters
    // replace 28, from column 12 on, so the rows keep their length.
    for (int row : {4, 5}) level.rows[static_cast<size_t>(row)].replace(12, 28, std::string(28, '#'));
    return level;
}

// The height of the ground in a mask column: the first open row above its foot.
int surfaceOf(const CacheLineMap& mask, int column)
{
    // Counts filled points upwards and stops at the first gap, so anything above a gap is ignored.
    // An empty column gives 0 and one filled to the top gives the mask's height. The column itself
    // is not checked here, so callers must pass one inside the mask.
    int k = 0;
    while (k < mask.getHeight() && mask.get2(column, k)) ++k;
    return k;
}

// The ground under the higher of the hero's two feet, while both are over the slope.
std::optional<float> groundUnderFeet(const Slope& slope, const Character& hero)
{
    const float left = slope.getPositionX();
    int best = -1;
    for (float foot : {hero.getPositionX(), hero.getPositionX() + hero.getContentSize().width}) {
        // Mask columns are counted from the slope's left edge: with the slope at 320 and the hero
        // at 330, his feet at 330 and 356 fall on columns 10 and 36.
        const int column = static_cast<int>(foot - left);
        // One foot outside is enough to give no answer, because the ground under that foot is not
        // in the mask.
        if (column < 0 || column >= slope.getMask()->getWidth()) return std::nullopt;
        best = std::max(best, surfaceOf(*slope.getMask(), column));
    }
    return slope.getPositionY() + static_cast<float>(best);
}

// Walks the hero right and compares his height on each frame with the mask under his higher foot,
// so the expected path comes from the picture and not from a formula.
TEST_F(HazardTest, SlopeCarriesTheHeroUpItsSurfaceOntoThePlateau)
{
    LevelSession* s = play(rampToPlateau(), 4, 2);
    step(1);
    Slope* slope = liveOf<Slope>(s);
    ASSERT_NE(slope, nullptr);
    ASSERT_NE(slope->getMask(), nullptr);
    ASSERT_EQ(slope->getContentSize(), engine::Size(160, 80));
    Character* hero = s->getHero();
    s->getRightMarker()->setVisible(true);
    float lastY = 0;
    int framesOnSlope = 0;
    // The slope ends at 480, so stopping at 520 leaves him wholly on the plateau. The frame limit
    // ends the walk if he gets stuck.
    for (int frame = 0; frame < 120 && hero->getPositionX() < 520; ++frame) {
        step(1);
        ASSERT_FALSE(hero->dead);
        ASSERT_GE(hero->getPositionY(), lastY) << "never slides back down while walking up, frame " << frame;
        lastY = hero->getPositionY();
        if (std::optional<float> ground = groundUnderFeet(*slope, *hero)) {
            ++framesOnSlope;
            EXPECT_NEAR(hero->getPositionY(), *ground, 1) << "on the surface at x " << hero->getPositionX();
            EXPECT_EQ(hero->groundCounter, Character::kGroundFrames) << "standing, not in the air";
        }
    }
    // Without this count the test could pass with no height compared at all. Both feet are over
    // the slope while x runs from 320 to just under 454, which a hero moving 5 points a frame
    // crosses in 26 or 27 frames.
    EXPECT_GT(framesOnSlope, 25);
    EXPECT_EQ(hero->getPositionY(), 160) << "up on the plateau";
}

TEST_F(HazardTest, SlopeKeepsTheHeroOnItWalkingDown)
{
    LevelSession* s = play(rampToPlateau(), 14, 4);
    step(1);
    Slope* slope = liveOf<Slope>(s);
    ASSERT_NE(slope, nullptr);
    Character* hero = s->getHero();
    // He has to be standing before the walk begins, since the frames of his first drop onto the
    // plateau would spoil the ground counter checks.
    ASSERT_TRUE(stepUntil([&] { return hero->groundCounter == Character::kGroundFrames; }, 10));
    s->getLeftMarker()->setVisible(true);
    float lastY = hero->getPositionY();
    int framesOnSlope = 0;
    for (int frame = 0; frame < 150 && hero->getPositionX() > 250; ++frame) {
        step(1);
        ASSERT_FALSE(hero->dead);
        ASSERT_LE(hero->getPositionY(), lastY) << "frame " << frame;
        lastY = hero->getPositionY();
        if (std::optional<float> ground = groundUnderFeet(*slope, *hero)) {
            ++framesOnSlope;
            // Going down, a hero who merely walked on and fell would hang above the surface, so
            // both the height and the full ground counter are checked.
            EXPECT_NEAR(hero->getPositionY(), *ground, 1) << "not floating down at x " << hero->getPositionX();
            EXPECT_EQ(hero->groundCounter, Character::kGroundFrames) << "at x " << hero->getPositionX();
        }
    }
    EXPECT_GT(framesOnSlope, 25);
    EXPECT_EQ(hero->getPositionY(), 80) << "down at the foot";
}

TEST_F(HazardTest, SlopeFromFlatGroundLiftsTheFootThatWouldEnterIt)
{
    LevelSession* s = play(openField({{"line1", {8, 2}}}), 4, 2);
    wakeAndHold(s);
    Slope* slope = liveOf<Slope>(s);
    const int foot = surfaceOf(*slope->getMask(), 0);
    // The slope is already at least a point high in its first column, so a hero coming from flat
    // ground at the slope's foot needs lifting to get onto it.
    ASSERT_GE(foot, 1);
    // Walking right, the right foot steps from 317 to 322, onto column 2 of the slope.
    Character* hero = heroAt(s, 291, 80, 5, 0);
    slope->updateBeforeCharMove(s);
    // The hero stands level with the slope's foot at 80, so the lift he needs is just the surface
    // height in column 2. Only the lift is set by this call; his position is not looked at.
    EXPECT_EQ(hero->extraLift, surfaceOf(*slope->getMask(), 2));
    EXPECT_EQ(hero->groundCounter, Character::kGroundFrames);

    // Still a step short of it, nothing happens.
    hero = heroAt(s, 280, 80, 5, 0);
    hero->extraLift = 0;
    // A counter of 3 is planted so that a slope wrongly setting it would show.
    hero->groundCounter = 3;
    slope->updateBeforeCharMove(s);
    EXPECT_EQ(hero->extraLift, 0);
    EXPECT_EQ(hero->groundCounter, 3);
}

TEST_F(HazardTest, SlopePicturesAndCellsFollowTheirKeys)
{
    // The keys differ in width and direction: the first pair covers four columns and the second
    // three, and the second of each pair is the mirrored one.
    struct Case {
        const char* key;
        float width;
        bool mirrored;
    } cases[] = {{"line1", 160, false}, {"line2", 160, true}, {"line3", 120, false}, {"line4", 120, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        LevelSession* s = play(openField({{c.key, {8, 2}}}), 4, 2);
        // Has to be set before the slope wakes, because waking is when it marks its cells.
        s->getMap()->setTileIdData(9, 3, TileData::kGround); // a block inside its cells stays
        wakeAndHold(s);
        Slope* slope = liveOf<Slope>(s);
        ASSERT_NE(slope, nullptr);
        ASSERT_NE(slope->getMask(), nullptr);
        EXPECT_EQ(slope->getContentSize(), engine::Size(c.width, 80));
        ASSERT_NE(slope->getPicture(), nullptr);
        EXPECT_EQ(slope->getPicture()->isFlippedX(), c.mirrored);
        EXPECT_EQ(slope->getPicture()->getPosition(), engine::Vec2(c.width / 2, 41));
        // A width of 160 gives columns 8 to 11 and a width of 120 gives 8 to 10. The column right
        // after them must still be empty, which shows that the marking stops at the slope's width.
        const int columns = static_cast<int>(c.width) / 40;
        for (int x = 8; x < 8 + columns; ++x)
            for (int y = 2; y < 4; ++y) {
                const int8_t expected = (x == 9 && y == 3) ? TileData::kGround : TileData::kInvisibleEmpty;
                EXPECT_EQ(s->getMap()->getTileIdDataTrue(x, y), expected) << x << ", " << y;
            }
        EXPECT_EQ(s->getMap()->getTileIdDataTrue(8 + columns, 2), TileData::kEmpty);
        // The level of this round is taken out before the next key is played on the same root.
        root_->removeAllChildren();
    }
}

TEST_F(HazardTest, SlopeOfHalfASolidPictureIsAFloorHalfWayUp)
{
    LevelSession* s = play(openField(), 8, 5);
    // The picture is 80 by 40 with its lower 20 rows filled, laid over two cells by one at (320,
    // 80). Its surface is therefore at 80 + 20 = 100 all the way across.
    place(s, "line1", 8, 2, 2, 1, writeMaskPicture("floor.png", floorRows(80, 40, 20)));
    step(1);
    Character* hero = heroAt(s, 330, 200);
    hero->groundCounter = 0;
    ASSERT_TRUE(stepUntil([&] { return hero->groundCounter == Character::kGroundFrames; }, 60));
    step(30);
    // The fall leaves a trace of rounding in the hero's height; the landing keeps it.
    EXPECT_NEAR(hero->getPositionY(), 100, 0.01) << "standing 20 points above the slope's foot";
    EXPECT_EQ(hero->groundCounter, Character::kGroundFrames);
}

TEST_F(HazardTest, EmptySlopeOnlyBumpsTheHeadFromBelow)
{
    const std::string empty = writeMaskPicture("empty.png", floorRows(80, 40, 0));
    LevelSession* s = play(openField(), 5, 2);
    // This one stands on the ground in the hero's way, while the next hangs overhead, so one level
    // serves both the walk and the jump.
    place(s, "line1", 8, 2, 2, 1, empty);
    place(s, "line1", 8, 5, 2, 1, empty); // (320, 200) to (400, 240)
    step(1);
    s->getRightMarker()->setVisible(true);
    ASSERT_TRUE(stepUntil([&] { return s->getHero()->getPositionX() > 420; }, 120));
    EXPECT_EQ(s->getHero()->getPositionY(), 80) << "walked straight through";
    s->getRightMarker()->setVisible(false);

    Character* hero = heroAt(s, 340, 140, 0, 8);
    hero->groundCounter = 0;
    // Calls the objects directly instead of stepping a frame, so gravity and movement cannot
    // change the speed before it is checked. From y = 140 he rises 8 points towards the underside
    // at 200.
    for (const LevelObjectPtr& live : s->getLiveObjects()) live->updateBeforeCharMove(s);
    EXPECT_FLOAT_EQ(hero->speedY, 0.4f) << "the head reaches its underside this frame";
}

TEST_F(HazardTest, SlopeWithoutItsPictureIsOpenAir)
{
    // Created before the slope wakes, so that the message about the missing mask is caught.
    test_support::LogLines log;
    LevelSession* s = play(openField(), 5, 2);
    place(s, "line1", 8, 2, 4, 2, "mapeditor/drimo/no_such_mask.png");
    step(1);
    Slope* slope = liveOf<Slope>(s);
    ASSERT_NE(slope, nullptr);
    EXPECT_EQ(slope->getMask(), nullptr);
    EXPECT_TRUE(log.contains("Slope: no mask [mapeditor/drimo/no_such_mask.png]"));
    // The size comes from the four by two cells it was placed with, so it is known even without a
    // picture.
    EXPECT_EQ(slope->getContentSize(), engine::Size(160, 80));
    s->getRightMarker()->setVisible(true);
    ASSERT_TRUE(stepUntil([&] { return s->getHero()->getPositionX() > 500; }, 120));
    EXPECT_EQ(s->getHero()->getPositionY(), 80);
    EXPECT_FALSE(s->getHero()->dead);
}

// The two slopes have different keys but one picture path, which shows that masks are shared by
// path. The mask must stay listed while they are live and be dropped once both are gone.
TEST_F(HazardTest, SlopesOfOnePictureShareAMaskThatGoesWithTheLastOfThem)
{
    const std::string path = writeMaskPicture("hill.png", floorRows(80, 40, 10));
    LevelSession* s = play(openField(), 5, 2);
    place(s, "line1", 8, 2, 2, 1, path);
    place(s, "line3", 11, 2, 2, 1, path);
    step(1);
    std::vector<Slope*> slopes;
    for (const LevelObjectPtr& live : s->getLiveObjects())
        if (auto* slope = dynamic_cast<Slope*>(live.get())) slopes.push_back(slope);
    ASSERT_EQ(slopes.size(), 2u);
    EXPECT_EQ(slopes[0]->getMask(), slopes[1]->getMask());
    EXPECT_TRUE(isCacheLineListed(path));
    // Sends the hero far away so that both slopes are put back. The collected pointers are not
    // used after this.
    heroAt(s, 1500, 80);
    ASSERT_TRUE(stepUntil([&] { return liveOf<Slope>(s) == nullptr; }, 300)) << "both put back";
    EXPECT_FALSE(isCacheLineListed(path));
    EXPECT_EQ(s->getMap()->getTileIdDataTrue(8, 2), TileData::kInvisibleEmpty) << "their cells stay marked";
}

} // namespace
