// The hero's movement as a player feels it: where a run, a jump, a wall or a ceiling leaves the
// hero after a number of frames. The frame-by-frame sequences and the poses are in
// hero_rules_test.cpp.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "hero_world_fake.h"
#include "platformer/character.h"

namespace {

// Tiles are 40 points wide, so with this width the hero rests against a wall whose face is at x =
// 280 when x is 280 - 26 - 1 = 253, one point short of contact. The expected positions below are
// built from the same sum.
constexpr float kW = 26;
constexpr float kH = 53;

// Drives hero_motion::updateCharacter directly against a fake world, with no scene or director.
// The input persists between frames, so a direction set once stays held until the test clears it.
class HeroMotion : public ::testing::Test {
protected:
    // The last string is the bottom row, so a hero standing on a one-tile floor has y = 40. Pass
    // standing = false to start in the air. A test may call this several times, since world, hero
    // and input are all replaced; pointers, speeds and callbacks set on the earlier hero do not
    // carry over.
    void build(std::vector<std::string> rows, float x, float y, bool standing = true)
    {
        world_ = std::make_unique<FakeHeroWorld>(std::move(rows));
        hero_ = engine::makeRef<Character>();
        hero_->initWith(engine::Size(kW, kH));
        hero_->setPosition(x, y);
        if (standing) hero_->stand();
        input_ = HeroInput();
        // Far from the start so the wall timers (which start at frame 0) play no part.
        input_.frame = 100;
    }
    void frame()
    {
        // The counter advances before the update, so a test that wants a key pressed on the next
        // frame must store input_.frame + 1 in jumpKeyFrame.
        ++input_.frame;
        hero_motion::updateCharacter(*hero_, *world_, input_);
    }
    void frames(int n)
    {
        for (int i = 0; i < n; ++i) frame();
    }
    float x() const { return hero_->getPositionX(); }
    float y() const { return hero_->getPositionY(); }

    std::unique_ptr<FakeHeroWorld> world_;
    engine::RefPtr<Character> hero_;
    HeroInput input_;
};

const std::vector<std::string> kFlat = {
    "..............................",
    "..............................",
    "..............................",
    "..............................",
    "##############################",
};

TEST_F(HeroMotion, RunningAcceleratesByPointThreeUpToFiveAndStopsTheSameWay)
{
    build(kFlat, 100, 40);
    input_.right = true;
    // Each step is the speed rounded up, so the first three frames move one point each.
    const float speeds[] = {0.3f, 0.6f, 0.9f, 1.2f, 1.5f};
    // From x = 100 the steps are 1, 1, 1, 2, 2: speeds 0.3 to 0.9 round up to 1, and 1.2 and 1.5
    // round up to 2.
    const float xs[] = {101, 102, 103, 105, 107};
    for (int i = 0; i < 5; ++i) {
        frame();
        EXPECT_NEAR(hero_->speedX, speeds[i], 1e-5) << "frame " << i + 1;
        EXPECT_EQ(x(), xs[i]) << "frame " << i + 1;
    }
    // Sixteen frames in all give 16 * 0.3 = 4.8; the next would be 5.1, which the cap turns into
    // exactly 5.
    frames(11);
    EXPECT_NEAR(hero_->speedX, 4.8f, 1e-4);
    frame();
    EXPECT_EQ(hero_->speedX, 5.0f) << "17th frame caps at the top speed";
    frames(5);
    EXPECT_EQ(hero_->speedX, 5.0f);
    EXPECT_EQ(y(), 40);
    EXPECT_EQ(hero_->groundCounter, 6);
    EXPECT_TRUE(hero_->facingRight);

    input_.right = false;
    frame();
    EXPECT_NEAR(hero_->speedX, 4.7f, 1e-5);
    // Sixteen slowing frames leave 5 - 4.8 = 0.2, less than one more step of 0.3, so the following
    // frame has to stop at zero instead of reversing.
    frames(15);
    EXPECT_NEAR(hero_->speedX, 0.2f, 1e-4);
    frame();
    EXPECT_EQ(hero_->speedX, 0.0f) << "the last step would cross zero";
    float stoppedAt = x();
    frames(3);
    EXPECT_EQ(x(), stoppedAt);
}

TEST_F(HeroMotion, ReversingSubtractsTwiceTheAccelerationUntilTheSpeedTurns)
{
    build(kFlat, 300, 40);
    hero_->speedX = 5;
    input_.left = true;
    // Eight frames of 0.6 bring the speed from 5 to 0.2. The ninth still subtracts the doubled
    // amount and reaches -0.4; only after that does the step drop to 0.3.
    for (int i = 1; i <= 8; ++i) {
        frame();
        EXPECT_NEAR(hero_->speedX, 5 - 0.6f * i, 1e-4) << "frame " << i;
        EXPECT_TRUE(hero_->facingRight == false);
    }
    frame();
    EXPECT_NEAR(hero_->speedX, -0.4f, 1e-4);
    frame();
    EXPECT_NEAR(hero_->speedX, -0.7f, 1e-4) << "once negative, plain acceleration";
}

TEST_F(HeroMotion, KeyJumpRisesForTwentyFramesAndLandsWhereItStarted)
{
    build(kFlat, 100, 40);
    input_.jumpKeyFrame = input_.frame + 1;
    frame();
    EXPECT_EQ(hero_->speedY, 8.0f);
    EXPECT_EQ(y(), 48);
    EXPECT_EQ(hero_->groundCounter, 0);
    EXPECT_TRUE(world_->markerShown);
    EXPECT_EQ(world_->jumpSounds, std::vector<bool>{false});
    int rising = 1;
    float last = y();
    // The speed loses 0.4 a frame, so it is zero on the 21st frame and y stops growing, which ends
    // the loop. That last frame is not counted in rising.
    while (true) {
        frame();
        if (y() <= last) break;
        last = y();
        ++rising;
    }
    EXPECT_EQ(rising, 20);
    EXPECT_NEAR(last, 40 + 84, 1e-3) << "8 + 7.6 + ... + 0.4";
    EXPECT_FALSE(world_->markerShown);
    // The fall of 84 points mirrors the rise and takes about 20 frames; the remaining ones let the
    // ground counter climb back to 6.
    frames(30);
    EXPECT_EQ(y(), 40);
    EXPECT_EQ(hero_->groundCounter, 6);
    EXPECT_EQ(hero_->speedY, 0.0f);
}

TEST_F(HeroMotion, KeyPressIsRememberedForSevenFramesBeforeLanding)
{
    // Falls 0.4, 0.8, 1.2, 1.6, then lands on the fifth frame.
    build(kFlat, 100, 45, false);
    input_.jumpKeyFrame = input_.frame + 1;
    frames(5);
    ASSERT_EQ(y(), 40) << "landed within the window";
    frame();
    EXPECT_EQ(hero_->speedY, 8.0f) << "the buffered key jumps on the first frame on the ground";
    // Using the key moves its stamp to eight frames back, outside the window of seven, so one
    // press cannot jump twice.
    EXPECT_EQ(input_.jumpKeyFrame, input_.frame - 8);
}

TEST_F(HeroMotion, SixFramesAfterAnEdgeTheHeroHoversAndCanStillJump)
{
    const std::vector<std::string> ledge = {
        "..............................",
        "..............................",
        "..............................",
        "######........................",
        "######........................",
    };
    // Running right at 5 from x = 196, the ninth frame is the first with both feet past x = 240.
    for (int jumpAt : {0, 6, 7}) {
        build(ledge, 196, 80);
        hero_->speedX = 5;
        input_.right = true;
        frames(8);
        ASSERT_EQ(x(), 236);
        for (int i = 1; i <= 6; ++i) {
            if (i == jumpAt) input_.jumpKeyFrame = input_.frame + 1;
            frame();
            if (jumpAt == i) break;
            EXPECT_EQ(y(), 80) << "hover frame " << i;
        }
        if (jumpAt == 6) {
            EXPECT_EQ(hero_->speedY, 8.0f) << "the sixth frame off the edge still jumps";
            continue;
        }
        if (jumpAt == 7) input_.jumpKeyFrame = input_.frame + 1;
        frame();
        EXPECT_LT(y(), 80) << "the seventh frame falls";
        EXPECT_LT(hero_->speedY, 0) << "no jump in the air";
    }
}

TEST_F(HeroMotion, PressingIntoAPlainWallLeavesTheHeroTouchingItAtRest)
{
    build({"......#...", "......#...", "......#...", "##########"}, 180, 40);
    input_.right = true;
    // The hero has 33 points to cover to reach x = 213, which takes about 13 frames even from
    // rest, so all the checks below see it already held by the wall.
    frames(30);
    for (int i = 0; i < 5; ++i) {
        frame();
        EXPECT_EQ(x(), 240 - kW - 1) << "frame " << i;
        EXPECT_EQ(hero_->speedX, 0.0f) << "frame " << i;
        EXPECT_EQ(hero_->wallContact, Side::NONE) << "a plain wall is not sticky";
        EXPECT_EQ(hero_->pushDirection, Side::RIGHT);
    }
}

const std::vector<std::string> kShaft = {
    ".......S..",
    ".......S..",
    ".......S..",
    ".......S..",
    ".......S..",
    ".......S..",
    "##########",
};

TEST_F(HeroMotion, StickyWallSlowsTheFallToOneAndAHalfAndAJumpKicksAway)
{
    build(kShaft, 280 - kW - 1, 200, false);
    hero_->speedY = -3;
    input_.right = true;
    frame();
    EXPECT_EQ(hero_->wallContact, Side::RIGHT);
    EXPECT_EQ(hero_->wallFrame, input_.frame);
    EXPECT_EQ(hero_->speedY, -1.5f);
    // Gravity first makes the speed -3.4 and the hero moves by that; the limit of -1.5 is applied
    // after the move and shows in y from the next frame on.
    EXPECT_NEAR(y(), 200 - 3.4f, 1e-4) << "the first frame still moves by the old speed";
    for (int i = 0; i < 5; ++i) {
        float before = y();
        frame();
        EXPECT_NEAR(before - y(), 1.5f, 1e-4);
        EXPECT_EQ(x(), 280 - kW - 1);
    }
    input_.jumpKeyFrame = input_.frame + 1;
    frame();
    EXPECT_EQ(hero_->speedY, 8.0f);
    EXPECT_EQ(hero_->speedX, -5.0f) << "kicked away from the wall";
    EXPECT_EQ(x(), 280 - kW - 1 - 5);
}

TEST_F(HeroMotion, ReleasingTheDirectionKeepsTheHeroOnTheStickyWall)
{
    build(kShaft, 280 - kW - 1, 200, false);
    hero_->speedY = -3;
    input_.right = true;
    frame();
    // Contact was made while pressing right; from here nothing pushes the hero into the wall, yet
    // both the contact and the slow slide must last.
    input_.right = false;
    for (int i = 0; i < 4; ++i) {
        frame();
        EXPECT_EQ(hero_->wallContact, Side::RIGHT) << "frame " << i;
        EXPECT_EQ(hero_->speedY, -1.5f);
    }
}

TEST_F(HeroMotion, HoldingBothDirectionsHopsAndTurnsButNotRightAfterAStickyWall)
{
    build(kFlat, 100, 40);
    input_.left = input_.right = true;
    frame();
    EXPECT_EQ(hero_->speedY, 3.0f);
    EXPECT_FALSE(hero_->facingRight);
    // The recorded flag is true for this small hop and false for a full key jump.
    EXPECT_EQ(world_->jumpSounds, std::vector<bool>{true});

    build(kFlat, 100, 40);
    // The update runs on frame 101 and the wall stamp is 97, so the contact is four frames old,
    // which is recent enough to block the hop.
    hero_->wallFrame = input_.frame - 3;
    hero_->wallSide = Side::LEFT;
    input_.left = input_.right = true;
    frame();
    EXPECT_LE(hero_->speedY, 0.0f) << "within seven frames of a wall";
    EXPECT_TRUE(world_->jumpSounds.empty());
}

struct BumpCase {
    const char* what;
    std::vector<std::string> rows;
    float x;
    bool heading; // the hero heads towards the free side
    float expectedX;
    // A negative value means no bump is expected: the hero must keep rising, to y = 73.6 with
    // speed 7.6.
    float expectedY;
    // Tiles as (column, row), with row 0 at the bottom, so the ceiling of these four-row maps is
    // row 3.
    std::vector<std::pair<int, int>> broken;
};

TEST_F(HeroMotion, HeadHitsCeilingsSlipsPastCornersAndBreaksTheTileAbove)
{
    // Rising at 8 from y = 66 with gravity: y = 73.6, the head reaches row 3 (y 120..160).
    const float bumpY = 120 - kH - 1;
    const std::vector<std::string> flat = {"######", "......", "......", "######"};
    const std::vector<std::string> left = {"##....", "......", "......", "######"};
    const std::vector<std::string> right = {"...###", "......", "......", "######"};
    // Under a flat ceiling x picks the broken tile: 45 lies in the left half of column 1 and
    // breaks it, while 65 lies in the right half and breaks column 2. At 67 column 2 is open, so
    // column 1 breaks. A slip may shift the hero by up to 12 points: 68 moves to 80, and 105 moves
    // to 93, which is 120 - 26 - 1.
    const std::vector<BumpCase> cases = {
        {"flat ceiling, x in the left half of its tile", flat, 45, false, 45, bumpY, {{1, 3}}},
        {"flat ceiling, x in the right half of its tile", flat, 65, false, 65, bumpY, {{2, 3}}},
        {"upper-left corner, 11 points over: slip right", left, 69, false, 80, -1, {}},
        {"upper-left corner, 12 points over: slip right", left, 68, false, 80, -1, {}},
        {"upper-left corner, 13 points over: bump", left, 67, false, 67, bumpY, {{1, 3}}},
        {"upper-left corner while heading left: bump", left, 70, true, 69, bumpY, {{1, 3}}},
        {"upper-right corner, 12 points over: slip left", right, 105, false, 93, -1, {}},
        {"upper-right corner, 13 points over: bump", right, 106, false, 106, bumpY, {{3, 3}}},
        {"upper-right corner while heading right: bump", right, 100, true, 101, bumpY, {{3, 3}}},
    };
    for (const BumpCase& c : cases) {
        build(c.rows, c.x, 66, false);
        hero_->speedY = 8;
        // The first character of the top row tells which side the ceiling is on, and the held key
        // points to that side. Its first step is one point, hence 70 to 69 and 100 to 101.
        input_.left = c.heading && c.rows[0][0] == '#';
        input_.right = c.heading && c.rows[0][0] != '#';
        frame();
        EXPECT_EQ(x(), c.expectedX) << c.what;
        if (c.expectedY >= 0) {
            EXPECT_EQ(y(), c.expectedY) << c.what;
            EXPECT_EQ(hero_->speedY, 0.4f) << c.what;
        } else {
            EXPECT_NEAR(y(), 73.6f, 1e-4) << c.what;
            EXPECT_NEAR(hero_->speedY, 7.6f, 1e-5) << c.what;
        }
        EXPECT_EQ(world_->broken, c.broken) << c.what;
    }
}

TEST_F(HeroMotion, FallingBelowTheMapKills)
{
    build({"......", "......"}, 100, 3, false);
    bool died = false;
    // Set after build, which creates a new hero without this callback.
    hero_->setOnDeath([&] { died = true; });
    // 3 - 0.4 - 0.8 - 1.2 - 1.6 < 0 on the fourth frame.
    frames(4);
    EXPECT_TRUE(hero_->dead);
    EXPECT_TRUE(died);
    // The hero is placed exactly its own height below the map, not left at the -1 the fall would
    // give.
    EXPECT_EQ(y(), -kH);
    EXPECT_EQ(hero_->speedY, 6.0f) << "death throws the hero up";
}

TEST_F(HeroMotion, NoControlMeansNoInputAndNoJump)
{
    build(kFlat, 100, 40);
    hero_->control = false;
    input_.right = true;
    input_.jumpKeyFrame = input_.frame + 1;
    frames(3);
    EXPECT_EQ(x(), 100);
    EXPECT_EQ(hero_->speedY, 0.0f);
}

TEST_F(HeroMotion, JumpTouchJumpsOnceAndIsDroppedAtTheTopOfTheArc)
{
    build(kFlat, 100, 40);
    input_.jumpTouch = 7;
    frame();
    EXPECT_EQ(hero_->speedY, 8.0f);
    EXPECT_EQ(input_.usedJumpTouch, 7);
    // The 21st frame of the jump is the one where the speed reaches zero, and there both touch
    // fields are cleared.
    frames(20);
    EXPECT_EQ(input_.jumpTouch, HeroInput::kNoTouch) << "held finger released at the apex";
    EXPECT_EQ(input_.usedJumpTouch, HeroInput::kNoTouch);
    // Long enough to fall the 84 points and stand for a few frames, where a touch still counted as
    // held could have jumped again.
    frames(25);
    EXPECT_EQ(y(), 40) << "no second jump without a new touch";
}

TEST_F(HeroMotion, CarriesAndLiftsApplyOnce)
{
    build(kFlat, 100, 40);
    hero_->carryX = 4;
    frame();
    EXPECT_EQ(x(), 104);
    frame();
    EXPECT_EQ(x(), 104);
    // A vertical carry becomes the speed of that frame, so the hero leaves the ground by 2 points,
    // and the field is cleared once used.
    hero_->carryY = 2;
    frame();
    EXPECT_EQ(hero_->speedY, 2.0f);
    EXPECT_EQ(y(), 42);
    EXPECT_EQ(hero_->carryY, 0);
    // Three frames have run, and the world is called once per frame for each of these, whether or
    // not the hero was carried.
    EXPECT_EQ(world_->beforeMoves, 3);
    EXPECT_EQ(world_->coinChecks, 3);
}

} // namespace
