#pragma once
// The game controller on a running scene with the Facebook double installed, a game server that
// nobody listens on, and the tunnel to it caught: each tunnelled request is kept for the test to
// answer. The login notifications the server session would post are posted by the test.
#include <memory>
#include <string>
#include <vector>

#include "../net/loopback_server.h"
#include "../ui/ui_controller_support.h"
#include "core/game_settings.h"
#include "core/notification_manager.h"
#include "engine/testing/facebook_plugin_fake.h"
#include "net/boxed_int.h"
#include "net/http_request.h"
#include "net/my_char.h"

namespace facebook_support {

inline constexpr const char* kBaseUrl = "http://game.test";

struct Tunnelled {
    std::string url;
    std::string body;
    int32_t index = 0;
};

// The doubles themselves, for any fixture that has a game controller running.
class FacebookDoubles {
protected:
    void installDoubles()
    {
        GameSettings::shared().overrideForTests(setting::kGameServerHost, "127.0.0.1");
        GameSettings::shared().overrideForTests(setting::kGameServerPort, std::to_string(net_test::closedLoopbackPort()));
        GameSettings::shared().overrideForTests(setting::kGameServerBaseUrl, kBaseUrl);
        auto fake = std::make_unique<engine::FacebookPluginFake>();
        facebook = fake.get();
        engine::PluginManager::getInstance().installPlugin(engine::kFacebookPluginName, std::move(fake));
        HttpRequestManager::shareHttpRequestManager()->setSocketSender(
            [this](const std::string& url, const std::string& body) {
                const int32_t index = 700 + static_cast<int32_t>(tunnel.size());
                tunnel.push_back({url, body, index});
                return index;
            });
    }
    // Before the controller goes.
    void removeDoubles(GameController* controller)
    {
        HttpRequestManager::shareHttpRequestManager()->clearSocketRequests();
        controller->clearSocket();
        engine::PluginManager::getInstance().installPlugin(engine::kFacebookPluginName, nullptr);
        facebook = nullptr;
    }

    void answerTunnel(size_t i, bool success, const std::string& body)
    {
        HttpRequestManager::shareHttpRequestManager()->onSocketAnswer(tunnel.at(i).index, success, body);
    }
    static void postLogin(int32_t state)
    {
        auto payload = engine::makeRef<BoxedInt>(state);
        NotificationManager::shareNotificationManager()->postNotification(NOTIFY_LOGIN, payload.get());
    }
    static void postPing() { NotificationManager::shareNotificationManager()->postNotification(NOTIFY_PING); }

    engine::FacebookPluginFake* facebook = nullptr;
    std::vector<Tunnelled> tunnel;
};

class FacebookTest : public ui_support::ControllerTest, protected FacebookDoubles {
protected:
    void SetUp() override
    {
        ControllerTest::SetUp();
        installDoubles();
    }
    void TearDown() override
    {
        removeDoubles(controller.get());
        ControllerTest::TearDown();
    }
    MyChar* player() const { return controller->getMyChar(); }
};

} // namespace facebook_support
