#pragma once
// A stand-in for Facebook, for development on one machine: the device login flow (a short code
// confirmed on a small web page), the Graph paths the game and the server read ("me",
// "me/friends", "<id>", "app") and generated profile pictures. Its tokens all belong to the one
// app id it is given, the one the server checks tokens against. Everything is kept in memory and forgotten on restart; the
// server mounts it only when started with --dev-facebook, never in production.
//
// Paths are relative to the Graph base URL (the mount prefix) and may carry a version segment
// ("/v2.6/me") as Facebook's do.
#include <chrono>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>

#include "game/form_fields.h"
#include "http/http_exchange.h"

namespace server {

class HttpServer;

struct DevFacebookTiming {
    std::chrono::seconds codeLifetime{420};
    std::chrono::seconds pollInterval{5};
    std::chrono::seconds tokenLifetime{std::chrono::hours(24 * 60)};
};

class DevFacebook {
public:
    using Timing = DevFacebookTiming;
    using Clock = std::function<std::chrono::steady_clock::time_point()>;

    explicit DevFacebook(std::string appId, Timing timing = {}, Clock clock = std::chrono::steady_clock::now);

    // Adds the stand-in's routes under prefix (e.g. "/graph"). The DevFacebook must outlive
    // the server's handling of requests.
    void mount(HttpServer& http, const std::string& prefix);
    // One request to a path under prefix.
    HttpAnswer answer(const HttpRequest& request, const std::string& prefix);

    // The Facebook id a development user of that name gets: the same name always gets the
    // same id, also after a restart, so saved players stay theirs.
    static std::string idForName(const std::string& name);

private:
    struct PendingLogin {
        std::string userCode;
        std::chrono::steady_clock::time_point expiresAt;
        std::chrono::steady_clock::time_point lastPoll;
        bool polled = false;
        std::string confirmedName;  // empty until the code is confirmed on the page
    };
    struct IssuedToken {
        std::string name;
        std::chrono::steady_clock::time_point expiresAt;
    };

    // The query's parameters, then the form body's: Facebook takes either.
    using Parameters = FormFields;

    HttpAnswer startDeviceLogin(const HttpRequest& request, const Parameters& parameters, const std::string& prefix);
    HttpAnswer pollDeviceLogin(const Parameters& parameters);
    HttpAnswer showConfirmPage(const Parameters& parameters);
    HttpAnswer confirmDeviceLogin(const Parameters& parameters);
    HttpAnswer answerMe(const Parameters& parameters);
    HttpAnswer answerApp(const Parameters& parameters);
    HttpAnswer answerUser(const Parameters& parameters, const std::string& id);
    HttpAnswer answerFriends(const Parameters& parameters);
    HttpAnswer answerPicture(const Parameters& parameters, const std::string& id);

    // The name behind a live token, or empty. Called with mutex_ held.
    std::string ownerOf(const std::string& token);
    void dropExpired();

    std::string appId_;
    Timing timing_;
    Clock clock_;
    std::mutex mutex_;
    std::map<std::string, PendingLogin> pending_;  // by device code
    std::map<std::string, IssuedToken> tokens_;
    std::set<std::string> users_;  // names that have logged in
};

}  // namespace server
