#pragma once
// The full-screen busy indicator: dims the screen, spins a picture and swallows every touch
// while the controller's loading counter is above zero.
#include "engine/sprites/layer_color.h"

namespace engine {
class EventListenerTouchOneByOne;
class Sprite;
} // namespace engine

class LoadingNode : public engine::LayerColor {
public:
    bool initWith();
    void setVisible(bool visible) override;
    void setTouchEnable(bool enable);
    engine::Sprite* getSpinner() const { return spinner_; }

private:
    void startDimming();

    engine::Sprite* spinner_ = nullptr;
    engine::EventListenerTouchOneByOne* touchListener_ = nullptr;
};
