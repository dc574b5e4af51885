/*
 * Plays an animation's frames on a sprite. Animation holds the frames, their delay and loop count;
 * Animate takes its duration from it and turns its progress into a frame index on every update.
 * The sprite is found in startWithTarget, which must come before update, and let go in stop.
 */
#include "engine/actions/action_animate.h"

#include <algorithm>
#include <cmath>

#include "engine/scene/scheduler.h"
#include "engine/sprites/sprite.h"

namespace engine {

RefPtr<Animation> Animation::create() { return makeRef<Animation>(); }

RefPtr<Animation> Animation::create(std::vector<RefPtr<SpriteFrame>> frames, float delayPerUnit, unsigned loops)
{
    auto animation = makeRef<Animation>();
    std::erase_if(frames, [](const RefPtr<SpriteFrame>& f) { return !f; });
    animation->frames_ = std::move(frames);
    animation->setDelayPerUnit(delayPerUnit);
    animation->loops_ = loops;
    return animation;
}

void Animation::addSpriteFrame(SpriteFrame* frame)
{
    if (frame) frames_.push_back(RefPtr<SpriteFrame>::share(frame));
}

RefPtr<Animate> Animate::create(RefPtr<Animation> animation)
{
    if (!animation) return nullptr;
    auto action = makeRef<Animate>();
    // The length is read once, so set up the animation before making the action.
    action->setDuration(animation->getDuration());
    action->animation_ = std::move(animation);
    return action;
}

void Animate::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    sprite_ = dynamic_cast<Sprite*>(target);
    originalFrame_ = sprite_ && animation_->getRestoreOriginalFrame() ? sprite_->getSpriteFrame() : nullptr;
    // No index matches -1, so the first update sets a frame even when that is frame 0.
    shownIndex_ = -1;
}

void Animate::stop()
{
    if (sprite_ && originalFrame_) sprite_->setSpriteFrame(originalFrame_.get());
    originalFrame_.reset();
    sprite_ = nullptr;
    ActionInterval::stop();
}

// With 4 frames, 2 loops and a delay of 0.1, time 0.55 gives index 5, shown as frame 1. At t = 1,
// or without a delay, the last frame is shown.
void Animate::update(float t)
{
    const auto& frames = animation_->getFrames();
    if (!sprite_ || frames.empty()) return;
    long total = static_cast<long>(frames.size() * animation_->getLoops());
    if (total == 0) return;
    long index = total - 1;
    float delay = animation_->getDelayPerUnit();
    if (t < 1 && delay > 0) {
        double time = static_cast<double>(t) * getDuration();
        index = std::min(total - 1, static_cast<long>(std::floor((time + Scheduler::TIME_EPSILON) / delay)));
    }
    index %= static_cast<long>(frames.size());
    if (index == shownIndex_) return;
    shownIndex_ = index;
    sprite_->setSpriteFrame(frames[static_cast<size_t>(index)].get());
}

} // namespace engine
