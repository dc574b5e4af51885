/*
 * Runs a rock from hanging block to falling hazard to resting stone. While it hangs, its cells in
 * the map are solid; a hero entering the watch area starts a countdown, and at zero the cells are
 * given up and the rock drops until a filled cell stops it. Each frame first settles contact with
 * the hero, then the countdown, then the fall. Landing ends the updates, and from then on the map
 * cells alone make the rock solid.
 */
#include "platformer/objects/falling_rock.h"

#include "core/sound_effect_helper.h"
#include "core/utilities.h"
#include "engine/actions/actions_instant.h"
#include "engine/actions/actions_interval.h"
#include "platformer/level_session.h"
#include "platformer/objects/block_contact.h"

bool FallingRock::initWith(DormantObject*, LevelSession* session)
{
    MapData* map = session->getMap();
    const int s = map->getSizeTile();
    const CatalogueEntry& d = getData();
    // The body may hang away from the corner of the watch area. The division drops the remainder,
    // so with 32-point tiles a pos_x of 70 shifts it by 2 cells.
    bodyX_ = getTileX() + d.pos_x / s;
    bodyY_ = getTileY() + d.pos_y / s;
    setContentSize(engine::Size(static_cast<float>(bodyWidth_ * s - 1), static_cast<float>(bodyHeight_ * s - 1)));
    // Falling rocks are the ground's own stone, so the player learns to watch the ceiling.
    auto picture = engine::Sprite::createWithSpriteFrameName(map->getGroundFolder() + "velk_tile-3.png");
    picture->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    pictureBaseY_ = static_cast<float>(s * bodyHeight_ / 2 + 2);
    picture->setPosition(static_cast<float>(s * bodyWidth_ / 2), pictureBaseY_);
    const float pictureWidth = picture->getContentSize().width;
    // The picture is drawn 8 points wider than the box for each tile of width: a one-tile rock on
    // 32-point tiles has a box of 31 and a picture of 39.
    if (pictureWidth > 0) picture->setScale((getContentSize().width + 8.f * bodyWidth_) / pictureWidth);
    addChild(picture);
    picture_ = picture.get();
    fillTile(*map);
    return true;
}

void FallingRock::fillTile(MapData& map)
{
    for (int y = bodyY_; y < bodyY_ + bodyHeight_; ++y)
        for (int x = bodyX_; x < bodyX_ + bodyWidth_; ++x) fillCell(map, x, y);
}

void FallingRock::clearTile(MapData& map)
{
    for (int y = bodyY_; y < bodyY_ + bodyHeight_; ++y)
        for (int x = bodyX_; x < bodyX_ + bodyWidth_; ++x) clearCell(map, x, y);
}

// Covers the resting place of a big rock, fixed at 2 by 2 cells to match a body of two tiles.
// One-tile rocks never come here; they leave a ground tile instead.
void FallingRock::fillTile2(MapData& map)
{
    for (int y = landingRow_; y < landingRow_ + 2; ++y)
        for (int x = bodyX_; x < bodyX_ + 2; ++x) fillCell(map, x, y);
}

void FallingRock::clearTile2(MapData& map)
{
    for (int y = landingRow_; y < landingRow_ + 2; ++y)
        for (int x = bodyX_; x < bodyX_ + 2; ++x) clearCell(map, x, y);
}

void FallingRock::willBeRemove(LevelSession* session)
{
    // landingRow_ stays at -1 until a big rock has landed, so a rock that never fell and a small
    // one have nothing to give back.
    if (landingRow_ >= 0) clearTile2(*session->getMap());
}

void FallingRock::collide(Character& hero)
{
    const HeroBox a = heroBoxOf(hero);
    const ObjBox b = objBoxOf(*this);
    if (!heroTouches(a, b)) return;
    // If the hero was wholly above or below the rock on the previous frame, he met its top or
    // underside and it acts as an ordinary solid block.
    if (!a.previousSpanMeets(b.bottom, b.top())) {
        solidBoxStep(hero, b);
        return;
    }
    const bool cameFromTheSide = a.prevX > b.right() || b.left > a.prevX + a.w;
    // Level with the rock and already under it: the rock came down on him.
    if (cameFromTheSide) pushHeroAside(hero, a, b);
    else hero.death();
}

void FallingRock::updateEnd(LevelSession* session)
{
    if (landed_) return;
    Character* hero = session->getHero();
    if (!hero->dead) collide(*hero);
    if (countdown_ == kWaiting && !hero->dead) {
        const CatalogueEntry& d = getData();
        const float s = static_cast<float>(session->getMap()->getSizeTile());
        const HeroBox a = heroBoxOf(*hero);
        // The watch area is the full catalogue box in tiles, not the rock's own smaller box, and
        // it stays where the object was placed.
        if (a.right() > getTileX() * s && a.top() > getTileY() * s && a.x < (getTileX() + d.w) * s &&
            a.y < (getTileY() + d.h) * s) {
            countdown_ = kShakeFrames;
            stayActive = true;
        }
    }
    if (countdown_ > 0) {
        // The triggering frame already counts, taking the countdown from 24 to 23. The frame that
        // finds 1 brings it to 0 and so also makes the first step of the fall.
        const int before = countdown_--;
        if (before == 1) {
            picture_->setPositionY(pictureBaseY_);
            // Given up before the first step, or solid cells would be left hanging where the rock
            // used to be.
            clearTile(*session->getMap());
        } else {
            // Trembles through offsets of +1, 0, -1 and -2 points: 24 gives 23 % 4 = 3 and so +1,
            // 23 gives 0. The last frame puts the picture back to its base.
            picture_->setPositionY(pictureBaseY_ - 2 + static_cast<float>((before - 1) % 4));
        }
    }
    if (countdown_ == kFalling) fall(session);
}

void FallingRock::fall(LevelSession* session)
{
    MapData* map = session->getMap();
    const int s = map->getSizeTile();
    // The step must stay smaller than a tile, because only the row under the rock's new bottom
    // edge is tested and a longer one could jump over a filled row.
    setPositionY(getPositionY() - kFallStep);
    const int cx = cellOfPoint(getPositionX(), s);
    const int cy = cellOfPoint(getPositionY(), s);
    for (int column = cx; column < cx + bodyWidth_; ++column) {
        if (cellReadsEmpty(*map, column, cy)) continue;
        // Lifts the rock back onto the row it ran into. With 32-point tiles a bottom edge going
        // from 100 to 91 lies in row 2; if that is filled, the rock rests at 96.
        setPositionY(static_cast<float>(s * (cy + 1)));
        landed_ = true;
        // Must come before removeFromParent, since the puffs are added to the rock's parent and
        // are skipped when there is none.
        effectKhoi();
        stayActive = false;
        if (bodyWidth_ == 1 && bodyHeight_ == 1) {
            // The map draws the landed stone from now on.
            if (cellReadsEmpty(*map, column, cy + 1)) map->setTileIdData(column, cy + 1, TileData::kGround);
            removed = true;
            removeFromParent();
        } else {
            landingRow_ = cy + 1;
            fillTile2(*map);
        }
        // One filled column is enough to land; going on would repeat the dust and the sound for
        // the next one.
        break;
    }
    Character* hero = session->getHero();
    // Pinned under the rock: the next frame's contact finds him level with it and under it.
    if (!hero->dead && heroTouches(heroBoxOf(*hero), objBoxOf(*this)))
        hero->setPositionY(getPositionY() - hero->getContentSize().height - 1);
}

void FallingRock::effectKhoi()
{
    const float w = getContentSize().width;
    effectKhoi2(4, 0, 0.6f, -30, 16, -40);
    effectKhoi2(w - 8, 0, 0.6f, 30, 16, 40);
    effectKhoi2(10, 6, 0.6f, -20, -15, -40);
    effectKhoi2(w - 14, 6, 0.6f, 20, -15, 40);
    SoundEffectHelper::shareSoundEffectHelper()->playrock_drop();
}

// The puff belongs to the parent, so it outlives a small rock that is removed on landing, and it
// removes itself when its moves end.
void FallingRock::effectKhoi2(float offsetX, float offsetY, float duration, float moveX, float moveY, float turn)
{
    engine::Node* parent = getParent();
    if (!parent) return;
    auto puff = engine::Sprite::createWithSpriteFrameName("fx_khoi.png");
    puff->setScale(0.8f);
    puff->setRotation(static_cast<float>(Utilities::random() % 181 - 60));
    puff->setBlendFunc(engine::BlendFunc::ADDITIVE);
    puff->setPosition(getPosition() + engine::Vec2(offsetX, offsetY));
    puff->setOpacity(255);
    parent->addChild(puff, 4);
    puff->runAction(engine::Sequence::create(
        {engine::Spawn::create({engine::RotateBy::create(duration, turn),
                                engine::ScaleTo::create(duration, puff->getScaleX() + 0.2f, puff->getScaleY() + 0.2f),
                                engine::MoveBy::create(duration, engine::Vec2(moveX, moveY)),
                                engine::FadeOut::create(duration)}),
         engine::RemoveSelf::create()}));
}
