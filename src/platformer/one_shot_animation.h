#pragma once
// A frame animation played once over a duration (an enemy's death), then gone.
#include <vector>

#include "engine/scene/node.h"
#include "engine/sprites/sprite.h"

class OneShotAnimation : public engine::Node {
public:
    void pushBack(engine::Sprite* frame);
    void startWithAction(float duration);
    void update(float dt) override;

    size_t getFrameCount() const { return frames_.size(); }
    int getShownIndex() const { return shown_; }

private:
    std::vector<engine::Sprite*> frames_;
    float duration_ = 0;
    float elapsed_ = 0;
    int shown_ = 0;
};
