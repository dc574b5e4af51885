#pragma once
// The social-network plug-in: a login session with permissions and Graph API requests answered
// with a JSON text. Answers arrive on the main thread; result code 0 means success. When the
// platform installs no plug-in under kFacebookPluginName, facebookPlugin() hands out a desktop
// one without a client token, whose login fails so that the game goes on without Facebook.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/plugins/facebook_device_login.h"
#include "engine/plugins/plugin_manager.h"

namespace engine {

// Kept: the platform layer installs the Facebook plug-in under this name.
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

// Facebook on a desktop: the device login (the player confirms a short code on Facebook's page
// from a phone or any browser), then Graph requests with the token it gave. The token lives in
// memory for the run and is never logged. The game shows the code through the view it installs;
// without a client token Facebook is not available and every login fails at once.
class FacebookPluginDesktop : public FacebookPlugin {
public:
    static constexpr const char* kNotAvailable = "Facebook is not available on this device";

    struct DeviceLoginView {
        // The code to show and how the player gives up.
        std::function<void(const FacebookDeviceCode& code, std::function<void()> cancel)> showCode;
        std::function<void(DeviceLoginEnd end)> showEnd;
    };

    FacebookPluginDesktop() = default;
    FacebookPluginDesktop(FacebookAppSettings settings, DeviceLoginView view);
    ~FacebookPluginDesktop() override;

    bool isAvailable() const { return !settings_.clientToken.empty(); }
    bool isLoggedIn() const override { return !accessToken_.empty() && !userId_.empty(); }
    std::string getUserID() const override { return isLoggedIn() ? userId_ : std::string(); }
    std::string getAccessToken() const override { return isLoggedIn() ? accessToken_ : std::string(); }
    void login(const std::string& permissions, LoginCallback callback) override;
    void logout() override;
    void activateApp() override {}
    void api(const std::string& path, const std::string& method, const ApiParams& params,
             ApiCallback callback) override;

private:
    void onDeviceLoginEnd(DeviceLoginEnd end, const std::string& accessToken);
    void fetchOwnId();
    void endLogin(int code, const std::string& message);

    FacebookAppSettings settings_;
    DeviceLoginView view_;
    std::shared_ptr<FacebookDeviceLogin> deviceLogin_;
    std::vector<LoginCallback> pendingLogins_;
    std::string accessToken_;
    std::string userId_;
    // Graph answers for a session that has since ended are dropped.
    std::shared_ptr<int> session_ = std::make_shared<int>(0);
};

} // namespace engine
