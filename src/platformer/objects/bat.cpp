/*
 * Runs the bat as a state machine in updateEnd. Each call first advances the state and the
 * position, then tests the hero against the new position, and last picks the picture for the state
 * that results, so the order of these three parts matters. The wing beats and the attack picture
 * hang on the body node and turn with it, while the death picture is held apart until showDeath
 * gives it to the parent.
 */
#include "platformer/objects/bat.h"

#include <algorithm>
#include <cmath>

#include "core/sound_effect_helper.h"
#include "core/utilities.h"
#include "engine/actions/actions_instant.h"
#include "engine/actions/actions_interval.h"
#include "platformer/level_session.h"
#include "platformer/objects/block_contact.h"
#include "platformer/objects/box_overlap.h"

namespace {

SoundEffectHelper* sounds() { return SoundEffectHelper::shareSoundEffectHelper(); }

// Each cycle gets three sprites of its own, so idle_ and alert_ can run at different rates without
// sharing frames.
engine::RefPtr<FrameCycle> wingBeats(Bat& bat, engine::Node& body)
{
    auto animation = engine::makeRef<FrameCycle>();
    for (int i = 1; i <= 3; ++i) {
        auto frame = bat.createSprite(Utilities::shareUtilities()->format("enemy-02_move_stand0%d.png", i));
        body.addChild(frame);
        animation->pushBack(frame.get());
    }
    return animation;
}

} // namespace

engine::RefPtr<engine::Sprite> Bat::createSprite(const char* frameName)
{
    auto sprite = engine::Sprite::createWithSpriteFrameName(frameName);
    sprite->setAnchorPoint(engine::Vec2(0.4028777f, 0));
    sprite->setPosition(kHalf, -36);
    sprite->setScale(1);
    return sprite;
}

bool Bat::initWith(DormantObject*, LevelSession*)
{
    setContentSize(engine::Size(kSize, kSize));
    auto body = engine::Node::create();
    body->setContentSize(engine::Size(kSize, kSize));
    body->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    body->setPosition(kHalf, kHalf);
    addChild(body);
    body_ = body.get();
    idle_ = wingBeats(*this, *body_);
    alert_ = wingBeats(*this, *body_);
    auto attack = createSprite("enemy-02_move_atk03.png");
    attack->setBlendFunc(engine::BlendFunc::ADDITIVE);
    attack->setColor(engine::Color3B{255, 50, 50});
    body_->addChild(attack);
    attack_ = attack.get();
    die_ = createSprite("enemy-02_move_die01.png");
    die_->setBlendFunc(engine::BlendFunc::ADDITIVE);
    return true;
}

// The pictures face left at scale 1, so a point to the right mirrors the body. Angles are taken
// from the bat's centre, not its corner.
void Bat::setRotateTo(const engine::Vec2& point, float factor)
{
    const engine::Vec2 c = getPosition() + engine::Vec2(kHalf, kHalf);
    float a = std::atan2(point.y - c.y, point.x - c.x) * 57.29578f;
    if (point.x > c.x) {
        if (a <= -180) a += 360;
        else if (a >= 180) a -= 360;
        body_->setScaleX(-1);
        body_->setRotation(-a * factor);
    } else {
        // Measured from straight left: a point at 150 degrees gives 30, and one at -150 gives 330,
        // wrapped to -30, so the tilt stays on the short way round.
        float turn = 180 - a;
        if (turn >= 180) turn -= 360;
        else if (turn <= -180) turn += 360;
        body_->setScaleX(1);
        body_->setRotation(turn * factor);
    }
}

// The target must be whole numbers: steps are truncated and floored, so a fractional target would
// never compare equal. The call that arrives still returns true; the next one returns false.
bool Bat::moveTo(float x, float y, float step)
{
    engine::Vec2 p = getPosition();
    if (p.x == x && p.y == y) return false;
    auto towards = [step](float current, float target) {
        if (current == target) return current;
        const float delta = std::clamp(std::trunc(target - current), -step, step);
        return std::floor(current + delta);
    };
    p.x = towards(p.x, x);
    p.y = towards(p.y, y);
    setPosition(p);
    return true;
}

void Bat::updateEnd(LevelSession* session)
{
    Character* hero = session->getHero();
    const float s = static_cast<float>(session->getMap()->getSizeTile());
    const CatalogueEntry& d = getData();
    const engine::Size heroSize = hero->getContentSize();
    const engine::Vec2 q = hero->getPosition() + engine::Vec2(heroSize.width / 2, heroSize.height / 2);
    engine::Vec2 look = q;

    // Checked at the start of the following frame, so the last step of the dash still kills on
    // touch and shows the attack picture. This frame then counts as the first of the rest.
    if (state_ == kSwooping && swoopStep_ == kSwoopSteps) {
        state_ = kResting;
        restCountdown_ = kRestFrames;
    }
    switch (state_) {
    case kHovering: {
        const HeroBox a = heroBoxOf(*hero);
        // The watch area is laid out from the bat's own tile, not from where it flies now, and
        // merely touching its edge does not wake it.
        if (!hero->dead && a.x < (getTileX() + d.w) * s && a.y < (getTileY() + d.h) * s && a.right() > getTileX() * s &&
            a.top() > getTileY() * s) {
            state_ = kWaking;
            wakeCountdown_ = kWakeFrames;
            swoopStep_ = 0;
            sounds()->playbat_ready();
        }
        break;
    }
    case kWaking:
        // The old value is compared: it is 50 on the first waking frame and 1 on the fiftieth,
        // which takes aim.
        if (wakeCountdown_-- <= 1) {
            state_ = kSwooping;
            swoopStart_ = getPosition() + engine::Vec2(kHalf, kHalf);
            // The hero's centre is fixed here, so he can dodge the dash by moving on.
            swoopTarget_ = q;
            swoopDelta_ = swoopTarget_ - swoopStart_;
            setRotateTo(swoopTarget_, 0.3f);
            sounds()->playbat_attack();
        }
        break;
    case kSwooping: {
        if (swoopStep_ < kSwoopSteps) ++swoopStep_;
        const int n = swoopStep_;
        // Whole-number division from the fixed start keeps rounding from adding up: with dx 100,
        // step 7 gives 700 / 30 = 23 and step 30 exactly 100.
        const int dx = static_cast<int>(std::trunc(swoopDelta_.x));
        const int dy = static_cast<int>(std::trunc(swoopDelta_.y));
        setPosition(std::trunc(swoopStart_.x + static_cast<float>(n * dx / kSwoopSteps) - kHalf),
                    std::trunc(swoopStart_.y + static_cast<float>(n * dy / kSwoopSteps) - kHalf));
        const engine::Vec2 p = getPosition();
        // The dash ends once the box covers the target point. A level dash of 60 points moves 2 a
        // frame and ends on step 21, not 30.
        if (swoopTarget_.x >= p.x && swoopTarget_.x <= p.x + kSize && swoopTarget_.y >= p.y &&
            swoopTarget_.y <= p.y + kSize)
            swoopStep_ = kSwoopSteps;
        break;
    }
    case kResting:
        if (restCountdown_-- <= 1) state_ = kReturning;
        break;
    case kReturning: {
        const engine::Vec2 home(std::trunc(getTileX() * s + static_cast<float>(d.pos_x)),
                                std::trunc(getTileY() * s + static_cast<float>(d.pos_y)));
        if (moveTo(home.x, home.y, 1)) look = home;
        else state_ = kHovering;
        break;
    }
    default:
        break;
    }

    if (!hero->dead && boxesOverlap(*hero, *this)) {
        if (state_ == kSwooping) {
            // Checked before the landing rule, so coming down on a dashing bat kills too.
            hero->death();
        } else if (hero->getPositionY() <= hero->previousPosition.y &&
                   hero->previousPosition.y >= getPositionY() + kSize) {
            hero->jump(kBounceSpeed);
            sounds()->playminijump();
            removed = true;
        } else {
            hero->death();
            state_ = kHasKilled;
        }
    }

    idle_->invisibleAll();
    alert_->invisibleAll();
    attack_->setVisible(false);
    switch (state_) {
    case kHovering:
        idle_->updateAni(0.14f);
        setRotateTo(look, 0);
        break;
    case kWaking:
        alert_->updateAni(0.56f);
        setRotateTo(q, 0.3f);
        break;
    // The body is not turned here: it keeps the tilt set when the dash was aimed.
    case kSwooping:
        attack_->setVisible(true);
        break;
    case kResting:
        alert_->updateAni(0.14f);
        setRotateTo(q, 0.3f);
        break;
    default:
        idle_->updateAni(0.14f);
        setRotateTo(look, 0.3f);
        break;
    }

    // Set by the bounce above or by death(). It comes last because showDeath takes the bat out of
    // its parent.
    if (removed) showDeath(*hero);
}

void Bat::showDeath(const Character& hero)
{
    if (engine::Node* parent = getParent()) {
        // The picture still has its offset within the bat, so adding the bat's position gives
        // parent coordinates. A second call would add it twice.
        die_->setPosition(die_->getPosition() + getPosition());
        if (hero.speedX < 0) {
            die_->setFlippedX(true);
            die_->setPositionX(die_->getPositionX() - kSize);
        }
        // A child of the parent rather than of the bat, so it can rise and fade for a second after
        // the bat is gone.
        parent->addChild(die_, 4);
        die_->runAction(engine::Sequence::create(
            {engine::Spawn::create({engine::FadeOut::create(1), engine::MoveBy::create(1, engine::Vec2(0, 40))}),
             engine::RemoveSelf::create()}));
        sounds()->playmonster_die();
    }
    removeFromParent();
}
