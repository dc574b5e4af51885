#pragma once
// The touch logic of every button. Only the first finger on the screen presses buttons; the hit
// area is larger than the picture and grows while held, so a finger near the edge does not flicker
// in and out; a press can give way to a drag so that lists behind a button still scroll; and the
// click is delivered from the button's own per-frame update on the next frame, never from inside
// the touch handler, so a click handler may remove the button or rebuild the whole screen.
#include <functional>

#include "engine/input/event_listener.h"
#include "engine/input/touch.h"
#include "engine/scene/node.h"

class Button;

class ButtonDelegate {
public:
    virtual ~ButtonDelegate() = default;
    virtual void buttonClicked(Button*) {}
    virtual void buttonLongPressed(Button*) {}
};

class Button : public engine::Node {
public:
    using Callback = std::function<void(Button*)>;

    // Squared distance, in points, a finger may travel from where it went down before a press
    // with cancelOnDrag gives way (about 12.2 points).
    static constexpr float kDragThreshold = 150.0f;
    static constexpr float kLongPressSeconds = 0.5f;

    void setTouchEnable(bool enable);

    virtual bool isTouchInside(engine::Touch* touch);
    virtual bool onTouchBegan(engine::Touch* touch, engine::Event* event);
    virtual void onTouchMoved(engine::Touch* touch, engine::Event* event);
    virtual void onTouchEnded(engine::Touch* touch, engine::Event* event);
    virtual void onTouchCancelled(engine::Touch* touch, engine::Event* event);
    virtual void beginTouchIn();
    virtual void moveInSight();
    virtual void moveOutSight();
    virtual void endTouchIn();
    virtual void processClick();
    virtual void processLongClick();
    virtual void beforeVisit() {}
    // Removes the button from its parent; while the button is being drawn, right after drawing.
    virtual void dismiss();

    void visit(engine::Renderer& renderer, const engine::AffineTransform& parentToWorld) override;

    engine::Touch* getTouchTaget() const { return touch_.get(); }
    engine::Touch* getTouchWhenClick() const { return clickTouch_.get(); }
    bool isPressed() const { return pressed_; }
    bool isInside() const { return inside_; }

    bool swallowTouches = true;
    bool cancelOnDrag = false;
    float marginTop = 20, marginRight = 20, marginLeft = 20, marginBottom = 20;
    ButtonDelegate* delegate = nullptr;
    Callback callbackClick;
    Callback callbackTouchIn;
    Callback callbackMoveInSight;
    Callback callbackMoveOutSight;
    Callback callbackTouchOut;

private:
    void updateTouch(float dt);
    void releaseTouch();
    // Ends the hold taken around a handler that may have dropped every other owner of the
    // button; true when it did, and the button is gone.
    bool dropHoldAndCheckLast();

    bool pressed_ = false;
    bool inside_ = false;
    float longPressTime_ = 0;
    bool clickPending_ = false;
    engine::RefPtr<engine::Touch> touch_;
    engine::RefPtr<engine::Touch> clickTouch_;
    bool dismissed_ = false;
    bool inVisit_ = false;
    engine::RefPtr<engine::EventListenerTouchOneByOne> listener_;
};
