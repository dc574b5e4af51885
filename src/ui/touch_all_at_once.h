#pragma once
// A process-wide registry through which a multi-touch widget can claim ("lock") a touch, so that
// the other registered widgets drop it. Listeners join when made and leave when destroyed.
#include <vector>

#include "core/ut_static_list.h"
#include "engine/input/touch.h"
#include "engine/ref.h"

class TouchAllAtOnceListener {
public:
    TouchAllAtOnceListener();
    TouchAllAtOnceListener(const TouchAllAtOnceListener&) = delete;
    TouchAllAtOnceListener& operator=(const TouchAllAtOnceListener&) = delete;
    virtual ~TouchAllAtOnceListener();
    // Another widget took the touch / let it go again.
    virtual void lockTouch(engine::Touch*) {}
    virtual void unLockTouch(engine::Touch*) {}

    void registerListener();
    void unRegisterListener();
    bool isRegistered() const { return registered_; }

private:
    bool registered_ = false;
};

class TouchAllAtOnceManager {
public:
    static TouchAllAtOnceManager* shareTouchAllAtOnceManager();

    void registerListener(TouchAllAtOnceListener* listener);
    void unRegisterListener(TouchAllAtOnceListener* listener);
    // Tells every other listener, the most recently registered first. Listeners may leave the
    // registry from inside the call.
    void lockTouch(engine::Touch* touch, TouchAllAtOnceListener* owner);
    void unLockTouch(engine::Touch* touch, TouchAllAtOnceListener* owner);
    bool isLock(const engine::Touch* touch) const;
    std::vector<engine::RefPtr<engine::Touch>> getListTouchLock() const { return locked_; }
    int32_t getListenerCount() const { return listeners_.count(); }

private:
    TouchAllAtOnceManager() = default;
    void tellOthers(TouchAllAtOnceListener* owner, void (TouchAllAtOnceListener::*tell)(engine::Touch*),
                    engine::Touch* touch);

    std::vector<engine::RefPtr<engine::Touch>> locked_;
    base::UTStaticList<TouchAllAtOnceListener> listeners_;
};
