// Ice and snow ground areas: their particles and sheets and marking the hero inside.
#include <gtest/gtest.h>

#include "engine/sprites/sprite.h"
#include "hazard_test_support.h"
#include "platformer/objects/deep_snow_area.h"
#include "platformer/objects/ice_area.h"

namespace {

using hazard_test::HazardTest;
using hazard_test::openField;

// The node holding an area's particles, if it has any.
engine::Node* particleField(engine::Node* area)
{
    // Looks two levels down, since the particle system hangs under a holder node. The holder is
    // what comes back, so a caller reads the open part's place and size from it and takes the
    // particles from its own children.
    for (engine::Node* child : area->getChildren())
        for (engine::Node* grandChild : child->getChildren())
            if (dynamic_cast<engine::ParticleSystem*>(grandChild)) return child;
    return nullptr;
}

// Gathers the sprites that are direct children, in child order and in the area's own coordinates.
// The comparison with a fixed list therefore also checks that the sheets are laid from left to
// right.
std::vector<engine::Vec2> sheetPositions(engine::Node* area)
{
    std::vector<engine::Vec2> at;
    for (engine::Node* child : area->getChildren())
        if (dynamic_cast<engine::Sprite*>(child)) at.push_back(child->getPosition());
    return at;
}

struct GroundArea {
    const char* key;
    float sheetShiftX; // sheets sit a point right on ice, a point left in snow
    float sheetLift;
};
// With cell middles at 20 and 60, ice expects sheets at x = 21 and 61, lifted by 10, and snow at x
// = 19 and 59, lifted by 5.
const GroundArea kGroundAreas[] = {{"area_slip", 1, 10}, {"area_slow", -1, 5}};

// Plain ground (id 4) under columns 10 and 11, so sheets can be laid there.
LevelSession* withPlainGround(LevelSession* s)
{
    // Rows count from the bottom, so row 1 is the upper ground row, whose top is at y = 80.
    for (int x = 10; x <= 11; ++x) s->getMap()->setTileIdData(x, 1, 4);
    return s;
}

// Runs both kinds of area through the three layouts, with a newly opened level for each pair, so
// no tile or object is carried over.
TEST_F(HazardTest, GroundAreasPutParticlesInTheOpenPartAndSheetsOnPlainGround)
{
    struct Layout {
        const char* what;
        int row, h;
        bool particles;
        // Given in the area's own coordinates: with two rows the lower 40 points are ground, so
        // the field begins at y = 40.
        engine::Rect field;
        float sheetRow; // sheets hang from this height inside the area
    } layouts[] = {
        {"in the air over the ground", 2, 1, true, engine::Rect(0, 0, 80, 40), 0},
        {"two rows with the ground as its bottom row", 1, 2, true, engine::Rect(0, 40, 80, 40), 40},
        {"one row of solid ground", 1, 1, false, engine::Rect(), 40},
    };
    for (const GroundArea& kind : kGroundAreas)
        for (const Layout& layout : layouts) {
            SCOPED_TRACE(std::string(kind.key) + ", " + layout.what);
            LevelSession* s = withPlainGround(play(openField()));
            place(s, kind.key, 10, layout.row, 2, layout.h);
            wakeAndHold(s);
            // The area is placed after the level has opened, so it is looked up as the last live
            // object.
            engine::Node* area = s->getLiveObjects().back().get();
            ASSERT_EQ(area->getContentSize(), engine::Size(80, 40.f * layout.h));
            engine::Node* field = particleField(area);
            ASSERT_EQ(field != nullptr, layout.particles);
            if (field) {
                EXPECT_EQ(engine::Rect(field->getPosition(), field->getContentSize()), layout.field);
                auto* particles = dynamic_cast<engine::ParticleSystem*>(field->getChildren().front());
                // Five per file spread of 20 x 20 points, over the field's half size.
                EXPECT_EQ(particles->getTotalParticles(), 10);
                // The spread runs both ways from the middle: 40 plus or minus 40 and 20 plus or
                // minus 20 cover the 80 x 40 field from edge to edge.
                EXPECT_EQ(particles->getPosVar(), engine::Vec2(40, 20));
                EXPECT_EQ(particles->getPosition(), engine::Vec2(40, 20));
            }
            // For ice over two rows this gives (21, 50) and (61, 50); for snow in the air, (19, 5)
            // and (59, 5).
            const std::vector<engine::Vec2> expected = {{20 + kind.sheetShiftX, layout.sheetRow + kind.sheetLift},
                                                        {60 + kind.sheetShiftX, layout.sheetRow + kind.sheetLift}};
            EXPECT_EQ(sheetPositions(area), expected);
            root_->removeAllChildren();
        }
}

// Each column breaks one condition: column 10 has the right ground but is covered, column 11 is
// open but has other ground. An empty list thus needs both conditions to hold. Tile id 0 is a real
// block here, not an open cell.
TEST_F(HazardTest, GroundAreasLayNoSheetOnOtherGroundOrUnderCover)
{
    LevelSession* s = play(openField());
    s->getMap()->setTileIdData(10, 1, 4);
    s->getMap()->setTileIdData(10, 2, 0); // the plain ground is covered by another block
    s->getMap()->setTileIdData(11, 1, 2); // stone
    place(s, "area_slip", 10, 2, 2, 1);
    wakeAndHold(s);
    EXPECT_TRUE(sheetPositions(s->getLiveObjects().back().get()).empty());
}

// Both areas lie on the same cells, x from 400 to 480, so one hero position tests them together.
// His feet at y = 80 are on the areas' top edge, which must still count as inside.
TEST_F(HazardTest, GroundAreasMarkTheHeroInside)
{
    struct Case {
        const char* what;
        float x;
        bool dead, control, inSlip, inSlow;
    } cases[] = {
        {"standing on the one-row area", 420, false, true, true, true},
        {"beside it", 490, false, true, false, false},
        {"dead", 420, true, true, false, false},
        // Only the ice needs the player's control; snow slows whoever is in it.
        {"without control", 420, false, false, false, true},
    };
    for (const Case& c : cases) {
        LevelSession* s = play(openField());
        place(s, "area_slip", 10, 1, 2, 1);
        place(s, "area_slow", 10, 1, 2, 1);
        wakeAndHold(s);
        Character* hero = heroAt(s, c.x, 80);
        hero->dead = c.dead;
        hero->control = c.control;
        // Cleared after the waking frame, so that what is read below comes from these updateBegin
        // calls alone.
        hero->inSlipArea = hero->inSlowArea = false;
        for (const LevelObjectPtr& live : s->getLiveObjects()) live->updateBegin(s);
        EXPECT_EQ(hero->inSlipArea, c.inSlip) << c.what;
        EXPECT_EQ(hero->inSlowArea, c.inSlow) << c.what;
        root_->removeAllChildren();
    }
}

// Inside the area the drift is 100 times the running speed, held within 500 either way: 3 gives
// 300, -7 gives -500. Otherwise it is 200, pointing away from the hero's side of the middle.
TEST_F(HazardTest, IceFrostDriftsWithTheRunOrAwayFromTheHero)
{
    LevelSession* s = play(openField());
    place(s, "area_slip", 10, 2, 4, 1); // middle at x = 480
    wakeAndHold(s);
    auto* ice = liveOf<IceArea>(s);
    ASSERT_NE(ice->getParticles(), nullptr);
    struct Case {
        const char* what;
        float x, speedX;
        bool alreadyOnIce;
        engine::Vec2 gravity;
    } cases[] = {
        {"running right", 420, 3, false, {300, 0}},
        {"running left fast", 420, -7, false, {-500, 0}},
        {"running right very fast", 420, 9, false, {500, 0}},
        {"standing left of the middle", 420, 0, false, {200, 0}},
        {"standing right of the middle", 500, 0, false, {-200, 0}},
        {"running but counted by another area", 420, 3, true, {200, 0}},
        {"running outside, right of the middle", 700, 3, false, {-200, 0}},
    };
    for (const Case& c : cases) {
        Character* hero = heroAt(s, c.x, 80, c.speedX);
        // Must be set before the call, because the area reads the flag to learn whether another
        // one has already counted the hero. If so his speed is ignored, and 3 at x = 420 gives 200
        // instead of 300.
        hero->inSlipArea = c.alreadyOnIce;
        ice->updateBegin(s);
        EXPECT_EQ(ice->getParticles()->getGravity(), c.gravity) << c.what;
    }
}

// The session is left running here, because the slide comes from whole frames of play and not from
// one hook. The ice reaches from x = 240 to 1040, so he stays on it throughout.
TEST_F(HazardTest, OnIceTheHeroKeepsSlidingWhenLetGo)
{
    LevelSession* s = play(openField());
    place(s, "area_slip", 6, 1, 20, 1);
    step(1);
    Character* hero = heroAt(s, 300, 80, 5);
    step(30);
    EXPECT_GT(hero->speedX, 5) << "with nothing held the hero goes on the way he slides";
    // Moving 5 points in each of the 30 frames would end at exactly 300 + 150 = 450, so getting
    // past it takes a gain in speed.
    EXPECT_GT(hero->getPositionX(), 450);
}

} // namespace
