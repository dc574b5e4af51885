/*
 * Keeps a tile's picture in step with its id. setIdForGame builds the picture from the id and the
 * neighbouring tiles and leaves it hidden until setShown. setId changes the id later: it drops or
 * hides the picture, or hands it to a farewell animation, but builds no new one. After a change to
 * another solid id, setIdForGame therefore has to run again before the tile can be seen.
 */
#include "platformer/tile_data.h"

#include "engine/actions/actions_instant.h"
#include "engine/actions/actions_interval.h"
#include "engine/sprites/sprite.h"
#include "platformer/level_sounds.h"

namespace {

engine::RefPtr<engine::Sprite> frameSprite(const std::string& name)
{
    return engine::Sprite::createWithSpriteFrameName(name);
}

// A missing picture has no width; it must not turn the scale into infinity.
float scaleToWidth(const engine::Node& picture, float width)
{
    float own = picture.getContentSize().width;
    return own > 0 ? width / own : 1.f;
}

// Tells whether a neighbour leaves a side bare, so that an edge picture is wanted there. Cells
// past either end of the grid count as open. The invisible ids do not, so a wall beside them gets
// no edge.
bool isOpen(const std::vector<TileData>& tiles, int index)
{
    if (index < 0 || index >= static_cast<int>(tiles.size())) return true;
    int8_t id = tiles[static_cast<size_t>(index)].getId();
    return id == TileData::kEmpty || id == TileData::kCoin;
}

// The old picture flies off on its own and removes itself; the tile forgets it at once.
void animateAway(engine::Node* picture, engine::RefPtr<engine::FiniteTimeAction> motion)
{
    if (auto* blended = dynamic_cast<engine::Sprite*>(picture)) blended->setBlendFunc(engine::BlendFunc::ADDITIVE);
    picture->setVisible(true);
    // RemoveSelf comes last in the sequence, so the picture leaves its parent only when the motion
    // is over.
    picture->runAction(engine::Sequence::create({motion, engine::RemoveSelf::create()}));
}

} // namespace

void TileData::setId(int8_t id)
{
    // Setting the same id again keeps the current picture and plays nothing.
    if (id == id_) return;
    if (!drawDebug_ && picture_ && id == kEmpty && (id_ == kBrick || id_ == kCoin)) {
        if (id_ == kBrick) {
            // Fade and hop start together. The hop has no net movement, so the brick rises 20 and
            // drops back while it fades.
            animateAway(picture_.get(), engine::Spawn::create({engine::FadeOut::create(0.6f),
                                                               engine::JumpBy::create(0.4f, engine::Vec2(0, 0), 20, 1)}));
            level_sounds::hitWall();
        } else {
            // The coin stays at full strength for 0.2 s and fades for 0.2 s, which together match
            // the 0.4 s jump.
            auto fade = engine::Sequence::create({engine::DelayTime::create(0.2f), engine::FadeOut::create(0.2f)});
            animateAway(picture_.get(),
                        engine::Spawn::create({fade, engine::JumpBy::create(0.4f, engine::Vec2(0, 20), 30, 1)}));
            level_sounds::coin();
        }
        // Only the tile's reference goes; the parent keeps the picture for its animation. It must
        // be let go before the code below, which would hide it at once.
        picture_.reset();
    }
    id_ = id;
    if (id == kEmpty) {
        // Reached when the tile empties without an animation. The picture stays attached but
        // hidden, and setShown will not bring it back while the id is empty.
        if (picture_) picture_->setVisible(false);
        return;
    }
    clearPicture();
}

// tiles must be the whole grid, row by row from the bottom, with this tile at index. Neighbours
// are read as they are now, so their ids should be set before the pictures are built.
void TileData::setIdForGame(const std::vector<TileData>& tiles, int index, int countX, int, int s,
                            const std::string& groundFolder)
{
    if (id_ == kEmpty || drawDebug_) return;
    clearPicture();
    // With countX 10 and s 32, index 23 is column 3 of row 2, and its corner is (96, 64).
    const int cx = index % countX;
    const int cy = index / countX;
    const engine::Vec2 corner(static_cast<float>(cx * s), static_cast<float>(cy * s));
    const float half = static_cast<float>(s / 2);
    engine::RefPtr<engine::Sprite> picture;
    switch (id_) {
    case kGround:
        picture = frameSprite(groundFolder + "velk_tile-3.png");
        picture->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
        picture->setPosition(corner + engine::Vec2(half, half + 2));
        // Drawn 8 wider than the cell, so it laps 4 over the neighbour on each side.
        picture->setScale(scaleToWidth(*picture, static_cast<float>(s + 8)));
        break;
    case kBrick:
        picture = frameSprite("velk_tile-6.png");
        picture->setAnchorPoint(engine::Vec2(0.5f, 1));
        // Hung by its top edge, 2 above the cell, so the picture's own height only affects how far
        // down it reaches.
        picture->setPosition(corner + engine::Vec2(half, static_cast<float>(s + 2)));
        picture->setScale(scaleToWidth(*picture, static_cast<float>(s)));
        break;
    case kCoin:
        picture = frameSprite("tile-6.png");
        picture->setAnchorPoint(engine::Vec2(0.5f, 1));
        picture->setPosition(corner + engine::Vec2(half, static_cast<float>(s - 2)));
        picture->setScale(scaleToWidth(*picture, 0.7f * static_cast<float>(s)));
        break;
    // These tiles get no picture; any earlier one was dropped above.
    case kInvisibleSolid:
    case kInvisibleEmpty:
        return;
    // Sticky walls and every id not named above share this block. The edges are children of the
    // block picture, so they move, scale and vanish with it.
    default: {
        picture = frameSprite(groundFolder + "velk_tile-5.png");
        picture->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
        picture->setPosition(corner + engine::Vec2(half, half));
        picture->setScale(scaleToWidth(*picture, static_cast<float>(s + 1)));
        const float groundWidth = picture->getContentSize().width;
        // One row further in the grid is the cell above.
        if (isOpen(tiles, index + countX)) {
            auto top = frameSprite("tile_top.png");
            top->setAnchorPoint(engine::Vec2(0.5f, 1));
            top->setPosition(groundWidth / 2, static_cast<float>(s + 2));
            top->setScaleX(scaleToWidth(*top, static_cast<float>(s + 1)));
            picture->addChild(top);
        }
        if (isOpen(tiles, index - countX)) {
            auto bottom = frameSprite(groundFolder + "velk_tile-bot.png");
            bottom->setAnchorPoint(engine::Vec2(0.5f, 1));
            bottom->setPosition(groundWidth / 2, 16);
            picture->addChild(bottom);
        }
        if (id_ == kStickyWall) {
            // The column test is needed because the grid is one flat list: with countX 10, the
            // cell before index 20 is 19, the far end of the row below.
            if (cx == 0 || isOpen(tiles, index - 1)) {
                auto left = frameSprite("velk_tile-stick_left.png");
                left->setAnchorPoint(engine::Vec2(0.5f, 0));
                left->setPosition(6, 0);
                picture->addChild(left);
            }
            if (cx == countX - 1 || isOpen(tiles, index + 1)) {
                // The right edge is the left picture mirrored.
                auto right = frameSprite("velk_tile-stick_left.png");
                right->setFlippedX(true);
                right->setAnchorPoint(engine::Vec2(0.5f, 0));
                right->setPosition(groundWidth - 6, 0);
                picture->addChild(right);
            }
        }
    }
    }
    // Starts hidden, so a new tile does not appear before setShown asks for it.
    picture->setVisible(false);
    picture_ = picture;
    if (father_ && !picture_->getParent()) father_->addChild(picture_);
}

void TileData::setShown(bool shown)
{
    if (picture_) picture_->setVisible(shown && id_ != kEmpty);
}

void TileData::clearPicture()
{
    if (picture_ && picture_->getParent()) picture_->removeFromParent();
    picture_.reset();
}
