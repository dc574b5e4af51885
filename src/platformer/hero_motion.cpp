/*
 * Moves the hero by one frame against the tile grid in a fixed order: ground state, horizontal
 * speed, jump or gravity, carrying, then the move itself and the coins. The position is the lower
 * left corner of the hero's box and y grows upwards. What lasts beyond a frame is held in
 * Character and HeroInput as counters and frame numbers, such as groundCounter and wallFrame.
 * moveVx settles the wall contact and the heading that a fall then uses, while one-frame values
 * such as carryY and the area flags are cleared once used.
 */
#include "platformer/hero_motion.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "platformer/character.h"
#include "platformer/tile_data.h"

namespace hero_motion {
namespace {

// Rounds down instead of towards zero, so positions left of or below the map get negative cells:
// with 40-unit tiles -5 is in cell -1, not 0.
int cellOf(float v, int s) { return static_cast<int>(std::floor(v / static_cast<float>(s))); }

bool isSolid(const HeroWorld& world, int x, int y) { return world.collisionId(x, y) != TileData::kEmpty; }

// The wall the hero last touched still pulls it for one frame after the contact.
bool wallStillNear(const Character& hero, int frame) { return hero.wallFrame != 0 && frame <= hero.wallFrame + 1; }

// Turning round uses twice e. A speed already above maxV in the wanted direction, for example
// after maxV has dropped, fails both tests and is braked by e per frame instead of being cut at
// once.
void accelerate(Character& hero, int direction, float e, int maxV)
{
    if (direction > 0 && hero.speedX <= maxV) {
        hero.speedX += hero.speedX < 0 ? 2 * e : e;
        hero.speedX = std::min(hero.speedX, static_cast<float>(maxV));
    } else if (direction < 0 && hero.speedX >= -maxV) {
        hero.speedX -= hero.speedX > 0 ? 2 * e : e;
        hero.speedX = std::max(hero.speedX, static_cast<float>(-maxV));
    } else {
        bool stopped;
        if (hero.speedX > 0) {
            hero.speedX -= e;
            stopped = hero.speedX <= 0;
        } else if (hero.speedX < 0) {
            hero.speedX += e;
            stopped = hero.speedX >= 0;
        } else {
            stopped = true;
        }
        // Stopped: keep leaning on the wall being pushed, so the contact holds.
        if (stopped) hero.speedX = hero.pushDirection == Side::RIGHT ? 1.f : hero.pushDirection == Side::LEFT ? -1.f : 0.f;
    }
    if (direction > 0) hero.setFace(1);
    else if (direction < 0) hero.setFace(0);
}

int decideDirection(const Character& hero, bool lc, bool rc, int frame)
{
    if (hero.inSlipArea && lc == rc) {
        if (hero.speedX != 0) return hero.speedX > 0 ? 1 : -1;
        return hero.facingRight ? 1 : -1;
    }
    if (rc && !lc) return 1;
    if (lc && !rc) return -1;
    if (lc && rc) return 0;
    if (wallStillNear(hero, frame)) return hero.wallSide == Side::RIGHT ? 1 : -1;
    return 0;
}

// A wall frame of 0 means no sticky wall has been touched yet; without that check every jump
// in a round's first frames would throw the hero sideways off a wall that is not there.
void wallKick(Character& hero, int frame)
{
    if (hero.wallFrame != 0 && frame <= hero.wallFrame + kWallKickFrames)
        hero.speedX = hero.wallSide == Side::LEFT ? kKickSpeed : -kKickSpeed;
}

// Draws speedY to kMaxFall from either side, so a faster fall is slowed too. Gravity waits while a
// slow rise is being spent.
void applyGravity(Character& hero)
{
    if (hero.slowRise != 0) return;
    float g = (hero.inSlowArea && hero.speedY <= 0) ? kSlowGravity : kGravity;
    if (hero.speedY < kMaxFall) hero.speedY = std::min(hero.speedY + g, kMaxFall);
    else hero.speedY = std::max(hero.speedY - g, kMaxFall);
}

// The rise, then the head against the row above: a slip past a ceiling corner or a bump.
void riseAndBump(Character& hero, HeroWorld& world, const HeroInput& input, float t)
{
    const int s = world.tileSize();
    engine::Vec2 p = hero.getPosition();
    if (hero.slowRise > 0) {
        int d = std::min(2, hero.slowRise);
        p.y += static_cast<float>(d);
        hero.slowRise -= d;
    } else {
        p.y += t;
    }
    hero.setPosition(p);
    const float w = hero.getContentSize().width;
    const float h = hero.getContentSize().height;
    int colL = cellOf(p.x, s);
    int colR = cellOf(p.x + w, s);
    int row = cellOf(p.y + h, s);
    bool solidL = isSolid(world, colL, row);
    bool solidR = isSolid(world, colR, row);
    if (!solidL && !solidR) return;

    Heading heading = headingOf(hero, input);
    // Slips right past a corner: with 40-unit tiles and x 75, column 1 solid and column 2 free,
    // the hero moves 5 units to x 80 if kCornerSlip allows it. The height is kept, so the rise
    // goes on.
    if (solidL && !solidR && !heading.left && static_cast<float>(s * colR) - p.x <= kCornerSlip) {
        hero.setPositionX(static_cast<float>(s * colR));
        return;
    }
    if (solidR && !solidL && !heading.right) {
        // The extra 1 keeps the right side inside column colL: with 40-unit tiles, width 30 and
        // colL 1, edge is 49 and the right side 79, while 80 would already be column 2.
        float edge = std::trunc(static_cast<float>(s * (colL + 1)) - w - 1);
        if (p.x - edge <= kCornerSlip) {
            hero.setPositionX(edge);
            return;
        }
    }
    hero.setPositionY(static_cast<float>(s * row) - h - 1);
    hero.colitionOnTop();
    if (solidL && solidR) {
        bool firstHalf = p.x - static_cast<float>(s * colL) < static_cast<float>(s / 2);
        world.breakTile(firstHalf ? colL : colR, row);
    } else {
        world.breakTile(solidL ? colL : colR, row);
    }
}

void fallAndLand(Character& hero, HeroWorld& world, const Heading& heading, float t)
{
    const int s = world.tileSize();
    if (hero.inSlowArea) hero.speedY = std::max(hero.speedY, kSlowAreaMaxFall);
    // Sliding on a wall also refills groundCounter, which is what allows a jump from it. The
    // speedY set here does not change t, so it counts from the next frame.
    bool towardWall =
        (hero.wallContact == Side::LEFT && heading.left) || (hero.wallContact == Side::RIGHT && heading.right);
    if (towardWall) {
        hero.speedY = kWallSlideSpeed;
        hero.groundCounter = std::max(hero.groundCounter, kGroundFrames);
    }
    engine::Vec2 p = hero.getPosition();
    p.y += t;
    hero.setPosition(p);
    const float w = hero.getContentSize().width;
    int row = cellOf(p.y, s);
    if (isSolid(world, cellOf(p.x, s), row) || isSolid(world, cellOf(p.x + w, s), row)) {
        hero.setPositionY(static_cast<float>(s * (row + 1)));
        hero.stand();
    }
}

void probeGround(Character& hero, HeroWorld& world)
{
    const int s = world.tileSize();
    engine::Vec2 p = hero.getPosition();
    const float w = hero.getContentSize().width;
    // Looks just under the feet when there is no vertical move. Without this refill the counter
    // would run out and a standing hero could not jump.
    int row = cellOf(p.y - kGroundProbe, s);
    if (isSolid(world, cellOf(p.x, s), row) || isSolid(world, cellOf(p.x + w, s), row)) {
        hero.groundCounter = std::max(hero.groundCounter, kGroundFrames);
        hero.wallContact = Side::NONE;
    }
}

} // namespace

Heading headingOf(const Character& hero, const HeroInput& input)
{
    if (!hero.control) return {};
    Heading heading{input.left, input.right};
    if (!input.left && !input.right && wallStillNear(hero, input.frame)) {
        heading.left = hero.wallSide != Side::RIGHT;
        heading.right = hero.wallSide == Side::RIGHT;
    }
    return heading;
}

Heading moveVx(Character& hero, HeroWorld& world, const HeroInput& input)
{
    hero.wallContact = Side::NONE;
    Heading heading = headingOf(hero, input);
    int step;
    if (hero.slowSteps == 0) {
        // Rounded away from zero, so a speed of 0.3 still moves 1 unit. In a slow area the step is
        // stored and paid out from the next frame on, at most 2 units a frame: 5 gives 2, 2, 1.
        // updateCharacter leaves speedX alone until it is spent.
        step = hero.speedX > 0 ? static_cast<int>(std::ceil(hero.speedX)) : static_cast<int>(std::floor(hero.speedX));
        step += hero.carryX;
        hero.carryX = 0;
        if (hero.inSlowArea) {
            hero.slowSteps = step;
            step = 0;
        }
    } else {
        int d = std::min(2, std::abs(hero.slowSteps));
        step = hero.slowSteps > 0 ? d : -d;
        hero.slowSteps -= step;
    }
    if (step == 0) return heading;

    const int s = world.tileSize();
    const float w = hero.getContentSize().width;
    const float h = hero.getContentSize().height;
    engine::Vec2 p = hero.getPosition();
    p.x += static_cast<float>(step);
    int column = cellOf(step > 0 ? p.x + w : p.x, s);
    bool solid = false;
    bool sticky = false;
    for (int row = cellOf(p.y, s); row <= cellOf(p.y + h, s); ++row) {
        int8_t id = world.collisionId(column, row);
        solid = solid || id != TileData::kEmpty;
        sticky = sticky || id == TileData::kStickyWall;
    }
    if (!solid) {
        hero.pushDirection = Side::NONE;
        hero.setPosition(p);
        return heading;
    }
    const Side side = step > 0 ? Side::RIGHT : Side::LEFT;
    // On the right the hero stops one unit short, so its right side stays in the free column. On
    // the left x may equal the tile's right edge, which already belongs to the free column.
    p.x = step > 0 ? static_cast<float>(s * column) - w - 1 : static_cast<float>(s * (column + 1));
    hero.setPosition(p);
    hero.speedX = 0;
    bool pushing = step > 0 ? heading.right && !heading.left : heading.left && !heading.right;
    if (pushing) hero.pushDirection = side;
    if (sticky) {
        hero.wallContact = side;
        hero.wallSide = side;
        hero.wallFrame = input.frame;
    }
    return heading;
}

void updateCharacter(Character& hero, HeroWorld& world, HeroInput& input)
{
    const int frame = input.frame;
    const bool lc = input.left && hero.control;
    const bool rc = input.right && hero.control;
    const int maxV = hero.inSlipArea ? kSlipMaxSpeed : kMaxSpeed;

    hero.previousPosition = hero.getPosition();

    const int groundBefore = hero.groundCounter;
    bool canJump;
    if (hero.groundCounter >= 1) {
        hero.pushDirection = Side::NONE;
        --hero.groundCounter;
        canJump = true;
    } else {
        canJump = hero.inJumpArea;
    }

    if (hero.pushDirection != Side::NONE && lc != rc) hero.pushDirection = Side::NONE;

    if (hero.slowSteps == 0) {
        float e = hero.inSlipArea ? kSlipAcceleration : kAcceleration;
        accelerate(hero, decideDirection(hero, lc, rc, frame), e, maxV);
    }

    // One touch gives one jump: a used touch is remembered until jumpTouch changes. If it is still
    // held when the rise ends, the code below drops it, so holding on does not jump again.
    if (input.usedJumpTouch != HeroInput::kNoTouch && input.usedJumpTouch != input.jumpTouch)
        input.usedJumpTouch = HeroInput::kNoTouch;
    bool jumped = false;
    // Both arrows together give a hop that turns the hero round, but not in an area or just after
    // a wall. A jump key press stays valid for kJumpKeyFrames, so one made shortly before landing
    // still works.
    if (hero.control && canJump) {
        bool inArea = hero.inSlowArea || hero.inSlipArea || hero.inJumpArea;
        if (lc && rc && !inArea && frame > hero.wallFrame + kWallKickFrames) {
            hero.jump(kHopSpeed);
            world.playJumpSound(true);
            hero.setFace(hero.facingRight ? 0 : 1);
            jumped = true;
        } else if (frame <= input.jumpKeyFrame + kJumpKeyFrames) {
            input.jumpKeyFrame = frame - 8;
            hero.jump(kJumpSpeed);
            world.playJumpSound(false);
            world.setJumpMarkerShown(true);
            wallKick(hero, frame);
            jumped = true;
        } else if (input.jumpTouch != HeroInput::kNoTouch && input.jumpTouch != input.usedJumpTouch) {
            hero.jump(kJumpSpeed);
            world.playJumpSound(false);
            input.usedJumpTouch = input.jumpTouch;
            wallKick(hero, frame);
            jumped = true;
        }
    }
    if (!jumped) {
        applyGravity(hero);
        if (hero.speedY <= 0) {
            world.setJumpMarkerShown(false);
            if (input.usedJumpTouch != HeroInput::kNoTouch) {
                if (input.jumpTouch == input.usedJumpTouch) input.jumpTouch = HeroInput::kNoTouch;
                input.usedJumpTouch = HeroInput::kNoTouch;
            }
        }
    }

    // Gives back one step of gravity, at most up to 0. A hero standing with speedY 0 has just been
    // pulled below 0 and returns to 0, so the move below takes the probeGround path instead of
    // falling into the floor.
    if (hero.speedY < 0 && (groundBefore > 0 || std::fabs(hero.speedX) > maxV))
        hero.speedY = std::min(hero.speedY + kGravity, 0.f);

    // A lift going up sets a least speed. One going down takes along only a hero falling no faster
    // than itself: with carryY -3, a speed of -1 becomes -3, while -5 and 2 stay.
    if (hero.carryY > 0) {
        hero.speedY = std::max(hero.speedY, static_cast<float>(hero.carryY));
    } else if (hero.carryY < 0 && hero.speedY >= hero.carryY && hero.speedY <= 0) {
        hero.speedY = static_cast<float>(hero.carryY);
    }
    hero.carryY = 0;

    // The rise is stored as whole units, which riseAndBump spends two per frame. Gravity acts
    // again only when they are used up, which stretches the jump over more frames.
    if (hero.inSlowArea && hero.slowRise == 0 && hero.speedY > 0) hero.slowRise = static_cast<int>(hero.speedY);

    world.beforeCharMove();

    // Read after beforeCharMove, so changes made there to speedY or extraLift count in this frame.
    float t = hero.speedY + static_cast<float>(hero.extraLift);
    hero.extraLift = 0;
    // Going up, the height changes first, so the sideways test sees the rows the hero has reached.
    // Otherwise moveVx must come first, because fallAndLand needs its heading and the wallContact
    // it sets.
    if (t > 0 || hero.slowRise > 0) {
        riseAndBump(hero, world, input, t);
        moveVx(hero, world, input);
    } else {
        Heading heading = moveVx(hero, world, input);
        if (t < 0) fallAndLand(hero, world, heading, t);
        else probeGround(hero, world);
    }

    world.collectCoins();

    if (hero.getPositionY() < 0) {
        hero.setPositionY(-hero.getContentSize().height);
        hero.speedY = 0;
        hero.death();
    }

    // The area flags hold for one update, so they must be set again every frame the hero stays in
    // an area.
    hero.inSlowArea = false;
    hero.inSlipArea = false;
    hero.inJumpArea = false;
}

} // namespace hero_motion
