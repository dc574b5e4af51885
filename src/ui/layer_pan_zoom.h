#pragma once
// A view window onto a larger content node that the player drags with one finger and pinches
// with two. The content is kept inside the window; a double tap toggles between the smallest and
// the largest zoom. An optional smoothed copy of the content's placement follows the real one
// with easing: screens draw into the smoothed container, so the picture glides behind the finger
// while the touch logic moves the (empty) real container.
#include <vector>

#include "engine/input/event_listener.h"
#include "engine/input/touch.h"
#include "engine/scene/node.h"
#include "ui/touch_all_at_once.h"

class LayerPanZoom : public engine::Node, public TouchAllAtOnceListener {
public:
    // Squared distance a first drag must travel before the content moves (about 22.4 points).
    static constexpr float kFirstDragThreshold = 500.0f;
    static constexpr int64_t kDoubleTapMs = 500;
    // Squared distance between the two taps of a double tap (about 54.8 points).
    static constexpr float kDoubleTapDistance = 3000.0f;

    static engine::RefPtr<LayerPanZoom> create(const engine::Size& viewSize, const engine::Size& contentSize,
                                               float minScale, float maxScale);
    bool initWith(const engine::Size& viewSize, const engine::Size& contentSize, float minScale, float maxScale);

    engine::Node* getContainer() const { return container_; }
    engine::Node* getContainerSmooth();
    void setConfigAgain(const engine::Size& viewSize, const engine::Size& contentSize, float minScale,
                        float maxScale);
    void layoutContainer();
    // Zooms about a point given in the container's own coordinates, which stays put on screen.
    // Spelling kept: the layer's pinch handling and the round map zoom through it.
    void procesWhenZoom(const engine::Vec2& point, float scale);
    void setSpeedMove(float factor) { moveSpeed_ = factor; }
    void setSmoothMove(float fraction);
    float getSmoothMove() const { return smoothing_; }
    void setTouchEnable(bool enable);

    virtual bool isTouchInside(engine::Touch* touch);
    void lockTouch(engine::Touch* touch) override;
    void unLockTouch(engine::Touch*) override {}
    virtual bool getCheckInsideWhenTouchMove() const { return checkInsideWhenMoving_; }
    virtual void setCheckInsideWhenTouchMove(bool check) { checkInsideWhenMoving_ = check; }

    size_t getTrackedTouchCount() const { return tracked_.size(); }
    void update(float dt) override;

private:
    void onTouchesBegan(const std::vector<engine::Touch*>& touches);
    void onTouchesMoved(const std::vector<engine::Touch*>& touches, engine::Event* event);
    void onTouchesEnded(const std::vector<engine::Touch*>& touches, bool cancelled);
    void moveStep();
    void pinch(engine::Touch* a, engine::Touch* b);
    void drag(engine::Touch* touch);
    void doubleTapCheck(engine::Touch* touch);
    void forget(engine::Touch* touch);

    engine::Node* container_ = nullptr;
    engine::Node* smooth_ = nullptr;
    std::vector<engine::RefPtr<engine::Touch>> tracked_;
    float minScale_ = 0, maxScale_ = 0;
    float moveSpeed_ = 1.0f;
    float smoothing_ = 0.2f;
    bool checkInsideWhenMoving_ = false;
    int64_t lastTapMs_ = -1;
    engine::Vec2 lastTapLocation_;
    bool dragStarted_ = false;
    engine::RefPtr<engine::EventListenerTouchAllAtOnce> listener_;
};
