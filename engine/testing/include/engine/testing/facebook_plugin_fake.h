#pragma once
// A test double for the social-network plug-in: it writes down every call and answers only when
// the test says so. Install it with
//   auto fake = std::make_unique<engine::FacebookPluginFake>(); auto* facebook = fake.get();
//   engine::PluginManager::getInstance().installPlugin(engine::kFacebookPluginName, std::move(fake));
#include <string>
#include <vector>

#include "engine/plugins/facebook_plugin.h"

namespace engine {

class FacebookPluginFake : public FacebookPlugin {
public:
    struct ApiCall {
        std::string path;
        std::string method;
        ApiParams params;
        ApiCallback callback;
    };

    bool isLoggedIn() const override { return loggedIn; }
    std::string getUserID() const override { return loggedIn ? userId : std::string(); }
    std::string getAccessToken() const override { return loggedIn ? accessToken : std::string(); }
    void login(const std::string& permissions, LoginCallback callback) override;
    void logout() override;
    void activateApp() override { ++activations; }
    void api(const std::string& path, const std::string& method, const ApiParams& params,
             ApiCallback callback) override;

    // Ends the oldest pending login: with code 0 the session opens as userId. False when none waits.
    bool answerLogin(int code, const std::string& message);
    // Answers the oldest pending Graph request. False when none waits.
    bool answerApi(int code, const std::string& jsonText);

    bool loggedIn = false;
    std::string userId = "100200300";
    std::string accessToken = "EAAB-fake-token";
    std::vector<std::string> loginPermissions;
    std::vector<ApiCall> apiCalls;
    int logouts = 0;
    int activations = 0;

private:
    std::vector<LoginCallback> pendingLogins_;
    size_t answeredApiCalls_ = 0;
};

} // namespace engine
