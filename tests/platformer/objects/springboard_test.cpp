// Springboards: solid, launching the hero, flashing and the bounce of a dropped hero.
#include <gtest/gtest.h>

#include <algorithm>

#include "hazard_test_support.h"
#include "platformer/objects/springboard.h"

namespace {

using hazard_test::HazardTest;
using hazard_test::openField;

// The springboard stands on the ground at (400, 80) to (440, 120).
class SpringboardTest : public HazardTest {
protected:
    // The base fixture is set up first, since playing a level relies on it. The board is fetched
    // after waking the level, when it is among the live objects.
    void SetUp() override
    {
        HazardTest::SetUp();
        session_ = play(openField({{"highjump", {10, 2}}}));
        wakeAndHold(session_);
        board_ = liveOf<Springboard>(session_);
        ASSERT_NE(board_, nullptr);
    }
    LevelSession* session_ = nullptr;
    Springboard* board_ = nullptr;
};

TEST_F(SpringboardTest, IsASolidBlock)
{
    EXPECT_EQ(session_->getMap()->getTileIdData(10, 2), TileData::kInvisibleSolid);
    EXPECT_EQ(board_->getContentSize(), engine::Size(40, 40));
}

TEST_F(SpringboardTest, LaunchesAHeroAboutToLandOrStandingWhollyOnIt)
{
    // The board's top is at 120 and the hero is 26 wide. A falling hero fires it if this frame
    // brings him from above to the top or below: from 123 at -5 he would reach 118, so a lift of
    // 120 - 123 = -3 puts him exactly on top. Sideways, 374 + 26 = 400 still touches, while 430 +
    // 10 = 440 misses. A standing hero must fit between 400 and 440: 414 does, 420 does not.
    struct Case {
        const char* what;
        float x, y, speedX, speedY;
        int groundCounter;
        bool launches;
        int extraLift;
    } cases[] = {
        {"landing this frame", 405, 123, 0, -5, 0, true, -3},
        {"landing exactly on the top", 405, 125, 0, -5, 0, true, -5},
        {"still high above", 405, 130, 0, -5, 0, false, 0},
        {"below the top", 405, 119, 0, -5, 0, false, 0},
        {"coming from the left, right edge on its left edge", 374, 123, 0, -5, 0, true, -3},
        {"about to miss it to the left", 373, 123, 0, -5, 0, false, 0},
        {"about to run off its right edge", 430, 123, 10, -5, 0, false, 0},
        {"standing wholly on it", 405, 120, 0, 0, 6, true, 0},
        {"standing on it and its right edge", 414, 120, 0, 0, 6, true, 0},
        {"standing half off it", 420, 120, 0, 0, 6, false, 0},
        {"standing on it, a fraction higher", 405, 120.5f, 0, 0, 6, true, 0},
        {"standing beside it", 360, 80, 0, 0, 6, false, 0},
    };
    for (const Case& c : cases) {
        Character* hero = heroAt(session_, c.x, c.y, c.speedX, c.speedY);
        hero->groundCounter = c.groundCounter;
        // The rounds share one level and hero, so the lift left by the last round is cleared
        // first.
        hero->extraLift = 0;
        board_->updateEnd(session_);
        EXPECT_EQ(hero->speedY == Springboard::kLaunchSpeed, c.launches) << c.what;
        EXPECT_EQ(hero->extraLift, c.extraLift) << c.what;
        if (c.launches) {
            EXPECT_EQ(hero->groundCounter, 0) << c.what;
        }
    }
}

TEST_F(SpringboardTest, FlashesWhenItFires)
{
    heroAt(session_, 405, 120)->groundCounter = 6;
    const size_t before = board_->getChildrenCount();
    board_->updateEnd(session_);
    ASSERT_EQ(board_->getChildrenCount(), before + 1);
    // The flash is the child added last, so it is at the end of the list.
    auto* flash = dynamic_cast<engine::Sprite*>(board_->getChildren().back());
    ASSERT_NE(flash, nullptr);
    EXPECT_EQ(flash->getBlendFunc(), engine::BlendFunc::ADDITIVE);
    EXPECT_EQ(flash->getPosition(), engine::Vec2(20, 6));
    step(50);
    EXPECT_EQ(board_->getChildrenCount(), before);
}

TEST_F(SpringboardTest, ADroppedHeroBouncesFarHigherThanAJump)
{
    // The bounces need real movement, so the pause from the set-up is lowered before stepping.
    session_->decreasePause();
    Character* hero = heroAt(session_, 407, 200);
    float highest = 0;
    int landings = 0;
    for (int frame = 0; frame < 150; ++frame) {
        const bool wasRising = hero->speedY > 0;
        step(1);
        highest = std::max(highest, hero->getPositionY());
        // Counts a frame that ends at launch speed when he was not rising before it, so each throw
        // is counted once. A launch of 12 under 0.4 of gravity lasts about 60 frames, which leaves
        // room for two landings in 150.
        if (!wasRising && hero->speedY == Springboard::kLaunchSpeed) ++landings;
    }
    EXPECT_GE(landings, 2) << "it throws him on every landing";
    // A launch of 12 under 0.4 of gravity rises about 180 points, a plain jump 80.
    EXPECT_GT(highest, 120 + 160);
    EXPECT_FALSE(hero->dead);
}

} // namespace
