/*
 * Stacks the frames as child sprites with one visible at a time, picks that one from the elapsed
 * share of the duration, and removes the node when time is up. The frames should be pushed before
 * startWithAction, which hides all but the first.
 */
#include "platformer/one_shot_animation.h"

#include <algorithm>
#include <cmath>

void OneShotAnimation::pushBack(engine::Sprite* frame)
{
    frames_.push_back(frame);
    addChild(frame);
}

void OneShotAnimation::startWithAction(float duration)
{
    duration_ = duration;
    elapsed_ = 0;
    shown_ = 0;
    for (size_t i = 0; i < frames_.size(); ++i) frames_[i]->setVisible(i == 0);
    scheduleUpdate();
}

void OneShotAnimation::update(float dt)
{
    elapsed_ += dt;
    if (elapsed_ > duration_) {
        stopAllActions();
        unscheduleUpdate();
        // Removal may release the last reference to this node, so nothing may touch its members
        // afterwards.
        removeFromParent();
        return;
    }
    if (frames_.empty()) return;
    int last = static_cast<int>(frames_.size()) - 1;
    // With 3 frames over 0.6 s, 0.25 s gives floor(1.25) = 1. At exactly 0.6 s the result is 3,
    // which the clamp brings back to 2.
    int index =
        std::clamp(static_cast<int>(std::floor(elapsed_ / duration_ * static_cast<float>(frames_.size()))), 0, last);
    frames_[static_cast<size_t>(shown_)]->setVisible(false);
    frames_[static_cast<size_t>(index)]->setVisible(true);
    shown_ = index;
}
