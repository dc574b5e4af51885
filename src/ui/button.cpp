/*
 * Turns one finger's touch into a press, a long press and a click. The claimed touch stays in
 * touch_ until it ends, is cancelled or gives way to a drag, and other touches are ignored
 * meanwhile. A press starts a per-frame update, which measures the hold and outlives the release
 * so that it can deliver the click the release queued. Click and long press handlers run under an
 * extra reference, because they may drop the button's last owner.
 */
#include "ui/button.h"

#include "core/sound_effect_helper.h"
#include "engine/actions/actions_instant.h"
#include "engine/input/event_dispatcher.h"
#include "engine/input/event_listener.h"
#include "engine/scene/director.h"
#include "engine/scene/scheduler.h"
#include "ui/node_visibility.h"

namespace {
constexpr const char* kUpdateTouchKey = "updateTouch";
// The hit area is never smaller than this on either axis, and grows by kHeldGrowth while held.
constexpr float kMinimumHitSide = 30;
constexpr float kHeldGrowth = 20;
// Only the first finger on the screen presses buttons. The platform numbers the mouse 0 and
// fingers from 1, so the first finger is touch 0 or the one touch on the screen.
bool isFirstFinger(const engine::Touch* touch)
{
    return touch->getId() == 0 || engine::Director::getInstance().getEventDispatcher()->getActiveTouchCount() == 1;
}

} // namespace

void Button::setTouchEnable(bool enable)
{
    // A cleanup (removal from the parent) unregisters the listener; enabling again brings it back.
    if (enable && (!listener_ || !listener_->isRegistered())) {
        listener_ = engine::EventListenerTouchOneByOne::create();
        listener_->onTouchBegan = [this](engine::Touch* t, engine::Event* e) { return onTouchBegan(t, e); };
        listener_->onTouchMoved = [this](engine::Touch* t, engine::Event* e) { onTouchMoved(t, e); };
        listener_->onTouchEnded = [this](engine::Touch* t, engine::Event* e) { onTouchEnded(t, e); };
        listener_->onTouchCancelled = [this](engine::Touch* t, engine::Event* e) { onTouchCancelled(t, e); };
        engine::Director::getInstance().getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener_, this);
    }
    if (!listener_) return;
    // Screens change swallowTouches after construction; the listener follows at the next call.
    listener_->setSwallowTouches(swallowTouches);
    listener_->setEnabled(enable);
}

bool Button::isTouchInside(engine::Touch* touch)
{
    const engine::Vec2 p = convertToNodeSpace(touch->getLocation());
    const engine::Size& size = getContentSize();
    const float width = marginLeft + size.width + marginRight;
    const float height = marginBottom + size.height + marginTop;
    // With the default margins a 40 wide button reaches from -20 to 60, and from -30 to 70 while
    // held. Without margins a 10 wide one is widened to 30, from -10 to 20.
    float extraX = width < kMinimumHitSide ? kMinimumHitSide - width : 0;
    float extraY = height < kMinimumHitSide ? kMinimumHitSide - height : 0;
    if (inside_) {
        extraX += kHeldGrowth;
        extraY += kHeldGrowth;
    }
    const engine::Rect area(-marginLeft - extraX * 0.5f, -marginBottom - extraY * 0.5f, width + extraX,
                            height + extraY);
    return area.containsPoint(p);
}

bool Button::onTouchBegan(engine::Touch* touch, engine::Event*)
{
    if (!isVisibleWithAncestors(this) || touch_ || !isFirstFinger(touch)) return false;
    if (!isTouchInside(touch)) return false;
    // Held by reference, so the pointer comparisons in the later handlers cannot match a new touch
    // at a reused address.
    touch_ = engine::RefPtr<engine::Touch>::share(touch);
    beginTouchIn();
    return true;
}

void Button::onTouchMoved(engine::Touch* touch, engine::Event* event)
{
    if (touch != touch_.get()) return;
    if (pressed_ && cancelOnDrag) {
        const engine::Vec2 d = touch->getLocation() - touch->getStartLocation();
        // Both sides are squared: 12 points of travel give 144 and keep the press, 13 give 169 and
        // end it. With touch_ dropped, the rest of the drag fails the first test above.
        if (d.x * d.x + d.y * d.y > kDragThreshold) {
            endTouchIn();
            releaseTouch();
            return;
        }
    }
    const bool nowInside = isTouchInside(touch);
    if (nowInside != inside_) {
        inside_ = nowInside;
        if (nowInside) {
            moveInSight();
        } else {
            moveOutSight();
        }
    }
    if (pressed_ && event) event->stopPropagation();
}

void Button::onTouchEnded(engine::Touch* touch, engine::Event*)
{
    if (!pressed_ || touch != touch_.get()) return;
    endTouchIn();
    releaseTouch();
    // endTouchIn has cleared inside_, so the release is measured against the area without the held
    // growth. A button hidden during the press queues no click.
    if (isVisibleWithAncestors(this) && isTouchInside(touch)) {
        clickTouch_ = engine::RefPtr<engine::Touch>::share(touch);
        clickPending_ = true;
    }
}

void Button::onTouchCancelled(engine::Touch* touch, engine::Event*)
{
    if (!pressed_ || touch != touch_.get()) return;
    endTouchIn();
    releaseTouch();
}

void Button::releaseTouch() { touch_.reset(); }

void Button::beginTouchIn()
{
    pressed_ = true;
    inside_ = true;
    longPressTime_ = 0;
    // endTouchIn leaves this update scheduled; updateTouch stops it itself once it finds the press
    // over.
    schedule([this](float dt) { updateTouch(dt); }, 0, kUpdateTouchKey);
    if (callbackTouchIn) callbackTouchIn(this);
}

void Button::moveInSight()
{
    // Coming back starts the count over: 0.3 s inside, a trip outside and 0.3 s more make no long
    // press.
    longPressTime_ = 0;
    if (callbackMoveInSight) callbackMoveInSight(this);
}

void Button::moveOutSight()
{
    if (callbackMoveOutSight) callbackMoveOutSight(this);
}

void Button::endTouchIn()
{
    pressed_ = false;
    inside_ = false;
    if (callbackTouchOut) callbackTouchOut(this);
}

void Button::processClick()
{
    if (delegate) delegate->buttonClicked(this);
    if (callbackClick) {
        callbackClick(this);
        SoundEffectHelper::shareSoundEffectHelper()->playbutton_click();
    }
}

void Button::processLongClick()
{
    if (delegate) delegate->buttonLongPressed(this);
}

bool Button::dropHoldAndCheckLast()
{
    // Read before release, which may destroy this object; 1 means the caller's hold is the last
    // one. On true the caller must return without touching a member.
    const bool last = getReferenceCount() == 1;
    release();
    return last;
}

void Button::updateTouch(float dt)
{
    if (!pressed_) unschedule(kUpdateTouchKey);
    if (clickPending_) {
        clickPending_ = false;
        retain();
        processClick();
        clickTouch_.reset();
        if (dropHoldAndCheckLast()) return;
    }
    if (pressed_ && inside_ && longPressTime_ < kLongPressSeconds) {
        longPressTime_ += dt;
        // The epsilon accepts summed frame times that land just short of 0.5. Storing the full
        // value then fails the outer test, so one stay inside gives one long press.
        if (longPressTime_ >= kLongPressSeconds - engine::Scheduler::TIME_EPSILON) {
            longPressTime_ = kLongPressSeconds;
            retain();
            processLongClick();
            if (dropHoldAndCheckLast()) return;
        }
    }
}

void Button::dismiss()
{
    if (!inVisit_) {
        removeFromParent();
        return;
    }
    // The removal is put off as an action so that the node does not leave its parent in the middle
    // of drawing. Until it runs, dismissed_ makes further calls during drawing do nothing and
    // keeps visit from drawing the button again.
    if (dismissed_) return;
    dismissed_ = true;
    runAction(engine::CallFunc::create([this] { removeFromParent(); }));
}

void Button::visit(engine::Renderer& renderer, const engine::AffineTransform& parentToWorld)
{
    if (dismissed_) return;
    inVisit_ = true;
    beforeVisit();
    engine::Node::visit(renderer, parentToWorld);
    inVisit_ = false;
}
