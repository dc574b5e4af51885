/*
 * Keeps the registered listeners and the locked touches in one shared manager. A widget that
 * claims a touch calls lockTouch there with itself as owner; the manager records the touch and
 * calls the lockTouch hook of the others, and unLockTouch undoes this the same way. The manager
 * only informs: dropping the touch is up to each listener's override.
 */
#include "ui/touch_all_at_once.h"

#include <algorithm>

TouchAllAtOnceListener::TouchAllAtOnceListener() { registerListener(); }

TouchAllAtOnceListener::~TouchAllAtOnceListener() { unRegisterListener(); }

void TouchAllAtOnceListener::registerListener()
{
    // The flag makes repeated calls harmless, so a listener that left early is not removed a
    // second time by its destructor.
    if (registered_) return;
    registered_ = true;
    TouchAllAtOnceManager::shareTouchAllAtOnceManager()->registerListener(this);
}

void TouchAllAtOnceListener::unRegisterListener()
{
    if (!registered_) return;
    registered_ = false;
    TouchAllAtOnceManager::shareTouchAllAtOnceManager()->unRegisterListener(this);
}

TouchAllAtOnceManager* TouchAllAtOnceManager::shareTouchAllAtOnceManager()
{
    // Never deleted, so listeners destroyed while the program exits can still unregister.
    static TouchAllAtOnceManager* instance = new TouchAllAtOnceManager();
    return instance;
}

void TouchAllAtOnceManager::registerListener(TouchAllAtOnceListener* listener) { listeners_.addObj(listener); }

void TouchAllAtOnceManager::unRegisterListener(TouchAllAtOnceListener* listener)
{
    listeners_.removeObj(listener, false);
}

void TouchAllAtOnceManager::tellOthers(TouchAllAtOnceListener* owner,
                                       void (TouchAllAtOnceListener::*tell)(engine::Touch*), engine::Touch* touch)
{
    // From the newest down, looking at the list again at every step: a listener that leaves
    // only shifts those after it, which have been told already.
    for (int32_t i = listeners_.count() - 1; i >= 0; i = std::min(i, listeners_.count()) - 1) {
        // If listeners 3 and 4 of five leave while 4 is being told, the count drops to 3 and
        // min(4, 3) - 1 continues at index 2.
        TouchAllAtOnceListener* listener = listeners_.at(i);
        if (listener != owner) (listener->*tell)(touch);
    }
}

void TouchAllAtOnceManager::lockTouch(engine::Touch* touch, TouchAllAtOnceListener* owner)
{
    // Recorded before the others are told, so isLock already answers true inside their hooks. The
    // shared reference keeps the touch alive while it is locked.
    locked_.push_back(engine::RefPtr<engine::Touch>::share(touch));
    tellOthers(owner, &TouchAllAtOnceListener::lockTouch, touch);
}

void TouchAllAtOnceManager::unLockTouch(engine::Touch* touch, TouchAllAtOnceListener* owner)
{
    auto it = std::find_if(locked_.begin(), locked_.end(), [touch](const auto& t) { return t.get() == touch; });
    // Removes one entry only: a touch locked twice stays locked until the second unlock. The
    // others are told even when no entry was found.
    if (it != locked_.end()) locked_.erase(it);
    tellOthers(owner, &TouchAllAtOnceListener::unLockTouch, touch);
}

bool TouchAllAtOnceManager::isLock(const engine::Touch* touch) const
{
    return std::any_of(locked_.begin(), locked_.end(), [touch](const auto& t) { return t.get() == touch; });
}
