#pragma once
// The social-network plug-in: a login session with permissions and Graph API requests answered
// with a JSON text. Answers arrive on the main thread; result code 0 means success. When the
// platform installs no plug-in under kFacebookPluginName, facebookPlugin() hands out the desktop
// one, which has no network behind it: its login fails and the game goes on without it.
#include <functional>
#include <map>
#include <string>

#include "engine/plugin_manager.h"

namespace engine {

inline constexpr const char* kFacebookPluginName = "Facebook";

class FacebookPlugin : public Plugin {
public:
    static constexpr int RESULT_OK = 0;
    static constexpr int RESULT_FAILED = 1;

    using LoginCallback = std::function<void(int code, const std::string& message)>;
    using ApiCallback = std::function<void(int code, const std::string& jsonText)>;
    using ApiParams = std::map<std::string, std::string>;

    virtual bool isLoggedIn() const = 0;
    // The logged-in user's id, empty without a session.
    virtual std::string getUserID() const = 0;
    // The session's token for services that check the user with Facebook; empty without one.
    virtual std::string getAccessToken() const = 0;
    // permissions: comma-separated, e.g. "public_profile,user_friends".
    virtual void login(const std::string& permissions, LoginCallback callback) = 0;
    virtual void logout() = 0;
    virtual void activateApp() = 0;
    // method: "GET" or "POST".
    virtual void api(const std::string& path, const std::string& method, const ApiParams& params,
                     ApiCallback callback) = 0;
};

// The installed plug-in, or the desktop one.
FacebookPlugin* facebookPlugin();

// No social network on this platform: it says so instead of pretending to log anyone in.
class FacebookPluginDesktop : public FacebookPlugin {
public:
    static constexpr const char* kNotAvailable = "Facebook is not available on this device";

    bool isLoggedIn() const override { return false; }
    std::string getUserID() const override { return {}; }
    std::string getAccessToken() const override { return {}; }
    void login(const std::string& permissions, LoginCallback callback) override;
    void logout() override {}
    void activateApp() override {}
    void api(const std::string& path, const std::string& method, const ApiParams& params,
             ApiCallback callback) override;
};

} // namespace engine
