/*
 * Moves a flame along its track at the start of each frame and tests it against the hero at the
 * end, so contact is judged at the new position. The sign of the speed is the direction of travel,
 * and it also decides how the picture is flipped.
 */
#include "platformer/objects/fireball.h"

#include "platformer/level_session.h"
#include "platformer/objects/box_overlap.h"

namespace {

constexpr const char* kFlame = "mapeditor/drimo/drimo_fire.png";
// The flame's box rides this far into each end cell of its track.
constexpr float kEndInset = 10;

} // namespace

bool Fireball::initWith(DormantObject*, LevelSession*)
{
    setContentSize(engine::Size(kSize, kSize));
    auto picture = engine::Sprite::create(kFlame);
    picture->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    picture->setPosition(kSize / 2, kSize / 2);
    addChild(picture);
    picture_ = picture.get();
    return true;
}

void Fireball::updateBegin(LevelSession* session)
{
    move(session->getMap()->getSizeTile());
    flicker();
}

void Fireball::move(int sizeTile)
{
    const int length = vertical_ ? getData().h : getData().w;
    if (length <= 1) return;
    const float s = static_cast<float>(sizeTile);
    const int first = vertical_ ? getTileY() : getTileX();
    float v = (vertical_ ? getPositionY() : getPositionX()) + speed_;
    const float low = static_cast<float>(first) * s + kEndInset;
    // The limits are for the flame's lower or left edge. A track of 4 cells from cell 5 with
    // 32-point tiles runs from 170 to 266; a step to 267 is mirrored to 265 and the speed turns to
    // -2.
    const float high = s * static_cast<float>(first + length - 1) + kEndInset;
    // Bounces keep the overshoot, mirrored, so the flame never pauses at an end.
    if (speed_ < 0 && v <= low) {
        v = low + (low - v);
        speed_ = kSpeed;
    }
    if (speed_ >= 0 && v >= high) {
        v = high - (v - high);
        speed_ = -kSpeed;
    }
    if (vertical_) setPositionY(v);
    else setPositionX(v);
}

void Fireball::flicker()
{
    // Compared before it is lowered, so the count runs from 6 down to 1 and the picture mirrors on
    // each sixth call.
    if (flickerCountdown_-- == 1) {
        flickerCountdown_ = kFlickerFrames;
        picture_->setFlippedX(!picture_->isFlippedX());
    }
    if (!vertical_) picture_->setRotation(90);
    picture_->setFlippedY(speed_ >= 0);
}

void Fireball::updateEnd(LevelSession* session)
{
    Character* hero = session->getHero();
    if (!hero->dead && boxesOverlap(*hero, *this)) hero->death();
}
