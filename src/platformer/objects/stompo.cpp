/*
 * Walks an enemy over the tile map and settles its contact with the hero. updateBegin checks for
 * crushing, applies the fall, then walks or turns; updateEnd works on the position this leaves and
 * decides who dies. The deaths found here go through dieHere, which sets removed, and both updates
 * return at once when that flag is set.
 */
#include "platformer/objects/stompo.h"

#include "core/sound_effect_helper.h"
#include "core/utilities.h"
#include "platformer/level_session.h"
#include "platformer/objects/block_contact.h"
#include "platformer/objects/box_overlap.h"

engine::RefPtr<engine::Sprite> Stompo::createSprite(const char* frameName)
{
    auto sprite = engine::Sprite::createWithSpriteFrameName(frameName);
    sprite->setAnchorPoint(engine::Vec2(0.5f, 0));
    // 15 is half of kWidth, which centres the picture on the box.
    sprite->setPosition(15, -14);
    sprite->setScale(0.9f);
    return sprite;
}

bool Stompo::initWith(DormantObject*, LevelSession* session)
{
    const float s = static_cast<float>(session->getMap()->getSizeTile());
    setContentSize(engine::Size(kWidth, kHeight));
    // Centres the narrower box in its cell: in a cell of 40 points it moves 5 to the right.
    setPositionX(getPositionX() + (s - kWidth) * 0.5f);
    walkAnimation_ = engine::makeRef<FrameCycle>();
    for (int i = 1; i <= 8; ++i) {
        auto frame = createSprite(Utilities::shareUtilities()->format("enemy_move_walk_0%d.png", i));
        addChild(frame);
        walkAnimation_->pushBack(frame.get());
        walkFrames_.push_back(frame.get());
    }
    deathAnimation_ = engine::makeRef<OneShotAnimation>();
    for (int i = 1; i <= 6; ++i) {
        auto frame = createSprite(Utilities::shareUtilities()->format("enemy_move_death_0%d.png", i));
        frame->setBlendFunc(engine::BlendFunc::ADDITIVE);
        deathAnimation_->pushBack(frame.get());
    }
    return true;
}

// Walkers see the stored ids: coins and the invisible passable id block them too.
bool Stompo::occupied(const MapData& map, int x, int y) const { return map.getTileIdDataTrue(x, y) != TileData::kEmpty; }

// The animation must start before the removal, because it is added to the parent and getParent()
// would be null afterwards. Removal can drop the last reference to this object, so callers return
// without touching it again.
void Stompo::dieHere()
{
    removed = true;
    animationDeath();
    removeFromParent();
}

void Stompo::updateBegin(LevelSession* session)
{
    if (removed) return;
    const MapData& map = *session->getMap();
    const int s = map.getSizeTile();
    float x = getPositionX();
    float y = getPositionY();
    const int left = cellOfPoint(x, s);
    const int right = cellOfPoint(x + kWidth, s);
    const int bottom = cellOfPoint(y, s);
    const int top = cellOfPoint(y + kHeight, s);
    // Tests the four corners before moving. Walking and turning keep the corners out of blocked
    // cells, so a blocked one here means that something came into the walker.
    if (occupied(map, left, bottom) || occupied(map, right, bottom) || occupied(map, left, top) ||
        occupied(map, right, top)) {
        dieHere();
        return;
    }

    // The walker sinks 3 points every frame, even on the ground, and is put back on top of the
    // cell it sank into. With cells of 40 and y = 80, it drops to 77, finds row 1 occupied and
    // returns to 80.
    y += static_cast<float>(fallSpeed_);
    const int row = cellOfPoint(y, s);
    const bool onGround = occupied(map, left, row) || occupied(map, right, row);
    if (onGround) y = static_cast<float>(s * (row + 1));

    const int g = groundCounter_--;
    if (g <= 1) {
        // The counter ends the frame at 1 on the ground and 0 in the air. In the air x does not
        // change, so the walker falls straight down.
        groundCounter_ = onGround ? 1 : 0;
        if (onGround) {
            x += static_cast<float>(direction_);
            const int b = cellOfPoint(y, s);
            const int t = cellOfPoint(y + kHeight, s);
            const int c = direction_ < 1 ? cellOfPoint(x, s) : cellOfPoint(x + kWidth, s);
            // Looks at the column of the leading edge: a blocked cell at foot or head height is a
            // wall, and the marked id one row below the feet is a ledge to turn at.
            const bool turn = occupied(map, c, b) || occupied(map, c, t) ||
                              map.getTileIdDataTrue(c, b - 1) == TileData::kInvisibleEmpty;
            if (turn && direction_ < 1) {
                x = static_cast<float>(s * (c + 1));
                direction_ = 1;
            } else if (turn) {
                // The extra point keeps the right edge out of the cell it turned away from. With
                // cells of 40 and c = 3, x becomes 89 and the right edge 119, still in column 2.
                // At 120 the corner test of the next frame would take the wall for a crushing
                // block.
                x = static_cast<float>(c * s) - kWidth - 1;
                direction_ = -1;
            }
        }
    }
    setPosition(x, y);

    walkAnimation_->invisibleAll();
    walkAnimation_->updateAni(0.2f);
    // The pictures face left.
    for (engine::Sprite* frame : walkFrames_) frame->setFlippedX(direction_ >= 0);
}

void Stompo::updateEnd(LevelSession* session)
{
    if (removed) return;
    if (getPositionY() <= 0) {
        dieHere();
        return;
    }
    Character* hero = session->getHero();
    if (hero->dead || !boxesOverlap(*hero, *this)) return;
    const float top = getPositionY() + kHeight;
    // A stomp needs a hero who is not rising and whose feet were at or above the top before this
    // step. With the top at 130, moving from 134 to 127 kills the walker, while coming from 128
    // kills the hero.
    if (hero->getPositionY() <= hero->previousPosition.y && hero->previousPosition.y >= top) {
        hero->jump(kBounceSpeed);
        SoundEffectHelper::shareSoundEffectHelper()->playminijump();
        hero->setPositionY(top);
        dieHere();
    } else {
        hero->death();
    }
}

void Stompo::animationDeath()
{
    engine::Node* parent = getParent();
    if (!parent) return;
    // The animation becomes a sibling of the walker so that it can play on after the walker is
    // removed. It therefore has to copy the position, size and anchor itself.
    deathAnimation_->setPosition(getPosition());
    deathAnimation_->setContentSize(getContentSize());
    deathAnimation_->setAnchorPoint(getAnchorPoint());
    parent->addChild(deathAnimation_, 4);
    deathAnimation_->startWithAction(kDeathSeconds);
    SoundEffectHelper::shareSoundEffectHelper()->playmonster_die();
}

void Stompo::saveStatus(base::Data* data)
{
    data->writeInt32(direction_);
    data->writeFloat(getPositionX());
    data->writeFloat(getPositionY());
}

void Stompo::loadStatus(base::Data* data)
{
    direction_ = data->readInt32();
    // Reads into locals first because C++ does not fix the order in which arguments are evaluated;
    // two reads inside the setPosition call could swap x and y.
    const float x = data->readFloat();
    const float y = data->readFloat();
    setPosition(x, y);
}
