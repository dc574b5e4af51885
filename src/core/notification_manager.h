#pragma once
// The synchronous notification bus. A post calls every registered receiver, the most recently
// registered first, before it returns; each receiver looks at the kind and ignores the rest.
#include "core/ut_static_list.h"

namespace engine {
class Ref;
}

enum TNOTIFICATION : int32_t {
    NOTIFY_DATA_RESPONSE = 2,
    NOTIFY_LOGIN = 4,
    NOTIFY_SOCKET_MESSAGE = 5,
    NOTIFY_USER_INFO = 6,
    NOTIFY_ENTER_BACKGROUND = 8,
    NOTIFY_ENTER_FOREGROUND = 9,
    NOTIFY_PING = 10,
};

enum LOGIN_NOTIFICATION_COMMAND : int32_t {
    LOGIN_CONNECTED = 1,
    LOGIN_SOCKET_CLOSED = 2,
    LOGIN_WELCOME = 3,
    LOGIN_LOGGED_OUT = 4,
    LOGIN_RECONNECTED = 5,
    LOGIN_DATA_LOADED = 6,
};

class NotificationListener {
public:
    NotificationListener();
    NotificationListener(const NotificationListener&) = delete;
    NotificationListener& operator=(const NotificationListener&) = delete;
    virtual ~NotificationListener();
    virtual void performListener(const TNOTIFICATION& kind, engine::Ref* payload);

    void registerListener();
    void unRegisterListener();
    bool isRegistered() const { return registered_; }

private:
    bool registered_ = false;
};

class NotificationManager {
public:
    static NotificationManager* shareNotificationManager();
    static bool isHasInit();

    void postNotification(const TNOTIFICATION& kind, engine::Ref* payload = nullptr);
    void registerListener(NotificationListener* listener);
    void unRegisterListener(NotificationListener* listener);
    const base::UTStaticList<NotificationListener>& listeners() const { return *listeners_; }

    // Only tests tear the bus down; in the game it lives until the process ends.
    static void destroyForTests();

private:
    NotificationManager();
    ~NotificationManager();
    base::UTStaticList<NotificationListener>* listeners_;
};
