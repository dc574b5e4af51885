/*
 * Moves the present by two routes that share the target cell and the fill-then-clear steps. A fall
 * slides the holder down, and fills and frees cells on arrival; a roll fills the next cell at
 * once, turns the inner node, and frees the old cell in the action's callback. updateEnd puts
 * falling before pushing, and does neither while a roll is running.
 */
#include "platformer/objects/rolling_present.h"

#include "core/sound_effect_helper.h"
#include "engine/actions/actions_instant.h"
#include "engine/actions/actions_interval.h"
#include "engine/sprites/sprite.h"
#include "platformer/level_session.h"
#include "platformer/objects/block_contact.h"
#include "platformer/objects/sliding_holder.h"

bool RollingPresent::initWith(DormantObject*, LevelSession* session)
{
    map_ = session->getMap();
    keepPosition = true;
    const int s = map_->getSizeTile();
    const float fs = static_cast<float>(s);
    setContentSize(engine::Size(fs, fs));
    auto inner = engine::Node::create();
    inner->setContentSize(engine::Size(fs, fs));
    inner->setAnchorPoint(engine::Vec2(0, 0));
    auto picture = engine::Sprite::createWithSpriteFrameName("tile_move.png");
    picture->setPosition(fs / 2, fs / 2);
    inner->addChild(picture);
    // A plain pointer; the holder keeps the node alive as its child.
    inner_ = inner.get();
    holder_ = engine::Node::create();
    holder_->setContentSize(engine::Size(fs, fs));
    holder_->addChild(inner);
    holder_->setPosition(getPosition());
    if (getParent()) getParent()->addChild(holder_, getLocalZOrder());
    cellX_ = targetX_ = cellOfPoint(getPositionX(), s);
    cellY_ = targetY_ = cellOfPoint(getPositionY(), s);
    fillCell(*map_, cellX_, cellY_);
    return true;
}

void RollingPresent::willBeRemove(LevelSession*)
{
    if (holder_->getParent()) holder_->removeFromParent();
}

// First half of a move: claims the target while the old cell is still filled. In a roll both cells
// stay solid for the whole tumble.
void RollingPresent::updateTileLastToNext1() { fillCell(*map_, targetX_, targetY_); }

// Second half: moves the box and holder to the target and frees the old cell, which must happen
// before cellX_ and cellY_ are overwritten.
void RollingPresent::updateTileLastToNext2()
{
    const float s = static_cast<float>(map_->getSizeTile());
    const engine::Vec2 target(targetX_ * s, targetY_ * s);
    setPosition(target);
    holder_->setPosition(target);
    clearCell(*map_, cellX_, cellY_);
    cellX_ = targetX_;
    cellY_ = targetY_;
}

void RollingPresent::updateEnd(LevelSession* session)
{
    const int s = map_->getSizeTile();
    const float fs = static_cast<float>(s);
    if (falling_ && (targetX_ != cellX_ || targetY_ != cellY_)) {
        if (slideHolderTowards(*holder_, engine::Vec2(targetX_ * fs, targetY_ * fs), kFallStep)) {
            updateTileLastToNext1();
            updateTileLastToNext2();
            falling_ = false;
        }
    }
    // Until the callback runs, the position is still the old cell, so tests made from it would be
    // about the wrong place.
    if (rolling_) return;
    const int cx = cellOfPoint(getPositionX(), s);
    const int cy = cellOfPoint(getPositionY(), s);
    // Row 0 has nothing below it to look up. While the box is falling this sets the same target
    // again each frame; after landing it looks one cell further down, so a deep gap is crossed
    // cell by cell. The return also keeps a falling box from being pushed.
    if (cy > 0 && cellReadsEmpty(*map_, cx, cy - 1)) {
        targetY_ = cellY_ - 1;
        falling_ = true;
        return;
    }

    const Character* hero = session->getHero();
    if (hero->dead) return;
    const HeroBox a = heroBoxOf(*hero);
    const ObjBox b = objBoxOf(*this);
    // His feet must be between the box's bottom and top, so standing on it is no push.
    if (a.right() < b.left - 1 || a.x > b.right() || a.y < b.bottom || a.y >= b.top()) return;
    // Something standing on the box holds it down.
    if (!cellReadsEmpty(*map_, cx, cy + 1)) return;
    const bool stillAgainst = a.x == a.prevX;
    const bool left = session->isLeftHeld();
    const bool right = session->isRightHeld();
    if (b.left < a.x) {
        // Having moved this frame is push enough; a hero already halted needs the key towards the
        // box held alone.
        if (stillAgainst && !(left && !right)) return;
        if (!cellReadsEmpty(*map_, cx - 1, cy)) return;
        roll(-1);
    } else {
        if (stillAgainst && !(right && !left)) return;
        if (!cellReadsEmpty(*map_, cx + 1, cy)) return;
        roll(+1);
    }
}

// Expects the caller to have found the neighbouring cell empty; towards is -1 for left and +1 for
// right.
void RollingPresent::roll(int towards)
{
    const float s = static_cast<float>(map_->getSizeTile());
    targetX_ = cellX_ + towards;
    rolling_ = true;
    // Turn about the bottom edge it tips over: that edge, expressed in the inner node's own
    // normalised space, so the picture does not jump whatever turn it already has.
    const engine::Vec2 edge(towards < 0 ? 0 : s, 0);
    const engine::Vec2 local = inner_->getParentToNodeTransform().apply(edge);
    inner_->setAnchorPoint(engine::Vec2(local.x / s, local.y / s));
    inner_->setPosition(edge);
    // Claimed before the turn starts, so the cell reads as taken during the tumble.
    updateTileLastToNext1();
    // When the roll ends the holder jumps one cell, so the same edge has a new place inside it:
    // rolling right it was at s and becomes 0, rolling left it was at 0 and becomes s. Both
    // changes share one callback, or the picture would show a cell out of place.
    const engine::Vec2 afterRoll(towards < 0 ? s : 0, 0);
    inner_->runAction(engine::Sequence::create({engine::RotateBy::create(kRollSeconds, towards < 0 ? -90.f : 90.f),
                                                engine::CallFunc::create([this, afterRoll] {
                                                    rolling_ = false;
                                                    updateTileLastToNext2();
                                                    inner_->setPosition(afterRoll);
                                                })}));
    SoundEffectHelper::shareSoundEffectHelper()->playmove_box();
}
