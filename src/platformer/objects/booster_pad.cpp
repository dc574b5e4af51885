/*
 * Flings the hero when he gets well inside the pad and flashes a copy of its picture.
 * updateBeforeCharMove works as a latch on armed_: a fling clears it, and only a frame with the
 * hero off the pad, or dead, sets it again. The direction is read at the moment of the fling, so
 * setDirection also works later.
 */
#include "platformer/objects/booster_pad.h"

#include "core/sound_effect_helper.h"
#include "engine/actions/actions_instant.h"
#include "engine/actions/actions_interval.h"
#include "platformer/level_session.h"
#include "platformer/objects/object_picture.h"

namespace {

// The hero must be this far inside the pad, so brushing its edge does nothing.
constexpr float kInset = 4;

} // namespace

bool BoosterPad::initWith(DormantObject*, LevelSession* session)
{
    const float s = static_cast<float>(session->getMap()->getSizeTile());
    setContentSize(engine::Size(s, s));
    auto picture = createObjectPicture(getData());
    picture->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    picture->setPosition(s / 2, s / 2);
    addChild(picture);
    picture_ = picture.get();
    return true;
}

void BoosterPad::updateBeforeCharMove(LevelSession* session)
{
    Character* hero = session->getHero();
    const engine::Vec2 a = hero->getPosition();
    const engine::Size as = hero->getContentSize();
    const engine::Vec2 b = getPosition();
    const engine::Size bs = getContentSize();
    // With a 40-point pad at x 100, his right edge must reach 104 and his left edge be no further
    // than 136; the same inset holds vertically.
    const bool onPad = !hero->dead && a.x + as.width >= b.x + kInset && a.y + as.height >= b.y + kInset &&
        a.x <= b.x + bs.width - kInset && a.y <= b.y + bs.height - kInset;
    if (!onPad) {
        armed_ = true;
        return;
    }
    if (!armed_) return;
    armed_ = false;
    // Left and right replace only the horizontal speed, while up and down go through jump. An
    // unknown direction changes no speed but still plays the sound and flashes as if up.
    switch (direction_) {
    case kUp:
        hero->jump(kUpSpeed);
        break;
    case kDown:
        hero->jump(kDownSpeed);
        break;
    case kLeft:
        hero->setFace(0);
        hero->speedX = -kSideSpeed;
        break;
    case kRight:
        hero->setFace(1);
        hero->speedX = kSideSpeed;
        break;
    default:
        break;
    }
    SoundEffectHelper::shareSoundEffectHelper()->playarrow();
    effectJump();
}

// Pins the copy to the edge opposite the throw, so its extra size shows on the throw side: at
// scale 1.1 a 40-point picture sticks out by 4. Positions are in the picture's own space, since
// the copy becomes its child and removes itself after fading.
void BoosterPad::effectJump()
{
    auto flash = createObjectPicture(getData());
    const engine::Size size = picture_->getContentSize();
    flash->setScale(1.1f);
    flash->setBlendFunc(engine::BlendFunc::ADDITIVE);
    switch (direction_) {
    case kDown:
        flash->setAnchorPoint(engine::Vec2(0.5f, 1));
        flash->setPosition(size.width / 2, size.height);
        break;
    case kLeft:
        flash->setAnchorPoint(engine::Vec2(0, 0.5f));
        flash->setPosition(0, size.height / 2);
        break;
    case kRight:
        flash->setAnchorPoint(engine::Vec2(1, 0.5f));
        flash->setPosition(size.width, size.height / 2);
        break;
    default:
        flash->setAnchorPoint(engine::Vec2(0.5f, 0));
        flash->setPosition(size.width / 2, 0);
        break;
    }
    picture_->addChild(flash);
    flash->runAction(engine::Sequence::create(
        {engine::DelayTime::create(0.1f), engine::FadeOut::create(0.6f), engine::RemoveSelf::create()}));
}
