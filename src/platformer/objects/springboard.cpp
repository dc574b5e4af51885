/*
 * Makes one map cell solid and launches the hero from its top. updateEnd looks at his position and
 * speed and treats an airborne hero and a standing one differently, but both end in launch, which
 * starts the jump, the sound and the flash.
 */
#include "platformer/objects/springboard.h"

#include <cmath>

#include "core/sound_effect_helper.h"
#include "engine/actions/actions_instant.h"
#include "engine/actions/actions_interval.h"
#include "engine/sprites/sprite.h"
#include "platformer/level_session.h"

namespace {

constexpr const char* kBoard = "jumpX2_push.png";
constexpr const char* kFlash = "jumpX2_push02.png";
// The board's picture stands a little into the ground so its feet do not float.
constexpr float kFootY = 6;

// Places the picture by its bottom centre. The board and its flash both come from here, so they
// cover each other exactly.
engine::RefPtr<engine::Sprite> boardPicture(const char* frame, float s)
{
    auto picture = engine::Sprite::createWithSpriteFrameName(frame);
    picture->setAnchorPoint(engine::Vec2(0.5f, 0));
    picture->setPosition(s / 2, kFootY);
    return picture;
}

} // namespace

bool Springboard::initWith(DormantObject*, LevelSession* session)
{
    MapData* map = session->getMap();
    const float s = static_cast<float>(map->getSizeTile());
    setContentSize(engine::Size(s, s));
    addChild(boardPicture(kBoard, s));
    // The board is solid: the hero lands on it like on ground.
    map->setTileIdData(getTileX(), getTileY(), TileData::kInvisibleSolid);
    return true;
}

void Springboard::updateEnd(LevelSession* session)
{
    Character* hero = session->getHero();
    if (hero->dead) return;
    const float ax = hero->getPositionX();
    const float ay = hero->getPositionY();
    const float right = ax + hero->getContentSize().width;
    const float left = getPositionX();
    const float boardRight = left + getContentSize().width;
    const float top = getPositionY() + getContentSize().height;
    const int y0 = static_cast<int>(std::trunc(ay));
    const float nx = ax + hero->speedX;
    if (hero->groundCounter < 1) {
        // In the air a sideways overlap is enough, and the feet must reach or cross the top in
        // this step. With the top at 90, feet at 95.5 and a speed of -6, the truncated heights are
        // 95 and 89, so he lands, and extraLift becomes -5.
        const bool aboutToLand =
            nx < boardRight && left <= right && static_cast<float>(y0) >= top && std::trunc(ay + hero->speedY) <= top;
        if (!aboutToLand) return;
        // The next step first brings the feet down onto the pad.
        hero->extraLift = static_cast<int>(std::trunc(top - ay));
        launch(hero);
        return;
    }
    // A standing hero must fit between the pad's edges. On a pad from 60 to 90, a hero 20 wide at
    // x = 68 is launched; at x = 72 his right side is at 92 and nothing happens.
    if (left <= nx && right <= boardRight && static_cast<float>(y0) == top) launch(hero);
}

void Springboard::launch(Character* hero)
{
    hero->jump(kLaunchSpeed);
    SoundEffectHelper::shareSoundEffectHelper()->playhighjump();
    effectJump();
}

void Springboard::effectJump()
{
    auto flash = boardPicture(kFlash, getContentSize().width);
    flash->setBlendFunc(engine::BlendFunc::ADDITIVE);
    addChild(flash);
    // The flash lasts 0.7 seconds and then removes itself, so repeated launches do not pile up
    // pictures. RemoveSelf has to stay last in the sequence.
    flash->runAction(engine::Sequence::create(
        {engine::DelayTime::create(0.1f), engine::FadeOut::create(0.6f), engine::RemoveSelf::create()}));
}
