// Frame-by-frame sequences of the hero's movement, worked out by hand from the movement rules
// (with float speeds and positions, as the game keeps them) and checked point by point, and the
// poses and dust that show it. Where a movement ends up, told as the player sees it, is in
// hero_motion_test.cpp.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/log.h"
#include "hero_world_fake.h"
#include "platformer/character.h"

namespace {

constexpr float kW = 26;
constexpr float kH = 53;
// Decimal hand values against float arithmetic: far below any rule's step (0.1 at least).
constexpr float kTol = 1e-3f;

// The hero after one frame.
struct Snap {
    float speedX;
    float x;
    float y;
    float speedY;
    int ground;
};

// Also keeps the speed x that the live objects see just before the hero moves.
class WatchedWorld : public FakeHeroWorld {
public:
    WatchedWorld(std::vector<std::string> rows, const Character& hero) : FakeHeroWorld(std::move(rows)), hero_(hero) {}
    void beforeCharMove() override
    {
        FakeHeroWorld::beforeCharMove();
        speedXBeforeMove = hero_.speedX;
    }
    float speedXBeforeMove = 0;

private:
    const Character& hero_;
};

// One of the per-frame areas that objects mark before the hero moves.
enum class Area { None, Slow, Slip, Jump };

class HeroRules : public ::testing::Test {
protected:
    // The hero's frame pictures are not loaded here; their warnings would only bury failures.
    void SetUp() override { engine::setLogQuiet(true); }
    void TearDown() override { engine::setLogQuiet(false); }

    void build(std::vector<std::string> rows, float x, float y, bool standing = true)
    {
        hero_ = engine::makeRef<Character>();
        world_ = std::make_unique<WatchedWorld>(std::move(rows), *hero_);
        hero_->initWith(engine::Size(kW, kH));
        hero_->setPosition(x, y);
        if (standing) hero_->stand();
        input_ = HeroInput();
        // Well past the start so that a wall frame of 0 is long ago.
        input_.frame = 100;
    }
    void frame(Area area = Area::None)
    {
        hero_->inSlowArea = area == Area::Slow;
        hero_->inSlipArea = area == Area::Slip;
        hero_->inJumpArea = area == Area::Jump;
        ++input_.frame;
        hero_motion::updateCharacter(*hero_, *world_, input_);
    }
    // The key pressed just before the coming frame.
    void pressJumpKey() { input_.jumpKeyFrame = input_.frame + 1; }
    int jumps() const { return static_cast<int>(world_->jumpSounds.size()); }
    float x() const { return hero_->getPositionX(); }
    float y() const { return hero_->getPositionY(); }

    void expectFrames(const std::vector<Snap>& table, const char* what, Area area = Area::None)
    {
        for (size_t i = 0; i < table.size(); ++i) {
            frame(area);
            const Snap& e = table[i];
            EXPECT_NEAR(hero_->speedX, e.speedX, kTol) << what << ", frame " << i + 1;
            EXPECT_NEAR(x(), e.x, kTol) << what << ", frame " << i + 1;
            EXPECT_NEAR(y(), e.y, kTol) << what << ", frame " << i + 1;
            EXPECT_NEAR(hero_->speedY, e.speedY, kTol) << what << ", frame " << i + 1;
            EXPECT_EQ(hero_->groundCounter, e.ground) << what << ", frame " << i + 1;
        }
    }

    std::unique_ptr<WatchedWorld> world_;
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

const std::vector<std::string> kOpenAir = {
    "..........", "..........", "..........", "..........", "..........",
    "..........", "..........", "..........", "##########",
};

// --- flat ground -------------------------------------------------------------------------------

TEST_F(HeroRules, RunFromRestThenReleaseFrameByFrame)
{
    // Each step is the speed rounded up, so 0.3 already moves a whole point.
    build(kFlat, 100, 40);
    input_.right = true;
    expectFrames({{0.3f, 101, 40, 0, 6}, {0.6f, 102, 40, 0, 6}, {0.9f, 103, 40, 0, 6}, {1.2f, 105, 40, 0, 6},
                  {1.5f, 107, 40, 0, 6}, {1.8f, 109, 40, 0, 6}, {2.1f, 112, 40, 0, 6}, {2.4f, 115, 40, 0, 6},
                  {2.7f, 118, 40, 0, 6}, {3.0f, 121, 40, 0, 6}, {3.3f, 125, 40, 0, 6}, {3.6f, 129, 40, 0, 6},
                  {3.9f, 133, 40, 0, 6}, {4.2f, 138, 40, 0, 6}, {4.5f, 143, 40, 0, 6}, {4.8f, 148, 40, 0, 6},
                  {5.0f, 153, 40, 0, 6}, {5.0f, 158, 40, 0, 6}},
                 "holding right");
    EXPECT_TRUE(hero_->facingRight);
    input_.right = false;
    expectFrames({{4.7f, 163, 40, 0, 6}, {4.4f, 168, 40, 0, 6}, {4.1f, 173, 40, 0, 6}, {3.8f, 177, 40, 0, 6},
                  {3.5f, 181, 40, 0, 6}, {3.2f, 185, 40, 0, 6}, {2.9f, 188, 40, 0, 6}, {2.6f, 191, 40, 0, 6},
                  {2.3f, 194, 40, 0, 6}, {2.0f, 196, 40, 0, 6}, {1.7f, 198, 40, 0, 6}, {1.4f, 200, 40, 0, 6},
                  {1.1f, 202, 40, 0, 6}, {0.8f, 203, 40, 0, 6}, {0.5f, 204, 40, 0, 6}, {0.2f, 205, 40, 0, 6},
                  {0, 205, 40, 0, 6}, {0, 205, 40, 0, 6}},
                 "released");
    EXPECT_TRUE(hero_->facingRight) << "no direction leaves the facing";
}

TEST_F(HeroRules, ReversalBrakesByTwiceTheAccelerationThenRunsTheOtherWay)
{
    // Once the speed is negative a step rounds down: -0.4 moves a whole point left.
    build(kFlat, 300, 40);
    hero_->speedX = 5;
    input_.left = true;
    expectFrames({{4.4f, 305, 40, 0, 6}, {3.8f, 309, 40, 0, 6}, {3.2f, 313, 40, 0, 6}, {2.6f, 316, 40, 0, 6},
                  {2.0f, 319, 40, 0, 6}, {1.4f, 321, 40, 0, 6}, {0.8f, 322, 40, 0, 6}, {0.2f, 323, 40, 0, 6},
                  {-0.4f, 322, 40, 0, 6}, {-0.7f, 321, 40, 0, 6}, {-1.0f, 320, 40, 0, 6}, {-1.3f, 318, 40, 0, 6},
                  {-1.6f, 316, 40, 0, 6}},
                 "left against +5");
    EXPECT_FALSE(hero_->facingRight) << "facing turns on the first frame of the key";
}

TEST_F(HeroRules, TilesThatBlockTheWayAndTilesThatDoNot)
{
    struct Case {
        char tile;
        float x;       // after running right at 5 from x = 100 for 12 frames towards column 4
        int wallFrame; // the frame of the last sticky contact
        float landsAt; // dropped from y = 100 onto column 4 of row 1
    };
    const Case cases[] = {
        {'c', 160, 0, 40},   // a coin is walked and fallen through
        {'8', 160, 0, 40},   // so is the invisible empty tile
        {'7', 133, 0, 80},   // the invisible solid one stops like ground
        {'B', 133, 0, 80},   // a brick is solid from the side and from above
        {'S', 133, 112, 80}, // a sticky wall stops and marks the frame of contact
        {'#', 133, 0, 80},
    };
    for (const Case& c : cases) {
        std::string row = "..........";
        row[4] = c.tile;
        const std::vector<std::string> rows = {"..........", "..........", row, "##########"};
        build(rows, 100, 40);
        hero_->speedX = 5;
        input_.right = true;
        for (int i = 0; i < 12; ++i) frame();
        EXPECT_EQ(x(), c.x) << c.tile;
        EXPECT_EQ(hero_->wallFrame, c.wallFrame) << c.tile;
        EXPECT_EQ(hero_->wallContact, Side::NONE) << c.tile << ": standing clears any wall contact";
        EXPECT_EQ(y(), 40) << c.tile;

        build(rows, 165, 100, false);
        for (int i = 0; i < 25; ++i) frame();
        EXPECT_EQ(y(), c.landsAt) << c.tile;
        EXPECT_EQ(hero_->groundCounter, 6) << c.tile;
    }
}

// --- jumps -------------------------------------------------------------------------------------

TEST_F(HeroRules, KeyJumpArcFrameByFrame)
{
    build(kFlat, 100, 40);
    pressJumpKey();
    // No gravity on the take-off frame; 20 frames up to 124, the 21st at rest, then down and a
    // landing snapped onto the ground top on the frame the feet would sink into it.
    expectFrames({{0, 100, 48.0f, 8.0f, 0},    {0, 100, 55.6f, 7.6f, 0},    {0, 100, 62.8f, 7.2f, 0},
                  {0, 100, 69.6f, 6.8f, 0},    {0, 100, 76.0f, 6.4f, 0},    {0, 100, 82.0f, 6.0f, 0},
                  {0, 100, 87.6f, 5.6f, 0},    {0, 100, 92.8f, 5.2f, 0},    {0, 100, 97.6f, 4.8f, 0},
                  {0, 100, 102.0f, 4.4f, 0},   {0, 100, 106.0f, 4.0f, 0},   {0, 100, 109.6f, 3.6f, 0},
                  {0, 100, 112.8f, 3.2f, 0},   {0, 100, 115.6f, 2.8f, 0},   {0, 100, 118.0f, 2.4f, 0},
                  {0, 100, 120.0f, 2.0f, 0},   {0, 100, 121.6f, 1.6f, 0},   {0, 100, 122.8f, 1.2f, 0},
                  {0, 100, 123.6f, 0.8f, 0},   {0, 100, 124.0f, 0.4f, 0},   {0, 100, 124.0f, 0.0f, 0},
                  {0, 100, 123.6f, -0.4f, 0},  {0, 100, 122.8f, -0.8f, 0},  {0, 100, 121.6f, -1.2f, 0},
                  {0, 100, 120.0f, -1.6f, 0},  {0, 100, 118.0f, -2.0f, 0},  {0, 100, 115.6f, -2.4f, 0},
                  {0, 100, 112.8f, -2.8f, 0},  {0, 100, 109.6f, -3.2f, 0},  {0, 100, 106.0f, -3.6f, 0},
                  {0, 100, 102.0f, -4.0f, 0},  {0, 100, 97.6f, -4.4f, 0},   {0, 100, 92.8f, -4.8f, 0},
                  {0, 100, 87.6f, -5.2f, 0},   {0, 100, 82.0f, -5.6f, 0},   {0, 100, 76.0f, -6.0f, 0},
                  {0, 100, 69.6f, -6.4f, 0},   {0, 100, 62.8f, -6.8f, 0},   {0, 100, 55.6f, -7.2f, 0},
                  {0, 100, 48.0f, -7.6f, 0},   {0, 100, 40.0f, 0.0f, 6},    {0, 100, 40.0f, 0.0f, 6},
                  {0, 100, 40.0f, 0.0f, 6}},
                 "key jump");
    EXPECT_EQ(jumps(), 1) << "the key is used up by its jump";
    EXPECT_EQ(input_.jumpKeyFrame, 101 - 8);
}

TEST_F(HeroRules, AJumpInTheFirstFramesOfARoundGoesStraightUp)
{
    for (int start : {0, 3, 6}) {
        build(kFlat, 100, 40);
        input_.frame = start;
        pressJumpKey();
        frame();
        EXPECT_EQ(hero_->speedX, 0) << "jump on frame " << start + 1 << " of the round";
        EXPECT_NEAR(y(), 48.0f, kTol);
    }
}

TEST_F(HeroRules, JumpMarkerStaysWhileRisingAndGoesAtTheTop)
{
    build(kFlat, 100, 40);
    pressJumpKey();
    for (int i = 1; i <= 21; ++i) {
        frame();
        EXPECT_EQ(world_->markerShown, i <= 20) << "frame " << i;
    }
}

TEST_F(HeroRules, KeyPressedInTheAirJumpsOnTheFirstFrameOnTheGroundWithinSevenFrames)
{
    // The first jump lands on its 41st frame; the next frame may jump again when the key was
    // pressed on frame 35 or later (42 <= press + 7).
    struct Case {
        int pressedOnFrame;
        int jumpsOnFrame; // 0: never
    };
    const Case cases[] = {{33, 0}, {34, 0}, {35, 42}, {41, 42}, {42, 42}};
    for (const Case& c : cases) {
        build(kFlat, 100, 40);
        pressJumpKey();
        int jumpedOn = 0;
        for (int i = 1; i <= 50 && jumpedOn == 0; ++i) {
            if (i == c.pressedOnFrame) pressJumpKey();
            frame();
            if (jumps() == 2) jumpedOn = i;
        }
        EXPECT_EQ(jumpedOn, c.jumpsOnFrame) << "pressed on frame " << c.pressedOnFrame;
    }
}

TEST_F(HeroRules, TouchJumpIsSpentOnceAndLetGoAtTheTop)
{
    build(kFlat, 100, 40);
    input_.jumpTouch = 7;
    for (int i = 1; i <= 20; ++i) {
        frame();
        ASSERT_EQ(input_.jumpTouch, 7) << "frame " << i;
        ASSERT_EQ(input_.usedJumpTouch, 7) << "frame " << i;
    }
    frame();
    EXPECT_EQ(input_.jumpTouch, HeroInput::kNoTouch) << "speed 0 at the top lets the finger go";
    EXPECT_EQ(input_.usedJumpTouch, HeroInput::kNoTouch);

    // A finger lifted early: the spent touch is forgotten on the next frame, the rise goes on.
    build(kFlat, 100, 40);
    input_.jumpTouch = 7;
    frame();
    input_.jumpTouch = HeroInput::kNoTouch;
    frame();
    EXPECT_EQ(input_.usedJumpTouch, HeroInput::kNoTouch);
    EXPECT_NEAR(hero_->speedY, 7.6f, kTol);
    EXPECT_EQ(jumps(), 1);
}

// --- leaving an edge ----------------------------------------------------------------------------

const std::vector<std::string> kLedge = {
    "..............................",
    "..............................",
    "..............................",
    "######........................",
    "######........................",
};

TEST_F(HeroRules, RunningOffAnEdgeHoversSixFramesThenFalls)
{
    // At 5 from x = 196 the box clears column 5 (x < 240) on the ninth frame. That frame and the
    // five after it keep the height while the ground counter runs down from 5 to 0.
    build(kLedge, 196, 80);
    hero_->speedX = 5;
    input_.right = true;
    expectFrames({{5, 201, 80, 0, 6},         {5, 206, 80, 0, 6},         {5, 211, 80, 0, 6},
                  {5, 216, 80, 0, 6},         {5, 221, 80, 0, 6},         {5, 226, 80, 0, 6},
                  {5, 231, 80, 0, 6},         {5, 236, 80, 0, 6},         {5, 241, 80, 0, 5},
                  {5, 246, 80, 0, 4},         {5, 251, 80, 0, 3},         {5, 256, 80, 0, 2},
                  {5, 261, 80, 0, 1},         {5, 266, 80, 0, 0},         {5, 271, 79.6f, -0.4f, 0},
                  {5, 276, 78.8f, -0.8f, 0},  {5, 281, 77.6f, -1.2f, 0}},
                 "off the ledge");
}

TEST_F(HeroRules, AJumpIsStillPossibleOnEachOfTheSixFramesOffTheEdge)
{
    for (int pressOn = 9; pressOn <= 16; ++pressOn) {
        build(kLedge, 196, 80);
        hero_->speedX = 5;
        input_.right = true;
        for (int i = 1; i < pressOn; ++i) frame();
        pressJumpKey();
        frame();
        const bool canJump = pressOn <= 14;
        EXPECT_EQ(jumps(), canJump ? 1 : 0) << "pressed on frame " << pressOn;
        EXPECT_NEAR(hero_->speedY, canJump ? 8.0f : -0.4f * static_cast<float>(pressOn - 14), kTol)
            << "pressed on frame " << pressOn;
    }
}

// --- in the air --------------------------------------------------------------------------------

TEST_F(HeroRules, AHeroFasterThanTheTopSpeedDoesNotFall)
{
    build(kOpenAir, 100, 150, false);
    hero_->speedX = 7;
    expectFrames({{6.7f, 107, 150, 0, 0}, {6.4f, 114, 150, 0, 0},    {6.1f, 121, 150, 0, 0},
                  {5.8f, 127, 150, 0, 0}, {5.5f, 133, 150, 0, 0},    {5.2f, 139, 150, 0, 0},
                  {4.9f, 144, 149.6f, -0.4f, 0}, {4.6f, 149, 148.8f, -0.8f, 0}},
                 "boosted to 7, no key");
}

TEST_F(HeroRules, InASlipAreaOnlyASpeedBeyondSixKeepsTheHeroAloft)
{
    struct Case {
        Area area;
        float speedX;
        float speeds[3];
        float xs[3];
        float ys[3];
    };
    // No key: outside the slip area the hero brakes by 0.3; inside it keeps its way and gains 0.1.
    const Case cases[] = {
        {Area::None, 5.8f, {5.5f, 5.2f, 4.9f}, {106, 112, 117}, {150, 150, 149.6f}},
        {Area::Slip, 5.8f, {5.9f, 6.0f, 6.0f}, {106, 112, 118}, {149.6f, 148.8f, 147.6f}},
        {Area::None, 6.5f, {6.2f, 5.9f, 5.6f}, {107, 113, 119}, {150, 150, 150}},
        {Area::Slip, 6.5f, {6.4f, 6.3f, 6.2f}, {107, 114, 121}, {150, 150, 150}},
    };
    for (const Case& c : cases) {
        build(kOpenAir, 100, 150, false);
        hero_->speedX = c.speedX;
        for (int i = 0; i < 3; ++i) {
            frame(c.area);
            const bool slip = c.area == Area::Slip;
            EXPECT_NEAR(hero_->speedX, c.speeds[i], kTol) << slip << " " << c.speedX << ", frame " << i + 1;
            EXPECT_EQ(x(), c.xs[i]) << slip << " " << c.speedX << ", frame " << i + 1;
            EXPECT_NEAR(y(), c.ys[i], kTol) << slip << " " << c.speedX << ", frame " << i + 1;
        }
    }
}

TEST_F(HeroRules, FallSpeedIsLimitedToEightAndFasterFallsEaseBackToIt)
{
    struct Case {
        float start;
        float speeds[3];
        float ys[3];
    };
    const Case cases[] = {
        {-7.8f, {-8, -8, -8}, {192, 184, 176}},
        {-8.0f, {-8, -8, -8}, {192, 184, 176}},
        {-8.2f, {-8, -8, -8}, {192, 184, 176}},
        {-10.0f, {-9.6f, -9.2f, -8.8f}, {190.4f, 181.2f, 172.4f}},
        {-20.0f, {-19.6f, -19.2f, -18.8f}, {180.4f, 161.2f, 142.4f}},
    };
    for (const Case& c : cases) {
        build(kOpenAir, 100, 200, false);
        hero_->speedY = c.start;
        for (int i = 0; i < 3; ++i) {
            frame();
            EXPECT_NEAR(hero_->speedY, c.speeds[i], kTol) << "from " << c.start << ", frame " << i + 1;
            EXPECT_NEAR(y(), c.ys[i], kTol) << "from " << c.start << ", frame " << i + 1;
        }
    }
}

TEST_F(HeroRules, FallingBelowTheBottomRowKills)
{
    struct Case {
        float startY;
        int framesToDie;
    };
    // y = 0 is still inside the map; only a negative y kills.
    const Case cases[] = {{0.0f, 1}, {0.4f, 2}, {1.0f, 2}, {3.0f, 4}};
    for (const Case& c : cases) {
        build({"......", "......"}, 100, c.startY, false);
        int n = 0;
        while (!hero_->dead && n < 10) {
            frame();
            ++n;
        }
        EXPECT_EQ(n, c.framesToDie) << "from y " << c.startY;
        EXPECT_EQ(y(), -kH) << "from y " << c.startY;
        EXPECT_EQ(hero_->speedY, 6.0f) << "from y " << c.startY;
    }
}

// --- walls -------------------------------------------------------------------------------------

TEST_F(HeroRules, StickyWallSlideAndKickFrameByFrameOnEitherSide)
{
    struct Case {
        const char* side;
        std::vector<std::string> rows;
        float startX;
        bool holdLeft;
        float xs[6];
        Side contact;
        float kickX;
        float kickSpeed;
    };
    const std::vector<std::string> right = {".......S..", ".......S..", ".......S..", ".......S..",
                                            ".......S..", ".......S..", "##########"};
    const std::vector<std::string> left = {"..S.......", "..S.......", "..S.......", "..S.......",
                                           "..S.......", "..S.......", "##########"};
    const Case cases[] = {
        {"right wall", right, 250, false, {251, 252, 253, 253, 253, 253}, Side::RIGHT, 248, -5},
        {"left wall", left, 123, true, {122, 121, 120, 120, 120, 120}, Side::LEFT, 125, 5},
    };
    // Falling at 3 and reaching the wall on the fourth frame, that frame still moves by the fall
    // speed it had; from then on 1.5 per frame with the ground counter held at 6.
    const float ys[] = {196.6f, 192.8f, 188.6f, 184.0f, 182.5f, 181.0f};
    const float speedYs[] = {-3.4f, -3.8f, -4.2f, -1.5f, -1.5f, -1.5f};
    for (const Case& c : cases) {
        build(c.rows, c.startX, 200, false);
        hero_->speedY = -3;
        input_.left = c.holdLeft;
        input_.right = !c.holdLeft;
        for (int i = 0; i < 6; ++i) {
            frame();
            EXPECT_EQ(x(), c.xs[i]) << c.side << ", frame " << i + 1;
            EXPECT_NEAR(y(), ys[i], kTol) << c.side << ", frame " << i + 1;
            EXPECT_NEAR(hero_->speedY, speedYs[i], kTol) << c.side << ", frame " << i + 1;
            const bool onWall = i >= 3;
            EXPECT_EQ(hero_->wallContact, onWall ? c.contact : Side::NONE) << c.side << ", frame " << i + 1;
            EXPECT_EQ(hero_->groundCounter, onWall ? 6 : 0) << c.side << ", frame " << i + 1;
        }
        EXPECT_EQ(hero_->wallFrame, input_.frame) << c.side;
        pressJumpKey();
        frame();
        EXPECT_EQ(hero_->speedX, c.kickSpeed) << c.side;
        EXPECT_EQ(x(), c.kickX) << c.side;
        EXPECT_NEAR(y(), 181.0f + 8, kTol) << c.side;
        EXPECT_EQ(hero_->wallContact, Side::NONE) << c.side;
    }
}

TEST_F(HeroRules, KickAwayOnlyWithinSevenFramesOfTheStickyWall)
{
    struct Case {
        Side wallSide;
        int framesSinceWall;
        bool byTouch;
        float speedX;
    };
    // Standing still; on the frame of contact or the next one the wall still pulls the idle hero
    // towards it, which the kick then overrides.
    const Case cases[] = {
        {Side::LEFT, 0, false, 5},   {Side::LEFT, 7, false, 5},   {Side::LEFT, 8, false, 0},
        {Side::RIGHT, 0, false, -5}, {Side::RIGHT, 7, false, -5}, {Side::RIGHT, 8, false, 0},
        {Side::LEFT, 7, true, 5},    {Side::LEFT, 8, true, 0},    {Side::RIGHT, 7, true, -5},
        {Side::RIGHT, 8, true, 0},
    };
    for (const Case& c : cases) {
        build(kFlat, 100, 40);
        hero_->wallSide = c.wallSide;
        hero_->wallFrame = input_.frame + 1 - c.framesSinceWall;
        if (c.byTouch) input_.jumpTouch = 4;
        else pressJumpKey();
        frame();
        EXPECT_EQ(hero_->speedY, 8.0f);
        EXPECT_EQ(hero_->speedX, c.speedX)
            << "side " << ::testing::PrintToString(c.wallSide) << ", " << c.framesSinceWall << " frames";
    }
}

TEST_F(HeroRules, PlainWallInTheAirGivesNoSlideAndTheReleasedHeroLeansOnIt)
{
    struct Case {
        const char* side;
        std::vector<std::string> rows;
        float startX;
        bool holdLeft;
        float xs[4];
        float speedsX[4];
        Side push;
    };
    const std::vector<std::string> right = {".......#..", ".......#..", ".......#..", ".......#..",
                                            ".......#..", ".......#..", "##########"};
    const std::vector<std::string> left = {"..#.......", "..#.......", "..#.......", "..#.......",
                                           "..#.......", "..#.......", "##########"};
    const Case cases[] = {
        {"right wall", right, 250, false, {251, 252, 253, 253}, {0.3f, 0.6f, 0.9f, 0}, Side::RIGHT},
        {"left wall", left, 123, true, {122, 121, 120, 120}, {-0.3f, -0.6f, -0.9f, 0}, Side::LEFT},
    };
    // A plain fall beside the wall: 0.4 more each frame.
    const float pressedYs[] = {199.6f, 198.8f, 197.6f, 196.0f};
    const float releasedYs[] = {194.0f, 191.6f, 188.8f};
    for (const Case& c : cases) {
        build(c.rows, c.startX, 200, false);
        input_.left = c.holdLeft;
        input_.right = !c.holdLeft;
        for (int i = 0; i < 4; ++i) {
            frame();
            EXPECT_EQ(x(), c.xs[i]) << c.side << ", frame " << i + 1;
            EXPECT_NEAR(hero_->speedX, c.speedsX[i], kTol) << c.side << ", frame " << i + 1;
            EXPECT_NEAR(y(), pressedYs[i], kTol) << c.side << ", frame " << i + 1;
        }
        EXPECT_EQ(hero_->pushDirection, c.push) << c.side;
        // Released: the stopped hero is nudged back into the wall each frame, so it stays on it.
        input_.left = input_.right = false;
        for (int i = 0; i < 3; ++i) {
            frame();
            EXPECT_EQ(world_->speedXBeforeMove, c.push == Side::RIGHT ? 1.0f : -1.0f) << c.side << ", released frame " << i + 1;
            EXPECT_EQ(x(), c.xs[3]) << c.side << ", released frame " << i + 1;
            EXPECT_EQ(hero_->speedX, 0.0f) << c.side << ", released frame " << i + 1;
            EXPECT_NEAR(y(), releasedYs[i], kTol) << c.side << ", released frame " << i + 1;
        }
        EXPECT_EQ(hero_->pushDirection, c.push) << c.side << ": still leaning on the wall";
        EXPECT_EQ(hero_->wallContact, Side::NONE) << c.side;
        EXPECT_EQ(hero_->groundCounter, 0) << c.side << ": no slide on a plain wall";
    }
}

TEST_F(HeroRules, StickyWallSlideEndsStandingOnTheFloor)
{
    build({"........S.", "........S.", "##########"}, 320 - kW - 1, 45, false);
    hero_->speedY = -1.5f;
    input_.right = true;
    expectFrames({{0, 293, 43.1f, -1.5f, 6}, {0, 293, 41.6f, -1.5f, 6}, {0, 293, 40.1f, -1.5f, 6},
                  {0, 293, 40, 0, 6}, {0, 293, 40, 0, 6}},
                 "sliding down");
    EXPECT_EQ(hero_->wallContact, Side::NONE) << "standing is no wall contact";
}

TEST_F(HeroRules, WithoutControlTheHeroNeitherClingsNorSteers)
{
    build({".......S..", ".......S..", ".......S..", ".......S..", ".......S..", ".......S..", "##########"}, 253,
          200, false);
    hero_->speedY = -1.5f;
    hero_->speedX = 0.3f;
    hero_->control = false;
    input_.right = true;
    expectFrames({{0, 253, 198.1f, -1.9f, 0}, {0, 253, 195.8f, -2.3f, 0}, {0, 253, 193.1f, -2.7f, 0}},
                 "no control");
    EXPECT_EQ(hero_->wallContact, Side::NONE);
}

// --- the hop -------------------------------------------------------------------------------------

TEST_F(HeroRules, BothDirectionsHopOnEveryLandingAndTurnTheHeroEachTime)
{
    build(kFlat, 100, 40);
    input_.left = input_.right = true;
    const float ys[] = {43, 45.6f, 47.8f, 49.6f, 51, 52, 52.6f, 52.8f, 52.6f,
                        52, 51,    49.6f, 47.8f, 45.6f, 43, 40, 40,  43};
    for (int i = 0; i < 18; ++i) {
        frame();
        EXPECT_NEAR(y(), ys[i], kTol) << "frame " << i + 1;
        EXPECT_EQ(hero_->facingRight, i >= 17) << "frame " << i + 1;
    }
    EXPECT_EQ(world_->jumpSounds, (std::vector<bool>{true, true})) << "small jumps only";
    EXPECT_EQ(x(), 100);
}

TEST_F(HeroRules, NoHopInsideAnAreaOrWithinSevenFramesOfAStickyWall)
{
    struct Case {
        const char* what;
        Area area;
        int framesSinceWall; // -1: no wall
        bool hops;
    };
    const Case cases[] = {
        {"slow area", Area::Slow, -1, false},    {"slip area", Area::Slip, -1, false},
        {"jump area", Area::Jump, -1, false},    {"7 frames after a wall", Area::None, 7, false},
        {"8 frames after a wall", Area::None, 8, true}, {"plain ground", Area::None, -1, true},
    };
    for (const Case& c : cases) {
        build(kFlat, 100, 40);
        if (c.framesSinceWall >= 0) {
            hero_->wallSide = Side::LEFT;
            hero_->wallFrame = input_.frame + 1 - c.framesSinceWall;
        }
        input_.left = input_.right = true;
        frame(c.area);
        EXPECT_EQ(jumps(), c.hops ? 1 : 0) << c.what;
        EXPECT_EQ(hero_->speedY, c.hops ? 3.0f : 0.0f) << c.what;
        EXPECT_EQ(hero_->facingRight, !c.hops) << c.what;
    }
}

TEST_F(HeroRules, PressingIntoAStickyWallPutsOffTheHopUntilSevenFramesAfterTheLastContact)
{
    // Every frame of pushing into the wall renews the contact frame; with both keys held the hero
    // stops pushing, and the hop waits for frame 111 (> 103 + 7).
    build({".......S..", ".......S..", "##########"}, 253, 40);
    input_.right = true;
    for (int i = 1; i <= 3; ++i) frame();
    ASSERT_EQ(hero_->wallFrame, 103);
    input_.left = true;
    for (int f = 104; f <= 111; ++f) {
        frame();
        EXPECT_EQ(jumps(), f == 111 ? 1 : 0) << "frame " << f;
        EXPECT_EQ(hero_->wallFrame, 103) << "frame " << f;
    }
    EXPECT_EQ(hero_->speedY, 3.0f);
    EXPECT_FALSE(hero_->facingRight);
}

// --- the head ------------------------------------------------------------------------------------

TEST_F(HeroRules, HeadBumpStopsTheRiseAndBreaksTheBrickThenTheHeroFalls)
{
    // Brick at column 2, row 3 (y 120..160): on the fourth frame the head would reach y 122.6.
    build({"......", "..B...", "......", "......", "######"}, 85, 40);
    pressJumpKey();
    expectFrames({{0, 85, 48.0f, 8.0f, 0}, {0, 85, 55.6f, 7.6f, 0}, {0, 85, 62.8f, 7.2f, 0},
                  {0, 85, 66.0f, 0.4f, 0}, {0, 85, 66.0f, 0.0f, 0}, {0, 85, 65.6f, -0.4f, 0},
                  {0, 85, 64.8f, -0.8f, 0}, {0, 85, 63.6f, -1.2f, 0}},
                 "under a brick");
    EXPECT_EQ(world_->broken, (std::vector<std::pair<int, int>>{{2, 3}}));
    EXPECT_FALSE(world_->markerShown) << "the bump ends the rise";
}

TEST_F(HeroRules, SlippingPastACeilingCornerKeepsTheJumpGoing)
{
    // The ceiling covers columns 0 and 1 of row 4 (y 160..200); the box overlaps it by 11 points.
    build({"##....", "......", "......", "......", "######"}, 69, 40);
    pressJumpKey();
    for (int i = 1; i <= 11; ++i) frame();
    EXPECT_EQ(x(), 69);
    expectFrames({{0, 80, 109.6f, 3.6f, 0}, {0, 80, 112.8f, 3.2f, 0}, {0, 80, 115.6f, 2.8f, 0},
                  {0, 80, 118.0f, 2.4f, 0}, {0, 80, 120.0f, 2.0f, 0}, {0, 80, 121.6f, 1.6f, 0},
                  {0, 80, 122.8f, 1.2f, 0}, {0, 80, 123.6f, 0.8f, 0}, {0, 80, 124.0f, 0.4f, 0}},
                 "past the corner");
    EXPECT_TRUE(world_->broken.empty());
}

TEST_F(HeroRules, ABumpEndsASlowRise)
{
    // In a slow area a rise of 4.1 becomes 2-point steps; the first one reaches row 3.
    build({"######", "......", "......", "######"}, 45, 65, false);
    hero_->speedY = 4.5f;
    frame(Area::Slow);
    EXPECT_EQ(y(), 120 - kH - 1);
    EXPECT_NEAR(hero_->speedY, 0.4f, kTol);
    EXPECT_EQ(hero_->slowRise, 0);
    EXPECT_EQ(world_->broken, (std::vector<std::pair<int, int>>{{1, 3}}));
}

// --- areas ---------------------------------------------------------------------------------------

TEST_F(HeroRules, SlipAreaAcceleratesSlowlyToSixAndKeepsTheHeroGoing)
{
    struct Case {
        const char* what;
        float speedX;
        bool facingRight;
        bool left;
        bool right;
        float speeds[3];
        float xs[3];
        bool facingRightAfter; // the way the slide goes
    };
    const Case cases[] = {
        {"right from rest", 0, true, false, true, {0.1f, 0.2f, 0.3f}, {101, 102, 103}, true},
        {"right near the top", 5.95f, true, false, true, {6, 6, 6}, {106, 112, 118}, true},
        {"no key, drifting left", -0.5f, true, false, false, {-0.6f, -0.7f, -0.8f}, {99, 98, 97}, false},
        {"no key, at rest facing left", 0, false, false, false, {-0.1f, -0.2f, -0.3f}, {99, 98, 97}, false},
        {"both keys, moving right", 2, false, true, true, {2.1f, 2.2f, 2.3f}, {103, 106, 109}, true},
        {"faster than six", 7, true, false, true, {6.9f, 6.8f, 6.7f}, {107, 114, 121}, true},
    };
    for (const Case& c : cases) {
        build(kFlat, 100, 40);
        hero_->speedX = c.speedX;
        hero_->setFace(c.facingRight ? 1 : 0);
        input_.left = c.left;
        input_.right = c.right;
        for (int i = 0; i < 3; ++i) {
            frame(Area::Slip);
            EXPECT_NEAR(hero_->speedX, c.speeds[i], kTol) << c.what << ", frame " << i + 1;
            EXPECT_EQ(x(), c.xs[i]) << c.what << ", frame " << i + 1;
        }
        EXPECT_EQ(y(), 40) << c.what << ": no hop in a slip area";
        EXPECT_EQ(hero_->facingRight, c.facingRightAfter) << c.what;
    }
}

TEST_F(HeroRules, SlowAreaWalksTheStepTwoPointsAtATime)
{
    // The rounded step (4 for 3.3) is banked and walked 2, 2; the speed is frozen meanwhile.
    build(kFlat, 100, 40);
    hero_->speedX = 3;
    input_.right = true;
    expectFrames({{3.3f, 100, 40, 0, 6}, {3.3f, 102, 40, 0, 6}, {3.3f, 104, 40, 0, 6}, {3.6f, 104, 40, 0, 6},
                  {3.6f, 106, 40, 0, 6}},
                 "in the slow area", Area::Slow);
    // Leaving the area mid-walk: the banked points are still walked first.
    build(kFlat, 100, 40);
    hero_->speedX = 3;
    input_.right = true;
    frame(Area::Slow);
    expectFrames({{3.3f, 102, 40, 0, 6}, {3.3f, 104, 40, 0, 6}, {3.6f, 108, 40, 0, 6}}, "out of it");
    // A platform's carry is banked the same way.
    build(kFlat, 100, 40);
    hero_->carryX = 5;
    expectFrames({{0, 100, 40, 0, 6}, {0, 102, 40, 0, 6}, {0, 104, 40, 0, 6}, {0, 105, 40, 0, 6}}, "carried",
                 Area::Slow);
}

TEST_F(HeroRules, SlowAreaFallsGentlyAndRisesTwoPointsAFrame)
{
    build(kOpenAir, 100, 250, false);
    expectFrames({{0, 100, 249.9f, -0.1f, 0}, {0, 100, 249.7f, -0.2f, 0}, {0, 100, 249.4f, -0.3f, 0},
                  {0, 100, 249.0f, -0.4f, 0}},
                 "falling from rest", Area::Slow);
    // A fast fall is cut to 4 per frame, though the cut frame still moves by the uncut speed.
    build(kOpenAir, 100, 250, false);
    hero_->speedY = -6;
    expectFrames({{0, 100, 243.9f, -4.0f, 0}, {0, 100, 239.8f, -4.0f, 0}, {0, 100, 235.7f, -4.0f, 0}},
                 "falling fast", Area::Slow);
    // A jump of 8 becomes a rise of 8 points in 2-point steps with gravity held, then 7 more.
    build(kOpenAir, 100, 40);
    pressJumpKey();
    const int slowRise[] = {6, 4, 2, 0, 5, 3, 1};
    for (int i = 0; i < 7; ++i) {
        frame(Area::Slow);
        EXPECT_NEAR(y(), 42.0f + 2 * static_cast<float>(i), kTol) << "frame " << i + 1;
        EXPECT_NEAR(hero_->speedY, i < 4 ? 8.0f : 7.6f, kTol) << "frame " << i + 1;
        EXPECT_EQ(hero_->slowRise, slowRise[i]) << "frame " << i + 1;
    }
}

TEST_F(HeroRules, JumpAreaAllowsAJumpInTheAirButNoHop)
{
    struct Case {
        const char* what;
        Area area;
        bool key;
        bool bothDirections;
        float speedY;
        float y;
    };
    const Case cases[] = {
        {"key in a jump area", Area::Jump, true, false, 8, 208},
        {"key outside", Area::None, true, false, -2.4f, 197.6f},
        {"both directions in a jump area", Area::Jump, false, true, -2.4f, 197.6f},
    };
    for (const Case& c : cases) {
        build(kOpenAir, 100, 200, false);
        hero_->speedY = -2;
        if (c.key) pressJumpKey();
        input_.left = input_.right = c.bothDirections;
        frame(c.area);
        EXPECT_NEAR(hero_->speedY, c.speedY, kTol) << c.what;
        EXPECT_NEAR(y(), c.y, kTol) << c.what;
    }
}

// --- carries and lifts -----------------------------------------------------------------------------

TEST_F(HeroRules, VerticalCarryRaisesOrLowersTheSpeedOnce)
{
    struct Case {
        int carry;
        float speedY; // before the frame
        float after;
    };
    // Gravity first (-0.4), then the carry.
    const Case cases[] = {
        {-3, -1.0f, -3.0f}, // -1.4 lies between -3 and 0: pulled down to -3
        {-3, -5.0f, -5.4f}, // already faster down
        {-3, 2.0f, 1.6f},   // rising: a downward carry leaves it
        {4, 6.0f, 5.6f},    // already faster up
        {4, -2.0f, 4.0f},   // raised to the carry
    };
    for (const Case& c : cases) {
        build(kOpenAir, 100, 200, false);
        hero_->speedY = c.speedY;
        hero_->carryY = c.carry;
        frame();
        EXPECT_NEAR(hero_->speedY, c.after, kTol) << c.carry << " on " << c.speedY;
        EXPECT_NEAR(y(), 200 + c.after, kTol) << c.carry << " on " << c.speedY;
        EXPECT_EQ(hero_->carryY, 0);
    }
}

TEST_F(HeroRules, HorizontalCarryAddsToTheRoundedStepForOneFrame)
{
    struct Case {
        float speedX; // before braking by 0.3 (no key held)
        int carry;
        float x1;     // after the carried frame
        float x2;     // after the next one
    };
    const Case cases[] = {
        {1.5f, 2, 304, 305},   // 1.2 rounds up to 2, plus 2; then 0.9 alone
        {-1.5f, 2, 300, 299},  // -1.2 rounds down to -2, plus 2 cancels it
        {-0.5f, 3, 302, 302},  // -0.2 rounds down to -1, plus 3
        {0.0f, -3, 297, 297},  // a carry moves a hero at rest
        {0.2f, 0, 300, 300},   // braking past 0 stops at once
    };
    for (const Case& c : cases) {
        build(kFlat, 300, 40);
        hero_->speedX = c.speedX;
        hero_->carryX = c.carry;
        frame();
        EXPECT_EQ(x(), c.x1) << c.speedX << " carried " << c.carry;
        EXPECT_EQ(hero_->carryX, 0);
        frame();
        EXPECT_EQ(x(), c.x2) << c.speedX << " carried " << c.carry;
    }
}

TEST_F(HeroRules, ExtraLiftMovesTheHeroOnceWithoutChangingItsSpeed)
{
    build(kFlat, 100, 40);
    hero_->extraLift = 5;
    expectFrames({{0, 100, 45, 0, 5}, {0, 100, 45, 0, 4}}, "lifted 5");
    build(kFlat, 100, 40);
    hero_->extraLift = -3;
    expectFrames({{0, 100, 40, 0, 6}}, "pushed 3 into the ground");
    EXPECT_EQ(hero_->extraLift, 0);
}


// --- poses and dust -------------------------------------------------------------------------------

// The figure's pictures in the order the hero makes them: stand 0-1, run 2-5, jump 6-8, climb
// 9-10, the still run picture 11 and the fail picture 12.
constexpr int kStand = 0;
constexpr int kRun = 2;
constexpr int kJump = 6;
constexpr int kClimb = 9;
constexpr int kFail = 12;

class HeroPoses : public ::testing::Test {
protected:
    void SetUp() override
    {
        engine::setLogQuiet(true);
        reset();
    }
    void TearDown() override { engine::setLogQuiet(false); }
    // A fresh standing hero at (100, 40) in a fresh parent.
    void reset()
    {
        parent_ = engine::Node::create();
        hero_ = engine::makeRef<Character>();
        hero_->initWith(engine::Size(kW, kH));
        parent_->addChild(hero_);
        hero_->setPosition(100, 40);
        hero_->previousPosition = hero_->getPosition();
        hero_->stand();
    }

    engine::Node* holder() const { return hero_->getChildren().at(0); }
    // The one picture on show, -1 when none; two at once fail the test.
    int shown() const
    {
        int index = -1;
        const auto& pictures = holder()->getChildren();
        for (size_t i = 0; i < pictures.size(); ++i)
            if (pictures[i]->isVisible()) {
                EXPECT_EQ(index, -1) << "one picture at a time";
                index = static_cast<int>(i);
            }
        return index;
    }
    // Dust puffs are the hero's siblings.
    std::vector<engine::Node*> puffs() const
    {
        std::vector<engine::Node*> found;
        for (engine::Node* n : parent_->getChildren())
            if (n != hero_.get()) found.push_back(n);
        return found;
    }
    // A frame in which the hero moved by (dx, dy).
    void moveBy(float dx, float dy)
    {
        hero_->previousPosition = hero_->getPosition();
        hero_->setPosition(hero_->getPosition() + engine::Vec2(dx, dy));
    }

    engine::RefPtr<engine::Node> parent_;
    engine::RefPtr<Character> hero_;
};

TEST_F(HeroPoses, ThePoseFollowsTheMovementState)
{
    struct Case {
        const char* what;
        int ground;
        float speedX;
        float speedY;
        Side wallContact;
        bool left;
        bool right;
        int picture;
    };
    const Case cases[] = {
        {"standing still", 6, 0, 0, Side::NONE, false, false, kStand},
        {"standing, both keys", 6, 0, 0, Side::NONE, true, true, kStand},
        {"standing, one key against a wall", 6, 0, 0, Side::NONE, false, true, kRun},
        {"standing and moving, no key", 6, 2, 0, Side::NONE, false, false, kRun},
        {"rising", 0, 0, 3, Side::NONE, false, false, kJump},
        {"falling", 0, 0, -1, Side::NONE, false, false, kJump + 1},
        {"hovering past an edge", 5, 5, 0, Side::NONE, false, true, kJump + 1},
        {"sliding down a right wall", 6, 0, -1.5f, Side::RIGHT, false, true, kClimb},
        {"sliding down a left wall", 6, 0, -1.5f, Side::LEFT, true, false, kClimb},
        {"rising along a sticky wall", 0, 0, 2, Side::RIGHT, false, true, kJump},
    };
    for (const Case& c : cases) {
        reset();
        hero_->groundCounter = c.ground;
        hero_->speedX = c.speedX;
        hero_->speedY = c.speedY;
        hero_->wallContact = c.wallContact;
        hero_->disPlayAnimation(c.left, c.right);
        EXPECT_EQ(shown(), c.picture) << c.what;
    }
}

TEST_F(HeroPoses, DeadHeroFadesWithTheDeathCountdownAndTheFigureMirrorsByFacing)
{
    hero_->death();
    struct Case {
        int countdown;
        uint8_t opacity;
    };
    for (const Case& c : {Case{70, 255}, Case{35, 127}, Case{7, 25}, Case{0, 0}, Case{-1, 0}, Case{80, 255}}) {
        hero_->deathCountdown = c.countdown;
        hero_->disPlayAnimation(false, false);
        EXPECT_EQ(shown(), kFail) << c.countdown;
        EXPECT_EQ(holder()->getChildren()[kFail]->getOpacity(), c.opacity) << c.countdown;
    }
    EXPECT_EQ(holder()->getScaleX(), 1.0f);
    hero_->setFace(0);
    EXPECT_EQ(holder()->getScaleX(), -1.0f);
    hero_->setFace(1);
    EXPECT_EQ(holder()->getScaleX(), 1.0f);
}

TEST_F(HeroPoses, AnimationsRunAtTheirRatesAndRestartWhenShownAgain)
{
    struct Case {
        const char* what;
        int ground;
        float speedX;
        float speedY;
        int first;
        std::vector<int> frames; // the picture on show, call by call, relative to first
    };
    const Case cases[] = {
        // 0.12 per frame over two pictures.
        {"standing", 6, 0, 0, kStand, {0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 0}},
        // At speed 5: ((5 + 1) + 1) / 6 x 0.2 = 0.2333 per frame over four pictures.
        {"running at 5", 6, 5, 0, kRun, {0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 3, 0}},
        // Below 2 the rate is 2 / 15.
        {"running at 1", 6, 1, 0, kRun, {0, 0, 0, 0, 0, 0, 0, 0, 1, 1}},
        // Falling loops pictures 1 and 2 of the jump at 0.08.
        {"falling", 0, 0, -2, kJump, {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 2, 2, 2}},
        {"rising", 0, 0, 2, kJump, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
    };
    // One frame of another pose puts this one back to its first picture.
    auto showOtherPose = [this](const Case& c) {
        hero_->groundCounter = c.ground == 6 ? 0 : 6;
        hero_->disPlayAnimation(false, false);
        hero_->groundCounter = c.ground;
    };
    for (const Case& c : cases) {
        hero_->speedX = c.speedX;
        hero_->speedY = c.speedY;
        showOtherPose(c);
        for (size_t i = 0; i < c.frames.size(); ++i) {
            hero_->disPlayAnimation(false, false);
            EXPECT_EQ(shown(), c.first + c.frames[i]) << c.what << ", call " << i + 1;
        }
        showOtherPose(c);
        hero_->disPlayAnimation(false, false);
        EXPECT_EQ(shown(), c.first + c.frames[0]) << c.what << ", shown again";
    }
}

TEST_F(HeroPoses, DustPuffsBehindTheRunnerAndOnTheWallSide)
{
    struct Case {
        const char* what;
        bool facingRight;
        bool slide;
        float offsetX; // from the hero's position
    };
    const Case cases[] = {
        {"running right", true, false, 0},
        {"running left", false, false, kW},
        {"sliding, facing right", true, true, kW},
        {"sliding, facing left", false, true, 0},
    };
    for (const Case& c : cases) {
        reset();
        hero_->setFace(c.facingRight ? 1 : 0);
        hero_->speedX = c.facingRight ? 5.f : -5.f;
        hero_->updateKhoi(c.slide);
        const auto found = puffs();
        ASSERT_EQ(found.size(), 1u) << c.what;
        engine::Node* puff = found[0];
        EXPECT_EQ(puff->getPosition().x, 100 + c.offsetX) << c.what;
        EXPECT_EQ(puff->getPosition().y, 40) << c.what;
        EXPECT_EQ(puff->getLocalZOrder(), 4) << c.what;
        EXPECT_EQ(puff->getScaleX(), 0.5f) << c.what;
        EXPECT_EQ(puff->getScaleY(), 0.4f) << c.what;
        EXPECT_EQ(puff->getOpacity(), 180) << c.what;
        EXPECT_GE(puff->getRotation(), -30.f) << c.what;
        EXPECT_LE(puff->getRotation(), 30.f) << c.what;
    }
}

TEST_F(HeroPoses, DustTrailWeighsTheDistanceMovedAndPuffsAgainPastEighty)
{
    struct Case {
        const char* what;
        bool slide;
        bool slowArea;
        float dx;
        float dy;
        int framesBetweenPuffs;
    };
    // After a puff the trail is 1, then grows by weight x distance and restarts above 80.
    const Case cases[] = {
        {"running at 5", false, false, 5, 0, 16},     // 1 + 5k > 80 at k = 16
        {"running at 5, slow area", false, true, 5, 0, 6}, // weight 3: 1 + 15k > 80 at k = 6
        {"sliding at 1.5", true, false, 0, -1.5f, 8},  // weight 7: 1 + 10.5k > 80 at k = 8
        {"falling, not sliding", false, false, 0, -6, 1000},
    };
    for (const Case& c : cases) {
        reset();
        hero_->speedX = c.dx;
        std::vector<int> puffFrames;
        for (int i = 1; i <= 40; ++i) {
            moveBy(c.dx, c.dy);
            hero_->inSlowArea = c.slowArea;
            const size_t before = puffs().size();
            hero_->updateKhoi(c.slide);
            if (puffs().size() > before) puffFrames.push_back(i);
        }
        std::vector<int> expected;
        for (int i = 1; i <= 40; i += c.framesBetweenPuffs) expected.push_back(i);
        EXPECT_EQ(puffFrames, expected) << c.what;
    }
}

} // namespace
