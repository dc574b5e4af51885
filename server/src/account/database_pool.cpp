/*
 * Reuses the connection returned last and opens another only when none is idle.
 */
#include "account/database_pool.h"

namespace server {

std::optional<DatabasePool::Lease> DatabasePool::lease(std::string& error) {
    {
        std::lock_guard lock(mutex_);
        if (!idle_.empty()) {
            auto database = std::move(idle_.back());
            idle_.pop_back();
            return Lease(*this, std::move(database));
        }
    }
    // Opened outside the lock, so a slow connect holds up no other thread; open_ may therefore run
    // on several threads at once.
    auto database = open_(error);
    if (!database) return std::nullopt;
    return Lease(*this, std::move(database));
}

void DatabasePool::giveBack(std::unique_ptr<Database> database) {
    std::lock_guard lock(mutex_);
    idle_.push_back(std::move(database));
}

}  // namespace server
