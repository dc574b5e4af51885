#pragma once
// Every open connection of the process and the player each logged-in one belongs to. A player
// has at most one live session: claiming a name hands back the connection that held it, which
// the caller then pushes off. Used from every I/O thread, so it is locked.
#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace server {

class GameConnection;

class SessionRegistry {
public:
    void add(const std::shared_ptr<GameConnection>& connection);
    // Forgets the connection, and its player's session if the connection still holds it.
    void remove(const std::shared_ptr<GameConnection>& connection, const std::string& player);

    // Makes connection the player's session; the one it replaces, or null.
    std::shared_ptr<GameConnection> claim(const std::string& player,
                                          const std::shared_ptr<GameConnection>& connection);
    std::shared_ptr<GameConnection> find(const std::string& player) const;

    std::vector<std::shared_ptr<GameConnection>> loggedIn() const;
    std::vector<std::shared_ptr<GameConnection>> all() const;
    std::size_t loggedInCount() const;
    // Lets go of every connection (when the server stops, while their I/O context still lives).
    void clear();

private:
    mutable std::mutex lock_;
    std::unordered_set<std::shared_ptr<GameConnection>> connections_;
    std::unordered_map<std::string, std::weak_ptr<GameConnection>> players_;
};

}  // namespace server
