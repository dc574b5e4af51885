#pragma once
// Frame animation: a list of sprite frames shown one after another, each for `delayPerUnit`
// seconds, `loops` times over. Frame i of a loop shows from i * delay after the loop's start.
#include <vector>

#include "engine/actions/actions_interval.h"
#include "engine/sprites/sprite_frame.h"

namespace engine {

class Sprite;

class Animation : public Ref {
public:
    static RefPtr<Animation> create();
    static RefPtr<Animation> create(std::vector<RefPtr<SpriteFrame>> frames, float delayPerUnit, unsigned loops = 1);

    void addSpriteFrame(SpriteFrame* frame);
    const std::vector<RefPtr<SpriteFrame>>& getFrames() const { return frames_; }
    void setDelayPerUnit(float seconds) { delayPerUnit_ = seconds > 0 ? seconds : 0; }
    float getDelayPerUnit() const { return delayPerUnit_; }
    void setLoops(unsigned loops) { loops_ = loops; }
    unsigned getLoops() const { return loops_; }
    // Put back the sprite's picture from before the animation when the animation ends.
    void setRestoreOriginalFrame(bool restore) { restoreOriginalFrame_ = restore; }
    bool getRestoreOriginalFrame() const { return restoreOriginalFrame_; }
    float getDuration() const { return delayPerUnit_ * static_cast<float>(frames_.size() * loops_); }

private:
    std::vector<RefPtr<SpriteFrame>> frames_;
    float delayPerUnit_ = 0;
    unsigned loops_ = 1;
    bool restoreOriginalFrame_ = false;
};

// Plays an animation on a sprite; on any other node it does nothing.
class Animate : public ActionInterval {
public:
    static RefPtr<Animate> create(RefPtr<Animation> animation);
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;
    Animation* getAnimation() const { return animation_.get(); }

private:
    RefPtr<Animation> animation_;
    Sprite* sprite_ = nullptr;
    RefPtr<SpriteFrame> originalFrame_;
    long shownIndex_ = -1;
};

} // namespace engine
