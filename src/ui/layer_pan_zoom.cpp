/*
 * Turns touches into the position and scale of a container node. Touches that begin inside the
 * view and are not locked go into tracked_. A move then runs moveStep, which pinches with the
 * first two of them or drags with a single one, and lets layoutContainer bring the content back
 * into the window. A touch that ends goes through the double-tap check before it is forgotten.
 * Touch code works on container_ alone; update eases the optional smooth_ node after it.
 */
#include "ui/layer_pan_zoom.h"

#include <algorithm>

#include "core/utilities.h"
#include "engine/input/event_dispatcher.h"
#include "engine/scene/director.h"
#include "ui/node_visibility.h"

namespace {

constexpr float kSmoothingMin = 1e-6f;

float squaredLength(engine::Vec2 v) { return v.x * v.x + v.y * v.y; }

// The touch logic guards against a point that the platform reports as never having moved, which
// arrives as the top-left corner of the view.
bool isUnsetInView(const engine::Vec2& designPoint)
{
    // Design points count y upwards, so in a view 640 high the top-left corner is (0, 640), and
    // 640 - 640 gives the 0 tested for.
    const float viewHeight = engine::Director::getInstance().getVisibleSize().height;
    return designPoint.x == 0 && viewHeight - designPoint.y == 0;
}

} // namespace

engine::RefPtr<LayerPanZoom> LayerPanZoom::create(const engine::Size& viewSize, const engine::Size& contentSize,
                                                  float minScale, float maxScale)
{
    auto layer = engine::makeRef<LayerPanZoom>();
    if (!layer->initWith(viewSize, contentSize, minScale, maxScale)) return nullptr;
    return layer;
}

bool LayerPanZoom::initWith(const engine::Size& viewSize, const engine::Size& contentSize, float minScale,
                            float maxScale)
{
    setContentSize(viewSize);
    setAnchorPoint({0, 0});
    auto container = engine::Node::create();
    container->setContentSize(contentSize);
    container->setAnchorPoint({0, 0});
    // Centres the content, whose anchor is its lower left corner: content 1000 wide in a window
    // 800 wide starts at x = -100.
    container->setPosition((viewSize.width - contentSize.width) * 0.5f, (viewSize.height - contentSize.height) * 0.5f);
    addChild(container);
    container_ = container.get();
    minScale_ = minScale;
    maxScale_ = maxScale;
    setTouchEnable(true);
    return true;
}

// The node is made on first demand with the container's present placement, so it has nothing to
// catch up with at first. Updates are scheduled here because the easing needs them.
engine::Node* LayerPanZoom::getContainerSmooth()
{
    if (smooth_) return smooth_;
    auto smooth = engine::Node::create();
    smooth->setContentSize(container_->getContentSize());
    smooth->setAnchorPoint({0, 0});
    smooth->setScale(container_->getScaleX(), container_->getScaleY());
    smooth->setPosition(container_->getPosition());
    addChild(smooth);
    smooth_ = smooth.get();
    scheduleUpdate();
    return smooth_;
}

void LayerPanZoom::setConfigAgain(const engine::Size& viewSize, const engine::Size& contentSize, float minScale,
                                  float maxScale)
{
    setContentSize(viewSize);
    container_->setContentSize(contentSize);
    minScale_ = minScale;
    maxScale_ = maxScale;
    // The smoothed node jumps to the container instead of gliding. The container keeps its
    // position and scale for now; the new limits apply at the next procesWhenZoom or
    // layoutContainer.
    if (smooth_) {
        smooth_->setContentSize(contentSize);
        smooth_->setScale(container_->getScaleX(), container_->getScaleY());
        smooth_->setPosition(container_->getPosition());
    }
}

// A fraction of 1 catches up in one update. The lower bound keeps it above zero, where the
// smoothed node would stand still.
void LayerPanZoom::setSmoothMove(float fraction) { smoothing_ = std::clamp(fraction, kSmoothingMin, 1.0f); }

void LayerPanZoom::update(float)
{
    if (!smooth_) return;
    // Each update covers the same share of what is left, whatever the time step: at 0.2 a gap of
    // 100 shrinks to 80, then to 64.
    const float scale = smooth_->getScaleX() + (container_->getScaleX() - smooth_->getScaleX()) * smoothing_;
    smooth_->setScale(scale);
    smooth_->setPosition(smooth_->getPosition() + (container_->getPosition() - smooth_->getPosition()) * smoothing_);
}

void LayerPanZoom::setTouchEnable(bool enable)
{
    // A listener that is no longer registered is replaced by a new one. Switching off merely
    // disables the listener, so switching on again does not register a second.
    if (enable && (!listener_ || !listener_->isRegistered())) {
        listener_ = engine::EventListenerTouchAllAtOnce::create();
        listener_->onTouchesBegan = [this](const std::vector<engine::Touch*>& t, engine::Event*) { onTouchesBegan(t); };
        listener_->onTouchesMoved = [this](const std::vector<engine::Touch*>& t, engine::Event* e) {
            onTouchesMoved(t, e);
        };
        listener_->onTouchesEnded = [this](const std::vector<engine::Touch*>& t, engine::Event*) {
            onTouchesEnded(t, false);
        };
        listener_->onTouchesCancelled = [this](const std::vector<engine::Touch*>& t, engine::Event*) {
            onTouchesEnded(t, true);
        };
        engine::Director::getInstance().getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener_, this);
    }
    if (listener_) listener_->setEnabled(enable);
}

bool LayerPanZoom::isTouchInside(engine::Touch* touch)
{
    const engine::Vec2 p = convertToNodeSpace(touch->getLocation());
    return engine::Rect(engine::Vec2(), getContentSize()).containsPoint(p);
}

// The locked touch leaves tracked_, so a pinch goes on as a drag with the finger that remains. A
// touch that is not tracked changes nothing.
void LayerPanZoom::lockTouch(engine::Touch* touch) { forget(touch); }

void LayerPanZoom::forget(engine::Touch* touch)
{
    tracked_.erase(std::remove_if(tracked_.begin(), tracked_.end(), [touch](const auto& t) { return t.get() == touch; }),
                   tracked_.end());
}

void LayerPanZoom::onTouchesBegan(const std::vector<engine::Touch*>& touches)
{
    if (!isVisibleWithAncestors(this)) return;
    TouchAllAtOnceManager* locks = TouchAllAtOnceManager::shareTouchAllAtOnceManager();
    for (engine::Touch* touch : touches) {
        if (locks->isLock(touch)) continue;
        // The reference keeps the touch object alive for as long as it is tracked.
        if (isTouchInside(touch)) tracked_.push_back(engine::RefPtr<engine::Touch>::share(touch));
    }
}

void LayerPanZoom::onTouchesMoved(const std::vector<engine::Touch*>&, engine::Event* event)
{
    if (!isVisibleWithAncestors(this)) return;
    // The placement is compared before and after the step, so the event is stopped only when the
    // content has changed. A drag below the threshold, or one held back at the edge, still reaches
    // other listeners.
    const engine::Vec2 position = container_->getPosition();
    const float scale = container_->getScaleX();
    moveStep();
    if ((container_->getPosition() != position || container_->getScaleX() != scale) && event) event->stopPropagation();
}

void LayerPanZoom::moveStep()
{
    if (checkInsideWhenMoving_) {
        // Runs backwards, so that erasing an entry does not shift those still to be checked.
        for (size_t i = tracked_.size(); i-- > 0;)
            if (!isTouchInside(tracked_[i].get())) tracked_.erase(tracked_.begin() + long(i));
    }
    if (tracked_.size() >= 2) {
        engine::Touch* a = tracked_[0].get();
        engine::Touch* b = tracked_[1].get();
        if (isUnsetInView(a->getPreviousLocation()) || isUnsetInView(b->getPreviousLocation())) return;
        pinch(a, b);
    } else if (tracked_.size() == 1) {
        engine::Touch* touch = tracked_[0].get();
        if (isUnsetInView(touch->getPreviousLocation())) return;
        if (!dragStarted_) {
            // Both sides are squared: a finger that is 20 across and 10 up from its start gives
            // 400 + 100 = 500, which is not yet enough.
            if (squaredLength(touch->getLocation() - touch->getStartLocation()) <= kFirstDragThreshold) return;
            dragStarted_ = true;
        }
        drag(touch);
    }
    layoutContainer();
}

void LayerPanZoom::pinch(engine::Touch* a, engine::Touch* b)
{
    const engine::Vec2 a0 = a->getPreviousLocation(), b0 = b->getPreviousLocation();
    const engine::Vec2 a1 = a->getLocation(), b1 = b->getLocation();
    const engine::Vec2 m0 = (a0 + b0) * 0.5f;
    const engine::Vec2 m1 = (a1 + b1) * 0.5f;
    const float before = (a0 - b0).length();
    // Two fingers that were on the same point give no ratio: the pinch only pans then.
    const float factor = before > 0 ? (a1 - b1).length() / before : 1.0f;
    // Fingers that go from 100 to 150 apart at scale 1 ask for 1.5, which procesWhenZoom holds
    // within the limits. The pan by the midpoint's own shift comes afterwards, because the
    // conversion here needs the container's placement before it.
    procesWhenZoom(container_->convertToNodeSpace(m1), container_->getScaleX() * factor);
    if (m1 != m0) container_->setPosition(container_->getPosition() + (m1 - m0));
}

void LayerPanZoom::drag(engine::Touch* touch)
{
    container_->setPosition(container_->getPosition() + (touch->getLocation() - touch->getPreviousLocation()) * moveSpeed_);
}

void LayerPanZoom::procesWhenZoom(const engine::Vec2& point, float scale)
{
    const float s = scale < minScale_ ? minScale_ : std::min(scale, maxScale_);
    const float s0 = container_->getScaleX();
    container_->setScale(s);
    // At a limit the scale stays as it was, and so must the position, or the content would creep
    // while the fingers go on spreading.
    if (s == s0) return;
    const engine::Vec2 anchor = container_->getAnchorPoint();
    const engine::Size size = container_->getContentSize();
    // Takes back the distance by which the scaling pushes the point away. With anchor 0, going
    // from scale 1 to 2 about x = 100 moves the container by -100, and the point is still 100 from
    // the old origin: -100 + 2 * 100.
    container_->setPosition(container_->getPosition() - engine::Vec2((point.x - anchor.x * size.width) * (s - s0),
                                                                     (point.y - anchor.y * size.height) * (s - s0)));
}

void LayerPanZoom::layoutContainer()
{
    const engine::Size window = getContentSize();
    const engine::Size content = container_->getContentSize();
    const engine::Vec2 anchor = container_->getAnchorPoint();
    engine::Vec2 position = container_->getPosition();
    // Handles one axis. Content that is no larger than the window is centred; larger content is
    // moved just far enough to close a gap at either side. With 1000 in a window of 800, a
    // position of 30 goes to 0, and -300, which ends at 700, goes to -200.
    auto fit = [](float& pos, float scaled, float anchorPart, float windowSide) {
        const float low = pos - scaled * anchorPart;
        const float high = low + scaled;
        if (scaled <= windowSide) {
            pos = (windowSide - scaled) * 0.5f;
        } else if (low > 0) {
            pos -= low;
        } else if (high < windowSide) {
            pos += windowSide - high;
        }
    };
    fit(position.x, content.width * container_->getScaleX(), anchor.x, window.width);
    fit(position.y, content.height * container_->getScaleY(), anchor.y, window.height);
    container_->setPosition(position);
}

void LayerPanZoom::doubleTapCheck(engine::Touch* touch)
{
    const engine::Vec2 p = touch->getLocation();
    const int64_t now = Utilities::getCurrentMicroseconds();
    // A tap that is too late or too far away is not thrown away: it becomes the first tap of a
    // possible next pair.
    if (lastTapMs_ < 0 || now - lastTapMs_ > kDoubleTapMs || squaredLength(lastTapLocation_ - p) > kDoubleTapDistance) {
        lastTapMs_ = now;
        lastTapLocation_ = p;
        return;
    }
    // The exact comparison works because procesWhenZoom stores minScale_ itself when it reaches
    // the limit. From any scale in between, the first double tap goes to the smallest.
    const float target = container_->getScaleX() == minScale_ ? maxScale_ : minScale_;
    procesWhenZoom(container_->convertToNodeSpace(p), target);
    layoutContainer();
    // Forgets the pair, so a third quick tap starts a new one instead of toggling the zoom back.
    lastTapMs_ = -1;
}

void LayerPanZoom::onTouchesEnded(const std::vector<engine::Touch*>& touches, bool cancelled)
{
    for (engine::Touch* touch : touches) {
        // Touches that began outside, were locked or were dropped while moving are not in tracked_
        // and cannot count as taps.
        const bool isTracked =
            std::any_of(tracked_.begin(), tracked_.end(), [touch](const auto& t) { return t.get() == touch; });
        if (!isTracked) continue;
        // A cancelled touch is forgotten without counting as a tap. The touch is forgotten even
        // when the layer is hidden, so no finger stays behind to turn the next drag into a pinch.
        if (!cancelled && isVisibleWithAncestors(this)) doubleTapCheck(touch);
        forget(touch);
    }
}
