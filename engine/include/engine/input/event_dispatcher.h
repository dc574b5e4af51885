#pragma once
// Routes input and custom events to listeners. Order of hearing: fixed priorities below zero
// (lowest first), then listeners bound to nodes, the node drawn last first (ranked by walking
// the running scene in drawing order at dispatch time, hidden nodes included), then fixed
// priorities above zero. Only listeners of nodes that are running and not paused hear.
// Listeners may be added or removed from inside a callback: removed ones are not called again,
// added ones hear from the next event on.
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "engine/input/event_listener.h"
#include "engine/input/key_code.h"
#include "engine/input/touch.h"
#include "engine/scene/geometry.h"

namespace engine {

class Node;

class EventDispatcher {
public:
    using TouchPoints = std::vector<std::pair<int, Vec2>>;

    EventDispatcher() = default;
    EventDispatcher(const EventDispatcher&) = delete;
    EventDispatcher& operator=(const EventDispatcher&) = delete;

    // A listener can be registered once; the dispatcher keeps a reference to it.
    void addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node);
    // priority must not be 0, which is where the node-bound listeners hear.
    void addEventListenerWithFixedPriority(EventListener* listener, int priority);
    template <class T> void addEventListenerWithSceneGraphPriority(const RefPtr<T>& l, Node* node)
    {
        addEventListenerWithSceneGraphPriority(l.get(), node);
    }
    template <class T> void addEventListenerWithFixedPriority(const RefPtr<T>& l, int priority)
    {
        addEventListenerWithFixedPriority(l.get(), priority);
    }
    // Convenience: registers a custom listener at fixed priority 1 and returns it.
    EventListenerCustom* addCustomEventListener(const std::string& eventName,
                                                std::function<void(EventCustom*)> callback);

    void removeEventListener(EventListener* listener);
    void removeEventListenersForTarget(Node* node);
    void removeCustomEventListeners(const std::string& eventName);
    void removeAllEventListeners();

    void dispatchCustomEvent(const std::string& eventName, void* userData = nullptr);

    // Input entry points of the platform loop; points are in design units, y up. Unknown ids
    // in move/end/cancel and repeated ids in begin are ignored.
    void handleTouchesBegin(const TouchPoints& idsAndDesignPoints);
    void handleTouchesMove(const TouchPoints& idsAndDesignPoints);
    void handleTouchesEnd(const TouchPoints& idsAndDesignPoints);
    void handleTouchesCancel(const TouchPoints& idsAndDesignPoints);
    void handleKeyPressed(KeyCode key);
    void handleKeyReleased(KeyCode key);
    void handleTextInput(const std::string& utf8);
    void handleTextEditing(const std::string& composition);

    size_t getActiveTouchCount() const { return touches_.size(); }
    // Forgets every listener and touch in progress.
    void reset();

private:
    void add(EventListener* listener, Node* node, int priority);
    void unregister(EventListener* listener);
    std::vector<RefPtr<EventListener>> inHearingOrder(EventListener::Type type) const;
    static bool hears(const EventListener* listener);
    std::vector<Touch*> updateTouches(const TouchPoints& points);
    void dispatchTouches(EventTouch::EventCode code, const std::vector<Touch*>& touches);
    void forgetTouches(const std::vector<Touch*>& touches);
    void dispatchKey(KeyCode key, bool pressed);
    void dispatchText(const std::string& text, bool composing);

    std::vector<RefPtr<EventListener>> listeners_; // in registration order
    std::map<int, RefPtr<Touch>> touches_;
};

} // namespace engine
