#pragma once
// Notifications between the connections of one process that share a SQLite file. SQLite has no
// LISTEN/NOTIFY of its own; with this, a single server process behaves towards itself exactly
// as server processes sharing a PostgreSQL database behave towards each other.
#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace server {

struct LocalNotification {
    std::string channel;
    std::string payload;
};

// What one connection has been sent and not yet polled.
class NotificationMailbox {
public:
    void subscribe(const std::string& channel);
    // Queued only when subscribed, so a listener never sees what was sent before it listened.
    void deliver(const LocalNotification& notification);
    // Everything queued, waiting up to timeoutMs for the first one when none is there.
    std::vector<LocalNotification> take(int timeoutMs);

private:
    std::mutex mutex_;
    std::condition_variable arrived_;
    std::set<std::string> channels_;
    std::deque<LocalNotification> queue_;
};

// Process-wide: mailboxes grouped by the database they belong to.
class LocalNotificationHub {
public:
    static LocalNotificationHub& instance();

    std::shared_ptr<NotificationMailbox> join(const std::string& database);
    void publish(const std::string& database, const LocalNotification& notification);

private:
    std::mutex mutex_;
    std::map<std::string, std::vector<std::weak_ptr<NotificationMailbox>>> mailboxes_;
};

}  // namespace server
