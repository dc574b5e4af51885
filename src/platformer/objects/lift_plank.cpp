/*
 * Moves the plank vertically in updateBegin, turning it at either end, and hands its movement to
 * the hero through carryY. Whatever overlap is left by updateEnd is settled there, by where he was
 * on the previous frame. Both steps need lastPosition_, the height before this frame's move. Setup
 * and gears come from the base class.
 */
#include "platformer/objects/lift_plank.h"

#include <cmath>

#include "platformer/level_session.h"
#include "platformer/objects/block_contact.h"

// Leaves the plank's upper face one point under the top of the entry's highest row. With 40-point
// tiles, row 2 and height 4, that is 240 - 20 - 1 = 219; the bottom end is 120 - 21 = 99.
float LiftPlank::getPosTop(int s) const
{
    return std::trunc(static_cast<float>(s * (getTileY() + getData().h)) - kHeight - 1);
}

float LiftPlank::getPosBot(int s) const { return std::trunc(static_cast<float>(s * (getTileY() + 1)) - kHeight - 1); }

void LiftPlank::carry(Character& hero)
{
    // The distance from his feet to one point above the plank: 1 when he stood there and it rose
    // by 1, -1 when it sank by 1.
    hero.carryY = static_cast<int>(std::trunc(getPositionY() + kHeight + 1 - hero.getPositionY()));
    hero.stand();
    // One frame more than standing, so the ground bookkeeping still counts him as standing.
    hero.groundCounter = Character::kGroundFrames + 1;
}

void LiftPlank::updateBegin(LevelSession* session)
{
    const int s = session->getMap()->getSizeTile();
    lastPosition_ = getPositionY();
    float y = lastPosition_ + speed_;
    if (speed_ > 0 && y >= getPosTop(s)) {
        y = getPosTop(s);
        speed_ = -1;
        refreshItem();
    } else if (speed_ <= 0 && y <= getPosBot(s)) {
        y = getPosBot(s);
        speed_ = 1;
        refreshItem();
    }
    setPositionY(y);

    Character* hero = session->getHero();
    if (hero->dead) return;
    const HeroBox a = heroBoxOf(*hero);
    const ObjBox b = objBoxOf(*this);
    const bool level = b.left < a.right() && a.x < b.right();
    // Compared with the height before the move, since he still stands where the plank was.
    if (level && a.y == lastPosition_ + kHeight + 1) {
        carry(*hero);
        return;
    }
    if (!(level && a.top() >= b.bottom && a.y <= b.top())) return;
    if (y - lastPosition_ > 0) {
        carry(*hero);
        return;
    }
    // Puts his head just over a point below the plank: with y 100, a height of 50 and feet at 50,
    // -1.4 is cut to -1.
    hero->carryY = static_cast<int>(std::trunc(y - a.h - 1 - 0.4f - a.y));
    hero->colitionOnTop();
}

void LiftPlank::updateEnd(LevelSession* session)
{
    Character* hero = session->getHero();
    if (hero->dead) return;
    const HeroBox a = heroBoxOf(*hero);
    const ObjBox b = objBoxOf(*this);
    if (!(b.left < a.right() && a.top() >= b.bottom && a.x < b.right() && a.y <= b.top())) return;
    // He was already level with the plank last frame, so he met it from the side; prevX tells
    // which side.
    if (a.previousSpanMeets(b.bottom, b.top())) {
        if (b.left >= a.prevX + a.w && b.left < a.right()) {
            hero->setPositionX(b.left - a.w);
            hero->speedX = 0;
        } else if (a.prevX >= b.right() && a.x < b.right()) {
            hero->setPositionX(b.right());
            hero->speedX = 0;
        } else {
            // Caught level with the hero: the plank gives way rather than trap him.
            setPositionY(getPositionY() - lastPosition_ > 0 ? a.y - 1 - kHeight : a.top() + 1);
        }
        return;
    }
    // Otherwise he met it vertically: not rising, he lands on it; rising, he bumps his head.
    if (a.y - a.prevY <= 0) {
        hero->setPositionY(b.top() + 1);
        hero->stand();
    } else {
        hero->setPositionY(b.bottom - a.h - 1);
        hero->colitionOnTop();
    }
}
