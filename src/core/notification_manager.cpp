#include "core/notification_manager.h"

#include "engine/ref.h"

namespace {
NotificationManager* instance = nullptr;
}

NotificationListener::NotificationListener() { registerListener(); }

NotificationListener::~NotificationListener() { unRegisterListener(); }

void NotificationListener::performListener(const TNOTIFICATION&, engine::Ref*) {}

void NotificationListener::registerListener()
{
    if (registered_) return;
    registered_ = true;
    NotificationManager::shareNotificationManager()->registerListener(this);
}

void NotificationListener::unRegisterListener()
{
    if (!registered_) return;
    registered_ = false;
    if (NotificationManager::isHasInit()) NotificationManager::shareNotificationManager()->unRegisterListener(this);
}

NotificationManager* NotificationManager::shareNotificationManager()
{
    if (instance == nullptr) instance = new NotificationManager();
    return instance;
}

bool NotificationManager::isHasInit() { return instance != nullptr; }

void NotificationManager::destroyForTests()
{
    delete instance;
    instance = nullptr;
}

NotificationManager::NotificationManager() : listeners_(new base::UTStaticList<NotificationListener>()) {}

NotificationManager::~NotificationManager()
{
    // Receivers outlive the bus; clear their flags so they do not reach back into it.
    for (int32_t i = listeners_->count() - 1; i >= 0; --i) listeners_->at(i)->unRegisterListener();
    listeners_->clearData(false);
    delete listeners_;
}

void NotificationManager::registerListener(NotificationListener* listener) { listeners_->addObj(listener); }

void NotificationManager::unRegisterListener(NotificationListener* listener)
{
    listeners_->removeObj(listener, false);
}

void NotificationManager::postNotification(const TNOTIFICATION& kind, engine::Ref* payload)
{
    if (listeners_->count() == 0) return;
    if (payload) payload->retain();
    // Walking down and re-reading the count lets a receiver leave (or join) mid-post: the
    // lower slots are each still called once, and a newcomer waits for the next post.
    for (int32_t i = listeners_->count() - 1; i >= 0; --i) {
        if (i >= listeners_->count()) continue;
        listeners_->at(i)->performListener(kind, payload);
    }
    if (payload) payload->release();
}
