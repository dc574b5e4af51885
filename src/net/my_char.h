#pragma once
// The logged-in player's record: names from the Facebook login, coin and rank from the game
// server. A node that is never shown, so that HTTP answers can be tied to it.
#include <string>

#include "data/protected_value.h"
#include "engine/scene/node.h"

class MyChar : public engine::Node {
public:
    static engine::RefPtr<MyChar> create();

    std::string getUsername() const { return username_.getString(); }
    std::string getId() const { return id_.getString(); }
    // Spelling kept: score sync and the ranking board read the Facebook id through it.
    std::string getFb_Id() const { return fbId_.getString(); }
    // The game server's proof that the Facebook login was checked: it goes with the socket
    // login, so nobody can log in under a name by sending the name alone.
    std::string getLoginTicket() const { return loginTicket_.getString(); }
    void setUsername(const std::string& name) { username_ = name; }
    void setId(const std::string& id) { id_ = id; }
    void setFb_Id(const std::string& id) { fbId_ = id; }
    void setLoginTicket(const std::string& ticket) { loginTicket_ = ticket; }

    // Asks the game server for coin and rank; posts NOTIFY_USER_INFO (2) when they came.
    // Spelling kept: the server session refreshes the player record through it.
    void synsData();
    void usingCoin(const int& count);
    void addCoin(const int& count);
    void buyCoin(const int& count);

    ProtectedInt coin;
    ProtectedInt rank;

private:
    void changeCoin(int delta);

    ProtectedString username_;
    ProtectedString id_;
    ProtectedString fbId_;
    ProtectedString loginTicket_;
};
