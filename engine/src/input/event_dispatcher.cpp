/*
 * Delivers touch, key, text and custom events to registered listeners. Each dispatch builds an
 * event, takes a sorted copy of the listeners of one type, and calls those that may still hear
 * until the event is stopped. Because the copy holds references, handlers may add or remove
 * listeners while it is walked: a removed one is skipped, and an added one is not in that copy.
 * Touches carry state between calls: touches_ holds the open ones, and a one-by-one listener that
 * claims a touch at its beginning receives the moves and the end.
 */
#include "engine/input/event_dispatcher.h"

#include <algorithm>

#include "engine/log.h"
#include "engine/scene/director.h"
#include "engine/scene/node.h"
#include "engine/scene/scene.h"

namespace engine {
namespace {

// Numbers every node of the subtree in drawing order, hidden ones included: a listener of a
// hidden node still hears (it decides itself whether to act), and its rank must be right when
// the node shows again.
void rankInDrawingOrder(Node* node, int& next)
{
    const std::vector<Node*>& children = node->getChildren();
    size_t i = 0;
    // Relies on the children being sorted by local z order, since the loop stops at the first one
    // that is not negative. With next at 1, leaf children at -1, 0 and 2 get 1, 3 and 4, and the
    // node itself gets 2.
    for (; i < children.size() && children[i]->getLocalZOrder() < 0; ++i) rankInDrawingOrder(children[i], next);
    node->setEventPriorityIndex(next++);
    for (; i < children.size(); ++i) rankInDrawingOrder(children[i], next);
}

// Keeps the listener's node alive while its callback runs, so that a handler which removes its
// own node finishes normally, and tells the event whose listener is speaking.
class CallScope {
public:
    CallScope(Event& event, EventListener* listener)
        : hold_(RefPtr<Node>::share(listener->getSceneGraphNode()))
    {
        event.setCurrentTarget(hold_.get());
    }

private:
    RefPtr<Node> hold_;
};

} // namespace

void EventDispatcher::add(EventListener* listener, Node* node, int priority)
{
    if (!listener) return;
    // A listener can be registered only once at a time. A second attempt leaves its first node and
    // priority in place; a duplicate entry would be called twice per event.
    if (listener->registered_) {
        log("EventDispatcher: listener already registered");
        return;
    }
    listener->registered_ = true;
    listener->node_ = node;
    listener->fixedPriority_ = priority;
    listeners_.push_back(RefPtr<EventListener>::share(listener));
}

void EventDispatcher::addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node)
{
    if (!node) {
        log("EventDispatcher: scene-graph listener without a node");
        return;
    }
    // The 0 plays no part in the order, because listeners with a node are sorted by the node's
    // drawing rank.
    add(listener, node, 0);
}

void EventDispatcher::addEventListenerWithFixedPriority(EventListener* listener, int priority)
{
    if (priority == 0) {
        log("EventDispatcher: fixed priority 0 is reserved for scene-graph listeners");
        return;
    }
    add(listener, nullptr, priority);
}

EventListenerCustom* EventDispatcher::addCustomEventListener(const std::string& eventName,
                                                             std::function<void(EventCustom*)> callback)
{
    auto listener = EventListenerCustom::create(eventName, std::move(callback));
    addEventListenerWithFixedPriority(listener, 1);
    // The plain pointer outlives the local reference because listeners_ holds one. Once the
    // listener is removed, a caller who has not taken a reference must not use it.
    return listener.get();
}

void EventDispatcher::unregister(EventListener* listener)
{
    // Clearing the flag also silences the listener in a dispatch already under way, because hears
    // checks it before each callback, and lets it be registered again.
    listener->registered_ = false;
    listener->node_ = nullptr;
}

void EventDispatcher::removeEventListener(EventListener* listener)
{
    auto it = std::find_if(listeners_.begin(), listeners_.end(),
                           [listener](const RefPtr<EventListener>& l) { return l.get() == listener; });
    if (it == listeners_.end()) return;
    // The list may hold the last reference, so this one keeps the listener alive until it is
    // unregistered.
    RefPtr<EventListener> keep = *it;
    listeners_.erase(it);
    unregister(keep.get());
}

void EventDispatcher::removeEventListenersForTarget(Node* node)
{
    if (!node) return;
    // Holds the listeners through the erase; their state is cleared only once the list is complete
    // again.
    std::vector<RefPtr<EventListener>> removed;
    std::erase_if(listeners_, [&](const RefPtr<EventListener>& l) {
        if (l->node_ != node) return false;
        removed.push_back(l);
        return true;
    });
    for (auto& l : removed) unregister(l.get());
}

void EventDispatcher::removeCustomEventListeners(const std::string& eventName)
{
    std::vector<RefPtr<EventListener>> removed;
    std::erase_if(listeners_, [&](const RefPtr<EventListener>& l) {
        if (l->type_ != EventListener::Type::CUSTOM) return false;
        // The cast is valid only because the type was tested first.
        if (static_cast<EventListenerCustom*>(l.get())->getEventName() != eventName) return false;
        removed.push_back(l);
        return true;
    });
    for (auto& l : removed) unregister(l.get());
}

void EventDispatcher::removeAllEventListeners()
{
    std::vector<RefPtr<EventListener>> removed;
    // The swap empties the list before any listener is unregistered or released.
    removed.swap(listeners_);
    for (auto& l : removed) unregister(l.get());
}

void EventDispatcher::reset()
{
    removeAllEventListeners();
    // Later moves and ends of the forgotten touches are ignored, since updateTouches no longer
    // finds their ids.
    touches_.clear();
}

// Asked right before each callback, not when the list is built, because an earlier handler may
// have removed or disabled the listener or paused its node. A listener without a node depends on
// its own flags alone.
bool EventDispatcher::hears(const EventListener* listener)
{
    if (!listener->registered_ || !listener->enabled_) return false;
    const Node* node = listener->node_;
    return !node || (node->isRunning() && !node->isPaused());
}

std::vector<RefPtr<EventListener>> EventDispatcher::inHearingOrder(EventListener::Type type) const
{
    std::vector<RefPtr<EventListener>> selected;
    bool anyNode = false;
    for (const auto& l : listeners_)
        if (l->type_ == type) {
            selected.push_back(l);
            anyNode = anyNode || l->node_;
        }
    // Ranking walks the whole running scene, so it is skipped when no selected listener has a
    // node. Ranks are renewed on each call because nodes may have moved since the last one.
    if (anyNode) {
        if (Node* scene = Director::getInstance().getRunningScene()) {
            int next = 1;
            rankInDrawingOrder(scene, next);
        }
    }
    // Fixed negative, then nodes drawn last first, then fixed positive; stable keeps the
    // registration order among equals.
    auto band = [](const EventListener* l) { return l->node_ ? 1 : (l->fixedPriority_ < 0 ? 0 : 2); };
    std::stable_sort(selected.begin(), selected.end(), [&](const RefPtr<EventListener>& a, const RefPtr<EventListener>& b) {
        // A listener fixed at -2, nodes ranked 9 and 4, and listeners fixed at 1 and 3 are called
        // in just that order.
        int ba = band(a.get()), bb = band(b.get());
        if (ba != bb) return ba < bb;
        if (ba == 1) return a->node_->getEventPriorityIndex() > b->node_->getEventPriorityIndex();
        return a->fixedPriority_ < b->fixedPriority_;
    });
    return selected;
}

// Moves the known touches and returns them; ids that never began or have already ended are left
// out. The pointers are borrowed from touches_ and hold only while the entries stay there.
std::vector<Touch*> EventDispatcher::updateTouches(const TouchPoints& points)
{
    std::vector<Touch*> touches;
    for (const auto& [id, location] : points) {
        auto it = touches_.find(id);
        if (it == touches_.end()) continue;
        it->second->moveTo(location);
        touches.push_back(it->second.get());
    }
    return touches;
}

void EventDispatcher::handleTouchesBegin(const TouchPoints& idsAndDesignPoints)
{
    std::vector<Touch*> touches;
    for (const auto& [id, location] : idsAndDesignPoints) {
        // A second begin for an open id is ignored and does not move the touch.
        if (touches_.count(id)) continue;
        auto touch = makeRef<Touch>(id, location);
        // The plain pointer is taken before the reference moves into the map, which then keeps the
        // touch alive.
        touches.push_back(touch.get());
        touches_[id] = std::move(touch);
    }
    if (!touches.empty()) dispatchTouches(EventTouch::EventCode::BEGAN, touches);
}

void EventDispatcher::handleTouchesMove(const TouchPoints& idsAndDesignPoints)
{
    std::vector<Touch*> touches = updateTouches(idsAndDesignPoints);
    if (!touches.empty()) dispatchTouches(EventTouch::EventCode::MOVED, touches);
}

void EventDispatcher::handleTouchesEnd(const TouchPoints& idsAndDesignPoints)
{
    std::vector<Touch*> touches = updateTouches(idsAndDesignPoints);
    if (touches.empty()) return;
    // The touches are forgotten only after the dispatch, which needs the claims to find the
    // listeners that hear the end.
    dispatchTouches(EventTouch::EventCode::ENDED, touches);
    forgetTouches(touches);
}

void EventDispatcher::handleTouchesCancel(const TouchPoints& idsAndDesignPoints)
{
    std::vector<Touch*> touches = updateTouches(idsAndDesignPoints);
    if (touches.empty()) return;
    dispatchTouches(EventTouch::EventCode::CANCELLED, touches);
    forgetTouches(touches);
}

void EventDispatcher::forgetTouches(const std::vector<Touch*>& touches)
{
    // Also those who did not hear the end (the dispatch stopped early, or they were disabled):
    // a claim must not outlive its touch.
    for (Touch* touch : touches) {
        for (auto& l : listeners_)
            if (l->type_ == EventListener::Type::TOUCH_ONE_BY_ONE)
                static_cast<EventListenerTouchOneByOne*>(l.get())->unclaim(touch);
        // Comes after the claims are dropped, because erasing may release the touch that unclaim
        // still needs.
        touches_.erase(touch->getId());
    }
}

// Works in two stages: each touch is offered on its own to the one-by-one listeners, then those
// nobody swallowed go together to the all-at-once listeners.
void EventDispatcher::dispatchTouches(EventTouch::EventCode code, const std::vector<Touch*>& touches)
{
    // The touches stay alive for the whole dispatch, whatever the handlers do.
    std::vector<RefPtr<Touch>> keep;
    for (Touch* t : touches) keep.push_back(RefPtr<Touch>::share(t));

    EventTouch event(code, touches);
    std::vector<Touch*> notSwallowed;
    auto oneByOne = inHearingOrder(EventListener::Type::TOUCH_ONE_BY_ONE);
    for (Touch* touch : touches) {
        bool swallowed = false;
        for (auto& l : oneByOne) {
            auto* listener = static_cast<EventListenerTouchOneByOne*>(l.get());
            if (!hears(listener)) continue;
            bool claimed = listener->hasClaimed(touch);
            // At the beginning each listener with a callback is asked, and its return value
            // decides the claim. In the later phases only those that claimed the touch are called.
            if (code == EventTouch::EventCode::BEGAN) {
                if (!listener->onTouchBegan) continue;
                CallScope scope(event, listener);
                claimed = listener->onTouchBegan(touch, &event);
                // The handler may have removed its own listener. A claim made then would not be
                // cleared by forgetTouches, which visits only registered listeners.
                if (claimed && listener->registered_) listener->claim(touch);
            } else if (claimed) {
                CallScope scope(event, listener);
                // The claim ends before the callback runs, but the local flag stays true, so the
                // swallow test below still applies to the end of the touch.
                if (code != EventTouch::EventCode::MOVED) listener->unclaim(touch);
                auto& callback = code == EventTouch::EventCode::MOVED   ? listener->onTouchMoved
                                 : code == EventTouch::EventCode::ENDED ? listener->onTouchEnded
                                                                        : listener->onTouchCancelled;
                if (callback) callback(touch, &event);
            }
            // Stopping the event ends everything: the remaining listeners, the remaining touches
            // and the all-at-once stage.
            if (event.isStopped()) return;
            // Swallowing needs a claim as well. If touch 1 is swallowed and touch 2 is not, later
            // one-by-one listeners see only touch 2, and so does the second stage.
            if (claimed && listener->isSwallowTouches()) {
                swallowed = true;
                break;
            }
        }
        if (!swallowed) notSwallowed.push_back(touch);
    }
    if (notSwallowed.empty()) return;

    EventTouch allEvent(code, notSwallowed);
    // This order is taken after the first stage, so it reflects listeners and nodes that its
    // handlers added or removed.
    for (auto& l : inHearingOrder(EventListener::Type::TOUCH_ALL_AT_ONCE)) {
        auto* listener = static_cast<EventListenerTouchAllAtOnce*>(l.get());
        if (!hears(listener)) continue;
        auto& callback = code == EventTouch::EventCode::BEGAN   ? listener->onTouchesBegan
                         : code == EventTouch::EventCode::MOVED ? listener->onTouchesMoved
                         : code == EventTouch::EventCode::ENDED ? listener->onTouchesEnded
                                                                : listener->onTouchesCancelled;
        if (!callback) continue;
        CallScope scope(allEvent, listener);
        callback(notSwallowed, &allEvent);
        if (allEvent.isStopped()) return;
    }
}

void EventDispatcher::handleKeyPressed(KeyCode key) { dispatchKey(key, true); }

void EventDispatcher::handleKeyReleased(KeyCode key) { dispatchKey(key, false); }

void EventDispatcher::dispatchKey(KeyCode key, bool pressed)
{
    EventKeyboard event(key, pressed);
    for (auto& l : inHearingOrder(EventListener::Type::KEYBOARD)) {
        auto* listener = static_cast<EventListenerKeyboard*>(l.get());
        auto& callback = pressed ? listener->onKeyPressed : listener->onKeyReleased;
        // A listener without the matching callback is passed over and does not keep the key from
        // those after it.
        if (!hears(listener) || !callback) continue;
        CallScope scope(event, listener);
        callback(key, &event);
        if (event.isStopped()) return;
    }
}

void EventDispatcher::handleTextInput(const std::string& utf8) { dispatchText(utf8, false); }

void EventDispatcher::handleTextEditing(const std::string& composition) { dispatchText(composition, true); }

void EventDispatcher::dispatchText(const std::string& text, bool composing)
{
    EventTextInput event(text, composing);
    for (auto& l : inHearingOrder(EventListener::Type::TEXT_INPUT)) {
        auto* listener = static_cast<EventListenerTextInput*>(l.get());
        // Composition text that is still being edited and finished input go to separate callbacks,
        // which receive the text alone.
        auto& callback = composing ? listener->onTextEditing : listener->onTextInput;
        if (!hears(listener) || !callback) continue;
        CallScope scope(event, listener);
        callback(text);
        if (event.isStopped()) return;
    }
}

// The handlers run before this returns, so userData need not live longer unless one of them keeps
// it. A handler may dispatch again, since each call has its own event and list.
void EventDispatcher::dispatchCustomEvent(const std::string& eventName, void* userData)
{
    EventCustom event(eventName, userData);
    for (auto& l : inHearingOrder(EventListener::Type::CUSTOM)) {
        auto* listener = static_cast<EventListenerCustom*>(l.get());
        // The list holds custom listeners of all names, so the name is compared here.
        if (!hears(listener) || !listener->onEvent || listener->getEventName() != eventName) continue;
        CallScope scope(event, listener);
        listener->onEvent(&event);
        if (event.isStopped()) return;
    }
}

} // namespace engine
