#pragma once
// Database connections for a service whose requests run on several threads: a connection
// serves one request at a time, idle ones wait in the pool, and more are opened when all are
// busy (one per request thread at most, since a thread holds one at a time).
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "storage/database.h"

namespace server {

class DatabasePool {
public:
    using Opener = std::function<std::unique_ptr<Database>(std::string& error)>;

    // A borrowed connection, handed back to the pool when it goes.
    class Lease {
    public:
        Lease(DatabasePool& pool, std::unique_ptr<Database> database) : pool_(&pool), database_(std::move(database)) {}
        Lease(Lease&& other) noexcept = default;
        Lease& operator=(Lease&&) = delete;
        ~Lease() {
            if (database_) pool_->giveBack(std::move(database_));
        }
        Database& operator*() const { return *database_; }
        Database* operator->() const { return database_.get(); }

    private:
        DatabasePool* pool_;
        std::unique_ptr<Database> database_;
    };

    explicit DatabasePool(Opener open) : open_(std::move(open)) {}

    // A lease, or nullopt with error when no connection could be opened.
    std::optional<Lease> lease(std::string& error);

private:
    void giveBack(std::unique_ptr<Database> database);

    Opener open_;
    std::mutex mutex_;
    std::vector<std::unique_ptr<Database>> idle_;
};

}  // namespace server
