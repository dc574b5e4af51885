/*
 * Passes messages between mailboxes that joined under the same database string. Publishing copies
 * a message to each live mailbox of the group, which queues it only when subscribed to the
 * channel, and take() empties that queue for the poller. The hub keeps weak pointers, so a mailbox
 * lives only as long as its users hold it.
 */
#include "storage/local_notifications.h"

#include <algorithm>
#include <chrono>

namespace server {

void NotificationMailbox::subscribe(const std::string& channel) {
    std::lock_guard lock(mutex_);
    channels_.insert(channel);
}

void NotificationMailbox::deliver(const LocalNotification& notification) {
    {
        std::lock_guard lock(mutex_);
        if (!channels_.contains(notification.channel)) return;
        queue_.push_back(notification);
    }
    arrived_.notify_all();
}

std::vector<LocalNotification> NotificationMailbox::take(int timeoutMs) {
    std::unique_lock lock(mutex_);
    if (queue_.empty() && timeoutMs > 0) {
        // The predicate guards against spurious wakeups; after a timeout the queue is still empty
        // and so is the returned vector.
        arrived_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [this] { return !queue_.empty(); });
    }
    std::vector<LocalNotification> taken(std::make_move_iterator(queue_.begin()),
                                         std::make_move_iterator(queue_.end()));
    queue_.clear();
    return taken;
}

LocalNotificationHub& LocalNotificationHub::instance() {
    static LocalNotificationHub hub;
    return hub;
}

std::shared_ptr<NotificationMailbox> LocalNotificationHub::join(const std::string& database) {
    auto mailbox = std::make_shared<NotificationMailbox>();
    std::lock_guard lock(mutex_);
    auto& group = mailboxes_[database];
    // Mailboxes of closed connections are removed here; publish() merely skips them.
    std::erase_if(group, [](const auto& weak) { return weak.expired(); });
    group.push_back(mailbox);
    return mailbox;
}

void LocalNotificationHub::publish(const std::string& database, const LocalNotification& notification) {
    std::vector<std::shared_ptr<NotificationMailbox>> receivers;
    {
        std::lock_guard lock(mutex_);
        auto group = mailboxes_.find(database);
        if (group == mailboxes_.end()) return;
        for (const auto& weak : group->second) {
            if (auto mailbox = weak.lock()) receivers.push_back(std::move(mailbox));
        }
    }
    // The hub lock is already released, so it is never held together with a mailbox's lock.
    for (const auto& mailbox : receivers) mailbox->deliver(notification);
}

}  // namespace server
