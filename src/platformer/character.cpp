/*
 * Draws the hero and sounds his movement from the state left in his fields: speed, ground counter,
 * wall contact and facing. His pictures hang on one holder node; a draw hides them all, then shows
 * the one the state calls for. The same choice drives the dust trail and the two sounds, which are
 * paused and resumed by handle. Until initWith has built the holder, a draw does nothing.
 */
#include "platformer/character.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/utilities.h"
#include "engine/actions/actions_instant.h"
#include "engine/actions/actions_interval.h"
#include "engine/audio/audio_engine.h"
#include "platformer/level_sounds.h"

namespace {

constexpr const char* kRunSound = "sound/effect/run5.mp3";
constexpr const char* kStickSound = "sound/effect/stick.mp3";
// The frames are drawn larger than the hero and shown at this scale.
constexpr float kFrameScale = 17.f / 27.f;
// Puts the soles of the frame picture on the bottom of the box while the frame sits at (0, -31).
constexpr float kFrameAnchorY = -0.4396f;

} // namespace

Character::Character() = default;

Character::~Character()
{
    auto& audio = engine::AudioEngine::getInstance();
    // A paused sound keeps its handle, so the handle decides here, not the playing flag.
    if (runSound_) audio.stopEffect(runSound_);
    if (stickSound_) audio.stopEffect(stickSound_);
}

engine::RefPtr<engine::Sprite> Character::createS(const char* name)
{
    auto sprite = engine::Sprite::createWithSpriteFrameName(name);
    sprite->setBlendFunc(engine::BlendFunc::ALPHA_PREMULTIPLIED);
    sprite->setAnchorPoint(engine::Vec2(0.5f, kFrameAnchorY));
    sprite->setPosition(0, -31);
    sprite->setScale(kFrameScale);
    holder_->addChild(sprite);
    return sprite;
}

engine::RefPtr<FrameCycle> Character::makeAnimation(const char* pattern, int first, int last)
{
    auto animation = engine::makeRef<FrameCycle>();
    for (int i = first; i <= last; ++i) {
        char name[64];
        std::snprintf(name, sizeof name, pattern, i);
        animation->pushBack(createS(name).get());
    }
    return animation;
}

bool Character::initWith(const engine::Size& box)
{
    setContentSize(box);
    auto holder = engine::Node::create();
    // The holder stands at the middle of the box's bottom edge, so flipping its x scale mirrors
    // the pictures about the hero's centre. It must exist before the first picture is made,
    // because createS adds to it.
    holder->setPosition(box.width / 2, 0);
    addChild(holder);
    holder_ = holder.get();
    standAni_ = makeAnimation("norrik_move_stand_0%d.png", 1, 2);
    runAni_ = makeAnimation("norrik_move_run_0%d.png", 1, 4);
    jumpAni_ = makeAnimation("norrik_move_jump_0%d.png", 4, 6);
    climbAni_ = makeAnimation("norrik_move_climping_0%d.png", 1, 2);
    stillRun_ = createS("norrik_move_run_01.png").get();
    fail_ = createS("norrik_move_fail_01.png").get();
    fail_->setBlendFunc(engine::BlendFunc::ADDITIVE);
    hideAll();
    standAni_->setAni(0);
    return true;
}

void Character::jump(float speed)
{
    speedY = speed;
    // Emptying the counter ends the grounded state at once, since drawing takes him as grounded
    // only at exactly kGroundFrames.
    groundCounter = 0;
}

void Character::stand()
{
    speedY = 0;
    groundCounter = kGroundFrames;
    wallContact = Side::NONE;
}

void Character::colitionOnTop()
{
    // A small upward speed is left, so drawing still takes him as rising, not falling or sliding.
    speedY = 0.4f;
    slowRise = 0;
}

void Character::death()
{
    if (dead) return;
    // Set before the callback runs, so a call to death from inside it returns at once.
    dead = true;
    speedY = 6;
    if (onDeath_) onDeath_();
}

void Character::setFace(int face)
{
    facingRight = face == 1;
    if (holder_) holder_->setScaleX(facingRight ? 1.f : -1.f);
}

void Character::hideAll()
{
    for (FrameCycle* a : {standAni_.get(), runAni_.get(), jumpAni_.get(), climbAni_.get()}) a->invisibleAll();
    stillRun_->setVisible(false);
    fail_->setVisible(false);
}

void Character::disPlayAnimation(bool left, bool right)
{
    if (!holder_) return;
    hideAll();
    holder_->setScaleX(facingRight ? 1.f : -1.f);
    bool running = false;
    bool sliding = false;
    FrameCycle* shown = nullptr;
    // The order settles overlaps: death comes before everything, and a slide down a wall before
    // running or standing.
    if (dead) {
        fail_->setVisible(true);
        // Opaque while the countdown is 70 or more, then fading with it: 35 gives 127.
        fail_->setOpacity(static_cast<uint8_t>(255 * std::clamp(deathCountdown / 70.f, 0.f, 1.f)));
    } else if (speedY < 0 && wallContact != Side::NONE) {
        shown = climbAni_.get();
        climbAni_->updateAni(0.04f);
        updateKhoi(true);
        sliding = true;
    } else if (groundCounter == kGroundFrames && (speedX != 0 || left != right)) {
        shown = runAni_.get();
        float v = std::fabs(speedX) + 1;
        // The two formulas meet at v = 3, where both give 2/15; a speedX of 5 makes v 6 and the
        // step about 0.23.
        runAni_->updateAni(v < 3 ? 2.f / 15.f : (v + 1) / 6.f * 0.2f);
        updateKhoi(false);
        running = true;
    } else if (groundCounter == kGroundFrames) {
        shown = standAni_.get();
        standAni_->updateAni(0.12f);
    } else {
        shown = jumpAni_.get();
        if (speedY > 0) jumpAni_->updateAni2(0.08f, 0, 0, false);
        else jumpAni_->updateAni2(0.08f, 1, 2, true);
    }
    // Every cycle not on show is reset, which means all four once he is dead.
    for (FrameCycle* a : {standAni_.get(), runAni_.get(), jumpAni_.get(), climbAni_.get()})
        if (a != shown) a->resetFrame();
    if (running) playSoundRun();
    else pauseSoundRun();
    if (sliding) playSoundStick();
    else pauseSoundStick();
}

void Character::updateKhoi(bool wallSlide)
{
    // Zero means a puff is due. The distance restarts at 1, so staying still does not make
    // another. A slide of 4 points per call adds 28 each time, giving 29, 57, then 85, which
    // passes 80 and returns to zero for the next call.
    if (trailDistance == 0) {
        trailDistance = 1;
        // The puff goes to the hero's parent so that it does not move along with him.
        if (engine::Node* parent = getParent()) {
            auto puff = engine::Sprite::createWithSpriteFrameName("comet.png");
            puff->setScale(0.5f, 0.4f);
            puff->setRotation(static_cast<float>(Utilities::random() % 61 - 30));
            puff->setBlendFunc(engine::BlendFunc::ADDITIVE);
            puff->setOpacity(180);
            // Dust rises behind a runner, but on the side he faces during a slide.
            bool rightEdge = wallSlide ? facingRight : !facingRight;
            puff->setPosition(getPosition() + engine::Vec2(rightEdge ? getContentSize().width : 0, 0));
            float angle = speedX > 0 ? -40.f : 40.f;
            int r1 = Utilities::random();
            int r2 = Utilities::random();
            float dx = speedX > 0 ? static_cast<float>(-(r1 % 6) - 4) : static_cast<float>(r1 % 6 + 4);
            parent->addChild(puff, 4);
            puff->runAction(engine::Sequence::create(
                {engine::Spawn::create({engine::RotateBy::create(0.5f, angle), engine::ScaleTo::create(0.5f, 0.7f, 0.6f),
                                        engine::MoveBy::create(0.5f, engine::Vec2(dx, static_cast<float>(r2 % 11 - 5)))}),
                 engine::Spawn::create({engine::RotateBy::create(0.3f, angle), engine::FadeOut::create(0.3f)}),
                 engine::RemoveSelf::create()}));
        }
    }
    engine::Vec2 moved = getPosition() - previousPosition;
    if (wallSlide) trailDistance += 7 * std::fabs(moved.y);
    else trailDistance += (inSlipArea || inSlowArea ? 3.f : 1.f) * std::fabs(moved.x);
    if (trailDistance > 80) trailDistance = 0;
}

void Character::playSoundRun()
{
    auto& audio = engine::AudioEngine::getInstance();
    // Each draw asks again while he runs, and the flag keeps those calls from starting the sound
    // twice.
    if (runPlaying_ || !level_sounds::effectsEnabled()) return;
    if (runSound_) audio.resumeEffect(runSound_);
    else runSound_ = audio.playEffect(kRunSound, true);
    runPlaying_ = true;
}

void Character::pauseSoundRun()
{
    auto& audio = engine::AudioEngine::getInstance();
    // The effects setting is not consulted, so a sound already playing can still be paused after
    // effects are turned off.
    if (!runPlaying_) return;
    if (runSound_) audio.pauseEffect(runSound_);
    runPlaying_ = false;
}

// Same scheme as the run sound, with its own handle and flag, so one can pause without touching
// the other.
void Character::playSoundStick()
{
    auto& audio = engine::AudioEngine::getInstance();
    if (stickPlaying_ || !level_sounds::effectsEnabled()) return;
    if (stickSound_) audio.resumeEffect(stickSound_);
    else stickSound_ = audio.playEffect(kStickSound, true);
    stickPlaying_ = true;
}

void Character::pauseSoundStick()
{
    auto& audio = engine::AudioEngine::getInstance();
    if (!stickPlaying_) return;
    if (stickSound_) audio.pauseEffect(stickSound_);
    stickPlaying_ = false;
}
