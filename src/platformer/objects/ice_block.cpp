/*
 * Keeps three things in step: the block's logical position, the map cell it fills, and a holder
 * node with the picture. During a slide only the holder moves; the position and the filled cell
 * stay behind until it arrives, then change together. Each frame updateEnd dims the area, advances
 * the slide, and then tests the hero's contact against the logical box. A contact goes through
 * tryMove, which sets the target that later frames slide towards.
 */
#include "platformer/objects/ice_block.h"

#include "core/sound_effect_helper.h"
#include "engine/sprites/sprite.h"
#include "platformer/level_session.h"
#include "platformer/objects/block_contact.h"
#include "platformer/objects/sliding_holder.h"

bool IceBlock::initWith(DormantObject*, LevelSession* session)
{
    map_ = session->getMap();
    keepPosition = true;
    const int s = map_->getSizeTile();
    const float fs = static_cast<float>(s);
    const CatalogueEntry& d = getData();
    setContentSize(engine::Size(fs, fs));

    auto inner = engine::Node::create();
    inner->setContentSize(engine::Size(fs, fs));
    inner->setAnchorPoint(engine::Vec2(0, 0));
    auto picture = engine::Sprite::createWithSpriteFrameName("tile_move2.png");
    picture->setPosition(fs / 2, fs / 2);
    inner->addChild(picture);
    holder_ = engine::Node::create();
    holder_->setContentSize(engine::Size(fs, fs));
    holder_->addChild(inner);
    holder_->setPosition(getPosition());

    area_ = engine::Node::create();
    area_->setContentSize(engine::Size(d.w * fs, d.h * fs));
    area_->setPosition(getTileX() * fs, getTileY() * fs);
    for (int y = 0; y < d.h; ++y)
        for (int x = 0; x < d.w; ++x) {
            auto frame = engine::Sprite::createWithSpriteFrameName("tile_move3.png");
            frame->setBlendFunc(engine::BlendFunc::ALPHA_PREMULTIPLIED);
            frame->setPosition((x + 0.5f) * fs, (y + 0.5f) * fs);
            area_->addChild(frame);
        }
    // Lets the one opacity set on the area reach all its frame sprites.
    area_->setCascadeOpacityEnabled(true);
    area_->setOpacity(kAreaDim);
    if (engine::Node* parent = getParent()) {
        parent->addChild(holder_, getLocalZOrder());
        // One step lower in the drawing order, so the block is seen on top of its area.
        parent->addChild(area_, getLocalZOrder() - 1);
    }

    // Target equal to cell means there is nowhere to slide.
    cellX_ = targetX_ = cellOfPoint(getPositionX(), s);
    cellY_ = targetY_ = cellOfPoint(getPositionY(), s);
    fillCell(*map_, cellX_, cellY_);
    return true;
}

void IceBlock::willBeRemove(LevelSession*)
{
    if (holder_->getParent()) holder_->removeFromParent();
    if (area_->getParent()) area_->removeFromParent();
}

void IceBlock::effect() { SoundEffectHelper::shareSoundEffectHelper()->playmove_box2(); }

// Finishes a slide: position and holder snap to the target, and the old cell is freed. The
// clearing must come before cellX_ and cellY_ take the target's values, or it would empty the cell
// just filled.
void IceBlock::updateTileLastToNext2()
{
    const float s = static_cast<float>(map_->getSizeTile());
    const engine::Vec2 target(targetX_ * s, targetY_ * s);
    setPosition(target);
    holder_->setPosition(target);
    clearCell(*map_, cellX_, cellY_);
    cellX_ = targetX_;
    cellY_ = targetY_;
}

// The area lights even when the move is refused, so the hero sees that he touched the block but it
// can't go further.
void IceBlock::tryMove(bool allowed, int targetX, int targetY)
{
    area_->setOpacity(kAreaLit);
    if (!allowed) return;
    targetX_ = targetX;
    targetY_ = targetY;
    moving_ = true;
    effect();
}

void IceBlock::updateEnd(LevelSession* session)
{
    const int s = map_->getSizeTile();
    const float fs = static_cast<float>(s);
    if (area_->getOpacity() > kAreaDim) {
        // Worked out as an int and held at the dim level: from 255 it falls by 4 a frame to 103,
        // where the next step gives 99 and is raised to 100, 39 frames in all.
        const int faded = area_->getOpacity() - kAreaFade;
        area_->setOpacity(faded <= kAreaDim - 1 ? kAreaDim : static_cast<uint8_t>(faded));
    }
    if (moving_ && (targetX_ != cellX_ || targetY_ != cellY_)) {
        area_->setOpacity(kAreaLit);
        // The target is filled only on arrival, so the map shows the block in its old cell
        // throughout the slide.
        if (slideHolderTowards(*holder_, engine::Vec2(targetX_ * fs, targetY_ * fs), kSlideStep)) {
            fillCell(*map_, targetX_, targetY_);
            updateTileLastToNext2();
            moving_ = false;
        }
    }

    const Character* hero = session->getHero();
    if (hero->dead) return;
    const int cx = cellOfPoint(getPositionX(), s);
    const int cy = cellOfPoint(getPositionY(), s);
    const HeroBox a = heroBoxOf(*hero);
    const ObjBox b = objBoxOf(*this);
    // The box reaches one point further left and down here, so a hero resting against the block
    // without overlapping it still counts as touching.
    if (a.right() < b.left - 1 || a.x > b.right() || a.top() < b.bottom - 1 || a.y > b.top()) return;

    const CatalogueEntry& d = getData();
    // One point stricter than the contact test, so meeting at a mere corner lights the area but
    // moves nothing.
    const bool overlapsAcross = a.right() - 1 >= b.left - 1 && a.x + 1 <= b.right();
    const bool overlapsAlong = a.top() - 1 >= b.bottom - 1 && a.y + 1 <= b.top();
    const bool stillAgainst = a.x == a.prevX;
    const bool left = session->isLeftHeld();
    const bool right = session->isRightHeld();
    // Stood on. The block may sink while it is above the area's lowest row: with a tile row of 3
    // and a height of 4, it can leave rows 6, 5 and 4 but not 3.
    if (a.prevY >= b.top() && a.y >= b.top()) {
        tryMove(getTileY() < cy && overlapsAcross && cellReadsEmpty(*map_, cx, cy - 1), cellX_, cellY_ - 1);
    } else if (a.prevY + a.h < b.bottom - 1 && a.prevY < a.y && a.y < b.bottom) {
        tryMove(cy + 1 < getTileY() + d.h && overlapsAcross && cellReadsEmpty(*map_, cx, cy + 1), cellX_, cellY_ + 1);
    } else if (a.x > b.left) {
        // A hero whose x changed this frame counts as pushing; one already stopped by the block
        // must hold the key towards it, and not the opposite one.
        const bool pressing = !stillAgainst || (left && !right);
        tryMove(getTileX() < cx && pressing && overlapsAlong && cellReadsEmpty(*map_, cx - 1, cy), cellX_ - 1, cellY_);
    } else if (a.x < b.left) {
        const bool pressing = !stillAgainst || (right && !left);
        tryMove(cx + 1 < getTileX() + d.w && pressing && overlapsAlong && cellReadsEmpty(*map_, cx + 1, cy), cellX_ + 1,
                cellY_);
    }
}
