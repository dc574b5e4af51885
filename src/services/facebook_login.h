#pragma once
// Turns a Facebook identity into a game-server login: the Facebook session, the player's name
// from the Graph API, the game id the game server keeps for that Facebook user, then the socket
// login under that id. The caller attaches the node, sets both callbacks and starts it; exactly
// one of them is called, on the frame after the outcome, and at most once. A socket login that
// never finishes (refused, connection lost) reports nothing: the server session's own notices and
// reconnection take over.
#include <functional>
#include <string>

#include "core/notification_manager.h"
#include "engine/scene/node.h"

class HttpResult;

class FBLogin : public engine::Node, public NotificationListener {
public:
    using Callback = std::function<void(FBLogin*)>;

    static constexpr const char* kPermissions = "public_profile,user_friends";

    FBLogin();
    // Starts the login.
    bool initWith();

    void getUserName();
    void getUserId(const char* name);
    void success();
    void fail();
    void performListener(const TNOTIFICATION& kind, engine::Ref* payload) override;

    // The game-server address that maps a Facebook user id to a game id.
    static std::string userByFacebookUrl(const std::string& facebookId);
    // The form body of that request: the Facebook token the server checks.
    static std::string userByFacebookBody(const std::string& accessToken);

    Callback callbackFail;
    Callback callbackSuccess;

private:
    void onLoginAnswer(int code, const std::string& message);
    void onNameAnswer(int code, const std::string& jsonText);
    void onUserIdAnswer(HttpResult* result);
    void report(Callback& callback);
};
