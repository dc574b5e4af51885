/*
 * Serves the device login and the Graph reads from maps held in memory. startDeviceLogin files a
 * pending entry under a random device code, the browser form finds that entry by its user code and
 * writes a name into it, and the next poll with the device code trades the entry for an access
 * token. That token opens the me, app, friends and id routes; pictures need none. httplib runs
 * handlers on several threads, so whatever touches pending_, tokens_ or users_ does so under
 * mutex_, and expiry is judged by the injected clock_.
 */
#include "facebook/dev_facebook.h"

#include <httplib.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>
#include <sodium.h>

#include <algorithm>
#include <cctype>
#include <regex>

#include "facebook/avatar_png.h"
#include "facebook/device_page.h"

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

void sendJson(httplib::Response& response, int status, const StringBuffer& json) {
    response.status = status;
    response.set_content(json.GetString(), json.GetSize(), "application/json");
}

// A subcode of 0 means there is none, and the key is then left out. The status is 400 whatever the
// error, so a caller has to tell refusals apart by code and subcode.
void sendOAuthError(httplib::Response& response, const char* message, int code, int subcode = 0) {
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
    sendJson(response, 400, json);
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
std::string hostSeenBy(const httplib::Request& request) {
    // The header is the caller's own text and ends up in verification_uri, so only characters of a
    // host name, a port or a bracketed IPv6 address are let through. A missing or odd header falls
    // back to loopback without a port.
    const std::string host = request.get_header_value("Host");
    const bool plain = !host.empty() && std::all_of(host.begin(), host.end(), [](unsigned char c) {
        return std::isalnum(c) || c == '.' || c == ':' || c == '-' || c == '[' || c == ']';
    });
    return plain ? host : "127.0.0.1";
}

int pictureSide(const httplib::Request& request, const char* parameter) {
    const std::string text = request.get_param_value(parameter);
    // Six digits at most keep std::stoi from overflowing. "999999" is clamped to 512 and "0" to 1,
    // while "-5", "12px" or a missing parameter gives the default of 100.
    if (text.empty() || text.size() > 6 ||
        !std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c); }))
        return kDefaultPictureSide;
    return std::clamp(std::stoi(text), 1, kLargestAvatarSide);
}

std::string escapeRegex(const std::string& text) {
    // The mount prefix is literal text but the routes are regular expressions, so a dot in it must
    // match only a dot. In the replacement, $& stands for the matched character.
    static const std::regex special(R"([.^$|()\[\]{}*+?\\])");
    return std::regex_replace(text, special, R"(\$&)");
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

void DevFacebook::mount(httplib::Server& http, const std::string& prefix) {
    // The version segment is optional, so "/graph/me" and "/graph/v2.6/me" reach the same handler.
    // Its group must stay non-capturing: answerUser and answerPicture read the id from matches[1].
    const std::string base = escapeRegex(prefix) + R"((?:/v\d+\.\d+)?)";
    // The prefix is captured by value because the handler runs long after mount has returned.
    http.Post(base + "/device/login", [this, prefix](const httplib::Request& request, httplib::Response& response) {
        startDeviceLogin(request, response, prefix);
    });
    http.Post(base + "/device/login_status", [this](const httplib::Request& request, httplib::Response& response) {
        pollDeviceLogin(request, response);
    });
    // The page lives at the bare prefix without a version, which is the address startDeviceLogin
    // hands out. GET shows the form and POST takes it in.
    http.Get(escapeRegex(prefix) + "/device", [this](const httplib::Request& request, httplib::Response& response) {
        showConfirmPage(request, response);
    });
    http.Post(escapeRegex(prefix) + "/device", [this](const httplib::Request& request, httplib::Response& response) {
        confirmDeviceLogin(request, response);
    });
    http.Get(base + "/me",
             [this](const httplib::Request& request, httplib::Response& response) { answerMe(request, response); });
    http.Get(base + "/app",
             [this](const httplib::Request& request, httplib::Response& response) { answerApp(request, response); });
    http.Get(base + "/me/friends", [this](const httplib::Request& request, httplib::Response& response) {
        answerFriends(request, response);
    });
    // Digits only, so "/me" and "/app" cannot be taken for ids. The whole path has to match, which
    // leaves "/<id>/picture" to the next route.
    http.Get(base + R"(/(\d+))",
             [this](const httplib::Request& request, httplib::Response& response) { answerUser(request, response); });
    http.Get(base + R"(/(\d+)/picture)", [this](const httplib::Request& request, httplib::Response& response) {
        answerPicture(request, response);
    });
}

void DevFacebook::startDeviceLogin(const httplib::Request& request, httplib::Response& response,
                                   const std::string& prefix) {
    if (!isClientAccessToken(request.get_param_value("access_token"))) {
        sendOAuthError(response, "The app's access token is not \"<app id>|<client token>\".", kInvalidTokenCode);
        return;
    }
    std::string code, userCode;
    {
        // The lock covers only the work on the maps; the answer is built afterwards from the local
        // copies of both codes.
        std::lock_guard lock(mutex_);
        // Must come before the count, or dead logins would use up the limit. This is the one place
        // where expired entries are swept out in bulk.
        dropExpired();
        if (pending_.size() >= kMostPendingLogins) {
            sendOAuthError(response, "Too many device logins are waiting.", 4);
            return;
        }
        code = randomHex(20);
        userCode = randomUserCode();
        const auto now = clock_();
        // The values follow the field order of PendingLogin. lastPoll needs some value, but with
        // polled false the first poll never counts as too early.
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
    // Both durations go out as whole seconds, 420 and 5 with the default timing.
    out.Key("expires_in");
    out.Int64(timing_.codeLifetime.count());
    out.Key("interval");
    out.Int64(timing_.pollInterval.count());
    out.EndObject();
    sendJson(response, 200, json);
}

void DevFacebook::pollDeviceLogin(const httplib::Request& request, httplib::Response& response) {
    if (!isClientAccessToken(request.get_param_value("access_token"))) {
        sendOAuthError(response, "The app's access token is not \"<app id>|<client token>\".", kInvalidTokenCode);
        return;
    }
    std::lock_guard lock(mutex_);
    const auto found = pending_.find(request.get_param_value("code"));
    // An expired login that dropExpired has already swept out ends here as invalid, not below as
    // expired.
    if (found == pending_.end()) {
        sendOAuthError(response, "The device code is not valid.", kInvalidParameterCode);
        return;
    }
    PendingLogin& login = found->second;
    const auto now = clock_();
    // Expiry is tested before the confirmation, so a code confirmed in time but polled too late
    // still yields no token. The exact moment of expiresAt already counts as expired, as it does
    // in confirmDeviceLogin.
    if (now >= login.expiresAt) {
        pending_.erase(found);
        sendOAuthError(response, "This request has expired.", kDeviceLoginCode, kExpiredSubcode);
        return;
    }
    // Comes before the pace check, so a confirmed player gets the token even on an early poll.
    if (!login.confirmedName.empty()) {
        const std::string token = "EAAD" + randomHex(24);
        tokens_[token] = IssuedToken{login.confirmedName, now + timing_.tokenLifetime};
        // Erasing the entry makes a device code good for one token only. The reference login
        // dangles from here on, which is why the name is copied into tokens_ first.
        pending_.erase(found);
        StringBuffer json;
        JsonWriter out(json);
        out.StartObject();
        out.Key("access_token");
        out.String(token.c_str());
        out.Key("expires_in");
        out.Int64(timing_.tokenLifetime.count());
        out.EndObject();
        sendJson(response, 200, json);
        return;
    }
    // Timers jitter: a poll a little early still counts as on time, one far too early does not.
    const auto shortestGap = std::chrono::duration_cast<std::chrono::milliseconds>(timing_.pollInterval) * 3 / 4;
    // With an interval of 5 seconds the shortest gap is 3750 ms: a poll after 3.8 seconds is told
    // to wait, one after 3 seconds to slow down.
    const bool tooSoon = login.polled && now - login.lastPoll < shortestGap;
    login.polled = true;
    // Refused polls move the time as well, so a client that keeps hurrying keeps being told to
    // slow down.
    login.lastPoll = now;
    if (tooSoon) {
        sendOAuthError(response, "User request limit reached.", kDeviceLoginCode, kSlowDownSubcode);
        return;
    }
    sendOAuthError(response, "User has not yet authorized your application.", kDeviceLoginCode, kPendingSubcode);
}

void DevFacebook::showConfirmPage(const httplib::Request& request, httplib::Response& response) {
    // Changes no state; the code in the query, if there is one, only fills in the field.
    response.set_content(deviceConfirmPage(normaliseUserCode(request.get_param_value("user_code")), ""),
                         "text/html; charset=utf-8");
}

void DevFacebook::confirmDeviceLogin(const httplib::Request& request, httplib::Response& response) {
    const std::string userCode = normaliseUserCode(request.get_param_value("user_code"));
    const std::string name = trimmed(request.get_param_value("name"));
    // Shows the form again with the code in its normalised form; the name has to be typed anew.
    auto refuse = [&](const char* notice) {
        response.status = 400;
        response.set_content(deviceConfirmPage(userCode, notice), "text/html; charset=utf-8");
    };
    if (!isUsableName(name)) {
        refuse("Pick a name of 1 to 32 letters, digits, spaces, dots, dashes or underscores.");
        return;
    }
    std::lock_guard lock(mutex_);
    const auto now = clock_();
    // pending_ is keyed by device code, which the visitor doesn't know, so the user code takes a
    // search through the entries. Expired ones are passed over here but not removed.
    const auto found = std::find_if(pending_.begin(), pending_.end(), [&](const auto& entry) {
        return entry.second.userCode == userCode && now < entry.second.expiresAt;
    });
    if (userCode.empty() || found == pending_.end()) {
        refuse("That code is unknown or has expired. Look at the game for the current one.");
        return;
    }
    // A code belongs to whoever confirmed it first; a second visitor cannot take it over.
    if (!found->second.confirmedName.empty()) {
        refuse("That code has been used already. Look at the game for a new one.");
        return;
    }
    // This is the signal pollDeviceLogin waits for. An empty confirmedName means unconfirmed, so
    // the earlier isUsableName check is what makes the signal reliable.
    found->second.confirmedName = name;
    // The user is known from the confirmation on, even before the game fetches its token. A
    // returning name adds nothing, as users_ is a set.
    users_.insert(name);
    response.set_content(deviceConfirmedPage(name), "text/html; charset=utf-8");
}

void DevFacebook::answerMe(const httplib::Request& request, httplib::Response& response) {
    std::lock_guard lock(mutex_);
    // ownerOf may erase an expired token, so even this plain read needs the lock.
    const std::string name = ownerOf(request.get_param_value("access_token"));
    if (name.empty()) {
        sendOAuthError(response, "Invalid OAuth access token.", kInvalidTokenCode);
        return;
    }
    StringBuffer json;
    JsonWriter out(json);
    writeUser(out, name);
    sendJson(response, 200, json);
}

void DevFacebook::answerApp(const httplib::Request& request, httplib::Response& response) {
    std::lock_guard lock(mutex_);
    // The token only has to be live: all tokens here belong to appId_, so the answer is the same
    // for each. GraphTokenVerifier compares this id with its own.
    if (ownerOf(request.get_param_value("access_token")).empty()) {
        sendOAuthError(response, "Invalid OAuth access token.", kInvalidTokenCode);
        return;
    }
    StringBuffer json;
    JsonWriter out(json);
    out.StartObject();
    out.Key("id");
    out.String(appId_.c_str());
    out.EndObject();
    sendJson(response, 200, json);
}

void DevFacebook::answerUser(const httplib::Request& request, httplib::Response& response) {
    std::lock_guard lock(mutex_);
    if (ownerOf(request.get_param_value("access_token")).empty()) {
        sendOAuthError(response, "Invalid OAuth access token.", kInvalidTokenCode);
        return;
    }
    const std::string id = request.matches[1];
    // Ids aren't stored, so each known name is hashed until one matches. After a restart an id is
    // unknown until its name logs in again.
    const auto user =
        std::find_if(users_.begin(), users_.end(), [&](const std::string& name) { return idForName(name) == id; });
    if (user == users_.end()) {
        sendOAuthError(response, "Unsupported get request.", kInvalidParameterCode);
        return;
    }
    StringBuffer json;
    JsonWriter out(json);
    writeUser(out, *user);
    sendJson(response, 200, json);
}

void DevFacebook::answerFriends(const httplib::Request& request, httplib::Response& response) {
    std::lock_guard lock(mutex_);
    const std::string me = ownerOf(request.get_param_value("access_token"));
    if (me.empty()) {
        sendOAuthError(response, "Invalid OAuth access token.", kInvalidTokenCode);
        return;
    }
    StringBuffer json;
    JsonWriter out(json);
    out.StartObject();
    out.Key("data");
    out.StartArray();
    int count = 0;
    // Everyone who has logged in is a friend of everyone else, in the sorted order of the set.
    // With Ann, Bob and Cy known, Bob gets Ann and Cy and a total_count of 2.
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
    sendJson(response, 200, json);
}

void DevFacebook::answerPicture(const httplib::Request& request, httplib::Response& response) {
    const std::string id = request.matches[1];
    std::string name;
    {
        // The name is copied out so that drawing the picture doesn't hold up other requests. An
        // unknown id leaves it empty and avatarPng is still asked for a picture.
        std::lock_guard lock(mutex_);
        const auto user =
            std::find_if(users_.begin(), users_.end(), [&](const std::string& n) { return idForName(n) == id; });
        if (user != users_.end()) name = *user;
    }
    const std::string png = avatarPng(name, pictureSide(request, "width"), pictureSide(request, "height"));
    if (png.empty()) {
        response.status = 500;
        return;
    }
    response.set_content(png, "image/png");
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
