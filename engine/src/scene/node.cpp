/*
 * A tree of nodes that place, tint and draw themselves relative to their parents. A parent holds
 * one reference to each child and keeps children_ sorted by z-order, then arrival, which is also
 * the drawing order. Opacity and colour are pushed down the tree when they change, while
 * transforms are computed on demand. Timers and actions live in the Director's scheduler and
 * action manager, filed under the node's address: onEnter resumes them, onExit pauses them and
 * cleanup drops them.
 */
#include "engine/scene/node.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/actions/action.h"
#include "engine/input/event_dispatcher.h"
#include "engine/log.h"
#include "engine/scene/director.h"
#include "engine/scene/scheduler.h"

namespace engine {
namespace {

// Ties in z-order are broken by the order of arrival, which only ever grows.
unsigned nextOrderOfArrival = 0;

float radians(float degrees) { return degrees * std::numbers::pi_v<float> / 180.0f; }

Scheduler& scheduler() { return *Director::getInstance().getScheduler(); }
ActionManager& actionManager() { return *Director::getInstance().getActionManager(); }

} // namespace

RefPtr<Node> Node::create() { return createWith<Node>(); }

Node::Node() = default;

// A child may outlive this node if someone else holds it, so its parent pointer is cleared before
// the release. The Director's services know this node only by its address, so its actions,
// callbacks and listeners must go before the memory does.
Node::~Node()
{
    for (Node* child : children_) {
        child->parent_ = nullptr;
        child->release();
    }
    children_.clear();
    Director& director = Director::getInstance();
    director.getActionManager()->removeAllActionsFromTarget(this);
    director.getScheduler()->unscheduleAllForTarget(this);
    director.getEventDispatcher()->removeEventListenersForTarget(this);
}

// --- children ---------------------------------------------------------------------------

void Node::addChild(Node* child) { addChild(child, child ? child->localZOrder_ : 0); }

void Node::addChild(Node* child, int localZOrder) { insertChild(child, localZOrder); }

void Node::addChild(Node* child, int localZOrder, int tag)
{
    // Set before the insertion, so that the child's onEnter already sees the tag. A null child
    // goes on to insertChild, which logs it.
    if (child) child->setTag(tag);
    insertChild(child, localZOrder);
}

void Node::addChild(Node* child, int localZOrder, const std::string& name)
{
    if (child) child->setName(name);
    insertChild(child, localZOrder);
}

void Node::insertChild(Node* child, int localZOrder)
{
    if (!child) {
        log("Node::addChild: null child");
        return;
    }
    if (child->parent_ || child == this) {
        log("Node::addChild: the child already has a parent");
        return;
    }
    // The parent's own reference, since children_ holds plain pointers. It is given back in
    // detachChild or in the destructor.
    child->retain();
    child->parent_ = this;
    child->localZOrder_ = localZOrder;
    child->orderOfArrival_ = nextOrderOfArrival++;
    placeInOrder(child);
    // Opacity and colour are settled before onEnter, so the child enters with the values it will
    // be drawn with. 255 and white are the neutral factors, used when this node does not cascade.
    child->updateDisplayedOpacity(cascadeOpacity_ ? displayedOpacity_ : 255);
    child->updateDisplayedColor(cascadeColor_ ? displayedColor_ : Color3B::WHITE);
    if (running_) child->onEnter();
    onChildrenChanged();
}

// Needs children_ to be sorted already, as it searches by halves. A child with a fresh order of
// arrival lands behind its equals: with z-orders 0, 0, 5 a new 0 goes to index 2.
void Node::placeInOrder(Node* child)
{
    auto at = std::upper_bound(children_.begin(), children_.end(), child, [](const Node* a, const Node* b) {
        return a->localZOrder_ != b->localZOrder_ ? a->localZOrder_ < b->localZOrder_
                                                  : a->orderOfArrival_ < b->orderOfArrival_;
    });
    children_.insert(at, child);
}

void Node::removeChild(Node* child, bool cleanup)
{
    if (!child || child->parent_ != this) return;
    detachChild(child, cleanup);
}

void Node::detachChild(Node* child, bool cleanup)
{
    // The callouts below may do anything to this node's children, so the child is found again
    // afterwards rather than trusted to keep its index.
    RefPtr<Node> hold = RefPtr<Node>::share(child);
    // Both callouts run while the child is still attached, so they can reach its parent. Without
    // cleanup the child keeps its actions and timers, paused, and can be added again later.
    if (running_) child->onExit();
    if (cleanup) child->cleanup();
    // A callout may have removed the child already. That inner call gave back the parent's
    // reference, and a second release here would be one too many.
    if (child->parent_ != this) return;
    auto it = std::find(children_.begin(), children_.end(), child);
    if (it == children_.end()) return;
    children_.erase(it);
    child->parent_ = nullptr;
    // Out of the tree, the node shows its own opacity and colour again.
    child->updateDisplayedOpacity(255);
    child->updateDisplayedColor(Color3B::WHITE);
    // Gives back the reference taken in insertChild; hold keeps the child alive until this method
    // returns.
    child->release();
    onChildrenChanged();
}

void Node::removeFromParentAndCleanup(bool cleanup)
{
    if (parent_) parent_->removeChild(this, cleanup);
}

void Node::removeAllChildrenWithCleanup(bool cleanup)
{
    // Walks a copy, because removeChild erases from children_.
    std::vector<Node*> copy = children_;
    for (Node* child : copy) removeChild(child, cleanup);
}

void Node::removeChildByTag(int tag, bool cleanup)
{
    if (Node* child = getChildByTag(tag)) removeChild(child, cleanup);
}

void Node::removeChildByName(const std::string& name, bool cleanup)
{
    if (Node* child = getChildByName(name)) removeChild(child, cleanup);
}

// Looks at direct children only. When several share the tag, the first in drawing order wins, so
// the one with the lowest z-order.
Node* Node::getChildByTag(int tag) const
{
    for (Node* child : children_)
        if (child->tag_ == tag) return child;
    return nullptr;
}

Node* Node::getChildByName(const std::string& name) const
{
    for (Node* child : children_)
        if (child->name_ == name) return child;
    return nullptr;
}

// With a parent the change has to go through reorderChild, which keeps the list sorted. Without
// one the value is just stored, and addChild(child) uses it later.
void Node::setLocalZOrder(int z)
{
    if (parent_)
        parent_->reorderChild(this, z);
    else
        localZOrder_ = z;
}

void Node::reorderChild(Node* child, int localZOrder)
{
    if (!child || child->parent_ != this) return;
    auto it = std::find(children_.begin(), children_.end(), child);
    // Taken out before its sort keys change, because placeInOrder relies on the remaining list
    // being in order. Setting the same z-order again still moves the child behind its equals.
    children_.erase(it);
    child->localZOrder_ = localZOrder;
    // A reordered child goes after the children already at its new z-order.
    child->orderOfArrival_ = nextOrderOfArrival++;
    placeInOrder(child);
    onChildrenChanged();
}

// --- placement --------------------------------------------------------------------------

void Node::setPosition(const Vec2& p) { position_ = p; }

void Node::setAnchorPoint(const Vec2& anchor) { anchorPoint_ = anchor; }

// The anchor is a fraction of the content size: (0.5, 0.5) on 100x40 is the point (50, 20).
Vec2 Node::getAnchorPointInPoints() const
{
    return {anchorPoint_.x * contentSize_.width, anchorPoint_.y * contentSize_.height};
}

void Node::setIgnoreAnchorPointForPosition(bool ignore) { ignoreAnchorPointForPosition_ = ignore; }

void Node::setContentSize(const Size& size) { contentSize_ = size; }

void Node::setScale(float s) { scaleX_ = scaleY_ = s; }

void Node::setScale(float sx, float sy)
{
    setScaleX(sx);
    setScaleY(sy);
}

void Node::setScaleX(float sx) { scaleX_ = sx; }

void Node::setScaleY(float sy) { scaleY_ = sy; }

void Node::setRotation(float degrees) { rotation3D_.z = degrees; }

void Node::setRotation3D(const Vec3& degrees) { rotation3D_ = degrees; }

// --- colour and opacity -----------------------------------------------------------------

void Node::setOpacity(uint8_t opacity)
{
    // realOpacity_ keeps what the caller asked for; the displayed value is derived from it, so a
    // parent's fade can be undone without loss.
    realOpacity_ = opacity;
    updateDisplayedOpacity(parent_ && parent_->cascadeOpacity_ ? parent_->displayedOpacity_ : 255);
}

void Node::updateDisplayedOpacity(uint8_t parentOpacity)
{
    // The product is computed as an int, so it cannot overflow a byte, and the division rounds
    // down: 128 under a parent showing 128 gives 16384 / 255 = 64.
    displayedOpacity_ = static_cast<uint8_t>(realOpacity_ * parentOpacity / 255);
    // With cascading off the children get the neutral 255 and show their own opacity.
    uint8_t passed = cascadeOpacity_ ? displayedOpacity_ : 255;
    for (Node* child : children_) child->updateDisplayedOpacity(passed);
}

void Node::setCascadeOpacityEnabled(bool enabled)
{
    if (cascadeOpacity_ == enabled) return;
    cascadeOpacity_ = enabled;
    // The node's own displayed opacity comes out the same; the call is there to hand the children
    // their new factor.
    updateDisplayedOpacity(parent_ && parent_->cascadeOpacity_ ? parent_->displayedOpacity_ : 255);
}

void Node::setColor(const Color3B& color)
{
    realColor_ = color;
    updateDisplayedColor(parent_ && parent_->cascadeColor_ ? parent_->displayedColor_ : Color3B::WHITE);
}

// Works like the opacity, channel by channel, with white as the factor that changes nothing.
void Node::updateDisplayedColor(const Color3B& parentColor)
{
    displayedColor_ = {static_cast<uint8_t>(realColor_.r * parentColor.r / 255),
                       static_cast<uint8_t>(realColor_.g * parentColor.g / 255),
                       static_cast<uint8_t>(realColor_.b * parentColor.b / 255)};
    Color3B passed = cascadeColor_ ? displayedColor_ : Color3B::WHITE;
    for (Node* child : children_) child->updateDisplayedColor(passed);
}

void Node::setCascadeColorEnabled(bool enabled)
{
    if (cascadeColor_ == enabled) return;
    cascadeColor_ = enabled;
    updateDisplayedColor(parent_ && parent_->cascadeColor_ ? parent_->displayedColor_ : Color3B::WHITE);
}

// --- spaces -----------------------------------------------------------------------------

AffineTransform Node::getNodeToParentTransform() const
{
    // A flat card turned about x, then y, then z (clockwise, y up), seen from the front without
    // perspective: the 2x2 part of the 3D rotation is all that remains.
    float cx = std::cos(radians(rotation3D_.x)), sx = std::sin(radians(rotation3D_.x));
    float cy = std::cos(radians(rotation3D_.y)), sy = std::sin(radians(rotation3D_.y));
    float cz = std::cos(radians(rotation3D_.z)), sz = std::sin(radians(rotation3D_.z));
    // Images of the unit x and y axes after the x and y turns.
    float xAxisX = cy, xAxisY = 0;
    // The x turn tips the y axis into depth by sx, and the y turn swings that depth into x, hence
    // sx * sy. The depth itself is dropped.
    float yAxisX = sx * sy, yAxisY = cx;
    // The z turn, clockwise: (x, y) -> (x cos + y sin, -x sin + y cos).
    float a = (cz * xAxisX + sz * xAxisY) * scaleX_;
    // (a, b) is where the unit x axis ends up and (c, d) the unit y axis. A z turn of 90 degrees
    // at scale 1 gives (0, -1) and (1, 0): x points down, which is clockwise with y up.
    float b = (-sz * xAxisX + cz * xAxisY) * scaleX_;
    float c = (cz * yAxisX + sz * yAxisY) * scaleY_;
    float d = (-sz * yAxisX + cz * yAxisY) * scaleY_;
    Vec2 anchor = getAnchorPointInPoints();
    // When the anchor is ignored, the position names the node's lower left corner as it lies
    // unturned and unscaled. Turning and scaling still happen about the anchor.
    Vec2 origin = ignoreAnchorPointForPosition_ ? position_ + anchor : position_;
    // The translation is chosen so that the anchor lands exactly on origin. With size 100x40,
    // anchor (0.5, 0.5), scale 2 and position (200, 100) it is (100, 60), and the anchor point
    // (50, 20) maps to 2 * 50 + 100 = 200 and 2 * 20 + 60 = 100.
    return {a, b, c, d, origin.x - (a * anchor.x + c * anchor.y), origin.y - (b * anchor.x + d * anchor.y)};
}

AffineTransform Node::getNodeToWorldTransform() const
{
    AffineTransform t = getNodeToParentTransform();
    // Each ancestor is multiplied on the left, so the node's own transform applies first and the
    // root's last. visit() builds the same product from the top down.
    for (const Node* p = parent_; p; p = p->parent_) t = p->getNodeToParentTransform() * t;
    return t;
}

Vec2 Node::convertToNodeSpace(const Vec2& worldPoint) const { return getWorldToNodeTransform().apply(worldPoint); }

Vec2 Node::convertToWorldSpace(const Vec2& nodePoint) const { return getNodeToWorldTransform().apply(nodePoint); }

// The AR pair measures node points from the anchor instead of from the node's origin.
Vec2 Node::convertToNodeSpaceAR(const Vec2& worldPoint) const
{
    return convertToNodeSpace(worldPoint) - getAnchorPointInPoints();
}

Vec2 Node::convertToWorldSpaceAR(const Vec2& nodePoint) const
{
    return convertToWorldSpace(nodePoint + getAnchorPointInPoints());
}

// In the parent's coordinates and from this node's content size alone; children that stick out do
// not count.
Rect Node::getBoundingBox() const
{
    return applyToRect(getNodeToParentTransform(), Rect(0, 0, contentSize_.width, contentSize_.height));
}

// --- life cycle -------------------------------------------------------------------------

void Node::onEnter()
{
    // Set before the children are visited, so a child added by one of their callbacks enters
    // through insertChild. The running_ test in the loop then keeps onEnter from running twice.
    running_ = true;
    // A node paused by pause() stays paused when it enters the tree; its children still enter.
    if (!paused_) {
        scheduler().resumeTarget(this);
        actionManager().resumeTarget(this);
    }
    std::vector<Node*> copy = children_;
    for (Node* child : copy) {
        RefPtr<Node> hold = RefPtr<Node>::share(child);
        if (child->parent_ == this && !child->running_) child->onEnter();
    }
}

// Only pauses the timers and actions, so a node that comes back carries on where it stopped.
// cleanup() is what removes them.
void Node::onExit()
{
    running_ = false;
    scheduler().pauseTarget(this);
    actionManager().pauseTarget(this);
    std::vector<Node*> copy = children_;
    for (Node* child : copy) {
        RefPtr<Node> hold = RefPtr<Node>::share(child);
        if (child->parent_ == this && child->running_) child->onExit();
    }
}

// Drops the actions, schedules and listeners of the whole subtree for good, whether or not the
// nodes are running.
void Node::cleanup()
{
    stopAllActions();
    scheduler().unscheduleAllForTarget(this);
    Director::getInstance().getEventDispatcher()->removeEventListenersForTarget(this);
    std::vector<Node*> copy = children_;
    for (Node* child : copy) {
        RefPtr<Node> hold = RefPtr<Node>::share(child);
        child->cleanup();
    }
}

// --- actions ----------------------------------------------------------------------------

Action* Node::runAction(Action* action)
{
    // The action starts in the paused state that targetsPaused() reports at this moment; later
    // changes arrive through onEnter, onExit, pause and resume.
    actionManager().addAction(action, this, targetsPaused());
    return action;
}

void Node::stopAllActions() { actionManager().removeAllActionsFromTarget(this); }

void Node::stopAction(Action* action) { actionManager().removeAction(action); }

void Node::stopActionByTag(int tag) { actionManager().removeActionByTag(tag, this); }

void Node::stopAllActionsByTag(int tag) { actionManager().removeAllActionsByTag(tag, this); }

Action* Node::getActionByTag(int tag) const { return actionManager().getActionByTag(tag, this); }

size_t Node::getNumberOfRunningActions() const { return actionManager().getNumberOfRunningActionsInTarget(this); }

// --- schedules --------------------------------------------------------------------------

void Node::scheduleUpdateWithPriority(int priority)
{
    // The callback holds a plain pointer to this node, which is why the destructor unschedules
    // everything filed under it.
    scheduler().scheduleUpdate(this, priority, targetsPaused(), [this](float dt) { update(dt); });
}

void Node::unscheduleUpdate() { scheduler().unscheduleUpdate(this); }

// The scheduler takes a non-const address but uses it here only to compare, so the cast changes
// nothing.
bool Node::isScheduledUpdate() const { return scheduler().isScheduledUpdate(const_cast<Node*>(this)); }

void Node::update(float) {}

// The key names the timer within this node: scheduling the same key again replaces the earlier
// timer.
void Node::schedule(std::function<void(float)> callback, float interval, unsigned repeat, float delay,
                    const std::string& key)
{
    scheduler().schedule(std::move(callback), this, interval, repeat, delay, targetsPaused(), key);
}

void Node::schedule(std::function<void(float)> callback, float interval, const std::string& key)
{
    schedule(std::move(callback), interval, REPEAT_FOREVER, 0, key);
}

void Node::scheduleOnce(std::function<void(float)> callback, float delay, const std::string& key)
{
    // A repeat of 0 means a single run. With a delay of 0 as well, it comes at the scheduler's
    // next update.
    schedule(std::move(callback), 0, 0, delay, key);
}

void Node::unschedule(const std::string& key) { scheduler().unschedule(key, this); }

bool Node::isScheduled(const std::string& key) const { return scheduler().isScheduled(key, const_cast<Node*>(this)); }

void Node::unscheduleAllCallbacks() { scheduler().unscheduleAllCallbacksForTarget(this); }

// Stops this node's own timers and actions, not those of its children. The flag outlasts leaving
// and entering the tree.
void Node::pause()
{
    paused_ = true;
    scheduler().pauseTarget(this);
    actionManager().pauseTarget(this);
}

void Node::resume()
{
    paused_ = false;
    // Outside a running tree only the flag is cleared; onEnter does the resuming later.
    if (!running_) return;
    scheduler().resumeTarget(this);
    actionManager().resumeTarget(this);
}

// --- drawing ----------------------------------------------------------------------------

void Node::visit(Renderer& renderer, const AffineTransform& parentToWorld)
{
    // An invisible node hides its whole subtree.
    if (!visible_) return;
    AffineTransform nodeToWorld = parentToWorld * getNodeToParentTransform();
    // By index, re-checking the bound each time: a child's drawing is allowed to change the list
    // (the deferred removal of a button is the usual case) without breaking the walk.
    size_t i = 0;
    // Children with a negative z-order are drawn first and so lie behind the node's own picture;
    // the second loop carries on from the same index with the rest.
    for (; i < children_.size() && children_[i]->localZOrder_ < 0; ++i) {
        // Keeps the child alive through its own visit, even if drawing it removes it from the
        // list.
        RefPtr<Node> hold = RefPtr<Node>::share(children_[i]);
        hold->visit(renderer, nodeToWorld);
    }
    draw(renderer, nodeToWorld);
    for (; i < children_.size(); ++i) {
        RefPtr<Node> hold = RefPtr<Node>::share(children_[i]);
        hold->visit(renderer, nodeToWorld);
    }
}

void Node::draw(Renderer&, const AffineTransform&) {}

} // namespace engine
