#include "facebook/dev_facebook.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>
#include <sodium.h>

#include <algorithm>
#include <cctype>

#include "facebook/avatar_png.h"
#include "facebook/device_page.h"
#include "http/http_server.h"

namespace server {

namespace {

using rapidjson::StringBuffer;
using JsonWriter = rapidjson::Writer<StringBuffer>;

// Facebook's device-login refusals: all OAuthException 31, told apart by the subcode.
constexpr int kDeviceLoginCode = 31;
constexpr int kPendingSubcode = 1349174;
constexpr int kSlowDownSubcode = 1349172;
constexpr int kExpiredSubcode = 1349152;
constexpr int kInvalidTokenCode = 190;
constexpr int kInvalidParameterCode = 100;

// Caps pending_ so that abandoned logins cannot fill the memory; startDeviceLogin drops the
// expired ones before it compares.
constexpr std::size_t kMostPendingLogins = 10000;
// Counted in bytes. The refusal text in confirmDeviceLogin and the form's maxlength repeat this
// 32, so the three change together.
constexpr std::size_t kLongestName = 32;
constexpr int kUserCodeLength = 8;
constexpr int kDefaultPictureSide = 100;
// Consonants only: no code spells a word, and none holds a letter that reads as a digit.
constexpr std::string_view kUserCodeLetters = "BCDFGHJKLMNPQRSTVWXZ";

HttpAnswer sendJson(int status, const StringBuffer& json)
{
    return HttpAnswer::text(status, std::string(json.GetString(), json.GetSize()), "application/json");
}

HttpAnswer sendOAuthError(const char* message, int code, int subcode = 0)
{
    StringBuffer json;
    JsonWriter out(json);
    out.StartObject();
    out.Key("error");
    out.StartObject();
    out.Key("message");
    out.String(message);
    out.Key("type");
    out.String("OAuthException");
    out.Key("code");
    out.Int(code);
    if (subcode != 0) {
        out.Key("error_subcode");
        out.Int(subcode);
    }
    out.EndObject();
    out.EndObject();
    return sendJson(400, json);
}

// The id is worked out from the name each time instead of being stored, which keeps every answer
// about a user in agreement with the lookups by id.
void writeUser(JsonWriter& out, const std::string& name) {
    out.StartObject();
    out.Key("id");
    out.String(DevFacebook::idForName(name).c_str());
    out.Key("name");
    out.String(name.c_str());
    out.EndObject();
}

std::string randomHex(std::size_t bytes) {
    std::vector<unsigned char> raw(bytes);
    randombytes_buf(raw.data(), raw.size());
    // sodium_bin2hex also writes a terminating NUL, so the buffer has one character more than the
    // digits need and pop_back takes it off again: 20 bytes give 40 characters.
    std::string hex(bytes * 2 + 1, '\0');
    sodium_bin2hex(hex.data(), hex.size(), raw.data(), raw.size());
    hex.pop_back();
    return hex;
}

std::string randomUserCode() {
    std::string code;
    // randombytes_uniform picks each letter without modulo bias; 20 letters in 8 places make 25.6
    // billion codes.
    for (int i = 0; i < kUserCodeLength; ++i)
        code += kUserCodeLetters[randombytes_uniform(static_cast<std::uint32_t>(kUserCodeLetters.size()))];
    return code;
}

// What people type: "bcdf-ghjk " is the code BCDFGHJK.
std::string normaliseUserCode(const std::string& typed) {
    // Digits, dashes and spaces all fall away, and input without letters gives an empty code. The
    // loop variable is unsigned because isalpha is undefined for negative char values.
    std::string code;
    for (unsigned char c : typed)
        if (std::isalpha(c)) code += static_cast<char>(std::toupper(c));
    return code;
}

std::string trimmed(const std::string& text) {
    // Only spaces are cut; a tab stays and makes isUsableName refuse the name. Text of nothing but
    // spaces becomes empty, which is refused too.
    const auto first = text.find_first_not_of(' ');
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

bool isUsableName(const std::string& name) {
    return !name.empty() && name.size() <= kLongestName && std::all_of(name.begin(), name.end(), [](unsigned char c) {
        return std::isalnum(c) || c == ' ' || c == '.' || c == '-' || c == '_';
    });
}

// Device login is opened with the app's "<app id>|<client token>".
bool isClientAccessToken(const std::string& token) {
    // Only the shape counts: "123|abc" passes, while "123", "|abc", "123|" and "1|2|3" do not.
    const auto bar = token.find('|');
    return bar != std::string::npos && bar > 0 && bar + 1 < token.size() &&
           token.find('|', bar + 1) == std::string::npos;
}

// The address the caller reached us by, so the code page link works from where the game runs.
std::string hostSeenBy(const HttpRequest& request)
{
    const std::string host = request.header("Host");
    const bool plain = !host.empty() && std::all_of(host.begin(), host.end(), [](unsigned char c) {
        return std::isalnum(c) || c == '.' || c == ':' || c == '-' || c == '[' || c == ']';
    });
    return plain ? host : "127.0.0.1";
}

std::string parameter(const FormFields& parameters, const char* name)
{
    const auto found = parameters.find(name);
    return found == parameters.end() ? std::string() : found->second;
}

int pictureSide(const FormFields& parameters, const char* name)
{
    const std::string text = parameter(parameters, name);
    if (text.empty() || text.size() > 6 ||
        !std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c); }))
        return kDefaultPictureSide;
    return std::clamp(std::stoi(text), 1, kLargestAvatarSide);
}

bool isDigits(std::string_view text)
{
    return !text.empty() && std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c); });
}

// "/v2.6/me" → "/me": Facebook's paths may name the Graph version.
std::string_view withoutVersion(std::string_view path)
{
    if (path.size() < 3 || path.substr(0, 2) != "/v") return path;
    const std::size_t end = path.find('/', 2);
    const std::string_view version = path.substr(2, end - 2);
    const std::size_t dot = version.find('.');
    if (dot == std::string_view::npos || !isDigits(version.substr(0, dot)) || !isDigits(version.substr(dot + 1)))
        return path;
    return end == std::string_view::npos ? std::string_view("/") : path.substr(end);
}

}  // namespace

DevFacebook::DevFacebook(std::string appId, Timing timing, Clock clock)
    : appId_(std::move(appId)), timing_(timing), clock_(std::move(clock)) {
    // sodium_init returns 1 when the library is already initialised, so only a negative result is
    // a failure.
    if (sodium_init() < 0) std::abort();  // without a random source no code or token is safe
}

std::string DevFacebook::idForName(const std::string& name) {
    unsigned char digest[8];
    // No key is passed, so the hash depends on the name alone and comes out the same in each run.
    crypto_generichash(digest, sizeof digest, reinterpret_cast<const unsigned char*>(name.data()), name.size(), nullptr,
                       0);
    // The bytes are folded in highest first, which makes the number independent of the machine's
    // byte order. The sum below then lies between 1000000000000000 and 9999999999999999.
    std::uint64_t value = 0;
    for (unsigned char byte : digest) value = (value << 8) | byte;
    // Sixteen digits, never a leading zero, like the ids Facebook hands out.
    return std::to_string(1000000000000000ull + value % 9000000000000000ull);
}

void DevFacebook::mount(HttpServer& http, const std::string& prefix)
{
    http.route(prefix + "/", [this, prefix](const HttpRequest& request) { return answer(request, prefix); });
}

HttpAnswer DevFacebook::answer(const HttpRequest& request, const std::string& prefix)
{
    Parameters parameters = parseFormFields(request.query);
    if (request.method == "POST")
        for (auto& [key, value] : parseFormFields(request.body)) parameters.try_emplace(key, std::move(value));
    const std::string_view under = std::string_view(request.path).substr(prefix.size());
    const bool get = request.method == "GET", post = request.method == "POST";
    if (under == "/device") {
        if (get) return showConfirmPage(parameters);
        if (post) return confirmDeviceLogin(parameters);
    }
    const std::string_view path = withoutVersion(under);
    if (post && path == "/device/login") return startDeviceLogin(request, parameters, prefix);
    if (post && path == "/device/login_status") return pollDeviceLogin(parameters);
    if (get && path == "/me") return answerMe(parameters);
    if (get && path == "/app") return answerApp(parameters);
    if (get && path == "/me/friends") return answerFriends(parameters);
    const std::size_t slash = path.find('/', 1);
    const std::string_view id = path.substr(1, slash == std::string_view::npos ? slash : slash - 1);
    if (get && path.size() > 1 && isDigits(id)) {
        if (slash == std::string_view::npos) return answerUser(parameters, std::string(id));
        if (path.substr(slash) == "/picture") return answerPicture(parameters, std::string(id));
    }
    return HttpAnswer::text(404, "error=not_found");
}

HttpAnswer DevFacebook::startDeviceLogin(const HttpRequest& request, const Parameters& parameters,
                                         const std::string& prefix)
{
    if (!isClientAccessToken(parameter(parameters, "access_token"))) {
        return sendOAuthError("The app's access token is not \"<app id>|<client token>\".", kInvalidTokenCode);
    }
    std::string code, userCode;
    {
        std::lock_guard lock(mutex_);
        dropExpired();
        if (pending_.size() >= kMostPendingLogins) {
            return sendOAuthError("Too many device logins are waiting.", 4);
        }
        code = randomHex(20);
        userCode = randomUserCode();
        const auto now = clock_();
        pending_[code] = PendingLogin{userCode, now + timing_.codeLifetime, now, false, {}};
    }
    StringBuffer json;
    JsonWriter out(json);
    out.StartObject();
    out.Key("code");
    out.String(code.c_str());
    out.Key("user_code");
    out.String(userCode.c_str());
    out.Key("verification_uri");
    out.String(("http://" + hostSeenBy(request) + prefix + "/device").c_str());
    out.Key("expires_in");
    out.Int64(timing_.codeLifetime.count());
    out.Key("interval");
    out.Int64(timing_.pollInterval.count());
    out.EndObject();
    return sendJson(200, json);
}

HttpAnswer DevFacebook::pollDeviceLogin(const Parameters& parameters)
{
    if (!isClientAccessToken(parameter(parameters, "access_token"))) {
        return sendOAuthError("The app's access token is not \"<app id>|<client token>\".", kInvalidTokenCode);
    }
    std::lock_guard lock(mutex_);
    const auto found = pending_.find(parameter(parameters, "code"));
    if (found == pending_.end()) {
        return sendOAuthError("The device code is not valid.", kInvalidParameterCode);
    }
    PendingLogin& login = found->second;
    const auto now = clock_();
    if (now >= login.expiresAt) {
        pending_.erase(found);
        return sendOAuthError("This request has expired.", kDeviceLoginCode, kExpiredSubcode);
    }
    if (!login.confirmedName.empty()) {
        const std::string token = "EAAD" + randomHex(24);
        tokens_[token] = IssuedToken{login.confirmedName, now + timing_.tokenLifetime};
        pending_.erase(found);
        StringBuffer json;
        JsonWriter out(json);
        out.StartObject();
        out.Key("access_token");
        out.String(token.c_str());
        out.Key("expires_in");
        out.Int64(timing_.tokenLifetime.count());
        out.EndObject();
        return sendJson(200, json);
    }
    // Timers jitter: a poll a little early still counts as on time, one far too early does not.
    const auto shortestGap = std::chrono::duration_cast<std::chrono::milliseconds>(timing_.pollInterval) * 3 / 4;
    const bool tooSoon = login.polled && now - login.lastPoll < shortestGap;
    login.polled = true;
    login.lastPoll = now;
    if (tooSoon) {
        return sendOAuthError("User request limit reached.", kDeviceLoginCode, kSlowDownSubcode);
    }
    return sendOAuthError("User has not yet authorized your application.", kDeviceLoginCode, kPendingSubcode);
}

HttpAnswer DevFacebook::showConfirmPage(const Parameters& parameters)
{
    return HttpAnswer::text(200, deviceConfirmPage(normaliseUserCode(parameter(parameters, "user_code")), ""),
                            "text/html; charset=utf-8");
}

HttpAnswer DevFacebook::confirmDeviceLogin(const Parameters& parameters)
{
    const std::string userCode = normaliseUserCode(parameter(parameters, "user_code"));
    const std::string name = trimmed(parameter(parameters, "name"));
    auto refuse = [&](const char* notice) {
        return HttpAnswer::text(400, deviceConfirmPage(userCode, notice), "text/html; charset=utf-8");
    };
    if (!isUsableName(name)) {
        return refuse("Pick a name of 1 to 32 letters, digits, spaces, dots, dashes or underscores.");
    }
    std::lock_guard lock(mutex_);
    const auto now = clock_();
    const auto found = std::find_if(pending_.begin(), pending_.end(), [&](const auto& entry) {
        return entry.second.userCode == userCode && now < entry.second.expiresAt;
    });
    if (userCode.empty() || found == pending_.end()) {
        return refuse("That code is unknown or has expired. Look at the game for the current one.");
    }
    // A code belongs to whoever confirmed it first; a second visitor cannot take it over.
    if (!found->second.confirmedName.empty()) {
        return refuse("That code has been used already. Look at the game for a new one.");
    }
    found->second.confirmedName = name;
    users_.insert(name);
    return HttpAnswer::text(200, deviceConfirmedPage(name), "text/html; charset=utf-8");
}

HttpAnswer DevFacebook::answerMe(const Parameters& parameters)
{
    std::lock_guard lock(mutex_);
    const std::string name = ownerOf(parameter(parameters, "access_token"));
    if (name.empty()) {
        return sendOAuthError("Invalid OAuth access token.", kInvalidTokenCode);
    }
    StringBuffer json;
    JsonWriter out(json);
    writeUser(out, name);
    return sendJson(200, json);
}

HttpAnswer DevFacebook::answerApp(const Parameters& parameters)
{
    std::lock_guard lock(mutex_);
    if (ownerOf(parameter(parameters, "access_token")).empty()) {
        return sendOAuthError("Invalid OAuth access token.", kInvalidTokenCode);
    }
    StringBuffer json;
    JsonWriter out(json);
    out.StartObject();
    out.Key("id");
    out.String(appId_.c_str());
    out.EndObject();
    return sendJson(200, json);
}

HttpAnswer DevFacebook::answerUser(const Parameters& parameters, const std::string& id)
{
    std::lock_guard lock(mutex_);
    if (ownerOf(parameter(parameters, "access_token")).empty()) {
        return sendOAuthError("Invalid OAuth access token.", kInvalidTokenCode);
    }
    const auto user =
        std::find_if(users_.begin(), users_.end(), [&](const std::string& name) { return idForName(name) == id; });
    if (user == users_.end()) {
        return sendOAuthError("Unsupported get request.", kInvalidParameterCode);
    }
    StringBuffer json;
    JsonWriter out(json);
    writeUser(out, *user);
    return sendJson(200, json);
}

HttpAnswer DevFacebook::answerFriends(const Parameters& parameters)
{
    std::lock_guard lock(mutex_);
    const std::string me = ownerOf(parameter(parameters, "access_token"));
    if (me.empty()) {
        return sendOAuthError("Invalid OAuth access token.", kInvalidTokenCode);
    }
    StringBuffer json;
    JsonWriter out(json);
    out.StartObject();
    out.Key("data");
    out.StartArray();
    int count = 0;
    for (const auto& name : users_) {
        if (name == me) continue;
        writeUser(out, name);
        ++count;
    }
    out.EndArray();
    out.Key("summary");
    out.StartObject();
    out.Key("total_count");
    out.Int(count);
    out.EndObject();
    out.EndObject();
    return sendJson(200, json);
}

HttpAnswer DevFacebook::answerPicture(const Parameters& parameters, const std::string& id)
{
    std::string name;
    {
        std::lock_guard lock(mutex_);
        const auto user =
            std::find_if(users_.begin(), users_.end(), [&](const std::string& n) { return idForName(n) == id; });
        if (user != users_.end()) name = *user;
    }
    const std::string png = avatarPng(name, pictureSide(parameters, "width"), pictureSide(parameters, "height"));
    if (png.empty()) {
        return HttpAnswer::text(500, {}, {});
    }
    return HttpAnswer::text(200, png, "image/png");
}

std::string DevFacebook::ownerOf(const std::string& token) {
    const auto found = tokens_.find(token);
    if (found == tokens_.end()) return {};
    // Expired tokens are removed as they are looked up, so a late one is refused even if no new
    // login has triggered dropExpired.
    if (clock_() >= found->second.expiresAt) {
        tokens_.erase(found);
        return {};
    }
    return found->second.name;
}

// Needs mutex_ held by the caller; taking it here would deadlock, as std::mutex is not recursive.
void DevFacebook::dropExpired() {
    const auto now = clock_();
    std::erase_if(pending_, [&](const auto& entry) { return now >= entry.second.expiresAt; });
    std::erase_if(tokens_, [&](const auto& entry) { return now >= entry.second.expiresAt; });
}

}  // namespace server
