/*
 * Logs a player in to Facebook through a code confirmed elsewhere. start() posts for the code,
 * onCodeAnswer() hands it to the caller, and polling then runs one step at a time: schedulePoll()
 * sets a timer, poll() posts, and onStatusAnswer() schedules the next poll or ends the login.
 * Outcomes are reported through finish(). running_ gates it all: start() sets it, finish() clears
 * it, and an answer that finds it clear is dropped. The object must be owned by a shared_ptr, or
 * post() has no live weak pointer and its answers are lost.
 */
#include "engine/plugins/facebook_device_login.h"

#include <jansson.h>

#include <algorithm>

#include "engine/log.h"
#include "engine/net/http_client.h"
#include "engine/scene/scheduler.h"

namespace engine {

namespace {

// Facebook's subcodes of a login_status answer that is not the token yet.
constexpr int kStillWaiting = 1349174;
constexpr int kTooFast = 1349172;
constexpr int kExpired = 1349152;

constexpr const char* kPollKey = "facebook_device_poll";

struct JsonRelease {
    void operator()(json_t* json) const { json_decref(json); }
};
using JsonPtr = std::unique_ptr<json_t, JsonRelease>;

// A body that is not JSON gives null. The two readers below accept that, since jansson looks up
// nothing in a null object, so callers need no separate check.
JsonPtr parseBody(HttpResponse* response)
{
    const std::vector<char>& body = *response->getResponseData();
    json_error_t error;
    return JsonPtr(json_loadb(body.data(), body.size(), 0, &error));
}

// Returns a copy because jansson's text belongs to the value and goes when the document is
// released. A missing or non-string member reads as empty.
std::string stringMember(const json_t* object, const char* name)
{
    const json_t* value = json_object_get(object, name);
    return json_is_string(value) ? json_string_value(value) : std::string();
}

int intMember(const json_t* object, const char* name, int fallback)
{
    const json_t* value = json_object_get(object, name);
    return json_is_integer(value) ? static_cast<int>(json_integer_value(value)) : fallback;
}

} // namespace

// Percent-encodes byte by byte: a space becomes %20 and the two UTF-8 bytes of é become %C3%A9.
// The bytes are taken as unsigned because a negative char would index outside kHex.
std::string formEncode(const std::string& value)
{
    static const char kHex[] = "0123456789ABCDEF";
    std::string encoded;
    for (unsigned char c : value) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                           c == '_' || c == '.' || c == '~';
        if (plain) {
            encoded.push_back(static_cast<char>(c));
        } else {
            encoded.push_back('%');
            encoded.push_back(kHex[c >> 4]);
            encoded.push_back(kHex[c & 0xF]);
        }
    }
    return encoded;
}

FacebookDeviceLogin::FacebookDeviceLogin(FacebookAppSettings settings, Scheduler& scheduler)
    : settings_(std::move(settings)), scheduler_(scheduler)
{
}

// The timer's callback holds a plain this, so it must not outlive the object.
FacebookDeviceLogin::~FacebookDeviceLogin() { scheduler_.unschedule(kPollKey, this); }

std::string FacebookDeviceLogin::appAccessToken(const FacebookAppSettings& settings)
{
    return settings.appId + "|" + settings.clientToken;
}

// Leaves exactly one slash at the joint: "base//" and "/me" give "base/me".
std::string FacebookDeviceLogin::graphUrl(const std::string& base, const std::string& path)
{
    std::string url = base;
    while (!url.empty() && url.back() == '/') url.pop_back();
    size_t skip = 0;
    while (skip < path.size() && path[skip] == '/') ++skip;
    return url + "/" + path.substr(skip);
}

void FacebookDeviceLogin::start(const std::string& permissions, CodeCallback onCode, EndCallback onEnd)
{
    if (running_) return;
    running_ = true;
    onCode_ = std::move(onCode);
    onEnd_ = std::move(onEnd);
    post("device/login", "access_token=" + formEncode(appAccessToken(settings_)) + "&scope=" + formEncode(permissions),
         &FacebookDeviceLogin::onCodeAnswer);
}

void FacebookDeviceLogin::cancel()
{
    if (running_) finish(DeviceLoginEnd::CANCELLED);
}

// Answers hold the login only weakly: a login whose owner dropped it ends silently.
void FacebookDeviceLogin::post(const std::string& path, const std::string& form,
                               void (FacebookDeviceLogin::*answer)(HttpResponse*))
{
    auto request = makeRef<HttpRequest>();
    request->setUrl(graphUrl(settings_.graphBaseUrl, path));
    request->setRequestType(HttpRequest::Type::POST);
    request->setRequestData(form.data(), form.size());
    std::weak_ptr<FacebookDeviceLogin> weak = weak_from_this();
    request->setResponseCallback([weak, answer](HttpClient*, HttpResponse* response) {
        // The locked pointer keeps the login alive through the handler, even if a callback drops
        // the last other owner.
        std::shared_ptr<FacebookDeviceLogin> self = weak.lock();
        if (self && self->running_) (self.get()->*answer)(response);
    });
    HttpClient::getInstance().send(request.get());
}

void FacebookDeviceLogin::onCodeAnswer(HttpResponse* response)
{
    // Code 0 is treated as no HTTP answer at all, unlike an error status, which counts as a
    // refusal.
    if (response->getResponseCode() == 0) {
        finish(DeviceLoginEnd::NETWORK_DOWN);
        return;
    }
    JsonPtr answer = parseBody(response);
    FacebookDeviceCode code;
    deviceCode_ = stringMember(answer.get(), "code");
    code.userCode = stringMember(answer.get(), "user_code");
    code.verificationUri = stringMember(answer.get(), "verification_uri");
    code.expiresInSeconds = intMember(answer.get(), "expires_in", 0);
    if (!response->isSucceed() || deviceCode_.empty() || code.userCode.empty() || code.expiresInSeconds <= 0) {
        log("Facebook device login: no code (HTTP %ld)", response->getResponseCode());
        finish(DeviceLoginEnd::REFUSED);
        return;
    }
    // At least one second, so that an interval of 0 cannot make the polls run without a pause.
    intervalSeconds_ = std::max(1, intMember(answer.get(), "interval", intervalSeconds_));
    secondsLeft_ = static_cast<float>(code.expiresInSeconds);
    if (onCode_) onCode_(code);
    // The callback may have cancelled the login, and a poll must not be scheduled after finish().
    if (running_) schedulePoll();
}

void FacebookDeviceLogin::schedulePoll()
{
    // Each wait is taken off the time left as it is scheduled. With 12 seconds left and an
    // interval of 5 the waits are 5, 5 and 2; if the third poll is still unconfirmed, the next
    // call finds 0 and ends as expired.
    if (secondsLeft_ <= 0) {
        finish(DeviceLoginEnd::EXPIRED);
        return;
    }
    // The last poll comes when the code runs out, so a confirmation in the last seconds counts.
    const float wait = std::min(static_cast<float>(intervalSeconds_), secondsLeft_);
    secondsLeft_ -= wait;
    scheduler_.scheduleOnce([this](float) { poll(); }, this, wait, false, kPollKey);
}

void FacebookDeviceLogin::poll()
{
    post("device/login_status",
         "access_token=" + formEncode(appAccessToken(settings_)) + "&code=" + formEncode(deviceCode_),
         &FacebookDeviceLogin::onStatusAnswer);
}

void FacebookDeviceLogin::onStatusAnswer(HttpResponse* response)
{
    if (response->getResponseCode() == 0) {
        finish(DeviceLoginEnd::NETWORK_DOWN);
        return;
    }
    JsonPtr answer = parseBody(response);
    if (response->isSucceed()) {
        const std::string token = stringMember(answer.get(), "access_token");
        finish(token.empty() ? DeviceLoginEnd::REFUSED : DeviceLoginEnd::CONFIRMED, token);
        return;
    }
    // An answer without an error object gives subcode 0, which falls to the default case.
    const int subcode = intMember(json_object_get(answer.get(), "error"), "error_subcode", 0);
    switch (subcode) {
    case kTooFast:
        // The longer interval stays for the polls that follow.
        intervalSeconds_ += kSlowDownSeconds;
        [[fallthrough]];
    case kStillWaiting:
        schedulePoll();
        return;
    case kExpired:
        finish(DeviceLoginEnd::EXPIRED);
        return;
    default:
        log("Facebook device login: refused (HTTP %ld, subcode %d)", response->getResponseCode(), subcode);
        finish(DeviceLoginEnd::REFUSED);
    }
}

void FacebookDeviceLogin::finish(DeviceLoginEnd end, const std::string& accessToken)
{
    running_ = false;
    scheduler_.unschedule(kPollKey, this);
    // The callback is moved out and the state cleared before the call, so it may start a new login
    // without having its callbacks wiped. Nothing of the object is touched afterwards.
    EndCallback onEnd = std::move(onEnd_);
    onEnd_ = nullptr;
    onCode_ = nullptr;
    if (onEnd) onEnd(end, accessToken);
}

} // namespace engine
