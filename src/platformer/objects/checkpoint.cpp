/*
 * Shows the tree and, on the hero's first touch, saves his place and lights it by laying a bright
 * copy over the picture. active_ guards the save, so it happens once. setActive only sets the flag
 * and must come before initWith for the tree to start lit.
 */
#include "platformer/objects/checkpoint.h"

#include "engine/actions/actions_interval.h"
#include "platformer/level_session.h"
#include "platformer/level_sounds.h"
#include "platformer/objects/box_overlap.h"

namespace {

constexpr const char* kTree = "drimo_save_velk.png";

engine::RefPtr<engine::Sprite> litCopy(uint8_t opacity)
{
    auto lit = engine::Sprite::createWithSpriteFrameName(kTree);
    lit->setAnchorPoint(engine::Vec2(0, 0));
    lit->setBlendFunc(engine::BlendFunc::ADDITIVE);
    lit->setOpacity(opacity);
    return lit;
}

} // namespace

bool Checkpoint::initWith(DormantObject*, LevelSession* session)
{
    const CatalogueEntry& d = getData();
    const float s = static_cast<float>(session->getMap()->getSizeTile());
    // The margin comes off both sides: a 40-point tile with pos_x 5 gives a box 30 wide.
    setContentSize(engine::Size(s - 2 * d.pos_x, s - 2 * d.pos_y));
    auto picture = engine::Sprite::createWithSpriteFrameName(kTree);
    picture->setAnchorPoint(engine::Vec2(0.5f, 0));
    picture->setPosition(getContentSize().width / 2, -10);
    addChild(picture);
    picture_ = picture.get();
    if (active_) activeSave();
    return true;
}

void Checkpoint::activeSave() { picture_->addChild(litCopy(200)); }

void Checkpoint::updateEnd(LevelSession* session)
{
    Character* hero = session->getHero();
    if (active_ || hero->dead || !boxesOverlap(*hero, *this)) return;
    session->saveCharAt(session->getMap()->getNameFile(), getTileX(), getTileY());
    active_ = true;
    // Starts invisible, waits 0.4 seconds, then fades to 200, the same brightness activeSave gives
    // at once.
    auto lit = litCopy(0);
    picture_->addChild(lit);
    lit->runAction(engine::Sequence::create({engine::DelayTime::create(0.4f), engine::FadeTo::create(0.1f, 200)}));
    level_sounds::itemSave();
}
