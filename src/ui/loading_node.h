#pragma once
// The full-screen busy indicator: dims the screen, spins a picture and swallows every touch
// while the controller's loading counter is above zero. After a few seconds it offers a way out:
// a tap then puts it away, and the game goes on while the answers still come in their own time.
#include "engine/sprites/layer_color.h"

namespace engine {
class EventListenerTouchOneByOne;
class Sprite;
} // namespace engine

class LoadingNode : public engine::LayerColor {
public:
    static constexpr float kWayOutSeconds = 5;

    bool initWith();
    void setVisible(bool visible) override;
    void setTouchEnable(bool enable);
    engine::Sprite* getSpinner() const { return spinner_; }
    bool offersWayOut() const { return wayOut_ != nullptr && wayOut_->isVisible(); }

private:
    void startDimming();
    void startWayOutDelay();

    engine::Sprite* spinner_ = nullptr;
    engine::Node* wayOut_ = nullptr;
    engine::EventListenerTouchOneByOne* touchListener_ = nullptr;
};
