/*
 * Creates the listener kinds through makeRef and manages the claimed touches of the one-by-one
 * listener.
 */
#include "engine/input/event_listener.h"

#include <algorithm>

namespace engine {

RefPtr<EventListenerTouchOneByOne> EventListenerTouchOneByOne::create() { return makeRef<EventListenerTouchOneByOne>(); }

bool EventListenerTouchOneByOne::hasClaimed(const Touch* touch) const
{
    // Compares pointers, not touch contents, so the caller has to pass the same Touch object that
    // was claimed.
    return std::find(claimed_.begin(), claimed_.end(), touch) != claimed_.end();
}

// Removes every entry equal to the pointer; a touch that was not claimed leaves the list as it
// was.
void EventListenerTouchOneByOne::unclaim(const Touch* touch) { std::erase(claimed_, touch); }

RefPtr<EventListenerTouchAllAtOnce> EventListenerTouchAllAtOnce::create() { return makeRef<EventListenerTouchAllAtOnce>(); }

RefPtr<EventListenerKeyboard> EventListenerKeyboard::create() { return makeRef<EventListenerKeyboard>(); }

RefPtr<EventListenerTextInput> EventListenerTextInput::create() { return makeRef<EventListenerTextInput>(); }

RefPtr<EventListenerCustom> EventListenerCustom::create(const std::string& eventName,
                                                        std::function<void(EventCustom*)> callback)
{
    auto listener = makeRef<EventListenerCustom>();
    listener->eventName_ = eventName;
    listener->onEvent = std::move(callback);
    return listener;
}

} // namespace engine
