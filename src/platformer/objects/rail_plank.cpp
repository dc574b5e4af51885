/*
 * Runs the plank along its row in updateBegin, backing it off if it would touch the hero, and in
 * updateEnd passes on the distance it really moved if he stands on it. lastPosition_ links the
 * two, so a plank that was stopped carries him only as far as it went. The sign of speed_ sets
 * both travel and gear direction, so refreshItem must follow each change of sign.
 */
#include "platformer/objects/rail_plank.h"

#include <cmath>

#include "engine/actions/actions_interval.h"
#include "platformer/level_session.h"
#include "platformer/objects/block_contact.h"

bool RailPlank::initWith(DormantObject*, LevelSession*)
{
    setContentSize(engine::Size(kWidth, kHeight));
    auto plank = engine::Sprite::createWithSpriteFrameName("drimo_brick.png");
    const engine::Size plankSize = plank->getContentSize();
    plank->setAnchorPoint(engine::Vec2(0.5f, 1));
    if (plankSize.width > 0) plank->setScale(130 / plankSize.width);
    // The picture is 130 wide over a 120-point box, so it overhangs by 5 points at each end; its
    // top edge is 4 points above the box.
    plank->setPosition(60, 24);
    addChild(plank);
    for (size_t i = 0; i < gears_.size(); ++i) {
        auto gear = engine::Sprite::createWithSpriteFrameName("drimo_brick2.png");
        // In the picture's own unscaled points: a 260-point frame puts the gears at 20, 130 and
        // 240.
        gear->setPosition(20 + static_cast<float>(i) * (plankSize.width - 40) / 2, plankSize.height / 2);
        plank->addChild(gear);
        // Plain pointers; the plank sprite owns the gears as its children.
        gears_[i] = gear.get();
    }
    refreshItem();
    return true;
}

void RailPlank::refreshItem()
{
    const float turn = speed_ < 0 ? -gearTurn() : gearTurn();
    for (engine::Sprite* gear : gears_) {
        // Without this the old endless turn would go on and add to the new one.
        gear->stopAllActions();
        gear->runAction(engine::RepeatForever::create(engine::RotateBy::create(1, turn)));
    }
}

void RailPlank::updateBegin(LevelSession* session)
{
    const float s = static_cast<float>(session->getMap()->getSizeTile());
    // Kept from before a turn at the end of the rail, because the hero must be cleared on the side
    // the plank was moving towards.
    const float used = speed_;
    lastPosition_ = getPositionX();
    float x = lastPosition_ + speed_;
    // With 40-point tiles, column 2 and width 5, the left edge runs from 80 to 280 - 120 = 160.
    const float farEnd = (getTileX() + getData().w) * s - kWidth;
    const float nearEnd = getTileX() * s;
    if (speed_ > 0 && x >= farEnd) {
        x = farEnd;
        speed_ = -1;
        refreshItem();
    } else if (speed_ <= 0 && x <= nearEnd) {
        x = nearEnd;
        speed_ = 1;
        refreshItem();
    }
    setPositionX(x);

    const Character* hero = session->getHero();
    if (hero->dead) return;
    const HeroBox a = heroBoxOf(*hero);
    const ObjBox b = objBoxOf(*this);
    if (a.right() >= b.left && a.top() >= b.bottom && a.x <= b.right() && a.y <= b.top())
        setPositionX(used > 0 ? a.x - 1 - kWidth : a.right() + 1);
}

void RailPlank::updateEnd(LevelSession* session)
{
    Character* hero = session->getHero();
    if (hero->dead || solidBoxStep(*hero, objBoxOf(*this)) != SolidContact::Feet) return;
    // Of several platforms under the hero, the strongest push each way wins.
    const int d = static_cast<int>(std::trunc(getPositionX() - lastPosition_));
    // Pushes the same way don't add up: two planks moving 1 carry him 1, not 2. Opposite pushes do
    // add, so 1 and -1 leave him still.
    if (d > 0) {
        if (hero->carryX < 0) hero->carryX += d;
        else if (hero->carryX < d) hero->carryX = d;
    } else if (d < 0) {
        if (hero->carryX > 0) hero->carryX += d;
        else if (d < hero->carryX) hero->carryX = d;
    }
}
