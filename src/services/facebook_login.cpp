#include "services/facebook_login.h"

#include <jansson.h>

#include "core/game_settings.h"
#include "core/utilities.h"
#include "engine/actions/actions_instant.h"
#include "engine/actions/actions_interval.h"
#include "engine/log.h"
#include "engine/plugins/facebook_plugin.h"
#include "net/boxed_int.h"
#include "net/game_hub.h"
#include "net/my_char.h"
#include "net/url_escape.h"

namespace {

// The Facebook session needs a moment after the login before the Graph API knows the user.
constexpr float kDelayBeforeName = 3.0f;

} // namespace

FBLogin::FBLogin() { registerListener(); }

bool FBLogin::initWith()
{
    engine::FacebookPlugin* facebook = engine::facebookPlugin();
    if (facebook->isLoggedIn()) {
        getUserName();
        return true;
    }
    // The answer may come after this node is gone; it only looks at a node still alive.
    engine::RefPtr<FBLogin> self = engine::RefPtr<FBLogin>::share(this);
    facebook->login(kPermissions, [self](int code, const std::string& message) { self->onLoginAnswer(code, message); });
    return true;
}

void FBLogin::onLoginAnswer(int code, const std::string& message)
{
    engine::log("Line 907: type is %d, msg is %s", code, message.c_str());
    engine::FacebookPlugin* facebook = engine::facebookPlugin();
    if (!facebook->isLoggedIn()) {
        facebook->logout();
        fail();
        return;
    }
    facebook->activateApp();
    // Actions die with their node, so they hold it by a plain pointer: an action holding the
    // node's last reference would destroy it from inside the action manager.
    runAction(engine::Sequence::create(
        {engine::DelayTime::create(kDelayBeforeName), engine::CallFunc::create([this] { getUserName(); })}));
}

void FBLogin::getUserName()
{
    engine::FacebookPlugin* facebook = engine::facebookPlugin();
    engine::RefPtr<FBLogin> self = engine::RefPtr<FBLogin>::share(this);
    facebook->api("/" + facebook->getUserID(), "GET", {},
                  [self](int code, const std::string& jsonText) { self->onNameAnswer(code, jsonText); });
}

void FBLogin::onNameAnswer(int code, const std::string& jsonText)
{
    // The answer names the player: only its size is logged.
    engine::log("FBLogin: Graph answer of %zu bytes", jsonText.size());
    if (code != engine::FacebookPlugin::RESULT_OK) {
        fail();
        return;
    }
    json_error_t error;
    json_t* answer = json_loads(jsonText.c_str(), 0, &error);
    const json_t* name = json_is_object(answer) ? json_object_get(answer, "name") : nullptr;
    if (!json_is_string(name)) {
        if (answer) json_decref(answer);
        fail();
        return;
    }
    const std::string userName = json_string_value(name);
    json_decref(answer);
    getUserId(userName.c_str());
}

std::string FBLogin::userByFacebookUrl(const std::string& facebookId)
{
    // The game server's paths are kept as it serves them.
    return GameSettings::shared().get(setting::kGameServerBaseUrl) + "/varn/get_user_by_fb.php?fb_id=" +
           urlEscape(facebookId);
}

std::string FBLogin::userByFacebookBody(const std::string& accessToken)
{
    return "fb_token=" + urlEscape(accessToken);
}

// The server checks the token with Facebook before it answers a game id and a login ticket.
// The token goes in the body: a URL ends up in logs and histories.
void FBLogin::getUserId(const char* name)
{
    GameHub* controller = GameHub::sharedGameHub();
    controller->getMyChar()->setUsername(name);
    engine::FacebookPlugin* facebook = engine::facebookPlugin();
    const std::string url = userByFacebookUrl(facebook->getUserID());
    const std::string body = userByFacebookBody(facebook->getAccessToken());
    engine::RefPtr<FBLogin> self = engine::RefPtr<FBLogin>::share(this);
    controller->httpRequest(
        this, [self](HttpResult* result) { self->onUserIdAnswer(result); }, url, "", body, true, true);
}

void FBLogin::onUserIdAnswer(HttpResult* result)
{
    if (!result || !result->success || result->responseBody.empty()) {
        fail();
        return;
    }
    const auto fields = Utilities::explodeStringToMap(result->responseBody, '&', '=');
    auto user = fields.find("user");
    if (user == fields.end()) {
        fail();
        return;
    }
    GameHub* controller = GameHub::sharedGameHub();
    const std::string& gameId = user->second;
    if (gameId == "-1") {
        controller->pushLogError("Login name already exists!");
        fail();
        return;
    }
    engine::log("Register success");
    MyChar* player = controller->getMyChar();
    // The ticket goes with every socket login under this id, reconnections included.
    const auto ticket = fields.find("ticket");
    player->setLoginTicket(ticket == fields.end() ? std::string() : ticket->second);
    if (gameId == controller->getUserRegister()) {
        success();
        return;
    }
    player->setFb_Id(engine::facebookPlugin()->getUserID());
    player->setId(gameId);
    controller->connectGameWithID(gameId);
}

void FBLogin::performListener(const TNOTIFICATION& kind, engine::Ref* payload)
{
    if (kind != NOTIFY_LOGIN) return;
    auto* state = dynamic_cast<BoxedInt*>(payload);
    if (state && state->getValue() == LOGIN_DATA_LOADED) success();
}

void FBLogin::success() { report(callbackSuccess); }

void FBLogin::fail() { report(callbackFail); }

// The callback leaves its slot when the action is made, so two outcomes in one frame (two data
// loads) still call it once.
void FBLogin::report(Callback& callback)
{
    if (!callback) return;
    Callback call = std::move(callback);
    callback = nullptr;
    runAction(engine::CallFunc::create([this, call] { call(this); }));
}
