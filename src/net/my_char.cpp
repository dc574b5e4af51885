/*
 * Coin changes are not applied locally: the difference goes to the game server, and a successful
 * answer starts a fresh read of coin and rank, which overwrites both fields and notifies
 * observers. A failed request leaves the fields as they were, and without a hub nothing is sent.
 */
#include "net/my_char.h"

#include <cstdio>

#include "core/game_settings.h"
#include "core/notification_manager.h"
#include "core/utilities.h"
#include "net/boxed_int.h"
#include "net/game_hub.h"
#include "net/url_escape.h"

namespace {

constexpr int32_t kUserInfoCoinAndRank = 2;

std::string serverUrl(const std::string& path) { return GameSettings::shared().get(setting::kGameServerBaseUrl) + path; }

} // namespace

engine::RefPtr<MyChar> MyChar::create() { return engine::createWith<MyChar>(); }

// Answers are tied to a tracker under the record itself, so they never reach a record that is gone.
void MyChar::synsData()
{
    GameHub* controller = GameHub::sharedGameHub();
    if (controller == nullptr) return;
    const std::string body = "select=`coin`,`rank`&id='" + urlEscape(controller->getUserRegister()) + "'";
    // The game server's paths are kept as it serves them.
    controller->httpRequest(
        this,
        [this](HttpResult* result) {
            if (result == nullptr || !result->success) return;
            auto values = Utilities::explodeStringToMap(result->responseBody, '&', '=');
            coin = Utilities::atoi(values["coin"]);
            rank = Utilities::atoi(values["rank"]);
            // The local reference keeps the boxed number alive during the post, which comes after
            // both fields are set so that observers read the new values.
            auto kind = engine::makeRef<BoxedInt>(kUserInfoCoinAndRank);
            NotificationManager::shareNotificationManager()->postNotification(NOTIFY_USER_INFO, kind.get());
        },
        serverUrl("/varn/get_user_data.php"), "", body, true, false);
}

void MyChar::usingCoin(const int& count)
{
    // Zero or a negative count sends nothing, so a spend cannot turn into a gain; usingCoin(5)
    // sends value_add=-5.
    if (count >= 1) changeCoin(-count);
}

void MyChar::addCoin(const int& count)
{
    if (count >= 1) changeCoin(count);
}

void MyChar::buyCoin(const int& count)
{
    if (count >= 1) changeCoin(count);
}

void MyChar::changeCoin(int delta)
{
    GameHub* controller = GameHub::sharedGameHub();
    if (controller == nullptr) return;
    char path[512];
    // The game server's paths are kept as it serves them.
    std::snprintf(path, sizeof(path), "/varn/updated_user_by_add.php?column=coin&value_add=%d&id=%s", delta,
                  urlEscape(controller->getUserRegister()).c_str());
    // The empty body makes this a GET, and the last argument raises the busy indicator, which the
    // read in synsData leaves alone.
    controller->httpRequest(
        this,
        [this](HttpResult* result) {
            // The answer's body is ignored; the new total comes from a second request.
            if (result != nullptr && result->success) synsData();
        },
        serverUrl(path), "", "", true, true);
}
