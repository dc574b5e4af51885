#pragma once
// The game's own code against a real norrik-server on loopback: the controller, its server
// session and HTTP requests, the Facebook login and the ranking records, with nothing in
// between. The server runs its development Facebook stand-in; the game's Facebook plug-in is
// the test double, holding a token the stand-in really issued.
#include <curl/curl.h>
#include <gtest/gtest.h>
#include <jansson.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <string>
#include <thread>

#include "../support/server_process.h"
#include "../ui/ui_controller_support.h"
#include "core/game_settings.h"
#include "core/notification_manager.h"
#include "engine/render/render_backend.h"
#include "engine/testing/facebook_plugin_fake.h"
#include "net/boxed_int.h"
#include "net/http_request.h"
#include "net/my_char.h"
#include "net/socket_client.h"
#include "services/facebook_login.h"
#include "ui/dialog_frame.h"

namespace online_support {

struct HttpAnswer {
    long status = 0;
    std::string body;
};

// A plain request from the test itself, for setting the stage (the stand-in's device login).
inline HttpAnswer httpCall(const std::string& url, const std::string& postBody = "", bool post = false)
{
    HttpAnswer answer;
    CURL* curl = curl_easy_init();
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, 10L);
    if (post || !postBody.empty()) curl_easy_setopt(curl, CURLOPT_POSTFIELDS, postBody.c_str());
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, +[](char* data, size_t size, size_t count, void* out) {
        static_cast<std::string*>(out)->append(data, size * count);
        return size * count;
    });
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &answer.body);
    if (curl_easy_perform(curl) == CURLE_OK) curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &answer.status);
    curl_easy_cleanup(curl);
    return answer;
}

inline std::string jsonText(const std::string& json, const char* key)
{
    json_error_t error;
    json_t* root = json_loads(json.c_str(), 0, &error);
    const json_t* value = json_is_object(root) ? json_object_get(root, key) : nullptr;
    std::string text = json_is_string(value) ? json_string_value(value) : "";
    if (root) json_decref(root);
    return text;
}

struct FacebookUser {
    std::string id;
    std::string name;
    std::string token;
};

// The device login of the stand-in, done the way a player does it: ask for a code, confirm it
// on the stand-in's page under a name, collect the token.
inline FacebookUser devFacebookUser(const std::string& graph, const std::string& name)
{
    const std::string app = "access_token=norrik%7Cdevelopment";
    const HttpAnswer started = httpCall(graph + "/device/login", app + "&scope=public_profile,user_friends");
    const std::string code = jsonText(started.body, "code");
    const std::string userCode = jsonText(started.body, "user_code");
    httpCall(graph + "/device", "user_code=" + userCode + "&name=" + name);
    const HttpAnswer done = httpCall(graph + "/device/login_status", app + "&code=" + code);
    FacebookUser user;
    user.token = jsonText(done.body, "access_token");
    user.name = name;
    user.id = jsonText(httpCall(graph + "/me?fields=id,name&access_token=" + user.token).body, "id");
    return user;
}

struct LoginListener : NotificationListener {
    std::vector<int32_t> logins;
    int pings = 0;
    void performListener(const TNOTIFICATION& kind, engine::Ref* payload) override
    {
        auto* boxed = dynamic_cast<BoxedInt*>(payload);
        if (kind == NOTIFY_LOGIN && boxed) logins.push_back(boxed->getValue());
        if (kind == NOTIFY_PING) ++pings;
    }
    bool saw(int32_t state) const { return std::find(logins.begin(), logins.end(), state) != logins.end(); }
};

class OnlineTest : public ui_support::ControllerTest {
protected:
    // Files a test puts into the server's data directory before it starts.
    virtual void prepareDataDir(const std::string&) {}

    void SetUp() override
    {
        prepareDataDir(server.dataDir());
        std::string error;
        ASSERT_TRUE(server.start(error)) << error;
        GameSettings::shared().overrideForTests(setting::kGameServerHost, "127.0.0.1");
        GameSettings::shared().overrideForTests(setting::kGameServerPort, std::to_string(server.port("game")));
        GameSettings::shared().overrideForTests(setting::kGameServerBaseUrl, server.httpBaseUrl());
        base::SocketAdapter::setHelloDelayMs(0);
        ControllerTest::SetUp();
        auto fake = std::make_unique<engine::FacebookPluginFake>();
        facebook = fake.get();
        engine::PluginManager::getInstance().installPlugin(engine::kFacebookPluginName, std::move(fake));
    }
    void TearDown() override
    {
        if (controller) controller->logOut();
        engine::PluginManager::getInstance().installPlugin(engine::kFacebookPluginName, nullptr);
        base::SocketAdapter::setHelloDelayMs(1000);
        ControllerTest::TearDown();
        EXPECT_TRUE(server.stop()) << "the server stops cleanly";
    }

    std::string graph() const { return server.httpBaseUrl() + "/graph"; }

    static bool stepUntil(const std::function<bool()>& done, int maxFrames = 5000)
    {
        for (int i = 0; i < maxFrames; ++i) {
            if (done()) return true;
            engine::Director::getInstance().step();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return done();
    }

    // The Facebook session of user opens in the plug-in; FBLogin then runs as in the game.
    // Answers whether it reported success.
    bool logInWithFacebook(const FacebookUser& user)
    {
        facebook->loggedIn = true;
        facebook->userId = user.id;
        facebook->accessToken = user.token;
        auto login = engine::makeRef<FBLogin>();
        int outcome = 0;
        login->callbackSuccess = [&outcome](FBLogin*) { outcome = 1; };
        login->callbackFail = [&outcome](FBLogin*) { outcome = -1; };
        uiLayer()->addChild(login);
        login->initWith();
        // The plug-in is asked for the player's name, as Facebook would answer it.
        facebook->answerApi(0, "{\"id\":\"" + user.id + "\",\"name\":\"" + user.name + "\"}");
        stepUntil([&] { return outcome != 0; });
        login->removeFromParent();
        return outcome == 1;
    }

    // An HTTP request of the game, through the socket or the engine's client; the result
    // once it came.
    struct Result {
        bool arrived = false;
        bool success = false;
        std::string body;
    };
    Result request(const std::string& path, const std::string& body, bool throughSocket)
    {
        Result result;
        controller->httpRequest(
            uiLayer(),
            [&result](HttpResult* answer) {
                result.arrived = true;
                result.success = answer->success;
                result.body = answer->responseBody;
            },
            server.httpBaseUrl() + path, "", body, throughSocket, false);
        stepUntil([&] { return result.arrived; });
        return result;
    }

    MyChar* player() const { return controller->getMyChar(); }

    size_t dialogCount() const
    {
        size_t n = 0;
        for (auto* child : uiLayer()->getChildren()) n += dynamic_cast<DialogFrame*>(child) != nullptr;
        return n;
    }
    // Dialogs are built over a picture of the last drawn frame, so frames are drawn.
    void drawAndStep(int n)
    {
        if (!renderer) {
            renderer = engine::createOffscreenRenderer(960, 640);
            renderer->setDesignSize(engine::Size(960, 640));
        }
        for (int i = 0; i < n; ++i) {
            engine::Director::getInstance().drawScene(*renderer);
            steps(1);
        }
    }

    test_support::ServerProcess server{{{"--dev-facebook"}, {"game", "http"}}};
    engine::FacebookPluginFake* facebook = nullptr;
    LoginListener listener;
    std::unique_ptr<engine::RenderBackend> renderer;
};

} // namespace online_support
