/*
 * Gives the game a Facebook session on desktop and sends its Graph requests. login() runs one
 * FacebookDeviceLogin and queues its callers in pendingLogins_; a confirmed token leads to
 * fetchOwnId(), and only when the user id has arrived does endLogin() answer them with success. A
 * failure on the way answers them with the reason. api() then adds the token to each request it
 * sends, and logout() drops both token and id. Network callbacks hold session_ weakly and do
 * nothing once it has expired.
 */
#include <jansson.h>

#include "engine/log.h"
#include "engine/net/http_client.h"
#include "engine/platform/main_thread.h"
#include "engine/plugins/facebook_plugin.h"
#include "engine/scene/director.h"

namespace engine {

namespace {

constexpr const char* kOwnFields = "id,name";

std::string endText(DeviceLoginEnd end)
{
    switch (end) {
    case DeviceLoginEnd::CONFIRMED: return "confirmed";
    case DeviceLoginEnd::EXPIRED: return "the code expired";
    case DeviceLoginEnd::CANCELLED: return "cancelled";
    case DeviceLoginEnd::NETWORK_DOWN: return "Facebook cannot be reached";
    case DeviceLoginEnd::REFUSED: return "Facebook refused the login";
    }
    return {};
}

// The text is copied out before json_decref, which may free the id with the document. A body that
// does not parse, or has no string id, gives an empty string.
std::string idOf(const std::vector<char>& body)
{
    json_error_t error;
    json_t* answer = json_loadb(body.data(), body.size(), 0, &error);
    const json_t* id = json_object_get(answer, "id");
    std::string text = json_is_string(id) ? json_string_value(id) : std::string();
    json_decref(answer);
    return text;
}

// Keys and values are both encoded, so an & or = inside one cannot split the pair: a value "x&y"
// under "q" becomes q=x%26y.
std::string joinedParams(const FacebookPlugin::ApiParams& params)
{
    std::string text;
    for (const auto& [key, value] : params) text += (text.empty() ? "" : "&") + formEncode(key) + "=" + formEncode(value);
    return text;
}

} // namespace

// Never returns null: when the name is not installed, or holds another kind of plugin, callers get
// the static fallback. The lookup is made on each call, so a plugin installed later is found.
FacebookPlugin* facebookPlugin()
{
    if (auto* installed = dynamic_cast<FacebookPlugin*>(PluginManager::getInstance().loadPlugin(kFacebookPluginName)))
        return installed;
    static FacebookPluginDesktop unavailable;
    return &unavailable;
}

FacebookPluginDesktop::FacebookPluginDesktop(FacebookAppSettings settings, DeviceLoginView view)
    : settings_(std::move(settings)), view_(std::move(view))
{
}

FacebookPluginDesktop::~FacebookPluginDesktop() = default;

// Answers come later on the main thread, as a real network would give them, so that callers
// never see their callback run inside their own call.
void FacebookPluginDesktop::login(const std::string& permissions, LoginCallback callback)
{
    if (!isAvailable()) {
        log("Facebook: %s", kNotAvailable);
        if (callback) runOnMainThread([callback] { callback(RESULT_FAILED, kNotAvailable); });
        return;
    }
    if (isLoggedIn()) {
        // The lambda captures the callback alone, not the plugin, which may be gone when it runs.
        if (callback) runOnMainThread([callback] { callback(RESULT_OK, "already logged in"); });
        return;
    }
    // One code at a time: everyone who asks while it runs gets its outcome.
    if (callback) pendingLogins_.push_back(std::move(callback));
    if (deviceLogin_ && deviceLogin_->isRunning()) return;

    // It has to be made as a shared_ptr, since the login takes weak pointers to itself for its
    // network answers.
    deviceLogin_ = std::make_shared<FacebookDeviceLogin>(settings_, *Director::getInstance().getScheduler());
    // The login stores the callback given to it, so a shared pointer captured there would make it
    // own itself. With a weak one, cancelling after the login is gone does nothing.
    std::weak_ptr<FacebookDeviceLogin> weak = deviceLogin_;
    deviceLogin_->start(
        permissions,
        [this, weak](const FacebookDeviceCode& code) {
            if (!view_.showCode) return;
            view_.showCode(code, [weak] {
                if (auto login = weak.lock()) login->cancel();
            });
        },
        [this](DeviceLoginEnd end, const std::string& token) { onDeviceLoginEnd(end, token); });
}

// A confirmed code is not yet the end for the waiting callers: they are answered after the id
// lookup. The other outcomes close the view and answer them at once.
void FacebookPluginDesktop::onDeviceLoginEnd(DeviceLoginEnd end, const std::string& accessToken)
{
    if (end == DeviceLoginEnd::CONFIRMED) {
        accessToken_ = accessToken;
        fetchOwnId();
        return;
    }
    log("Facebook: device login ended: %s", endText(end).c_str());
    if (view_.showEnd) view_.showEnd(end);
    endLogin(RESULT_FAILED, endText(end));
}

// The Graph user id makes the session: it is what the game server knows the player by.
void FacebookPluginDesktop::fetchOwnId()
{
    auto request = makeRef<HttpRequest>();
    request->setUrl(FacebookDeviceLogin::graphUrl(settings_.graphBaseUrl, "me") + "?" +
                    joinedParams({{"fields", kOwnFields}, {"access_token", accessToken_}}));
    std::weak_ptr<int> alive = session_;
    request->setResponseCallback([this, alive](HttpClient*, HttpResponse* response) {
        // This check comes before any use of this, which may no longer exist.
        if (alive.expired()) return;
        const std::string id = response->isSucceed() ? idOf(*response->getResponseData()) : std::string();
        // Without an id the token is dropped too, so no half-made session remains. Code 0 is
        // reported as the network being down; an error status, or a success without an id, as a
        // refusal.
        if (id.empty()) {
            accessToken_.clear();
            const DeviceLoginEnd end =
                response->getResponseCode() == 0 ? DeviceLoginEnd::NETWORK_DOWN : DeviceLoginEnd::REFUSED;
            log("Facebook: no user behind the token: %s", endText(end).c_str());
            if (view_.showEnd) view_.showEnd(end);
            endLogin(RESULT_FAILED, endText(end));
            return;
        }
        // Set before the callbacks run, so that they already find the user id in place.
        userId_ = id;
        if (view_.showEnd) view_.showEnd(DeviceLoginEnd::CONFIRMED);
        endLogin(RESULT_OK, "logged in");
    });
    HttpClient::getInstance().send(request.get());
}

void FacebookPluginDesktop::endLogin(int code, const std::string& message)
{
    // Taken out of the member first: a callback may call login() again, which appends to
    // pendingLogins_ and would upset a loop running over it.
    std::vector<LoginCallback> callbacks = std::move(pendingLogins_);
    pendingLogins_.clear();
    for (const LoginCallback& callback : callbacks) callback(code, message);
}

void FacebookPluginDesktop::logout()
{
    // Cancelling a running login answers its waiting callers with a failure through
    // onDeviceLoginEnd().
    if (deviceLogin_) deviceLogin_->cancel();
    accessToken_.clear();
    userId_.clear();
}

void FacebookPluginDesktop::api(const std::string& path, const std::string& method, const ApiParams& params,
                                ApiCallback callback)
{
    if (!isLoggedIn()) {
        if (callback) runOnMainThread([callback] { callback(RESULT_FAILED, "{\"error\":\"not logged in\"}"); });
        return;
    }
    std::string graphPath = path;
    ApiParams query = params;
    // The player's own node: Graph gives only the id unless the fields are named.
    const size_t start = path.find_first_not_of('/');
    const std::string bare = start == std::string::npos ? std::string() : path.substr(start);
    // With user id 42, both "/42" and "me" go out as "me", while "42/friends" is left as it is.
    if (bare == userId_ || bare == "me") {
        graphPath = "me";
        // emplace keeps fields the caller named, whereas the token below replaces any the caller
        // passed.
        query.emplace("fields", kOwnFields);
    }
    query["access_token"] = accessToken_;

    auto request = makeRef<HttpRequest>();
    std::string url = FacebookDeviceLogin::graphUrl(settings_.graphBaseUrl, graphPath);
    const std::string fields = joinedParams(query);
    if (method == "POST") {
        request->setRequestType(HttpRequest::Type::POST);
        request->setRequestData(fields.data(), fields.size());
    } else {
        // A path may bring its own query: "me/friends?limit=5" is continued with &, not a second
        // question mark.
        url += (url.find('?') == std::string::npos ? "?" : "&") + fields;
    }
    request->setUrl(url);
    std::weak_ptr<int> alive = session_;
    request->setResponseCallback([callback, alive](HttpClient*, HttpResponse* response) {
        if (alive.expired() || !callback) return;
        const std::vector<char>& body = *response->getResponseData();
        // The body is passed on for failures as well, so the caller can read Graph's error.
        callback(response->isSucceed() ? RESULT_OK : RESULT_FAILED, std::string(body.begin(), body.end()));
    });
    HttpClient::getInstance().send(request.get());
}

} // namespace engine
