/*
 * Keeps two tables under one mutex: connections_ owns the open connections, while players_ only
 * points weakly at the one that holds each name. A connection enters through add, may take a name
 * through claim and leaves through remove. Lookups hand out shared pointers, so callers can use a
 * connection after the lock is released.
 */
#include "socket/session_registry.h"

namespace server {

void SessionRegistry::add(const std::shared_ptr<GameConnection>& connection)
{
    std::lock_guard<std::mutex> guard(lock_);
    connections_.insert(connection);
}

void SessionRegistry::remove(const std::shared_ptr<GameConnection>& connection, const std::string& player)
{
    std::lock_guard<std::mutex> guard(lock_);
    connections_.erase(connection);
    if (player.empty()) return;
    auto found = players_.find(player);
    // After a second login the name belongs to the newer connection, so the late removal of the
    // older one must leave that entry alone.
    if (found != players_.end() && found->second.lock() == connection) players_.erase(found);
}

std::shared_ptr<GameConnection> SessionRegistry::claim(const std::string& player,
                                                       const std::shared_ptr<GameConnection>& connection)
{
    std::lock_guard<std::mutex> guard(lock_);
    auto& slot = players_[player];
    auto previous = slot.lock();
    slot = connection;
    // A connection that claims its own name again gets null, so the caller does not push off the
    // very connection that is logging in.
    return previous == connection ? nullptr : previous;
}

std::shared_ptr<GameConnection> SessionRegistry::find(const std::string& player) const
{
    std::lock_guard<std::mutex> guard(lock_);
    auto found = players_.find(player);
    return found == players_.end() ? nullptr : found->second.lock();
}

std::vector<std::shared_ptr<GameConnection>> SessionRegistry::loggedIn() const
{
    std::lock_guard<std::mutex> guard(lock_);
    std::vector<std::shared_ptr<GameConnection>> live;
    live.reserve(players_.size());
    for (const auto& [player, connection] : players_)
        if (auto held = connection.lock()) live.push_back(std::move(held));
    return live;
}

std::vector<std::shared_ptr<GameConnection>> SessionRegistry::all() const
{
    std::lock_guard<std::mutex> guard(lock_);
    return {connections_.begin(), connections_.end()};
}

std::size_t SessionRegistry::loggedInCount() const
{
    std::lock_guard<std::mutex> guard(lock_);
    return players_.size();
}

void SessionRegistry::clear()
{
    // Declared outside the locked block, so the last references are dropped after the mutex is
    // released and a connection's destructor never runs under it.
    std::unordered_set<std::shared_ptr<GameConnection>> connections;
    {
        std::lock_guard<std::mutex> guard(lock_);
        connections.swap(connections_);
        players_.clear();
    }
}

}  // namespace server
