#pragma once
// Listeners hold the callbacks the event dispatcher calls. A listener is registered either with
// a node (it hears while the node is running and not paused, in the node's drawing order) or with
// a fixed priority. Empty callbacks are simply skipped.
#include <functional>
#include <string>
#include <vector>

#include "engine/input/event.h"
#include "engine/ref.h"

namespace engine {

class EventDispatcher;

class EventListener : public Ref {
public:
    enum class Type { TOUCH_ONE_BY_ONE, TOUCH_ALL_AT_ONCE, KEYBOARD, TEXT_INPUT, CUSTOM };

    Type getType() const { return type_; }
    // A disabled listener hears nothing until enabled again.
    void setEnabled(bool enabled) { enabled_ = enabled; }
    bool isEnabled() const { return enabled_; }
    bool isRegistered() const { return registered_; }
    Node* getSceneGraphNode() const { return node_; }
    int getFixedPriority() const { return fixedPriority_; }

protected:
    explicit EventListener(Type type) : type_(type) {}

private:
    friend class EventDispatcher;
    Type type_;
    bool enabled_ = true;
    bool registered_ = false;
    Node* node_ = nullptr;
    int fixedPriority_ = 0;
};

// Sees each touch on its own. onTouchBegan claims the touch by returning true; only claimed
// touches reach onTouchMoved/Ended/Cancelled. With swallowing on, a claimed touch is not offered
// to the listeners after this one.
class EventListenerTouchOneByOne : public EventListener {
public:
    static RefPtr<EventListenerTouchOneByOne> create();
    EventListenerTouchOneByOne() : EventListener(Type::TOUCH_ONE_BY_ONE) {}

    void setSwallowTouches(bool swallow) { swallowTouches_ = swallow; }
    bool isSwallowTouches() const { return swallowTouches_; }
    bool hasClaimed(const Touch* touch) const;

    std::function<bool(Touch*, Event*)> onTouchBegan;
    std::function<void(Touch*, Event*)> onTouchMoved;
    std::function<void(Touch*, Event*)> onTouchEnded;
    std::function<void(Touch*, Event*)> onTouchCancelled;

private:
    friend class EventDispatcher;
    void claim(const Touch* touch) { claimed_.push_back(touch); }
    void unclaim(const Touch* touch);

    bool swallowTouches_ = false;
    std::vector<const Touch*> claimed_;
};

// Sees every touch of an event at once, except those swallowed by one-by-one listeners.
class EventListenerTouchAllAtOnce : public EventListener {
public:
    static RefPtr<EventListenerTouchAllAtOnce> create();
    EventListenerTouchAllAtOnce() : EventListener(Type::TOUCH_ALL_AT_ONCE) {}

    std::function<void(const std::vector<Touch*>&, Event*)> onTouchesBegan;
    std::function<void(const std::vector<Touch*>&, Event*)> onTouchesMoved;
    std::function<void(const std::vector<Touch*>&, Event*)> onTouchesEnded;
    std::function<void(const std::vector<Touch*>&, Event*)> onTouchesCancelled;
};

class EventListenerKeyboard : public EventListener {
public:
    static RefPtr<EventListenerKeyboard> create();
    EventListenerKeyboard() : EventListener(Type::KEYBOARD) {}

    std::function<void(KeyCode, Event*)> onKeyPressed;
    std::function<void(KeyCode, Event*)> onKeyReleased;
};

// Text typed while a text field has the keyboard: committed UTF-8 text, and the composition of
// an input method while it is under way.
class EventListenerTextInput : public EventListener {
public:
    static RefPtr<EventListenerTextInput> create();
    EventListenerTextInput() : EventListener(Type::TEXT_INPUT) {}

    std::function<void(const std::string& utf8)> onTextInput;
    std::function<void(const std::string& composition)> onTextEditing;
};

class EventListenerCustom : public EventListener {
public:
    static RefPtr<EventListenerCustom> create(const std::string& eventName,
                                              std::function<void(EventCustom*)> callback);
    EventListenerCustom() : EventListener(Type::CUSTOM) {}

    const std::string& getEventName() const { return eventName_; }
    std::function<void(EventCustom*)> onEvent;

private:
    std::string eventName_;
};

} // namespace engine
